/*
 * Maps a channel's group name back to the module that carries it. The module-list forms scan the
 * list in order and return the first match. qx310 and qx320 modules match on their per-port name
 * arrays, qx410 modules on their names, and plain modules on their group slot. port_settings
 * reuses the qx310-then-qx320 search to fetch a port's mode, which the mode predicates then test.
 * The channel forms go through on_channel, which gets the configuration's module list and the
 * parent's identifier and gives a default result (null port, false, 0) when either is missing.
 */
#include "zelta7/devices/module_lookups.h"

#include "comm/exch_params.h"
#include "zelta7/channels/channel.h"
#include "zelta7/channels/channel_type_definition.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/devices/module_config.h"
#include "zelta7/devices/modules.h"
#include "zelta7/devices/qxc_module.h"

#include <algorithm>

namespace {

// Gives the position of the first element equal to name, or -1 when none matches. It works on any
// range std::begin and std::end accept, so fixed name arrays and vectors both fit; for example,
// names {"A","B","B"} and "B" give 1.
template <class Names>
int first_index(const Names& names, const std::string& name)
{
    const auto it = std::find(std::begin(names), std::end(names), name);
    return it == std::end(names) ? -1 : static_cast<int>(it - std::begin(names));
}

// Gives the module as a qxc_module only when its modif equals type and the dynamic cast also
// succeeds; otherwise it gives null, so callers test and cast in one step.
const qxc_module* as_qxc(const module& m, std::uint32_t type)
{
    return m.modif == type ? dynamic_cast<const qxc_module*>(&m) : nullptr;
}

// The settings of the RS-485 port carrying the group, when there is one.
bool port_settings(const module_list& modules, const std::string& group_name, port_mode& out)
{
    // qx310 is tried before qx320, so a name carried by both yields the qx310 port's settings. The
    // static_casts hold because the find functions only return modules that passed the dynamic
    // cast in as_qxc.
    module_port mp = find_qx310_port(modules, group_name);
    if (mp) {
        out = static_cast<const qxc_module*>(mp.module)->qx310_port(mp.port);
        return true;
    }
    mp = find_qx320_port(modules, group_name);
    if (mp) {
        out = static_cast<const qxc_module*>(mp.module)->qx320_port(mp.port);
        return true;
    }
    return false;
}

// The group name of a channel and the module list of its configuration; false for a channel
// outside a configuration.
bool locate(const channel& ch, const module_list*& modules, std::string& group_name)
{
    // Both the configuration's module list and a parent are required; the group name is the
    // parent's identifier text.
    modules = config_modules(ch.root());
    if (modules == nullptr || ch.parent() == nullptr)
        return false;
    group_name = ch.parent()->id_text();
    return true;
}

// Result must be default-constructible, since its default value is what a channel outside a
// configuration gets.
template <class Result, class F>
Result on_channel(const channel& ch, F&& f)
{
    const module_list* modules = nullptr;
    std::string name;
    if (!locate(ch, modules, name))
        return Result();
    return f(*modules, name);
}

using pt = protocol_type_definition;
using bus = qx_bus_dev_type_definition;

} // namespace

module_port find_qx310_port(const module_list& modules, const std::string& group_name)
{
    // An empty name returns a null port before scanning, so unset (empty) names on modules never
    // match a nameless group.
    if (group_name.empty())
        return {};
    for (const module& m : modules) {
        if (const qxc_module* q = as_qxc(m, device_code::qx310)) {
            const int i = first_index(q->qx310.names, group_name);
            if (i >= 0)
                return { q, static_cast<std::uint32_t>(i) / 8 };
        }
    }
    return {};
}

module_port find_qx320_port(const module_list& modules, const std::string& group_name)
{
    if (group_name.empty())
        return {};
    for (const module& m : modules) {
        if (const qxc_module* q = as_qxc(m, device_code::qx320)) {
            const int i = first_index(q->qx320.names, group_name);
            if (i >= 0)
                return { q, static_cast<std::uint32_t>(i) / 16 };
        }
    }
    return {};
}

module_port find_module_port(const module_list& modules, const std::string& group_name)
{
    if (group_name.empty())
        return {};
    for (const module& m : modules)
        if (const qxc_module* q = as_qxc(m, device_code::qx410))
            if (first_index(q->qx410.names, group_name) >= 0)
                return { q, 0 };
    return {};
}

// The order sets precedence: a name carried by both a qx310 and a qx410 gives the qx310 port.
module_port find_channel_port(const module_list& modules, const std::string& group_name)
{
    if (module_port mp = find_qx310_port(modules, group_name))
        return mp;
    if (module_port mp = find_qx320_port(modules, group_name))
        return mp;
    return find_module_port(modules, group_name);
}

module_port find_qx_port(const module_list& modules, const std::string& group_name)
{
    if (module_port mp = find_qx310_port(modules, group_name))
        return mp;
    return find_qx320_port(modules, group_name);
}

// This is false both when no link port carries the group and when the port's settings differ.
bool qx_port_mode_is_1(const module_list& modules, const std::string& group_name)
{
    port_mode port;
    return port_settings(modules, group_name, port) && port.protocol == pt::zelbus
        && port.bus_dev_type == bus::controllers;
}

bool qx_port_mode_1_0(const module_list& modules, const std::string& group_name)
{
    port_mode port;
    return port_settings(modules, group_name, port) && port.protocol == pt::zelbus
        && port.bus_dev_type == bus::convertors;
}

bool qx_port_mode_is_2(const module_list& modules, const std::string& group_name)
{
    port_mode port;
    return port_settings(modules, group_name, port) && port.protocol == pt::modbus;
}

// This is true for any zelbus port whatever its bus device kind, so it holds whenever
// qx_port_mode_is_1 or qx_port_mode_1_0 holds.
bool qx_port_mode_is_1_first(const module_list& modules, const std::string& group_name)
{
    port_mode port;
    return port_settings(modules, group_name, port) && port.protocol == pt::zelbus;
}

std::uint32_t find_group_module(const module_list& modules, const std::string& group_name)
{
    if (group_name.empty())
        return 0;
    // The non-qxc modules are searched first, in a separate pass, so a plain module serving the
    // group wins even over a communication module earlier in the list.
    for (const module& m : modules)
        if (!is_qxc_type(m.modif) && m.group(module_type_group_slot(m.modif)) == group_name)
            return m.modif;
    for (const module& m : modules) {
        const auto* q = dynamic_cast<const qxc_module*>(&m);
        // Skips modules that fail the cast as well as those whose modif is not a qxc type; the
        // second pass then checks the names the module carries.
        if (q == nullptr || !is_qxc_type(m.modif))
            continue;
        const std::vector<std::string> names = q->carried_names();
        if (std::find(names.begin(), names.end(), group_name) != names.end())
            return m.modif;
    }
    return 0;
}

// Each channel form passes its module-list twin through on_channel and so shares its order and
// empty-name behaviour.
module_port find_qx310_port(const channel& ch)
{
    return on_channel<module_port>(ch, [](const module_list& l, const std::string& n) { return find_qx310_port(l, n); });
}

module_port find_qx320_port(const channel& ch)
{
    return on_channel<module_port>(ch, [](const module_list& l, const std::string& n) { return find_qx320_port(l, n); });
}

module_port find_module_port(const channel& ch)
{
    return on_channel<module_port>(ch, [](const module_list& l, const std::string& n) { return find_module_port(l, n); });
}

module_port find_channel_port(const channel& ch)
{
    return on_channel<module_port>(ch, [](const module_list& l, const std::string& n) { return find_channel_port(l, n); });
}

module_port find_qx_port(const channel& ch)
{
    return on_channel<module_port>(ch, [](const module_list& l, const std::string& n) { return find_qx_port(l, n); });
}

bool qx_port_mode_is_1(const channel& ch)
{
    return on_channel<bool>(ch, [](const module_list& l, const std::string& n) { return qx_port_mode_is_1(l, n); });
}

bool qx_port_mode_1_0(const channel& ch)
{
    return on_channel<bool>(ch, [](const module_list& l, const std::string& n) { return qx_port_mode_1_0(l, n); });
}

bool qx_port_mode_is_2(const channel& ch)
{
    return on_channel<bool>(ch, [](const module_list& l, const std::string& n) { return qx_port_mode_is_2(l, n); });
}

bool qx_port_mode_is_1_first(const channel& ch)
{
    return on_channel<bool>(ch, [](const module_list& l, const std::string& n) { return qx_port_mode_is_1_first(l, n); });
}

std::uint32_t find_group_module(const channel& ch)
{
    return on_channel<std::uint32_t>(ch, [](const module_list& l, const std::string& n) { return find_group_module(l, n); });
}
