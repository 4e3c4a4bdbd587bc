// The bar and info screen groups on the recording protocol, for every type and version whose
// layout differs: the count byte and the records at their mapped addresses, a read that gives
// the groups back, a fresh write that verifies clean, a changed byte reported by its field,
// and a count above a group's capacity refused before anything changes.
#include "panel_test_support.h"

#include "common/validator.h"
#include "support/validator_texts.h"
#include "zelta7/process/regulator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bar_info_device {

// Index of the panel every test here works with.
constexpr std::size_t position = 1;

// The addresses of the layouts, written out rather than asked of the panel.
struct addresses {
    // Addresses of the two count bytes and of the first bar and info records.
    std::uint32_t bar_count, info_count, bars, infos;
};

addresses addresses_of(const panel_test::device_case& c)
{
    // A 1601 panel or software 71 and later put the header at 2048, older ones at 1408, with the
    // counts at header+8 and header+9: a 1553 at 70 reads them at 1416 and 1417. In every layout
    // the info area starts 1056 bytes after the bar area, which is 24 bar records of 44 bytes.
    const bool is_1601 = c.modif == device_code::panel_1601;
    const std::uint32_t header = is_1601 || c.modpo >= 71 ? 2048 : 1408;
    if (is_1601 && c.modpo >= 78)
        return {header + 8, header + 9, 82188, 83244};
    if (is_1601 || c.modpo >= 71)
        return {header + 8, header + 9, 82152, 83208};
    if (c.modpo >= 68)
        return {header + 8, header + 9, 80628, 81684};
    return {header + 8, header + 9, 75508, 76564};
}

// A root whose panel holds three bar screens and two info screens with every field set; the
// slot after the cascaded regulator stays empty, as the panel cannot show it.
std::unique_ptr<zelta7> screens_root(const panel_test::device_case& c)
{
    // Two regulators, the first cascaded, so bar slots can name both kinds.
    auto root = std::make_unique<zelta7>();
    for (int i = 0; i < 2; ++i) {
        regulator r;
        r.casc = i == 0;
        root->regulators().push_back(r);
    }
    panel& p = root->panels[position];
    p.set_version(panel_test::panel_version(c.modif, c.verpo, c.modpo));
    bar_screens& bars = p.screens.bars();
    for (std::uint32_t b = 0; b < 3; ++b) {
        bar_screen s;
        s.set_caption("Bars " + std::to_string(b + 1));
        s.orientation = bar_orientation(b);
        // Even slots hold channels: for bar 1, slot 2 gets cnumber(81, 2) from 40 * (2 % 4) + 1
        // and 2 % 8. Slot 9 holds the cascaded regulator 0, which is why slot 10 is cleared.
        for (std::uint32_t k = 0; k < 12; k += 2)
            s.items[k] = cnumber(40 * (k % 4) + b, k % 8);
        s.items[5] = cnumber(cnumber::regulator_code, 1);
        s.items[9] = cnumber(cnumber::regulator_code, 0);
        s.items[10] = cnumber();
        bars.push_back(s);
    }
    info_screens& infos = p.screens.infos();
    for (std::uint32_t n = 0; n < 2; ++n) {
        info_screen s;
        s.set_caption("Info " + std::to_string(n + 1));
        s.kind = info_screen_kind(n);
        // Info screen n fills cells n, n+3 and so on up to 47, sixteen cells each.
        for (std::uint32_t i = n; i < 48; i += 3)
            s.items[i] = cnumber((i * 7) % 160, i % 8);
        infos.push_back(s);
    }
    return root;
}

std::vector<std::uint8_t> bar_records(const bar_screens& bars, const zelta7* root)
{
    // The expected bar bytes: one zero-filled 44-byte record per screen, encoded with the root so
    // cascaded regulators are resolved as in the write.
    std::vector<std::uint8_t> out(bars.size() * 44, 0);
    for (std::size_t i = 0; i < bars.size(); ++i)
        encode_bar_screen(bars.at(i), out.data() + 44 * i, root);
    return out;
}

std::vector<std::uint8_t> info_records(const info_screens& infos)
{
    // The expected info bytes: 116 bytes per screen, encoded without the root.
    std::vector<std::uint8_t> out(infos.size() * 116, 0);
    for (std::size_t i = 0; i < infos.size(); ++i)
        encode_info_screen(infos.at(i), out.data() + 116 * i);
    return out;
}

class bar_info_groups : public ::testing::TestWithParam<panel_test::device_case> {};

TEST_P(bar_info_groups, write_read_verify)
{
    const auto a = addresses_of(GetParam());
    auto root = screens_root(GetParam());
    panel& p = root->panels[position];
    const panel_mode_guard modes(panel_test::is_1601(p));

    // The protocol records every write and read; each group writes its count byte first and then
    // all its records at once, four writes for the two groups.
    recording_protocol proto(root.get());
    p.screens.bars().write(proto);
    p.screens.infos().write(proto);
    ASSERT_EQ(proto.writes.size(), 4u);
    EXPECT_EQ(proto.writes[0].address, a.bar_count);
    EXPECT_EQ(proto.writes[0].data, (std::vector<std::uint8_t> {3}));
    EXPECT_EQ(proto.writes[1].address, a.bars);
    EXPECT_TRUE(proto.writes[1].data == bar_records(p.screens.bars(), root.get()));
    EXPECT_EQ(proto.writes[2].address, a.info_count);
    EXPECT_EQ(proto.writes[2].data, (std::vector<std::uint8_t> {2}));
    EXPECT_EQ(proto.writes[3].address, a.infos);
    EXPECT_TRUE(proto.writes[3].data == info_records(p.screens.infos()));

    validator clean(root.get());
    // Verification reads back what was just written, so no message is expected.
    p.screens.bars().verify(clean, proto);
    p.screens.infos().verify(clean, proto);
    EXPECT_EQ(test::texts_of(clean), std::vector<std::string>());

    // Read into groups that hold other screens: the surplus goes, the rest take the records.
    zelta7 other(*root);
    panel& q = other.panels[position];
    // The copy starts with 8 bar and 7 info screens; the read must cut them to 3 and 2.
    for (int i = 0; i < 5; ++i) {
        q.screens.bars().push_back(bar_screen());
        q.screens.infos().push_back(info_screen());
    }
    proto.reads.clear();
    q.screens.bars().read(proto);
    q.screens.infos().read(proto);
    // Each group reads its count, then count times the record size: 3 × 44 = 132 and 2 × 116 =
    // 232.
    EXPECT_EQ(proto.reads, (std::vector<std::pair<std::uint32_t, std::uint32_t>> {
                               {a.bar_count, 1}, {a.bars, 132}, {a.info_count, 1}, {a.infos, 232}}));
    validator differences(root.get());
    EXPECT_TRUE(p.screens.compare(&differences, q.screens, nullptr)) << test::texts_of(differences).front();
    EXPECT_EQ(q.screens.bars().at(2).caption, "Bars 3");
    EXPECT_EQ(q.screens.infos().at(1).caption, "Info 2");

    // A changed orientation, slot and kind in the device are named by their fields.
    proto.put(a.bars + 44 + 19, {0});
    // The put before this clears byte 19, the orientation of bar record 1; this one changes the
    // word at 20 + 2 × 4 of bar record 2, its fifth slot, reported as Item 5.
    proto.put(a.bars + 44 * 2 + 20 + 2 * 4, {0x21, 0});
    // Byte 19 of info record 1 is its kind, and the word at 20 + 2 × 9 of info record 0 is cell 9,
    // reported as Item r2 c2.
    proto.put(a.infos + 116 + 19, {0});
    proto.put(a.infos + 20 + 2 * 9, {5, 0});
    validator changed(root.get());
    p.screens.bars().verify(changed, proto);
    p.screens.infos().verify(changed, proto);
    // Messages follow the order of groups and records checked, not the order of the puts.
    EXPECT_EQ(test::texts_of(changed), (std::vector<std::string> {"Orientation", "Item 5", "Item r2 c2", "Kind"}));
    // Each message points at the local screen whose device record differs.
    EXPECT_EQ(changed.messages[0].object, &p.screens.bars().at(1));
    EXPECT_EQ(changed.messages[3].object, &p.screens.infos().at(1));
}

TEST_P(bar_info_groups, empty_groups_carry_only_their_counts)
{
    const auto a = addresses_of(GetParam());
    zelta7 root;
    panel& p = root.panels[position];
    p.set_version(panel_test::panel_version(GetParam().modif, GetParam().verpo, GetParam().modpo));
    recording_protocol proto(&root);
    // Memory not written reads as 0xAA, so an empty group after the read can only come from the
    // zero count written.
    proto.fill = 0xAA;
    p.screens.bars().write(proto);
    p.screens.infos().write(proto);
    // With nothing in the groups only the two count bytes are written.
    ASSERT_EQ(proto.writes.size(), 2u);
    EXPECT_EQ(proto.writes[0].address, a.bar_count);
    EXPECT_EQ(proto.writes[1].address, a.info_count);
    EXPECT_EQ(proto.writes[1].data, (std::vector<std::uint8_t> {0}));

    // A screen is added before the read so the read visibly clears the group.
    p.screens.bars().push_back(bar_screen());
    validator report(&root);
    p.screens.bars().read(proto);
    p.screens.infos().verify(report, proto);
    EXPECT_TRUE(p.screens.bars().empty());
    EXPECT_TRUE(report.empty());
    // A zero count means no record area is read at all.
    EXPECT_EQ(proto.reads, (std::vector<std::pair<std::uint32_t, std::uint32_t>> {{a.bar_count, 1}, {a.info_count, 1}}));
}

TEST_P(bar_info_groups, one_past_capacity_is_a_read_error)
{
    const auto a = addresses_of(GetParam());
    auto root = screens_root(GetParam());
    panel& p = root->panels[position];
    const zelta7 before(*root);
    recording_protocol proto(root.get());
    // 25 bars and 17 infos are one above the capacities of 24 and 16.
    proto.put(a.bar_count, {25});
    proto.put(a.info_count, {17});
    EXPECT_THROW(p.screens.bars().read(proto), unit::read_error);
    EXPECT_THROW(p.screens.infos().read(proto), unit::read_error);
    // Only the counts were read; the groups are as they were.
    EXPECT_EQ(proto.reads, (std::vector<std::pair<std::uint32_t, std::uint32_t>> {{a.bar_count, 1}, {a.info_count, 1}}));
    // The throw comes after the count read and before any change, so the groups equal the copy
    // taken before.
    EXPECT_TRUE(p.screens.compare(nullptr, before.panels[position].screens, nullptr));
    EXPECT_EQ(p.screens.bars().size(), 3u);
    EXPECT_EQ(p.screens.bars().at(0).caption, "Bars 1");
    EXPECT_EQ(p.screens.infos().size(), 2u);

    // A verification refuses such a device the same way.
    validator report(root.get());
    // verify refuses the count with the capacity in its message and adds nothing to the report.
    try {
        p.screens.bars().verify(report, proto);
        ADD_FAILURE() << "the verification took 25 bar screens";
    } catch (const exception& e) {
        EXPECT_NE(std::string(e.what()).find("Screens count 25 exceeds 24"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(report.empty());

    // The capacities themselves are read.
    proto.put(a.bar_count, {24});
    proto.put(a.info_count, {16});
    // Exactly the capacities are accepted; the last read takes the whole info area, 16 × 116 =
    // 1856 bytes.
    p.screens.bars().read(proto);
    p.screens.infos().read(proto);
    EXPECT_EQ(p.screens.bars().size(), 24u);
    EXPECT_EQ(p.screens.infos().size(), 16u);
    EXPECT_EQ(proto.reads.back(), (std::pair<std::uint32_t, std::uint32_t>(a.infos, 16 * 116)));
}

INSTANTIATE_TEST_SUITE_P(layouts, bar_info_groups, ::testing::ValuesIn(panel_test::all_cases()),
                         [](const auto& info) { return panel_test::case_name(info.param); });

TEST(bar_info_device_failure, a_failed_record_read_leaves_the_group_resized)
{
    zelta7 root;
    panel& p = root.panels[position];
    // A 1553 at software 71 uses header 2048, so the bar count sits at 2056.
    p.set_version(panel_test::panel_version(device_code::panel_1553, 1, 71));
    recording_protocol proto(&root);
    proto.put(2048 + 8, {4});
    // The count read goes through and the following read, of the records, fails.
    proto.fail_read_at = 1;
    EXPECT_THROW(p.screens.bars().read(proto), unit::read_error);
    // The group was already resized to the count when the record read failed; the added screens
    // keep their default captions.
    ASSERT_EQ(p.screens.bars().size(), 4u);
    EXPECT_EQ(p.screens.bars().at(3).caption, "Bargraphes 4");
}

} // namespace bar_info_device
