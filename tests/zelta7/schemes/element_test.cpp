// Scheme elements: the option tables, the defaults of each kind, the version-dependent display
// properties, value widths, editability, and the number and colour texts.
#include "common/text_encoding.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/channels.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/panels/panel.h"
#include "zelta7/schemes/msch_element.h"
#include "zelta7/schemes/msch_screen.h"
#include "zelta7/zelta7.h"

#include <gtest/gtest.h>

#include <clocale>
#include <optional>
#include <locale>
#include <string>
#include <vector>

namespace {

using K = msch_element_definition;

// Formats each table row as "value key caption" in the table's own order.
template <class D>
std::vector<std::string> keys_and_captions()
{
    std::vector<std::string> out;
    for (const auto& r : tagged_enum_traits<D>::definitions())
        out.push_back(std::to_string(r.value) + " " + r.key + " " + r.caption);
    return out;
}

} // namespace

TEST(msch_tables, kinds_options_and_reduced_choices)
{
    const auto kinds = keys_and_captions<msch_element_definition>();
    // The full kind table has 17 rows. msch_element_kinds lists 16, starting with value, and the
    // basic list has 9, ending with button.
    ASSERT_EQ(kinds.size(), 17u);
    EXPECT_EQ(kinds[13], "13 radio Radiog");
    EXPECT_EQ(kinds[16], "16 cyclo Cyclo");
    EXPECT_EQ(msch_element_kinds().size(), 16u);
    EXPECT_EQ(msch_element_kinds().begin()->key, "value");
    EXPECT_EQ(msch_element_kinds_basic().size(), 9u);
    EXPECT_EQ((msch_element_kinds_basic().end() - 1)->key, "button");

    EXPECT_EQ(keys_and_captions<msch_cvalue_interface_type_definition>(),
              (std::vector<std::string>{"0 normal normall", "1 big bigg"}));
    EXPECT_EQ(keys_and_captions<msch_image_speed_definition>(),
              (std::vector<std::string>{"0 slow slows", "1 fast fasts"}));
    EXPECT_EQ(keys_and_captions<msch_value_prec_definition>().back(), "5 max vmax");
    EXPECT_EQ(keys_and_captions<msch_icon_definition>(),
              (std::vector<std::string>{"0 pump Pump/Compressor", "2 valve Valve", "3 fan Fan", "4 sensor Sensor"}));
    EXPECT_EQ(keys_and_captions<msch_status_choices_formula>(),
              (std::vector<std::string>{"0 Formula false Formula false", "1 Formula true Formula true"}));
    EXPECT_EQ(keys_and_captions<msch_icon_choices_three>().size(), 3u);
    EXPECT_EQ(keys_and_captions<msch_list_type_choices_number>().size(), 2u);
    EXPECT_EQ(keys_and_captions<msch_button_move_mode_definition>().size(), 7u);
    EXPECT_EQ(keys_and_captions<msch_arrow_prec_definition>().size(), 6u);

    // First rows: the fallback of a value missing from the table, and the default.
    EXPECT_EQ(tagged_enum<msch_icon_definition>(1).value(), 0u);
    // The time format default is 1.
    EXPECT_EQ(tagged_enum<msch_time_format_definition>().value(), 1u);
    // Grid style 7 falls back to the first row of its table, value 3.
    EXPECT_EQ(tagged_enum<msch_grid_style_definition>(7).value(), 3u);
}

TEST(msch_tables, the_two_alignment_tables_share_values_and_keys_in_their_own_order)
{
    // Both tables list their rows in the order bottom, top, left, right, vcenter, hcenter, with
    // values 0, 3, 1, 2, 4, 5, so the row order differs from the value order.
    EXPECT_EQ(keys_and_captions<msch_rel_align_definition>(),
              (std::vector<std::string>{"0 bottom Align by bottom edges", "3 top Align by top edges",
                                        "1 left Align by left edges", "2 right Align by right edges",
                                        "4 vcenter Align by vertical centers",
                                        "5 hcenter Align by horizontal centers"}));
    EXPECT_EQ(keys_and_captions<msch_abs_align_definition>(),
              (std::vector<std::string>{"0 bottom Align to bottom edge", "3 top Align to top edge",
                                        "1 left Align to left edge", "2 right Align to right edge",
                                        "4 vcenter Align to vertical center",
                                        "5 hcenter Align to horizontal center"}));
    // A value missing from a table is bottom.
    EXPECT_EQ(msch_rel_align(6).value(), msch_rel_align_definition::bottom);
    EXPECT_EQ(msch_abs_align(99).value(), msch_abs_align_definition::bottom);
    EXPECT_EQ(msch_rel_align(msch_rel_align_definition::hcenter).key(), "hcenter");
}

TEST(msch_tables, the_z_order_table_moves_from_the_bottom_up)
{
    EXPECT_EQ(keys_and_captions<msch_z_order_definition>(),
              (std::vector<std::string>{"0 z_bottom Z-Bottom", "1 z_down Z-Down", "2 z_up Z-Up", "3 z_top Z-Top"}));
    // Value 9 is not in the table and falls back to z_bottom.
    EXPECT_EQ(msch_z_order(9).value(), msch_z_order_definition::z_bottom);
}

TEST(msch_element_defaults, by_kind)
{
    // A button is 70 by 20, opaque and bound to DO1.1. State 0 has a back colour of 0xFFFF and
    // state 1 has 0xAD75.
    const msch_element button(K::button);
    EXPECT_EQ(button.width, 70u);
    EXPECT_EQ(button.height, 20u);
    EXPECT_FALSE(button.transparent);
    EXPECT_EQ(button.channel.to_text(), "DO1.1");
    EXPECT_EQ(button.button_states.items[0].back_color, 0xFFFF);
    EXPECT_EQ(button.button_states.items[1].back_color, 0xAD75);
    const msch_element banner(K::banner);
    EXPECT_EQ(banner.width, 8u);
    EXPECT_EQ(banner.height, 8u);
    EXPECT_TRUE(banner.transparent);
    const msch_element radio(K::radio);
    EXPECT_EQ(radio.width, 6u);
    EXPECT_EQ(radio.height, 16u);
    EXPECT_EQ(radio.value_items.type.value(), 2u);
    const msch_element stream(K::stream);
    EXPECT_EQ(stream.width, 0u);
    EXPECT_EQ(stream.channel.to_text(), "DI1.1");
    EXPECT_EQ(msch_element(K::control).channel.to_text(), "REG1");
    EXPECT_EQ(msch_element(K::cyclo).channel.to_text(), "STG1");
    EXPECT_EQ(msch_element(K::cyclo).width, 206u);
    // A kind-0 element uses AI1.1, the same channel an element loaded from a type-only node ends
    // up with.
    EXPECT_EQ(msch_element(K::none).channel.to_text(), "AI1.1");
    const msch_element value(K::value);
    EXPECT_EQ(value.width, 70u);
    EXPECT_EQ(value.value_prec.value(), 5u);
    EXPECT_EQ(value.gauge_disc_color, 0x07E0);
    EXPECT_EQ(value.trend.chans[1].color, 0x0015);
    // An unused trend pen holds 0xFFFFFFFF as its channel.
    EXPECT_EQ(value.trend.chans[0].chan, 0xFFFFFFFFu);
    EXPECT_EQ(value.value_items.numbers[39], "0");
    EXPECT_EQ(value.ref_chan.to_text(), "AI1.1");
    EXPECT_TRUE(value.edit_chan.is_empty());

    msch_screen s;
    s.add_element(K::bar);
    s.add_element(K::value);
    // The display name uses the 1-based position in the scheme.
    EXPECT_EQ(s.at(1).display_name(), "Value [2]");
}

TEST(msch_element_display, by_version_and_state)
{
    msch_element banner(K::banner);
    banner.color = 1;
    banner.banner_items[2].color = 2;
    banner.banner_items[2].text1 = "two";
    banner.preview_state = 6; // 6 & 3 = 2
    // Up to 70, the element colour is used. From 71, the banner item chosen by preview_state & 3
    // supplies colour and text, and -1 behaves like an old version.
    EXPECT_EQ(banner.color_for(70), 1);
    EXPECT_EQ(banner.color_for(71), 2);
    EXPECT_EQ(banner.color_for(-1), 1);
    EXPECT_EQ(banner.text_for(71), "two");

    msch_element button(K::button);
    button.button_states.items[1].color = 9;
    button.preview_state = 1;
    // preview_state 1 picks button state 1 for both colour and background, even at 66.
    EXPECT_EQ(button.color_for(66), 9);
    EXPECT_EQ(button.bgcolor_for(66), 0xAD75);

    msch_element fan(K::icon);
    fan.icon = msch_icon_definition::fan;
    fan.fan_states.items[1].color = 7;
    fan.preview_state = 5;
    // preview_state 5 picks fan state 1.
    EXPECT_EQ(fan.color_for(80), 7);
}

TEST(msch_element_display, value_text_width)
{
    msch_element e(K::value);
    e.value_items.type = msch_list_type_definition::names;
    e.value_items.count = 12;
    for (std::size_t i = 0; i < 12; ++i)
        e.value_items.items[i].name = std::string(i == 10 ? 9 : 3, 'x');
    // Twelve names, with item 10 the longest at 9 letters. At 79 item 10 is not counted, so the
    // width is 3. At 80 it is counted: 9 with the second argument 1, and 8 with 0.
    EXPECT_EQ(e.value_text_width(79, 1), 3u);
    EXPECT_EQ(e.value_text_width(80, 1), 9u);
    EXPECT_EQ(e.value_text_width(80, 0), 8u);
    e.value_items.items[0].name = std::string(20, 'y');
    // A 20-letter name is capped at 15.
    EXPECT_EQ(e.value_text_width(79, 1), 15u);
    for (auto& item : e.value_items.items)
        item.name.clear();
    // With every name empty, the width is 1.
    EXPECT_EQ(e.value_text_width(79, 1), 1u);
    e.value_items.count = 1000; // never past the list
    EXPECT_EQ(e.value_text_width(80, 1), 1u);
}

TEST(msch_element_editable, follows_the_bound_output)
{
    zelta7 root;
    // DO1.1 is set up as an enabled control output in hand mode, the setup under which the first
    // is_editable check below holds.
    auto* dout = dynamic_cast<discrete_output*>(root.chans.find_channel(cnumber::parse("DO1.1")));
    ASSERT_NE(dout, nullptr);
    dout->enabled = true;
    dout->type = out_type_definition::control;
    dout->is_hand = true;
    root.panels[0].screens.mschs().push_back(msch_screen());
    msch_element& e = root.panels[0].screens.mschs().at(0).add_element(K::value);
    e.channel = cnumber::parse("DO1.1");
    // Editability follows item 0 of the channel's psettings, and adding a formula argument to the
    // output also makes the element not editable.
    root.chans.find_channel(e.channel)->psettings.items[0].enabled = true;
    EXPECT_TRUE(e.is_editable());
    root.chans.find_channel(e.channel)->psettings.items[0].enabled = false;
    EXPECT_FALSE(e.is_editable());
    root.chans.find_channel(e.channel)->psettings.items[0].enabled = true;
    dout->fml.add_argument("DI1.1", false, std::nullopt);
    EXPECT_FALSE(e.is_editable());

    // With a null root a cyclo counts as editable, but bound to STG1 on a root it does not.
    EXPECT_TRUE(msch_element::is_editable(nullptr, msch_element(K::cyclo)));
    msch_element& cyclo = root.panels[0].screens.mschs().at(0).add_element(K::cyclo);
    cyclo.channel = cnumber::parse("STG1");
    EXPECT_FALSE(cyclo.is_editable());

    auto* ao = dynamic_cast<analog_output*>(root.chans.find_channel(cnumber::parse("AO1.1")));
    ao->is_hand = true;
    msch_element v(K::value);
    v.channel = cnumber::parse("AO1.1");
    // For a value element on a hand-mode analog output the flag is set from 71 but not at 70, and
    // a cbar never gets it, even at 80.
    EXPECT_TRUE(msch_element::ao_channel_flag(root.chans, v, 71));
    EXPECT_FALSE(msch_element::ao_channel_flag(root.chans, v, 70));
    msch_element cbar(K::cbar);
    cbar.channel = v.channel;
    EXPECT_FALSE(msch_element::ao_channel_flag(root.chans, cbar, 80));
}

TEST(msch_numbers, texts_both_ways_whatever_the_locale)
{
    struct row {
        const char* text;
        float number;
        const char* back;
    };
    // Texts use a comma as the decimal mark when read back. Both separators are read, and text
    // that is not a number reads as 0.
    const row rows[] = {{"1,5", 1.5f, "1,5"}, {"1.5", 1.5f, "1,5"}, {"2", 2.0f, "2"}, {"100", 100.0f, "100"},
                        {"0,25", 0.25f, "0,25"}, {"abc", 0.0f, "0"}, {"-10", -10.0f, "-10"}};
    // Locales that are not installed throw runtime_error and are skipped. The global locale is set
    // only on success and is restored after each one.
    for (const char* name : {"C", "en_US.UTF-8", "ru_RU.UTF-8", "de_DE.UTF-8"}) {
        std::locale previous;
        try {
            std::locale::global(std::locale(name));
        } catch (const std::runtime_error&) {
            continue;
        }
        for (const row& r : rows) {
            EXPECT_EQ(number_from_text(r.text, ","), r.number) << name << " " << r.text;
            EXPECT_EQ(number_to_text(r.number), r.back) << name;
        }
        std::locale::global(previous);
    }
    // Trailing zeros are dropped, and so is the separator when nothing follows it.
    EXPECT_EQ(trim_number_text("12.500"), "12.5");
    EXPECT_EQ(trim_number_text("3,000"), "3");
    EXPECT_EQ(trim_number_text("10"), "10");
    EXPECT_EQ(trim_number_text("1.0"), "1");
    // Every dot becomes a comma, not just the first.
    EXPECT_EQ(dots_to_commas("1.2.3"), "1,2,3");
}

TEST(msch_colours, words_texts_and_palette)
{
    // Colours are written as lowercase hex without leading zeros, so 0 is "0".
    EXPECT_EQ(color565_to_text(63488), "f800");
    EXPECT_EQ(color565_to_text(2016), "7e0");
    EXPECT_EQ(color565_to_text(0), "0");
    // The text is cut to 16 bits: 0x1F800 gives 0xF800. Text that is not hex throws
    // invalid_argument.
    EXPECT_EQ(color565_from_text("1f800"), 0xF800);
    EXPECT_THROW(color565_from_text("zz"), std::invalid_argument);
    // Red goes into the low five bits: 255, 0, 0 gives 0x001F, and color565_red reads 255 back
    // from it.
    EXPECT_EQ(color565_from_rgb(255, 0, 0), 0x001F);
    EXPECT_EQ(color565_red(0x001F), 255);
    EXPECT_EQ(color565_standard_palette[19], 64864);
    // An empty text is 1 wide, trailing spaces do not count, and the width is capped at the second
    // argument.
    EXPECT_EQ(panel_text_width("", 15), 1u);
    EXPECT_EQ(panel_text_width("ab  ", 15), 2u);
    EXPECT_EQ(panel_text_width(std::string(30, 'z'), 19), 19u);
    msch_button_states s("button_states");
    s.items[1].text = "abc";
    s.items[3].text = "xyz";
    // "abc" and "xyz" tie at three letters, and the later state's text is returned.
    EXPECT_EQ(s.longest_text(), "xyz");
}
