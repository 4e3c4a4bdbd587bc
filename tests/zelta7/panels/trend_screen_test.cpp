// Trend screens: both record sizes with the colours in the panel's colour order, the decoding
// of out-of-range fields, the project file in its new and old "item" forms, the comparison
// that verification reports, and validation with the bounds of shift and scale.
#include "panel_test_support.h"

#include "common/s11n.h"
#include "common/validator.h"
#include "support/through_xml.h"
#include "support/validator_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace panel_test;

namespace {

using bytes = std::vector<std::uint8_t>;
using texts = std::vector<std::string>;

// Builds a screen whose values overflow the 34-byte record: a 21-character caption, item 2's
// number 300 and item 11's text colour 0x105. The tests can then see what encoding cuts.
trend_screen sample_screen()
{
    trend_screen s;
    s.set_caption("Furnace temperatures!");
    s.vertical_shift = 25;
    s.vertical_scale = 70;
    s.period = trend_period(5);
    s.items[0].num = 3;
    // Only 300 & 0xFF = 44 reaches the record, so decoding yields 44.
    s.items[2].num = 300;
    s.items[2].color = 0xF800;
    s.items[4].txt_color = 0;
    s.items[11].num = 72;
    // Only the low byte 0x05 is written to the 70-byte record.
    s.items[11].txt_color = 0x105;
    return s;
}

// The first 34 bytes of the sample's record.
bytes short_record()
{
    // Bytes 0 to 18 hold the caption and byte 19 the shift code. Byte 20 holds the scale code in
    // its low nibble and the period in its high nibble, and bytes 22 to 33 hold one number per
    // item.
    bytes b(34, 0);
    const std::string caption = "Furnace temperature";
    // The caption keeps just its first 19 characters, dropping the final "s!".
    std::copy(caption.begin(), caption.end(), b.begin());
    // Shift 25 in steps of 5 gives code 5.
    b[19] = 5;
    // 0x53 puts period 5 in the high nibble and scale 70 as code 3, since (100 - 70) / 10 = 3.
    b[20] = 0x53;
    b[22] = 3;
    b[24] = 300 & 0xFF;
    b[33] = 72;
    return b;
}

// The 70-byte record; swapped: the colours' 5-bit fields exchanged, as 1601 panels keep them.
bytes long_record(bool swapped)
{
    // Bytes 34 to 57 hold the twelve colours as little-endian 16-bit words, and bytes 58 to 69
    // hold one text-colour byte per item.
    bytes b = short_record();
    b.resize(70, 0);
    const std::uint16_t plain[12] = {0x0000, 0x4394, 0xF800, 0x0580, 0x041F, 0xF81F,
                                     0x8D96, 0xBDC0, 0x9200, 0x3010, 0x2D55, 0x9352};
    // Each exchanged entry swaps the top and bottom five bits of the plain one, e.g. 0xF800
    // becomes 0x001F, while 0x0580 and 0xF81F stay as they are.
    const std::uint16_t exchanged[12] = {0x0000, 0xA388, 0x001F, 0x0580, 0xFC00, 0xF81F,
                                         0xB591, 0x05D7, 0x0212, 0x8006, 0xAD45, 0x9352};
    // These are the defaults except item 4, set to 0, and item 11, whose 0x105 keeps only its low
    // byte.
    const std::uint8_t text[12] = {1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 0, 0x05};
    for (int i = 0; i < 12; ++i) {
        const std::uint16_t c = swapped ? exchanged[i] : plain[i];
        b[34 + 2 * i] = static_cast<std::uint8_t>(c & 0xFF);
        b[35 + 2 * i] = static_cast<std::uint8_t>(c >> 8);
        b[58 + i] = text[i];
    }
    return b;
}

} // namespace

TEST(trend_screen, new_screen)
{
    const trend_screen s;
    EXPECT_EQ(s.caption, "");
    EXPECT_EQ(s.vertical_shift, 0u);
    EXPECT_EQ(s.vertical_scale, 100u);
    EXPECT_EQ(s.period.value(), 0u);
    // The default colour and text colour of each of the twelve slots; default_color gives the same
    // colours by index.
    const std::uint16_t colours[12] = {0x0000, 0x4394, 0xF800, 0x0580, 0x041F, 0xF81F,
                                       0x8D96, 0xBDC0, 0x9200, 0x3010, 0x2D55, 0x9352};
    const std::uint32_t text[12] = {1, 1, 1, 1, 1, 0, 0, 0, 1, 1, 0, 1};
    for (std::size_t i = 0; i < 12; ++i) {
        EXPECT_EQ(s.items[i].num, 0u);
        EXPECT_EQ(s.items[i].color, colours[i]) << i;
        EXPECT_EQ(s.items[i].txt_color, text[i]) << i;
        EXPECT_EQ(trend_screen::default_color(i), colours[i]);
    }
    // An index past the twelve slots yields colour 0.
    EXPECT_EQ(trend_screen::default_color(12), 0);
    // A new screen, with every item number 0, is not in use.
    EXPECT_FALSE(s.in_use());
    EXPECT_EQ(trend_screen::format_id(0), "TRNDS1");
    EXPECT_EQ(tagged_enum<tr_scr_txt_color_definition>::caption(1), "White");
    EXPECT_EQ(tagged_enum<tr_scr_txt_color_definition>::key(0), "black");
}

TEST(trend_screen, records_of_both_sizes)
{
    const trend_screen s = sample_screen();
    bytes record(34, 0);
    // The size argument picks the form: 34 bytes write no colours, while 70 bytes add colours and
    // text colours.
    encode_trend_screen(s, record.data(), 34);
    EXPECT_TRUE(record == short_record());

    bytes wide(70, 0);
    encode_trend_screen(s, wide.data(), 70);
    EXPECT_TRUE(wide == long_record(false));
    {
        // A 1601 panel's colour order.
        panel_mode_guard modes(true);
        bytes swapped(70, 0);
        encode_trend_screen(s, swapped.data(), 70);
        EXPECT_TRUE(swapped == long_record(true));
        trend_screen back;
        decode_trend_screen(back, swapped.data(), 70);
        EXPECT_EQ(back.items[2].color, 0xF800);
        EXPECT_EQ(back.items[4].color, 0x041F);
    }

    trend_screen back;
    // This marker colour must survive, because the 34-byte record has no colour field.
    back.items[2].color = 0x1234;
    decode_trend_screen(back, short_record().data(), 34);
    EXPECT_EQ(back.caption, "Furnace temperature");
    EXPECT_EQ(back.vertical_shift, 25u);
    EXPECT_EQ(back.vertical_scale, 70u);
    EXPECT_EQ(back.period.value(), 5u);
    EXPECT_EQ(back.items[0].num, 3u);
    EXPECT_EQ(back.items[2].num, 44u);
    EXPECT_EQ(back.items[11].num, 72u);
    // The short record carries no colours.
    EXPECT_EQ(back.items[2].color, 0x1234);
    // Item 11 keeps its default text colour 1 for the same reason.
    EXPECT_EQ(back.items[11].txt_color, 1u);

    // Decoding the 70-byte record into the same screen now replaces its colours and text colours.
    decode_trend_screen(back, long_record(false).data(), 70);
    EXPECT_EQ(back.items[2].color, 0xF800);
    EXPECT_EQ(back.items[4].txt_color, 0u);
    EXPECT_EQ(back.items[11].txt_color, 5u);
}

TEST(trend_screen, shift_scale_and_period_codes)
{
    struct code_case {
        std::uint32_t shift, scale;
        std::uint8_t byte19, scale_code;
        std::uint32_t shift_back, scale_back;
    };
    // Each case gives shift and scale, the expected byte 19 and scale code, and what decoding
    // returns. Codes round down: shift 27 gives 27 / 5 = 5, read back as 25, and scale 75 gives
    // (100 - 75) / 10 = 2, read back as 80. Shift is capped at code 31, and scales above 100 are
    // written as code 0.
    const code_case cases[] = {
        {0, 100, 0, 0, 0, 100},     {25, 70, 5, 3, 25, 70},     {27, 75, 5, 2, 25, 80},
        {155, 0, 31, 10, 155, 0},   {154, 1, 30, 9, 150, 10},
        // Beyond what the fields hold: the nearest value they can.
        {156, 101, 31, 0, 155, 100}, {1000, 250, 31, 0, 155, 100},
    };
    for (const code_case& c : cases) {
        trend_screen s;
        s.vertical_shift = c.shift;
        s.vertical_scale = c.scale;
        // Period 7 puts 0x70 in the high nibble of byte 20 in every case.
        s.period = trend_period(7);
        bytes record(34, 0);
        encode_trend_screen(s, record.data(), 34);
        EXPECT_EQ(record[19], c.byte19) << c.shift;
        EXPECT_EQ(record[20], c.scale_code | 0x70) << c.scale;
        trend_screen back;
        decode_trend_screen(back, record.data(), 34);
        EXPECT_EQ(back.vertical_shift, c.shift_back) << c.shift;
        EXPECT_EQ(back.vertical_scale, c.scale_back) << c.scale;
        EXPECT_EQ(back.period.value(), 7u);
    }
    // Scale codes 11 to 15 read as the smallest scale; bits 5 to 7 of the shift byte and a
    // period code outside the table are ignored.
    for (std::uint8_t code = 10; code < 16; ++code) {
        bytes record(34, 0);
        // Only the low five bits count, so 3 gives shift 15.
        record[19] = 0xE3;
        // The high nibble 0xC names period 12, beyond the eight rows, so the period falls back to
        // row 0 although the screen held row 4.
        record[20] = static_cast<std::uint8_t>(code | 0xC0);
        trend_screen back;
        back.period = trend_period(4);
        decode_trend_screen(back, record.data(), 34);
        EXPECT_EQ(back.vertical_scale, 0u) << int(code);
        EXPECT_EQ(back.vertical_shift, 15u);
        EXPECT_EQ(back.period.value(), 0u);
    }
}

TEST(trend_screen, project_file)
{
    const trend_screen s = sample_screen();
    s11n::storage node;
    s.save(node);
    std::vector<std::string> names;
    for (const s11n::storage& child : node)
        names.push_back(child.name());
    ASSERT_EQ(names.size(), 1u + 12 + 3);
    EXPECT_EQ(names[1], "item");
    EXPECT_EQ(names[13], "vertical_shift");
    EXPECT_EQ(names[14], "vertical_scale");
    EXPECT_EQ(names[15], "period");
    // Child 3 is item 2, because child 0 is the caption.
    const s11n::storage& slot = *std::next(node.begin(), 3);
    std::string text;
    slot.get("num", text);
    EXPECT_EQ(text, "300");
    slot.get("color", text);
    // Colours are written as lowercase hexadecimal without a prefix.
    EXPECT_EQ(text, "f800");
    // The period is saved as its row key, and row 5's key is 30s.
    EXPECT_EQ(std::next(node.begin(), 15)->value(), "30s");

    trend_screen back;
    back.load(test::through_xml(node));
    EXPECT_TRUE(back == s);
    // == leaves the caption out, so the caption is checked on its own.
    EXPECT_EQ(back.caption, s.caption);

    // The older form: an item holding just the number keeps the slot's colours.
    s11n::storage older;
    older.put("caption", "Old");
    // An item with only a text value sets the next slot's number and leaves that slot's colours at
    // their defaults; slots fill in the order the items appear.
    older.put("item", "3");
    s11n::storage& full = older.add_child("item");
    full.put("num", "4");
    full.put("color", "1f");
    full.put("txt_color", "0");
    trend_screen old;
    old.load(older);
    EXPECT_EQ(old.items[0].num, 3u);
    EXPECT_EQ(old.items[0].color, 0x0000);
    EXPECT_EQ(old.items[0].txt_color, 1u);
    EXPECT_EQ(old.items[1].num, 4u);
    EXPECT_EQ(old.items[1].color, 0x001F);
    EXPECT_EQ(old.items[1].txt_color, 0u);
    // Fields missing from the storage keep their defaults.
    EXPECT_EQ(old.vertical_scale, 100u);

    // Texts that are no numbers, and a period that is no key, fail the load.
    const std::vector<std::pair<std::string, std::string>> broken = {
        {"item", "three"}, {"vertical_shift", "-x"}, {"period", "7s"}};
    for (const auto& b : broken) {
        s11n::storage bad;
        bad.put(b.first, b.second);
        trend_screen t;
        EXPECT_ANY_THROW(t.load(bad)) << b.first;
    }
    s11n::storage bad_colour;
    // The number is valid here; only the colour text is not hexadecimal.
    bad_colour.add_child("item").put("num", "1");
    bad_colour.begin()->put("color", "zz");
    trend_screen t;
    EXPECT_ANY_THROW(t.load(bad_colour));
}

TEST(trend_screen, comparison_by_version)
{
    zelta7 root;
    panel& p = root.panels[0];
    // At 1553.1.71 the record carries colours, so compare checks them.
    p.set_version(panel_version(1553, 1, 71));
    p.screens.trends().push_back(sample_screen());
    const trend_screen& mine = p.screens.trends().at(0);
    trend_screen theirs = mine;
    theirs.set_caption("Only the caption");
    // The caption takes no part in compare.
    EXPECT_TRUE(mine == theirs);

    theirs.vertical_shift = 30;
    theirs.vertical_scale = 50;
    theirs.period = trend_period(1);
    theirs.items[1].num = 9;
    theirs.items[5].color = 0x1111;
    theirs.items[6].txt_color = 1;
    validator report(&root);
    // compare returns false and reports one text per differing field, in the order shown.
    EXPECT_FALSE(mine.compare(&report, theirs));
    EXPECT_EQ(test::texts_of(report),
              (texts {"Vertical shift", "Vertical scale", "{Period", "Trend num", "Color", "Text color"}));

    // Below 71 the record carries no colours: only a plain equality test sees them.
    p.set_version(panel_version(1553, 1, 70));
    trend_screen colours = mine;
    colours.items[5].color = 0x1111;
    validator old(&root);
    // At this version compare skips colours, returns true and reports nothing.
    EXPECT_TRUE(mine.compare(&old, colours));
    EXPECT_TRUE(old.empty());
    EXPECT_FALSE(mine == colours);
}

namespace {

// Puts panel 0 at version 1553.1.71 with one default trend screen and validates the panel's trend
// screens.
class trend_validation : public ::testing::Test {
protected:
    void SetUp() override
    {
        pn().set_version(panel_version(1553, 1, 71));
        pn().screens.trends().push_back(trend_screen());
    }
    panel& pn() { return root.panels[0]; }
    trend_screen& screen() { return pn().screens.trends().at(0); }
    // Each call uses a fresh validator and leaves each message's field and kind in fields and
    // kinds.
    texts run()
    {
        validator v(&root);
        pn().screens.trends().validate(v);
        return test::texts_of(v, fields, kinds);
    }

    zelta7 root;
    std::vector<int> fields;
    std::vector<int> kinds;
};

} // namespace

TEST_F(trend_validation, new_screen_has_no_trends)
{
    // A screen whose item numbers are all 0 gives one warning on field 0.
    EXPECT_EQ(run(), (texts {"No any trends"}));
    EXPECT_EQ(fields, (std::vector<int> {0}));
    EXPECT_EQ(kinds, (std::vector<int> {validator::warning}));
}

TEST_F(trend_validation, slots_and_bounds)
{
    // Trend numbers are 1-based: item 0's number 2 refers to trends[1], the only enabled trend, so
    // it raises nothing.
    pn().trends.set_count(24);
    pn().trends[1].enabled = true;
    pn().trends[1].set_caption("Named trend");
    screen().items[0].num = 2;
    screen().items[3].num = 4;   // disabled
    screen().items[7].num = 25;  // beyond the trends in use
    screen().vertical_scale = 101;
    screen().vertical_shift = 156;
    // Bounds messages come first on field 0, then one message per slot with the slot index as its
    // field.
    EXPECT_EQ(run(), (texts {"Vertical scale out of bounds", "Vertical shift out of bounds", "Trend 4 is disabled",
                             "Trend 25 doesn't exist"}));
    EXPECT_EQ(fields, (std::vector<int> {0, 0, 3, 7}));
    EXPECT_EQ(kinds, (std::vector<int> {1, 1, 0, 1}));

    // The edges of what the record holds are valid; with 48 trends in use trend 25 exists.
    screen().vertical_scale = 0;
    screen().vertical_shift = 155;
    // With 48 trends in use and trends[24] enabled, number 25 becomes valid.
    pn().trends.set_count(48);
    pn().trends[24].enabled = true;
    EXPECT_EQ(run(), (texts {"Trend 4 is disabled"}));
    screen().vertical_scale = 100;
    screen().vertical_shift = 0;
    // Number 0 leaves the slot empty, so nothing is reported.
    screen().items[3].num = 0;
    EXPECT_EQ(run(), texts());
}
