/*
 * Checks that analog inputs and outputs share. Reals are compared through whole five-decimal grid
 * steps rather than raw floats. The six limits are indexed by code 0 to 5 (LL, L, LT, HT, H, HH)
 * in saving, loading, comparing and the ASK_LIM bit table alike. Every rule reports through
 * validator::add with a message and the checks go on after a failure. check_hysteresis reuses
 * limit_levels to find the intervals the hysteresis must fit into.
 */
#include "zelta7/channels/analog_checks.h"

#include "common/basic_real.h"
#include "common/s11n.h"
#include "common/translation.h"
#include "common/validator.h"
#include "zelta7/channels/analog_input_types.h"
#include "zelta7/channels/check_environment.h"
#include "zelta7/unit.h"

#include <boost/format.hpp>

namespace {

using real5 = basic_real<float, 5>;

// The child keys in limit-code order; save_limits and load_limits index this table by code.
const char* const limit_keys[6] = {"LL", "L", "LT", "HT", "H", "HH"};

} // namespace

double grid_steps(float x) { return real5::steps(x); }

float grid_difference(float high, float low) { return real5::round(high) - real5::round(low); }

// Both ends are included once rounded: 1.000004 is 100000.4 steps, floor(100000.9) gives 100000,
// the same as 1.0, so float_between(0, 1.000004, 1) holds.
bool float_between(float a, float b, float c)
{
    const double x = grid_steps(b);
    return grid_steps(a) <= x && x <= grid_steps(c);
}

bool check_calibration_range(validator& store, const calibration_row& range, const unit* object,
                             float value, const std::string& name, int field)
{
    // In range, nothing is added and true is returned; otherwise the result is whatever store.add
    // reports for the failed warning.
    const bool ok = float_between(range.low, value, range.high);
    if (ok)
        return true;
    const std::string text = (boost::format(tr_utf8("validator", "%s must be in calib lims [%0.1f .. %0.1f]"))
                              % name % range.low % range.high)
                                 .str();
    return store.add(false, text, object, field, validator::warning);
}

void save_limits(s11n::storage& node, const analog_limits& limits)
{
    s11n::storage& lims = node.add_child("limits");
    for (std::uint32_t code = 0; code < 6; ++code)
        limits[code].save(lims.add_child(limit_keys[code]));
}

void load_limits(const s11n::storage& node, analog_limits& limits)
{
    s11n::storage::const_iterator it;
    // Without a "limits" child all six limits keep their current values.
    if (!node.find("limits", false, it))
        return;
    for (std::uint32_t code = 0; code < 6; ++code) {
        s11n::storage::const_iterator lim;
        if (it->find(limit_keys[code], false, lim))
            limits[code].load(*lim);
    }
}

bool compare_limits(validator* store, const analog_limits& limits, const analog_limits& other,
                    const unit* object)
{
    // In debug mode the limits count as equal without any message.
    if (store && store->debug_mode)
        return true;
    bool ok = true;
    for (std::uint32_t code = 0; code < 6; ++code)
        ok = limits[code].check(store, other[code], object, code) && ok;
    return ok;
}

std::vector<limit_level> limit_levels(const analog_limits& limits, float low, float high)
{
    using d = limit_definition;
    std::vector<limit_level> levels;
    // Examples on a 0 to 100 scale: with L = 10 and H = 90 enabled the levels are L 10, H 90; with
    // only LL enabled they are LL, then High limit 100; with none enabled they are Low limit 0 and
    // High limit 100.
    if (!limits[d::LL].enabled && !limits[d::L].enabled)
        levels.push_back({low, tr_utf8("analog_output", "Low limit")});
    for (std::uint32_t code = d::LL; code <= d::HH; ++code)
        if (limits[code].enabled)
            levels.push_back({limits[code].value, limit_code::key(code)});
    if (!limits[d::H].enabled && !limits[d::HH].enabled)
        levels.push_back({high, tr_utf8("analog_output", "High limit")});
    return levels;
}

std::uint32_t ask_lim_bit(std::uint32_t code)
{
    // Code 0 (LL) maps to 16 and code 2 (LT) to 1; any code past 5 gives 0, no bit.
    static const std::uint32_t bits[6] = {16, 4, 1, 2, 8, 32};
    return code < 6 ? bits[code] : 0;
}

void check_limits(validator& store, const unit& object, const analog_limits& limits, float low,
                  float high)
{
    // previous starts at the first enabled limit so that limit is not compared with itself; each
    // later enabled limit is then compared with the last enabled one before it, skipping disabled
    // codes.
    std::uint32_t previous = limit_definition::LL;
    for (std::uint32_t code = 0; code < 6; ++code)
        if (limits[code].enabled) {
            previous = code;
            break;
        }
    const zelta7* root = store.root;
    for (std::uint32_t code = 0; code < 6; ++code) {
        const limit_param& lim = limits[code];
        if (!lim.enabled)
            continue;
        const std::string& key = limit_code::key(code);
        store.add(float_between(low, lim.value, high),
                  (boost::format(tr_utf8("analog_output", "Lims %s is out of scale")) % key).str(), &object);
        if (code != previous) {
            // With LL = 5, L disabled and LT = 3, LT is compared with LL and the check fails
            // because 3 is not above 5.
            store.add(grid_steps(limits[previous].value) < grid_steps(lim.value),
                      (boost::format(tr_utf8("analog_output", "Lim %s must be more lim %s")) % key
                       % limit_code::key(previous))
                          .str(),
                      &object);
            previous = code;
        }
        if (lim.editable && lim.is_hand) {
            const std::size_t tables = config_table_count(root);
            // Table numbers count from 1; the cell number is checked only when the table check's
            // store.add returned true, since a missing table has no cells to count.
            if (store.add(lim.tbl_num >= 1 && lim.tbl_num <= tables,
                          (boost::format(tr_utf8("analog_output", "Lim %s tbl num not exist")) % key).str(), &object))
                store.add(lim.cell_num >= 1
                              && lim.cell_num <= config_table_value_count(root, lim.tbl_num - 1),
                          (boost::format(tr_utf8("analog_output", "Lim %s cell num not exist")) % key).str(), &object);
        }
    }
}

void check_hysteresis(validator& store, const unit& object, const analog_limits& limits,
                      float low, float high, bool hyster, float hyster_value)
{
    const double width = grid_steps(hyster_value);
    // With hysteresis off, inside is true and no interval is checked. Otherwise the width must be
    // at least 0 and below the scale span: on 0 to 100 a width of 100 fails.
    const bool inside = !hyster
        || (width >= 0 && width < grid_steps(grid_difference(high, low)));
    store.add(inside, tr_utf8("analog_output", "Hyster value must be less than scale interval"), &object);
    if (!inside || !hyster)
        return;
    const std::vector<limit_level> levels = limit_levels(limits, low, high);
    // Levels keep code order, not value order, so a pair out of order gives a negative difference
    // and fails here as well; on 0 to 100 with L = 10 and H = 90 a width of 15 passes against 80.
    for (std::size_t i = 1; i < levels.size(); ++i) {
        const limit_level& lower = levels[i - 1];
        const limit_level& upper = levels[i];
        store.add(width < grid_steps(grid_difference(upper.value, lower.value)),
                  (boost::format(tr_utf8("analog_output", "Hyster value must less than interval between %s = %.2f and %s = %.2f"))
                   % upper.caption % upper.value % lower.caption % lower.value)
                      .str(),
                  &object, 0);
    }
}
