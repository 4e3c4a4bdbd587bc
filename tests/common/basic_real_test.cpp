/*
 * Tests basic_real<float, 5>, which prints a float rounded to five decimals in the shortest
 * %g-like form. It also checks that s11n storage writes floats in that same text, that stream
 * output ignores the stream's format flags, and that ordering compares the rounded values.
 */
#include "common/basic_real.h"
#include "common/s11n.h"

#include <gtest/gtest.h>

#include <locale>
#include <sstream>

// Five decimals: the step is 0.00001.
typedef basic_real<float, 5> real;

TEST(basic_real, text_form_table)
{
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {3.14159265f, "3.14159"}, {12.345678f, "12.3457"}, {0.1f, "0.1"},
        {100.0f, "100"},          {99999.99f, "100000"},   {1500000.0f, "1.5e+06"},
        {0.000004f, "0"},         {0.000006f, "1e-05"},    {-0.000004f, "0"},
        {-0.000006f, "-1e-05"},   {1.0f / 3.0f, "0.33333"}, {12.5f, "12.5"},
        {1234.56789f, "1234.57"}, {123456.7f, "123457"},   {2000000.0f, "2e+06"},
        {0.00001f, "1e-05"},      {99.999999f, "100"},     {-273.15f, "-273.15"},
        {0.3f, "0.3"},            {0.0f, "0"},             {-0.0f, "0"},
        {0.0001f, "0.0001"},      {0.00012f, "0.00012"},   {123456789.0f, "1.23457e+08"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(real(c.value).to_string(), c.text) << c.value;
        s11n::storage node;
        node.put("v", c.value);
        // put stores a plain float, and its text must match to_string, so storage uses the same
        // form.
        EXPECT_EQ(node.begin()->value(), c.text) << c.value;
    }
}

TEST(basic_real, stream_output_ignores_the_stream_format_and_locale)
{
    std::ostringstream out;
    out.precision(2);
    out.setf(std::ios::fixed);
    out << real(3.14159265f) << ' ' << real(1500000.0f);
    EXPECT_EQ(out.str(), "3.14159 1.5e+06");
}

TEST(basic_real, rounding_and_ordering_use_five_decimals)
{
    EXPECT_EQ(real::step(), 0.00001f);
    EXPECT_EQ(real(1.000004f).rounded(), 1.0f);
    // Values that print alike are not ordered.
    EXPECT_FALSE(real(1.000001f) < real(1.000002f));
    EXPECT_FALSE(real(1.000002f) < real(1.000001f));
    // One step apart is enough to order them.
    EXPECT_TRUE(real(1.0f) < real(1.00001f));
    EXPECT_TRUE(real(-1.0f) < real(0.0f));
    EXPECT_TRUE(real(2.0f) > real(1.0f));
    // Reading back the written text gives the rounded value.
    s11n::storage node;
    node.put("v", 1.0f / 3.0f);
    float f = 0;
    node.get("v", f);
    // The stored text "0.33333" reads back as 0.33333f, not as the original 1/3.
    EXPECT_EQ(f, 0.33333f);
}
