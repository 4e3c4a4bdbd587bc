/*
 * Tests the analog channel type tables and the shared limit and hysteresis checks. Lookups such as
 * analog_input_kinds, tr_calibrations_for and the calibration find functions are compared against
 * literal tables. Raw and text loads are run through s11n storage. A parameterised suite fills an
 * analog_limits set, then runs check_limits followed by check_hysteresis on one validator, and
 * compares the message texts in the order they were emitted.
 */
#include "test_support.h"

#include "common/s11n.h"
#include "zelta7/channels/analog_checks.h"
#include "zelta7/channels/analog_input_types.h"
#include "zelta7/channels/analog_output_types.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace channels_test;

namespace {

using kind = analog_input_definition;

TEST(analog_types, kinds_offered_by_module_type)
{
    // One expectation: a module type number and the exact kinds it offers, in order.
    struct row {
        std::uint32_t module;
        std::vector<std::uint32_t> kinds;
    };
    // Module 0 offers six kinds, while 999 and 403 offer none, so an unknown number yields an
    // empty list rather than an error.
    const row rows[] = {
        {0, {kind::tp, kind::tr3, kind::tr4, kind::cur, kind::pn, kind::volt}},
        {289, {kind::tp}},
        {305, {kind::tr3, kind::tr4}},
        {306, {kind::termopr}},
        {337, {kind::tp, kind::tr3, kind::tr4}},
        {338, {kind::cur, kind::tp, kind::tr3, kind::tr4, kind::freq}},
        {353, {kind::freq}},
        {354, {kind::freq}},
        {355, {kind::freq}},
        {385, {kind::volt}},
        {401, {kind::cur}},
        {402, {kind::cur}},
        {404, {kind::cur}},
        {408, {kind::cur, kind::volt}},
        {1073, {kind::tp, kind::tr3, kind::tr4, kind::cur, kind::pn}},
        {1074, {kind::tp, kind::tr3, kind::tr4, kind::cur, kind::pn}},
        {1089, {kind::tp, kind::tr3, kind::tr4, kind::cur, kind::pn}},
        {1169, {kind::tp}},
        {999, {}},
        {403, {}},
    };
    // Streaming the module number makes a failing row name itself.
    for (const row& r : rows)
        EXPECT_EQ(analog_input_kinds(r.module), r.kinds) << r.module;
}

TEST(analog_types, resistance_calibrations_per_kind)
{
    using t = tr_calibr_definition;
    // termopr offers only four resistance calibrations, in the order listed here, not in value
    // order.
    EXPECT_EQ(tr_calibrations_for(kind::termopr),
              (std::vector<std::uint32_t> {t::Ptd100, t::Pt100, t::Pt500, t::Pt1000}));
    // Every other kind listed gets the first fifteen values in ascending order (0 to 14), so
    // Pt1000, whose value is 15, is left out of these lists.
    for (std::uint32_t k : {kind::tp, kind::tr3, kind::tr4, kind::cur}) {
        const std::vector<std::uint32_t> all = tr_calibrations_for(k);
        ASSERT_EQ(all.size(), 15u);
        for (std::uint32_t v = 0; v < 15; ++v)
            EXPECT_EQ(all[v], v);
    }
}

TEST(analog_types, tables_in_their_order)
{
    // Joins each key to its value so the comparison also checks table order, which need not follow
    // value order.
    const auto keys = [](const auto& rows) {
        std::vector<std::string> out;
        for (const auto& r : rows)
            out.push_back(r.key + "=" + std::to_string(r.value));
        return out;
    };
    using strings = std::vector<std::string>;
    EXPECT_EQ(keys(kind::values()), (strings {"tp=0", "tr3=1", "tr4=2", "cur=3", "pn=4", "volt=5",
                                              "freq=6", "termopr=7"}));
    // Pt1000=15 sits between Pt500 and Cud10, and break_value lists max=2 before min=1, so tables
    // are not sorted by value.
    EXPECT_EQ(keys(tr_calibr_definition::values()),
              (strings {"Ptd10=0", "Ptd50=1", "Ptd100=2", "P500=3", "Pt10=4", "Pt50=5", "Pt100=6",
                        "Pt500=7", "Pt1000=15", "Cud10=8", "Cud50=9", "Cud100=10", "Cu10=11",
                        "Cu50=12", "Cu100=13", "H100=14"}));
    EXPECT_EQ(keys(curr_calibr_definition::values()),
              (strings {"m4_20=0", "m0_20=1", "m1_5=2", "m0_5=3"}));
    EXPECT_EQ(keys(volt_calibr_definition::values()), (strings {"mv0_100=0", "v0_1=1", "v0_10=2"}));
    EXPECT_EQ(keys(break_value_definition::values()), (strings {"save=0", "max=2", "min=1"}));
    EXPECT_EQ(keys(aout_volt_calibr_definition::values()),
              (strings {"v0_10=0", "v2_10=1", "v0_5=2", "v1_5=3"}));
    EXPECT_EQ(keys(aout_out_type_definition::values()), (strings {"curr=0", "volt=1"}));
    EXPECT_EQ(keys(pulse_type_definition::values()), (strings {"contact=0", "volt=1"}));
    // pulse_lim keys are numeric texts, and captions add " V"; the table has 19 entries, indices 0
    // to 18.
    ASSERT_EQ(pulse_lim_definition::values().size(), 19u);
    EXPECT_EQ(pulse_lim_definition::values()[3].key, "2.5");
    EXPECT_EQ(pulse_lim_definition::values()[3].caption, "2.5 V");
    EXPECT_EQ(pulse_lim_definition::values()[18].key, "16");
    // Each entry has a caption and a separate short_caption.
    EXPECT_EQ(kind::values()[7].caption, "termopr resist");
    EXPECT_EQ(kind::values()[7].short_caption, "termopr");
}

TEST(analog_types, calibration_ranges)
{
    struct row {
        std::uint32_t value;
        float low, high;
    };
    // Each row gives a calibration value and the low and high scale ends that find must return;
    // exact float equality is expected.
    const row tp[] = {{0, -150, 700}, {3, 200, 1600}, {5, 500, 1800}, {6, -100, 1200}, {9, 0, 2500}};
    for (const row& r : tp) {
        EXPECT_EQ(tp_calibr::find(r.value).low, r.low);
        EXPECT_EQ(tp_calibr::find(r.value).high, r.high);
    }
    const row tr[] = {{15, -200, 850}, {8, -180, 200}, {14, -60, 180}};
    for (const row& r : tr) {
        EXPECT_EQ(tr_calibr::find(r.value).low, r.low);
        EXPECT_EQ(tr_calibr::find(r.value).high, r.high);
    }
}

TEST(analog_types, raw_values_and_keys)
{
    // Raw values outside a table fall back to its first value: 9 is past termopr=7 and gives tp
    // (0), 16 is past Pt1000=15 and gives 0, and 19 is one past the last pulse_lim index and gives
    // 0.
    EXPECT_EQ(analog_input_kind(9u).value(), kind::tp);
    EXPECT_EQ(tr_calibr(16u).value(), 0u);
    EXPECT_EQ(pulse_lim(19u).value(), 0u);
    s11n::storage node;
    // Loading by key ignores case: "MAX" resolves to max.
    node.set_value("MAX");
    break_value b;
    b.load(node);
    EXPECT_EQ(b.value(), break_value_definition::max);
    // An unknown key throws std::out_of_range whose text names the definition struct.
    node.set_value("X");
    tp_calibr c;
    try {
        c.load(node);
        FAIL() << "no error";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "struct tp_calibr_definition: out_of_range");
    }
}

TEST(analog_checks, five_decimal_comparisons)
{
    // float_between(low, x, high) is inclusive at both ends and compares at five decimals.
    // 0.000004 against 0 passes, 0.000006 does not, and 100.00001 is over 100.
    EXPECT_TRUE(float_between(0, 100, 100));
    EXPECT_TRUE(float_between(0.000004f, 0, 1));
    EXPECT_FALSE(float_between(0.000006f, 0, 1));
    EXPECT_FALSE(float_between(0, 100.00001f, 100));
    EXPECT_TRUE(float_between(1, 600, 600));
    EXPECT_FALSE(float_between(1, 0.5f, 600));
    // The difference is expected to come out as 100 once the tiny parts vanish at that precision.
    EXPECT_FLOAT_EQ(grid_difference(100.000001f, 0.000004f), 100.0f);
}

TEST(analog_checks, limit_levels_and_mask_bits)
{
    analog_limits limits;
    // Renders each level as caption=value, with the value truncated to int.
    auto captions = [](const std::vector<limit_level>& levels) {
        std::vector<std::string> out;
        for (const limit_level& l : levels)
            out.push_back(l.caption + "=" + std::to_string(static_cast<int>(l.value)));
        return out;
    };
    using strings = std::vector<std::string>;
    // With no limit enabled, only the scale ends appear, as Low limit and High limit.
    EXPECT_EQ(captions(limit_levels(limits, 0, 3)), (strings {"Low limit=0", "High limit=3"}));
    limits[limit_definition::LT] = {true, 40};
    limits[limit_definition::HT] = {true, 60};
    // Enabled limits are inserted between the scale ends in the order LT, HT.
    EXPECT_EQ(captions(limit_levels(limits, 0, 100)),
              (strings {"Low limit=0", "LT=40", "HT=60", "High limit=100"}));
    limits[limit_definition::L] = {true, 20};
    limits[limit_definition::HH] = {true, 90};
    // Once L and HH are enabled, they take the place of the scale ends.
    EXPECT_EQ(captions(limit_levels(limits, 0, 100)), (strings {"L=20", "LT=40", "HT=60", "HH=90"}));
    // Limit codes 0 to 5 map to single bits: code 0 gives 16, code 2 gives 1, code 5 gives 32, and
    // so on.
    const std::uint32_t bits[] = {16, 4, 1, 2, 8, 32};
    for (std::uint32_t code = 0; code < 6; ++code)
        EXPECT_EQ(ask_lim_bit(code), bits[code]);
}

struct limit_case {
    const char* name;
    // Limit codes follow the order used in the messages: 0 LL, 1 L, 2 LT, 3 HT, 4 H, 5 HH.
    std::vector<std::pair<std::uint32_t, float>> enabled; // code, value
    float low, high;
    bool hyster;
    float width;
    std::vector<std::string> messages;
};

// Lets gtest print a case by its name instead of dumping its bytes.
void PrintTo(const limit_case& c, std::ostream* out) { *out << c.name; }


class shared_limit_rules : public ::testing::TestWithParam<limit_case> {};

TEST_P(shared_limit_rules, messages_in_order)
{
    const limit_case& c = GetParam();
    analog_limits limits;
    for (const auto& e : c.enabled) {
        limits[e.first].enabled = true;
        limits[e.first].value = e.second;
    }
    named_leaf owner;
    validator v;
    // Limits are checked before hysteresis, so any limit messages come first.
    check_limits(v, owner, limits, c.low, c.high);
    check_hysteresis(v, owner, limits, c.low, c.high, c.hyster, c.width);
    EXPECT_EQ(texts_of(v), c.messages) << c.name;
}

// "equal" shows that limits must be strictly ascending. "whole scale" shows that a width equal to
// the scale span is rejected. "off" shows that with hysteresis disabled the width is ignored, even
// though 5 exceeds the 2-unit gap between L and H.
INSTANTIATE_TEST_SUITE_P(
    cases, shared_limit_rules,
    ::testing::Values(
        limit_case {"descending", {{1, 10}, {4, 5}}, 0, 100, false, 0, {"Lim H must be more lim L"}},
        limit_case {"equal", {{1, 10}, {4, 10}}, 0, 100, false, 0, {"Lim H must be more lim L"}},
        limit_case {"LL and L equal", {{0, 10}, {1, 10}}, 0, 100, false, 0, {"Lim L must be more lim LL"}},
        limit_case {"out of scale, alone", {{5, 120}}, 0, 100, false, 0, {"Lims HH is out of scale"}},
        limit_case {"narrow interval",
                    {{1, 20}, {4, 22}},
                    0,
                    100,
                    true,
                    5,
                    {"Hyster value must less than interval between H = 22.00 and L = 20.00"}},
        limit_case {"wider than scale", {}, 0, 3, true, 5, {"Hyster value must be less than scale interval"}},
        limit_case {"between LT and HT",
                    {{2, 40}, {3, 60}},
                    0,
                    100,
                    true,
                    25,
                    {"Hyster value must less than interval between HT = 60.00 and LT = 40.00"}},
        limit_case {"whole scale", {}, 0, 100, true, 100, {"Hyster value must be less than scale interval"}},
        limit_case {"off", {{1, 20}, {4, 22}}, 0, 100, false, 5, {}}));

} // namespace
