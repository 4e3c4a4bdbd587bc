// The checks of a stage: its outputs, length and next stage, its schedule, each parameter with
// its points, and what the device record of the cyclogram cannot carry.
#include "zelta7/process/stage.h"

#include "common/translation.h"
#include "common/validator.h"
#include "zelta7/channels/analog_checks.h"
#include "zelta7/channels/channel_group.h"
#include "zelta7/channels/channels.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/devices/node.h"
#include "zelta7/devices/scale.h"
#include "zelta7/process/cyclogram.h"
#include "zelta7/process/process_checks.h"
#include "zelta7/process/regulator.h"
#include "zelta7/zelta7.h"

#include <set>

namespace {

// Editor field of point j of parameter i: parameter fields run from 5 to 44 (5 + i for at most 40
// parameters), so point fields start at 45 with 64 slots per parameter, one per allowed point.
// Example: parameter 1, point 2 gives 45 + 64 + 2 = 111.
constexpr int point_field(std::size_t i, std::size_t j)
{
    return static_cast<int>(45 + 64 * i + j);
}

// Without a root there is nothing to look a channel up in, so every caller gets null and treats
// the reference as unresolved.
const channel* find_channel(const zelta7* root, const cnumber& ref)
{
    return root ? root->chans.find_channel(ref) : nullptr;
}

// Only a discrete output can be RIM; any other reference, or an output not found, counts as not
// RIM.
bool is_rim(const zelta7* root, const cnumber& ref)
{
    return ref.is_do() && is_output_of_type(find_channel(root, ref), out_type_definition::rim);
}

// The scale of an analog channel; false for anything else.
bool scale_of(const channel* ch, float& low, float& high)
{
    // When analog_scale finds nothing the bounds are left untouched, so callers must set their own
    // defaults first.
    const scale* s = analog_scale(ch);
    if (!s)
        return false;
    low = s->low;
    high = s->high;
    return true;
}

// Operator panels of the device type 1585 show no regulator parameters of a stage. A stage's
// per-panel record belongs to the panel at the same position in the panel list.
bool panel_is_device_type_1585(const zelta7& root, std::size_t position)
{
    // Positions beyond the panel list are not of that type, so panel records without a matching
    // panel raise no error.
    return position < root.panels.size() && root.panels[position].is_device_type_1585();
}

} // namespace

// Checks only enabled stages, adding each finding to the store against a field of this stage.
void stage::do_validate(validator& store)
{
    if (!is_enabled)
        return;
    // The validator's root wins over the stage's own, so a stage can be checked against a
    // configuration it is not attached to.
    const zelta7* root = store.root ? store.root : this->root();

    // An automatic stage needs no start output, so its start reference is not checked.
    if (!is_auto) {
        store.check_channel_ref(start, this, tr_utf8("validator", "Start output"), 0, validator::warning);
        store.add(!is_rim(root, start), tr_utf8("validator", "Start output can't be RIM"), this, 0);
    }
    const bool under_a_second = length.total_seconds() < 1;
    // A stage that is infinite or shorter than a second ends through its stop output, so only then
    // must that output be valid and not RIM.
    if (is_infinite || under_a_second) {
        store.check_channel_ref(stop, this, tr_utf8("validator", "Stop output"), 1, validator::warning);
        store.add(!is_rim(root, stop), tr_utf8("validator", "Stop output can't be RIM"), this, 1);
    }
    // A stage outside a list sees zero stages, so any next number but 0 then fails.
    const std::size_t stages = parent() ? parent()->child_count() : 0;
    if (!is_infinite) {
        store.add(!under_a_second, tr_utf8("validator", "Length of finite stage must be greater 0"), this, 3);
        // Next is 1-based and 0 passes as no successor. Example: with 3 stages, next 3 is checked
        // as stage code index 2, while next 4 fails.
        store.add(next == 0 || next <= stages, tr_utf8("validator", "Next stage not assigned"), this, 4);
        if (next >= 1 && next <= stages)
            store.check_ref(cnumber(cnumber::stage_code, next - 1), this, tr_utf8("validator", "Next stage"), 4,
                            validator::warning, true);
        // The record keeps the loops in 16 bits.
        store.add(loop_count <= 0xFFFFu, tr_utf8("validator", "Loop count out of bounds"), this, 0);
    }
    if (is_timed)
        store.add(days.any(), tr_utf8("validator", "No days are set"), this, 0, validator::warning);

    // Flat indexes already taken by earlier parameters; a second parameter on the same channel
    // gets a warning on field 5.
    std::set<std::int32_t> used;
    for (std::size_t i = 0; i < size(); ++i) {
        const stage_param& p = items_[i];
        const int n = static_cast<int>(i) + 1;
        if (p.chan.is_valid()) {
            store.add(used.insert(p.chan.flat_index()).second,
                      tr_format("validator", "Param %s: Channel %s duplication in other param", n, p.chan.to_text()),
                      this, 5, validator::warning);
            // A discrete-output parameter always sets its output, and an analog-output one only
            // through a set-value point; either is an error when its channel group is configured
            // in a node.
            if ((p.chan.is_do() || p.chan.is_ao()) && root) {
                const channel_group* g = root->chans.find_group(cnumber(p.chan.group, cnumber::none));
                const int k = g ? root->nodes.find_channel_node(g->id_text()) : -1;
                bool set_value = p.chan.is_do();
                for (const stage_point& pt : p)
                    set_value = set_value || pt.action.value() == aout_set_value_action;
                if (k >= 0 && set_value)
                    store.add(false,
                              tr_format("node", "Param %d chan %s group configured in %s", n, p.chan.to_text(),
                                        node_caption(k)),
                              this, 0);
            }
            // One error per regulator parameter, however many enabled panels of type 1585 the
            // stage has.
            if (p.chan.is_regulator() && root)
                for (std::size_t k = 0; k < panels; ++k)
                    if (psettings[k].enabled && panel_is_device_type_1585(*root, k)) {
                        store.add(false, tr_format("validator", "Param %d is regulator", n), this, 0);
                        break;
                    }
        }
        // Runs for every parameter, including ones with an invalid channel.
        check_param(store, i, is_infinite);
    }
}

void stage::check_param(validator& store, std::size_t i, bool infinite) const
{
    const stage_param& p = items_[i];
    const int n = static_cast<int>(i) + 1;
    // The parameter's own editor field.
    const int f = 5 + static_cast<int>(i);
    const zelta7* root = store.root ? store.root : this->root();

    if (!p.chan.is_valid()) {
        store.add(false, tr_format("validator", "Param %s not configured", n), this, f);
    } else {
        store.check_ref(p.chan, this, tr_format("validator", "Param %s", n), f, validator::warning, true);
        store.add(!is_rim(root, p.chan), tr_format("validator", "Param %s: Param chan can't be RIM", n), this, f);
    }
    // The limit depends on the channel: 31 points for 8-byte parameters, 63 otherwise.
    store.add(!p.empty(), tr_format("validator", "Stage param %d must have at least one point", n), this, f);
    // The length byte of the device record counts 31 or 63 points.
    store.add(p.size() <= stage_param::max_device_points(p.chan),
              tr_format("validator", "Param %d: too many points", n), this, f);

    // Compares grid steps rather than raw floats, inclusive at both ends, so a value equal to a
    // bound after rounding is inside.
    const auto within = [](float v, float low, float high) {
        return grid_steps(v) >= grid_steps(low) && grid_steps(high) >= grid_steps(v);
    };
    // An analog output without a scale skips the range check of its set-value points.
    if (p.chan.is_ao()) {
        float low = 0;
        float high = 0;
        if (scale_of(find_channel(root, p.chan), low, high))
            for (std::size_t j = 0; j < p.size(); ++j) {
                const stage_point& pt = p.at(j);
                if (pt.action.value() == aout_set_value_action)
                    store.add(within(pt.value, low, high),
                              tr_format("validator", "Param %d point %d action value out of scale %s", n,
                                        static_cast<int>(j) + 1, p.chan.to_text()),
                              this, point_field(i, j));
            }
    }
    // The scale is that of the regulator's analog input or output; without one the values must lie
    // in 0 to 100.
    if (p.chan.is_regulator()) {
        if (const auto* reg = dynamic_cast<const regulator*>(p.chan.resolve(root))) {
            float low = 0;
            float high = 100;
            if (!scale_of(reg->chan.is_ai() || reg->chan.is_ao() ? find_channel(root, reg->chan) : nullptr, low,
                          high)) {
                low = 0;
                high = 100;
            }
            // Only the two value-setting actions carry a value to check.
            for (std::size_t j = 0; j < p.size(); ++j) {
                const std::uint32_t a = p.at(j).action.value();
                if (a == stage_point_action_definition::set_hand_value
                    || a == stage_point_action_definition::set_auto_value)
                    store.add(within(p.at(j).value, low, high),
                              tr_format("validator", "Param %d point %d action value out of reg chan scale", n,
                                        static_cast<int>(j) + 1),
                              this, point_field(i, j));
            }
        }
    }
    for (std::size_t j = 0; j < p.size(); ++j) {
        const stage_point& pt = p.at(j);
        const int m = static_cast<int>(j) + 1;
        // In a finite stage a time point must come strictly before the end. Example: in a 60 s
        // stage a point at 60 s fails, one at 59 s passes.
        if (!pt.is_event()) {
            if (!infinite)
                store.add(pt.time < length,
                          tr_format("validator", "Param %d point %d time value exceeds stage length", n, m), this,
                          point_field(i, j));
            // The point word keeps tenths of a second in 27 bits.
            store.add(pt.time.total_seconds() * 10 <= 0x07FFFFFF,
                      tr_format("validator", "Param %d point %d: time out of bounds", n, m), this, point_field(i, j));
        } else {
            // Reported on field 0 rather than on the point's field.
            store.check_channel_ref(pt.event, this,
                                    tr_format("validator", "Param %d point %d event chan", n, m), 0,
                                    validator::warning);
            // Event words count from the first discrete output.
            if (pt.event.is_valid())
                store.add(pt.event.flat_index() >= static_cast<std::int32_t>(cnumber::do_base),
                          tr_format("validator", "Param %d point %d: event chan not supported", n, m), this,
                          point_field(i, j));
        }
    }
}
