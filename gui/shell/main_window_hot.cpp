// Hot-load verification: the block history a processor holds, the objects whose change needs
// a cold restart, and the two menu checks.
#include "gui/shell/main_window.h"

#include "gui/framework/gui_helpers.h"

#include "comm/protocol.h"
#include "common/exception.h"
#include "common/translation.h"
#include "common/validator.h"
#include "gui/dialogs/device_protocol.h"
#include "gui/dialogs/progress_dlg.h"
#include "gui/dialogs/read_write_dlg.h"
#include "gui/framework/editor.h"
#include "gui/framework/user_input.h"
#include "gui/models/proxy_model.h"
#include "gui/shell/prompt.h"
#include "gui/shell/validator_dlg.h"
#include "zelta7/channels/channel.h"
#include "zelta7/cnumber.h"
#include "zelta7/devices/list_rebuild.h"
#include "zelta7/devices/version.h"
#include "zelta7/history/block_id_manager.h"
#include "zelta7/history/block_store.h"
#include "zelta7/history/history_data.h"
#include "zelta7/zelta7.h"

#include <QToolButton>
#include <QTreeView>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <typeinfo>

namespace {

// The order of the hot-blocks list: group code × 1000 + index of the object's reference, as
// unsigned 32-bit numbers. An identifier that names nothing gives the empty reference's key.
std::uint32_t hot_sort_key(const unit& u)
{
    cnumber ref;
    try {
        ref = cnumber::parse(u.id_text());
    } catch (const std::out_of_range&) {
        ref = cnumber();
    }
    return ref.group * 1000u + ref.index;
}

// The project's settings that the device's history does not carry, from the project's store
// record into the device's, by the kind of object the flat address designates.
void carry_project_flags(const block_store_record& project, block_store_record& device, const cnumber& ref)
{
    if (ref.is_ai() || ref.is_ao()) {
        device.is_edited_cold_load = project.is_edited_cold_load;
    } else if (ref.is_table()) {
        if (device.table.get().is_load != project.table.get().is_load)
            device.table.edit().is_load = project.table.get().is_load;
    } else if (ref.is_regulator()) {
        device.reg_load_hot = project.reg_load_hot;
    }
}

// The hot check's result as the dialog takes it.
std::vector<unit*> as_units(const std::vector<channel*>& channels)
{
    return std::vector<unit*>(channels.begin(), channels.end());
}

} // namespace

std::unique_ptr<history_data> main_window::read_history_from_device(module_unit* device, const std::string& title)
{
    idle_scope idle(*this);
    if (device == nullptr)
        throw std::invalid_argument("read_history_from_device: no device");

    QTimer timer(this);
    connect(&timer, &QTimer::timeout, this, &main_window::on_timer);
    timer.start(10);
    progress_dlg dlg(this);
    dlg.setWindowTitle(to_qstring(title));

    // The history goes into a root of its own: the project keeps its program and lists.
    auto work = std::make_unique<zelta7>();
    {
        std::unique_ptr<protocol> check = make_device_protocol(work.get(), device->comm);
        check->set_hook(&dlg);
        device->ver.check_ver(*check, false);
    }
    std::unique_ptr<protocol> p = make_device_protocol(work.get(), device->comm);
    p->set_hook(&dlg);
    const block_history_hook_guard current(&dlg);

    rebuild_lists(*work);
    {
        description_keeper keeper(work->prog);
        work->cpu.ver = root_->cpu.ver;
        work->prog.resize(0);
        work->prog.generated().clear_blocks();
        work->cpu.read(*p);
    }
    return std::make_unique<history_data>(block_store::instance());
}

bool main_window::hot_blocks_dlg(std::vector<unit*> objects, bool show_go_on, bool show_select)
{
    idle_scope idle(*this);
    if (objects.empty())
        return true;

    std::vector<unit*> unique;
    for (unit* u : objects)
        if (std::find(unique.begin(), unique.end(), u) == unique.end())
            unique.push_back(u);
    std::stable_sort(unique.begin(), unique.end(), [](const unit* a, const unit* b) {
        const std::uint32_t ka = a ? hot_sort_key(*a) : cnumber().group * 1000u + cnumber().index;
        const std::uint32_t kb = b ? hot_sort_key(*b) : cnumber().group * 1000u + cnumber().index;
        return ka < kb;
    });

    validator store(root_.get());
    for (const unit* u : unique)
        if (u != nullptr)
            store.add(false, tr_utf8("hot_blocks", "May be Cold restart"), u, -1, validator::warning);
    kept_objects kept;
    kept.keep(store.messages);

    validator_dlg dlg(this, &store, show_go_on, show_select);
    dlg.setWindowTitle(tr("Hot blocks check"));
    const int result = run_dialog(dlg);
    if (result == 2)
        return true;
    if (result == 1)
        go_to_chosen_message(store, kept, dlg.current_message());
    return false;
}

void main_window::on_hot_blocks_self()
{
    idle_scope idle(*this);
    if (device_operation_running())
        return;
    const device_operation_scope operation(*this);
    commit_editor(QModelIndex());
    if (hot_blocks_button_ != nullptr)
        hot_blocks_button_->setDefaultAction(hot_self_act_);

    try {
        progress_dlg dlg(this);
        dlg.setWindowTitle(tr("Hot load verification"));
        const block_history_hook_guard current(&dlg);
        std::vector<channel*> changed;
        {
            const history_data store = block_store::instance();
            hot_verify_config(changed, *root_, store);
        }
        dlg.hide();
        if (changed.empty()) {
            inform(this, tr("Hot check check"), tr("No changes"));
            return;
        }
        const block_store_restore keep_store;
        hot_blocks_dlg(as_units(changed), false, true);
    } catch (const unit::interrupt_exception&) {
        // Interrupted by the user: the check ends without a message.
    }
}

void main_window::on_hot_blocks_dev()
{
    idle_scope idle(*this);
    if (device_operation_running())
        return;
    const device_operation_scope operation(*this);
    commit_editor(QModelIndex());
    if (hot_blocks_button_ != nullptr)
        hot_blocks_button_->setDefaultAction(hot_dev_act_);

    // Whatever way the check ends, the block store is as it was before it.
    const std::unique_ptr<history_data> backup = block_store::snapshot();
    const block_store_restore snapshot;
    auto work = std::make_unique<zelta7>(*root_);
    try {
        read_write_dlg choose(this, 6, work.get(), current_module());
        if (run_dialog(choose) != QDialog::Accepted)
            return;
        module_unit* device = choose.selected_module();
        const std::string title = tr("Hot load verification").toStdString();
        std::unique_ptr<history_data> device_store = read_history_from_device(device, title);

        // Every record of the map: the project's flags belong to objects at any flat
        // address, whatever the length of the block list.
        const std::size_t records = std::min(device_store->gen_map.size(), backup->gen_map.size());
        for (std::size_t i = 0; i < records && i < block_store_record::map_size; ++i) {
            const cnumber ref = cnumber::from_flat_index(static_cast<std::uint32_t>(i));
            carry_project_flags(backup->gen_map[i], device_store->gen_map[i], ref);
        }
        // The slave of a cascade pair loads its coefficients as its master does.
        regulator_list& regs = work->regs;
        for (std::size_t i = 0; i + 1 < regs.size(); i += 2) {
            if (!regs.at(i).casc)
                continue;
            const std::int32_t f =
                cnumber(cnumber::regulator_code, static_cast<std::uint32_t>(i + 1)).flat_index();
            if (f >= 0 && static_cast<std::size_t>(f) < device_store->gen_map.size()
                && static_cast<std::size_t>(f) < block_store_record::map_size)
                device_store->gen_map[static_cast<std::size_t>(f)].reg_load_hot = regs.at(i).load_hot_coef;
        }

        progress_dlg dlg(this);
        dlg.setWindowTitle(to_qstring(title));
        dlg.reset_bar(static_cast<int>(block_store::instance().records.size()));
        dlg.step();
        const block_history_hook_guard current(&dlg);
        dlg.show();
        // The comparison reads the store: it stands for the device's history meanwhile.
        block_store::replace(*device_store);
        std::vector<channel*> changed;
        hot_verify_config(changed, *root_, *device_store);
        dlg.hide();
        if (changed.empty())
            inform(this, tr("Hot check check"), tr("No changes"));
        else
            hot_blocks_dlg(as_units(changed), false, true);
    } catch (const unit::interrupt_exception&) {
        // Interrupted by the user: the check ends without a message.
    }
}
