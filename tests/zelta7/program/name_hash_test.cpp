/*
 * Pins the values of name_hash and name_crc16 for fixed names and checks their case rules. The
 * table shows Latin case folded, two different names sharing one hash, a byte above 0x7F taken as
 * a signed char, and Cyrillic letters left unfolded. A second test grows a name byte by byte over
 * 300 steps and checks that each hash stays below 0x10000 and is unchanged when only A to Z are
 * lowercased. The CRC test checks fixed values, Latin case folding and Cyrillic case kept apart.
 */
#include "zelta7/program/name_hash.h"

#include <gtest/gtest.h>

namespace {

TEST(name_hash, known_keys)
{
    const struct {
        std::string name;
        std::uint32_t hash;
    } cases[] = {
        {"", 0},
        {"abc", 9390},
        {"ABC", 9390},
        {"aBc", 9390},
        {"A", 65},
        {"a", 65},
        {"_", 95},
        {"BLOCK1", 12965},
        {"block1", 12965},
        {"BLOCK2", 12964},
        {"SUB1", 54906},
        {"MF", 25072},
        {"ATA", 25072},
        {"\xC0", 32831},     // added as -64
        {"Бит", 38247},
        {"бит", 35039},      // Cyrillic case is not folded
    };
    for (const auto& c : cases)
        EXPECT_EQ(name_hash(c.name), c.hash) << c.name;
}

TEST(name_hash, keys_stay_within_16_bits_and_ignore_only_latin_case)
{
    std::string name;
    for (int i = 0; i < 300; ++i) {
        // The cast keeps only the low byte of i * 37 + 11, so the name collects many byte values,
        // letters and bytes above 0x7F among them.
        name += static_cast<char>(i * 37 + 11);
        const std::uint32_t h = name_hash(name);
        EXPECT_LT(h, 0x10000u);
        std::string lower = name;
        for (char& c : lower)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c + 32);
        EXPECT_EQ(name_hash(lower), h);
    }
}

TEST(name_crc16, known_keys)
{
    EXPECT_EQ(name_crc16(""), 0xFFFF);
    EXPECT_EQ(name_crc16("123456789"), 0x374B);
    EXPECT_EQ(name_crc16("abc"), 0x5085);
    EXPECT_EQ(name_crc16("ABC"), 0x5085);
    EXPECT_NE(name_crc16("Бит"), name_crc16("бит"));
}

} // namespace
