#include "common/float_equal.h"

#include <gtest/gtest.h>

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
    const pair_case cases[] = {
        {inf, inf, true},   {-inf, -inf, true}, {inf, -inf, false}, {inf, max, false},
        {inf, 0.0f, false}, {nan, nan, true},   {nan, 0.0f, false}, {nan, 1.0f, false},
        {nan, inf, false},  {-nan, nan, true},  {max, max, true},   {max, -max, false},
        {tiny, tiny, true}, {tiny, 0.0f, false}, {-tiny, tiny, false}};
    for (const pair_case& c : cases) {
        EXPECT_EQ(float_equal(c.a, c.b), c.equal) << c.a << " " << c.b;
        EXPECT_EQ(float_equal(c.b, c.a), c.equal) << c.b << " " << c.a;
    }
}

TEST(round_to_step, rounds_half_up)
{
    EXPECT_FLOAT_EQ(round_to_step(0.1234567f, 1.0f / 100000), 0.12346f);
    EXPECT_EQ(round_to_step(-2.000004f, 1.0f / 100000), -2.0f);
    EXPECT_EQ(round_to_step(2.5f, 1.0f), 3.0f);
    EXPECT_EQ(round_to_step(-2.5f, 1.0f), -2.0f);
    EXPECT_EQ(round_to_step(7.0f, 0.5f), 7.0f);
}

} // namespace
