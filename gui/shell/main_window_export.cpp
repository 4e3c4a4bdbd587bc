// The export of device images to USB media, the Modbus address-map reports with their
// workbooks, and the channel configuration files. What the files hold is the business of the
// export services (gui/shell/export_services.h); this is what the window does around them.
#include "gui/shell/main_window.h"

#include "gui/framework/gui_helpers.h"

#include "comm/datfile.h"
#include "comm/datfile_location.h"
#include "common/s11n.h"
#include "common/s11n_xml.h"
#include "common/translation.h"
#include "gui/dialogs/password_fields.h"
#include "gui/dialogs/progress_dlg.h"
#include "gui/models/proxy_model.h"
#include "gui/shell/export_services.h"
#include "gui/shell/prompt.h"
#include "zelta7/channels/analog_input.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/channels.h"
#include "zelta7/devices/module_catalogue.h"
#include "zelta7/history/block_id_manager.h"
#include "zelta7/history/block_store.h"
#include "zelta7/history/history_data.h"
#include "zelta7/panels/panel.h"
#include "zelta7/process/regulator.h"
#include "zelta7/process/regulator_list.h"
#include "zelta7/process/table.h"
#include "zelta7/unit.h"
#include "zelta7/zelta7.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTreeView>

#include <boost/filesystem.hpp>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// The settings group and key under which the last USB export folder is stored and read back.
const QString usb_settings_group = QStringLiteral("UsbExpPSettings");
const QString usb_settings_folder = QStringLiteral("folder");

boost::filesystem::path export_path(const QString& path)
{
    // Converts the text with Qt's file-name encoding, so the path matches what QFile would open.
    return boost::filesystem::path(QFile::encodeName(path).toStdString());
}

QString export_text(const char* text)
{
    // Translates in the main_window context.
    return to_qstring(tr_utf8("main_window", text));
}

// The password bytes as the image writer takes them; wiped by whoever holds them once used.
std::string password_bytes(const password_field& field)
{
    return std::string(field.begin(), field.end());
}

class wiped_text {
public:
    // Holds the admin password text. The destructor wipes its bytes on normal return and on an
    // exception alike.
    wiped_text() = default;
    wiped_text(const wiped_text&) = delete;
    wiped_text& operator=(const wiped_text&) = delete;
    ~wiped_text() { wipe_bytes(&text[0], text.size()); }

    std::string text;
};

// Runs the image writer with the dialog's passwords: the user password first, the admin one
// second. A panel whose image keeps a second password gets the form for "no password" there
// when the dialog gave none, rather than an empty text the panel's writer refuses.
void write_device_image(main_window& w, module_unit& device, const comm::datfile_location& target,
                        const std::optional<password_field>& pass, const std::optional<password_field>& admin_pass)
{
    // Kept in an optional, so it is wiped by hand on both paths below.
    std::optional<std::string> first;
    wiped_text second;
    if (pass)
        first = password_bytes(*pass);
    if (admin_pass)
        second.text = password_bytes(*admin_pass);
    else if (module_kind(device.ver.modif) == module_type_definition::panel)
        second.text = password_bytes(empty_panel_password(device.ver));
    try {
        w.write_image_files(device, target, first, second.text, false);
    } catch (...) {
        if (first)
            wipe_bytes(&(*first)[0], first->size());
        throw;
    }
    if (first)
        wipe_bytes(&(*first)[0], first->size());
}

bool is_processor(const module_unit& device)
{
    // True only when the device's kind is processor.
    return module_kind(device.ver.modif) == module_type_definition::processor;
}

QString folder_of_project(const QString& project_path)
{
    // An empty project path gives an empty folder. Otherwise the result is the absolute directory
    // of the project file, in native separators.
    if (project_path.isEmpty())
        return QString();
    return QDir::toNativeSeparators(QFileInfo(project_path).absolutePath());
}

bool folder_exists(const QString& folder)
{
    // Empty text never counts as a folder.
    return !folder.isEmpty() && QFileInfo(folder).isDir();
}

comm::datfile_location usb_location(std::uint32_t serial, const QString& folder)
{
    return {serial, export_path(folder)};
}

// The critical box of a folder the export cannot write into.
void refuse_folder(main_window* w)
{
    show_error(w, export_text("An error occurred"), export_text("Path is not exist"));
}

// False when the user keeps the existing image file.
bool may_replace(const comm::datfile_location& location)
{
    // The error_code overload of exists does not throw. If the check itself fails, the file is
    // treated as absent and no question is asked.
    const boost::filesystem::path image = comm::datfile_name(location, true);
    boost::system::error_code ec;
    if (!boost::filesystem::exists(image, ec))
        return true;
    prompt_box box;
    box.icon = QMessageBox::Warning;
    box.title = export_text("Prepare to usb");
    box.text = to_qstring(tr_format("main_window", "File %1% already exist, replace?", image.string()));
    box.buttons << export_text("Yes") << export_text("Cancel");
    box.default_button = 0;
    box.escape_button = 1;
    // Only the first button, Yes, allows replacing. Escape maps to Cancel, index 1.
    return prompt::current().message(nullptr, box) == 0;
}

// Creates the empty marker file beside the image (an existing one is emptied).
void make_marker(const comm::datfile_location& location)
{
    // The marker's path is decoded back with decodeName, the reverse of export_path. If the file
    // cannot be created, the user is only told: the image already written stays in place.
    const boost::filesystem::path marker = comm::make_upl_file(location);
    QFile file(QFile::decodeName(marker.string().c_str()));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.close();
        return;
    }
    prompt_box box;
    box.icon = QMessageBox::Information;
    box.text = export_text("Cannot create upl file.");
    box.buttons << QStringLiteral("OK");
    box.default_button = 0;
    box.escape_button = 0;
    prompt::current().message(nullptr, box);
}

// The common opening's progress dialog: made the current progress hook and left hidden until
// the hot-load check shows it.
struct usb_progress {
    // dlg is declared before hook, so it is built first and outlives the hook. The bar's range is
    // the number of records in the block store.
    explicit usb_progress(QWidget* parent) : dlg(parent), hook(&dlg)
    {
        dlg.setWindowTitle(export_text("Hot load verification"));
        dlg.setModal(true);
        dlg.reset_bar(static_cast<int>(block_store::instance().records.size()));
        dlg.hide();
    }
    progress_dlg dlg;
    block_history_hook_guard hook;
};

void save_usb_folder(const QString& folder)
{
    // Read back by usb_start_folder under the same application, group and key.
    QSettings s(QStringLiteral("zcfg7"), QString());
    s.beginGroup(usb_settings_group);
    s.setValue(usb_settings_folder, QDir::toNativeSeparators(folder));
    s.endGroup();
}

} // namespace

// ---- USB export --------------------------------------------------------------------------------

std::string main_window::value_to_load_lines(const zelta7& root)
{
    // Lists, in a fixed order, the groups that still hold values not loaded hot. These are analog
    // inputs or outputs not edited hot whose limits can be edited; enabled regulators with casc
    // clear, a valid task channel and no hot task load; regulators that are not cascade slaves and
    // lack a hot coefficient load; and tables not loaded. For example, if a single regulator lacks
    // only the hot coefficient load, the result is "\n - reg coef". When nothing remains, the
    // result is empty.
    const char modpo = static_cast<char>(root.cpu.ver.modpo);
    bool chans = false;
    root.chans.analog_inputs().for_each_channel([&](const analog_input& ch) {
        if (!ch.edited_hot && any_limit_editable(modpo, ch.limits))
            chans = true;
    });
    root.chans.analog_outputs().for_each_channel([&](const analog_output& ch) {
        if (!ch.edited_hot && any_limit_editable(modpo, ch.limits))
            chans = true;
    });
    bool tasker = false;
    bool coef = false;
    for (std::size_t i = 0; i < root.regs.size(); ++i) {
        const regulator& r = root.regs.at(i);
        if (r.enabled && !r.casc && r.task_chan.is_valid() && !r.load_hot_task)
            tasker = true;
        if (!r.is_cascade_slave() && !r.load_hot_coef)
            coef = true;
    }
    bool tables = false;
    for (std::size_t i = 0; i < root.tables.size(); ++i)
        if (!root.tables.at(i).is_load)
            tables = true;

    std::string lines;
    if (chans)
        lines += "\n - chans";
    if (tasker)
        lines += "\n - reg tasker";
    if (coef)
        lines += "\n - reg coef";
    if (tables)
        lines += "\n - tables";
    return lines;
}

namespace {

// The "Value to load:" question of a processor export: false when the user cancels.
bool confirm_values_to_load(const zelta7& root)
{
    // When nothing remains unloaded, the export goes ahead without asking.
    const std::string lines = main_window::value_to_load_lines(root);
    if (lines.empty())
        return true;
    prompt_box box;
    box.icon = QMessageBox::Warning;
    box.title = export_text("Prepare to usb");
    box.text = export_text("Value to load:") + to_qstring(lines);
    box.buttons << export_text("Continue") << export_text("Cancel");
    box.default_button = 0;
    box.escape_button = 1;
    box.flags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint;
    // Continue is button 0. Escape gives 1, which cancels.
    return prompt::current().message(nullptr, box) == 0;
}

// The hot-load check of a processor export against the block store: false stops the export.
bool usb_hot_check(main_window& w, progress_dlg& dlg)
{
    // The dialog is visible only during the check. The store is copied inside the inner scope, so
    // the copy is gone before the blocks dialog opens.
    dlg.show();
    std::vector<channel*> changed;
    {
        const history_data store = block_store::instance();
        hot_verify_config(changed, *w.root(), store);
    }
    dlg.hide();
    return w.hot_blocks_dlg(std::vector<unit*>(changed.begin(), changed.end()), true, false);
}

// The last export folder, else the project's folder.
QString usb_start_folder(const QString& project_path)
{
    QSettings s(QStringLiteral("zcfg7"), QString());
    s.beginGroup(usb_settings_group);
    const QString folder = QDir::toNativeSeparators(s.value(usb_settings_folder).toString());
    s.endGroup();
    // With no saved folder, the project's folder is used, which is empty when there is no project
    // path.
    return folder.isEmpty() ? folder_of_project(project_path) : folder;
}

// The opening both USB exports share: the configuration must validate, debugging lets go of
// its target, and the dialog starts at the remembered folder. Empty when validation failed.
std::optional<QString> open_usb_export(main_window& w)
{
    if (!w.validate(false))
        return std::nullopt;
    // Debugging is given no target before the export dialog opens.
    w.root()->debug.target = debug_data::target_none;
    return usb_start_folder(w.current_path());
}

} // namespace

// Runs in this order: validate, export dialog, store the page, value question, folder and replace
// checks, hot-load check, image. Any refusal ends the run without writing. The folder is
// remembered and the marker written only after the image has been written.
void main_window::on_export_usb()
{
    if (device_operation_running())
        return;
    idle_scope idle(*this);
    const device_operation_scope busy(*this);

    const std::optional<QString> start = open_usb_export(*this);
    if (!start)
        return;
    // Lives until the image is written, so the progress hook covers the whole export.
    usb_progress progress(this);

    const std::optional<usb_export_choice> choice
        = export_services::current().run_export_usb_dlg(this, root_.get(), current_module(), *start);
    // A dialog that returns no module is treated like a cancel.
    if (!choice || choice->module == nullptr)
        return;
    // Stored, then loaded again, so the image includes the page's pending edits and the page shows
    // what was stored.
    commit_editor();
    show_current_editor();

    module_unit& device = *choice->module;
    if (is_processor(device) && !confirm_values_to_load(*root_))
        return;

    const QString folder = QString::fromStdU16String(choice->dest.dir);
    if (!folder_exists(folder)) {
        refuse_folder(this);
        return;
    }
    const comm::datfile_location location = usb_location(choice->dest.serial, folder);
    if (!may_replace(location))
        return;

    // If a unit::interrupt_exception ends the run, the block store is put back to this snapshot;
    // other exceptions leave the store as they found it.
    std::unique_ptr<history_data> backup = block_store::snapshot();
    try {
        if (is_processor(device) && !usb_hot_check(*this, progress.dlg))
            return;
        auto_save();
        write_device_image(*this, device, location, choice->pass, choice->admin_pass);
    } catch (const unit::interrupt_exception&) {
        block_store::restore(std::move(backup));
        throw;
    }
    save_usb_folder(folder);
    make_marker(location);
}

void main_window::on_export_usb_all()
{
    if (device_operation_running())
        return;
    idle_scope idle(*this);
    const device_operation_scope busy(*this);

    const std::optional<QString> start = open_usb_export(*this);
    if (!start)
        return;
    usb_progress progress(this);

    const std::optional<usb_export_all_choice> choice
        = export_services::current().run_export_usb_all_dlg(this, root_.get(), *start);
    if (!choice)
        return;
    commit_editor();
    show_current_editor();

    // Pairs are compared with j < i, so the first repeat is reported by its serial. For serials 5,
    // 7, 5 the check stops at i = 2 with 5, and nothing is written. Targets without a device are
    // compared too.
    const std::vector<usb_export_target>& targets = choice->targets;
    for (std::size_t i = 0; i < targets.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (targets[j].serial == targets[i].serial) {
                prompt_box box;
                box.icon = QMessageBox::Critical;
                box.title = export_text("Prepare to usb");
                box.text = export_text("Serial num dublication %1").arg(targets[i].serial);
                box.buttons << export_text("Close");
                box.default_button = 0;
                box.escape_button = 0;
                box.flags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint;
                prompt::current().message(nullptr, box);
                return;
            }

    // A single processor among the targets makes the value question and the hot-load check run
    // once for the whole batch.
    bool has_processor = false;
    for (const usb_export_target& t : targets)
        if (t.device != nullptr && is_processor(*t.device))
            has_processor = true;

    std::unique_ptr<history_data> backup = block_store::snapshot();
    try {
        if (has_processor) {
            if (!confirm_values_to_load(*root_))
                return;
            if (!usb_hot_check(*this, progress.dlg))
                return;
        }
        auto_save();
        // Unlike the single export, the common folder is saved before any image is written.
        save_usb_folder(QString::fromStdU16String(choice->dir));

        // Targets are written in order. A missing folder or a declined replace stops the batch,
        // and the targets already written keep their images and markers.
        for (const usb_export_target& t : targets) {
            if (t.device == nullptr)
                continue;
            const QString folder = QString::fromStdU16String(t.dir);
            if (!folder_exists(folder)) {
                refuse_folder(this);
                return;
            }
            const comm::datfile_location location = usb_location(t.serial, folder);
            if (!may_replace(location))
                return;
            write_device_image(*this, *t.device, location, t.pass, t.admin_pass);
            make_marker(location);
        }
    } catch (const unit::interrupt_exception&) {
        block_store::restore(std::move(backup));
        throw;
    }
}

// ---- reports ------------------------------------------------------------------------------------

QStringList main_window::write_modbus_report(const QString& path, bool old_layout)
{
    idle_scope idle(*this);
    QStringList not_written;
    export_services& services = export_services::current();
    // Each page file is written beside the workbook, with "old_" before its name for the old
    // layout. For example, a workbook at D:\r\report.xlsx with the old layout puts its AI page at
    // D:\r\old_ai.html.
    const QString folder = QDir::toNativeSeparators(QFileInfo(path).absolutePath());
    const QString prefix = old_layout ? QStringLiteral("old_") : QString();
    const busy_cursor cursor;

    std::vector<report_page> pages;
    // A page that could not be written stays out of the workbook; the others are still
    // written, and the caller names the missing ones once the run is over.
    const auto page = [&](const char* file, const char* sheet, const QString& title, const auto& write) {
        // A writer that returns false leaves its page out without naming it. Only a writer that
        // throws adds its path to the list.
        const QString page_path = folder + QDir::separator() + prefix + QLatin1String(file);
        const std::string target = to_std_string(page_path);
        try {
            if (write(target))
                pages.push_back({target, tr_utf8("main_window", sheet), to_std_string(title)});
        } catch (const std::exception&) {
            not_written << page_path;
        }
    };
    const auto channel_title = [&](const char* sheet) {
        // Pages in the old layout have no title.
        return old_layout ? QString() : export_text("Channel groups %1").arg(export_text(sheet));
    };
    const ::channels& chans = root_->chans;
    if (old_layout) {
        page("ai.html", "AI", channel_title("AI"),
             [&](const std::string& p) { return services.write_old_ai_html(chans.analog_inputs(), p); });
        page("di.html", "DI", channel_title("DI"),
             [&](const std::string& p) { return services.write_old_di_html(chans.discrete_inputs(), p); });
        page("ao.html", "AO", channel_title("AO"),
             [&](const std::string& p) { return services.write_old_ao_html(chans.analog_outputs(), p); });
        page("do.html", "DO", channel_title("DO"),
             [&](const std::string& p) { return services.write_old_do_html(chans.discrete_outputs(), p); });
        page("regs.html", "REG", QString(),
             [&](const std::string& p) { return services.write_old_regs_html(root_->regs, p); });
    } else {
        page("ai.html", "AI", channel_title("AI"),
             [&](const std::string& p) { return services.write_ai_html(chans.analog_inputs(), p); });
        page("di.html", "DI", channel_title("DI"),
             [&](const std::string& p) { return services.write_di_html(chans.discrete_inputs(), p); });
        page("ao.html", "AO", channel_title("AO"),
             [&](const std::string& p) { return services.write_ao_html(chans.analog_outputs(), p); });
        page("do.html", "DO", channel_title("DO"),
             [&](const std::string& p) { return services.write_do_html(chans.discrete_outputs(), p); });
        page("regs.html", "REG", export_text("Regulators list"),
             [&](const std::string& p) { return services.write_regs_html(root_->regs, p); });
        // The tables page describes a fixed register window: it only means something to a
        // configuration that has a table.
        if (!root_->tables.empty())
            page("tbls.html", "TBLS", export_text("Tables list"),
                 [&](const std::string& p) { return services.write_tbls_html(p); });
    }
    // Added before the workbook is generated, so a failing generate_xls still leaves these names
    // for report_unwritten_pages.
    pending_unwritten_pages_ << not_written;
    // The workbook of the chosen name stays open for the user; the older one is only saved.
    services.generate_xls(to_std_string(QDir::toNativeSeparators(path)), pages, old_layout);
    return not_written;
}

void main_window::report_unwritten_pages()
{
    if (pending_unwritten_pages_.isEmpty())
        return;
    // Names each path on its own line, and clears the list so each name is reported once.
    const QString list = pending_unwritten_pages_.join(QLatin1Char('\n'));
    pending_unwritten_pages_.clear();
    show_error(this, export_text("An error occurred"), export_text("These files could not be written:\n%1").arg(list));
}

void main_window::on_report()
{
    if (device_operation_running())
        return;
    idle_scope idle(*this);
    commit_editor();

    const QString folder = folder_of_project(current_path_);
    // With no project folder, the proposal is a bare "report".
    const QString proposed = folder.isEmpty() ? QStringLiteral("report") : folder + QDir::separator() + QStringLiteral("report");
    QString path = QDir::toNativeSeparators(prompt::current().save_file_name(
        this, export_text("Save report"), proposed, export_text("Excel files (*.xlsx)")));
    if (path.isEmpty())
        return;
    // A suffix is added only when there is none: "report" becomes "report.xlsx", while "report.v2"
    // is left as it is.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".xlsx");

    // The list gathers both runs: the chosen workbook first, then old_report.xlsx in the same
    // folder.
    pending_unwritten_pages_.clear();
    try {
        write_modbus_report(path, false);
        const QString old_path = QDir::toNativeSeparators(QFileInfo(path).absolutePath()) + QDir::separator()
            + QStringLiteral("old_report.xlsx");
        write_modbus_report(old_path, true);
    } catch (...) {
        // The workbook failed: the pages that were not written are still named.
        report_unwritten_pages();
        throw;
    }
    report_unwritten_pages();
}

// ---- channel configuration files ---------------------------------------------------------------

void main_window::on_export_conf()
{
    if (device_operation_running())
        return;
    idle_scope idle(*this);
    export_services& services = export_services::current();
    commit_editor();

    QString folder = prompt::current().existing_directory(this, export_text("Select a directory"), current_path_);
    if (folder.isEmpty())
        return;
    folder = QDir::toNativeSeparators(folder);

    const busy_cursor cursor;
    // Each checked view action adds its bit to the filter, so both checked pass conf_active |
    // conf_assigned.
    const conf_filter filter = (active_act_->isChecked() ? conf_active : 0)
        | (assigned_act_->isChecked() ? conf_assigned : 0);
    const ::channels& chans = root_->chans;
    // Every tree is complete before the first file is written.
    s11n::storage trees[4];
    services.export_conf_ai(trees[0], chans.analog_inputs(), *root_, filter);
    services.export_conf_di(trees[1], chans.discrete_inputs(), *root_, filter);
    services.export_conf_ao(trees[2], chans.analog_outputs(), *root_, filter);
    services.export_conf_do(trees[3], chans.discrete_outputs(), *root_, filter);
    const char* const names[4] = {"conf_ai.xml", "conf_di.xml", "conf_ao.xml", "conf_do.xml"};
    // The four files have fixed names in the chosen folder, in the order AI, DI, AO, DO.
    for (int i = 0; i < 4; ++i)
        s11n::xml::write_file(export_path(folder + QDir::separator() + QLatin1String(names[i])), trees[i]);
}

void main_window::on_import_conf()
{
    if (device_operation_running())
        return;
    idle_scope idle(*this);
    export_services& services = export_services::current();

    const QString filter = export_text("Import config files (*%1)").arg(QStringLiteral(".xml"));
    const QString start = import_path_.isEmpty() ? current_path_ : import_path_;
    const QString chosen = prompt::current().open_file_name(this, export_text("Open config"), start, filter);
    // Stored even when the dialog is cancelled. An empty choice makes the next dialog start at the
    // project path again.
    import_path_ = chosen;
    const QString path = QDir::toNativeSeparators(chosen);
    if (path.isEmpty())
        return;

    // Input still pending in the page would otherwise be lost when the page is loaded again
    // below; the import then applies over it.
    commit_editor();
    std::vector<std::string> not_applied;
    {
        const busy_cursor cursor;
        s11n::storage tree;
        s11n::xml::read_file(export_path(path), tree);
        ::channels& chans = root_->chans;
        // Collects the names each import could not apply, in the order AI, DI, AO, DO.
        const auto keep = [&not_applied](std::vector<std::string> names) {
            not_applied.insert(not_applied.end(), names.begin(), names.end());
        };
        keep(services.import_conf_ai(chans.analog_inputs(), tree, *root_));
        keep(services.import_conf_di(chans.discrete_inputs(), tree, *root_));
        keep(services.import_conf_ao(chans.analog_outputs(), tree, *root_));
        keep(services.import_conf_do(chans.discrete_outputs(), tree, *root_));

        // The models, the navigation history and the validator's rows all pointed at the
        // channels as they were. The configuration stays marked as changed: the import is
        // kept only when it is saved.
        rebuild_models();
        // After the rebuild, the first top-level row becomes current, and its page is loaded
        // through the tree.
        if (project_proxy_)
            project_tree_->setCurrentIndex(project_proxy_->index(0, 0));
    }
    // The busy cursor has ended by this point, so the message box opens under a normal cursor.
    if (!not_applied.empty()) {
        QStringList names;
        for (const std::string& n : not_applied)
            names << to_qstring(n);
        inform(this, export_text("Import conf"), export_text("Not imported:\n%1").arg(names.join(QLatin1Char('\n'))));
    }
}
