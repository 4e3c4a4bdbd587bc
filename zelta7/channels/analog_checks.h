// Helpers that the checks of analog inputs and outputs share with other checks: real-number
// comparisons on the five-decimal grid, the calibration-range warning, the ladder of limit
// levels the hysteresis must fit into, and the limit bits of an ASK_LIM mask.
#pragma once

#include "zelta7/channels/channel_limits.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace s11n {
class storage;
}

struct calibration_row;
class unit;
class validator;

// floor(x / 0.00001 + 0.5): the number of five-decimal steps a real stands for. Checks
// compare reals through it, so values that print alike never differ.
double grid_steps(float x);
// The difference high - low of two ends each first rounded to the five-decimal grid.
float grid_difference(float high, float low);

// a <= b <= c on the five-decimal grid.
bool float_between(float a, float b, float c);

// The warning "%s must be in calib lims [%0.1f .. %0.1f]" about object unless value lies
// inside the calibration's range (ends included). Returns whether it does.
bool check_calibration_range(validator& store, const calibration_row& range, const unit* object,
                             float value, const std::string& name, int field);

struct limit_level {
    float value;
    std::string caption;
};

using analog_limits = std::array<limit_param, 6>;

// The six limits as children "LL" to "HH" of a child "limits" of node; loading keeps a limit
// whose key is absent, and all six when "limits" is.
void save_limits(s11n::storage& node, const analog_limits& limits);
void load_limits(const s11n::storage& node, analog_limits& limits);

// Each limit against its counterpart in other for object (limit_param::check); in a
// debugger's verification (store in debug mode) limits are not compared.
bool compare_limits(validator* store, const analog_limits& limits, const analog_limits& other,
                    const unit* object);

// The enabled limits in code order as (value, code key); the scale's low end as "Low limit"
// first when neither LL nor L is enabled, its high end as "High limit" last when neither H
// nor HH is.
std::vector<limit_level> limit_levels(const analog_limits& limits, float low, float high);

// The bit of a limit code in the mask argument of an ASK_LIM block.
std::uint32_t ask_lim_bit(std::uint32_t code);

// The limit rules both analog kinds share, texts in context "analog_output": each enabled
// limit inside the scale, the enabled limits strictly ascending in code order, and the table
// cell of a limit set by hand existing among the configuration's tables.
void check_limits(validator& store, const unit& object, const analog_limits& limits, float low,
                  float high);

// The hysteresis rules both analog kinds share: the width inside the scale interval, then,
// only when that holds, inside every interval between neighbouring limit levels.
void check_hysteresis(validator& store, const unit& object, const analog_limits& limits,
                      float low, float high, bool hyster, float hyster_value);
