/*
 * Checks the conversion between code page 1251 bytes and UTF-16 units in both directions. A table
 * of fixed pairs comes first, then a full sweep: every byte must round-trip, and exactly 256
 * UTF-16 units may map back to a byte.
 */
#include "platform/code_page.h"

#include <gtest/gtest.h>

namespace {

TEST(code_page, windows_1251_table)
{
    // Each pair is checked both ways: the byte must give the unit, and the unit must give the same
    // byte back.
    const struct {
        unsigned byte;
        char16_t unit;
    } pairs[] = {
        {0x00, 0x0000}, {0x41, 0x0041}, {0x7F, 0x007F}, {0x80, 0x0402}, {0x88, 0x20AC},
        {0x98, 0x0098}, {0x99, 0x2122}, {0xA0, 0x00A0}, {0xA8, 0x0401}, {0xB0, 0x00B0},
        {0xB2, 0x0406}, {0xB3, 0x0456}, {0xB8, 0x0451}, {0xB9, 0x2116}, {0xBF, 0x0457},
        {0xC0, 0x0410}, {0xDF, 0x042F}, {0xE0, 0x0430}, {0xFF, 0x044F},
    };
    for (const auto& p : pairs) {
        EXPECT_EQ(platform::cp1251_to_utf16(static_cast<unsigned char>(p.byte)), p.unit) << p.byte;
        unsigned char b = 0;
        ASSERT_TRUE(platform::utf16_to_cp1251(p.unit, b)) << p.byte;
        EXPECT_EQ(b, p.byte);
    }
}

TEST(code_page, every_byte_round_trips_and_nothing_else_maps)
{
    for (unsigned b = 0; b < 256; ++b) {
        unsigned char back = 0;
        ASSERT_TRUE(platform::utf16_to_cp1251(platform::cp1251_to_utf16(static_cast<unsigned char>(b)), back));
        EXPECT_EQ(back, b);
    }
    int mapped = 0;
    for (unsigned u = 0; u <= 0xFFFF; ++u) {
        // The 0x55 start value shows that a failed conversion leaves the output byte untouched.
        unsigned char b = 0x55;
        if (platform::utf16_to_cp1251(static_cast<char16_t>(u), b))
            ++mapped;
        else
            EXPECT_EQ(b, 0x55) << "left untouched";
    }
    // With every byte round-tripping, exactly 256 mapped units means the mapping is one to one.
    EXPECT_EQ(mapped, 256);
    unsigned char b = 0;
    EXPECT_FALSE(platform::utf16_to_cp1251(0x00E9, b)); // é
    EXPECT_FALSE(platform::utf16_to_cp1251(0x00B2, b)); // superscript two
    EXPECT_FALSE(platform::utf16_to_cp1251(0xD83D, b));
}

} // namespace
