/*
 * Parses 32-bit integers in two steps. scan reads the white space, sign, prefix and digits into a
 * 64-bit magnitude with an overflow flag. win_stoi and win_stoul then apply their own range limits
 * and error texts to that one result. *idx is written only when a number is returned.
 */
#include "common/std_numbers.h"

#include <stdexcept>

namespace {

struct parsed {
    bool ok = false;        // at least one digit
    bool negative = false;
    bool overflow = false;  // the magnitude went past 64 bits
    std::uint64_t magnitude = 0;
    std::size_t end = 0;    // the position after the last character used
};

bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int digit_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    // This is above any base up to 36, so any byte that is not a letter or digit stops the digit
    // loop.
    return 99;
}

// The scan of strtol/strtoul, without their range decisions.
parsed scan(const std::string& text, int base)
{
    parsed r;
    if (base != 0 && (base < 2 || base > 36))
        return r;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && is_space(text[i]))
        ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        r.negative = text[i] == '-';
        ++i;
    }
    // The prefix counts only when a hex digit follows, so "0x" alone or "0xg" scans as the single
    // digit 0 and stops at the x.
    const bool hex_prefix = i + 2 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')
                            && digit_value(text[i + 2]) < 16;
    if (base == 0)
        base = hex_prefix ? 16 : (i < n && text[i] == '0') ? 8 : 10;
    if (base == 16 && hex_prefix)
        i += 2;
    const std::uint64_t limit = UINT64_MAX / static_cast<std::uint64_t>(base);
    for (; i < n; ++i) {
        const int d = digit_value(text[i]);
        if (d >= base)
            break;
        r.ok = true;
        // With base 10 the limit is 1844674407370955161, and at that magnitude only a final digit
        // up to 5 still fits below UINT64_MAX. Past that point the magnitude is kept and the loop
        // goes on, so end still lands after the last digit.
        if (r.magnitude > limit
            || r.magnitude * base > UINT64_MAX - static_cast<std::uint64_t>(d))
            r.overflow = true;
        else
            r.magnitude = r.magnitude * base + static_cast<std::uint64_t>(d);
        r.end = i + 1;
    }
    return r;
}

} // namespace

std::int32_t win_stoi(const std::string& text, std::size_t* idx, int base)
{
    const parsed r = scan(text, base);
    if (!r.ok)
        throw std::invalid_argument("invalid stoi argument");
    // The negative side allows one more, so "-2147483648" is accepted and the cast below gives
    // INT32_MIN.
    const std::uint64_t limit = r.negative ? 2147483648ull : 2147483647ull;
    if (r.overflow || r.magnitude > limit)
        throw std::out_of_range("stoi argument out of range");
    if (idx != nullptr)
        *idx = r.end;
    return r.negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(r.magnitude))
                      : static_cast<std::int32_t>(r.magnitude);
}

std::uint32_t win_stoul(const std::string& text, std::size_t* idx, int base)
{
    const parsed r = scan(text, base);
    if (!r.ok)
        throw std::invalid_argument("invalid stoul argument");
    if (r.overflow || r.magnitude > 0xFFFFFFFFull)
        throw std::out_of_range("stoul argument out of range");
    if (idx != nullptr)
        *idx = r.end;
    const std::uint32_t m = static_cast<std::uint32_t>(r.magnitude);
    return r.negative ? static_cast<std::uint32_t>(0u - m) : m;
}
