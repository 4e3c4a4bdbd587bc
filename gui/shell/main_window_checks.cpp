// The checks before one device is written: each asks the user before the write loses
// something (a cold restart, a network address, another module list, hot-loadable blocks,
// panel flash and trends) and checks the device's version and password.
#include "gui/shell/main_window.h"

#include "gui/framework/gui_helpers.h"

#include "comm/protocol.h"
#include "comm/zelbus.h"
#include "common/exception.h"
#include "common/translation.h"
#include "gui/dialogs/device_protocol.h"
#include "gui/dialogs/input_pass_dlg.h"
#include "gui/dialogs/progress_dlg.h"
#include "gui/shell/prompt.h"
#include "zelta7/channels/channel.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/devices/module_catalogue.h"
#include "zelta7/devices/modules.h"
#include "zelta7/devices/processor.h"
#include "zelta7/devices/version.h"
#include "zelta7/history/block_id_manager.h"
#include "zelta7/history/block_store.h"
#include "zelta7/panels/panel.h"
#include "zelta7/zelta7.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// The questions of the checks: fixed-size dialogs, no parent unless one is given.
const Qt::WindowFlags check_box_flags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint;

// A module whose status word has this bit is left out of the module-list comparison.
constexpr std::uint32_t status_excluded = 32;

// A Yes/No warning titled "Writing"; true unless the user answered No (or Escape, which
// presses No).
bool writing_warning(const QString& text)
{
    // Answer 0 is Yes and answer 1 is No; Escape also yields 1 because escape_button is 1.
    prompt_box box;
    box.icon = QMessageBox::Warning;
    box.title = to_qstring(tr_utf8("main_window", "Writing"));
    box.text = text;
    box.buttons << to_qstring(tr_utf8("main_window", "Yes")) << to_qstring(tr_utf8("main_window", "No"));
    box.default_button = 0;
    box.escape_button = 1;
    box.flags = check_box_flags;
    // Only answer 1 refuses the write. Answer 0 and any other return value let it go on.
    return prompt::current().message(nullptr, box) != 1;
}

// "<device>. <text>"
QString device_text(const module_unit& device, const std::string& text)
{
    // For example, a device shown as "D" and the text "Continue?" give "D. Continue?".
    return to_qstring(device.display_name() + ". " + text);
}

// Processors, and modules whose status word has bit 32 set, are skipped on both sides. Such a
// module can neither cause a mismatch nor satisfy one.
bool counts_in_module_match(const module& m)
{
    return module_kind(m.modif) != module_type_definition::processor && (m.status & status_excluded) == 0;
}

// Every counted entry of a has a counted entry of b at its bus address, and the last such
// entry of b has the same type code.
bool modules_match(const module_list& a, const module_list& b)
{
    // The test runs in one direction only, so check_proc_module_list_changed calls it both ways to
    // catch modules that exist on one side only.
    for (const module& m : a) {
        if (!counts_in_module_match(m))
            continue;
        // When b holds several counted entries at one address, only the last one decides. For
        // example, types Y then X at address 3 match a's X, but X then Y do not.
        const module* last = nullptr;
        for (const module& other : b)
            if (counts_in_module_match(other) && other.address == m.address)
                last = &other;
        if (last == nullptr || last->modif.value() != m.modif.value())
            return false;
    }
    return true;
}

// The result is dotted-decimal text, which is compared as a string with the connection's tcp_host.
std::string dotted(const boost::asio::ip::address_v4& address)
{
    return address.to_string();
}

} // namespace

// Each check runs only if the ones before it passed, and the first refusal returns false. Among
// these, only the module-list check contacts the device before the version check.
bool main_window::check_module(module_unit* device, std::optional<bool> restart)
{
    idle_scope idle(*this);
    if (device == nullptr)
        return false;
    // An empty restart skips the cold-restart question entirely. A false value asks it, and a true
    // value passes.
    if (restart && !check_is_do_cold_restart(restart))
        return false;
    if (!check_ip_addr_changed(device))
        return false;
    // Only processors get the module-list and hot-block checks.
    if (auto* cpu = dynamic_cast<processor*>(device)) {
        if (!check_proc_module_list_changed(cpu))
            return false;
        if (!check_proc_hot_blocks(cpu))
            return false;
    }

    // The dialog is the hook for every exchange over p, which the version check, the panel trend
    // check and the password check all share.
    progress_dlg dlg(this);
    dlg.setWindowTitle(to_qstring(tr_utf8("main_window", "Checking")));
    std::unique_ptr<protocol> p = make_device_protocol(root_.get(), device->comm);
    p->set_hook(&dlg);
    device->ver.check_ver(*p, true);
    if (auto* pn = dynamic_cast<panel*>(device)) {
        if (!check_panel_trend_changed(*p, device, pn))
            return false;
    }
    // A password is checked only for devices reached over TCP.
    if (device->comm.use_tcp && !check_device_password(this, *p, *device))
        return false;
    return true;
}

bool main_window::check_is_do_cold_restart(std::optional<bool> restart)
{
    idle_scope idle(*this);
    // An explicit true means the restart is already agreed, so no question is asked.
    if (restart && *restart)
        return true;
    return writing_warning(tr("Will be done cold restart. Continue?"));
}

bool main_window::check_ip_addr_changed(module_unit* device)
{
    idle_scope idle(*this);
    // A null device, or one without TCP, has no address to compare and passes.
    if (device == nullptr || !device->comm.use_tcp)
        return true;
    std::vector<std::string> addresses;
    // A processor contributes its network master address. A processor_801 adds its second LAN
    // address, plus both VLAN addresses when reserve and has_virt are set. A device of neither
    // kind gives an empty list and so always gets the warning.
    if (const auto* cpu = dynamic_cast<const processor*>(device)) {
        addresses.push_back(dotted(cpu->net_master.hostname));
        if (cpu->type_code() == device_code::processor_801) {
            addresses.push_back(dotted(cpu->lan2_net_master.hostname));
            if (cpu->reserve && cpu->has_virt) {
                addresses.push_back(dotted(cpu->vlan1.hostname));
                addresses.push_back(dotted(cpu->vlan2.hostname));
            }
        }
    } else if (const auto* pn = dynamic_cast<const panel*>(device)) {
        addresses.push_back(dotted(pn->config.net_settings.hostname));
    }
    // If the host the tool connects to is any of the configured addresses, the write keeps that
    // address and no question is needed.
    for (const std::string& a : addresses)
        if (a == device->comm.tcp_host)
            return true;
    return writing_warning(device_text(*device, tr("Ip address will be changed. Continue?").toStdString()));
}

bool main_window::check_proc_module_list_changed(processor* cpu)
{
    idle_scope idle(*this);
    // Unlike the address check, a null processor here refuses the write.
    if (cpu == nullptr)
        return false;
    progress_dlg dlg(this);
    dlg.setWindowTitle(to_qstring(tr_utf8("main_window", "Checking")));
    // The device's list is read into a copy: the project keeps its own list and statuses.
    auto work = std::make_unique<zelta7>(*root_);
    // The protocol is bound to the copy, so the read fills work->modules and leaves root_
    // untouched.
    std::unique_ptr<protocol> p = make_device_protocol(work.get(), cpu->comm);
    p->set_hook(&dlg);
    cpu->ver.check_ver(*p, true);
    work->modules.read(*p);

    const module_list& project = root_->modules;
    const module_list& device = work->modules;
    // For example, a module found only on the device passes the first call but fails the second.
    if (modules_match(project, device) && modules_match(device, project))
        return true;
    return writing_warning(device_text(*cpu, tr("Module configuration dont match. Continue?").toStdString()));
}

bool main_window::check_proc_hot_blocks(processor* cpu)
{
    idle_scope idle(*this);
    if (cpu == nullptr)
        return false;
    // The same title names the dialog and is passed on to the history read.
    const std::string title = tr("Hot load verification").toStdString();
    progress_dlg dlg(this);
    dlg.setWindowTitle(to_qstring(title));
    // The bar is sized to the block store's record count. The dialog stays hidden until the
    // verification step itself runs.
    dlg.reset_bar(static_cast<int>(block_store::instance().records.size()));
    dlg.step();
    dlg.hide();
    // The dialog serves as the block history hook until the function returns.
    const block_history_hook_guard current(&dlg);

    // When the project already does a cold restart, nothing needs a hot load, and the device
    // history is not read.
    if (root_->cold_restart())
        return true;

    const std::unique_ptr<history_data> device_history = read_history_from_device(cpu, title);
    dlg.show();
    std::vector<channel*> changed;
    // hot_verify_config fills changed with the channels whose blocks differ between the project
    // and the device history.
    hot_verify_config(changed, *root_, *device_history);
    dlg.hide();
    // The answer of the hot-block dialog becomes the result of the check.
    return hot_blocks_dlg(std::vector<unit*>(changed.begin(), changed.end()), true, true);
}

bool main_window::check_panel_trend_changed(protocol& p, module_unit* device, panel* pn)
{
    idle_scope idle(*this);
    if (device == nullptr || pn == nullptr)
        return false;

    const tagged_enum<flash_size_definition> device_flash = pn->read_flash_size(p);
    // The question is asked only for panel software 71 or later, over a zelbus protocol, and only
    // when the sizes differ.
    if (pn->ver.modpo >= 71 && dynamic_cast<comm::zelbus*>(&p) != nullptr
        && device_flash.value() != pn->flash_size.value()) {
        prompt_box box;
        box.icon = QMessageBox::Question;
        box.title = tr("Panel settings");
        box.text = device_text(*pn, tr("Flash size don't match to device. Change?").toStdString());
        box.buttons << tr("Yes") << tr("Cancel");
        box.default_button = 0;
        box.escape_button = 1;
        box.flags = check_box_flags;
        const int answer = prompt::current().message(nullptr, box);
        // Yes adopts the device's flash size into the project and redraws the current editor.
        // Cancel refuses the write. Any other answer goes on with the project's size unchanged.
        if (answer == 0) {
            pn->flash_size = device_flash;
            show_current_editor(QModelIndex());
        } else if (answer == 1) {
            return false;
        }
    }

    // The device's trends go into a panel of their own that reads the project panel's
    // addresses; the project is not touched.
    panel reader;
    // The reader takes the project panel's version, so the trends are read in that version's
    // layout.
    reader.set_version(pn->ver);
    reader.trends.read(p);
    const trend_list& on_device = reader.trends;
    const trend_list& in_project = pn->trends;

    const QString yes = tr("Yes");
    const QString yes_to_all = tr("Yes to All");
    const QString no = tr("No");
    // 0 Yes: the next comparison; 1 Yes to All: no further question; anything else stops.
    const auto ask = [&](const QString& question) {
        prompt_box box;
        box.icon = QMessageBox::Question;
        box.title = tr("Trend changed");
        box.text = to_qstring(pn->display_name() + ". ") + question;
        box.buttons << yes << yes_to_all << no;
        box.default_button = 0;
        // Escape selects No (answer 2), which stops the write.
        box.escape_button = 2;
        box.flags = check_box_flags;
        return prompt::current().message(this, box);
    };
    // Only indices present on both sides are compared, so extra trends on either side raise no
    // question.
    const std::uint32_t count = std::min(on_device.get_count(), in_project.get_count());
    for (std::uint32_t i = 0; i < count; ++i) {
        const trend& mine = in_project[i];
        const trend& theirs = on_device[i];
        const QString name = to_qstring(mine.display_name());
        // An empty string means that property is unchanged. Scale, period and length are asked
        // about in that order, one question each.
        const QString questions[] = {
            !theirs.scale.equals(mine.scale) ? tr("%1: Sc changed. Data current tr will be deleted. Continue?").arg(name)
                                             : QString(),
            theirs.period.value() != mine.period.value()
                ? tr("%1: Period changed. Data current and next will be deleted. Continue?").arg(name)
                : QString(),
            theirs.length.value() != mine.length.value()
                ? tr("%1: Length changed. Data current and next will be deleted. Continue?").arg(name)
                : QString(),
        };
        for (const QString& question : questions) {
            if (question.isEmpty())
                continue;
            // For example, if a trend's period and length both changed, Yes then No returns false.
            // Yes to All on the first question returns true at once and skips every remaining
            // trend.
            const int answer = ask(question);
            if (answer == 1)
                return true;
            if (answer != 0)
                return false;
        }
    }
    // Reached when nothing differed or every question was answered Yes.
    return true;
}
