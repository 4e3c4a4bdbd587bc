/*
 * Decides, for one reference, whether an edit changes the blocks generated for it, by comparing
 * its record in an old and a new block_store_map and adding change_records for every other
 * reference whose blocks must be regenerated. generated_blocks_changed is the entry point: it
 * picks a per-kind comparison by the reference's group, and the comparisons follow dependencies
 * (formula arguments, ASK_LIM references, regulator outputs, stage targets) back into
 * generated_blocks_changed through a shared visited list. Marks go through add_change, so a
 * reference reached along several paths is listed once. The file-wide real_mode value is shared by
 * every comparison: while it is 1, each kind comparison returns false once its early checks pass.
 * generated_block_keys lists the numeric keys of the blocks a reference generates, built by
 * generated_key.
 */
#include "zelta7/history/generated_compare.h"

#include "common/float_equal.h"
#include "zelta7/channels/analog_input.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/devices/module_catalogue.h"
#include "zelta7/devices/module_config.h"
#include "zelta7/devices/module_lookups.h"
#include "zelta7/devices/qxc_module.h"
#include "zelta7/program/block_type.h"
#include "zelta7/zelta7.h"

#include <algorithm>
#include <boost/format.hpp>

// A record with OP_RESULT naming the reference by its text; the list of changes holds references
// as text, not as cnumber.
change_record change_record::result(const std::string& text)
{
    change_record r;
    r.opcode = OP_RESULT;
    r.ref_text = text;
    return r;
}

// The limit may be empty; stage marking passes the single enabled limit code it found in a record.
change_record change_record::set_lim(std::optional<std::uint32_t> limit, const std::string& text)
{
    change_record r;
    r.opcode = OP_SET_LIM;
    r.limit = limit;
    r.ref_text = text;
    return r;
}

// Linear search with change_record's operator==, so the list never holds two equal records and
// callers can mark freely; the cost grows with the list, quadratic over many adds.
void add_change(std::vector<change_record>& changes, const change_record& record)
{
    if (std::find(changes.begin(), changes.end(), record) == changes.end())
        changes.push_back(record);
}

namespace {
// Starts at 1, the mode in which every kind comparison stops after its enabled and exchange
// checks; one value for the whole program, changed through set_real_mode or real_mode_guard.
int real_mode_value = 1;
}

int real_mode() noexcept
{
    return real_mode_value;
}

void set_real_mode(int mode) noexcept
{
    real_mode_value = mode;
}

// Saves the current mode before overwriting it; the destructor puts it back, so nested guards
// unwind in order: a guard for 0 inside a guard for 1 leaves 1 behind when it ends.
real_mode_guard::real_mode_guard(int mode) noexcept : previous_(real_mode_value)
{
    real_mode_value = mode;
}

real_mode_guard::~real_mode_guard()
{
    real_mode_value = previous_;
}

// Reads the six low bits in a fixed order; bits above 32 are ignored. Example: mask 5 has bits 1
// and 4 set and yields LT then L; mask 0 yields an empty list.
std::vector<std::uint32_t> limits_from_mask(std::uint32_t mask)
{
    static const std::pair<std::uint32_t, std::uint32_t> bits[] = {
        {1, limit_definition::LT}, {2, limit_definition::HT}, {4, limit_definition::L},
        {8, limit_definition::H},  {16, limit_definition::LL}, {32, limit_definition::HH},
    };
    std::vector<std::uint32_t> codes;
    for (const auto& b : bits)
        if (mask & b.first)
            codes.push_back(b.second);
    return codes;
}

std::uint32_t generated_key(std::int32_t flat, std::uint32_t opcode, std::uint32_t limit_code)
{
    // Mixed-radix packing, distinct for opcode below 255 and limit_code below 6; computed in 64
    // bits, then truncated to 32. Example: flat 3, opcode 2, code 1 gives (3*255+2)*6+1 = 4603.
    const std::int64_t key = (static_cast<std::int64_t>(flat) * 255 + opcode) * 6 + limit_code;
    return static_cast<std::uint32_t>(key);
}

namespace {

using record = block_store_record;

// Bundles the root and both maps so helpers pass one argument; holds references only and lives for
// one call of generated_blocks_changed.
struct compare_context {
    const zelta7& root;
    const block_store_map& old_map;
    const block_store_map& new_map;
};

// Null for a negative flat index, for one past the map's actual size, and for one at or beyond
// map_size, so a shorter map is read within its bounds.
const record* at(const block_store_map& map, const cnumber& ref)
{
    const std::int32_t f = ref.flat_index();
    if (f < 0 || static_cast<std::size_t>(f) >= map.size() || static_cast<std::size_t>(f) >= record::map_size)
        return nullptr;
    return &map[static_cast<std::size_t>(f)];
}

// Whatever tolerance float_equal applies decides every float comparison below.
bool differ(float a, float b)
{
    return !float_equal(a, b);
}

// Invalid references are skipped, so unset output or break channels can be passed without checks.
void mark(std::vector<change_record>& changes, const cnumber& ref)
{
    if (ref.is_valid())
        add_change(changes, change_record::result(ref.to_text()));
}

// ---- marking helpers ------------------------------------------------------------------------

void mark_regulator_outputs(std::vector<change_record>& changes, const record& r)
{
    // A rim regulator drives the minus, plus and stop channels; any other drives its single
    // output.
    if (r.is_rim) {
        mark(changes, r.reg_out_min);
        mark(changes, r.reg_out_plus);
        mark(changes, r.reg_stop_chan);
    } else {
        mark(changes, r.reg_out);
    }
}

void mark_group_channels(std::vector<change_record>& changes, const cnumber& group)
{
    // Groups at or beyond channel_codes are not channel groups and mark nothing; otherwise indices
    // 0 to group_size-1 are marked.
    if (group.group >= cnumber::channel_codes)
        return;
    const std::uint32_t n = cnumber::group_size(group.group);
    for (std::uint32_t i = 0; i < n; ++i)
        mark(changes, cnumber(group.group, i));
}

std::vector<cnumber> group_channel_refs(const std::string& name)
{
    std::vector<cnumber> refs;
    if (name.empty())
        return refs;
    // A name is taken as a channel group only if "<name>.1" parses as a channel; its size then
    // bounds the indices tried, 1 to n in text, and any text that does not parse to a channel is
    // left out.
    const cnumber first = cnumber::parse((boost::format("%s.%d") % name % 1).str());
    if (!first.is_channel())
        return refs;
    const std::uint32_t n = cnumber::group_size(first.group);
    for (std::uint32_t i = 1; i <= n; ++i) {
        const cnumber c = cnumber::parse((boost::format("%s.%d") % name % i).str());
        if (c.is_channel())
            refs.push_back(c);
    }
    return refs;
}

void mark_named_group(std::vector<change_record>& changes, const std::string& name)
{
    for (const cnumber& c : group_channel_refs(name))
        mark(changes, c);
}

template <class Names>
void mark_port_groups(std::vector<change_record>& changes, const Names& names)
{
    for (const std::string& n : names)
        mark_named_group(changes, n);
}

const qxc_module* as_qxc(const module& m)
{
    return dynamic_cast<const qxc_module*>(&m);
}

// A module whose modif maps to any slot other than 6 keeps its channels in one named group; the
// rest are looked at as qxc modules.
bool has_group_slot(const module& m)
{
    return module_type_group_slot(m.modif) != 6;
}

// Marks every channel a module carries: the group in its slot, or for qx310 and qx410 every port
// group name; other modules mark nothing.
void mark_module_channels(std::vector<change_record>& changes, const module& m)
{
    if (has_group_slot(m)) {
        mark_named_group(changes, m.group(module_type_group_slot(m.modif)));
        return;
    }
    const qxc_module* q = as_qxc(m);
    if (!q)
        return;
    if (m.modif.value() == device_code::qx310)
        mark_port_groups(changes, q->qx310.names);
    else if (m.modif.value() == device_code::qx410)
        mark_port_groups(changes, q->qx410.names);
}

// Every name of one side that the other lacks has its channels marked.
template <class A, class B>
void mark_one_sided(std::vector<change_record>& changes, const A& a, const B& b)
{
    for (const std::string& n : a)
        if (!n.empty() && std::find(b.begin(), b.end(), n) == b.end())
            mark_named_group(changes, n);
    for (const std::string& n : b)
        if (!n.empty() && std::find(a.begin(), a.end(), n) == a.end())
            mark_named_group(changes, n);
}

// A different modif regenerates everything on both sides. With the same modif, a renamed slot
// group marks old and new group; qx310 is then compared per port (two ports) and qx410 by its net
// settings.
void compare_modules(std::vector<change_record>& changes, const module& o, const module& n)
{
    if (o.modif.value() != n.modif.value()) {
        mark_module_channels(changes, o);
        mark_module_channels(changes, n);
        return;
    }
    if (has_group_slot(o)) {
        const std::uint32_t slot = module_type_group_slot(o.modif);
        if (o.group(slot) != n.group(slot)) {
            mark_named_group(changes, o.group(slot));
            mark_named_group(changes, n.group(slot));
        }
    }
    const qxc_module* qo = as_qxc(o);
    const qxc_module* qn = as_qxc(n);
    if (!qo || !qn)
        return;
    if (o.modif.value() == device_code::qx310) {
        for (std::uint32_t port = 0; port < 2; ++port) {
            const port_mode a = qo->qx310_port(port);
            const port_mode b = qn->qx310_port(port);
            const auto names_a = port_groups8(qo->qx310.names, port);
            const auto names_b = port_groups8(qn->qx310.names, port);
            // Modbus parameters count only when the old port speaks modbus. With the same mode
            // only names that one side lacks are marked; with a changed mode every name of the
            // port on both sides is.
            const bool same_mode = a.protocol.value() == b.protocol.value()
                && a.bus_dev_type.value() == b.bus_dev_type.value()
                && (a.protocol.value() != protocol_type_definition::modbus || a.params == b.params);
            if (same_mode) {
                mark_one_sided(changes, names_a, names_b);
            } else {
                mark_port_groups(changes, names_a);
                mark_port_groups(changes, names_b);
            }
        }
    } else if (o.modif.value() == device_code::qx410) {
        // Differing net settings mark every port group of both sides; otherwise only names present
        // on one side.
        if (!qo->qx410.net.compare(nullptr, qn->qx410.net, nullptr)) {
            mark_port_groups(changes, qo->qx410.names);
            mark_port_groups(changes, qn->qx410.names);
        } else {
            mark_one_sided(changes, qo->qx410.names, qn->qx410.names);
        }
    }
}

// Modules are paired by address. Each pair is compared once from each side, which only repeats
// marks that add_change drops; a module with no partner has all its channels marked.
void compare_module_lists(std::vector<change_record>& changes, const module_list& o, const module_list& n)
{
    for (const module& m : o) {
        const module* other = n.find_by_address(m.address);
        if (other)
            compare_modules(changes, m, *other);
        else
            mark_module_channels(changes, m);
    }
    for (const module& m : n) {
        const module* other = o.find_by_address(m.address);
        if (other)
            compare_modules(changes, *other, m);
        else
            mark_module_channels(changes, m);
    }
}

// ---- stages ---------------------------------------------------------------------------------

bool has_point_action(const stage_param& p)
{
    // An empty parameter, or one whose points all have action none, does nothing and marks
    // nothing.
    for (const stage_point& pt : p)
        if (pt.action.value() != stage_point_action_definition::none)
            return true;
    return false;
}

bool has_mode_point_action(const stage_param& p)
{
    // True only for points that switch the target between hand and auto mode.
    for (const stage_point& pt : p)
        if (pt.action.value() == stage_point_action_definition::set_hand
            || pt.action.value() == stage_point_action_definition::set_auto)
            return true;
    return false;
}

std::vector<std::uint32_t> enabled_limit_codes(const block_store_map& map, const cnumber& ref)
{
    // Analog channels give each of the six limit indices that is enabled; a discrete input gives
    // its one limit's type when enabled; anything else, or a missing record, gives none.
    std::vector<std::uint32_t> codes;
    const record* r = at(map, ref);
    if (!r)
        return codes;
    if (ref.is_channel() && (ref.is_ai() || ref.is_ao())) {
        for (std::uint32_t c = 0; c < 6; ++c)
            if (r->limits[c].enabled)
                codes.push_back(c);
    } else if (ref.is_channel() && ref.is_di()) {
        if (r->di_lim.enabled)
            codes.push_back(r->di_lim.type.value());
    }
    return codes;
}

// Declared ahead because stage marking and target marking call each other.
void mark_stage_params(std::vector<change_record>& changes, const record& stage_record, const cnumber& ref,
                       const block_store_map& map, std::vector<cnumber>& marking);

void mark_stage_param_target(std::vector<change_record>& changes, const stage_param& p,
                             const block_store_map& map, std::vector<cnumber>& marking)
{
    // Marks what a stage parameter's target must regenerate: set-limit records for inputs, results
    // for outputs, regulators with their outputs, and the target stage's own parameters.
    if (!has_point_action(p))
        return;
    const cnumber& t = p.chan;
    // Reads limits from the map passed in, so a parameter of the old configuration is marked with
    // the old limits.
    auto set_lims = [&] {
        for (std::uint32_t code : enabled_limit_codes(map, t))
            add_change(changes, change_record::set_lim(code, t.to_text()));
    };
    if (t.is_input()) {
        set_lims();
    } else if (t.is_channel() && t.is_do()) {
        mark(changes, t);
    } else if (t.is_channel() && t.is_ao()) {
        // An analog output switched between hand and auto needs its limits regenerated; any other
        // action only its result.
        if (has_mode_point_action(p))
            set_lims();
        else
            mark(changes, t);
    } else if (t.is_regulator() && t.is_valid()) {
        mark(changes, t);
        if (const record* r = at(map, t))
            mark_regulator_outputs(changes, *r);
    } else if (t.is_stage() && t.is_valid()) {
        mark(changes, t);
        // A stage already being marked adds nothing new: stop there, so that stages acting
        // on each other end as a finite chain would.
        if (std::find(marking.begin(), marking.end(), t) != marking.end())
            return;
        if (const record* r = at(map, t))
            mark_stage_params(changes, *r, t, map, marking);
    }
}

// marking is the chain of stages being expanded, not a global visited set: a stage reached by two
// separate paths is expanded twice, and only the repeated marks are dropped.
void mark_stage_params(std::vector<change_record>& changes, const record& stage_record, const cnumber& ref,
                       const block_store_map& map, std::vector<cnumber>& marking)
{
    marking.push_back(ref);
    // A parameter aimed at the stage itself is skipped, so a stage never expands into itself.
    for (const stage_param& p : stage_record.st_param)
        if (p.chan != ref)
            mark_stage_param_target(changes, p, map, marking);
    marking.pop_back();
}

// Entry for a single parameter, starting with no stage on the chain.
void mark_stage_param_target(std::vector<change_record>& changes, const stage_param& p, const block_store_map& map)
{
    std::vector<cnumber> marking;
    mark_stage_param_target(changes, p, map, marking);
}

// Only the new point's action decides whether type, time or event differences matter: with action
// none on the new side they never do. Example: both points with action none and different times
// give false.
bool stage_point_changed(const stage_point& a, const stage_point& b, const cnumber& target)
{
    using act = stage_point_action_definition;
    if (a.action.value() != b.action.value())
        return target.is_channel() || target.is_regulator() || target.is_stage();
    const bool acts = b.action.value() != act::none;
    if (a.type.value() != b.type.value() && acts)
        return true;
    if (a.type.value() == stage_point_type_definition::time && a.time != b.time && acts)
        return true;
    if (a.type.value() == stage_point_type_definition::event && a.event != b.event && acts)
        return true;
    // Values count only where the action carries one: set_c on an analog output, hand or auto
    // values on a regulator, and the task function on a regulator.
    if (target.is_channel() && target.is_ao() && b.action.value() == act::set_c)
        return differ(a.value, b.value);
    if (target.is_regulator()) {
        if (b.action.value() == act::set_hand_value || b.action.value() == act::set_auto_value)
            return differ(a.value, b.value);
        if (b.action.value() == act::set_task_func)
            return a.func != b.func;
    }
    return false;
}

// Points are paired by position. A changed pair marks the old target from the old map and the new
// target from the new map; an extra point on either side marks its own side only if it acts. The
// old parameter's channel decides how a pair is judged.
bool stage_param_changed(std::vector<change_record>& changes, const stage_param& p, const stage_param& q,
                         const block_store_map& old_map, const block_store_map& new_map)
{
    bool marked = false;
    const std::size_t n = std::max(p.size(), q.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (i < p.size() && i < q.size()) {
            if (stage_point_changed(p.at(i), q.at(i), p.chan)) {
                mark_stage_param_target(changes, p, old_map);
                mark_stage_param_target(changes, q, new_map);
                marked = true;
            }
        } else if (i < q.size()) {
            if (q.at(i).action.value() != stage_point_action_definition::none) {
                mark_stage_param_target(changes, q, new_map);
                marked = true;
            }
        } else if (p.at(i).action.value() != stage_point_action_definition::none) {
            mark_stage_param_target(changes, p, old_map);
            marked = true;
        }
    }
    return marked;
}

// ---- dependencies ---------------------------------------------------------------------------

bool net_par_changed(const zelta7& root, const net_par& o, const cnumber& ref, const net_par& n,
                     const link_list& old_links, const link_list& new_links)
{
    // A channel that is not found, or not on a channel port, never counts as changed through
    // network parameters.
    const channel* ch = root.chans.find_channel(ref);
    if (!ch)
        return false;
    if (!find_channel_port(*ch))
        return false;
    // check returning false means the parameters themselves differ.
    if (!o.check(nullptr, n, *ch))
        return true;
    if (!find_module_port(*ch))
        return false;
    // Device address 0 on either side means no link to compare; an address past its link list
    // counts as changed.
    if (o.dev_addr == 0 || n.dev_addr == 0)
        return false;
    if (o.dev_addr - 1 >= old_links.size() || n.dev_addr - 1 >= new_links.size())
        return true;
    // Device addresses count from 1: address 3 compares the link entries at index 2.
    return !old_links.at(o.dev_addr - 1).compare(nullptr, new_links.at(n.dev_addr - 1));
}

bool net_par_changed(const compare_context& c, const record& o, const record& n, const cnumber& ref)
{
    // The link lists live in record 0 of each map; at on the vector throws if a map is empty.
    return net_par_changed(c.root, o.net_param, ref, n.net_param, c.old_map.at(0).link_list.get(),
                           c.new_map.at(0).link_list.get());
}

bool calibration_equal(const record& o, const record& n, std::uint32_t type)
{
    // Only the calibration of the old input type is compared; types 4 and above 5 count as equal.
    switch (type) {
    case 0: return o.ainp_tp_calibr.value() == n.ainp_tp_calibr.value();
    case 1: return o.ainp_tr3_calibr.value() == n.ainp_tr3_calibr.value();
    case 2: return o.ainp_tr4_calibr.value() == n.ainp_tr4_calibr.value();
    case 3: return o.ainp_curr_calibr.value() == n.ainp_curr_calibr.value();
    case 5: return o.ainp_volt_calibr.value() == n.ainp_volt_calibr.value();
    default: return true;
    }
}

bool limit_enabled(const analog_limits& limits, std::uint32_t code)
{
    return limits.at(code).enabled;
}

bool any_enabled(const analog_limits& limits)
{
    // True if any of the six limits is enabled.
    for (std::uint32_t c = 0; c < 6; ++c)
        if (limit_enabled(limits, c))
            return true;
    return false;
}

bool delays_differ(const record& o, const record& n)
{
    return differ(o.del_on, n.del_on) || differ(o.del_off, n.del_off);
}

char processor_letter(const zelta7& root)
{
    // The modpo value is passed on to any_limit_editable as a character.
    return static_cast<char>(config_processor_modpo(&root));
}

// True when limit code must be regenerated. While either side has it enabled: the enabled flag,
// the value on cold-load edits where the processor allows editable limits, the editable flag, the
// value of a fixed limit, the hand mode and its table and cell, and hysteresis all count.
bool limit_test(const zelta7& root, const record& o, const record& n, std::uint32_t code, bool input)
{
    (void)limit_code::find(code); // only codes of the table
    const limit_param& lo = o.limits[code];
    const limit_param& ln = n.limits[code];
    if (lo.enabled || ln.enabled) {
        if (lo.enabled != ln.enabled)
            return true;
        if (any_limit_editable(processor_letter(root), n.limits) && n.is_edited_cold_load
            && differ(lo.value, ln.value))
            return true;
        if (lo.editable != ln.editable)
            return true;
        if (lo.enabled && !lo.editable && differ(lo.value, ln.value))
            return true;
        if (lo.editable) {
            if (lo.is_hand != ln.is_hand)
                return true;
            if (lo.is_hand && (lo.tbl_num != ln.tbl_num || lo.cell_num != ln.cell_num))
                return true;
        }
        if (o.is_hyster != n.is_hyster || (o.is_hyster && differ(o.hyster_value, n.hyster_value)))
            return true;
    }
    // Delays count only for limits that exist: an input needs some enabled limit on both sides, an
    // output on the old side. Example: new delays on an input whose new record enables no limit
    // give false.
    if (!delays_differ(o, n))
        return false;
    return input ? any_enabled(o.limits) && any_enabled(n.limits) : any_enabled(o.limits);
}

bool changed_in(const zelta7& root, std::vector<change_record>& changes, std::vector<cnumber>& visited,
                const compare_context& c, const cnumber& ref, bool one_limit, std::uint32_t code)
{
    // Recurses with the same maps; marks of the recursive call go into whatever list the caller
    // passes.
    return generated_blocks_changed(root, changes, visited, c.old_map, c.new_map, ref, one_limit, code);
}

bool reference_changed(const compare_context& c, std::vector<change_record>& changes,
                       std::vector<cnumber>& visited, const cnumber& old_ref, const cnumber& new_ref)
{
    // Group and index equal means the same reference: compare it recursively, marking into the
    // caller's list. Otherwise both old and new are marked and the output counts as changed.
    if (old_ref.group == new_ref.group && old_ref.index == new_ref.index)
        return changed_in(c.root, changes, visited, c, new_ref, false, 0);
    mark(changes, old_ref);
    mark(changes, new_ref);
    return true;
}

bool formula_refs_changed(const compare_context& c, std::vector<cnumber>& visited, const record& n)
{
    // Each argument channel is compared at most once per visited list; a channel already in it
    // counts as unchanged. Marks of these comparisons are thrown away with the scratch list, and
    // the first changed argument ends the search.
    for (const dout_formula::argument& a : n.arg) {
        if (std::find(visited.begin(), visited.end(), a.chan) != visited.end())
            continue;
        visited.push_back(a.chan);
        std::vector<change_record> scratch;
        if (changed_in(c.root, scratch, visited, c, a.chan, false, 0))
            return true;
    }
    return false;
}

bool ask_lim_refs_changed(const compare_context& c, std::vector<cnumber>& visited, const record& o)
{
    // Reads the old record's formula, so references added only in the new formula are not followed
    // here.
    for (const block& b : o.formula_blocks()) {
        if (b.algorithm.value() != OP_ASK_LIM || b.args.size() == 0)
            continue;
        std::vector<std::uint32_t> codes;
        // A numeric first argument is truncated to an integer and read as a limit mask; example: 3
        // gives LT and HT, each then compared alone.
        if (b.args.at(0).is_number())
            codes = limits_from_mask(static_cast<std::uint32_t>(static_cast<std::int64_t>(b.args.at(0).number())));
        for (std::size_t i = 0; i < b.args.size(); ++i) {
            const block_arg& a = b.args.at(i);
            if (!a.is_ref())
                continue;
            const cnumber ref = a.ref();
            if (!ref.is_channel())
                continue;
            if (std::find(visited.begin(), visited.end(), ref) != visited.end())
                continue;
            visited.push_back(ref);
            std::vector<change_record> scratch;
            // First the whole channel, then each masked limit; the first change found ends the
            // search.
            if (changed_in(c.root, scratch, visited, c, ref, false, 0))
                return true;
            for (std::uint32_t code : codes)
                if (changed_in(c.root, scratch, visited, c, ref, true, code))
                    return true;
        }
    }
    return false;
}

// ---- the kinds ------------------------------------------------------------------------------

bool discrete_input_changed(const compare_context& c, const record& o, const record& n, const cnumber& ref,
                            bool one_limit, std::uint32_t code)
{
    // A change of the enabled flag counts in every mode; when both sides are disabled nothing
    // counts.
    if (o.enabled != n.enabled)
        return true;
    if (!o.enabled)
        return false;
    bool limit = false;
    // With one limit asked for, its enabled flag and type count when code matches either side's
    // limit type; delays count whenever either side's limit is enabled.
    if (one_limit) {
        if (code == o.di_lim.type.value() || code == n.di_lim.type.value())
            limit = o.di_lim.enabled != n.di_lim.enabled || o.di_lim.type.value() != n.di_lim.type.value();
        if (!limit)
            limit = (o.di_lim.enabled || n.di_lim.enabled) && delays_differ(o, n);
    }
    // Contact type and break count only for inputs not exchanged, and they count even in mode 1.
    if (!o.is_exchanged && (o.di_contract_type != n.di_contract_type || o.di_break != n.di_break))
        return true;
    if (real_mode() == 1)
        return false;
    return limit || net_par_changed(c, o, n, ref);
}

bool analog_input_changed(const compare_context& c, const record& o, const record& n, const cnumber& ref,
                          bool one_limit, std::uint32_t code)
{
    if (o.enabled != n.enabled)
        return true;
    if (!o.enabled)
        return false;
    const bool is_801 = config_processor_type(&c.root) == device_code::processor_801;
    const std::uint32_t type = o.ainp_type.value();
    // Zero value counts only on processor 801; each difference here only counts outside mode 1.
    bool params = !o.sc.equals(n.sc) || (is_801 && differ(o.zero_value, n.zero_value)) || o.ainp_m != n.ainp_m
        || o.ainp_n != n.ainp_n || o.ainp_is_square != n.ainp_is_square || !o.ainp_over.equals(n.ainp_over);
    // A break change counts for input types 1 and 2, and for type 0 only when not exchanged.
    if (!params && o.ainp_break != n.ainp_break && (type == 1 || type == 2 || (type == 0 && !o.is_exchanged)))
        params = true;
    const bool limit = one_limit && limit_test(c.root, o, n, code, true);
    // A type or calibration change of a non-exchanged input counts even in mode 1.
    if (!o.is_exchanged && (type != n.ainp_type.value() || !calibration_equal(o, n, type)))
        return true;
    if (real_mode() == 1)
        return false;
    return params || limit || net_par_changed(c, o, n, ref);
}

bool discrete_output_changed(const compare_context& c, std::vector<cnumber>& visited, const record& o,
                             const record& n, const cnumber& ref)
{
    using t = out_type_definition;
    if (o.enabled != n.enabled)
        return true;
    if (!o.enabled)
        return false;
    const std::uint32_t ot = o.dout_type.value();
    // Physical needs a nonzero modif and a type other than pwm; for modif 529 only indices below 5
    // qualify.
    const bool physical = o.modif != 0 && ot != t::pwm && (o.modif != 529 || ref.index < 5);
    const bool with_args = !o.arg.empty();
    bool changed = false;
    bool formula_step = true;
    auto args_differ = [](const std::vector<dout_formula::argument>& a, const std::vector<dout_formula::argument>& b) {
        if (a.size() != b.size())
            return true;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!a[i].check(nullptr, b[i], nullptr))
                return true;
        return false;
    };
    // Switching to pwm, or pwm with other limits or frequency, is all that counts for a pwm
    // output; its formula references are not followed.
    if (n.dout_type.value() == t::pwm) {
        changed = ot != t::pwm || o.dout_pvmin != n.dout_pvmin || o.dout_pvmax != n.dout_pvmax
            || o.dout_freq != n.dout_freq;
        formula_step = false;
    } else {
        changed = ot != n.dout_type.value() || o.dout_inv != n.dout_inv;
        // Force counts for non-control types with formula arguments, except pwm and rim.
        if (ot != t::control && !changed && with_args && ot != t::pwm && ot != t::rim)
            changed = differ(o.force, n.force);
        // Break settings count only for a physical signal output with a physical flag and
        // arguments; break delays only without continuous break.
        if (ot == t::signal && !changed && physical && o.dout_phy && with_args) {
            changed = o.break_type.value() != n.break_type.value() || o.break_chan != n.break_chan
                || o.is_clear_confirm != n.is_clear_confirm || o.is_continues_break != n.is_continues_break
                || (!o.is_continues_break
                    && (differ(o.break_down_delay, n.break_down_delay) || differ(o.break_up_delay, n.break_up_delay)));
        }
        if (ot != t::pwm && ot != t::rim) {
            // The formula operation and its arguments, compared one by one with check, count for
            // every type but pwm and rim.
            changed = changed || o.fml_op != n.fml_op || args_differ(o.arg, n.arg);
            if (ot == t::control) {
                bool m = changed || o.dout_is_dsc_reg != n.dout_is_dsc_reg;
                // With a discrete register the off formula, its arguments and priority count, and
                // the on delay when there are arguments; the off delay only when there are off
                // arguments. Otherwise force decides, except when there are no arguments at all.
                if (n.dout_is_dsc_reg) {
                    m = m || o.fml_off_op != n.fml_off_op || args_differ(o.off_arg, n.off_arg)
                        || o.dout_is_off_priority != n.dout_is_off_priority;
                    if (with_args)
                        m = m || differ(o.del_on, n.del_on);
                    const bool with_off = !o.off_arg.empty();
                    if (with_off ? (m || differ(o.del_off, n.del_off)) : m)
                        changed = true;
                    else if (!with_args && !with_off)
                        changed = false;
                    else
                        changed = differ(o.force, n.force);
                } else {
                    // Without a discrete register, delays count only with arguments; then a hand
                    // flag change counts, and force only for a hand output without arguments.
                    if (with_args ? (m || delays_differ(o, n)) : m)
                        changed = true;
                    else if (o.dout_is_hand != n.dout_is_hand)
                        changed = true;
                    else if (with_args || !o.dout_is_hand)
                        changed = false;
                    else
                        changed = differ(o.force, n.force);
                }
            } else if (ot == t::block && with_args) {
                // A block output in memory mode that changed in any way skips the formula
                // reference step.
                changed = changed || o.dout_is_memory != n.dout_is_memory;
                if (n.dout_is_memory) {
                    if (changed || o.dout_mem_reset != n.dout_mem_reset || o.dout_mem_cell != n.dout_mem_cell) {
                        changed = true;
                        formula_step = false;
                    }
                }
            }
        }
    }
    // Formula references are followed only when nothing else changed, since one change already
    // decides the answer.
    if (formula_step && !changed)
        changed = formula_refs_changed(c, visited, n);
    // In mode 1 every difference found above is dropped.
    if (real_mode() == 1)
        return false;
    return changed || net_par_changed(c, o, n, ref);
}

bool analog_output_changed(const compare_context& c, std::vector<cnumber>& visited, const record& o,
                           const record& n, const cnumber& ref, bool one_limit, std::uint32_t code)
{
    if (o.enabled != n.enabled)
        return true;
    if (!o.enabled)
        return false;
    // Each check runs only while nothing has changed yet; m and n count only for outputs not
    // exchanged.
    const bool is_801 = config_processor_type(&c.root) == device_code::processor_801;
    bool params = !o.sc.equals(n.sc);
    if (!params)
        params = is_801 && differ(o.zero_value, n.zero_value);
    if (!params)
        params = !o.is_exchanged && (o.aout_m != n.aout_m || o.aout_n != n.aout_n);
    if (!params)
        params = !o.formula_blocks().compare(nullptr, n.formula_blocks(), nullptr) || o.aout_is_hand != n.aout_is_hand;
    const bool limit = one_limit && limit_test(c.root, o, n, code, false);
    bool depends = false;
    // ASK_LIM references are followed only when nothing else changed.
    if (!params && !limit)
        depends = ask_lim_refs_changed(c, visited, o);
    if (real_mode() == 1)
        return false;
    return params || limit || depends || net_par_changed(c, o, n, ref);
}

// Td is compared only for pid regulators.
bool coeffs_equal(const coeff_group& a, const coeff_group& b, bool pid)
{
    return float_equal(a.Ko, b.Ko) && float_equal(a.Kp, b.Kp) && float_equal(a.Ti, b.Ti)
        && (!pid || float_equal(a.Td, b.Td));
}

bool alg_coeffs_equal(const alg_coeff_group& a, const alg_coeff_group& b)
{
    return float_equal(a.D1, b.D1) && float_equal(a.D2, b.D2) && float_equal(a.Ko, b.Ko)
        && float_equal(a.Kp, b.Kp) && float_equal(a.Ti, b.Ti);
}

bool regulator_changed(const compare_context& c, std::vector<change_record>& changes,
                       std::vector<cnumber>& visited, const record& o, const record& n, const cnumber& ref)
{
    using v = regulator_valve_definition;
    // An is_ext change, or an enabled change of a non-external regulator, marks the new side's
    // outputs and counts in every mode.
    if (o.is_ext != n.is_ext) {
        mark_regulator_outputs(changes, n);
        return true;
    }
    if (!o.is_ext) {
        if (o.enabled != n.enabled) {
            mark_regulator_outputs(changes, n);
            return true;
        }
        if (!o.enabled)
            return false;
    }
    bool outputs;
    // Only a diff valve compares its full set of output, limit, position and stop settings; other
    // valves compare the single output.
    if (o.reg_valve_type.value() != v::diff) {
        outputs = o.reg_out != n.reg_out;
    } else {
        outputs = o.reg_out_plus != n.reg_out_plus || o.reg_out_min != n.reg_out_min
            || o.reg_lim_down != n.reg_lim_down || o.reg_lim_up != n.reg_lim_up || differ(o.reg_Fon, n.reg_Fon)
            || o.reg_PVmin != n.reg_PVmin || o.reg_PVmax != n.reg_PVmax || o.reg_pos_chan != n.reg_pos_chan
            || o.reg_stop_chan != n.reg_stop_chan || differ(o.reg_stopt, n.reg_stopt) || differ(o.reg_Tx, n.reg_Tx)
            || o.reg_valve_control.value() != n.reg_valve_control.value();
    }
    bool same = o.is_can_casc == n.is_can_casc;
    // The cascade flag counts only for cascadable regulators without a valid task channel.
    if (same && o.is_can_casc && !o.task_chan.is_valid())
        same = o.reg_cascad == n.reg_cascad;
    same = same && o.reg_valve_type.value() == n.reg_valve_type.value() && o.reg_chan == n.reg_chan;
    if (same && !o.is_ext)
        same = o.reg_type.value() == n.reg_type.value();
    same = same && !outputs && o.reg_alg_type.value() == n.reg_alg_type.value()
        && alg_coeffs_equal(o.reg_alg_coeff, n.reg_alg_coeff);
    // With hot loading, the coefficient group index counts, and for index 0 or 1 the selected
    // group's coefficients.
    if (same && n.reg_load_hot) {
        same = o.reg_cgr_idx == n.reg_cgr_idx;
        if (same && o.reg_cgr_idx <= 1)
            same = coeffs_equal(o.reg_coeffs[o.reg_cgr_idx], n.reg_coeffs[n.reg_cgr_idx],
                                n.reg_type.value() == regulator_type_definition::pid);
    }
    const bool p = !same;

    bool r = false;
    // Switching between rim and single output marks both sides' outputs.
    if (o.is_rim != n.is_rim) {
        mark_regulator_outputs(changes, o);
        mark_regulator_outputs(changes, n);
        r = true;
    }
    if (!n.is_rim) {
        const bool out = reference_changed(c, changes, visited, o.reg_out, n.reg_out);
        r = r || p || out;
    } else {
        bool any = false;
        // The call stands before "|| any" so that all six references are compared and marked, not
        // just up to the first change.
        any = reference_changed(c, changes, visited, o.reg_out_min, n.reg_out_min) || any;
        any = reference_changed(c, changes, visited, o.reg_out_plus, n.reg_out_plus) || any;
        any = reference_changed(c, changes, visited, o.reg_lim_up, n.reg_lim_up) || any;
        any = reference_changed(c, changes, visited, o.reg_lim_down, n.reg_lim_down) || any;
        any = reference_changed(c, changes, visited, o.reg_pos_chan, n.reg_pos_chan) || any;
        any = reference_changed(c, changes, visited, o.reg_stop_chan, n.reg_stop_chan) || any;
        r = r || p || any;
    }

    const regulator_list& regs = c.root.regulators();
    // Only in mode 0: a cascade slave with a predecessor marks the predecessor's outputs from the
    // new map, any other changed regulator its own.
    if (real_mode() == 0 && r && ref.index < regs.size()) {
        const regulator& reg = regs.at(ref.index);
        const record* pred = ref.index > 0 ? at(c.new_map, cnumber(cnumber::regulator_code, ref.index - 1)) : nullptr;
        if (reg.is_cascade_slave() && pred)
            mark_regulator_outputs(changes, *pred);
        else
            mark_regulator_outputs(changes, n);
    }
    if (!o.is_ext && o.enabled != n.enabled)
        return true;
    if (real_mode() == 1)
        return false;
    return r;
}

bool table_changed(const record& o, const record& n)
{
    const table& a = o.table.get();
    const table& b = n.table.get();
    // A size change counts always; values count only when the new table is loaded.
    if (a.count() != b.count())
        return true;
    if (!b.is_load)
        return false;
    for (std::uint32_t i = 0; i < a.count(); ++i)
        if (differ(a.value(i), b.value(i)))
            return true;
    return false;
}

bool stage_changed(const compare_context& c, std::vector<change_record>& changes, const record& o,
                   const record& n, const cnumber& ref)
{
    // Marks everything the new stage's parameters act on, from the new map, and reports a change.
    auto mark_all = [&] {
        std::vector<cnumber> marking;
        mark_stage_params(changes, n, ref, c.new_map, marking);
        return true;
    };
    if (o.enabled != n.enabled)
        return mark_all();
    if (!o.enabled)
        return false;
    // Cycle count and length count only for stages that are not infinite.
    if (o.st_start != n.st_start || o.st_stop != n.st_stop || o.st_arch != n.st_arch
        || o.st_autostart != n.st_autostart || o.st_next != n.st_next || o.st_time_start != n.st_time_start
        || o.st_start_time != n.st_start_time || o.st_days != n.st_days || o.st_infinite != n.st_infinite
        || (!n.st_infinite && (o.st_cycles_cnt != n.st_cycles_cnt || o.st_length != n.st_length)))
        return mark_all();
    bool changed = false;
    auto partner = [](const std::vector<stage_param>& list, const cnumber& target) -> const stage_param* {
        for (const stage_param& q : list)
            if (q.chan == target)
                return &q;
        return nullptr;
    };
    // Parameters are paired by channel. Pairs are compared from both sides, which only repeats
    // marks; an unpaired parameter is marked from its own map.
    for (const stage_param& p : o.st_param) {
        if (const stage_param* q = partner(n.st_param, p.chan)) {
            changed = stage_param_changed(changes, p, *q, c.old_map, c.new_map) || changed;
        } else {
            mark_stage_param_target(changes, p, c.old_map);
            changed = true;
        }
    }
    for (const stage_param& q : n.st_param) {
        if (const stage_param* p = partner(o.st_param, q.chan)) {
            changed = stage_param_changed(changes, *p, q, c.old_map, c.new_map) || changed;
        } else {
            mark_stage_param_target(changes, q, c.new_map);
            changed = true;
        }
    }
    if (real_mode() == 1)
        return false;
    return changed;
}

bool node_changed(std::vector<change_record>& changes, const record& o, const record& n)
{
    const node& a = o.node.get();
    const node& b = n.node.get();
    // A new address regenerates the channels of every item on both sides.
    bool changed = a.address != b.address;
    if (changed) {
        for (const node_item& item : b)
            mark_group_channels(changes, item.own);
        for (const node_item& item : a)
            mark_group_channels(changes, item.own);
    }
    // An item without a partner of the same own group, or with a different ext, marks its own
    // group.
    auto one_side = [&](const node& from, const node& to) {
        for (const node_item& item : from) {
            const node_item* match = nullptr;
            for (const node_item& other : to)
                if (other.own == item.own) {
                    match = &other;
                    break;
                }
            if (!match || match->ext != item.ext) {
                mark_group_channels(changes, item.own);
                changed = true;
            }
        }
    };
    one_side(a, b);
    one_side(b, a);
    if (real_mode() == 1)
        return false;
    return changed;
}

} // namespace

// An invalid reference, or one outside either map, reports no change. For flat index 0 the module
// lists are compared too; their marks do not affect the result.
bool generated_blocks_changed(const zelta7& root, std::vector<change_record>& changes,
                              std::vector<cnumber>& visited, const block_store_map& old_map,
                              const block_store_map& new_map, const cnumber& ref, bool one_limit,
                              std::uint32_t limit_code)
{
    if (!ref.is_valid())
        return false;
    const record* o = at(old_map, ref);
    const record* n = at(new_map, ref);
    if (!o || !n)
        return false;
    const compare_context c {root, old_map, new_map};
    if (ref.flat_index() == 0)
        compare_module_lists(changes, o->module_list.get(), n->module_list.get());

    const std::uint32_t g = ref.group;
    // Group ranges pick the kind: below 40 discrete inputs, below 80 analog inputs, below 120
    // discrete outputs, below 160 analog outputs; then the named codes, with any other group
    // unchanged.
    if (g < 40)
        return discrete_input_changed(c, *o, *n, ref, one_limit, limit_code);
    if (g < 80)
        return analog_input_changed(c, *o, *n, ref, one_limit, limit_code);
    if (g < 120)
        return discrete_output_changed(c, visited, *o, *n, ref);
    if (g < 160)
        return analog_output_changed(c, visited, *o, *n, ref, one_limit, limit_code);
    switch (g) {
    case cnumber::regulator_code: return regulator_changed(c, changes, visited, *o, *n, ref);
    case cnumber::table_code: return table_changed(*o, *n);
    case cnumber::stage_code: return stage_changed(c, changes, *o, *n, ref);
    case cnumber::block_code: return node_changed(changes, *o, *n);
    default: return false;
    }
}

// The root is not read. Appends keys only when both maps hold the reference; existing keys are
// kept.
void generated_block_keys(const zelta7&, const cnumber& ref, const block_store_map& new_map,
                          const block_store_map& old_map, std::vector<std::uint32_t>& keys)
{
    const record* o = at(old_map, ref);
    const record* n = at(new_map, ref);
    if (!o || !n || !ref.is_valid())
        return;
    const std::int32_t f = ref.flat_index();
    auto add = [&](std::uint32_t opcode, std::uint32_t code) { keys.push_back(generated_key(f, opcode, code)); };
    // A limit is listed when its check against the old limit returns true, or every limit when the
    // new record has no cold-load edit.
    auto set_lims = [&] {
        for (std::uint32_t code = 0; code < 6; ++code)
            if (n->limits[code].check(nullptr, o->limits[code], nullptr, code) || !n->is_edited_cold_load)
                add(OP_SET_LIM, code);
    };
    const std::uint32_t g = ref.group;
    if (g < 40) {
        add(OP_DELAY, 0);
        // The old record's limit type keys the discrete input's limit block.
        add(OP_SET_LIM, o->di_lim.type.value());
    } else if (g < 80) {
        add(OP_DELAY, 0);
        add(OP_MIN, 0);
        set_lims();
    } else if (g < 120) {
        for (std::uint32_t op : {OP_AND, OP_DELAY, OP_RESULT, OP_FRQ, OP_ACK, OP_PHY_DSC})
            add(op, 0);
    } else if (g < 160) {
        for (std::uint32_t op : {OP_DELAY, OP_ADD, OP_RESULT, OP_PHY_ANALOG})
            add(op, 0);
        set_lims();
    } else if (g == cnumber::regulator_code) {
        // A regulator lists only its result; tables, stages and nodes list nothing.
        add(OP_RESULT, 0);
    }
}
