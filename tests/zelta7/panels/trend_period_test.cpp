/*
 * Checks the trend period table: it has eight rows, row 0 is the default, each row gives its key,
 * caption and fields, find_key looks a key up, and a value outside the table falls back to row 0.
 */
#include "zelta7/panels/trend_period.h"

#include <gtest/gtest.h>

TEST(trend_period, rows_and_default)
{
    const auto& rows = trend_period_definition::values();
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(trend_period().key(), "500ms");
    EXPECT_EQ(trend_period(6).caption(), "60 s");
    EXPECT_EQ(trend_period(7).definition().seconds, 300.0);
    EXPECT_EQ(trend_period(2).definition().a, 7u);
    EXPECT_EQ(trend_period(2).definition().c, 5u);
    EXPECT_EQ(trend_period::find_key("5M").value, 7u);
    EXPECT_EQ(trend_period(99).value(), 0u); // a value the table lacks becomes the first row's
}
