// The low/high range of an analog value: analog channels, regulators, trends, panels and the
// block history all carry one.
//
// Both ends are reals of five decimals. Ranges compare to five significant digits, so a range
// read back from a device equals the configured one although the device keeps single floats;
// the validity rule compares the ends rounded to five decimals.
#pragma once

#include "common/basic_real.h"

#include <ostream>
#include <string>

namespace s11n {
class storage;
}
class unit;
class validator;

struct scale {
    basic_real<float, 5> low;
    basic_real<float, 5> high;

    // "low", then "high".
    void save(s11n::storage& node) const;
    // Both keys are required (no_child); a text that is not a number is the storage's cast
    // error. On failure the range is left as it was.
    void load(const s11n::storage& node);

    // "Low" and "High" for the ends that differ, as messages about object when there is a
    // store. True when both ends agree.
    bool compare(validator* store, const scale& other, const unit* object) const;
    bool equals(const scale& other) const { return compare(nullptr, other, nullptr); }

    // An error about object unless low < high after rounding both to five decimals.
    bool validate(const unit& object, validator& store, const std::string& name) const;

    // "[low .. high]", each end in its five-decimal text form.
    std::string to_string() const;
};

std::ostream& operator<<(std::ostream& out, const scale& s);
