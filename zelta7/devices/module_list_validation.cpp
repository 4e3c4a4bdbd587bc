// The module list's checks before a configuration goes into the controller: addresses,
// channel groups, the modules' and panels' compatibility with the processor's firmware, the
// link ports and the channels they carry, and groups claimed by more than one module.
#include "zelta7/devices/module_list_validation.h"
#include "zelta7/devices/modules.h"

#include "common/translation.h"
#include "common/validator.h"
#include "zelta7/channels/channel_group.h"
#include "zelta7/channels/channel_type_definition.h"
#include "zelta7/channels/channels.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/cnumber.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/devices/ip_address_check.h"
#include "zelta7/devices/module_catalogue.h"
#include "zelta7/devices/qxc_module.h"
#include "zelta7/devices/version.h"
#include "zelta7/zelta7.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using mt = module_type_definition;
using ct = channel_type_definition;

// The most group names a 1074 passes to the device over all its ports.
constexpr std::uint32_t qx320_group_limit = 16;

// What the rules read of the configuration besides the modules. Outside a configuration the
// processor is a new 785 and there are no channels, panels or links to look at.
struct module_checks {
    // store.add records a message when its first argument is false; a literal false means the
    // message is always recorded.
    validator& store;
    const module_list& list;
    version cpu;
    // These three pointers stay null without a root, and every check that needs them is then
    // skipped.
    const channels* chans = nullptr;
    const panel_list* panels = nullptr;
    const link_list* links = nullptr;

    module_checks(validator& store, const module_list& list, const zelta7* root)
        : store(store), list(list), cpu(module_modif(device_code::processor_785))
    {
        if (root == nullptr)
            return;
        cpu = root->cpu.ver;
        chans = &root->chans;
        panels = &root->panels;
        links = &root->links;
    }

    std::uint32_t cpu_type() const { return cpu.modif.value(); }
    std::uint8_t cpu_letter() const { return cpu.modpo; }

    // A group name the user typed: a number too large for a reference names no group.
    const channel_group* find_group(const std::string& name) const
    {
        if (chans == nullptr)
            return nullptr;
        // Per the comment above, a numeric name too large for a reference throws out_of_range.
        // That name is then treated like one that finds no group.
        try {
            return chans->find_group(name);
        } catch (const std::out_of_range&) {
            return nullptr;
        }
    }

    // The link a channel's device address names (1 to the number of links); null otherwise.
    const lnk* link_of(const channel& ch) const
    {
        const std::uint32_t d = ch.net_par.dev_addr;
        // Device addresses count from 1. With five links, address 3 reads links->at(2), while 0 or
        // 6 gives null.
        if (links == nullptr || d < 1 || d > links->size())
            return nullptr;
        return &links->at(d - 1);
    }

    void run_module(const module& m, std::size_t position);
    void check_io(const module& m, int position);
    void check_link(const module& m, int position);
    void check_qx310(const qxc_module& q, int position);
    void check_qx320(const qxc_module& q, int position);
    void check_qx410(const qxc_module& q, int position);
    void check_rvm(const qxc_module& q, int position);
    void check_panel(const module& m);
    void check_dout_group(const std::string& name);
    void check_zelbus_ao(const std::string& name, const std::string& text, int field);
    void check_group_users(const group_users& users);
};

// A name that parses to a reference of an analog-output group code.
bool names_ao_group(const std::string& name)
{
    try {
        // A name counts only if it parses and its group number lies from 120 up to, but not
        // including, cnumber::channel_codes. Text that fails to parse counts as no AO group.
        const cnumber ref = cnumber::parse(name);
        return ref.group >= 120 && ref.group < cnumber::channel_codes;
    } catch (const std::out_of_range&) {
        return false;
    }
}

// The version record with its letter lowered, as the compatibility messages show panels and
// processors whose device form counts their letters from another start.
version lowered(const version& v, std::uint8_t by)
{
    version copy = v;
    // The letter is an unsigned byte, so the subtraction wraps below 0. For example, 'P' lowered
    // by 8 shows as 'H'.
    copy.modpo = static_cast<std::uint8_t>(copy.modpo - by);
    return copy;
}

void module_checks::run_module(const module& m, std::size_t index)
{
    // Messages use positions counted from 1, so the first module is position 1.
    const int position = static_cast<int>(index) + 1;

    // 1. The first module of each address passes.
    bool first_of_address = true;
    // Only earlier modules are scanned. With addresses 5, 7, 5, just the third module is reported
    // as a duplicate.
    for (std::size_t i = 0; i < index && first_of_address; ++i)
        first_of_address = list.at(i).address != m.address;
    store.add(first_of_address,
              tr_format("modules", "Duplicate address %1%",
                        device_address_caption(m.address)),
              &list, position, validator::error);

    // 2.
    switch (module_kind(m.modif)) {
    // Processor and "none" modules fall into default and get no kind-specific check.
    case mt::input:
    case mt::output: check_io(m, position); break;
    case mt::link: check_link(m, position); break;
    case mt::panel: check_panel(m); break;
    default: break;
    }

    // 3. Transistor outputs with a control line need a newer 785.
    if (m.modif == 594u && cpu_type() == device_code::processor_785 && cpu_letter() <= 'P')
        store.add(false,
                  tr_format("validator", "Processor %s %s and %s are not compatabily.",
                            cpu.modif.caption(), cpu.to_string(), m.modif.caption()),
                  &list, -1, validator::error);
}

void module_checks::check_io(const module& m, int position)
{
    // The warning fires when the name of the modification's own channel slot is empty.
    store.add(!m.group(module_type_group_slot(m.modif)).empty(),
              tr_format("validator", "%s: channel group empty", m.modif.caption()),
              &list, position, validator::warning);
    // A 354 needs a processor firmware letter of 'D' or later.
    if (m.modif == 354u)
        store.add(cpu_letter() >= 'D',
                  tr_format("validator",
                            "%s: in this version of proc this module not compatible",
                            m.modif.key()),
                  &list, position, validator::error);
}

void module_checks::check_link(const module& m, int position)
{
    const auto* q = dynamic_cast<const qxc_module*>(&m);
    // Link modules that are not qxc_module objects get no port checks.
    if (q == nullptr)
        return;
    switch (m.modif.value()) {
    case device_code::comm_module: check_rvm(*q, position); break;
    case device_code::qx310: check_qx310(*q, position); break;
    case device_code::qx320: check_qx320(*q, position); break;
    case device_code::qx410: check_qx410(*q, position); break;
    default: break;
    }
}

void module_checks::check_rvm(const qxc_module& q, int position)
{
    for (std::size_t s = 0; s < 4; ++s) {
        // The group count is capped by the stored names so that index j - 1 always stays within
        // names.
        const rvm_module& slot = q.slots_type::at(s);
        const std::uint32_t groups = std::min<std::uint32_t>(slot.group_count(), slot.names.size());
        for (std::uint32_t j = 1; j <= groups; ++j)
            store.add(!slot.names[j - 1].empty(),
                      tr_format("validator", "%s: %s : channel group %d empty",
                                q.modif.caption(), slot.type.caption(), j),
                      &list, position, validator::warning);
    }
}

void module_checks::check_zelbus_ao(const std::string& name, const std::string& text, int field)
{
    // A name that parses to an AO group is an error on a ZELBUS port.
    store.add(!names_ao_group(name), text, &list, field, validator::error);
}

void module_checks::check_dout_group(const std::string& name)
{
    const channel_group* group = find_group(name);
    // Unknown names and groups other than discrete outputs are skipped.
    if (group == nullptr || group->type() != ct::do_)
        return;
    for (std::size_t i = 0; i < group->item_count(); ++i) {
        const auto& out = static_cast<const discrete_output&>(group->item(i));
        // Only enabled outputs are checked for the PWM and RIM types.
        if (!out.enabled)
            continue;
        const std::uint32_t type = out.type.value();
        store.add(type != out_type_definition::pwm && type != out_type_definition::rim,
                  tr_utf8("validator", "Discrete output assigned to 310 can't be PWM or RIM"),
                  &out, -1, validator::error);
    }
}

void module_checks::check_qx310(const qxc_module& q, int position)
{
    const auto& names = q.qx310.names;
    // The warning fires only when all names are empty.
    store.add(std::any_of(names.begin(), names.end(), [](const std::string& n) { return !n.empty(); }),
              tr_format("validator", "%s: channel groups empty", q.modif.caption()),
              &list, position, validator::warning);
    for (std::uint32_t p = 0; p < 2; ++p) {
        const std::array<std::string, 8> port = port_groups8(names, p);
        if (q.qx310.protocol_types[p].value() == protocol_type_definition::zelbus) {
            const std::string text = tr_utf8("qx310", "AO groups can't be assigned to ZELBUS");
            for (const std::string& name : port)
                check_zelbus_ao(name, text, position);
        }
        bool empty_before = false;
        // A gap means a named entry follows an empty one within the same port. For example, "a",
        // "", "b" is a gap, while "a", "b", "", "" is not. Both flags start fresh for each port.
        bool gap = false;
        for (const std::string& name : port) {
            gap = gap || (!name.empty() && empty_before);
            empty_before = empty_before || name.empty();
            check_dout_group(name);
        }
        store.add(!gap, tr_format("qx310", "Module 310: Port %d Groups has spaces", p + 1),
                  &list, position, validator::error);
    }
}

void module_checks::check_qx320(const qxc_module& q, int position)
{
    // This check and the next one report field 0, while the port checks below report the module's
    // position.
    store.add(cpu_type() != device_code::processor_785,
              tr_utf8("validator", "Module 320 not compatable with proc 510"),
              &list, 0, validator::error);
    store.add(!q.compacted_port_names().empty(),
              tr_format("validator", "%s: channel groups empty", q.modif.caption()),
              &list, 0, validator::warning);
    // The names are counted over all four ports. For example, five names on each port give 20,
    // which exceeds the limit of 16.
    std::uint32_t count = 0;
    for (std::uint32_t p = 0; p < 4; ++p) {
        const std::array<std::string, 16> port = port_groups16(q.qx320.names, p);
        if (q.qx320.protocol_types[p].value() == protocol_type_definition::zelbus) {
            const std::string text = tr_utf8("qx320", "AO groups can't be assigned to ZELBUS");
            for (const std::string& name : port)
                check_zelbus_ao(name, text, -1);
        }
        bool empty_before = false;
        bool gap = false;
        for (const std::string& name : port) {
            count += name.empty() ? 0 : 1;
            gap = gap || (!name.empty() && empty_before);
            empty_before = empty_before || name.empty();
            check_dout_group(name);
        }
        store.add(!gap, tr_format("qx320", "Module 320: Port %d Groups has spaces", p + 1),
                  &list, position, validator::error);
    }
    store.add(count <= qx320_group_limit,
              tr_format("qx320", "Module 320: Groups count assigned exceeded %d",
                        qx320_group_limit),
              &list, position, validator::error);
}

void module_checks::check_qx410(const qxc_module& q, int position)
{
    const auto& names = q.qx410.names;
    const net_settings& net = q.qx410.net;
    store.add(std::any_of(names.begin(), names.end(), [](const std::string& n) { return !n.empty(); }),
              tr_utf8("validator", "Module 410: channel groups empty"),
              &list, 0, validator::warning);
    // A 410 needs a processor firmware letter of 'E' or later.
    store.add(cpu_letter() >= 'E',
              tr_utf8("validator", "Module 410 not compatable with proc: version must be 1.4"),
              &list, 0, validator::error);
    // An address whose to_uint() is 0 counts as empty.
    store.add(net.hostname.to_uint() != 0,
              tr_utf8("node", "Module 410 IP address is empty"), &list, position,
              validator::error);
    store.add(ip_address_check(net.hostname, net.netmask),
              tr_utf8("node", "Module 410 IP address is not valid"), &list, position,
              validator::error);
    store.add(net.gateway.to_uint() != 0,
              tr_utf8("node", "gateway IP address is empty"), &list, position,
              validator::error);

    // Unlike 310 and 320, this gap is judged by lookup: a name that finds no group counts as
    // missing. A found group after a missing one is a gap, but trailing missing names are not.
    bool missing_before = false;
    bool gap = false;
    for (const std::string& name : names) {
        const channel_group* group = find_group(name);
        if (group == nullptr) {
            missing_before = true;
            continue;
        }
        gap = gap || missing_before;

        for (std::size_t i = 0; i < group->item_count(); ++i) {
            const channel& ch = group->item(i);
            // Disabled channels and channels whose address names no link are skipped.
            const lnk* link = ch.enabled ? link_of(ch) : nullptr;
            if (link == nullptr)
                continue;
            // Each enabled channel that reaches a link with address 0 gets its own error.
            store.add(link->addr.to_uint() != 0,
                      tr_format("validator", "%s used is unspecified",
                                link->display_name()),
                      &ch, -1, validator::error);
        }

        const std::uint32_t kind = group->type();
        // Discrete-output groups get only the PWM/RIM check and skip the protocol checks below.
        if (kind == ct::do_) {
            check_dout_group(name);
            continue;
        }
        if (kind != ct::ao && kind != ct::di)
            continue;
        for (std::size_t i = 0; i < group->item_count(); ++i) {
            const channel& ch = group->item(i);
            const lnk* link = ch.enabled ? link_of(ch) : nullptr;
            if (link == nullptr)
                continue;
            const std::uint32_t protocol = link->ptype.value();
            // An AO channel over ZELBUS is always an error. A DI channel over Modbus must have a
            // data space that matches its group number.
            if (kind == ct::ao && protocol == protocol_type_definition::zelbus)
                store.add(false, tr_utf8("validator", "Analog output can't have zelbus link"),
                          &ch, -1, validator::error);
            else if (kind == ct::di && protocol == protocol_type_definition::modbus)
                store.add(data_space_fits_group(ch.net_par.data_space.value(), cnumber::from_channel(ch)),
                          tr_utf8("validator", "Modbus settings function code is invalid value"),
                          &ch, -1, validator::error);
        }
    }
    store.add(!gap, tr_utf8("qx310", "Module 410: Groups has spaces"), &list, position,
              validator::error);
}

void module_checks::check_panel(const module& m)
{
    // A module at an address without a panel slot of the list has no panel to check.
    if (panels == nullptr || m.address < first_panel_address
        || m.address - first_panel_address >= panels->size())
        return;
    // Panels are indexed from first_panel_address, so that address maps to slot 0 of the panel
    // list.
    const panel& pan = (*panels)[m.address - first_panel_address];
    const version& pv = pan.ver;
    const std::uint8_t letter = pv.modpo;
    const std::uint8_t cpu_l = cpu_letter();
    const bool big = pan.type_code() == device_code::panel_1601;

    // The lambda records the incompatibility message when ok is false, showing the version texts
    // it is given rather than the raw records.
    const auto incompatible = [&](bool ok, const version& cpu_shown, const version& panel_shown) {
        store.add(ok,
                  tr_format("validator", "%s %s and panel %s are not compatabily.",
                            cpu.modif.caption(), cpu_shown.to_string(), panel_shown.to_string()),
                  &list, -1, validator::error);
    };

    // 1. The panel firmware each processor firmware speaks with.
    bool ok = true;
    // Processor letter B allows panel B or C, letter C allows D or E, and D or later allows F to L
    // or any big panel. Letters below B set no limit. Rules 1 and 2 combine: a processor at 'P'
    // with a small panel needs K or L.
    if (cpu_l == 'B')
        ok = letter == 'B' || letter == 'C';
    else if (cpu_l == 'C')
        ok = letter == 'D' || letter == 'E';
    else if (cpu_l >= 'D')
        ok = (letter >= 'F' && letter <= 'L') || big;
    incompatible(ok, cpu, pv);

    // 2.
    if (cpu_l >= 'P') {
        if (big)
            incompatible(letter >= 'M', cpu, lowered(pv, 8));
        else
            incompatible(letter >= 'K', cpu, pv);
    }

    // 3.
    if (cpu_type() == device_code::processor_801 && cpu_l >= 'R') {
        // The shown processor letter drops by 17, so 'R' appears as 'A'.
        const version cpu_shown = lowered(cpu, 17);
        if (big)
            incompatible(letter >= 'O', cpu_shown, lowered(pv, 8));
        else
            incompatible(letter >= 'L', cpu_shown, pv);
    }

    // 4. Panels that speak over Ethernet need their interface set.
    if (letter > 'F' || big) {
        // Both addresses are read from the panel's own configuration, and the messages are
        // attached to the panel.
        const net_settings& net = pan.config.net_settings;
        store.add(net.hostname.to_uint() != 0, tr_utf8("node", "IP address is empty"),
                  &pan, 0, validator::error);
        // The gateway is required only while not_use_gate is clear.
        if (!net.not_use_gate)
            store.add(net.gateway.to_uint() != 0,
                      tr_utf8("node", "gateway IP address is empty"), &pan, 0,
                      validator::error);
    }
}

void module_checks::check_group_users(const group_users& users)
{
    for (std::uint32_t g = 0; g < cnumber::channel_codes; ++g) {
        // Users are matched only under the exact text of each group code, so a name stored in any
        // other spelling is never looked up.
        const std::string text = cnumber::from_group(g).to_text();
        const auto range = users.equal_range(text);
        // A group with zero or one user is not a conflict.
        if (std::distance(range.first, range.second) < 2)
            continue;
        std::string modules;
        for (auto it = range.first; it != range.second; ++it)
            modules += tr_format("validator", "module: %s addr: %d; ",
                                 it->second->modif.caption(), it->second->address);
        // One error per shared group lists every module that names it.
        store.add(false,
                  tr_format("validator", "Group %s assingned in modules: %s", text,
                            modules),
                  &list, 0, validator::error);
    }
}

} // namespace

void collect_group_users(group_users& users, const module& m)
{
    const auto* q = dynamic_cast<const qxc_module*>(&m);
    // Plain modules, and qxc objects whose modification is not a qxc type, register one name: the
    // group of their own channel slot. That name is the empty text when the slot is err.
    if (q == nullptr || !is_qxc_type(m.modif)) {
        users.emplace(m.group(module_type_group_slot(m.modif)), &m);
        return;
    }
    std::vector<std::string> names;
    switch (m.modif.value()) {
    case device_code::qx310: names.assign(q->qx310.names.begin(), q->qx310.names.end()); break;
    // A 320 registers its compacted port names rather than the raw per-port array.
    case device_code::qx320: names = q->compacted_port_names(); break;
    case device_code::qx410: names.assign(q->qx410.names.begin(), q->qx410.names.end()); break;
    default:
        // Other qxc types register one name per port, eight in total.
        for (std::uint32_t port = 0; port < 8; ++port)
            names.push_back(q->port_name(port));
        break;
    }
    for (const std::string& name : names)
        users.emplace(name, &m);
}

bool data_space_fits_group(std::uint32_t data_space, const cnumber& ref)
{
    switch (data_space) {
    case 0:
    // Data spaces 0 and 1 fit groups below 40, and spaces 2 and 3 fit groups 40 to 79. For
    // example, space 2 with group 45 fits, but with group 12 it does not. Any other space never
    // fits.
    case 1: return ref.group < 40;
    case 2:
    case 3: return ref.group >= 40 && ref.group < 80;
    default: return false;
    }
}

void module_list::do_validate(validator& store)
{
    // The validator's root takes priority over the list's own root. When both are null,
    // module_checks falls back to its 785 defaults.
    const zelta7* r = store.root != nullptr ? store.root : root();
    module_checks checks(store, *this, r);
    group_users users;
    for (std::size_t i = 0; i < size(); ++i) {
        checks.run_module(at(i), i);
        // Users are gathered from every module before the shared-group check, so conflicts between
        // any two modules are found.
        collect_group_users(users, at(i));
    }
    checks.check_group_users(users);
}
