/*
 * Keeps an analog output's settings and checks them. do_save and do_load move every field through
 * s11n storage under fixed keys. compare tells two outputs apart, either as a plain equality test
 * or, with a validator, as a device verification. do_validate and check_formula_blocks report
 * configuration errors. Both checks read the processor, the modules and the configuration program
 * through channel_environment::current(), so their results depend on the root the output sits in.
 * The group and list types only add cloning, the list caption and the channel type.
 */
#include "zelta7/channels/analog_output.h"

#include "common/float_equal.h"
#include "common/s11n.h"
#include "common/translation.h"
#include "common/validator.h"
#include "zelta7/channels/analog_input.h"
#include "zelta7/channels/channel_environment.h"
#include "zelta7/channels/channels.h"
#include "zelta7/channels/check_environment.h"
#include "zelta7/channels/discrete_input.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/program/block.h"
#include "zelta7/program/subprogram.h"

#include <boost/format.hpp>

#include <cmath>

namespace {

} // namespace

analog_output::~analog_output() = default;

// Uses the defaulted copy constructor, so the clone carries every field of this output.
unit* analog_output::clone() const { return new analog_output(*this); }

// Matches "ao" in either case, then captures the group number and the channel number; for example
// "AO3.5" gives 3 and 5.
std::string analog_output::name_regex() { return "([aA][oO])(\\d+)[.](\\d+)"; }

void analog_output::do_save(s11n::storage& node) const
{
    // Base fields go first, then the output's own. Each key must match the one do_load reads; for
    // example, member curr_calibr_ is stored under "curr_calibr".
    channel::do_save(node);
    node.put("scale", scale);
    save_limits(node, limits);
    // m and n are written as plain ints.
    node.put("m", static_cast<int>(m));
    node.put("n", static_cast<int>(n));
    node.put("hyster", hyster);
    node.put("hyster_value", hyster_value);
    node.put("edited_hot", edited_hot);
    node.put("use_phys", use_phys);
    node.put("formula", formula);
    node.put("has_init_value", has_init_value);
    node.put("init_value", init_value);
    node.put("is_hand", is_hand);
    node.put("break_value", break_value);
    node.put("zero_value", zero_value);
    node.put("volt_calibr", volt_calibr);
    node.put("curr_calibr", curr_calibr_);
    node.put("out_type", out_type);
}

void analog_output::do_load(const s11n::storage& node)
{
    channel::do_load(node);
    s11n::storage::const_iterator it;
    // scale and formula are loaded only when their key is present; otherwise they keep their
    // current values.
    if (node.find("scale", false, it))
        scale.load(*it);
    load_limits(node, limits);
    node.get("m", m);
    node.get("n", n);
    node.get("hyster", hyster);
    node.get("hyster_value", hyster_value);
    node.get("edited_hot", edited_hot);
    node.get("use_phys", use_phys);
    if (node.find("formula", false, it))
        formula.load(*it);
    node.get("has_init_value", has_init_value);
    node.get("init_value", init_value);
    node.get("is_hand", is_hand);
    node.get("break_value", break_value);
    node.get("zero_value", zero_value);
    node.get("volt_calibr", volt_calibr);
    node.get("curr_calibr", curr_calibr_);
    node.get("out_type", out_type);
}

bool analog_output::compare(validator* store, const analog_output& other) const
{
    const validator::scope s(store, this);
    // Each check reports under the analog_output translation context and returns its condition.
    // Each line below folds into ok with "&& ok", so every difference is reported rather than only
    // the first.
    const auto check = [&](bool ok, const char* text) { return s.check(ok, tr_utf8("analog_output", text)); };

    bool ok = check(enabled == other.enabled, "Enabled");
    // With a store and both sides disabled, nothing else is checked. Without a store the
    // comparison goes on, so edits to a disabled output still count.
    if (store && !enabled && ok)
        return true;
    // For a network-bound output, differences in m and n are accepted.
    const bool bound = is_network_bound(*this);
    // Passes skip_arch as false, so the base compares the archive flag.
    ok = channel::compare(store, other, false) && ok;
    ok = check(scale.equals(other.scale), "Scale") && ok;
    ok = compare_limits(store, limits, other.limits, this) && ok;
    ok = check(m == other.m || bound, "m") && ok;
    ok = check(n == other.n || bound, "n") && ok;
    // In hand mode the formula is not compared.
    if (!is_hand)
        ok = check(formula.compare(store, other.formula, this), "Fml") && ok;
    // Delays and hysteresis count only when some limit is enabled. The hysteresis value is
    // compared only when hysteresis is on and everything so far matched.
    if (any_limit_enabled(limits)) {
        ok = s.check(float_equal(del_on, other.del_on), tr_utf8("channel", "Del on")) && ok;
        ok = s.check(float_equal(del_off, other.del_off), tr_utf8("channel", "del off")) && ok;
        ok = check(hyster == other.hyster, "Hyster") && ok;
        if (ok && hyster)
            ok = check(float_equal(hyster_value, other.hyster_value), "Hyster value") && ok;
    }
    const channel_environment& env = channel_environment::current();
    const zelta7* own_root = env.root_of(*this);
    bool hot_differs = false;
    // Change detection only: a differing edited_hot counts when the processor allows any limit to
    // be edited. It makes ok false without a message and also suppresses the use_phys check below.
    if (!store && any_limit_editable(env.processor_letter(own_root), limits) && edited_hot != other.edited_hot) {
        ok = false;
        hot_differs = true;
    }
    // With module type 0, use_phys is not compared.
    const std::uint32_t module = env.output_module_type_of(*this);
    if (!hot_differs && ok && module != 0)
        ok = check(use_phys == other.use_phys, "Use phys") && ok;
    // The hand flag is compared only when this output has no formula.
    if (formula.is_empty())
        ok = check(is_hand == other.is_hand, "Hand") && ok;
    // The initial value counts only in hand mode or with a formula. In hand mode has_init_value
    // itself is not compared, but the value is compared when this side has one.
    if (ok && (is_hand || !formula.is_empty())) {
        const bool init_ok = is_hand || check(has_init_value == other.has_init_value, "Has init value");
        ok = init_ok && ok;
        if (init_ok && has_init_value)
            ok = check(float_equal(init_value, other.init_value), "init value") && ok;
    }
    // letter is 0 without a store, but then every condition below holds through !store. With a
    // store, break_value is checked from letter 'F'. From 'R', the voltage calibration is checked
    // on module 641 and the current calibration on module 657. Module 664 checks the output type
    // and the matching calibration.
    const char letter = store ? env.processor_letter(store->root) : 0;
    if (!store || letter >= 'F')
        ok = check(break_value.value() == other.break_value.value(), "Break value") && ok;
    if (!store || (letter >= 'R' && module == 641))
        ok = check(volt_calibr.value() == other.volt_calibr.value(), "Calibration") && ok;
    if (!store || (letter >= 'R' && module == 657))
        ok = check(curr_calibr_.value() == other.curr_calibr_.value(), "Calibration") && ok;
    if (!store || module == 664) {
        ok = check(out_type.value() == other.out_type.value(), "Outout type") && ok;
        // On module 664 the calibration compared follows this output's type: the current
        // calibration for curr, the voltage calibration otherwise.
        const bool same = out_type.value() == aout_out_type_definition::curr
            ? curr_calibr_.value() == other.curr_calibr_.value()
            : volt_calibr.value() == other.volt_calibr.value();
        ok = check(same, "Calibration") && ok;
    }
    // The zero value counts on processor type 801 only, and there even without a store.
    if (env.processor_type_code(own_root) == device_code::processor_801)
        ok = s.check(float_equal(zero_value, other.zero_value), tr_utf8("analog_input", "Zero value")) && ok;
    return ok;
}

// ---- checks ----------------------------------------------------------------------------------

void analog_output::do_validate(validator& store)
{
    channel::do_validate(store);
    // The base checks run for disabled outputs too; the output's own checks run only when it is
    // enabled.
    if (!enabled)
        return;
    const channel_environment& env = channel_environment::current();
    const float low = scale.low;
    const float high = scale.high;

    // The result of this check gates the zero-value check. With scale 0..100, the zero value must
    // be below the scale size of 100, compared in grid steps, and this runs only when the scale is
    // ordered.
    const bool ordered = store.add(grid_steps(low) < grid_steps(high),
                                   tr_utf8("analog_output", "Scale high limit must be more than low limit."), this, 0);
    if (ordered && env.processor_type_code(store.root) == device_code::processor_801)
        store.add(grid_steps(zero_value) < grid_steps(grid_difference(high, low)),
                  tr_utf8("analog_input", "Zero value must be less scale size"), this, 3);

    // Only the first member of the status pair is used. invalid is an error; every other status
    // passes here.
    const std::uint32_t status = formula.status(config_program(store.root)).first;
    store.add(status != aout_formula::invalid, tr_utf8("analog_output", "Formula status is wrong"), this);

    check_limits(store, *this, limits, low, high);

    // The initial value is range-checked only when the formula's status is ok, or when there is no
    // formula and hand mode is on. For example, scale 0..100 with an initial value of 150 fails.
    if (has_init_value && (status == aout_formula::ok || (formula.is_empty() && is_hand)))
        store.add(float_between(low, init_value, high), tr_utf8("analog_output", "Init value should be inside scale"), this);

    check_hysteresis(store, *this, limits, low, high, hyster, hyster_value);

    // An output without a parent looks up an empty group id. A negative node skips both checks
    // below.
    const std::string group_id = parent() ? parent()->id_text() : std::string();
    const int node = config_find_channel_node(store.root, group_id);
    if (node >= 0) {
        const std::string where = config_node_caption(node);
        // A formula without hand mode is an error on such a group; hand mode without a formula is
        // only a warning.
        store.add(is_hand || formula.is_empty(),
                  (boost::format(tr_utf8("node", "Assigned formula to chan group than configured in %s")) % where).str(),
                  this, 0, validator::error);
        store.add(!formula.is_empty() || !is_hand,
                  (boost::format(tr_utf8("node", "Assigned Hand task to chan group than configured in %s")) % where).str(),
                  this, 0, validator::warning);
    }

    // The formula is compiled against the configuration program, and the resulting blocks are
    // checked.
    subprogram blocks(true);
    check_formula_blocks(store, formula.to_subprogram(blocks, config_program(store.root)));
}

void analog_output::check_formula_blocks(validator& store, const subprogram& blocks) const
{
    const channel_environment& env = channel_environment::current();
    // Processors with a letter below 'C' get a warning for LT and HT in ASK_LIM.
    const bool old = env.processor_letter(store.root) < 'C';
    const channels* own = config_channels(env.root_of(*this));
    // Reports at level 2 as a warning and returns store.add's result, so a failed mask check skips
    // the per-limit loop.
    const auto warn = [&](bool ok, const std::string& text) {
        return store.add(ok, text, this, 2, validator::warning);
    };
    for (const block& b : blocks) {
        const std::uint32_t op = b.algorithm.value();
        // A missing argument gives null, so a block with too few arguments fails the checks that
        // need them instead of reading past its list.
        const auto arg = [&](std::size_t i) -> const block_arg* {
            return i < b.args.size() ? &b.args[i] : nullptr;
        };
        const block_arg* a0 = arg(0);
        const block_arg* a1 = arg(1);
        const block_arg* a2 = arg(2);
        if (op == OP_DELAY) {
            store.add(a0 && a0->is_ref(), tr_utf8("analog_output", "Block DELAY argument 1 must be chan or expression"), this);
            // Argument 3 must be exactly the number 0 or 1.
            store.add(a2 && a2->is_number() && (a2->number() == 0 || a2->number() == 1),
                      tr_utf8("analog_output", "Block DELAY argument 3 must be 0 or 1"), this);
        }
        if (op == OP_UP_HYSTER || op == OP_DOWN_HYSTER)
            store.add(a0 && a0->is_ref(),
                      (boost::format(tr_utf8("analog_output", "Block %s argument %d must be chan or expression"))
                       % b.algorithm.caption() % 1)
                          .str(),
                      this);
        // Each reference argument that is not a block is checked, at warning level.
        for (const block_arg& a : b.args)
            if (a.is_ref() && !a.ref().is_block())
                store.check_ref(a.ref(), this, tr_utf8("aoutput", "Formula:"), 2, validator::warning, true);
        // For ASK_LIM, argument 1 must be a number holding a limit mask and argument 2 a channel
        // reference. A channel that is not found or is disabled is not checked.
        if (op == OP_ASK_LIM && a0 && a0->is_number() && a1 && a1->is_ref()) {
            const channel* ch = channels::find_channel_ref(own, a1->ref());
            if (ch && ch->enabled) {
                // Fractions are cut toward zero, so 5.9 becomes 5. The mask must then lie in
                // 1..63, which is six bits.
                const std::int64_t mask = static_cast<std::int64_t>(std::trunc(a0->number()));
                const std::string id = ch->id_text();
                if (warn(mask >= 1 && mask <= 63,
                         (boost::format(tr_utf8("aoutput", "Formula ask_lim block chan %s lim %d not valid")) % id
                          % mask)
                             .str()))
                    for (std::uint32_t code = 0; code < 6; ++code) {
                        // ask_lim_bit gives each limit code's bit in the mask; codes not asked for
                        // are skipped.
                        if ((static_cast<std::uint32_t>(mask) & ask_lim_bit(code)) == 0)
                            continue;
                        const std::string& key = limit_code::key(code);
                        if (old && (code == limit_definition::LT || code == limit_definition::HT))
                            warn(false, (boost::format(tr_utf8("aoutput",
                                                               "Formula ask_lim block chan %s lim %s not valid in this version of processor"))
                                         % id % key)
                                            .str());
                        // Channel types other than the three below count as enabled. A discrete
                        // input has a single limit, which counts as enabled for a code only when
                        // its type equals that code.
                        bool on = true;
                        if (const auto* ai = dynamic_cast<const analog_input*>(ch))
                            on = ai->limits[code].enabled;
                        else if (const auto* ao = dynamic_cast<const analog_output*>(ch))
                            on = ao->limits[code].enabled;
                        else if (const auto* di = dynamic_cast<const discrete_input*>(ch))
                            on = di->limit.enabled && di->limit.type.value() == code;
                        warn(on, (boost::format(tr_utf8("aoutput", "Formula ask_lim block chan %s lim %s not enabled"))
                                  % id % key)
                                     .str());
                    }
            }
        }
        if (op == OP_DIFF) {
            const std::string caption = b.algorithm.caption();
            // For DIFF, a table as argument 1 is an error. A numeric argument 2 must lie between 1
            // and 600, so 900 fails; a reference there is not range-checked.
            if (a0 && a0->is_ref() && a0->ref().is_table())
                store.add(false, (boost::format(tr_utf8("program", "Block  %s : Wrong %d argument")) % caption % 1).str(),
                          this, 2, validator::error);
            if (a1 && a1->is_number() && !float_between(1, a1->number(), 600))
                store.add(false,
                          (boost::format(tr_utf8("program", "Block  %s : Time must be in interval from %d to %d"))
                           % caption % 1 % 600)
                              .str(),
                          this, 2, validator::error);
        }
    }
}

// ---- group and list --------------------------------------------------------------------------

unit* analog_output_group::clone() const { return new analog_output_group(*this); }

std::string analog_output_groups::display_name() const { return tr_utf8("zelta7", "AO Groups"); }

unit* analog_output_groups::clone() const { return new analog_output_groups(*this); }

// The list reports the ao channel type.
tagged_enum<channel_type_definition> analog_output_groups::type() const
{
    return channel_type_definition::ao;
}
