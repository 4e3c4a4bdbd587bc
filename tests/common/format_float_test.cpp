// The number text of the reports follows the default locale, whatever it is.
#include "common/format_float.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace {

// saved_ is the default locale when the fixture is built; TearDown restores it so a test that
// changes the default cannot leak it into later tests.
class format_float_locale : public ::testing::Test {
protected:
    void TearDown() override { QLocale::setDefault(saved_); }

private:
    QLocale saved_;
};

} // namespace

TEST_F(format_float_locale, five_significant_digits_on_the_five_decimal_grid)
{
    // Russian uses a decimal comma, so each expected text shows the locale's separator.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {0.1234567f, "0,12346"},
        {12345.678f, "12346"},
        {1234.5f, "1234,5"},
        {-2.000004f, "-2"},
        {0.0f, "0"},
        {0.000004f, "0"},
        {0.000006f, "1e-05"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(format_float(c.value), c.text) << c.value;
}

TEST_F(format_float_locale, follows_the_default_locale_without_group_separators)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(format_float(0.1234567f), "0.12346");
    EXPECT_EQ(format_float(12345.678f), "12346");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // German would group thousands as 1.234,5; the text has no group separator.
    EXPECT_EQ(format_float(1234.5f), "1234,5");
}
