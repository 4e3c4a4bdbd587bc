// The state and trend screen groups in a panel's device operations, for every type and version
// whose layout differs: their count bytes and records land where the panel image keeps them,
// a fresh write verifies clean and reads back equal, a changed byte reports its field, and a
// count above a group's capacity is a read error that leaves the group as it was. The same
// through the simulator over zelbus.
#include "panel_test_support.h"

#include "comm/zelbus.h"
#include "common/validator.h"
#include "support/validator_texts.h"
#include "support/zsim_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace panel_test;

namespace {

// Index in root->panels of the panel that every test here fills and checks.
constexpr std::size_t screens_position = 4;

// Builds three trend screens and two state screens whose fields differ per screen, so a record
// landing in the wrong slot shows up. State cells are filled every 13th index, and the last cell
// differs on each screen.
std::unique_ptr<zelta7> root_with_screens(const device_case& c)
{
    auto root = configured_root(c, screens_position);
    panel& p = root->panels[screens_position];
    for (int i = 0; i < 3; ++i) {
        trend_screen t;
        t.set_caption("Trends " + std::to_string(i + 1));
        t.vertical_shift = 5 * static_cast<std::uint32_t>(i + 1);
        t.vertical_scale = 100 - 10 * static_cast<std::uint32_t>(i);
        t.period = trend_period(static_cast<std::uint32_t>(i + 2));
        t.items[0].num = 4;
        t.items[i + 1].num = 31;
        t.items[5].color = static_cast<std::uint16_t>(0x1234 + i);
        t.items[7].txt_color = 1;
        p.screens.trends().push_back(t);
    }
    for (int i = 0; i < 2; ++i) {
        state_screen s;
        s.set_caption("State " + std::to_string(i + 1));
        s.set_group_caption(2, "Valves " + std::to_string(i + 1));
        for (std::size_t k = 0; k < 400; k += 13)
            s.items[k] = cnumber(static_cast<std::uint32_t>(80 + k % 40), static_cast<std::uint32_t>(k % 10));
        s.items[399] = cnumber(0, static_cast<std::uint32_t>(i));
        p.screens.states().push_back(s);
    }
    return root;
}

// Each layout's record address is given as image_address of its base value, so one call gives the
// address for the test panel's type and version.
std::uint32_t trend_records(const panel& p) { return p.image_address(80472); }
std::uint32_t state_records(const panel& p) { return p.image_address(85064); }

// The addresses the layouts give, written out.
struct addresses {
    std::uint32_t trend_count, trend_records, state_count, state_records;
};

// For type 1601, records move by 36 bytes from version 78. Other types from version 71 share the
// 2055/2058 layout. Older versions keep their counts at 1415/1418 and move their records from
// version 68.
addresses expected_addresses(const panel& p)
{
    const bool is_new = p.ver.modpo >= 71;
    if (is_1601(p))
        return {2055, p.ver.modpo >= 78 ? 80508u : 80472u, 2058, p.ver.modpo >= 78 ? 85100u : 85064u};
    if (is_new)
        return {2055, 80472, 2058, 85064};
    return {1415, p.ver.modpo >= 68 ? 79812u : 74692u, 1418, p.ver.modpo >= 68 ? 83540u : 78420u};
}

class state_trend_device : public ::testing::TestWithParam<device_case> {};

} // namespace

TEST_P(state_trend_device, write_read_verify)
{
    auto root = root_with_screens(GetParam());
    panel& p = root->panels[screens_position];
    const addresses at = expected_addresses(p);
    // Count bytes sit at fixed offsets from image address 2048: 7 for trends and 10 for states,
    // with 8 and 9 written between them for bar and info screens.
    ASSERT_EQ(p.image_address(2048) + 7, at.trend_count);
    ASSERT_EQ(trend_records(p), at.trend_records);
    ASSERT_EQ(p.image_address(2048) + 10, at.state_count);
    ASSERT_EQ(state_records(p), at.state_records);
    // From version 71 a trend record is 70 bytes and carries colours; before that it is 34.
    const std::uint32_t r = p.ver.modpo >= 71 ? 70 : 34;
    ASSERT_EQ(trend_screen_record_size(p), r);

    recording_protocol proto(p.ver.pack(), root.get());
    p.write(proto);
    // In the panel's order: trends and statistics, the trend, bar, info and state screens,
    // the schemes.
    const std::vector<std::string> lines = trace_of(proto);
    // find returns lines.size() for a missing line, which the ASSERT below catches before any
    // indexing.
    const auto find = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) - lines.begin();
    };
    const auto trend_count = find("write_memory " + std::to_string(at.trend_count) + " 1");
    ASSERT_LT(static_cast<std::size_t>(trend_count), lines.size());
    // The 288-byte statistics block is written just before the trend count, and the three trend
    // records just after it, as one write of 3*r bytes.
    EXPECT_EQ(lines[trend_count - 1], "write_memory " + std::to_string(stat_address(p)) + " 288");
    EXPECT_EQ(lines[trend_count + 1], "write_memory " + std::to_string(at.trend_records) + " " + std::to_string(3 * r));
    // No bar or info screens: their count bytes alone.
    EXPECT_EQ(lines[trend_count + 2], "write_memory " + std::to_string(p.image_address(2048) + 8) + " 1");
    EXPECT_EQ(lines[trend_count + 3], "write_memory " + std::to_string(p.image_address(2048) + 9) + " 1");
    EXPECT_EQ(lines[trend_count + 4], "write_memory " + std::to_string(at.state_count) + " 1");
    // Both state records go out in one 1800-byte write of 900 each, followed by the count byte at
    // offset 6.
    EXPECT_EQ(lines[trend_count + 5], "write_memory " + std::to_string(at.state_records) + " 1800");
    EXPECT_EQ(lines[trend_count + 6], "write_memory " + std::to_string(p.image_address(2048) + 6) + " 1");

    // The bytes are the records in the panel's modes.
    EXPECT_EQ(proto.peek(at.trend_count, 1)[0], 3);
    EXPECT_EQ(proto.peek(at.state_count, 1)[0], 2);
    {
        // The expected records are encoded in the same modes the panel writes with, set by the
        // guard for this block only, so they can match the written bytes.
        panel_mode_guard modes(is_1601(p));
        for (std::size_t i = 0; i < 3; ++i) {
            std::vector<std::uint8_t> record(r, 0);
            encode_trend_screen(p.screens.trends().at(i), record.data(), r);
            EXPECT_TRUE(proto.peek(at.trend_records + static_cast<std::uint32_t>(i) * r, r) == record) << i;
        }
        for (std::size_t i = 0; i < 2; ++i) {
            std::vector<std::uint8_t> record(900, 0);
            encode_state_screen(p.screens.states().at(i), record.data());
            EXPECT_TRUE(proto.peek(at.state_records + static_cast<std::uint32_t>(i) * 900, 900) == record) << i;
        }
    }

    // Verifying against the memory just written reports nothing.
    EXPECT_EQ(verify_against_written(p, proto, root.get()), std::vector<std::string>());

    // Into a new panel: the screens come back, with their colours where the record has them.
    zelta7 other(*root);
    // The target panel is reset and given one trend screen first, so the read must replace the
    // group rather than append to it: three come back, not four.
    other.panels[screens_position] = panel();
    other.panels[screens_position].set_version(p.ver);
    other.panels[screens_position].screens.trends().push_back(trend_screen());
    recording_protocol reader(p.ver.pack(), &other);
    reader.memory = proto.memory;
    panel& back = other.panels[screens_position];
    back.read(reader);
    ASSERT_EQ(back.screens.trends().size(), 3u);
    ASSERT_EQ(back.screens.states().size(), 2u);
    validator differences(root.get());
    EXPECT_TRUE(p.screens.states().items_type::verify(&differences, back.screens.states(), nullptr));
    EXPECT_EQ(back.screens.states().at(1).caption, "State 2");
    EXPECT_EQ(back.screens.states().at(1).group_captions[2], "Valves 2");
    EXPECT_EQ(back.screens.trends().at(2).caption, "Trends 3");
    for (std::size_t i = 0; i < 3; ++i) {
        const trend_screen& a = p.screens.trends().at(i);
        const trend_screen& b = back.screens.trends().at(i);
        EXPECT_EQ(b.vertical_shift, a.vertical_shift);
        EXPECT_EQ(b.vertical_scale, a.vertical_scale);
        EXPECT_EQ(b.period.value(), a.period.value());
        EXPECT_EQ(b.items[i + 1].num, 31u);
        // The 34-byte record has no colours, so the read screen keeps default_color(5) instead of
        // 0x1234 + i.
        EXPECT_EQ(b.items[5].color, r == 70 ? a.items[5].color : trend_screen::default_color(5)) << i;
    }

    // A changed byte reports its field.
    struct change {
        std::uint32_t address;
        std::uint8_t xor_mask;
        std::string text;
    };
    // Each entry flips bits in one byte. Record 1's byte 19 is the vertical shift. Record 0's byte
    // 20 holds the scale in its low bit and the period under 0x10. Byte 26 is a trend number. The
    // second state record's byte 25 lies in group caption 0. The first state record's byte 100 is
    // cell 0.
    std::vector<change> changes = {
        {at.trend_records + r + 19, 0x01, "Vertical shift"},
        {at.trend_records + 20, 0x01, "Vertical scale"},
        {at.trend_records + 2 * r + 20, 0x10, "{Period"},
        {at.trend_records + 22 + 4, 0x01, "Trend num"},
        {at.state_records + 900 + 25, 0x01, "Group caption"},
        {at.state_records + 100, 0x01, "Group 1: Item r1 c1 "},
        {at.trend_count, 0x01, "Items count"},
    };
    if (r == 70) {
        // Colour words start at byte 34 of the long record, two bytes per item, so item 5's is at
        // 44; item 7's text colour is at 58 + 7.
        changes.push_back({at.trend_records + 34 + 2 * 5, 0x01, "Color"});
        changes.push_back({at.trend_records + 58 + 7, 0x01, "Text color"});
    }
    for (const change& c : changes) {
        // Each change starts from its own copy of the written memory, so exactly one message is
        // expected per entry.
        recording_protocol changed(p.ver.pack(), root.get());
        changed.memory = proto.memory;
        changed.memory[c.address] = static_cast<std::uint8_t>(changed.memory[c.address] ^ c.xor_mask);
        validator report(root.get());
        p.verify(report, changed);
        EXPECT_EQ(test::texts_of(report), std::vector<std::string> {c.text}) << c.text;
    }
    if (r == 34) {
        // The short record has no colours: colours changed in the project are not reported.
        p.screens.trends().at(0).items[5].color = 0x7777;
        p.screens.trends().at(1).items[7].txt_color = 0;
        recording_protocol unchanged(p.ver.pack(), root.get());
        unchanged.memory = proto.memory;
        validator report(root.get());
        p.verify(report, unchanged);
        EXPECT_EQ(test::texts_of(report), std::vector<std::string>());
    }
}

TEST_P(state_trend_device, one_past_the_capacity_is_a_read_error)
{
    auto root = root_with_screens(GetParam());
    panel& p = root->panels[screens_position];
    recording_protocol proto(p.ver.pack(), root.get());
    p.write(proto);
    const addresses at = expected_addresses(p);

    struct group_case {
        std::uint32_t address;
        std::uint8_t count;
        std::uint32_t records;
    };
    // Each case sets a count one past capacity: 25 for trends, whose capacity is 24, and 5 for
    // states, whose capacity is 4.
    for (const group_case& g : {group_case {at.trend_count, 25, at.trend_records},
                                group_case {at.state_count, 5, at.state_records}}) {
        zelta7 other(*root);
        recording_protocol reader(p.ver.pack(), &other);
        reader.memory = proto.memory;
        reader.memory[g.address] = g.count;
        panel& target = other.panels[screens_position];
        // The count is checked before any record is read, and the throw leaves both groups and the
        // first trend caption as they were.
        EXPECT_THROW(target.read(reader), unit::read_error) << int(g.count);
        EXPECT_EQ(target.screens.trends().size(), 3u);
        EXPECT_EQ(target.screens.states().size(), 2u);
        EXPECT_EQ(target.screens.trends().at(0).caption, "Trends 1");
        // Nothing of the group's records was asked for.
        for (const auto& read : reader.reads)
            EXPECT_NE(read.first, g.records);
        // After the throw the text and colour modes are back at 1 and 0.
        EXPECT_EQ(panel_text_mode, 1);
        EXPECT_EQ(panel_color_order, 0);

        validator report(root.get());
        // verify throws instead of reporting, and its message names the count and the capacity,
        // e.g. "Screens count 5 exceeds 4".
        const std::string error = "Screens count " + std::to_string(g.count) + " exceeds " + std::to_string(g.count - 1);
        try {
            p.verify(report, reader);
            ADD_FAILURE() << "no error";
        } catch (const unit::verify_error& e) {
            EXPECT_NE(std::string(e.what()).find(error), std::string::npos) << e.what();
        }
        // verify leaves the reader bound to the root it already had.
        EXPECT_EQ(reader.root, &other);
    }
    // The capacity itself reads.
    zelta7 other(*root);
    recording_protocol reader(p.ver.pack(), &other);
    reader.memory = proto.memory;
    // Four, the state capacity, reads without error, taking records three and four from memory the
    // write never set.
    reader.memory[at.state_count] = 4;
    other.panels[screens_position].read(reader);
    EXPECT_EQ(other.panels[screens_position].screens.states().size(), 4u);
    // A blank caption from the device stays blank; the title shows the number.
    EXPECT_EQ(other.panels[screens_position].screens.states().at(3).caption, "");
    EXPECT_EQ(other.panels[screens_position].screens.states().at(3).display_name(), "State 4");

    // A group over its capacity is not written.
    while (p.screens.trends().size() < 25)
        p.screens.trends().push_back(trend_screen());
    recording_protocol refused(p.ver.pack(), root.get());
    EXPECT_THROW(p.write(refused), unit::write_error);
    for (const auto& w : refused.writes)
        EXPECT_NE(w.address, at.trend_count);
}

TEST_P(state_trend_device, empty_groups_write_their_counts_only)
{
    auto root = configured_root(GetParam(), screens_position);
    panel& p = root->panels[screens_position];
    recording_protocol proto(p.ver.pack(), root.get());
    p.write(proto);
    const addresses at = expected_addresses(p);
    // With no screens, only the two count bytes are written, both zero, with no record blocks.
    EXPECT_EQ(proto.peek(at.trend_count, 1)[0], 0);
    EXPECT_EQ(proto.peek(at.state_count, 1)[0], 0);
    for (const auto& w : proto.writes) {
        EXPECT_NE(w.address, at.trend_records);
        EXPECT_NE(w.address, at.state_records);
    }
    zelta7 other(*root);
    // A state screen put into the target before the read is dropped by the zero count, and no
    // state records are read.
    other.panels[screens_position].screens.states().push_back(state_screen());
    recording_protocol reader(p.ver.pack(), &other);
    reader.memory = proto.memory;
    other.panels[screens_position].read(reader);
    EXPECT_TRUE(other.panels[screens_position].screens.states().empty());
    for (const auto& read : reader.reads)
        EXPECT_NE(read.first, at.state_records);
}

INSTANTIATE_TEST_SUITE_P(types_and_versions, state_trend_device, ::testing::ValuesIn(all_cases()),
                         [](const ::testing::TestParamInfo<device_case>& info) { return case_name(info.param); });

namespace {

std::vector<std::string> simulated_panel(const panel& p)
{
    const std::vector<std::uint8_t> id = p.ver.pack();
    // The simulator's --device argument is built from the panel's modif and bytes 2 and 3 of its
    // packed version, so the simulated panel matches the project's.
    return {"--device", "1:" + std::to_string(p.ver.modif.value()) + ":" + std::to_string(id[2]) + ":"
                            + std::to_string(id[3])};
}

class state_trend_zsim : public ::testing::TestWithParam<device_case> {};

} // namespace

TEST_P(state_trend_zsim, write_read_verify_over_zelbus)
{
    auto root = root_with_screens(GetParam());
    panel& p = root->panels[screens_position];
    test::zsim_process sim(simulated_panel(p));
    auto link = test::connect_zelbus(test::wire::tcp, sim, nullptr);
    // The link's root follows whichever project is being written or checked: it is switched to
    // other for the read and back to root before the pokes.
    link->root = root.get();
    p.write(*link);

    validator clean(root.get());
    p.verify(clean, *link);
    EXPECT_EQ(test::texts_of(clean), std::vector<std::string>());

    zelta7 other(*root);
    other.panels[screens_position].screens.trends().resize(0);
    // Both groups are emptied so the compare shows that the read itself created every screen.
    other.panels[screens_position].screens.states().resize(0);
    link->root = &other;
    other.panels[screens_position].read(*link);
    validator differences(root.get());
    EXPECT_TRUE(p.screens.compare(&differences, other.panels[screens_position].screens, nullptr))
        << test::texts_of(differences).front();
    EXPECT_EQ(other.panels[screens_position].screens.states().at(0).group_captions[2], "Valves 1");

    // The first trend screen's scale code and the second state screen's last cell, changed in
    // the device.
    link->root = root.get();
    // Byte 20 of the first trend record holds both scale and period, so one poke gives both
    // messages. Byte 898 of the second state record is its cell 399 (x 19, y 19), reported as
    // group 4, row 10, column 10.
    sim.control("poke " + std::to_string(trend_records(p) + 20) + " 0a");
    sim.control("poke " + std::to_string(state_records(p) + 900 + 898) + " 00");
    validator changed(root.get());
    p.verify(changed, *link);
    EXPECT_EQ(test::texts_of(changed), (std::vector<std::string> {"Vertical scale", "{Period", "Group 4: Item r10 c10 "}));
}

// These versions sit on either side of the thresholds in expected_addresses: 67 and 70 around 68,
// then 71, and 77 and 80 around 78 for type 1601.
INSTANTIATE_TEST_SUITE_P(types_and_versions, state_trend_zsim,
                         ::testing::Values(device_case {1553, 1, 67}, device_case {1553, 1, 70},
                                           device_case {1553, 1, 71}, device_case {1601, 1, 77},
                                           device_case {1601, 2, 80}),
                         [](const ::testing::TestParamInfo<device_case>& info) { return case_name(info.param); });
