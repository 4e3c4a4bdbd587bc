// Element records byte by byte: the common header of each layout, the kind data, the tail of
// type-1601 panels and the extra string area, and every kind decoded back.
#include "comm/panel_text_codec.h"
#include "common/validator.h"
#include "support/full_config_schemes.h"
#include "support/validator_texts.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/panels/panel.h"
#include "zelta7/schemes/msch_element_record.h"
#include "zelta7/zelta7.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using K = msch_element_definition;
using bytes = std::vector<std::uint8_t>;

// One panel layout to test: the device modification code and the verpo and modpo version bytes,
// which together choose the record generation and size.
struct layout_case {
    std::uint32_t modif;
    std::uint8_t verpo;
    std::uint8_t modpo;
};

class records : public ::testing::Test {
protected:
    // Sets the version of panel 0 of the fixture's root and gives it one scheme if it has none, so
    // place always has a scheme to add to. A second call on the same root changes the same panel,
    // so elements already placed are then encoded under the new layout.
    panel& at(const layout_case& c)
    {
        version v {module_modif(c.modif)};
        v.verpo = c.verpo;
        v.modpo = c.modpo;
        panel& p = root.panels[0];
        p.set_version(v);
        if (p.screens.mschs().empty())
            p.screens.mschs().push_back(msch_screen());
        return p;
    }
    msch_element& place(panel& p, std::uint32_t kind)
    {
        // Every element goes into the first scheme of the panel.
        return p.screens.mschs().at(0).add_element(kind);
    }
    bytes encode(const msch_element& e, const panel& p)
    {
        // The slot is zero-filled before encoding, so any byte the encoder does not write reads
        // back as 0 in the checks below.
        const msch_generation g = msch_generation_of(p);
        bytes slot(element_record_size(g), 0);
        encode_element_record(g, e, slot.data(), p);
        return slot;
    }
    // Reads a little-endian 16-bit value, so b[at] and b[at + 1] must both exist.
    static std::uint32_t word(const bytes& b, std::size_t at) { return b[at] | (b[at + 1] << 8); }

    zelta7 root;
};

} // namespace

TEST_F(records, header_text_channel_and_flags)
{
    // Type 1553 at modpo 71 gives a 196-byte record, and byte 2 holds the element kind (4 for a
    // bar). The round-trip test also reads byte 2 to rebuild each element.
    panel& p = at({1553, 1, 71});
    msch_element& bar = place(p, K::bar);
    bytes r = encode(bar, p);
    EXPECT_EQ(r.size(), 196u);
    EXPECT_EQ(r[2], 4);
    // The text field starts at byte 32. A bar with default text holds a space, a zero terminator
    // and then spaces.
    EXPECT_EQ(bytes(r.begin() + 32, r.begin() + 36), (bytes{' ', 0, ' ', ' '}));
    // The 20-letter text is cut at 14 characters: the zero lands at byte 46 where 'O' would be,
    // while 'P' is still at byte 47.
    bar.set_banner_text("ABCDEFGHIJKLMNOPQRST");
    r = encode(bar, p);
    EXPECT_EQ(r[32 + 14], 0);
    EXPECT_EQ(r[32 + 15], 'P');
    // Trailing spaces are dropped, so the terminator comes straight after "AB", at byte 34.
    bar.set_banner_text("AB  ");
    r = encode(bar, p);
    EXPECT_EQ(r[34], 0);

    msch_element& control = place(p, K::control);
    control.channel = cnumber::parse("REG6");
    control.edit = true;
    r = encode(control, p);
    // Word 0 holds the channel, which is 5 for REG6.
    EXPECT_EQ(word(r, 0), 5u);
    EXPECT_EQ(word(r, 12), 9u); // digits + 1

    msch_element& value = place(p, K::value);
    value.channel = cnumber::parse("REG1");
    value.edit = true;
    // For a value element bound to a register, bit 3 of byte 4 stays clear even with edit set.
    EXPECT_EQ(encode(value, p)[4] & 8, 0);

    msch_element& valve = place(p, K::icon);
    valve.icon = msch_icon_definition::valve;
    valve.dir = 3;
    valve.width = 30;
    valve.height = 10;
    // With dir 3 the record holds the height (10) at byte 12 and the width (30) at byte 14.
    r = encode(valve, p);
    EXPECT_EQ(word(r, 12), 10u);
    EXPECT_EQ(word(r, 14), 30u);

    msch_element& fan = place(p, K::icon);
    fan.icon = msch_icon_definition::fan;
    // Bit 6 of byte 4 is set for a fan with status 0 and is cleared once status is 1.
    EXPECT_EQ(encode(fan, p)[4] & 0x40, 0x40);
    fan.status = 1;
    EXPECT_EQ(encode(fan, p)[4] & 0x40, 0);
}

TEST_F(records, compact_banner_limits_by_version)
{
    // Type 1553 at modpo 67 uses the compact 32-byte record. A banner on a discrete input sets all
    // of bits 2 to 6 of byte 3 (0x7C).
    panel& p = at({1553, 1, 67});
    msch_element& banner = place(p, K::banner);
    banner.channel = cnumber::parse("DI1.1");
    bytes r = encode(banner, p);
    ASSERT_EQ(r.size(), 32u);
    EXPECT_EQ(r[3] & 0x7C, 0x7C);
    // Only the version changes, from 67 to 68. No element is added, so the banner reference still
    // points at the same element.
    at({1553, 1, 68});
    banner.status = 1;
    r = encode(banner, p);
    EXPECT_EQ(r[3] & 0x7C, 0);
    // From 68, status 1 clears those bits and writes 0x7F into byte 31, the last byte of the
    // compact record.
    EXPECT_EQ(r[31], 0x7F);
    banner.status = 0;
    EXPECT_EQ(encode(banner, p)[31], 0);
    // On an analog input, byte 31 carries the limits value itself (0x15).
    banner.channel = cnumber::parse("AI1.1");
    banner.limits = 0x15;
    EXPECT_EQ(encode(banner, p)[31], 0x15);
    banner.set_banner_text("Hi");
    r = encode(banner, p);
    // In the compact layout the text starts at byte 16 and ends with a zero.
    EXPECT_EQ(bytes(r.begin() + 16, r.begin() + 19), (bytes{'H', 'i', 0}));
}

TEST_F(records, kind_data)
{
    panel& p = at({1553, 1, 71});
    msch_element& banner = place(p, K::banner);
    banner.channel = cnumber::parse("REG1");
    banner.banner_items[0].status_type = 0;
    banner.banner_items[0].font_size = 2;
    bytes r = encode(banner, p);
    // On the 196-byte layout the banner's kind data sits in the tail from byte 192. For this item
    // it reads 0 at byte 192 and 127 at byte 194.
    EXPECT_EQ(r[194], 127);
    EXPECT_EQ(r[192], 0);
    EXPECT_EQ(r[4] & 7, 3); // 2 and 3 change places on type 1553
    // With no channel, all four tail bytes from 192 are zero.
    banner.channel = cnumber();
    r = encode(banner, p);
    EXPECT_EQ(bytes(r.begin() + 192, r.begin() + 196), (bytes{0, 0, 0, 0}));

    msch_element& value = place(p, K::value);
    value.value_items.type = msch_list_type_definition::names;
    value.value_items.count = 2;
    value.value_items.items[0].name = "AB";
    value.value_items.items[1].name = "ABCDE";
    value.edit_chan = cnumber::parse("DO1.2");
    r = encode(value, p);
    // Word 12 is the width of the longest name: "ABCDE" gives 5.
    EXPECT_EQ(word(r, 12), 5u);
    // Names are stored in 20-byte slots from byte 32, so item 1 starts at byte 52, and word 192
    // holds the count.
    EXPECT_EQ(bytes(r.begin() + 32, r.begin() + 35), (bytes{'A', 'B', 0}));
    EXPECT_EQ(word(r, 192), 2u);
    // A 20-character name is cut to 15: the width is 15 and the zero sits at byte 52 + 15.
    value.value_items.items[1].name = std::string(20, 'N');
    r = encode(value, p);
    EXPECT_EQ(word(r, 12), 15u);
    EXPECT_EQ(r[52 + 15], 0);
    // With no list entries, word 12 falls back to the header value.
    value.value_items.count = 0;
    r = encode(value, p);
    EXPECT_EQ(word(r, 12), 9u); // the header's: digits + 1

    msch_element& button = place(p, K::button);
    button.butt_mode = msch_button_mode_definition::checkbox;
    button.move_button = true;
    button.edit = true;
    button.button_states.items[0].text = std::string(25, 'T');
    // For a checkbox, bit 5 of byte 4 is not set even with move_button and edit.
    EXPECT_EQ(encode(button, p)[4] & 0x20, 0);
    // A 25-character state text is cut to 19 with a zero at byte 51, and byte 52 is left zero.
    r = encode(button, p);
    EXPECT_EQ(r[32 + 19], 0);
    EXPECT_EQ(r[52], 0);

    msch_element& radio = place(p, K::radio);
    radio.value_items.count = 1;
    // Item 7 is written even though count is 1. Its slot starts at 32 + 7 * 20 = 172, the last of
    // eight slots ending at byte 192.
    radio.value_items.items[7].name = "last";
    r = encode(radio, p);
    // Bits 3 and 4 of byte 5 hold 2 for this radio element.
    EXPECT_EQ((r[5] >> 3) & 3, 2);
    EXPECT_EQ(bytes(r.begin() + 32 + 140, r.begin() + 32 + 145), (bytes{'l', 'a', 's', 't', 0}));
}

TEST_F(records, button_reference_from_80)
{
    // Type 1601 at modpo 79 writes the flat index of DO1.1 into word 0 instead of the AO1.2
    // reference.
    panel& p = at({1601, 1, 79});
    msch_element& button = place(p, K::button);
    button.mnemo_button = true;
    button.is_ref_num = true;
    button.ref_chan = cnumber::parse("AO1.2");
    EXPECT_EQ(word(encode(button, p), 0), static_cast<std::uint32_t>(cnumber::parse("DO1.1").flat_index()));
    // From verpo 2 and modpo 80, word 0 carries the reference itself (1361), and decoding turns it
    // back into AO1.2.
    at({1601, 2, 80});
    const bytes r = encode(button, p);
    EXPECT_EQ(word(r, 0), 1361u);
    msch_element back(K::button);
    decode_element_record(msch_generation::a, back, r.data(), p);
    EXPECT_EQ(back.ref_chan.to_text(), "AO1.2");
}

TEST_F(records, tail_and_extra_strings)
{
    panel& p = at({1601, 2, 80});
    // The extra string area and extra_string_counter are global, so the area is reset before the
    // counter is preset to 3.
    reset_extra_string_area();
    msch_element& value = place(p, K::value);
    value.hide_elems = cnumber::parse("DO1.1");
    value.value_items.type = msch_list_type_definition::names;
    value.value_items.count = 10;
    for (int i = 0; i < 10; ++i)
        value.value_items.items[static_cast<std::size_t>(i)].name = "n" + std::to_string(i);
    value.value_items.items[9].value = "2,5";
    extra_string_counter = 3;
    // Ten names exceed the eight 20-byte slots in the record, so items 8 and 9 go to the extra
    // area. Word 196 gets the counter as it was (3), and the counter moves on by two, to 5.
    bytes r = encode(value, p);
    EXPECT_EQ(word(r, 194), 1u);
    EXPECT_EQ(word(r, 196), 3u);
    EXPECT_EQ(extra_string_counter, 5u);
    EXPECT_EQ(bytes(extra_string_area().begin() + 80, extra_string_area().begin() + 83), (bytes{'n', '9', 0}));

    // Decoding reads the name and value of item 9 back from the extra area, together with
    // hide_elems.
    msch_element back(K::value);
    decode_element_record(msch_generation::a, back, r.data(), p);
    EXPECT_EQ(back.value_items.items[9].name, "n9");
    EXPECT_EQ(back.value_items.items[9].value, "2,5");
    EXPECT_EQ(back.hide_elems.to_text(), "DO1.1");

    msch_element& clock = place(p, K::time);
    // A clock has a width of 5 in word 12 by default, and 8 with time_format 0.
    EXPECT_EQ(word(encode(clock, p), 12), 5u);
    clock.time_format = 0;
    EXPECT_EQ(word(encode(clock, p), 12), 8u);

    msch_element& image = place(p, K::image);
    image.image_states[0].ipath = "nowhere";
    r = encode(image, p);
    // The image path is not written: byte 172 stays zero, and decoding leaves the path already
    // held by the target element unchanged.
    EXPECT_EQ(r[172], 0);
    msch_element img(K::image);
    img.image_states[0].ipath = "kept";
    decode_element_record(msch_generation::a, img, r.data(), p);
    EXPECT_EQ(img.image_states[0].ipath, "kept");
}

TEST_F(records, every_kind_comes_back_in_every_layout)
{
    for (const layout_case c : {layout_case{1601, 2, 80}, layout_case{1601, 1, 78}, layout_case{1553, 1, 67},
                                layout_case{1553, 1, 70}, layout_case{1553, 1, 75}}) {
        // Each layout gets a fresh root, so no scheme, counter state or version carries over from
        // the case before.
        zelta7 fresh;
        version v {module_modif(c.modif)};
        v.verpo = c.verpo;
        v.modpo = c.modpo;
        panel& p = fresh.panels[0];
        p.set_version(v);
        test::fill_schemes(p);
        const msch_generation g = msch_generation_of(p);
        // The guard sets the panel mode for the type-1601 cases while this iteration runs.
        const panel_mode_guard modes(c.modif == device_code::panel_1601);
        // The extra area is reset so that the strings spilled while encoding are the ones the
        // decode step reads back.
        reset_extra_string_area();
        const msch_screen& s = p.screens.mschs().at(0);
        msch_screen back_screen;
        p.screens.mschs().push_back(back_screen);
        // The new screen is taken by index after the push_back.
        msch_screen& back = p.screens.mschs().at(p.screens.mschs().size() - 1);
        std::vector<bytes> slots;
        // Every record is encoded before any is decoded, so the extra area is filled in element
        // order and then read back in the same order.
        for (const msch_element& e : s) {
            slots.emplace_back(element_record_size(g), 0);
            encode_element_record(g, e, slots.back().data(), p);
        }
        for (const bytes& slot : slots) {
            // Byte 2 of each record names the kind, so each rebuilt element starts from the right
            // kind before it is decoded.
            msch_element& e = back.add_element(slot[2]);
            decode_element_record(g, e, slot.data(), p);
        }
        // The panel's library comes back with the numbers as names.
        std::vector<library_image> library = p.screens.mschs().images;
        for (std::size_t i = 0; i < library.size(); ++i)
            library[i].name = std::to_string(i + 1);
        for (msch_element& e : back)
            msch_screens::resolve_images(e, library);
        validator report(&fresh);
        ASSERT_EQ(back.size(), s.size());
        // Each original is compared with its decoded copy under the case's modpo, and the report
        // must stay empty. On failure, modpo is printed.
        for (std::size_t i = 0; i < s.size(); ++i)
            s.at(i).compare(&report, back.at(i), &s, c.modpo);
        EXPECT_EQ(test::texts_of(report), std::vector<std::string>()) << int(c.modpo);
    }
}
