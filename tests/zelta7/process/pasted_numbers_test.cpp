// Numbers pasted into a value table: parts split at blanks, either decimal point whatever the
// locale, and one part that is no number refusing the whole text.
#include "zelta7/process/pasted_numbers.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

namespace {

TEST(pasted_numbers, both_decimal_points_and_no_part_that_is_no_number)
{
    const struct {
        const char* text;
        std::vector<float> values;
        const char* refused;
    } cases[] = {
        { "1 2,5 3.25", { 1.0f, 2.5f, 3.25f }, nullptr },
        { "  -4\n\t1e2\r\n+7  ", { -4.0f, 100.0f, 7.0f }, nullptr },
        { "", {}, nullptr },
        { " \t\n", {}, nullptr },
        { "1 x 3", {}, "x" },
        { "1,2,3", {}, "1,2,3" },
        { "2,5e", {}, "2,5e" },
        { "inf", {}, "inf" },
        { "nan", {}, "nan" },
        { "1e39", {}, "1e39" },
        { "--1", {}, "--1" },
    };
    // The process locale decides nothing: a comma locale where one is installed, then C.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    for (const char* locale : { "ru_RU.UTF-8", "C" }) {
        std::setlocale(LC_NUMERIC, locale);
        for (const auto& c : cases) {
            const pasted_numbers p = parse_pasted_numbers(c.text);
            EXPECT_EQ(p.values, c.values) << c.text;
            ASSERT_EQ(p.refused.has_value(), c.refused != nullptr) << c.text;
            if (c.refused != nullptr) {
                EXPECT_EQ(*p.refused, c.refused);
            }
        }
    }
    std::setlocale(LC_NUMERIC, saved.c_str());
}

} // namespace
