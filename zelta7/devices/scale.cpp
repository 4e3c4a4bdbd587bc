/*
 * Writes, reads, compares, checks and prints a range's two ends. load reads into a copy and
 * assigns it only after both reads succeed.
 */
#include "zelta7/devices/scale.h"

#include "common/float_equal.h"
#include "common/s11n.h"
#include "common/translation.h"
#include "common/validator.h"

void scale::save(s11n::storage& node) const
{
    node.put("low", low);
    node.put("high", high);
}

void scale::load(const s11n::storage& node)
{
    scale loaded(*this);
    node.get("low", loaded.low, true);
    node.get("high", loaded.high, true);
    *this = loaded;
}

bool scale::compare(validator* store, const scale& other, const unit* object) const
{
    const validator::scope s(store, object);
    // Both checks run before the results are combined, so a store gets a message for each end that
    // differs.
    const bool low_ok = s.check(float_equal(low, other.low), tr_utf8("scale", "Low"));
    const bool high_ok = s.check(float_equal(high, other.high), tr_utf8("scale", "High"));
    return low_ok && high_ok;
}

bool scale::validate(const unit& object, validator& store, const std::string& name) const
{
    // On failure, exactly one error holding the range text goes to the store.
    const bool ok = low < high;
    if (!ok)
        store.add(false, tr_format("validator", "%s low value must be less high %s", name, to_string()),
                  &object, 0, validator::error);
    return ok;
}

std::string scale::to_string() const
{
    return "[" + low.to_string() + " .. " + high.to_string() + "]";
}

std::ostream& operator<<(std::ostream& out, const scale& s)
{
    return out << s.to_string();
}
