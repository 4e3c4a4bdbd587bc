/*
 * Text helpers for the project file: a lenient hexadecimal parser that throws the strtoul-style
 * exceptions, a bounded count of named children, 16-bit colours stored as hex, and floats written
 * in their shortest exact form.
 */
#include "zelta7/program_storage.h"

#include "common/exception.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace {

int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

// Takes leading blanks, an optional sign, an optional 0x and then hex digits up to the first
// non-digit; any trailing text is ignored. A minus wraps modulo 2^32, so "-1" gives 0xFFFFFFFF.
std::uint32_t parse_hex_word(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // "0x" counts as a prefix only when a digit follows; otherwise the 0 is the number.
    if (i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')
        && hex_digit(text[i + 2]) >= 0)
        i += 2;
    if (i >= text.size() || hex_digit(text[i]) < 0)
        THROW_LOGGED(std::invalid_argument("invalid stoul argument"));
    std::uint64_t value = 0;
    bool overflow = false;
    for (; i < text.size() && hex_digit(text[i]) >= 0; ++i) {
        value = value * 16 + static_cast<std::uint64_t>(hex_digit(text[i]));
        // Once the flag is set the loop keeps consuming digits; nine significant hex digits, as in
        // "100000000", then throw out_of_range.
        if (value > 0xFFFFFFFFull)
            overflow = true;
    }
    if (overflow)
        THROW_LOGGED(std::out_of_range("stoul argument out of range"));
    const std::uint32_t v = static_cast<std::uint32_t>(value);
    return negative ? static_cast<std::uint32_t>(0u - v) : v;
}

namespace s11n {

// Scanning stops once limit matches are found, so the result is never more than limit, and 0 when
// limit is 0.
std::size_t count_children(const storage& node, const std::string& key, std::size_t limit)
{
    std::size_t n = 0;
    for (const storage& child : node) {
        if (n >= limit)
            break;
        if (child.name() == key)
            ++n;
    }
    return n;
}

void put_color565(storage& node, const std::string& key, std::uint16_t colour)
{
    char text[12];
    std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(colour));
    node.put(key, std::string(text), true);
}

bool get_color565(const storage& node, const std::string& key, std::uint16_t& colour)
{
    storage::const_iterator it;
    if (!node.find(key, false, it))
        return false;
    // Bits above 16 are dropped: "12345" gives 0x2345.
    colour = static_cast<std::uint16_t>(parse_hex_word(it->value()) & 0xFFFF);
    return true;
}

void put_exact(storage& node, const std::string& key, float value)
{
    // The shortest text that reads back as the same float.
    char text[32];
    // Tries 6 to 9 significant digits and keeps the first that reads back equal. 0.1f gives "0.1"
    // at 6 digits, and 9 digits always round-trip a float.
    for (int digits = 6; digits <= 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
        if (std::strtof(text, nullptr) == value)
            break;
    }
    // printf follows the C locale's decimal point; the file always has a point.
    for (char* p = text; *p; ++p)
        if (*p == ',')
            *p = '.';
    node.put(key, std::string(text), true);
}

} // namespace s11n
