// The text forms of numbers in project files are fixed by the files already written: the
// real-number form must stay exactly what a default-formatted stream writes, and the casts
// must accept exactly what Boost's conversion accepts, with the same values.
#include "common/basic_real.h"
#include "common/s11n.h"

#include <gtest/gtest.h>

#include <boost/lexical_cast.hpp>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <locale>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using s11n::storage;

namespace {

// The reference form: the value rounded by basic_real<float, 5>::round, then written by a
// default-formatted stream in the classic locale, so a point and six significant digits whatever
// the global locale is.
std::string stream_form(float value)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << basic_real<float, 5>::round(value);
    return out.str();
}

// A text that lexical_cast refuses gives nullopt, so refusals compare equal to cast_error refusals
// in cast_value.
template <class T>
std::optional<T> boost_value(const std::string& text)
{
    try {
        return boost::lexical_cast<T>(text);
    } catch (const boost::bad_lexical_cast&) {
        return std::nullopt;
    }
}

template <class T, class Cast>
std::optional<T> cast_value(const std::string& text, Cast cast)
{
    // Wraps the text as the value of a parentless node named n, which is what each storage cast
    // reads.
    storage node(nullptr, "n", text);
    try {
        return cast(node);
    } catch (const storage::cast_error&) {
        return std::nullopt;
    }
}

// Texts at the edges of every form, and random ones of the forms files hold.
std::vector<std::string> texts()
{
    std::vector<std::string> out = {
        "", "0", "1", "-1", "+1", "-0", "+0", "00", "01", "-01", "+-1", "--1", "+", "-", ".", "-.", ".5",
        "5.", "-.5", "+.5", "1.5", "-1.5", "1e5", "1E5", "1e+5", "1e-5", "1e", "1e+", "e5", "1.5e",
        "1.e5", ".e5", "1..5", "1.5.2", " 1", "1 ", "0x10", "inf", "-inf", "nan", "INF", "infinity",
        "1e308", "1e309", "-1e309", "1e-320", "1e-400", "4.9e-324", "2.2250738585072014e-308",
        "9223372036854775807", "9223372036854775808", "-9223372036854775808", "-9223372036854775809",
        "18446744073709551615", "18446744073709551616", "-18446744073709551615", "-18446744073709551616",
        "0000000000000000000000001", "123456789012345678901234567890", "0.1e-1", "1,5", "12a", "٣",
        "0.30000000000000004", "3.4028235e38", "3.4028236e38", "1.17549435e-38",
    };
    // A fixed seed keeps the generated texts the same on every run, so a failure can be repeated.
    std::mt19937_64 random(11);
    for (int i = 0; i < 3000; ++i) {
        switch (i % 3) {
        // Shifting by 0 to 63 bits spreads the integers over every magnitude up to 64 bits.
        case 0: out.push_back(std::to_string(static_cast<std::int64_t>(random()) >> (random() % 64))); break;
        // The project's own real form of thousands-scale values scaled by 2^-20 to 2^19, as files
        // hold them.
        case 1: out.push_back(basic_real<float, 5>(std::ldexp(static_cast<float>(random() % 2000000) - 1e6f, static_cast<int>(random() % 40) - 20)).to_string()); break;
        default: {
            char text[64];
            // Between 1 and 17 significant digits of doubles scaled by 2^-100 to 2^99, reaching
            // past what a float holds.
            std::snprintf(text, sizeof text, "%.*g", static_cast<int>(random() % 17) + 1,
                          std::ldexp(static_cast<double>(random() % 100000) - 5e4, static_cast<int>(random() % 200) - 100));
            out.push_back(text);
        }
        }
    }
    return out;
}

} // namespace

TEST(number_forms, real_text_is_the_stream_form)
{
    std::mt19937 random(5);
    std::vector<float> values = {0.0f, -0.0f, 1e-5f, 4e-6f, 6e-6f, 1.5e6f, 999999.5f, 1e38f, -1e38f,
                                 std::numeric_limits<float>::max(), std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::denorm_min()};
    for (int i = 0; i < 20000; ++i) {
        // Random bit patterns reach denormals, infinities and the largest exponents that decimal
        // inputs miss.
        std::uint32_t bits = static_cast<std::uint32_t>(random());
        float f;
        std::memcpy(&f, &bits, sizeof f);
        if (!std::isnan(f))
            values.push_back(f);
        values.push_back(static_cast<float>(static_cast<int>(random() % 2000001) - 1000000) / 1000.0f);
    }
    for (float f : values) {
        const std::string got = basic_real<float, 5>(f).to_string();
        // ASSERT stops at the first mismatch instead of reporting thousands.
        ASSERT_EQ(got, stream_form(f)) << f;
    }
}

TEST(number_forms, casts_accept_what_the_conversion_accepts)
{
    for (const std::string& text : texts()) {
        EXPECT_EQ(cast_value<bool>(text, storage::bool_cast), boost_value<bool>(text)) << text;
        EXPECT_EQ(cast_value<std::int64_t>(text, storage::int_cast), boost_value<std::int64_t>(text)) << text;
        EXPECT_EQ(cast_value<std::uint64_t>(text, storage::uint_cast), boost_value<std::uint64_t>(text)) << text;
        // float_cast takes a decimal comma where lexical_cast does not, so its reference reads the
        // text with the first comma turned into a point: 1,5 must read as 1.5.
        std::string point = text;
        const auto comma = point.find(',');
        if (comma != std::string::npos)
            point[comma] = '.';
        const std::optional<double> want = boost_value<double>(point);
        const std::optional<double> got = cast_value<double>(text, storage::float_cast);
        // Presence is compared first; only when both hold a value are their bytes compared.
        ASSERT_EQ(got.has_value(), want.has_value()) << text;
        if (got && !std::isnan(*got)) {
            // Comparing bytes rather than values tells -0 from 0 and catches values off by one
            // unit in the last place.
            EXPECT_EQ(std::memcmp(&*got, &*want, sizeof(double)), 0) << text << " " << *got << " " << *want;
        }
    }
}
