/*
 * Fills the validator's message deque. add records one message per false condition. check and
 * scope::check route a scope's text through add, adding the scope's prefix. unique drops repeats
 * once checking is done. debug_guard ties debug_mode to a stack lifetime, and check_range compares
 * a value and its bounds on the same five-decimal grid.
 */
#include "common/validator.h"

#include "common/float_equal.h"

#include "common/translation.h"

#include <boost/format.hpp>


std::size_t validator::error_count() const
{
    return count_errors(messages.begin(), messages.end());
}

std::size_t validator::warning_count() const
{
    return count_warnings(messages.begin(), messages.end());
}

bool validator::add(bool ok, const std::string& text, const unit* object, int field, int kind,
                    const std::string& symbol)
{
    // A passing condition records nothing and returns at once, so callers can chain checks and
    // still use the result.
    if (ok)
        return true;
    validator_message m;
    m.kind = static_cast<std::uint32_t>(kind);
    m.text = text;
    m.object = object;
    // The listed name is taken when the message is recorded; a null object gives an empty source
    // instead of a call.
    m.source = object ? validator_source_name(*object) : std::string();
    m.field = field;
    m.symbol = symbol;
    messages.push_back(std::move(m));
    return false;
}

void validator::unique()
{
    // Pairwise comparison against every kept message costs up to about 12 million comparisons at
    // 4999 messages, so larger stores keep their repeats.
    if (messages.size() >= unique_limit)
        return;
    messages_type kept;
    // Equality ignores source and symbol, so each kept message carries the first occurrence's
    // values of those two fields.
    for (validator_message& m : messages) {
        bool repeat = false;
        for (const validator_message& k : kept)
            if (k == m) {
                repeat = true;
                break;
            }
        if (!repeat)
            kept.push_back(std::move(m));
    }
    messages.swap(kept);
}

bool validator::check(const scope& s, bool ok, const std::string& text)
{
    if (!s.store)
        return ok;
    // Example: prefix "Input 3" and text "bad range" give "Input 3: bad range"; an empty prefix
    // leaves the text as it is.
    const std::string message =
        s.prefix.empty() ? text : (boost::format("%s: %s") % s.prefix % text).str();
    // Scope checks carry no field (-1) and are always errors.
    return s.store->add(ok, message, s.object, -1, error);
}

bool validator::scope::check(bool ok, const std::string& text) const
{
    return validator::check(*this, ok, text);
}

validator::debug_guard::debug_guard(validator& store, bool on) : store_(&store)
{
    // Only a guard built with on true sets the flag, but every guard clears it on destruction,
    // even a mode set before the guard existed.
    if (on)
        store_->debug_mode = true;
}

validator::debug_guard::~debug_guard() { store_->debug_mode = false; }

bool validator::check_range(const std::pair<float, float>& range, const unit* object, float value,
                            const std::string& name, int field)
{
    // Snapping value and bounds to the same grid means tiny single-precision differences on the
    // grid's scale do not fail a value lying on a bound.
    const float v = five_decimal_grid(value);
    const bool ok = v - five_decimal_grid(range.first) >= 0.0f && five_decimal_grid(range.second) - v >= 0.0f;
    if (ok)
        return true;
    // The bounds are printed with one decimal, so a failure close to a bound can show a range that
    // seems to contain the value.
    const std::string text = (boost::format(tr_utf8("validator", "%s must be in [%0.1f .. %0.1f]")) % name
                              % range.first % range.second)
                                 .str();
    return add(false, text, object, field, error);
}
