/*
 * An analog input channel's storage, comparison and validation, with its group and list types.
 * do_save and do_load write the common fields first and then only the calibration fields that
 * match the input type, so a type's value decides which keys exist. compare reports each differing
 * field through a validator scope and leaves out type, adc, filter, break and calibration for
 * networked channels. do_validate checks the scale, the calibration range, limits, hysteresis,
 * network settings and value ranges, relying on the shared analog_checks helpers.
 */
#include "zelta7/channels/analog_input.h"

#include "common/float_equal.h"
#include "common/s11n.h"
#include "common/translation.h"
#include "common/validator.h"
#include "zelta7/channels/channel_environment.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/devices/module_port_protocol.h"

#include <boost/format.hpp>

#include <algorithm>

namespace {

using kind = analog_input_definition;

} // namespace

// ---- pulse parameters ------------------------------------------------------------------------

void pulse_par::save(s11n::storage& node) const
{
    node.put("freq", freq);
    node.put("pulse_type", type);
    node.put("lim", lim);
}

void pulse_par::load(const s11n::storage& node)
{
    node.get("freq", freq);
    node.get("pulse_type", type);
    node.get("lim", lim);
}

// ---- helpers ---------------------------------------------------------------------------------

bool any_limit_enabled(const analog_limits& limits)
{
    return std::any_of(limits.begin(), limits.end(), [](const limit_param& l) { return l.enabled; });
}

// A limit counts when it is enabled and editable and either the processor letter is below 'P' or
// the limit is not set by hand: with letter 'P' a hand-set limit does not count.
bool any_limit_editable(char modpo, const analog_limits& limits)
{
    for (const limit_param& l : limits)
        if (l.enabled && l.editable && (modpo < 'P' || !l.is_hand))
            return true;
    return false;
}

// ---- analog input ----------------------------------------------------------------------------

analog_input::~analog_input() = default;

unit* analog_input::clone() const { return new analog_input(*this); }

std::string analog_input::name_regex() { return "([aA][iI])(\\d+)[.](\\d+)"; }

// Decided by is_network_bound with the environment current at the call.
bool analog_input::networked() const { return is_network_bound(*this); }

void analog_input::do_save(s11n::storage& node) const
{
    // The base channel fields are written first, then this kind's own.
    channel::do_save(node);
    node.put("type", type);
    node.put("uni", uni);
    node.put("scale", scale);
    save_limits(node, limits);
    node.put("m", static_cast<int>(m));
    node.put("n", static_cast<int>(n));
    node.put("adc", adc);
    node.put("filter", filter);
    node.put("hyster", hyster);
    node.put("hyster_value", hyster_value);
    node.put("edited_hot", edited_hot);
    node.put("break", break_);
    // The key "calibr" is shared by tp, tr3, tr4, cur and volt; which member it holds depends on
    // type, so only the member that matches the type is written.
    switch (type.value()) {
    case kind::tp: node.put("calibr", tp_calibr_); break;
    case kind::tr3: node.put("calibr", tr3_calibr); break;
    case kind::tr4: node.put("calibr", tr4_calibr); break;
    case kind::cur:
        node.put("calibr", curr_calibr_);
        node.put("square", square);
        // The oversize range is stored only for the 4 to 20 mA calibration.
        if (curr_calibr_.value() == curr_calibr_definition::m4_20)
            node.put("oversize_", oversize);
        break;
    case kind::pn: node.put("square", square); break;
    case kind::volt: node.put("calibr", volt_calibr_); break;
    case kind::freq: node.put("pulse", pulse); break;
    case kind::termopr: node.put("tpr2", tpr2_calibr); break;
    default: break;
    }
    node.put("zero_value", zero_value);
}

void analog_input::do_load(const s11n::storage& node)
{
    channel::do_load(node);
    // type must be read before the switch below, because it decides how "calibr" and the other
    // type-dependent keys are interpreted.
    node.get("type", type);
    node.get("uni", uni);
    s11n::storage::const_iterator it;
    // Without a "scale" child the current scale is kept.
    if (node.find("scale", false, it))
        scale.load(*it);
    load_limits(node, limits);
    node.get("m", m);
    node.get("n", n);
    node.get("adc", adc);
    node.get("filter", filter);
    node.get("hyster", hyster);
    node.get("hyster_value", hyster_value);
    node.get("edited_hot", edited_hot);
    node.get("break", break_);
    switch (type.value()) {
    case kind::tp: node.get("calibr", tp_calibr_); break;
    case kind::tr3: node.get("calibr", tr3_calibr); break;
    case kind::tr4: node.get("calibr", tr4_calibr); break;
    case kind::cur:
        node.get("calibr", curr_calibr_);
        node.get("square", square);
        // The calibration is read first, so the oversize range is loaded only when the stored
        // calibration is 4 to 20 mA and the child exists.
        if (curr_calibr_.value() == curr_calibr_definition::m4_20 && node.find("oversize_", false, it))
            oversize.load(*it);
        break;
    case kind::pn: node.get("square", square); break;
    case kind::volt: node.get("calibr", volt_calibr_); break;
    case kind::freq:
        if (node.find("pulse", false, it))
            pulse.load(*it);
        break;
    case kind::termopr: node.get("tpr2", tpr2_calibr); break;
    default: break;
    }
    node.get("zero_value", zero_value);
}

bool analog_input::compare(validator* store, const analog_input& other) const
{
    const validator::scope s(store, this);
    const auto check = [&](bool ok, const char* text) { return s.check(ok, tr_utf8("analog_input", text)); };

    bool ok = check(enabled == other.enabled, "Enabled");
    // With a store, a channel disabled on both sides is equal without further checks; without a
    // store, disabled channels are still compared field by field.
    if (store && !enabled && ok)
        return true;
    const bool net = networked();
    // Each check runs before && ok so every difference is reported, not only the first.
    ok = channel::compare(store, other, false) && ok;
    ok = check(uni == other.uni, "Uni") && ok;
    if (!net)
        ok = check(type.value() == other.type.value(), "Type") && ok;
    ok = check(scale.equals(other.scale), "Scale") && ok;
    ok = compare_limits(store, limits, other.limits, this) && ok;
    ok = check(m == other.m, "m") && ok;
    ok = check(n == other.n, "n") && ok;
    const std::uint32_t k = type.value();
    if (!net && k != kind::freq)
        ok = check(adc == other.adc, "Adc") && ok;
    if (!net)
        ok = check(filter == other.filter, "Filter") && ok;
    // Switching delays and hysteresis matter only when some limit is enabled; the hysteresis value
    // is compared only while hysteresis is on.
    if (any_limit_enabled(limits)) {
        ok = s.check(float_equal(del_on, other.del_on), tr_utf8("channel", "Del on")) && ok;
        ok = s.check(float_equal(del_off, other.del_off), tr_utf8("channel", "del off")) && ok;
        ok = check(hyster == other.hyster, "Hyster") && ok;
        if (hyster)
            ok = check(float_equal(hyster_value, other.hyster_value), "Hyster value") && ok;
    }
    const channel_environment& env = channel_environment::current();
    const zelta7* r = env.root_of(*this);
    // edited_hot is compared only without a store, so it adds no message, and only when some limit
    // is editable on this processor.
    if (!store && any_limit_editable(env.processor_letter(r), limits))
        ok = edited_hot == other.edited_hot && ok;
    if (!net && thermal_kind(k))
        ok = check(break_ == other.break_, "Break") && ok;
    if (k == kind::freq) {
        // The pulse fields are compared in order and a later one is skipped once an earlier one
        // differs; any difference makes ok false.
        if (s.check(pulse.freq == other.pulse.freq, tr_utf8("pulse par", "Freq"))) {
            if (s.check(pulse.type.value() == other.pulse.type.value(), tr_utf8("palse_par", "Pt")))
                ok = s.check(pulse.lim.value() == other.pulse.lim.value(), tr_utf8("palse_par", "Lim")) && ok;
            else
                ok = false;
        } else
            ok = false;
    }
    // Calibration is compared only when everything above matched, so its difference is reported
    // only then.
    if (!ok)
        return false;
    if (!net) {
        switch (k) {
        case kind::tp: return check(tp_calibr_.value() == other.tp_calibr_.value(), "tp calibr");
        case kind::tr3: return check(tr3_calibr.value() == other.tr3_calibr.value(), "tr3 calibr");
        case kind::tr4: return check(tr4_calibr.value() == other.tr4_calibr.value(), "tr4 calibr");
        case kind::cur: {
            bool c = check(curr_calibr_.value() == other.curr_calibr_.value(), "Curr calibr");
            c = check(square == other.square, "square") && c;
            if (curr_calibr_.value() == curr_calibr_definition::m4_20)
                c = check(oversize.equals(other.oversize), "Oversized") && c;
            return c;
        }
        case kind::pn: return check(square == other.square, "Square");
        case kind::volt: return check(volt_calibr_.value() == other.volt_calibr_.value(), "Volt calibr");
        case kind::termopr: return check(tpr2_calibr.value() == other.tpr2_calibr.value(), "tpr2 calibr");
        default: return true;
        }
    }
    // For networked channels these differences are reported through the scope, but the method
    // returns true whatever they show.
    check(square == other.square, "Square");
    if (env.processor_type_code(r) == device_code::processor_801)
        check(float_equal(zero_value, other.zero_value), "Zero value");
    return true;
}

// ---- checks ----------------------------------------------------------------------------------

void analog_input::do_validate(validator& store)
{
    channel::do_validate(store);
    const channel_environment& env = channel_environment::current();
    const float low = scale.low;
    const float high = scale.high;

    // The zero value is checked only on a correctly ordered scale and only on processor 801; the
    // trailing 0 and 2 are the field numbers passed to store.add.
    const bool ordered = store.add(grid_steps(low) < grid_steps(high),
                                   tr_utf8("analog_input", "Scale high limit must be more than low limit."), this, 0);
    if (ordered && env.processor_type_code(store.root) == device_code::processor_801)
        store.add(grid_steps(zero_value) < grid_steps(grid_difference(high, low)),
                  tr_utf8("analog_input", "Zero value must be less scale size"), this, 2);

    // Calibration is checked for channels no node refers to; on qx410, qx310 and qx320 groups only
    // when the qx port has protocol 1 and bus_dev_type 0.
    bool calibrated = !env.node_refers_to_group(*this);
    const std::uint32_t module = env.group_module_type(*this);
    if (calibrated && (module == device_code::qx410 || module == device_code::qx310 || module == device_code::qx320)) {
        const channel_port qx = qx_port_of(*this);
        calibrated = qx && qx.protocol == 1 && qx.bus_dev_type == 0;
    }
    const std::uint32_t k = type.value();
    if (calibrated) {
        if (thermal_kind(k))
            store.add(grid_steps(-273.15f) < grid_steps(low),
                      tr_utf8("analog_input", "Scale low limit must be more than absolute zero."), this, 0);
        const auto range_checks = [&](const calibration_row& range, bool both) {
            check_calibration_range(store, range, this, low, tr_utf8("analog_input", "Scale low limit"), 0);
            if (both)
                check_calibration_range(store, range, this, high, tr_utf8("analog_input", "Scale high limit"), 1);
        };
        switch (k) {
        // tp, tr3 and tr4 check both scale ends against their calibration's range; termopr checks
        // only the low end.
        case kind::tp: range_checks(tp_calibr_.definition(), true); break;
        case kind::tr3: range_checks(tr3_calibr.definition(), true); break;
        case kind::tr4: range_checks(tr4_calibr.definition(), true); break;
        case kind::termopr: {
            range_checks(tpr2_calibr.definition(), false);
            // The termopr calibration must also be one of those tr_calibrations_for allows for
            // termopr.
            const std::vector<std::uint32_t> allowed = tr_calibrations_for(kind::termopr);
            const bool known =
                std::find(allowed.begin(), allowed.end(), tpr2_calibr.value()) != allowed.end();
            store.add(known,
                      (boost::format(tr_utf8("analog_input", "Calibr %s not exist for %s")) % tpr2_calibr.caption()
                       % type.caption())
                          .str(),
                      this);
            break;
        }
        default: break;
        }
    }

    // Limits and hysteresis are checked whether or not the calibration applies.
    check_limits(store, *this, limits, low, high);
    check_hysteresis(store, *this, limits, low, high, hyster, hyster_value);

    const channel_port qx = qx_port_of(*this);
    // On a qx port with protocol 2 only the data_space values 2 and 3 are accepted.
    if (qx && qx.protocol == 2)
        store.add(net_par.data_space.value() == 2 || net_par.data_space.value() == 3,
                  tr_utf8("analog_input", "Modbus settings: function code must be 3 or 4"), this);

    if (module_port_protocol(env.link_protocols(*this), channel_port_of(*this), net_par.dev_addr) == 2) {
        // On a protocol-2 module port, a high end above 99999 is rejected only when the channel is
        // also shown on the operator panel.
        store.add(!(grid_steps(high) > grid_steps(99999.0f) && shown_on_operator_panel()),
                  tr_utf8("analog_input", "Analog modbus channel with high scale more 99999 must not be active in panel"),
                  this);
    }

    // Values the device record would cut or wrap.
    const auto tenths_fit = [](float v) { return float_between(0.0f, v, 1.5f); };
    // Both oversize ends must lie between 0 and 1.5 inclusive on the grid, checked whatever the
    // type.
    store.add(tenths_fit(oversize.low) && tenths_fit(oversize.high),
              tr_utf8("analog_input", "Oversized values must be in [0 .. 1.5]"), this);
    if (k == kind::freq)
        store.add(pulse.freq <= 0x7FFF, tr_utf8("analog_input", "Pulse frequency must not exceed 32767"), this);
    store.add(adc <= 3, tr_utf8("analog_input", "Adc must be in [0 .. 3]"), this);
    store.add(filter <= 255, tr_utf8("analog_input", "Filter must be in [0 .. 255]"), this);
}

// ---- group and list --------------------------------------------------------------------------

unit* analog_input_group::clone() const { return new analog_input_group(*this); }

std::string analog_input_groups::display_name() const { return tr_utf8("zelta7", "AI Groups"); }

unit* analog_input_groups::clone() const { return new analog_input_groups(*this); }

// item_key builds the list's item key from this type's key.
tagged_enum<channel_type_definition> analog_input_groups::type() const
{
    return channel_type_definition::ai;
}

// Channels at even positions form pairs with the next one (0 with 1, 2 with 3). The partner is
// found in list by the group's index, not through the group object: a channel at position 4 in
// group 2 copies source into list.item(2).item(5). Nothing happens when the channel has no parent,
// sits at an odd or negative position, or when the group or partner is missing from list.
void copy_to_pair_partner(const analog_input& ch, analog_input_groups& list,
                          const analog_input& source)
{
    const unit* group = ch.parent();
    const int position = ch.index();
    if (!group || position < 0 || position % 2 != 0)
        return;
    const int g = group->index();
    if (g < 0 || static_cast<std::size_t>(g) >= list.item_count())
        return;
    analog_input_group& target = list.item(static_cast<std::size_t>(g));
    const std::size_t partner = static_cast<std::size_t>(position) + 1;
    if (partner < target.item_count())
        target.item(partner) = source;
}
