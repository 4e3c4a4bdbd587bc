/*
 * Table-driven tests for win_stoi and win_stoul. Each row gives input text, a base and the
 * expected outcome. check runs the parser and, on success, compares the value and the stop index;
 * on failure it compares the exception type and its exact message. A sentinel index shows that a
 * call which throws leaves the caller's index untouched.
 */
#include "common/std_numbers.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

// Picks which branch of check a row must land in; only ok rows have their value and end compared.
enum outcome { ok, invalid, range };

template <class F>
void check(F parse, const char* kind, const char* text, int base, outcome expected,
           long long value, std::size_t end)
{
    // No row expects 12345 as its end, so a failing call that still wrote the index is caught by
    // the catch branches.
    std::size_t idx = 12345;
    try {
        const long long got = parse(std::string(text), &idx, base);
        // Reaching this line means parse returned, so a row expecting invalid or range fails here.
        EXPECT_EQ(expected, ok) << kind << " '" << text << "'";
        EXPECT_EQ(got, value) << kind << " '" << text << "'";
        EXPECT_EQ(idx, end) << kind << " '" << text << "'";
    } catch (const std::invalid_argument& e) {
        EXPECT_EQ(expected, invalid) << kind << " '" << text << "'";
        // The message is built from kind, so kind "stoi" expects "invalid stoi argument".
        EXPECT_EQ(std::string(e.what()), std::string("invalid ") + kind + " argument");
        EXPECT_EQ(idx, 12345u);
    } catch (const std::out_of_range& e) {
        EXPECT_EQ(expected, range) << kind << " '" << text << "'";
        EXPECT_EQ(std::string(e.what()), std::string(kind) + " argument out of range");
        EXPECT_EQ(idx, 12345u);
    }
}

// Failing rows put 0 in value and end because those fields are never compared for them.
struct number_case {
    const char* text;
    int base;
    outcome expected;
    long long value;
    std::size_t end;
};

} // namespace

TEST(std_numbers, win_stoi_table)
{
    // "  \t\n-42xyz" skips the leading whitespace and stops at 'x', giving -42 at index 7. With
    // base 0 the prefix picks the base: "017" reads as octal 15 and "0x1F" as hex 31. "0xg" in
    // base 16 reads only the "0" and stops at index 1.
    const number_case cases[] = {
        {"8835", 10, ok, 8835, 4},
        {"  \t\n-42xyz", 10, ok, -42, 7},
        {"+7", 10, ok, 7, 2},
        {"007", 10, ok, 7, 3},
        {"2147483647", 10, ok, 2147483647, 10},
        {"-2147483648", 10, ok, -2147483648LL, 11},
        {"2147483648", 10, range, 0, 0},
        {"-2147483649", 10, range, 0, 0},
        {"99999999999999999999999", 10, range, 0, 0},
        {"x", 10, invalid, 0, 0},
        {"", 10, invalid, 0, 0},
        {"   ", 10, invalid, 0, 0},
        {"-", 10, invalid, 0, 0},
        {"+-1", 10, invalid, 0, 0},
        {"1.5", 10, ok, 1, 1},
        {"ff", 16, ok, 255, 2},
        {"0x1F", 16, ok, 31, 4},
        {"0xg", 16, ok, 0, 1},
        {"0x1F", 0, ok, 31, 4},
        {"017", 0, ok, 15, 3},
        {"19", 0, ok, 19, 2},
        {"101", 2, ok, 5, 3},
        {"z", 36, ok, 35, 1},
        {"12", 1, invalid, 0, 0},
        {"12", 37, invalid, 0, 0},
    };
    for (const number_case& c : cases)
        check([](const std::string& t, std::size_t* i, int b) { return win_stoi(t, i, b); },
              "stoi", c.text, c.base, c.expected, c.value, c.end);
    // Calls with no index pointer and the default base.
    EXPECT_EQ(win_stoi("12"), 12);
}

TEST(std_numbers, win_stoul_table)
{
    // "-1" is expected to wrap to 4294967295 and "-4294967295" to 1. "-4294967296" is out of range
    // because its magnitude does not fit in 32 bits.
    const number_case cases[] = {
        {"4294967295", 10, ok, 4294967295LL, 10},
        {"4294967296", 10, range, 0, 0},
        {"-1", 10, ok, 4294967295LL, 2},
        {"-4294967295", 10, ok, 1, 11},
        {"-4294967296", 10, range, 0, 0},
        {"99999999999", 10, range, 0, 0},
        {" 12ab", 10, ok, 12, 3},
        {"FFFFFFFF", 16, ok, 4294967295LL, 8},
        {"0xFFFFFFFF", 16, ok, 4294967295LL, 10},
        {"100000000", 16, range, 0, 0},
        {"xyz", 16, invalid, 0, 0},
        {"", 10, invalid, 0, 0},
        {"#ff", 16, invalid, 0, 0},
    };
    for (const number_case& c : cases)
        check([](const std::string& t, std::size_t* i, int b) { return win_stoul(t, i, b); },
              "stoul", c.text, c.base, c.expected, c.value, c.end);
    EXPECT_EQ(win_stoul("12"), 12u);
}
