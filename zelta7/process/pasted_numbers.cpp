/*
 * Turns pasted text into floats: parse_pasted_numbers walks the text, cuts out each part between
 * runs of blanks and hands it to number, which gives either its value or nothing. The first part
 * that gives nothing empties what was read, is kept as refused and ends the walk.
 */
#include "zelta7/process/pasted_numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

bool blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Example: "-1,5" becomes "-1.5" and reads as -1.5, and "+2" drops its sign first, since
// from_chars takes no plus. "1,000.5" turns into "1.000.5" and so stops early, and "1e39" is
// beyond float range, so both are refused.
std::optional<float> number(const std::string& part)
{
    std::string text = part;
    std::replace(text.begin(), text.end(), ',', '.');
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (first != last && *first == '+')
        ++first;
    double value = 0.0;
    // from_chars reads the C form whatever the locale; the whole part must be the number.
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last || !std::isfinite(value)
        || std::abs(value) > static_cast<double>(std::numeric_limits<float>::max()))
        return std::nullopt;
    return static_cast<float>(value);
}

} // namespace

pasted_numbers parse_pasted_numbers(const std::string& text)
{
    pasted_numbers result;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && blank(text[i]))
            ++i;
        const std::size_t start = i;
        while (i < text.size() && !blank(text[i]))
            ++i;
        // Only trailing blanks lead here, so an empty or all-blank text gives no values and no
        // refusal.
        if (start == i)
            break;
        const std::string part = text.substr(start, i - start);
        const std::optional<float> v = number(part);
        if (!v) {
            result.values.clear();
            result.refused = part;
            return result;
        }
        result.values.push_back(*v);
    }
    return result;
}
