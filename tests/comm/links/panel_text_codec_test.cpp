#include "comm/panel_text_codec.h"

#include "zelta7/unit.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

std::vector<std::uint8_t> encode(const std::string& text, std::uint32_t n)
{
    std::vector<std::uint8_t> field(n + 1, 0xEE);
    panel_text_encode(text, field.data(), n);
    EXPECT_EQ(field[n], 0xEE) << "wrote past the field";
    field.resize(n);
    return field;
}

std::string decode(const std::vector<std::uint8_t>& field)
{
    return panel_text_decode(field.data(), static_cast<std::uint32_t>(field.size()));
}

// Sets a mode for one test and puts the outside-operation state back.
struct mode {
    explicit mode(int m) { panel_text_mode = m; }
    ~mode() { panel_text_mode = 1; }
};

} // namespace

TEST(panel_text_codec, cases_of_both_sets)
{
    struct row {
        int mode;
        const char* text;
        std::uint32_t n;
        std::vector<std::uint8_t> bytes;
        const char* back;
    };
    const row rows[] = {
        // Насос 1: look-alike letters become Latin H, a, c, o.
        {0, "\xD0\x9D\xD0\xB0\xD1\x81\xD0\xBE\xD1\x81 1", 8,
         {0x48, 0x61, 0x63, 0x6F, 0x63, 0x20, 0x31, 0x20}, "Hacoc 1"},
        // Бит
        {0, "\xD0\x91\xD0\xB8\xD1\x82", 3, {0x80, 0x9C, 0xA3}, "\xD0\x91\xD0\xB8\xD1\x82"},
        // Ёмкость: Ё as a Latin E
        {0, "\xD0\x81\xD0\xBC\xD0\xBA\xD0\xBE\xD1\x81\xD1\x82\xD1\x8C", 7,
         {0x45, 0xA0, 0x9E, 0x6F, 0x63, 0xA3, 0xAB}, "E\xD0\xBC\xD0\xBA" "o" "c\xD1\x82\xD1\x8C"},
        // ё ° ² ³ №, and a euro sign the panel lacks
        {0, "\xD1\x91\xC2\xB0\xC2\xB2\xC2\xB3\xE2\x84\x96\xE2\x82\xAC", 6,
         {0x99, 0xB8, 0xB1, 0xB2, 0x4E, 0x20}, "\xD1\x91\xC2\xB0\xC2\xB2\xC2\xB3N"},
        // Ёж€: the euro sign's byte 0x88 is not kept
        {1, "\xD0\x81\xD0\xB6\xE2\x82\xAC", 4, {0xA8, 0xE6, 0x20, 0x20}, "\xD0\x81\xD0\xB6"},
        // Cut to n units; a tab and a control character become blanks.
        {1, "ab\tc\x01" "d", 5, {0x61, 0x62, 0x20, 0x63, 0x20}, "ab c"},
        {0, "abcdef", 3, {0x61, 0x62, 0x63}, "abc"},
        {1, "", 0, {}, ""},
        {0, "", 0, {}, ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.text) + " mode " + std::to_string(r.mode));
        mode m(r.mode);
        const auto field = encode(r.text, r.n);
        EXPECT_EQ(field, r.bytes);
        EXPECT_EQ(decode(field), r.back);
    }
}

TEST(panel_text_codec, every_panel_letter_round_trips)
{
    mode m(0);
    // All 64 Cyrillic letters А..я come back either as themselves or,
    // for the look-alikes, as the Latin letter.
    int latin = 0;
    for (char32_t c = 0x0410; c <= 0x044F; ++c) {
        std::string utf8;
        utf8 += static_cast<char>(0xC0 | (c >> 6));
        utf8 += static_cast<char>(0x80 | (c & 0x3F));
        const auto field = encode(utf8, 1);
        const std::string back = decode(field);
        if (field[0] < 0x80) {
            ++latin;
            EXPECT_EQ(back.size(), 1u);
        } else {
            EXPECT_EQ(back, utf8);
        }
    }
    EXPECT_EQ(latin, 18);
}

TEST(panel_text_codec, blanks_and_zero_bytes)
{
    const std::vector<std::uint8_t> blanks(6, 0x20);
    const std::vector<std::uint8_t> zero_inside = {0x41, 0x00, 0x42, 0x20};
    {
        mode m(1);
        EXPECT_EQ(decode(blanks), "");
        EXPECT_EQ(decode(zero_inside), std::string("A\0B", 3));
    }
    {
        mode m(0);
        EXPECT_EQ(decode(blanks), "");
        EXPECT_EQ(decode(zero_inside), "A B");
    }
}

TEST(panel_text_codec, mode_guard_restores_on_error)
{
    ASSERT_EQ(panel_text_mode, 1);
    ASSERT_EQ(panel_color_order, 0);
    try {
        panel_mode_guard g(false);
        EXPECT_EQ(panel_text_mode, 0);
        EXPECT_EQ(panel_color_order, 0);
        throw std::runtime_error("device gone");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(panel_text_mode, 1);
    {
        panel_mode_guard g(true);
        EXPECT_EQ(panel_text_mode, 1);
        EXPECT_EQ(panel_color_order, 1);
    }
    EXPECT_EQ(panel_text_mode, 1);
    EXPECT_EQ(panel_color_order, 0);
}
