// The panel image's rules as tables: addresses by type and version, the three header forms
// byte by byte, flash estimates and allowed lengths, screen references, and the records of
// channels, regulators, stages and statistics by firmware letter.
#include "panel_test_support.h"

#include "common/validator.h"
#include "support/validator_texts.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/discrete_output.h"
#include "support/zsim_support.h"
#include "zelta7/panels/stage_panel_record.h"
#include "zelta7/process/stage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace panel_test;

namespace {

// ---- image addresses ------------------------------------------------------------------------

struct address_case {
    // The panel's type number, passed to panel_version as its first part.
    std::uint32_t modif;
    // The firmware number of the panel version; the second version part is 2 only for 1601 at 80.
    std::uint8_t modpo;
    // The address in the base layout, given to image_address().
    std::uint32_t base;
    std::uint32_t expected;
};

// gtest calls this to print a failing case, so the report shows type, version and both addresses.
void PrintTo(const address_case& c, std::ostream* os)
{
    *os << c.modif << " v" << int(c.modpo) << " " << c.base << " -> " << c.expected;
}

class image_address_table : public ::testing::TestWithParam<address_case> {};

TEST_P(image_address_table, maps_the_base_layout)
{
    const address_case c = GetParam();
    panel p;
    // The middle version part follows the configured devices: 2 for 1601 at 80 and 1 otherwise.
    p.set_version(panel_version(c.modif, c.modif == 1601 && c.modpo == 80 ? 2 : 1, c.modpo));
    EXPECT_EQ(p.image_address(c.base), c.expected);
}

// Each row maps a base-layout address to where that firmware puts it. For example, 2168 moves up
// by 36 to 2204 from firmware 78, but stays at 2168 at 77. 245640 goes to 252040 from 73 to 77, to
// 252076 at 79, and to 447532 at 80.
INSTANTIATE_TEST_SUITE_P(
    rules_of_1601, image_address_table,
    ::testing::Values(
        // From 80: its own list first, then the rule of 78 for what it does not list.
        address_case {1601, 80, 88664, 88700}, address_case {1601, 80, 88892, 88892},
        address_case {1601, 80, 91132, 91132}, address_case {1601, 80, 245640, 447532},
        address_case {1601, 80, 254840, 459132}, address_case {1601, 80, 255128, 459420},
        address_case {1601, 80, 260228, 464520}, address_case {1601, 80, 260260, 464552},
        address_case {1601, 80, 417532, 417532}, address_case {1601, 80, 465324, 465324},
        address_case {1601, 80, 2168, 2204}, address_case {1601, 80, 78952, 78988},
        address_case {1601, 80, 2048, 2048},
        // 78 and 79.
        address_case {1601, 79, 2168, 2204}, address_case {1601, 79, 23928, 23964},
        address_case {1601, 79, 45688, 45724}, address_case {1601, 79, 54888, 54924},
        address_case {1601, 79, 76648, 76684}, address_case {1601, 79, 78952, 78988},
        address_case {1601, 79, 80472, 80508}, address_case {1601, 79, 82152, 82188},
        address_case {1601, 79, 83208, 83244}, address_case {1601, 79, 85064, 85100},
        address_case {1601, 79, 88664, 88700}, address_case {1601, 79, 245640, 252076},
        address_case {1601, 78, 254840, 263676}, address_case {1601, 78, 255128, 263964},
        address_case {1601, 78, 260228, 269064}, address_case {1601, 78, 260260, 269096},
        address_case {1601, 78, 465324, 269868}, address_case {1601, 78, 88892, 88892},
        // 77: its two, then the rule of 76.
        address_case {1601, 77, 260260, 269060}, address_case {1601, 77, 465324, 269760},
        address_case {1601, 77, 245640, 252040}, address_case {1601, 77, 254840, 263640},
        address_case {1601, 77, 2168, 2168},
        // 76.
        address_case {1601, 76, 245640, 252040}, address_case {1601, 76, 254840, 263640},
        address_case {1601, 76, 255128, 263928}, address_case {1601, 76, 260228, 269028},
        address_case {1601, 76, 260260, 269060}, address_case {1601, 76, 465324, 269712},
        // Below 76.
        address_case {1601, 75, 245640, 252040}, address_case {1601, 73, 254840, 261240},
        address_case {1601, 73, 255128, 261528}, address_case {1601, 73, 260228, 266628},
        address_case {1601, 73, 260260, 266660}, address_case {1601, 73, 465324, 267312},
        address_case {1601, 73, 88664, 88664}, address_case {1601, 73, 2048, 2048}));

// For the other types the rows sit on both sides of each step bound. For example, at 70, 1088
// stays but 1089 drops 640 to 449, while 2049 drops 660 to 1389. At 71 and above the address is
// returned unchanged.
INSTANTIATE_TEST_SUITE_P(
    steps_of_other_types, image_address_table,
    ::testing::Values(
        // From 71 nothing moves.
        address_case {1553, 71, 260260, 260260}, address_case {1585, 76, 2048, 2048},
        // Step A alone (70), at each bound.
        address_case {1553, 70, 260965, 127273}, address_case {1553, 70, 260964, 127560},
        address_case {1553, 70, 260500, 127128}, address_case {1553, 70, 260229, 126857},
        address_case {1553, 70, 260228, 127508}, address_case {1553, 70, 255129, 122409},
        address_case {1553, 70, 255128, 122404}, address_case {1553, 70, 245640, 112916},
        address_case {1553, 70, 88664, 87140}, address_case {1553, 70, 80473, 78949},
        address_case {1553, 70, 80472, 79812}, address_case {1553, 70, 2049, 1389},
        address_case {1553, 70, 2048, 1408}, address_case {1553, 70, 1089, 449},
        address_case {1553, 70, 1088, 1088}, address_case {1585, 70, 260260, 126888},
        // Step B from 69 down: above 112916 loses 1600.
        address_case {1553, 69, 245640, 112916}, address_case {1553, 69, 254840, 120516},
        address_case {1553, 68, 260260, 125288}, address_case {1553, 68, 76648, 75988},
        // Step C below 68, at each bound.
        address_case {1553, 67, 260260, 119768}, address_case {1553, 67, 245640, 107796},
        address_case {1553, 67, 76648, 70868}, address_case {1553, 67, 23928, 23268},
        address_case {1553, 67, 23929, 20709}, address_case {1553, 67, 2168, 1508},
        address_case {1553, 67, 88664, 82020}, address_case {1553, 66, 54888, 51668}));

// ---- header ---------------------------------------------------------------------------------

std::vector<std::uint8_t> blanks_with(std::vector<std::uint8_t> b, std::uint32_t at, const std::string& text)
{
    // Fills a 24-byte caption field with spaces and then copies the text over its start, so
    // shorter captions end in blanks.
    std::memset(&b[at], ' ', 24);
    std::memcpy(&b[at], text.data(), text.size());
    return b;
}

void put(std::vector<std::uint8_t>& b, std::uint32_t at, std::vector<std::uint8_t> bytes)
{
    // Overwrites the bytes starting at the given offset; the vector keeps its size.
    std::copy(bytes.begin(), bytes.end(), b.begin() + at);
}

// The settings bytes every form shares, for the configured panel at position 1.
std::vector<std::uint8_t> common_bytes(std::uint32_t size, bool is_1601)
{
    // The header length is passed in (88 or 108), and the expected bytes start zeroed so that
    // every byte not set here or by the helpers must pack as 0.
    std::vector<std::uint8_t> b(size, 0);
    b[0] = 6;
    b[1] = 42;
    // Packs fields into one byte at bit 0, from bit 1, from bit 5 and at bit 7.
    b[2] = 1 | (6 << 1) | (2 << 5) | (1 << 7);
    b[3] = 2 << 5;
    // Bytes 4 and 5 are the only shared bytes that differ between the 1601 form and the others.
    b[4] = is_1601 ? 3 : 5;
    b[5] = is_1601 ? 4 : 12;
    b[11] = 80;
    b[12] = 1 | 4 | 8;
    b[13] = 1 | 8 | 0x10;
    return b;
}

std::vector<std::uint8_t> with_buttons(std::vector<std::uint8_t> b)
{
    // Button flags byte, followed by three 24-byte captions at 15, 39 and 63 that hold "Stop all",
    // "Pump" and "Start".
    b[14] = 0x20 | 0x10 | 0x08 | 0x01 | 0x02;
    b = blanks_with(b, 63, "Start");
    b = blanks_with(b, 39, "Pump");
    return blanks_with(b, 15, "Stop all");
}

std::vector<std::uint8_t> with_interface(std::vector<std::uint8_t> b)
{
    // An 18-byte interface block at 87 that ends at 105, inside the 108-byte form; its bytes 95 to
    // 98 are the gateway checked in the test further down.
    put(b, 87, {10, 1, 2, 3, 255, 255, 0, 0, 10, 1, 0, 1, 0x02, 0x11, 0x22, 0x33, 0x44, 0x55});
    return b;
}

struct header_case {
    // The version the panel is configured with; case_name() turns it into the suite's case name.
    device_case device;
    std::vector<std::uint8_t> expected;
};

class header_table : public ::testing::TestWithParam<header_case> {};

TEST_P(header_table, packs_byte_by_byte_and_unpacks_what_it_packed)
{
    const header_case c = GetParam();
    // configured_root() builds a project with a configured panel at position 1, the position whose
    // bytes common_bytes describes.
    auto root = configured_root(c.device, 1);
    panel& p = root->panels[1];
    const std::vector<std::uint8_t> bytes = pack_panel_header(p);
    EXPECT_EQ(test::hex(bytes), test::hex(c.expected));

    // Into a new panel at the same place with the same version: the same settings, and the
    // same bytes again.
    zelta7 other(*root);
    panel& back = other.panels[1];
    back = panel();
    back.set_version(p.ver);
    // The interface's number is not in the header.
    back.config.net_settings.addr = p.config.net_settings.addr;
    // The same panel is passed as both arguments.
    unpack_panel_header(back, back, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    validator differences;
    // front() is evaluated only when the comparison fails and has therefore recorded a difference.
    EXPECT_TRUE(p.compare_config(&differences, back)) << test::texts_of(differences).front();
    EXPECT_EQ(back.net_params, p.net_params);
    EXPECT_EQ(back.net_type, p.net_type);
    EXPECT_EQ(back.big_schema.value(), p.big_schema.value());
    // Packing the unpacked panel must give the same bytes again, so the pack and unpack steps
    // cannot drift apart.
    EXPECT_EQ(test::hex(pack_panel_header(back)), test::hex(bytes));
}

// The 88-byte form for 1553 at 70 and the 108-byte form with buttons for 1553 at 71 and 1601 at 78
// come first. The 1601 at 80 form has no button bytes and instead has four bytes at 83.
INSTANTIATE_TEST_SUITE_P(
    three_forms, header_table,
    ::testing::Values(header_case {{1553, 1, 70}, with_buttons(common_bytes(88, false))},
                      header_case {{1553, 1, 71}, with_interface(with_buttons(common_bytes(108, false)))},
                      header_case {{1601, 1, 78}, with_interface(with_buttons(common_bytes(108, true)))},
                      header_case {{1601, 2, 80}, [] {
                                       auto b = with_interface(common_bytes(108, true));
                                       put(b, 83, {10, 1, 9, 9});
                                       return b;
                                   }()}),
    [](const ::testing::TestParamInfo<header_case>& info) { return case_name(info.param.device); });

TEST(header, light_conversions_follow_the_module_entry_when_packing_and_the_record_when_unpacking)
{
    auto root = configured_root({1601, 1, 78}, 1);
    panel& p = root->panels[1];
    // Without a 1601 module at 42 the packer takes the panel as another type's...
    root->modules.erase(root->modules.size() - 1);
    const auto plain = pack_panel_header(p);
    EXPECT_EQ(plain[4], 0);
    EXPECT_EQ(plain[5], 50);
    // ...while the unpacker goes by the panel's own version record.
    panel back;
    back.set_version(p.ver);
    // The unpack step still treats the bytes as 1601 values because of the version record, so byte
    // 5, which is 50, comes back as a level of 510 and a delay of 0.
    unpack_panel_header(back, back, plain.data(), 108);
    EXPECT_EQ(back.config.light_level, 510u);
    EXPECT_EQ(back.config.light_delay, 0u);
}

TEST(header, gateway_not_used_is_sent_as_zero_and_read_back_as_the_flag)
{
    auto root = configured_root({1553, 1, 71}, 1);
    panel& p = root->panels[1];
    p.config.net_settings.not_use_gate = true;
    const auto bytes = pack_panel_header(p);
    // Bytes 95 to 98 hold the gateway; when the gateway is not used, all four bytes are zero.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 95, bytes.begin() + 99), std::vector<std::uint8_t>(4, 0));
    panel back;
    back.set_version(p.ver);
    back.config.net_settings.addr = p.config.net_settings.addr;
    unpack_panel_header(back, back, bytes.data(), 108);
    EXPECT_TRUE(back.config.net_settings.not_use_gate);
    EXPECT_TRUE(p.config.net_settings.compare(nullptr, back.config.net_settings, &p));

    // The header cannot tell a gateway of 0.0.0.0 from one not used: a fresh write of either
    // verifies clean.
    p.config.net_settings.not_use_gate = false;
    p.config.net_settings.gateway = boost::asio::ip::address_v4();
    recording_protocol proto(p.ver.pack(), root.get());
    // The write goes into a recording protocol that keeps the image, so verify() can later compare
    // the panel against those bytes.
    p.write(proto);
    validator clean(root.get());
    p.verify(clean, proto);
    EXPECT_EQ(test::texts_of(clean), std::vector<std::string>());
    // A gateway that differs from the written zeros must produce at least one difference.
    p.config.net_settings.gateway = boost::asio::ip::make_address_v4("10.1.0.1");
    validator changed(root.get());
    p.verify(changed, proto);
    EXPECT_FALSE(changed.empty());
}

TEST(header, password_slot_addresses)
{
    zelta7 root;
    panel& p = root.panels[0];
    // Old 1553: the header at 1408, 88 bytes, then 4-byte slots.
    p.set_version(panel_version(1553, 1, 70));
    // The first slot is 1408 + 88 = 1496, and each slot is 4 bytes, so slot 1 is 1500.
    EXPECT_EQ(panel_password_address(p, 0), 1496u);
    EXPECT_EQ(panel_password_address(p, 1), 1500u);
    p.set_version(panel_version(1553, 1, 71));
    EXPECT_EQ(panel_password_address(p, 1), 2048u + 108 + 4);
    // 1601 from 78: 16-byte slots kept as they are.
    p.set_version(panel_version(1601, 1, 78));
    EXPECT_EQ(panel_password_address(p, 1), 2048u + 108 + 16);
    recording_protocol proto(&root);
    // A 16-character password fills slot 1 at 2048 + 108 + 16 = 2172 exactly; the read must return
    // all 16 bytes.
    write_panel_password(proto, "abcdefghijklmnop", p, 1);
    EXPECT_EQ(proto.peek(2048 + 108 + 16, 16), std::vector<std::uint8_t>({'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i',
                                                                         'j', 'k', 'l', 'm', 'n', 'o', 'p'}));
    const auto back = read_panel_password(proto, p, 1);
    EXPECT_EQ(std::string(back.begin(), back.end()), "abcdefghijklmnop");
}

TEST(header, flash_size_queries)
{
    struct flash_protocol : recording_protocol {
        int s = 0;
        int k = 0;
        // The two overrides feed the size and kind from each row into read_flash_size().
        int read_flash_size() override { return s; }
        int read_flash_kind() override { return k; }
    };
    // Each row is the reported size, the reported kind and the expected flash value; the last row
    // shows that -1 for both gives 0.
    const int cases[][3] = {{3, 2, 0}, {1, 2, 1}, {3, 3, 2}, {0, 3, 2}, {1, 1, 0}, {-1, -1, 0}};
    panel p;
    for (const auto& c : cases) {
        flash_protocol f;
        f.s = c[0];
        f.k = c[1];
        EXPECT_EQ(p.read_flash_size(f).value(), static_cast<std::uint32_t>(c[2])) << c[0] << " " << c[1];
    }
}

// ---- trends ---------------------------------------------------------------------------------

TEST(trend_memory, estimates_in_their_own_arithmetic)
{
    // Units: s = P x D x 288 / 2730 + 2 truncated below 512, else in blocks of n (at most 12)
    // rounded up.
    struct row {
        std::uint32_t period, length;
        double units;
    };
    // For example, period 0 with length 5 gives s = 634.97, which is 512 or more; it falls into
    // blocks of n = 2 and rounds up to 636. Period 6 with length 0 gives 2.53, which is truncated
    // to 2.
    const row rows[] = {
        {6, 0, 2},     // s = 2.53
        {0, 0, 65},    // s = 65.30
        {1, 5, 318},   // s = 318.48
        {0, 5, 636},   // s = 634.97: n = 2
        {2, 9, 2946},  // s = 2945.30: n = 6
        {0, 10, 23172}, // s = 23168.59: n = 12
        {7, 10, 40},   // s = 40.61
    };
    const version v71 = panel_version(1553, 1, 71);
    trend t;
    for (const row& r : rows) {
        t.period = trend_period(r.period);
        t.length = trend_length(r.length);
        // Flash values 0, 1 and 2 divide by 10952, 15048 and 8192 x 4 - 1336 = 31432 units.
        EXPECT_DOUBLE_EQ(t.memory_percent(v71, 0), r.units * 100.0 / 10952) << r.period << " " << r.length;
        EXPECT_DOUBLE_EQ(t.memory_percent(v71, 1), r.units * 100.0 / 15048);
        EXPECT_DOUBLE_EQ(t.memory_percent(v71, 2), r.units * 100.0 / (8192.0 * 4 - 1336));
        // Below 71 the flash is "48" whatever the panel says.
        EXPECT_DOUBLE_EQ(t.memory_percent(panel_version(1553, 1, 70), 2), r.units * 100.0 / 10952);
    }
}

TEST(trend_memory, estimates_of_1601)
{
    trend t;
    // Default trend: 1 day of 60 s: 172800 / 120 = 1440 samples, 2880 / 2044 + 1 = 2 blocks,
    // raised to 64, plus 64.
    EXPECT_DOUBLE_EQ(t.memory_percent_1601(1), 128 * 100.0 / (128000.0 * 5 - 2048));
    // The 1601 capacity is 128000 times 5 for flash 1 and times 8 for flash 2, minus 2048 in both
    // cases; flash 1 gives 637952.
    EXPECT_DOUBLE_EQ(t.memory_percent_1601(2), 128 * 100.0 / (128000.0 * 8 - 2048));
    t.period = trend_period(0);
    t.length = trend_length(10);
    EXPECT_DOUBLE_EQ(t.memory_percent_1601(1), 61952 * 100.0 / 637952);
    // 366 x 172800 / 1 x 2 / 2044 + 1 = 61884: a multiple of 64 stays, 61888 + 64.
    EXPECT_DOUBLE_EQ(t.memory_percent_1601(2), 61952 * 100.0 / (128000.0 * 8 - 2048));

    // The list sums the trends in use, by the panel's type.
    zelta7 root;
    panel& p = root.panels[0];
    p.set_version(panel_version(1601, 1, 78));
    // The default list holds 24 trends of 128 units each.
    EXPECT_DOUBLE_EQ(p.trends.memory_percent(p.ver), 24 * 128 * 100.0 / 637952);
    p.set_version(panel_version(1553, 1, 71));
    p.flash_size = 1;
    // For a 1553 at 71 with flash 1, each default trend takes 2 units out of 15048.
    EXPECT_DOUBLE_EQ(p.trends.memory_percent(p.ver), 24 * 2 * 100.0 / 15048);
}

struct lengths_case {
    std::uint32_t modif;
    std::uint8_t modpo;
    std::uint32_t period;
    std::uint32_t count;
    std::uint32_t last; // the longest length allowed
};

TEST(trend_memory, allowed_lengths)
{
    const lengths_case cases[] = {
        {1553, 71, 0, 24, 8}, {1553, 71, 1, 24, 9}, {1553, 71, 2, 72, 10}, {1553, 75, 7, 24, 10},
        {1553, 70, 0, 24, 5}, {1553, 70, 0, 48, 4}, {1553, 70, 0, 72, 4},  {1553, 70, 2, 48, 6},
        {1553, 70, 2, 72, 5}, {1553, 67, 4, 24, 9}, {1553, 67, 4, 72, 8},  {1585, 70, 5, 72, 9},
        {1601, 73, 0, 72, 10}, {1601, 80, 0, 24, 10},
    };
    for (const lengths_case& c : cases) {
        // The result is a half-open range that starts at 0, so its second value is one past the
        // longest allowed length.
        const auto range = trend::allowed_lengths(c.period, c.count, panel_version(c.modif, 1, c.modpo));
        EXPECT_EQ(range.first, 0u);
        EXPECT_EQ(range.second, c.last + 1) << c.modif << " v" << int(c.modpo) << " period " << c.period << " count "
                                            << c.count;
    }
}

// ---- screen references ----------------------------------------------------------------------

TEST(screen_refs, pack_in_pattern_order_with_their_fallbacks)
{
    // Names are case-insensitive. The kind goes in the low three bits and the number minus one
    // above them, for example bar24 packs as 3 | 23 << 3. Leading zeros are accepted. A number
    // past the kind's limit falls back to 1, which reads back as MSCH1. Unknown text or embedded
    // spaces give 0.
    const std::pair<const char*, int> cases[] = {
        {"", 0},          {"BAR1", 3},       {"bar24", 3 | 23 << 3}, {"BAR25", 1},   {"BAR0", 1},
        {"BAR03", 3 | 2 << 3}, {"INFO16", 4 | 15 << 3}, {"Info17", 1}, {"TRNDS24", 2 | 23 << 3},
        {"TRNDS25", 1},   {"MSCH8", 1 | 7 << 3}, {"MSCH9", 1},     {"msch2", 9},   {"STATE4", 5 | 3 << 3},
        {"STATE5", 1},    {"state1", 5},     {"BAR99999999999999999999", 1}, {"pump", 0}, {"BAR 1", 0},
        {"XBAR1", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pack_screen_ref(c.first), c.second) << c.first;
}

TEST(screen_refs, unpack_within_the_capacities)
{
    // Kinds 6 and 7, and numbers past a kind's limit (MSCH 8, TRNDS 24, INFO 16, STATE 4), unpack
    // to an empty name.
    const std::pair<int, const char*> cases[] = {
        {0, ""},           {1, "MSCH1"},      {1 | 7 << 3, "MSCH8"}, {1 | 8 << 3, ""},  {2 | 23 << 3, "TRNDS24"},
        {2 | 24 << 3, ""}, {3 | 2 << 3, "BAR3"}, {4 | 15 << 3, "INFO16"}, {4 | 16 << 3, ""}, {5 | 3 << 3, "STATE4"},
        {5 | 4 << 3, ""},  {6, ""},           {7 | 1 << 3, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(unpack_screen_ref(static_cast<std::uint8_t>(c.first)), c.second) << c.first;
}

// ---- records by letter ----------------------------------------------------------------------

struct letter_case {
    std::uint32_t modif;
    std::uint8_t modpo;
};

// The bytes one panel write leaves in the memory, with the root it was made of.
struct written {
    // The project the panel belongs to; it is owned here so the recorded bytes can be checked
    // against it.
    std::unique_ptr<zelta7> root;
    recording_protocol proto;
    panel* p = nullptr;

    // The protocol is made with a null root and then given the panel's version id and the root.
    // setup() runs before write(), so its changes are in the recorded image.
    explicit written(const letter_case& c, const std::function<void(zelta7&)>& setup = {})
        : root(configured_root({c.modif, std::uint8_t(c.modif == 1601 && c.modpo == 80 ? 2 : 1), c.modpo}, 1)),
          proto(nullptr)
    {
        p = &root->panels[1];
        proto.id = p->ver.pack();
        proto.root = root.get();
        if (setup)
            setup(*root);
        p->write(proto);
    }
};

TEST(channel_records, discrete_input_by_letter)
{
    for (std::uint8_t letter : {std::uint8_t(67), std::uint8_t(68)}) {
        written w({1553, letter}, [](zelta7& root) {
            auto& in = static_cast<discrete_input&>(*root.chans.find_channel(cnumber(0, 5)));
            in.contact = tagged_enum<contact_type_definition>(1);
            in.limit.type = limit_code(5);
            in.limit.value = "12345678";
            in.psettings.items[1].alarm = true;
            in.psettings.items[1].screen = "STATE2";
        });
        // Discrete input records are 34 bytes each; input 5 starts 5 x 34 bytes into the area.
        const auto r = w.proto.peek(w.p->image_address(2168) + 5 * 34, 34);
        EXPECT_EQ(std::string(r.begin(), r.begin() + 20), "Door                ");
        // Enabled, alarm, contact, archive, and the limit type in two bits or three.
        EXPECT_EQ(r[27], 1 | 2 | 4 | 8 | ((letter < 68 ? 5 & 3 : 5) << 4)) << int(letter);
        EXPECT_EQ(r[28], 5 | 1 << 3);
        // The eight-character limit value keeps only the 5 bytes left in the record, from byte 29
        // to byte 33.
        EXPECT_EQ(std::string(r.begin() + 29, r.end()), "12345");
    }
}

TEST(channel_records, analog_input_layouts)
{
    for (std::uint8_t letter : {std::uint8_t(67), std::uint8_t(68)}) {
        written w({1553, letter}, [](zelta7& root) {
            auto& in = static_cast<analog_input&>(*root.chans.find_channel(cnumber(40, 2)));
            in.type = analog_input_kind(1);
            in.scale = {-1.5f, 250.0f};
            for (std::uint32_t code = 0; code < 6; ++code) {
                in.limits[code].enabled = true;
                in.limits[code].value = 10.0f * static_cast<float>(code + 1);
            }
            in.limits[limit_definition::H].editable = true;
            in.limits[limit_definition::HH].editable = true;
            in.limits[limit_definition::HH].is_hand = true;
            in.limits[limit_definition::HH].tbl_num = 2;
            in.limits[limit_definition::HH].cell_num = 7;
        });
        const bool wide = letter >= 68;
        const std::uint32_t size = wide ? 68 : 60;
        // Records are 60 bytes before 68 and 68 bytes from 68; input 2 starts two records in.
        const auto r = w.proto.peek(w.p->image_address(23928) + 2 * size, size);
        const auto f32 = [&](std::uint32_t at) {
            float v;
            std::memcpy(&v, &r[at], 4);
            return v;
        };
        const auto u32 = [&](std::uint32_t at) {
            return std::uint32_t(r[at]) | std::uint32_t(r[at + 1]) << 8 | std::uint32_t(r[at + 2]) << 16
                | std::uint32_t(r[at + 3]) << 24;
        };
        EXPECT_EQ(r[27], 1 | 2 | 0x10);
        EXPECT_EQ(r[28], 3 | 1 << 3);
        EXPECT_FLOAT_EQ(f32(32), -1.5f);
        EXPECT_FLOAT_EQ(f32(36), 250.0f);
        // LL, L, (LT, HT,) H, HH; H editable from a signal, HH a table cell.
        const int slot_h = wide ? 4 : 2;
        const int slot_hh = wide ? 5 : 3;
        EXPECT_FLOAT_EQ(f32(40), 10.0f);
        EXPECT_FLOAT_EQ(f32(44), 20.0f);
        if (wide) {
            EXPECT_FLOAT_EQ(f32(48), 30.0f);
            EXPECT_FLOAT_EQ(f32(52), 40.0f);
        }
        // The HH slot stores table 2 and cell 7 as (1 << 16) + 6: each number minus one, with the
        // table in the upper half.
        EXPECT_EQ(u32(40 + 4 * slot_hh), (1u << 16) + 6);
        // The upper half of the H slot is at or past the project's table count.
        EXPECT_EQ(u32(40 + 4 * slot_h) >> 16 >= w.root->tables.size(), true);
        if (wide) {
            // In the wide form, byte 64 has one bit for each of the six enabled limits, and byte
            // 31 marks the editable H and HH slots.
            EXPECT_EQ(r[64], 0x3F);
            EXPECT_EQ(r[31], 1 << slot_h | 1 << slot_hh);
            EXPECT_EQ(r[65], 0);
        } else {
            // The narrow form keeps the editable bits of H and HH at their slots in byte 56,
            // together with the 0xF0 bits.
            EXPECT_EQ(r[56], 0xF0 | 1 << slot_h | 1 << slot_hh);
            EXPECT_EQ(r[57], 0);
        }
    }
}

TEST(channel_records, discrete_and_analog_outputs)
{
    written w({1553, 71}, [](zelta7& root) {
        auto& d = static_cast<discrete_output&>(*root.chans.find_channel(cnumber(80, 1)));
        d.type = tagged_enum<out_type_definition>(3);
        d.inv = true;
        d.is_hand = true;
        d.break_type = tagged_enum<out_break_type_definition>(1);
        d.psettings.items[1].alarm = true;
        auto& a = static_cast<analog_output&>(*root.chans.find_channel(cnumber(120, 0)));
        a.enabled = true;
        a.is_hand = true;
        a.psettings.items[1].enabled = true;
    });
    // Discrete output records are 23 bytes, so output 1 starts at byte 23: a 20-byte name followed
    // by three bytes of settings.
    const auto d = w.proto.peek(w.p->image_address(45688) + 23, 23);
    EXPECT_EQ(std::string(d.begin(), d.begin() + 20), "Fan                 ");
    EXPECT_EQ(d[20], 3 | 8 | 0x20 | 0x40 | 0x80);
    EXPECT_EQ(d[21], 1 << 3);
    EXPECT_EQ(d[22], 1 | 2 << 3);
    // Analog output 0 is the first 68-byte record in its area.
    const auto a = w.proto.peek(w.p->image_address(54888), 68);
    EXPECT_EQ(a[27], 1);
    EXPECT_EQ(a[65], 1);
    // A channel switched off is not shown, whatever its record says; reading clears the record.
    written off({1553, 71}, [](zelta7& root) { root.chans.find_channel(cnumber(80, 1))->enabled = false; });
    // With the channel disabled, bit 0x20 of its first settings byte is clear.
    EXPECT_EQ(off.proto.peek(off.p->image_address(45688) + 23 + 20, 1)[0] & 0x20, 0);
}

// ---- regulator records ----------------------------------------------------------------------

std::uint32_t u32_at(const std::vector<std::uint8_t>& r, std::uint32_t at)
{
    // Reads four bytes as a little-endian value, the byte order the tests use for channel
    // references.
    return std::uint32_t(r[at]) | std::uint32_t(r[at + 1]) << 8 | std::uint32_t(r[at + 2]) << 16
        | std::uint32_t(r[at + 3]) << 24;
}

TEST(regulator_records, four_layouts)
{
    // Record sizes by firmware: 72 up to 67, 76 at 68 and 69, 92 from 70 (including a 1601 at 75),
    // and 116 for a 1601 from 76.
    const std::pair<letter_case, std::uint32_t> sizes[] = {
        {{1553, 67}, 72}, {{1553, 68}, 76}, {{1553, 69}, 76}, {{1553, 70}, 92},
        {{1553, 75}, 92}, {{1601, 75}, 92}, {{1601, 76}, 116}, {{1601, 80}, 116},
    };
    for (const auto& s : sizes) {
        written w(s.first);
        EXPECT_EQ(panel_regulator_record_size(*w.p), s.second) << int(s.first.modpo);
        const std::uint32_t size = s.second;
        // Reads four whole records so that regulators 0 to 2 can be sliced out by size.
        const auto area = w.proto.peek(regulator_address(*w.p), 4 * size);
        const auto r0 = std::vector<std::uint8_t>(area.begin(), area.begin() + size);
        const auto r1 = std::vector<std::uint8_t>(area.begin() + size, area.begin() + 2 * size);
        const regulator& g0 = w.root->regs.at(0);
        // Regulator 0 is a cascade master with a task channel of its own; 1 its slave.
        EXPECT_EQ(u32_at(r0, 0), g0.chan.pack());
        EXPECT_EQ(u32_at(r0, 4), g0.task_chan.pack());
        // 0xFFFFFFFF in a reference field marks that no channel is referenced.
        EXPECT_EQ(u32_at(r0, 8), 0xFFFFFFFFu);
        EXPECT_EQ(u32_at(r1, 4), 0xFFFFFFFFu);
        EXPECT_EQ(u32_at(r1, 8), cnumber(cnumber::regulator_code, 0).pack());
        EXPECT_EQ(r0[20], g0.panel.trend_dsc.value());
        EXPECT_EQ(r0[21] & 0x10, 0x10);
        EXPECT_EQ(r1[21] & 0x10, 0x10) << "the slave follows its master's panel flag";
        // Where the two-byte channel slot sits: byte 22 in the 72-byte record and byte 26 in the
        // others. Its value is the flat index plus one.
        const std::uint32_t slots = size == 72 ? 22 : 26;
        EXPECT_EQ(r0[slots] | r0[slots + 1] << 8, cnumber(42, 0).flat_index() + 1);
        const std::uint8_t prec = static_cast<std::uint8_t>(g0.panel.prec.value());
        std::uint8_t b22 = 0;
        // Byte 22 holds the channel slot in the 72-byte record, only the precision at 69 in the
        // 76-byte record, and packed flags from 92 bytes on. It stays 0 at 68.
        if (size == 72)
            b22 = static_cast<std::uint8_t>(cnumber(42, 0).flat_index() + 1);
        else if (s.first.modpo >= 69 && size == 76)
            b22 = prec;
        else if (size >= 92)
            b22 = static_cast<std::uint8_t>(prec | 8 | 0x10 | (g0.valve_control_type.value() << 5)
                                            | (g0.is_save_task ? 0x80 : 0));
        EXPECT_EQ(r0[22], b22) << int(s.first.modpo);
        if (size >= 92) {
            // This slot stores the flat index minus 640, plus one.
            EXPECT_EQ(r0[78] | r0[79] << 8, cnumber(43, 0).flat_index() - 640 + 1);
            EXPECT_EQ(r0[80] | r0[81] << 8, cnumber(0, 1).flat_index() + 1);
            EXPECT_EQ(r0[82] | r0[83] << 8, cnumber(0, 0).flat_index() + 1);
        }
        if (size == 116) {
            // Open valve: the output; a "diff" valve (regulator 2): its two outputs.
            EXPECT_EQ(u32_at(r0, 92), g0.output.pack());
            EXPECT_EQ(u32_at(r0, 96), 0u);
            const auto r2 = std::vector<std::uint8_t>(area.begin() + 2 * size, area.begin() + 3 * size);
            EXPECT_EQ(u32_at(r2, 92), w.root->regs.at(2).out_plus.pack());
            EXPECT_EQ(u32_at(r2, 96), w.root->regs.at(2).out_min.pack());
        }
        // Records past the last regulator are zero.
        EXPECT_EQ(w.proto.peek(regulator_address(*w.p) + 4 * size, size), std::vector<std::uint8_t>(size, 0));
    }
}

TEST(regulator_records, read_back_conditions)
{
    written w({1601, 78});
    zelta7 other(*w.root);
    regulator& r = other.regs.at(3);
    // An all-zero task channel block leaves the list; the task reference replaces a task
    // channel only when it may.
    const std::uint32_t size = 116;
    std::vector<std::uint8_t> rec = w.proto.peek(regulator_address(*w.p) + 3 * size, size);
    // Zeroes bytes 26 to 75, the task channel block, which removes it from the list. Bytes 4 to 7
    // then get another task reference, in little-endian order.
    std::fill(rec.begin() + 26, rec.begin() + 76, 0);
    const cnumber other_task(41, 7);
    for (int i = 0; i < 4; ++i)
        rec[4 + i] = static_cast<std::uint8_t>(other_task.pack() >> (8 * i));
    w.proto.put(regulator_address(*w.p) + 3 * size, rec);
    const std::size_t before = r.panel.task_chans.size();
    r.task_chan = cnumber(41, 3);
    // The read resolves channels in the copy, so the changes to regulator 3 stay out of the
    // project that was written.
    w.proto.root = &other;
    panel_read_regulators(other.panels[1], w.proto);
    EXPECT_EQ(r.panel.task_chans.size(), before);
    EXPECT_EQ(r.task_chan, cnumber(41, 3)) << "a task channel of its own that is not the first task component stays";
    r.task_chan = r.panel.task_chans.at(0).cnum;
    panel_read_regulators(other.panels[1], w.proto);
    EXPECT_EQ(r.task_chan, other_task);
}

// ---- stage records --------------------------------------------------------------------------

TEST(stage_records, bits_table_and_what_is_compared)
{
    stage_panel_settings s;
    s.enabled = true;
    s.start_enabled = true;
    s.confirm = true;
    s.set_caption("Drying");
    std::uint8_t rec[19] = {};
    stage_panel_record::pack(s, rec);
    // The three flags that were set appear as bits 0, 2 and 4 (0x15) in byte 18, after the 18-byte
    // space-padded caption.
    EXPECT_EQ(rec[18], 0x15);
    EXPECT_EQ(std::string(rec, rec + 18), "Drying            ");
    stage_panel_settings back;
    stage_panel_record::unpack(back, rec);
    EXPECT_TRUE(back.compare(nullptr, s, nullptr));

    // Three stages: the table of 80 records, the read of three.
    written w({1553, 71});
    ASSERT_EQ(w.root->stages.size(), 3u);
    // The table is 80 records of 19 bytes, 1520 in all; three stages fill the first 57 bytes and
    // the rest must be zero.
    const auto table = w.proto.peek(w.p->image_address(78952), 1520);
    EXPECT_EQ(table[18], 1 | 2 | 16);
    EXPECT_EQ(std::vector<std::uint8_t>(table.begin() + 57, table.end()), std::vector<std::uint8_t>(1520 - 57, 0));

    // Without stages the zeroed table is still written, over what an older configuration left.
    written none({1553, 71}, [](zelta7& root) { root.stages = cyclogram(); });
    bool sent = false;
    // The write to the table's address must hold all 1520 zero bytes even though no stage exists.
    for (const auto& op : none.proto.writes)
        if (op.address == none.p->image_address(78952)) {
            sent = true;
            EXPECT_EQ(op.data, std::vector<std::uint8_t>(1520, 0));
        }
    EXPECT_TRUE(sent);

    // A stage switched off in the project is not compared.
    zelta7& root = *w.root;
    root.stages.at(0).is_enabled = false;
    // The archive flag is changed on the disabled stage only; because that stage is skipped, the
    // report stays empty.
    root.stages.at(0).psettings[1].arch = true;
    validator report(&root);
    verify_panel_stage_settings(report, *w.p, w.proto);
    EXPECT_TRUE(report.empty());
    EXPECT_EQ(w.proto.root, &root);
}

// ---- statistics records ---------------------------------------------------------------------

TEST(stat_records, address_by_type_and_version)
{
    // These addresses are image_address(254840) for each version, and they match the 254840 rows
    // of the address table.
    const std::pair<letter_case, std::uint32_t> cases[] = {
        {{1601, 79}, 263676}, {{1601, 80}, 459132}, {{1601, 73}, 261240},
        {{1553, 71}, 254840}, {{1553, 70}, 122116}, {{1553, 67}, 114996},
    };
    for (const auto& c : cases) {
        zelta7 root;
        panel& p = root.panels[0];
        p.set_version(panel_version(c.first.modif, c.first.modif == 1601 && c.first.modpo == 80 ? 2 : 1, c.first.modpo));
        EXPECT_EQ(statistica::area_address(p), c.second) << c.first.modif << " v" << int(c.first.modpo);
        p.stat.push_back(stat_item {stat_kind(stat_definition::sumh), cnumber(40, 0)});
        recording_protocol proto(&root);
        p.stat.write(proto);
        ASSERT_EQ(proto.writes.size(), 1u);
        EXPECT_EQ(proto.writes[0].address, c.second);
        // 288 bytes hold 72 four-byte records: a little-endian flat index plus one, then the kind.
        // Here 0x0281 is 641 for AI1.1, and sumh is written as 4.
        EXPECT_EQ(proto.writes[0].data.size(), 288u);
        EXPECT_EQ(std::vector<std::uint8_t>(proto.writes[0].data.begin(), proto.writes[0].data.begin() + 4),
                  std::vector<std::uint8_t>({0x81, 0x02, 0x04, 0x00}));
    }
}

TEST(stat_records, dropped_records_and_kinds_out_of_the_table)
{
    std::vector<std::uint8_t> area(288, 0);
    const auto record = [&](std::size_t i, std::uint16_t flat_plus_one, std::uint8_t kind) {
        area[4 * i] = static_cast<std::uint8_t>(flat_plus_one);
        area[4 * i + 1] = static_cast<std::uint8_t>(flat_plus_one >> 8);
        area[4 * i + 2] = kind;
    };
    record(0, 641, 1);                                  // AI1.1 average
    record(1, 1, 1);                                    // a discrete input: dropped
    record(2, 642, 0);                                  // no kind: dropped
    record(3, 642, 6);                                  // kind 6: no row, dropped
    // Only the low bits count, so kind 5 with 0x08 set still reads as keeping.
    record(4, static_cast<std::uint16_t>(cnumber(120, 2).flat_index() + 1), 5 | 0x08); // upper bits ignored
    // The last of the 72 slots is still read; it becomes the third item.
    record(71, 643, 3);
    const auto items = statistica::unpack(area.data());
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].chan, cnumber(40, 0));
    EXPECT_EQ(items[1].chan, cnumber(120, 2));
    EXPECT_EQ(items[1].type.value(), stat_definition::keeping);
    EXPECT_EQ(items[2].type.value(), stat_definition::summ);
}

TEST(stat_records, checks_by_item)
{
    zelta7 root;
    // A module at 41 enables checking of panel index 0, which the messages call "Panel 1".
    root.modules.make_module(1553, false).address = 41;
    panel& p = root.panels[0];
    root.chans.find_channel(cnumber(40, 0))->enabled = true;
    root.chans.find_channel(cnumber(40, 0))->psettings.items[0].enabled = true;
    root.chans.find_channel(cnumber(41, 0))->enabled = true;
    const auto add = [&](cnumber chan, std::uint32_t kind) { p.stat.push_back(stat_item {stat_kind(kind), chan}); };
    add(cnumber(40, 0), stat_definition::avg);
    add(cnumber(40, 0), stat_definition::avg);     // the duplicate key
    add(cnumber(40, 0), stat_definition::sumh);    // another kind: allowed
    add(cnumber(40, 0), stat_definition::keeping); // not below 69
    add(cnumber(40, 0), stat_definition::no);      // no kind
    add(cnumber(41, 0), stat_definition::avg);     // not shown on this panel
    p.set_version(panel_version(1553, 1, 68));
    validator store(&root);
    p.stat.validate(store);
    // texts_of with &p.stat keeps only the statistics' messages; the order is the order of the
    // items.
    EXPECT_EQ(test::texts_of(store, &p.stat),
              std::vector<std::string>({"Panel 1: Stat item AI1.1 type Average duplication",
                                        "Panel 1: Stat item AI1.1 type Keeping doesn't exist in this panel ver",
                                        "Panel 1: Stat channel AI1.1 is not set type",
                                        "Panel 1: Stat channel AI2.1 is disabled"}));
    p.set_version(panel_version(1553, 1, 69));
    validator at69(&root);
    p.stat.validate(at69);
    // From 69 the keeping kind is allowed, so only the other three messages remain.
    EXPECT_EQ(test::texts_of(at69, &p.stat).size(), 3u);
}

} // namespace
