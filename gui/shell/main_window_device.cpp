// Device read, write and verify: the window's side of the main road, and the frame every
// device operation of the window shares (idle flag, operation timer, progress dialog as the
// protocol's hook, block-store backup).
#include "gui/shell/main_window.h"
#include "gui/shell/user_interrupt.h"

#include "comm/datfile_name_rule.h"
#include "comm/exch_params.h"
#include "comm/image_file.h"
#include "comm/protocol.h"
#include "common/exception.h"
#include "common/translation.h"
#include "common/validator.h"
#include "gui/dialogs/device_protocol.h"
#include "gui/dialogs/progress_dlg.h"
#include "gui/dialogs/read_write_dlg.h"
#include "gui/dialogs/write_all_dlg.h"
#include "gui/framework/editor.h"
#include "gui/framework/gui_helpers.h"
#include "gui/framework/user_input.h"
#include "gui/models/proxy_model.h"
#include "gui/shell/prompt.h"
#include "gui/shell/validator_dlg.h"
#include "gui/shell/validator_editor.h"
#include "zelta7/devices/list_rebuild.h"
#include "zelta7/devices/module_catalogue.h"
#include "zelta7/devices/modules.h"
#include "zelta7/devices/version.h"
#include "zelta7/history/block_id_manager.h"
#include "zelta7/history/block_store.h"
#include "zelta7/image/program_impl.h"
#include "zelta7/panels/panel_image.h"
#include "zelta7/program/program_records.h"
#include "zelta7/zelta7.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QTreeView>

#include <boost/filesystem/path.hpp>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

// The 10 ms timer of an operation: while the operation runs synchronously, every event
// processing inside it (the progress dialog's steps) lets the timer pump the window's events.
class operation_timer {
public:
    explicit operation_timer(main_window& w) : timer_(&w)
    {
        QObject::connect(&timer_, &QTimer::timeout, &w, &main_window::on_timer);
        timer_.start(10);
    }

private:
    QTimer timer_;
};

// The progress dialog of one device exchange, hooked into the protocol and made the
// process-wide hook that the block-history code reports to; both are let go with it.
class exchange {
public:
    exchange(main_window& w, const std::string& title) : dialog_(&w), current_(&dialog_)
    {
        if (!title.empty())
            dialog_.set_title(title);
    }

    progress_dlg& dialog() { return dialog_; }

    // A protocol for the device's settings over root, with the dialog as its hook.
    std::unique_ptr<protocol> connect(zelta7* root, const exch_params& params)
    {
        std::unique_ptr<protocol> p = make_device_protocol(root, params);
        p->set_hook(&dialog_);
        return p;
    }

private:
    progress_dlg dialog_;
    block_history_hook_guard current_;
};

// The debugger finds a block of the device by its position in this list: after a processor
// read it is refilled as the processor write leaves it, from the program as read.
void refill_device_block_list(const zelta7& root)
{
    packed_blocks().clear();
    program work(root.prog);
    program::generate_blocks(root, work.generated());
    program_impl::bytes dropped;
    program_impl::pack(dropped, work);
}

} // namespace

main_window::device_operation_scope::device_operation_scope(main_window& w)
    : window_(w), was_(w.device_operation_)
{
    window_.device_operation_ = true;
    if (!was_)
        window_.update_actions();
}

main_window::device_operation_scope::~device_operation_scope()
{
    window_.device_operation_ = was_;
    if (!was_) {
        try {
            window_.update_actions();
        } catch (...) {
            // The actions follow again on the next change of the tree's item; an error here
            // must not replace the one that may be leaving the operation.
        }
    }
}

void main_window::on_timer()
{
    idle_scope idle(*this);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// ---- read ---------------------------------------------------------------------------------

void main_window::read_module(module_unit* device)
{
    idle_scope idle(*this);
    device_operation_scope busy(*this);
    exchange ex(*this, device->display_name());
    {
        std::unique_ptr<protocol> p = ex.connect(root_.get(), device->comm);
        device->update_version(*p);
    }

    // Everything is read into a copy: a device that fails half-way leaves the project as it was.
    auto work = std::make_unique<zelta7>(*root_);
    std::unique_ptr<protocol> p = ex.connect(work.get(), device->comm);
    switch (module_kind(device->ver.modif)) {
    case module_type_definition::processor: {
        rebuild_lists(*work);
        description_keeper keeper(work->prog);
        work->prog.resize(0);
        work->prog.generated().clear_blocks();
        work->cpu.read(*p);
        break;
    }
    case module_type_definition::panel: {
        version image_version(module_modif(0));
        image_version.read(*p);
        panel& target = work->panels[static_cast<std::size_t>(device->index())];
        panel fresh;
        fresh.set_version(image_version);
        fresh.comm = target.comm;
        target = fresh;
        target.read(*p);
        break;
    }
    default:
        return;
    }
    release_configuration();
    *root_ = *work;
    refill_device_block_list(*root_);
}

namespace {

void collapse_to_first_row(QTreeView* tree, proxy_model* proxy)
{
    tree->collapseAll();
    tree->clearSelection();
    if (proxy)
        tree->setCurrentIndex(proxy->index(0, 0));
}

} // namespace

void main_window::read()
{
    if (device_operation_running())
        return;
    idle_scope idle(*this);
    device_operation_scope busy(*this);
    commit_editor();
    read_write_dlg dlg(this, 0, root_.get(), current_module());
    if (run_dialog(dlg) != QDialog::Accepted)
        return;
    module_unit* device = dlg.selected_module();
    collapse_to_first_row(project_tree_, project_proxy_);

    std::unique_ptr<history_data> backup = block_store::snapshot();
    {
        operation_timer timer(*this);
        validator_view_->clear();
        if (interrupted_by([&] { read_module(device); }))
            block_store::restore(std::move(backup));
    }

    rebuild_models();
    validation_ = std::make_unique<validator>(root_.get());
    verification_ = std::make_unique<validator>(root_.get());
    collapse_to_first_row(project_tree_, project_proxy_);
    history_.clear();
}

// ---- write --------------------------------------------------------------------------------

void main_window::write_module(module_unit* device, std::optional<bool> restart)
{
    idle_scope idle(*this);
    device_operation_scope busy(*this);
    const bool hot = restart.has_value() && !root_->cold_restart();
    std::string title = device->display_name();
    if (hot) {
        title += " " + tr_utf8("main_window", "writing");
        // The program writer decides what can change hot against what the processor holds.
        std::unique_ptr<history_data> history = read_history_from_device(device, title);
        block_store::replace(std::move(*history));
    }

    exchange ex(*this, title);
    std::unique_ptr<protocol> p = ex.connect(root_.get(), device->comm);
    device->write(*p);
    remember_written();
    if (restart) {
        p->restart(*restart);
        root_->modules.read_info(*p, true);
        show_current_editor();
    }
}

void main_window::write_module(module_unit* device)
{
    write_module(device, std::nullopt);
}

void main_window::write()
{
    if (device_operation_running())
        return;
    idle_scope idle(*this);
    device_operation_scope busy(*this);
    if (!validate(false))
        return;
    root_->debug.target = debug_data::target_none;
    read_write_dlg dlg(this, 1, root_.get(), current_module());
    if (run_dialog(dlg) != QDialog::Accepted)
        return;
    module_unit* device = dlg.selected_module();
    const std::optional<bool> restart = dlg.soft_restart();
    root_->set_cold_restart(!(restart && *restart));

    std::unique_ptr<history_data> backup = block_store::snapshot();
    const bool interrupted = interrupted_by([&] {
        if (!check_module(device, restart))
            return;
        commit_editor();
        show_current_editor();
        auto_save();
        operation_timer timer(*this);
        write_module(device, restart);
    });
    if (interrupted)
        block_store::restore(std::move(backup));
    show_current_editor();
}

// ---- read all and write all ---------------------------------------------------------------

namespace {

// The panels the module list places on the bus (addresses 41 to 48), in module-list order.
std::vector<panel*> present_panels(zelta7& root)
{
    std::vector<panel*> out;
    for (const module& m : root.modules)
        if (module_kind(m.modif) == module_type_definition::panel && m.address >= first_panel_address
            && m.address - first_panel_address < panel_list::panel_count)
            out.push_back(&root.panels[m.address - first_panel_address]);
    return out;
}

// One device of read-all or write-all failed: false ends the whole run. The last device has
// nothing to go on to, so its box only closes (and the run ends as it would anyway).
bool go_on_after_error(main_window* w, const module_unit& device, const exception& e, bool last, bool reading)
{
    const QString title = reading ? to_qstring(tr_utf8("main_window", "Read error"))
                                  : to_qstring(tr_utf8("main_window", "Write error"));
    const QString text = to_qstring(device.display_name()) + QStringLiteral(". ") + title + QStringLiteral(" - ")
        + to_qstring(e.what());
    prompt_box box;
    box.title = title;
    if (last) {
        box.icon = reading ? QMessageBox::Information : QMessageBox::Critical;
        box.text = text;
        box.buttons << to_qstring(tr_utf8("main_window", "Close"));
        box.default_button = 0;
        box.escape_button = 0;
        prompt::current().message(w, box);
        return false;
    }
    box.icon = reading ? QMessageBox::Question : QMessageBox::Critical;
    box.text = text + QStringLiteral(". ") + to_qstring(tr_utf8("main_window", "Continue?\n"));
    box.buttons << to_qstring(tr_utf8("main_window", "Yes")) << to_qstring(tr_utf8("main_window", "No"));
    box.default_button = 0;
    box.escape_button = 1;
    return prompt::current().message(nullptr, box) == 0;
}

// Runs op on every device in turn; a device's error asks whether to go on with the next one.
// True when the user interrupted (the caller puts the block store back).
template <typename Op>
bool for_each_device(main_window* w, const std::vector<module_unit*>& devices, bool reading, Op op)
{
    return interrupted_by([&] {
        for (std::size_t i = 0; i < devices.size(); ++i) {
            try {
                op(devices[i]);
            } catch (const unit::interrupt_exception&) {
                throw;
            } catch (const exception& e) {
                if (!go_on_after_error(w, *devices[i], e, i + 1 == devices.size(), reading))
                    return;
            }
        }
    });
}

} // namespace

void main_window::read_all()
{
    if (device_operation_running())
        return;
    idle_scope idle(*this);
    device_operation_scope busy(*this);
    root_->debug.target = debug_data::target_none;
    const std::vector<panel*> present = present_panels(*root_);
    write_all_dlg dlg(this, 0, root_.get(), present);
    if (run_dialog(dlg) != QDialog::Accepted)
        return;

    std::unique_ptr<history_data> backup = block_store::snapshot();
    commit_editor();
    show_current_editor();
    auto_save();
    collapse_to_first_row(project_tree_, project_proxy_);

    // Whatever way the reading ends, the tree and the message stores must not go on pointing
    // into lists that a read replaced.
    const auto close = [this] {
        rebuild_models();
        validation_ = std::make_unique<validator>(root_.get());
        verification_ = std::make_unique<validator>(root_.get());
        history_.clear();
        collapse_to_first_row(project_tree_, project_proxy_);
        show_current_editor();
    };
    try {
        operation_timer timer(*this);
        const std::vector<module_unit*> devices = dlg.checked_panels();
        const bool interrupted
            = for_each_device(this, devices, true, [this](module_unit* device) { read_module(device); });
        if (interrupted)
            block_store::restore(std::move(backup));
    } catch (...) {
        close();
        throw;
    }
    close();
}

void main_window::write_all()
{
    if (device_operation_running())
        return;
    idle_scope idle(*this);
    device_operation_scope busy(*this);
    if (!validate(false))
        return;
    root_->debug.target = debug_data::target_none;
    const std::vector<panel*> present = present_panels(*root_);
    write_all_dlg dlg(this, 1, root_.get(), present);
    if (run_dialog(dlg) != QDialog::Accepted)
        return;
    const std::optional<bool> restart = dlg.soft_restart();
    root_->set_cold_restart(!(restart && *restart));

    std::unique_ptr<history_data> backup = block_store::snapshot();
    commit_editor();
    show_current_editor();
    auto_save();
    operation_timer timer(*this);
    const std::vector<module_unit*> devices = dlg.checked_panels();
    const bool interrupted = for_each_device(this, devices, false, [&](module_unit* device) {
        // The soft restart is the processor's choice; panels take none.
        const std::optional<bool> option = device == &root_->cpu ? restart : std::nullopt;
        if (check_module(device, option))
            write_module(device, option);
    });
    if (interrupted)
        block_store::restore(std::move(backup));
}

// ---- verify -------------------------------------------------------------------------------

namespace {

// Puts back what reading a device image file into a scratch root changes outside it: the
// reading only identifies the file, and must leave the debugger's lists alone.
class scratch_read_state {
public:
    scratch_read_state() : packed_(packed_blocks()), names_(subprogram_names()) {}
    scratch_read_state(const scratch_read_state&) = delete;
    scratch_read_state& operator=(const scratch_read_state&) = delete;
    ~scratch_read_state()
    {
        packed_blocks() = std::move(packed_);
        subprogram_names() = std::move(names_);
    }

private:
    std::vector<packed_block> packed_;
    std::vector<std::string> names_;
};

} // namespace

void main_window::verify()
{
    if (device_operation_running())
        return;
    verify(false);
}

int main_window::verify(bool is_debug)
{
    idle_scope idle(*this);
    {
        device_operation_scope busy(*this);
        const int result = verify_device(is_debug);
        if (result != 1)
            return result;
    }
    // Differences: the report is an operation of its own, open after this one has ended.
    verification_->unique();
    verification_objects_.keep(verification_->messages);
    show_verification_report();
    update_actions();
    return -1;
}

int main_window::verify_device(bool is_debug)
{
    read_write_dlg dlg(this, is_debug ? 5 : 2, root_.get(), current_module());
    const int result = run_dialog(dlg);
    if (result == QDialog::Rejected)
        return -1;

    auto_save();
    if (module_unit* current = current_module())
        current->comm.save_settings(module_kind(current->ver.modif) == module_type_definition::processor);
    commit_editor();
    show_current_editor();
    if (result == 2)
        return 2;

    verification_ = std::make_unique<validator>(root_.get());
    validator& store = *verification_;
    const validator::debug_guard debug(store, is_debug);
    // Comparing reads the device's program, which would make its history the project's: the
    // next write would decide hot changes against whatever was verified.
    const block_store_restore history;
    bool no_file = false;
    const bool interrupted = interrupted_by([&] {
        exchange ex(*this, std::string());
        module_unit* device = dlg.selected_module();
        validator_view_->clear();
        const Qt::KeyboardModifiers both = Qt::ControlModifier | Qt::ShiftModifier;
        if ((keyboard_modifiers() & both) != both) {
            std::unique_ptr<protocol> p = ex.connect(root_.get(), device->comm);
            device->verify(store, *p);
            return;
        }

        const QString name = QDir::toNativeSeparators(prompt::current().open_file_name(
            this, tr("Open config"), current_path_, tr("Data files (*%1)").arg(data_extension_)));
        if (name.isEmpty()) {
            no_file = true;
            return;
        }
        const std::string path = QFile::encodeName(name).toStdString();
        const auto match = comm::match_datfile_name(path);
        if (!match)
            THROW_LOGGED(exception(tr_utf8("main_window", "Invalid .DAT file name")));

        // The file is read once into a configuration of its own, which checks what it holds
        // and whose it is; the comparison then reads it again for the project's device.
        comm::image_file file(nullptr, match->serial, boost::filesystem::path(path));
        {
            const scratch_read_state kept;
            auto scratch = std::make_unique<zelta7>();
            file.root = scratch.get();
            version image_version(module_modif(0));
            image_version.read(file);
            switch (module_kind(image_version.modif)) {
            case module_type_definition::processor:
                // A default processor would refuse the image of any other type.
                scratch->cpu.ver = root_->cpu.ver;
                scratch->cpu.read(file);
                break;
            case module_type_definition::panel: {
                *scratch = *root_;
                const int index = read_panel_number(file, image_version);
                if (index < 0 || static_cast<std::size_t>(index) >= scratch->panels.size())
                    THROW_LOGGED(exception(tr_utf8("main_window", "Invalid panel number")));
                scratch->panels[static_cast<std::size_t>(index)].read(file);
                break;
            }
            default:
                THROW_LOGGED(exception(tr_utf8("main_window", "Unknown .DAT file")));
            }
        }
        // The device records compare against the configuration the protocol serves: the
        // project's, or the file would be compared with itself.
        file.root = root_.get();
        file.set_hook(&ex.dialog());
        device->verify(store, file);
    });
    // While the compared objects exist for sure: ending the operation refreshes the actions,
    // which bring these messages up to date.
    verification_objects_.keep(store.messages);
    if (interrupted || no_file)
        return -1;

    if (store.empty()) {
        if (!is_debug)
            inform(this, tr("Verification"), tr("Verification success"));
        return 0;
    }
    return 1;
}

void main_window::verify_report()
{
    if (device_operation_running())
        return;
    idle_scope idle(*this);
    show_verification_report();
}

void main_window::show_verification_report()
{
    // Nothing to choose from (the action is disabled then, but its shortcut may still come).
    // The messages whose objects went since the verification are left out.
    validator* store = verification();
    if (!store || store->empty())
        return;
    validator_dlg dlg(this, store, false, true);
    dlg.setWindowTitle(tr("Verification errors"));
    if (run_dialog(dlg) != 1)
        return;
    go_to_chosen_message(*store, verification_objects_, dlg.current_message());
}

void main_window::go_to_chosen_message(const validator& store, const kept_objects& objects, const validator_message& chosen)
{
    unit* object = nullptr;
    for (std::size_t i = 0; i < store.messages.size(); ++i)
        if (&store.messages[i] == &chosen)
            object = objects.object(i);
    if (!object || !project_proxy_)
        return;
    const QModelIndex row = project_proxy_->index_of(object);
    if (!row.isValid())
        return;
    // Leaving the page stores it, which may change the configuration: the object is asked
    // for again afterwards.
    const std::type_info& page_class = typeid(*object);
    const unit_ref target(object);
    validator_message message = chosen;
    project_tree_->setCurrentIndex(row);
    message.object = target.get();
    if (!message.object)
        return;
    if (view_editor* page = page_for(page_class))
        page->focus_field(message);
}
