/*
 * Checks cnumber, a reference held as a group code and an index within that group. The cases show
 * codes 0 to 159 as channel groups, forty each of DI, AI, DO and AO in that order. Codes 160 to
 * 165 come next as REG, TBL, TSK, STG, blocks and arguments, then 65533 for special references and
 * 65534 for subprograms, with none marking an absent part. The tests cover the text form and its
 * round trip, the kind queries and group sizes, the mapping to a single flat address and back,
 * packing into 32 bits, and saving to storage. Text that does not name a reference parses to the
 * empty reference instead of throwing, except when a number is too large to convert.
 */
#include "zelta7/cnumber.h"

#include "common/s11n.h"
#include "zelta7/program/name_hash.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The empty reference has none as both its group and its index.
constexpr std::uint32_t none = cnumber::none;

struct parse_case {
    const char* text;
    std::uint32_t index;
    std::uint32_t group;
};

TEST(cnumber, parse)
{
    // Group and channel numbers are 1-based in text and 0-based in a reference. For example,
    // "AI40.8" is AI base 40 plus 40 - 1, giving group 79, with index 8 - 1 = 7. Leading zeros are
    // accepted, so "DI01.002" gives index 1. A whole group parses with index none. Any surrounding
    // space, suffix, sign, comma or missing number yields the empty reference.
    const parse_case cases[] = {
        // channels, kind letters in any case
        {"DI1.1", 0, 0},
        {"di1.1", 0, 0},
        {"Di1.1", 0, 0},
        {"dI1.1", 0, 0},
        {"AI40.8", 7, 79},
        {"DO1.10", 9, 80},
        {"ao40.8", 7, 159},
        {"DI3.12", 11, 2},
        // the channel number is not compared with the group size
        {"DI1.17", 16, 0},
        {"AI1.50", 49, 40},
        {"DI01.002", 1, 0},
        // whole groups
        {"DO3", none, 82},
        {"ao40", none, 159},
        {"DI1", none, 0},
        {"AI1", none, 40},
        // numbered objects at their limits
        {"REG1", 0, 160},
        {"REG100", 99, 160},
        {"reg5", 4, 160},
        {"TBL255", 254, 161},
        {"tbl1", 0, 161},
        {"TSK255", 254, 162},
        {"STG80", 79, 163},
        {"sTg1", 0, 163},
        // out of range, malformed or unknown: the empty reference
        {"", none, none},
        {"AI41.1", none, none},
        {"DI0.1", none, none},
        {"DI1.0", none, none},
        {"DI41", none, none},
        {"DI0", none, none},
        {"REG101", none, none},
        {"REG0", none, none},
        {"REG", none, none},
        {"TBL256", none, none},
        {"TSK256", none, none},
        {"STG81", none, none},
        {"STG0", none, none},
        {" DI1.1", none, none},
        {"DI1.1 ", none, none},
        {"DI1.1x", none, none},
        {"DI1.1_pump", none, none},
        {"REG1_a", none, none},
        {"arg1", none, none},
        {"PI1.1", none, none},
        {"DX1.1", none, none},
        {"DI1.", none, none},
        {"DI-1", none, none},
        {"DI+1.1", none, none},
        {"DI1,1", none, none},
    };
    for (const auto& c : cases) {
        const cnumber r = cnumber::parse(c.text);
        EXPECT_EQ(r.index, c.index) << '"' << c.text << '"';
        EXPECT_EQ(r.group, c.group) << '"' << c.text << '"';
    }
}

TEST(cnumber, parse_of_a_number_too_large_for_32_bits_fails)
{
    // Each text carries a number beyond 32 bits, and the test expects the conversion's
    // out_of_range to escape from parse.
    for (const char* text :
         {"REG99999999999", "DI99999999999.1", "DI1.99999999999", "STG4294967296"}) {
        try {
            cnumber::parse(text);
            ADD_FAILURE() << text << " parsed";
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), "stoul argument out of range") << text;
        }
    }
    // A channel number that fits 32 bits but not the signed form references are written in
    // names nothing, so no reference is ever written that cannot be read back.
    EXPECT_EQ(cnumber::parse("AI5.2777777768"), cnumber());
    EXPECT_EQ(cnumber::parse("DI1.2147483648"), cnumber());
    EXPECT_EQ(cnumber::parse("DI1.2147483647").to_text(), "DI1.2147483647");
    // The largest 32-bit number still converts; it is only out of the regulators' range.
    EXPECT_EQ(cnumber::parse("REG4294967295"), cnumber());
    // 4294967296 - 1 wraps to 0 in 32 bits, yet the conversion fails first.
    EXPECT_THROW(cnumber::parse("TBL4294967296"), std::out_of_range);
}

TEST(cnumber, to_text)
{
    const struct {
        cnumber ref;
        const char* text;
    } cases[] = {
        {cnumber(2, 11), "DI3.12"},
        {cnumber(120, none), "AO1"},
        {cnumber(0, 0), "DI1.1"},
        {cnumber(39, 15), "DI40.16"},
        {cnumber(40, 7), "AI1.8"},
        {cnumber(87, 0), "DO8.1"},
        {cnumber(159, none), "AO40"},
        {cnumber(0, 16), "DI1.17"}, // not compared with the group size
        {cnumber(160, 4), "REG5"},
        {cnumber(161, 11), "TBL12"},
        {cnumber(162, 1), "TSK2"},
        {cnumber(163, 79), "STG80"},
        {cnumber(165, 0), "arg1"},
        {cnumber(164, 5), ""},
        {cnumber::from_subprogram("MAIN"), ""},
        {cnumber::from_special(3), ""},
        {cnumber(), ""},
        {cnumber(none, 3), ""},
        {cnumber(166, 0), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.ref.to_text(), c.text) << c.ref.group << "/" << c.ref.index;
}

TEST(cnumber, to_display_text_names_regulators_tables_and_tasks_by_caption)
{
    // Regulators, tables and tasks get a caption with their 1-based number, while stages and
    // channels keep their plain text form.
    EXPECT_EQ(cnumber(160, 4).to_display_text(), "Regulator 5");
    EXPECT_EQ(cnumber(161, 0).to_display_text(), "Table 1");
    EXPECT_EQ(cnumber(162, 254).to_display_text(), "Prog task 255");
    EXPECT_EQ(cnumber(163, 2).to_display_text(), "STG3");
    EXPECT_EQ(cnumber(5, 0).to_display_text(), "DI6.1");
    EXPECT_EQ(cnumber().to_display_text(), "");
}

// Every reference that has a text form comes back from it.
TEST(cnumber, text_round_trip_of_every_valid_reference)
{
    std::vector<cnumber> refs;
    for (std::uint32_t g = 0; g < 160; ++g) {
        refs.push_back(cnumber::from_group(g));
        for (std::uint32_t i = 0; i < cnumber::group_size(g); ++i)
            refs.push_back(cnumber(g, i));
    }
    for (std::uint32_t code : {160u, 161u, 162u, 163u})
        for (std::uint32_t i = 0; i < cnumber::group_size(code); ++i)
            refs.push_back(cnumber(code, i));
    // The 160 group references come first. The 1680 channels are 40×16 DI, 40×8 AI, 40×10 DO and
    // 40×8 AO. Then come the four numbered kinds at their group sizes.
    EXPECT_EQ(refs.size(), 160u + 1680u + 100u + 255u + 255u + 80u);
    for (const cnumber& r : refs) {
        const std::string text = r.to_text();
        EXPECT_EQ(cnumber::parse(text), r) << text;
    }
}

TEST(cnumber, references_without_a_text_form_do_not_survive_it)
{
    // The argument prints as "arg1", but parse rejects "arg", so it comes back empty, as the other
    // three do.
    for (const cnumber& r : {cnumber(164, 5), cnumber::from_argument(0),
                             cnumber::from_subprogram("MAIN"), cnumber::from_special(2)})
        EXPECT_EQ(cnumber::parse(r.to_text()), cnumber());
}

TEST(cnumber, construction)
{
    EXPECT_EQ(cnumber(), cnumber(none, none));
    EXPECT_EQ(cnumber::from_group(5), cnumber(5, none));
    EXPECT_EQ(cnumber::from_group(159), cnumber(159, none));
    // Only the channel group codes 0 to 159 are accepted, so 160 gives the empty reference.
    EXPECT_EQ(cnumber::from_group(160), cnumber());
    EXPECT_EQ(cnumber::from_argument(3), cnumber(165, 3));
    EXPECT_EQ(cnumber::from_special(7), cnumber(65533, 7));
    const cnumber s = cnumber::from_subprogram("Pump_Ctrl");
    EXPECT_EQ(s.group, 65534u);
    // The index is the name's hash, which stays below 65536 and so fits the packed form.
    EXPECT_EQ(s.index, name_hash("Pump_Ctrl"));
    EXPECT_LT(s.index, 65536u);

    cnumber r(3, 4);
    r.reset();
    EXPECT_EQ(r, cnumber());
}

TEST(cnumber, group_code)
{
    const struct {
        std::uint32_t position, kind, code;
    } cases[] = {
        {0, 0, 0},     {39, 0, 39},    {0, 1, 40},     {39, 1, 79}, {0, 4, 80},
        {39, 4, 119},  {0, 5, 120},    {39, 5, 159},   {40, 0, none}, {none, 1, none},
        {0, 2, none},  {0, 3, none},   {0, 6, none},   {0, 7, none},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cnumber::group_code(c.position, c.kind), c.code) << c.position << "/" << c.kind;
}

TEST(cnumber, queries)
{
    const struct {
        cnumber ref;
        bool di, ai, do_, ao, group, channel, input, output, valid;
        std::uint32_t group_index;
    } cases[] = {
        {cnumber(0, 0), true, false, false, false, false, true, true, false, true, 0},
        {cnumber(0, 15), true, false, false, false, false, true, true, false, true, 0},
        {cnumber(0, 16), true, false, false, false, false, true, true, false, false, 0},
        {cnumber(39, none), true, false, false, false, true, false, false, false, false, 39},
        {cnumber(45, 7), false, true, false, false, false, true, true, false, true, 5},
        {cnumber(45, 8), false, true, false, false, false, true, true, false, false, 5},
        {cnumber(80, 9), false, false, true, false, false, true, false, true, true, 0},
        {cnumber(80, 10), false, false, true, false, false, true, false, true, false, 0},
        {cnumber(159, 7), false, false, false, true, false, true, false, true, true, 39},
        {cnumber(160, 99), false, false, false, false, false, false, false, false, true, 0},
        {cnumber(160, 100), false, false, false, false, false, false, false, false, false, 0},
        {cnumber(161, 254), false, false, false, false, false, false, false, false, true, 0},
        {cnumber(163, 80), false, false, false, false, false, false, false, false, false, 0},
        {cnumber(164, 65534), false, false, false, false, false, false, false, false, true, 0},
        {cnumber(165, 65535), false, false, false, false, false, false, false, false, false, 0},
        {cnumber(65533, 0), false, false, false, false, false, false, false, false, false, 0},
        {cnumber(65534, 0xFFFF), false, false, false, false, false, false, false, false, true, 0},
        {cnumber(65534, none), false, false, false, false, false, false, false, false, true, 0},
        {cnumber(), false, false, false, false, false, false, false, false, false, 0},
    };
    for (const auto& c : cases) {
        const cnumber& r = c.ref;
        SCOPED_TRACE(std::to_string(r.group) + "/" + std::to_string(r.index));
        EXPECT_EQ(r.is_di(), c.di);
        EXPECT_EQ(r.is_ai(), c.ai);
        EXPECT_EQ(r.is_do(), c.do_);
        EXPECT_EQ(r.is_ao(), c.ao);
        EXPECT_EQ(r.is_group(), c.group);
        EXPECT_EQ(r.is_channel(), c.channel);
        EXPECT_EQ(r.is_input(), c.input);
        EXPECT_EQ(r.is_output(), c.output);
        EXPECT_EQ(r.is_valid(), c.valid);
        EXPECT_EQ(static_cast<bool>(r), c.valid);
        EXPECT_EQ(r.group_index(), c.group_index);
    }
    EXPECT_TRUE(cnumber(160, 0).is_regulator());
    EXPECT_TRUE(cnumber(161, 0).is_table());
    EXPECT_TRUE(cnumber(162, 0).is_task());
    EXPECT_TRUE(cnumber(163, 0).is_stage());
    EXPECT_TRUE(cnumber(164, 0).is_block());
    EXPECT_TRUE(cnumber(165, 0).is_argument());
    EXPECT_TRUE(cnumber(65534, 0).is_subprogram());
    EXPECT_FALSE(cnumber(65533, 0).is_subprogram());

    const std::uint32_t sizes[][2] = {{0, 16},     {39, 16},    {40, 8},     {79, 8},
                                      {80, 10},    {119, 10},   {120, 8},    {159, 8},
                                      {160, 100},  {161, 255},  {162, 255},  {163, 80},
                                      {164, 65535}, {165, 65535}, {166, 0},  {65533, 0},
                                      {65534, 0},  {none, 0}};
    for (const auto& s : sizes)
        EXPECT_EQ(cnumber::group_size(s[0]), s[1]) << s[0];

    // A middle value equal to the third argument or below the first is reported as out of range.
    EXPECT_TRUE(in_range(1, 1, 2));
    EXPECT_FALSE(in_range(1, 2, 2));
    EXPECT_FALSE(in_range(1, 0, 2));
}

TEST(cnumber, flat_index)
{
    const struct {
        cnumber ref;
        std::int32_t flat;
    } cases[] = {
        {cnumber(0, 0), 0},         {cnumber(39, 15), 639},     {cnumber(40, 0), 640},
        {cnumber(79, 7), 959},      {cnumber(80, 0), 960},      {cnumber(119, 9), 1359},
        {cnumber(120, 0), 1360},    {cnumber(159, 7), 1679},    {cnumber(160, 0), 1680},
        {cnumber(160, 99), 1779},   {cnumber(161, 0), 1780},    {cnumber(161, 254), 2034},
        {cnumber(162, 0), 2035},    {cnumber(162, 254), 2289},  {cnumber(163, 0), 2290},
        {cnumber(163, 79), 2369},   {cnumber(164, 5), 2375},    {cnumber(165, 0), -1},
        {cnumber(65533, 1), -1},    {cnumber(65534, 1), -1},    {cnumber(), -1},
        {cnumber(none, 4), -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.ref.flat_index(), c.flat) << c.ref.group << "/" << c.ref.index;
}

TEST(cnumber, from_flat_index)
{
    const struct {
        std::uint32_t flat;
        cnumber ref;
    } cases[] = {
        {0, cnumber(0, 0)},         {639, cnumber(39, 15)},    {640, cnumber(40, 0)},
        {959, cnumber(79, 7)},      {960, cnumber(80, 0)},     {1359, cnumber(119, 9)},
        {1360, cnumber(120, 0)},    {1679, cnumber(159, 7)},   {1680, cnumber(160, 0)},
        {1779, cnumber(160, 99)},   {1780, cnumber(161, 0)},   {2034, cnumber(161, 254)},
        {2035, cnumber(162, 0)},    {2289, cnumber(162, 254)}, {2290, cnumber(163, 0)},
        {2369, cnumber(163, 79)},   {2370, cnumber(164, 0)},   {2375, cnumber(164, 5)},
        {none, cnumber()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cnumber::from_flat_index(c.flat), c.ref) << c.flat;

    // The block store's 2378 addresses, and the signals among them, map both ways.
    for (std::uint32_t a = 0; a < 2378; ++a)
        EXPECT_EQ(cnumber::from_flat_index(a).flat_index(), static_cast<std::int32_t>(a)) << a;
}

TEST(cnumber, pack_and_unpack)
{
    // The group goes in the upper 16 bits and the index in the lower ones. An index beyond the
    // group size, a whole group, a special reference or the empty reference each pack to all ones.
    EXPECT_EQ(cnumber(161, 3).pack(), (161u << 16) | 3u);
    EXPECT_EQ(cnumber(161, 300).pack(), 0xFFFFFFFFu);
    EXPECT_EQ(cnumber(5, none).pack(), 0xFFFFFFFFu);
    EXPECT_EQ(cnumber().pack(), 0xFFFFFFFFu);
    EXPECT_EQ(cnumber(65533, 2).pack(), 0xFFFFFFFFu);
    EXPECT_EQ(cnumber(0, 0).pack(), 0u);
    EXPECT_EQ(cnumber(164, 65534).pack(), (164u << 16) | 65534u);

    EXPECT_EQ(cnumber::unpack((161u << 16) | 3u), cnumber(161, 3));
    EXPECT_EQ(cnumber::unpack(0xFFFFFFFFu), cnumber());
    // Unpacking takes both halves as they are, so a group of 0xFFFF with index 0 is not the empty
    // reference.
    EXPECT_EQ(cnumber::unpack(0xFFFF0000u), cnumber(0xFFFF, 0));

    const cnumber sub = cnumber::from_subprogram("Valve_Open");
    EXPECT_EQ(cnumber::unpack(sub.pack()), sub);
    for (const cnumber& r : {cnumber(0, 0), cnumber(79, 7), cnumber(159, 7), cnumber(160, 99),
                             cnumber(163, 79), cnumber(165, 12)})
        EXPECT_EQ(cnumber::unpack(r.pack()), r);
}

TEST(cnumber, equality_ignores_how_a_reference_was_made)
{
    EXPECT_EQ(cnumber::parse("TBL4"), cnumber(161, 3));
    // Flat 1783 is the TBL base 1780 plus 3, the same table the packed value names.
    EXPECT_EQ(cnumber::from_flat_index(1783), cnumber::unpack((161u << 16) | 3u));
    EXPECT_NE(cnumber(161, 3), cnumber(162, 3));
    EXPECT_NE(cnumber(161, 3), cnumber(161, 4));
}

TEST(cnumber, storage_keeps_the_text_form)
{
    s11n::storage node;
    cnumber(2, 11).save(node.add_child("chan"));
    cnumber().save(node.add_child("none"));
    cnumber::from_argument(0).save(node.add_child("arg"));

    EXPECT_EQ(node.get_child("chan").value(), "DI3.12");
    EXPECT_EQ(node.get_child("none").value(), "");
    EXPECT_EQ(cnumber::load(node.get_child("chan")), cnumber(2, 11));
    EXPECT_EQ(cnumber::load(node.get_child("none")), cnumber());
    // An argument's "arg1" text does not parse back, so it loads as the empty reference.
    EXPECT_EQ(cnumber::load(node.get_child("arg")), cnumber()); // no text form

    cnumber read(1, 1);
    EXPECT_TRUE(node.get("chan", read));
    EXPECT_EQ(read, cnumber(2, 11));
    // A missing key returns false and leaves the previous value in place.
    EXPECT_FALSE(node.get("missing", read));
    EXPECT_EQ(read, cnumber(2, 11));

    node.put("list", "REG1");
    node.put("list", "bad");
    node.put("list", "STG2");
    std::vector<cnumber> refs;
    // Repeated "list" children are read in order, up to 10. The unparsable "bad" becomes an empty
    // reference in its slot rather than stopping the read.
    node.get_n("list", std::back_inserter(refs), 10);
    EXPECT_EQ(refs, (std::vector<cnumber> {cnumber(160, 0), cnumber(), cnumber(163, 1)}));
}

TEST(cnumber, nothing_resolves_without_the_configuration_objects)
{
    // With no configuration root, nothing is resolved and nothing counts as enabled.
    EXPECT_EQ(cnumber(0, 0).resolve(static_cast<const zelta7*>(nullptr)), nullptr);
    EXPECT_FALSE(cnumber(160, 0).is_enabled(nullptr));
}

} // namespace
