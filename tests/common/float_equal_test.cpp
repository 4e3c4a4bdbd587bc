/*
 * Tests float_equal and round_to_step. float_equal treats two floats as equal when they round to
 * the same multiple of a step of 10^(e-5), where e is log10 of the larger magnitude truncated
 * toward zero. written_out spells that comparison out operation by operation, each in the
 * precision it uses. The later tests require float_equal to agree with it pair for pair, including
 * at the half-step edges where float and double rounding part ways. Infinities, NaN and denormals
 * are checked on their own.
 */
#include "common/float_equal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

TEST(float_equal, five_significant_digits)
{
    struct pair_case {
        float a, b;
        bool equal;
    };
    const pair_case cases[] = {
        {0.0f, 0.0f, true},          {0.0f, -0.0f, true},          {1.000001f, 1.000004f, true},
        {1.00001f, 1.00002f, false}, {123456.7f, 123456.6f, true}, {123456.0f, 123458.0f, false},
        {-2.5f, -2.5000001f, true},  {-2.5f, 2.5f, false},         {1.2345e-5f, 1.2346e-5f, false},
        {1e-30f, 0.0f, false},       {99999.99f, 100000.0f, true}};
    for (const pair_case& c : cases) {
        EXPECT_EQ(float_equal(c.a, c.b), c.equal) << c.a << " " << c.b;
        // Each pair is also checked swapped, since the step comes from the larger magnitude and
        // must not depend on argument order.
        EXPECT_EQ(float_equal(c.b, c.a), c.equal) << c.b << " " << c.a;
    }
}

TEST(float_equal, values_without_a_digit_count)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float max = std::numeric_limits<float>::max();
    const float tiny = std::numeric_limits<float>::denorm_min();
    struct pair_case {
        float a, b;
        bool equal;
    };
    // NaN equals NaN here, unlike operator==; an infinity equals only an infinity of its own sign.
    const pair_case cases[] = {
        {inf, inf, true},   {-inf, -inf, true}, {inf, -inf, false}, {inf, max, false},
        {inf, 0.0f, false}, {nan, nan, true},   {nan, 0.0f, false}, {nan, 1.0f, false},
        {nan, inf, false},  {-nan, nan, true},  {max, max, true},   {max, -max, false},
        // The digit step of a denormal underflows: it equals zero and its own sign's kind.
        {tiny, tiny, true}, {tiny, 0.0f, true}, {-tiny, tiny, false}};
    for (const pair_case& c : cases) {
        EXPECT_EQ(float_equal(c.a, c.b), c.equal) << c.a << " " << c.b;
        EXPECT_EQ(float_equal(c.b, c.a), c.equal) << c.b << " " << c.a;
    }
}

// The comparison's steps written out one by one, each in the precision it is done in.
bool written_out(float a, float b)
{
    const float m = std::max(std::fabs(a), std::fabs(b));
    // Catches both 0 and -0, before log10 of zero is taken.
    if (m == 0)
        return true;
    const double log_double = std::log10(static_cast<double>(m));
    // Rounding the logarithm to float can reach the next integer: for 99.9999924 log10 is about 2
    // - 3.3e-8, whose nearest float is 2, so e becomes 2 and the step is 0.001 rather than 0.0001.
    const float log_float = static_cast<float>(log_double);
    // The cast truncates toward zero, so magnitudes below one also get e = 0 or a negative e: 0.05
    // has log10 of about -1.3, giving e = -1, n = 6 and a step of 1e-6.
    const std::int32_t e = static_cast<std::int32_t>(log_float);
    const std::int32_t n = 5 - e;
    const double power_double = std::pow(10.0, n);
    const float power = static_cast<float>(power_double);
    // Trace for 1000 against 1000.004: e = 3, n = 2, step 0.01, quotients 100000 and 100000.4,
    // both round to 100000, so equal; 1000.01 gives 100001, so unequal.
    const float step = 1.0f / power;
    const float qa = a / step;
    const float qb = b / step;
    // floor(x + 0.5) rounds halves toward positive infinity, with the addition done in double: 1
    // against 1.000005 gives about 100000.5, which rounds to 100001 (unequal), while the negated
    // pair rounds to -100000 (equal).
    const float ra = static_cast<float>(std::floor(static_cast<double>(qa) + 0.5));
    const float rb = static_cast<float>(std::floor(static_cast<double>(qb) + 0.5));
    const float d = ra - rb;
    // Also true when d is NaN, as inf minus inf gives.
    return !(d < 0) && !(d > 0);
}

TEST(float_equal, examples_of_the_step_sizes)
{
    struct pair_case {
        float a, b;
        bool equal;
    };
    const pair_case cases[] = {
        {0.0f, 0.0f, true},           {1.0f, 1.000004f, true},      {1.0f, 1.00001f, false},
        {123.4561f, 123.4564f, true}, {123.4561f, 123.4566f, false}, {1000.0f, 1000.004f, true},
        {1000.0f, 1000.01f, false},   {0.0f, 0.0000001f, false},     {2000000.0f, 2000004.0f, true},
        {2000000.0f, 2000010.0f, false}, {0.05f, 0.0500004f, true},  {0.05f, 0.0500006f, false}};
    for (const pair_case& c : cases) {
        EXPECT_EQ(float_equal(c.a, c.b), c.equal) << c.a << " " << c.b;
        EXPECT_EQ(written_out(c.a, c.b), c.equal) << c.a << " " << c.b;
    }
}

// Around the half steps single and double precision part ways; the comparison takes the
// single-precision side. The last few pairs straddle a power of ten, where log10 rounded to a
// float reaches the next integer.
TEST(float_equal, half_step_edges_follow_the_steps)
{
    struct pair_case {
        float a, b;
        bool equal;
    };
    const pair_case cases[] = {
        {1000.0f, 1000.00494f, false},  {1000.0f, 1000.00488f, true},  {0.05f, 0.0500004999f, false},
        {3.3f, 3.30000496f, false},     {9.99999046f, 9.99998474f, true}, {9.99999046f, 10.0000496f, false},
        {99.9999924f, 99.9999847f, true}, {999.999939f, 999.999878f, true}, {9999.99902f, 9999.99805f, true},
        {1.0f, 1.000005f, false},       {1.0f, 0.999995f, true},       {-1.0f, -1.000005f, true}};
    for (const pair_case& c : cases) {
        EXPECT_EQ(written_out(c.a, c.b), c.equal) << c.a << " " << c.b;
        EXPECT_EQ(float_equal(c.a, c.b), c.equal) << c.a << " " << c.b;
        EXPECT_EQ(float_equal(c.b, c.a), written_out(c.b, c.a)) << c.b << " " << c.a;
    }
    // A sweep through the floats next to every half step of a few magnitudes.
    for (float a : {1.0f, 7.25f, 123.4561f, 1000.0f, 0.05f, 65535.0f, 2000000.0f}) {
        // The step here takes log10 in double without the float rounding; for these magnitudes it
        // lands on the same e.
        const float step = 1.0f / static_cast<float>(std::pow(10.0, 5 - static_cast<std::int32_t>(std::log10(a))));
        for (int k = 0; k < 4; ++k) {
            // Starts at the k-th half step above a, backs off 16 floats, then the inner loop walks
            // 32 floats upward across the half step.
            float b = a + step * (static_cast<float>(k) + 0.5f);
            for (int j = 0; j < 16; ++j)
                b = std::nextafter(b, 0.0f);
            for (int j = 0; j < 32; ++j, b = std::nextafter(b, 1e30f))
                EXPECT_EQ(float_equal(a, b), written_out(a, b)) << a << " " << b;
        }
    }
}

TEST(round_to_step, rounds_half_up)
{
    EXPECT_FLOAT_EQ(round_to_step(0.1234567f, 1.0f / 100000), 0.12346f);
    EXPECT_EQ(round_to_step(-2.000004f, 1.0f / 100000), -2.0f);
    EXPECT_EQ(round_to_step(2.5f, 1.0f), 3.0f);
    // Half up means toward positive infinity, so -2.5 becomes -2, not -3.
    EXPECT_EQ(round_to_step(-2.5f, 1.0f), -2.0f);
    EXPECT_EQ(round_to_step(7.0f, 0.5f), 7.0f);
}

} // namespace
