/*
 * Exercises the panel side of the zelta7 model: image address mapping per type and firmware, text
 * and screen-reference packing, trend and statistics records, the packed header and password slot,
 * device write/read/verify through a recording protocol, and storage round trips. Each device test
 * builds a zelta7 root, picks a panel and calls set_version before packing or talking to the
 * device, because header sizes and addresses depend on the version. The recording_protocol keeps
 * written bytes in memory and logs calls, so a second protocol seeded with that memory can read
 * the image back.
 */
#include "panel_test_support.h"

#include "comm/panel_text_codec.h"
#include "common/s11n.h"
#include "common/validator.h"
#include "support/recording_protocol.h"
#include "support/through_xml.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/devices/net_settings_block.h"
#include "zelta7/devices/panel_versions.h"
#include "zelta7/panels/panel_image.h"
#include "zelta7/panels/panel_list.h"
#include "zelta7/panels/panel_records.h"
#include "zelta7/zelta7.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <tuple>

namespace {

using panel_test::panel_version;

// One mapping case: type code, firmware byte, address in the base layout and the address the panel
// image should use for it.
struct address_case {
    std::uint32_t modif;
    std::uint8_t modpo;
    std::uint32_t base;
    std::uint32_t expected;
};

class image_address_test : public ::testing::TestWithParam<address_case> {};

TEST_P(image_address_test, maps_the_base_layout)
{
    const address_case c = GetParam();
    panel p;
    // The second version field is 2 only for type 1601 at firmware 80; every other case uses 1.
    p.set_version(panel_version(c.modif, c.modif == 1601 && c.modpo == 80 ? 2 : 1, c.modpo));
    EXPECT_EQ(p.image_address(c.base), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    types_and_thresholds, image_address_test,
    ::testing::Values(address_case { 1601, 80, 260260, 464552 }, address_case { 1601, 79, 260260, 269096 },
                      address_case { 1601, 78, 260260, 269096 }, address_case { 1601, 77, 260260, 269060 },
                      address_case { 1601, 76, 260260, 269060 }, address_case { 1601, 75, 260260, 266660 },
                      address_case { 1553, 71, 260260, 260260 }, address_case { 1553, 70, 260260, 126888 },
                      address_case { 1601, 80, 2168, 2204 }, address_case { 1601, 80, 465324, 465324 },
                      address_case { 1601, 77, 2168, 2168 }, address_case { 1553, 70, 2048, 1408 },
                      address_case { 1553, 67, 88664, 82020 }, address_case { 1601, 80, 245640, 447532 },
                      address_case { 1553, 69, 260260, 125288 }, address_case { 1553, 67, 260260, 119768 },
                      address_case { 1553, 67, 30000, 26780 }, address_case { 1553, 67, 60000, 54220 }));

TEST(panel_list, defaults)
{
    zelta7 root;
    for (std::size_t i = 0; i < 8; ++i) {
        const panel& p = root.panels[i];
        EXPECT_EQ(p.display_name(), "Panel " + std::to_string(i + 1));
        EXPECT_EQ(p.config.addr, i + 11);
        EXPECT_EQ(p.config.net_settings.hostname.to_string(), "192.168.0." + std::to_string(i + 211));
        EXPECT_EQ(p.trends.get_count(), 24u);
        EXPECT_EQ(p.trends[0].caption, "Trend 1");
    }
    // Child index 7 of the root is the panel list itself.
    EXPECT_EQ(&root.child(7), &root.panels);
}

TEST(panel, flatten_button_text)
{
    // A single CRLF is dropped; a blank line between text becomes the filler string, and leading
    // blank lines still produce one filler.
    EXPECT_EQ(flatten_button_text("A\r\nB", "    "), "AB");
    EXPECT_EQ(flatten_button_text("A\r\n\r\nB", "    "), "A    B");
    EXPECT_EQ(flatten_button_text("\r\n\r\nX", "    "), "    X");
}

TEST(panel, versions_and_password_length)
{
    EXPECT_EQ(panel_versions(1601).size(), 9u);
    EXPECT_EQ(panel_versions(1553).front(), std::make_pair(std::uint8_t(1), std::uint8_t(66)));
    EXPECT_TRUE(panel_versions(785).empty());
    // Firmware 77 uses an 8-character password and 78 a 16-character one.
    EXPECT_EQ(device_password_length(panel_version(1601, 1, 77)), 8u);
    EXPECT_EQ(device_password_length(panel_version(1601, 1, 78)), 16u);
}

TEST(trends, set_count_and_estimates)
{
    panel p;
    // The trend count rounds up to a multiple of 24 and is clamped to 24..72, so 0 gives 24, 25
    // gives 48 and 100 gives 72.
    const std::pair<std::uint32_t, std::uint32_t> counts[] = { { 0, 24 }, { 1, 24 }, { 24, 24 }, { 25, 48 },
                                                               { 49, 72 }, { 72, 72 }, { 100, 72 } };
    for (auto c : counts) {
        p.trends.set_count(c.first);
        EXPECT_EQ(p.trends.get_count(), c.second) << c.first;
    }
    trend t;
    // A default trend at firmware 71 is expected to take 200 of 10952 units, expressed as a
    // percentage.
    EXPECT_NEAR(t.memory_percent(panel_version(1553, 1, 71), 0), 200.0 / 10952, 1e-9);
    t.period = trend_period_definition::p500ms;
    t.length = trend_length(10);
    EXPECT_NEAR(t.memory_percent(panel_version(1553, 1, 71), 0), 23172 * 100.0 / 10952, 1e-9);
    // Firmware 70 with the second argument 2 gives the same share as firmware 71 with 0 for this
    // period and length.
    EXPECT_NEAR(t.memory_percent(panel_version(1553, 1, 70), 2), 23172 * 100.0 / 10952, 1e-9);
    EXPECT_NEAR(t.memory_percent_1601(1), 61952 * 100.0 / 637952, 1e-9);
    const auto r71 = trend::allowed_lengths(0, 24, panel_version(1553, 1, 71));
    EXPECT_EQ(r71.second, 9u); // "1d" to "3m"
    // At firmware 70 the allowed range shrinks from 6 lengths to 5 when 48 trends are in use
    // instead of 24.
    EXPECT_EQ(trend::allowed_lengths(0, 24, panel_version(1553, 1, 70)).second, 6u);
    EXPECT_EQ(trend::allowed_lengths(0, 48, panel_version(1553, 1, 70)).second, 5u);
    EXPECT_EQ(trend::allowed_lengths(0, 24, panel_version(1601, 1, 78)).second, 11u);
}

TEST(records, screen_references)
{
    // An empty or unknown reference packs to 0; matching ignores case, so "msch2" packs to 1 | (1
    // << 3).
    EXPECT_EQ(pack_screen_ref(""), 0);
    EXPECT_EQ(pack_screen_ref("BAR25"), 1);
    EXPECT_EQ(pack_screen_ref("MSCH9"), 1);
    EXPECT_EQ(pack_screen_ref("msch2"), 9);
    EXPECT_EQ(pack_screen_ref("TRNDS1"), 2);
    // The low three bits hold the kind code and the bits above hold the zero-based index, so MSCH3
    // is kind 1 at index 2.
    EXPECT_EQ(pack_screen_ref("MSCH3"), 1 | (2 << 3));
    EXPECT_EQ(pack_screen_ref("pump"), 0);
    EXPECT_EQ(unpack_screen_ref(0), "");
    // Kind 6 and index 24 of kind 2 both unpack to an empty name, while kind 3 at index 2 gives
    // BAR3.
    EXPECT_EQ(unpack_screen_ref(6), "");
    EXPECT_EQ(unpack_screen_ref(2 | (24 << 3)), "");
    EXPECT_EQ(unpack_screen_ref(3 | (2 << 3)), "BAR3");
}

TEST(records, statistics_record)
{
    statistica::items_type items;
    stat_item item;
    item.chan = cnumber(40, 0);
    item.type = stat_definition::sumh;
    items.push_back(item);
    const auto area = statistica::pack(items);
    // One hourly-sum entry for channel 40/0 packs to a record starting 0x81, 2, 4, 0.
    EXPECT_EQ(std::vector<std::uint8_t>(area.begin(), area.begin() + 4), (std::vector<std::uint8_t> { 0x81, 2, 4, 0 }));
    std::vector<std::uint8_t> odd(area);
    odd[4] = 1;
    odd[6] = 4; // a discrete input: dropped
    odd[10] = 7; // no kind: dropped
    // The third entry copies the first one's leading bytes so that exactly one entry survives
    // unpacking.
    odd[8] = 0x81;
    odd[9] = 2;
    EXPECT_EQ(statistica::unpack(odd.data()).size(), 1u);
}

TEST(header, new_panel_bytes)
{
    zelta7 root;
    panel& p = root.panels[2];
    p.set_version(panel_version(1553, 1, 71));
    p.config.buttons[0].text = "A\r\nB";
    p.config.light_delay = 10;
    // Panel index 2 with firmware 71 packs a 108-byte header; its first byte is 12, matching the
    // default address 11 + 2 + 1 shown below as 13 after unpacking.
    const auto h = pack_panel_header(p);
    ASSERT_EQ(h.size(), 108u);
    EXPECT_EQ(h[0], 12);
    EXPECT_EQ(h[1], 43);
    EXPECT_EQ(h[3], 1 << 5);
    EXPECT_EQ(h[4], 2);
    EXPECT_EQ(h[5], 15);
    EXPECT_EQ(h[11], 72);
    EXPECT_EQ(h[13], 0x20);
    // Version 1 puts the flattened button text "AB" at bytes 63 and 64; version 2 leaves byte 63
    // zero.
    EXPECT_EQ(h[63], 'A');
    EXPECT_EQ(h[64], 'B');
    EXPECT_EQ(h[87], 192);
    EXPECT_EQ(h[90], 213);
    p.set_version(panel_version(1553, 2, 71));
    const auto v2 = pack_panel_header(p);
    EXPECT_EQ(v2[63], 0);
    p.set_version(panel_version(1553, 1, 70));
    // Firmware 70 and below pack the shorter 88-byte header.
    EXPECT_EQ(pack_panel_header(p).size(), 88u);

    panel back;
    back.set_version(panel_version(1553, 1, 71));
    unpack_panel_header(back, back, h.data(), 108);
    EXPECT_EQ(back.config.addr, 13);
    EXPECT_EQ(back.config.light_delay, 10u);
}

TEST(header, password_slots)
{
    zelta7 root;
    panel& p = root.panels[0];
    p.set_version(panel_version(1553, 1, 70));
    recording_protocol proto(&root);
    // The slot follows the header: at firmware 70 the header maps to 1408 and is 88 bytes long,
    // giving 1496.
    EXPECT_EQ(panel_password_address(p, 0), 1408u + 88);
    write_panel_password(proto, "12345678", p, 0);
    // Digits are packed two per byte with the second digit in the high nibble, so "12" becomes
    // 0x21.
    EXPECT_EQ(proto.peek(1496, 4), (std::vector<std::uint8_t> { 0x21, 0x43, 0x65, 0x87 }));
    const auto back = read_panel_password(proto, p, 0);
    EXPECT_EQ(std::string(back.begin(), back.begin() + 8), "12345678");
    EXPECT_EQ(back[8], 0);
    // Writing brackets the transfer with command_d1(1) and command_d1(0).
    EXPECT_EQ(proto.d1, (std::vector<int> { 1, 0 }));
    recording_protocol refused(&root);
    // A password with non-digits throws before any protocol call is made.
    EXPECT_ANY_THROW(write_panel_password(refused, "12ab5678", p, 0));
    EXPECT_TRUE(refused.calls.empty());
}

TEST(header, panel_number)
{
    recording_protocol proto;
    // Byte 2049 holding 45 decodes to panel number 4; 40 is rejected with an exception.
    proto.put(2049, { 45 });
    EXPECT_EQ(read_panel_number(proto, panel_version(1553, 1, 71)), 4);
    proto.put(2049, { 40 });
    EXPECT_ANY_THROW(read_panel_number(proto, panel_version(1553, 1, 71)));
}

TEST(trends, capacity_code_keeps_other_bits)
{
    zelta7 root;
    panel& p = root.panels[0];
    p.set_version(panel_version(1553, 1, 71));
    p.trends.set_count(48);
    recording_protocol proto(&root);
    // Writing the trend count into byte 2051 must change only its capacity bits, so 0xE3 becomes
    // 0xE7 for 48 trends.
    proto.put(2048 + 3, { 0xE3 });
    p.trends.write(proto);
    EXPECT_EQ(proto.peek(2051, 1)[0], 0xE7);
}

struct device_case {
    std::uint32_t modif;
    std::uint8_t verpo;
    std::uint8_t modpo;
};

class panel_device_test : public ::testing::TestWithParam<device_case> {};

TEST_P(panel_device_test, write_read_verify)
{
    const device_case c = GetParam();
    zelta7 root;
    panel& p = root.panels[1];
    p.set_version(panel_version(c.modif, c.verpo, c.modpo));
    if (c.modif == 1601)
        p.config.light_level = 50;
    p.config.addr = 7;
    p.trends[3].enabled = true;
    p.trends[3].channel = cnumber(40, 2);
    stat_item item;
    item.chan = cnumber(41, 1);
    p.stat.push_back(item);
    p.config.buttons[1].enabled = true;

    // The protocol is created with the packed version so the device side reports the same firmware
    // as the panel.
    recording_protocol proto(p.ver.pack(), &root);
    p.write(proto);
    EXPECT_EQ(proto.d1.front(), 1);
    EXPECT_EQ(proto.d1.back(), 0);
    EXPECT_EQ(proto.calls.back(), "command_d1 0");

    validator clean(&root);
    // Verifying straight after a write must report nothing.
    p.verify(clean, proto);
    EXPECT_TRUE(clean.empty()) << (clean.empty() ? "" : clean.messages.front().text);

    // A copy of the root with a blank second panel reads the written memory back, and the result
    // must compare equal to the source configuration.
    zelta7 other(root);
    other.panels[1] = panel();
    other.panels[1].set_version(p.ver);
    recording_protocol reader(p.ver.pack(), &other);
    reader.memory = proto.memory;
    other.panels[1].read(reader);
    EXPECT_EQ(other.panels[1].config.addr, 7);
    EXPECT_TRUE(other.panels[1].trends[3].enabled);
    EXPECT_EQ(other.panels[1].stat.size(), 1u);
    EXPECT_TRUE(p.compare_config(nullptr, other.panels[1]));

    // A changed byte reports its field.
    const std::uint32_t header = p.image_address(2048);
    // Zeroing the first header byte, which holds the address, must make verification name the Addr
    // field.
    proto.memory[header] = 0;
    validator changed(&root);
    p.verify(changed, proto);
    ASSERT_FALSE(changed.empty());
    EXPECT_NE(changed.messages.front().text.find("Addr"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(types_and_versions, panel_device_test,
                         ::testing::Values(device_case { 1553, 1, 67 }, device_case { 1553, 1, 68 },
                                           device_case { 1553, 1, 70 }, device_case { 1553, 1, 71 },
                                           device_case { 1553, 1, 75 }));

TEST(panel_device, failure_restores_modes_and_root)
{
    zelta7 root;
    panel& p = root.panels[0];
    p.set_version(panel_version(1601, 2, 80));
    recording_protocol proto(p.ver.pack(), &root);
    // The third write fails; afterwards the protocol still points at the root, the text mode and
    // color order are back to 1 and 0, and the closing command_d1(0) was never sent.
    proto.fail_write_at = 3;
    EXPECT_ANY_THROW(p.write(proto));
    EXPECT_EQ(proto.root, &root);
    EXPECT_EQ(panel_text_mode, 1);
    EXPECT_EQ(panel_color_order, 0);
    EXPECT_EQ(proto.d1, (std::vector<int> { 1 }));
}

TEST(panel_file, round_trip_and_old_files)
{
    zelta7 root;
    for (std::size_t i = 0; i < 8; ++i) {
        panel& p = root.panels[i];
        p.config.addr = static_cast<std::uint8_t>(30 + i);
        p.config.buttons[2].text = "Stop";
        p.trends.set_count(48);
        p.trends[30].enabled = true;
        stat_item item;
        item.chan = cnumber(40, static_cast<std::uint32_t>(i));
        p.stat.push_back(item);
        p.screens.bars().push_back(bar_screen());
        p.screens.bars().at(0).items[1] = cnumber(40, 1);
        p.flash_size = 1;
    }
    s11n::storage node;
    root.save(node);
    // Saving, passing the storage through XML and loading must give panels equal to the originals.
    const s11n::storage back = test::through_xml(node);
    zelta7 loaded;
    loaded.load(back);
    EXPECT_TRUE(loaded.panels.compare(nullptr, root.panels));
    // A bar screen added without a caption gets the default "Bargraphes 1".
    EXPECT_EQ(loaded.panels[3].screens.bars().at(0).caption, "Bargraphes 1");
    EXPECT_EQ(loaded.panels[3].screens.bars().at(0).items[1], cnumber(40, 1));

    // Missing keys keep defaults; a fourth button and a ninth panel are ignored.
    s11n::storage list;
    list.name() = "panels";
    for (int i = 0; i < 9; ++i) {
        s11n::storage& pn = list.add_child("panel");
        pn.add_child("net");
        pn.put("addr", std::to_string(50 + i));
        for (int b = 0; b < 4; ++b)
            pn.add_child("button").put("text", "B" + std::to_string(b));
    }
    panel_list panels;
    panels.load(list);
    // The ninth panel node is dropped, so panel 7 keeps address 57 from the eighth node.
    EXPECT_EQ(panels[7].config.addr, 57);
    EXPECT_EQ(panels[0].config.buttons[2].text, "B2");
    // Keys missing from the old format leave button mode custom and the trend count at 24.
    EXPECT_EQ(panels[0].config.buttons[0].mode.value(), button_mode_definition::custom);
    EXPECT_EQ(panels[0].trends.get_count(), 24u);
}

TEST(panel_validation, gated_by_the_module)
{
    zelta7 root;
    panel& p = root.panels[0];
    // A light level set on a panel of the default version produces no validation message.
    p.config.light_level = 20;
    validator none(&root);
    root.panels.validate(none);
    EXPECT_TRUE(none.empty());
}

TEST(panel_screens, groups)
{
    panel_screens s;
    // Index 6 is outside the screen groups and throws.
    EXPECT_ANY_THROW(s.child(6));
    s11n::storage node;
    node.name() = "bars";
    for (int i = 0; i < 30; ++i)
        node.add_child(i == 1 ? "caption" : "bar");
    s.bars().load(node);
    EXPECT_EQ(s.bars().size(), 24u);
    EXPECT_EQ(s.bars().at(2).id_text(), "BAR3");
    // A screen not attached to any root has no parent panel; once inside a root panel it finds
    // that panel, and a panel itself has none.
    EXPECT_EQ(find_parent_panel(s.bars().at(0)), nullptr);
    zelta7 root;
    root.panels[0].screens.bars().push_back(bar_screen());
    EXPECT_EQ(find_parent_panel(root.panels[0].screens.bars().at(0)), &root.panels[0]);
    EXPECT_EQ(find_parent_panel(root.panels[0]), nullptr);
}

} // namespace
