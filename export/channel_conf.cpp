/*
 * Turns each of the four channel lists into a storage tree and reads such a tree back. Export
 * walks groups, then channels, keeps those the filter takes, and writes each channel's own record
 * with its nested children removed and their content added as flat keys, then its network
 * parameters and the panel settings under per-panel prefixes. Import maps every channel name to a
 * slot, loads each element into a copy of the group list, and only after the whole tree went
 * through copies the matched channels back and sets their program identifiers. The kinds differ
 * only in their conf_kind and in the lambda that handles their own flat keys.
 */
#include "export/channel_conf.h"

#include "common/basic_real.h"
#include "common/s11n.h"
#include "zelta7/channels/analog_input.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/channel.h"
#include "zelta7/channels/channel_group.h"
#include "zelta7/channels/channel_limits.h"
#include "zelta7/channels/discrete_input.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/cnumber.h"
#include "zelta7/devices/module_catalogue.h"
#include "zelta7/devices/modules.h"
#include "zelta7/devices/scale.h"
#include "zelta7/program/program.h"
#include "zelta7/zelta7.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <string>
#include <utility>

namespace {

// Operator panels sit at bus addresses 41 to 48; panel n keeps the channel's settings record
// n - 1.
constexpr std::uint32_t conf_first_panel_address = 41;

struct conf_panel {
    std::size_t record;
    std::string prefix;
};

// The operator panels of the module list, in list order, each with the channel's settings
// record it shows and the prefix of its keys. A panel module at an address outside the
// panels' range has no record and is left out.
std::vector<conf_panel> conf_panels(const zelta7& root)
{
    std::vector<conf_panel> panels;
    for (const module& m : root.modules) {
        if (module_kind(m.modif) != module_type_definition::panel)
            continue;
        // The range check keeps record below panel_settings::panel_count, the number of settings
        // records a channel holds.
        if (m.address < conf_first_panel_address
            || m.address >= conf_first_panel_address + panel_settings::panel_count)
            continue;
        // Address 41 gives number 1, so record 0 and prefix "panel1_"; address 48 gives number 8
        // and record 7.
        const std::uint32_t number = m.address - (conf_first_panel_address - 1);
        panels.push_back({number - 1, "panel" + std::to_string(number) + "_"});
    }
    return panels;
}

// What tells the four kinds apart.
struct conf_kind {
    const char* root_name;
    const char* element_name;
    // The children of the channel's record whose content the element holds flat, or not at
    // all.
    std::vector<const char*> removed;
};

const conf_kind conf_ai_kind {"ainputs", "ainput", {"psettings", "net_par", "limits", "scale"}};
const conf_kind conf_di_kind {"dinputs", "dinput", {"psettings", "net_par", "limit"}};
const conf_kind conf_ao_kind {"aoutputs", "aoutput", {"psettings", "net_par", "limits", "scale", "formula"}};
const conf_kind conf_do_kind {"doutputs", "doutput", {"psettings", "net_par"}};

// save_flat appends the kind's own flat keys (limits and scale, or the discrete limit).
template <class Groups, class SaveFlat>
void export_channels(s11n::storage& storage, const Groups& groups, const zelta7& root, conf_filter filter,
                     const conf_kind& kind, SaveFlat save_flat)
{
    const std::vector<std::string> bindings = root.modules.group_bindings();
    const std::vector<conf_panel> panels = conf_panels(root);
    const std::uint32_t type = groups.channel_type();
    storage.name() = kind.root_name;

    for (std::size_t g = 0; g < groups.item_count(); ++g) {
        const auto& group = groups.item(g);
        const std::uint32_t group_index = static_cast<std::uint32_t>(g);
        bool bound = false;
        // The module list's bindings are looked up only when the filter asks for assigned groups;
        // otherwise bound stays false for every group.
        if (filter & conf_assigned) {
            const std::string group_name = channel_group::name(group_index, type);
            bound = std::find(bindings.begin(), bindings.end(), group_name) != bindings.end();
        }
        for (std::size_t i = 0; i < group.item_count(); ++i) {
            const auto& ch = group.item(i);
            // With filter 0 every channel passes; with conf_active (1) a disabled channel is
            // skipped, bound being false; with 3 a disabled channel still passes when its group is
            // bound.
            if (filter != 0 && !((filter & conf_active) && ch.enabled) && !bound)
                continue;
            const std::uint32_t channel_index = static_cast<std::uint32_t>(i);
            s11n::storage& element = storage.add_child(kind.element_name);
            element.put("name", channel::name(group_index, type, channel_index), true);
            // Written whatever the channel's enabled flag, so that a file read back keeps the
            // identifiers of disabled channels too.
            const cnumber ref(cnumber::group_code(group_index, type), channel_index);
            element.put("program_id", root.prog.get_prog_id(ref, false).id, true);
            // The full record is written first, and its nested children are removed only
            // afterwards, so the element never holds both the nested copy and the flat keys that
            // save_flat, net_par.save and the panel loop add next.
            ch.save(element);
            for (const char* child : kind.removed)
                element.remove_child(child);
            save_flat(element, ch);
            ch.net_par.save(element);
            // Only panels present in the module list are written, each under its own prefix.
            for (const conf_panel& p : panels)
                ch.psettings.items[p.record].save(element, p.prefix);
        }
    }
}

void save_conf_analog(s11n::storage& node, const std::array<limit_param, 6>& limits, const scale& s)
{
    save_conf_limits(node, limits);
    save_conf_scale(node, s.low, s.high);
}

// One element matched to its channel, waiting for the whole file to go through.
struct conf_match {
    std::size_t group;
    std::size_t index;
    std::string program_id;
};

// load_flat reads the kind's own flat keys into the channel.
template <class Groups, class LoadFlat>
std::vector<std::string> import_channels(Groups& groups, const s11n::storage& storage, zelta7& root,
                                         const conf_kind& kind, LoadFlat load_flat)
{
    std::vector<std::string> not_applied;
    // A tree of another kind, or one without children, changes nothing and yields an empty list.
    if (storage.name() != kind.root_name || storage.size() == 0)
        return not_applied;

    const std::uint32_t type = groups.channel_type();
    // Every channel's name, to its position in the list's channel order.
    std::map<std::string, std::size_t> by_name;
    // The group's size is taken from group 0, and every slot is g * per_group + i; with per_group
    // 8, slot 11 stands for group 1, index 3.
    const std::size_t per_group = groups.item(0).item_count();
    for (std::size_t g = 0; g < groups.item_count(); ++g)
        for (std::size_t i = 0; i < per_group; ++i)
            by_name.emplace(channel::name(static_cast<std::uint32_t>(g), type, static_cast<std::uint32_t>(i)),
                            g * per_group + i);
    const std::vector<conf_panel> panels = conf_panels(root);

    // Elements are loaded into this copy, so an exception from any loader leaves groups and the
    // program identifiers untouched.
    Groups work(groups);
    std::vector<conf_match> matches;
    std::vector<bool> taken(by_name.size(), false);
    std::size_t position = 0;
    for (const s11n::storage& element : storage) {
        // Incremented before use, so position is 1-based and counts every child, named or not.
        ++position;
        std::string name;
        element.get("name", name);
        const auto found = by_name.find(name);
        // A name that matches no channel, or one already taken by an earlier element, is reported
        // instead of applied; the first element of a name wins.
        if (found == by_name.end() || taken[found->second]) {
            not_applied.push_back(name.empty() ? "#" + std::to_string(position) : name);
            continue;
        }
        const std::size_t slot = found->second;
        taken[slot] = true;

        // match.program_id starts empty and stays so when the element has no "program_id" key.
        conf_match match {slot / per_group, slot % per_group, std::string()};
        element.get("program_id", match.program_id);
        auto& ch = work.item(match.group).item(match.index);
        // The channel's loader reads its own record; the flat keys, network parameters and panel
        // settings that export laid beside it are read after it.
        ch.load(element);
        // The channel's loader takes this flag only beside a "psettings" child, which the
        // file never holds.
        element.get("is_name_eq", ch.psettings.name_eq);
        load_flat(element, ch);
        ch.net_par.load(element);
        for (const conf_panel& p : panels)
            ch.psettings.items[p.record].load(element, p.prefix);
        matches.push_back(std::move(match));
    }

    // Reached only once every element loaded without throwing; whole channels are copied back, and
    // channels no element matched keep their values.
    for (const conf_match& m : matches) {
        groups.item(m.group).item(m.index) = work.item(m.group).item(m.index);
        const cnumber ref(cnumber::group_code(static_cast<std::uint32_t>(m.group), type),
                          static_cast<std::uint32_t>(m.index));
        root.prog.set_prog_id(ref, m.program_id);
    }
    return not_applied;
}

void load_conf_analog(const s11n::storage& node, std::array<limit_param, 6>& limits, scale& s)
{
    // limits is indexed by each limit_definition value, the same codes save_conf_limits walks.
    for (const tagged_enum_row& row : limit_definition::values())
        load_conf_limit(node, limits[row.value], row.value);
    load_conf_scale(node, s);
}

} // namespace

// ---- export ----------------------------------------------------------------------------------

void export_conf_ai(s11n::storage& storage, const analog_input_groups& groups, const zelta7& root,
                    conf_filter filter)
{
    export_channels(storage, groups, root, filter, conf_ai_kind, [](s11n::storage& node, const analog_input& ch) {
        save_conf_analog(node, ch.limits, ch.scale);
    });
}

void export_conf_di(s11n::storage& storage, const discrete_input_groups& groups, const zelta7& root,
                    conf_filter filter)
{
    export_channels(storage, groups, root, filter, conf_di_kind,
                    [](s11n::storage& node, const discrete_input& ch) { save_conf_discrete_limit(node, ch.limit); });
}

void export_conf_ao(s11n::storage& storage, const analog_output_groups& groups, const zelta7& root,
                    conf_filter filter)
{
    export_channels(storage, groups, root, filter, conf_ao_kind, [](s11n::storage& node, const analog_output& ch) {
        save_conf_analog(node, ch.limits, ch.scale);
    });
}

void export_conf_do(s11n::storage& storage, const discrete_output_groups& groups, const zelta7& root,
                    conf_filter filter)
{
    // Discrete outputs have no flat keys of their own, so the lambda writes nothing.
    export_channels(storage, groups, root, filter, conf_do_kind, [](s11n::storage&, const discrete_output&) {});
}

void save_conf_limits(s11n::storage& node, const std::array<limit_param, 6>& limits)
{
    for (const tagged_enum_row& row : limit_definition::values())
        save_conf_limit(node, row.value, limits[row.value]);
}

void save_conf_limit(s11n::storage& node, std::uint32_t code, const limit_param& limit)
{
    const std::string& key = limit_code::key(code);
    node.put(key + "enab", limit.enabled);
    // The value goes out as basic_real<float, 5>, the same way as the scale's bounds.
    node.put(key + "value", basic_real<float, 5>(limit.value));
    node.put(key + "edit", limit.editable);
}

void save_conf_discrete_limit(s11n::storage& node, const discrete_limit& limit)
{
    node.put("lim_enab", limit.enabled);
    node.put("lim_type", limit.type);
    // The true argument keeps the key even when the value is empty, as for "name" and
    // "program_id".
    node.put("lim_value", limit.value, true);
}

void save_conf_scale(s11n::storage& node, float low, float high)
{
    node.put("sc_low", basic_real<float, 5>(low));
    node.put("sc_high", basic_real<float, 5>(high));
}

// ---- import ----------------------------------------------------------------------------------

std::vector<std::string> import_conf_ai(analog_input_groups& groups, const s11n::storage& storage, zelta7& root)
{
    return import_channels(groups, storage, root, conf_ai_kind, [](const s11n::storage& node, analog_input& ch) {
        load_conf_analog(node, ch.limits, ch.scale);
    });
}

std::vector<std::string> import_conf_di(discrete_input_groups& groups, const s11n::storage& storage, zelta7& root)
{
    return import_channels(groups, storage, root, conf_di_kind, [](const s11n::storage& node, discrete_input& ch) {
        // The limit is read into a copy and handed over through set_limit, so the channel takes
        // the whole limit at once rather than having its fields written one by one.
        discrete_limit limit = ch.limit;
        load_conf_discrete_limit(node, limit);
        ch.set_limit(limit);
    });
}

std::vector<std::string> import_conf_ao(analog_output_groups& groups, const s11n::storage& storage, zelta7& root)
{
    return import_channels(groups, storage, root, conf_ao_kind, [](const s11n::storage& node, analog_output& ch) {
        load_conf_analog(node, ch.limits, ch.scale);
    });
}

std::vector<std::string> import_conf_do(discrete_output_groups& groups, const s11n::storage& storage,
                                        zelta7& root)
{
    // As in export, discrete outputs read no flat keys.
    return import_channels(groups, storage, root, conf_do_kind, [](const s11n::storage&, discrete_output&) {});
}

void load_conf_limit(const s11n::storage& node, limit_param& limit, std::uint32_t code)
{
    const std::string& key = limit_code::key(code);
    // Each get leaves the field as it was when its key is absent, so a partial element changes
    // only what it names.
    node.get(key + "enab", limit.enabled);
    node.get(key + "value", limit.value);
    node.get(key + "edit", limit.editable);
}

void load_conf_scale(const s11n::storage& node, scale& s)
{
    node.get("sc_low", s.low);
    node.get("sc_high", s.high);
}

void load_conf_discrete_limit(const s11n::storage& node, discrete_limit& limit)
{
    node.get("lim_enab", limit.enabled);
    node.get("lim_type", limit.type);
    node.get("lim_value", limit.value);
}
