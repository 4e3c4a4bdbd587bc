/*
 * Tests analog output channels across project-file save and load, comparison against another
 * output, validation messages, and 24- and 32-byte device records. The fixture installs
 * fake_checks for its whole life, and each test steers results through env fields: processor
 * type_code, letter, output_modules keyed by group name and node_groups. compare with a validator
 * acts as the device verification and reports difference texts, while compare with nullptr acts as
 * change detection and only returns a result. A second fixture runs the formula block rules on
 * hand-built blocks against its own channels object.
 */
#include "test_support.h"

#include "common/float_equal.h"
#include "common/s11n.h"
#include "common/validator.h"
#include "zelta7/channels/analog_input.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/channels.h"
#include "zelta7/channels/check_environment.h"
#include "zelta7/channels/discrete_input.h"
#include "zelta7/program/block_type.h"
#include "zelta7/program/subprogram.h"

#include <cstring>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace channels_test;
using strings = std::vector<std::string>;

namespace {

// Fixture over the analog output groups; tests reach outputs through list and the settings in env,
// which every test may change.
class analog_output_test : public groups_test<analog_output_groups> {
protected:
    fake_checks checks;
    // Members are built in declaration order, so checks exists before the override takes it; the
    // override then holds it until the fixture is destroyed.
    check_environment::scoped_override use_checks {checks};

    // Indexes are zero-based: ao(0, 1) is the output the tests call AO1.2, and ao(39, 7) is
    // AO40.8.
    analog_output& ao(std::size_t g, std::size_t i) { return list->item(g).item(i); }

    // Enables the output first, because a disabled output gets only the channel checks and would
    // report none of the rules tested here; the output stays enabled afterwards.
    std::vector<message> validate(analog_output& out)
    {
        validator v;
        out.enabled = true;
        out.validate(v);
        return messages_of(v);
    }

    // Encodes into a zero-filled 24-byte buffer, so any byte the encoder skips reads as 0.
    std::vector<std::uint8_t> record_of(const analog_output& out)
    {
        std::vector<std::uint8_t> r(24, 0);
        analog_output::to_device_24(nullptr, out, r.data());
        return r;
    }
};

// ---- project file ----------------------------------------------------------------------------

TEST_F(analog_output_test, new_output_saves_its_keys)
{
    s11n::storage node;
    ao(0, 0).save(node);
    // The first seven keys are left unchecked; from the eighth on, both the names and their order
    // must match.
    const strings keys = children_of(node);
    EXPECT_EQ(strings(keys.begin() + 7, keys.end()),
              (strings {"scale=", "limits=", "m=0", "n=0", "hyster=0", "hyster_value=0", "edited_hot=1",
                        "use_phys=0", "formula=", "has_init_value=0", "init_value=0", "is_hand=0",
                        "break_value=save", "zero_value=0", "volt_calibr=v0_10", "curr_calibr=m4_20",
                        "out_type=curr"}));
    const s11n::storage& lims = node.get_child("limits");
    // The six limits are saved as children in this fixed order, each with the six keys checked
    // next.
    EXPECT_EQ(children_of(lims), (strings {"LL=", "L=", "LT=", "HT=", "H=", "HH="}));
    EXPECT_EQ(children_of(lims.get_child("HH")),
              (strings {"enabled=0", "value=0", "editable=0", "is_hand=0", "tbl_num=1", "cell_num=1"}));
    EXPECT_EQ(children_of(node.get_child("formula")), (strings {"text="}));
}

TEST_F(analog_output_test, loads_what_the_file_holds)
{
    // The file gives only four keys; the checks below show that absent keys keep their defaults,
    // such as scale high 100 and output type curr.
    s11n::storage file;
    file.put("enabled", "1");
    file.put("break_value", "MAX");
    // A comma decimal separator is accepted: "2,5" loads as 2.5.
    file.put("init_value", "2,5");
    file.add_child("formula").put("text", "AI1.1 * 2");
    analog_output& out = ao(0, 0);
    out.load(file);
    EXPECT_TRUE(out.enabled);
    EXPECT_EQ(out.break_value.value(), break_value_definition::max);
    EXPECT_EQ(static_cast<float>(out.init_value), 2.5f);
    EXPECT_EQ(out.formula.text, "AI1.1 * 2");
    EXPECT_EQ(static_cast<float>(out.scale.high), 100.0f);
    EXPECT_EQ(out.out_type.value(), aout_out_type_definition::curr);

    s11n::storage bad;
    // An unknown enumeration text makes load throw instead of keeping the old value.
    bad.put("break_value", "maximum");
    EXPECT_THROW(out.load(bad), unit::load_error);
}

TEST_F(analog_output_test, round_trip_through_xml)
{
    // Saves one output and loads it into a different one, so the round trip cannot pass just
    // because the target already held the same values.
    analog_output& out = ao(7, 3);
    out.enabled = true;
    out.scale = {-10, 10};
    out.limits[limit_definition::HT] = {true, 5, true, true, 3, 4};
    out.m = -4;
    out.hyster = true;
    out.hyster_value = 0.5f;
    out.use_phys = true;
    out.formula.text = "AI2.3";
    out.has_init_value = true;
    out.init_value = 1.25f;
    out.break_value = break_value(break_value_definition::min);
    out.zero_value = 0.1f;
    out.volt_calibr = aout_volt_calibr(3u);
    out.curr_calibr_ = curr_calibr(2u);
    out.out_type = aout_out_type(1u);
    s11n::storage node;
    out.save(node);
    ao(8, 0).load(through_xml(node));
    EXPECT_TRUE(ao(8, 0).compare(nullptr, out));
    // The calibration test shows that verification with a voltage output type ignores
    // curr_calibr_, and out_type 1 is the voltage type there, so the current calibration is
    // checked on its own here.
    EXPECT_EQ(ao(8, 0).curr_calibr_.value(), 2u);
}

// ---- comparison ------------------------------------------------------------------------------

TEST_F(analog_output_test, corrections_not_compared_on_a_network_node)
{
    analog_output& a = ao(0, 0);
    analog_output& b = ao(0, 1);
    a.enabled = b.enabled = true;
    b.m = 1;
    validator v;
    EXPECT_FALSE(a.compare(&v, b));
    // The reported text is the field name of the correction that differs.
    EXPECT_EQ(texts_of(v), (strings {"m"}));
    // Once AO1 is listed as a network node group, the m difference is no longer compared, and the
    // verification passes with nothing reported.
    env.node_groups = {"AO1"};
    validator w;
    EXPECT_TRUE(a.compare(&w, b));
    EXPECT_TRUE(w.empty());
}

TEST_F(analog_output_test, version_gates_of_the_verification)
{
    analog_output& a = ao(0, 0);
    analog_output& b = ao(0, 1);
    a.enabled = b.enabled = true;
    b.break_value = break_value(break_value_definition::max);
    // With letter 'E' the verification ignores the break value; with 'F' it reports it. v can be
    // reused because the first call added nothing.
    env.letter = 'E';
    validator v;
    EXPECT_TRUE(a.compare(&v, b));
    env.letter = 'F';
    EXPECT_FALSE(a.compare(&v, b));
    EXPECT_EQ(texts_of(v), (strings {"Break value"}));
    // Change detection still sees the difference.
    EXPECT_FALSE(a.compare(nullptr, b));
}

TEST_F(analog_output_test, calibrations_by_output_module)
{
    analog_output& a = ao(0, 0);
    analog_output& b = ao(0, 1);
    a.enabled = b.enabled = true;
    a.out_type = b.out_type = aout_out_type(aout_out_type_definition::volt);
    b.volt_calibr = aout_volt_calibr(1u);
    // 664 registers a dual module on group AO1; with the voltage type, only the voltage
    // calibration is compared.
    env.output_modules["AO1"] = 664;
    validator v;
    EXPECT_FALSE(a.compare(&v, b));
    EXPECT_EQ(texts_of(v), (strings {"Calibration"}));
    b.volt_calibr = a.volt_calibr;
    // A current calibration difference is ignored while the output type is voltage.
    b.curr_calibr_ = curr_calibr(3u);
    validator w;
    EXPECT_TRUE(a.compare(&w, b));
    env.output_modules["AO1"] = 657;
    // With a current-only module 657 and letter 'R', the same current calibration difference is
    // reported.
    env.letter = 'R';
    EXPECT_FALSE(a.compare(&w, b));
    EXPECT_EQ(texts_of(w), (strings {"Calibration"}));
}

TEST_F(analog_output_test, change_detection_covers_the_module_settings)
{
    analog_output& a = ao(0, 0);
    analog_output& b = ao(0, 1);
    a.enabled = b.enabled = true;
    b.out_type = aout_out_type(aout_out_type_definition::volt);
    validator v;
    EXPECT_TRUE(a.compare(&v, b)); // no dual module: the verification leaves the type alone
    EXPECT_FALSE(a.compare(nullptr, b));
    env.output_modules["AO1"] = 664;
    // v is still empty after the earlier passing call, so the single expected text comes from this
    // call.
    EXPECT_FALSE(a.compare(&v, b));
    EXPECT_EQ(texts_of(v), (strings {"Outout type"}));

    b.out_type = a.out_type;
    b.use_phys = true;
    validator w;
    EXPECT_FALSE(a.compare(&w, b));
    EXPECT_EQ(texts_of(w), (strings {"Use phys"}));

    b.use_phys = false;
    b.formula.text = "AI1.1";
    validator x;
    EXPECT_FALSE(a.compare(&x, b));
    // The compiled formulas report their own difference before the output's.
    EXPECT_EQ(texts_of(x), (strings {"Formula size", "Fml"}));
    // The hand flag now differs while the formulas still differ, yet only "Hand" is reported, so a
    // differing hand flag hides the formula comparison.
    a.is_hand = true;
    validator y;
    EXPECT_FALSE(a.compare(&y, b));
    EXPECT_EQ(texts_of(y), (strings {"Hand"}));
}

TEST_F(analog_output_test, disabled_outputs_with_a_report)
{
    analog_output& a = ao(0, 0);
    analog_output& b = ao(0, 1);
    // Both outputs are disabled, so these differences are not reported by the verification, but
    // change detection still returns false.
    b.scale = {3, 4};
    b.formula.text = "x";
    validator v;
    EXPECT_TRUE(a.compare(&v, b));
    EXPECT_TRUE(v.empty());
    EXPECT_FALSE(a.compare(nullptr, b));
}

TEST_F(analog_output_test, hand_mode_and_initial_value)
{
    analog_output& a = ao(0, 0);
    analog_output& b = ao(0, 1);
    a.enabled = b.enabled = true;
    a.is_hand = b.is_hand = true;
    a.has_init_value = b.has_init_value = true;
    // Both outputs are in hand mode with an initial value, so the differing initial values are
    // reported.
    b.init_value = 3;
    validator v;
    EXPECT_FALSE(a.compare(&v, b));
    EXPECT_EQ(texts_of(v), (strings {"init value"}));
    // Once the hand flags differ, the initial value is no longer looked at.
    b.is_hand = false;
    validator w;
    EXPECT_FALSE(a.compare(&w, b));
    EXPECT_EQ(texts_of(w), (strings {"Hand"}));
}

// ---- checks ----------------------------------------------------------------------------------

TEST_F(analog_output_test, disabled_output_only_gets_the_channel_checks)
{
    analog_output& out = ao(0, 0);
    // An invalid scale gets no message while the output is disabled.
    out.scale = {0, 0};
    validator v;
    out.validate(v);
    EXPECT_TRUE(v.empty());
}

TEST_F(analog_output_test, scale_and_zero_value)
{
    env.type_code = 801;
    analog_output& out = ao(0, 0);
    out.scale = {0, 0};
    // The zero value 5 exceeds the empty scale, but only the scale error comes out; the zero rule
    // is not reported while the scale itself is wrong.
    out.zero_value = 5;
    EXPECT_EQ(validate(out), (std::vector<message> {{"Scale high limit must be more than low limit.", E, 0}}));
    out.scale = {0, 100};
    // A zero value equal to the scale size (100 - 0) fails, and just below it passes, so the rule
    // is strictly less than.
    out.zero_value = 100;
    EXPECT_EQ(validate(out), (std::vector<message> {{"Zero value must be less scale size", E, 3}}));
    out.zero_value = 99.9999f;
    EXPECT_EQ(validate(out), std::vector<message>());
}

TEST_F(analog_output_test, limit_rules_with_tables)
{
    // The expected messages fit these as cell counts of tables 1 and 2: table 0 does not exist,
    // and table 2 has no cell 3.
    checks.tables = {10, 2};
    analog_output& out = ao(0, 0);
    // L 20 above H 10 breaks the order rule, and HH 150 lies outside the default scale of 0 to
    // 100.
    out.limits[limit_definition::L] = {true, 20};
    out.limits[limit_definition::H] = {true, 10, true, true, 0, 1};
    out.limits[limit_definition::HH] = {true, 150, true, true, 2, 3};
    EXPECT_EQ(validate(out), (std::vector<message> {{"Lim H must be more lim L", E, -1},
                                                    {"Lim H tbl num not exist", E, -1},
                                                    {"Lims HH is out of scale", E, -1},
                                                    {"Lim HH cell num not exist", E, -1}}));
}

TEST_F(analog_output_test, initial_value_and_hysteresis)
{
    analog_output& out = ao(0, 0);
    out.is_hand = true;
    out.has_init_value = true;
    // 101 lies above the default scale high of 100; the hysteresis 25 exceeds the 20 between HT 60
    // and LT 40.
    out.init_value = 101;
    out.limits[limit_definition::LT] = {true, 40};
    out.limits[limit_definition::HT] = {true, 60};
    out.hyster = true;
    out.hyster_value = 25;
    EXPECT_EQ(validate(out),
              (std::vector<message> {
                  {"Init value should be inside scale", E, -1},
                  {"Hyster value must less than interval between HT = 60.00 and LT = 40.00", E, 0}}));
}

TEST_F(analog_output_test, network_node_rules)
{
    // The node number in the message is this value plus one: 0 gives Node 1, and 2 gives Node 3.
    checks.nodes["AO1"] = 0;
    analog_output& out = ao(0, 0);
    out.is_hand = true;
    // A hand task on a node group is only a warning, while a formula on a node group below is an
    // error.
    EXPECT_EQ(validate(out), (std::vector<message> {
                                 {"Assigned Hand task to chan group than configured in Node 1", W, 0}}));
    out.is_hand = false;
    out.formula.text = "AI1.1";
    checks.nodes["AO1"] = 2;
    // The compiled formula's reference finds no channel outside a configuration.
    EXPECT_EQ(validate(out), (std::vector<message> {
                                 {"Assigned formula to chan group than configured in Node 3", E, 0},
                                 {"Formula: AI1.1 not found", W, 2}}));
}

// ---- device records --------------------------------------------------------------------------

TEST_F(analog_output_test, record_layout)
{
    analog_output& out = ao(0, 0);
    out.enabled = true;
    out.arch = true;
    out.break_value = break_value(break_value_definition::max);
    // The low scale is stored at offset 12, rounded to a step of 0.00001, so 0.123456 is written
    // as 0.12346.
    out.scale = {0.123456f, 100};
    // m and n are stored as value plus 99, clamped to 0..198: 120 writes 198 and reads back as 99,
    // and -150 writes 0 and reads back as -99.
    out.m = 120;
    out.n = -150;
    const std::vector<std::uint8_t> r = record_of(out);
    EXPECT_EQ(r[0], 0x8D);
    float low;
    std::memcpy(&low, &r[12], 4);
    EXPECT_EQ(low, round_to_step(0.123456f, 0.00001f));
    EXPECT_FLOAT_EQ(low, 0.12346f);
    EXPECT_EQ(r[20], 198);
    EXPECT_EQ(r[21], 0);
    analog_output& b = ao(0, 1);
    analog_output::from_device_24(nullptr, b, r.data());
    EXPECT_EQ(b.m, 99);
    EXPECT_EQ(b.n, -99);
    EXPECT_EQ(b.break_value.value(), break_value_definition::max);
    EXPECT_TRUE(b.enabled && b.arch);
    // A record with only its first byte set decodes as break min with the output disabled.
    std::vector<std::uint8_t> min(24, 0);
    min[0] = 0x08;
    analog_output::from_device_24(nullptr, b, min.data());
    EXPECT_EQ(b.break_value.value(), break_value_definition::min);
    EXPECT_FALSE(b.enabled);
}

// Whole records of both forms, byte for byte, and what reading them back restores.
TEST_F(analog_output_test, whole_records_and_back)
{
    // The size of expected picks the form: 24 bytes for processor 785 and 32 for 801, matching the
    // record sizes in the area test.
    struct record_case {
        const char* name;
        std::uint32_t processor;
        std::uint32_t module;
        std::function<void(analog_output&)> set;
        std::vector<std::uint8_t> expected;
    };
    const record_case cases[] = {
        {"default output", 785, 0, [](analog_output&) {},
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0xC8, 0x42, 99, 99, 0, 0}},
        {"voltage output of a dual module", 801, 664,
         [](analog_output& o) {
             o.enabled = o.arch = true;
             o.break_value = break_value(break_value_definition::min);
             o.scale = {-10, 10};
             o.m = -5;
             o.n = 7;
             o.out_type = aout_out_type(aout_out_type_definition::volt);
             o.volt_calibr = aout_volt_calibr(aout_volt_calibr_definition::v0_5);
             o.zero_value = 2.5f;
         },
         {0x89, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0x20, 0xC1, 0x00, 0x00, 0x20, 0x41,
          94, 106, 0x0A, 0, 0x00, 0x00, 0x20, 0x40, 0, 0, 0, 0}},
        {"current module, break max", 801, 657,
         [](analog_output& o) {
             o.break_value = break_value(break_value_definition::max);
             o.curr_calibr_ = curr_calibr(curr_calibr_definition::m0_5);
             o.volt_calibr = aout_volt_calibr(aout_volt_calibr_definition::v1_5);
         },
         {0x0C, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0xC8, 0x42, 99, 99, 0, 0,
          0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const record_case& c : cases) {
        env.type_code = c.processor;
        env.output_modules.clear();
        if (c.module)
            env.output_modules["AO1"] = c.module;
        analog_output& out = ao(0, 0);
        // Each case starts from a default output, so nothing set by an earlier case carries over.
        out = analog_output();
        c.set(out);
        std::vector<std::uint8_t> r(c.expected.size(), 0);
        if (r.size() == 24)
            analog_output::to_device_24(nullptr, out, r.data());
        else
            analog_output::to_device_32(nullptr, out, r.data());
        EXPECT_EQ(r, c.expected) << c.name;

        // Writing the whole list must put AO1.1's record at the start of the processor's area, the
        // same bytes as the direct encoding.
        memory_protocol p(40000);
        list->write(p);
        const std::uint32_t at = analog_output_groups::area_address(c.processor);
        EXPECT_EQ(std::vector<std::uint8_t>(p.memory.begin() + at, p.memory.begin() + at + r.size()), c.expected)
            << c.name;
        // The source is copied before the reset, so the reread values can be checked against what
        // was written.
        const analog_output source = out;
        out = analog_output();
        list->read(p);
        EXPECT_EQ(out.enabled, source.enabled) << c.name;
        EXPECT_EQ(out.arch, source.arch) << c.name;
        EXPECT_EQ(out.break_value.value(), source.break_value.value()) << c.name;
        EXPECT_TRUE(out.scale.equals(source.scale)) << c.name;
        EXPECT_EQ(out.m, source.m) << c.name;
        EXPECT_EQ(out.n, source.n) << c.name;
        EXPECT_EQ(out.out_type.value(), source.out_type.value()) << c.name;
        EXPECT_EQ(static_cast<float>(out.zero_value), static_cast<float>(source.zero_value)) << c.name;
        // A current module carries no calibration code: the current range reads back as the
        // first row, the voltage range is left alone.
        EXPECT_EQ(out.volt_calibr.value(), c.module == 657 ? 0u : source.volt_calibr.value()) << c.name;
        EXPECT_EQ(out.curr_calibr_.value(), c.module == 657 ? 0u : source.curr_calibr_.value()) << c.name;
    }
}

// One case of the calibration code in byte 22 of a 24-byte record, for a given module and output
// type.
struct calibration_case {
    const char* name;
    std::uint32_t module;
    std::uint32_t out_type;
    std::uint8_t byte22;
    std::uint32_t volt_back, curr_back; // calibrations after reading the byte into 0/0
};

// Lets gtest name each parameter by its case name instead of dumping the bytes.
void PrintTo(const calibration_case& c, std::ostream* out) { *out << c.name; }

class analog_output_calibrations : public analog_output_test,
                                   public ::testing::WithParamInterface<calibration_case> {};

// volt_calibr v1_5 (3), curr_calibr m1_5 (2).
TEST_P(analog_output_calibrations, code_by_output_module)
{
    const calibration_case& c = GetParam();
    // A module of 0 leaves group AO1 without any registered module.
    if (c.module)
        env.output_modules["AO1"] = c.module;
    analog_output& out = ao(0, 0);
    out.volt_calibr = aout_volt_calibr(3u);
    out.curr_calibr_ = curr_calibr(2u);
    out.out_type = aout_out_type(c.out_type);
    const std::vector<std::uint8_t> r = record_of(out);
    EXPECT_EQ(r[22], c.byte22) << c.name;
    // This is the same output as out; its calibrations are cleared first, so the values read back
    // show only what byte 22 restores.
    analog_output& back = ao(0, 0);
    back.volt_calibr = aout_volt_calibr(0u);
    back.curr_calibr_ = curr_calibr(0u);
    analog_output::from_device_24(nullptr, back, r.data());
    EXPECT_EQ(back.volt_calibr.value(), c.volt_back) << c.name;
    EXPECT_EQ(back.curr_calibr_.value(), c.curr_back) << c.name;
}

// The voltage module writes and reads the voltage code, and the current module writes 0; a dual
// module writes the current code with type 0 and a different byte with type 1. With no module, the
// byte is still written, but nothing is read back.
INSTANTIATE_TEST_SUITE_P(cases, analog_output_calibrations,
                         ::testing::Values(calibration_case {"voltage module", 641, 0, 0x03, 3, 0},
                                           calibration_case {"current module", 657, 0, 0x00, 0, 0},
                                           calibration_case {"dual, current", 664, 0, 0x02, 0, 2},
                                           calibration_case {"dual, voltage", 664, 1, 0x0B, 3, 0},
                                           calibration_case {"no module", 0, 0, 0x03, 0, 0},
                                           calibration_case {"no module, voltage", 0, 1, 0x0B, 0, 0}));

TEST_F(analog_output_test, list_areas_by_processor)
{
    struct row {
        std::uint32_t processor, address, size;
    };
    // With 320 records per list (40 groups of 8), 7680 bytes gives 24-byte records and 10240 bytes
    // gives 32-byte records.
    for (const row& r : {row {785, 19056, 7680}, row {801, 21704, 10240}}) {
        env.type_code = r.processor;
        ao(39, 7).enabled = true;
        ao(0, 1).zero_value = 2;
        memory_protocol p(40000);
        list->write(p);
        ASSERT_EQ(p.writes.size(), 1u);
        EXPECT_EQ(p.writes[0].address, r.address);
        EXPECT_EQ(p.writes[0].size, r.size);
        const std::size_t record = r.size / 320;
        // The last record, AO40.8, starts at 319 records in; enabling it alone makes its first
        // byte 0x01.
        EXPECT_EQ(p.memory[r.address + 319 * record], 0x01); // AO40.8
        // Only the 32-byte form holds the zero value, at offset 24 of the record; AO1.2's record
        // starts 32 bytes into the area.
        if (record == 32) {
            float zero;
            std::memcpy(&zero, &p.memory[r.address + 32 + 24], 4);
            EXPECT_EQ(zero, 2.0f); // AO1.2
        }
        // Clearing the flag before the read shows that the read restores it from the device
        // memory.
        ao(39, 7).enabled = false;
        list->read(p);
        EXPECT_TRUE(ao(39, 7).enabled);
    }
    // Processor 800 has no analog output area, so the list neither writes nor reads anything.
    env.type_code = 800;
    memory_protocol p;
    list->write(p);
    list->read(p);
    EXPECT_TRUE(p.writes.empty() && p.reads.empty());
}

} // namespace

namespace {

// The rules on a compiled formula, on blocks built by hand so that each rule meets the
// argument kinds it looks for (the formula tests run them on compiled formulas).
class formula_block_rules : public analog_output_test {
protected:
    // These channels are separate from the fixture's list; the formula rules resolve references
    // against them through channels_only.
    std::unique_ptr<channels> chans = std::make_unique<channels>();
    subprogram blocks {true};

    // Each block is created under the name AO1.1, and the given arguments are appended in order.
    block& add(std::uint32_t op, std::vector<block_arg> args)
    {
        block& b = blocks.add_block(op, "AO1.1");
        for (const block_arg& a : args)
            b.args.push_back(a);
        return b;
    }

    // Runs the block rules as AO1.1 of the test's own channels.
    std::vector<message> check()
    {
        validator v;
        chans->analog_outputs().item(0).item(0).check_formula_blocks(v, blocks);
        return messages_of(v);
    }
};

// Check environment whose config_channels returns the given channels, so references in the blocks
// find AI1.1, DI1.1 and AI2.1 there.
class channels_only : public check_environment {
public:
    channels* chans = nullptr;
    channels* config_channels(const zelta7*) const override { return chans; }
};

TEST_F(formula_block_rules, messages_whole)
{
    channels_only own;
    own.chans = chans.get();
    check_environment::scoped_override use_own {own};
    auto& ai = static_cast<analog_input&>(*chans->find_channel(cnumber::parse("AI1.1")));
    // AI1.1 is enabled with only LT on, and DI1.1 is enabled with its limit type H; the ask_lim
    // messages below compare against these limits.
    ai.enabled = true;
    ai.limits[limit_definition::LT].enabled = true;
    auto& di = static_cast<discrete_input&>(*chans->find_channel(cnumber::parse("DI1.1")));
    di.enabled = true;
    di.limit.enabled = true;
    di.limit.type = limit_code(limit_definition::H);

    // The first argument is a constant, where a channel or expression is required, and the third
    // is 2, where only 0 or 1 is allowed.
    add(OP_DELAY, {block_arg(2.0f), block_arg(1.0f), block_arg(2.0f)});
    add(OP_UP_HYSTER, {block_arg(2.0f), block_arg(1.0f)});
    add(OP_ASK_LIM, {block_arg(64.0f), block_arg(cnumber::parse("AI1.1"))});
    add(OP_ASK_LIM, {block_arg(3.0f), block_arg(cnumber::parse("AI1.1"))});
    add(OP_ASK_LIM, {block_arg(16.0f + 8.0f), block_arg(cnumber::parse("DI1.1"))});
    // AI2.1 is left disabled, so referring to it gives a warning.
    add(OP_ASK_LIM, {block_arg(3.0f), block_arg(cnumber::parse("AI2.1"))});
    // A table reference is a wrong first argument for DIFF, and 700 is outside the allowed time of
    // 1 to 600.
    add(OP_DIFF, {block_arg(cnumber(cnumber::table_code, 0)), block_arg(700.0f)});
    // Letter 'B' adds the "not valid in this version of processor" warnings for AI1.1.
    env.letter = 'B';
    const std::vector<message> got = check();
    const std::vector<message> expected {
        {"Block DELAY argument 1 must be chan or expression", E, -1},
        {"Block DELAY argument 3 must be 0 or 1", E, -1},
        {"Block UP_HYSTER argument 1 must be chan or expression", E, -1},
        {"Formula ask_lim block chan AI1.1 lim 64 not valid", W, 2},
        {"Formula ask_lim block chan AI1.1 lim LT not valid in this version of processor", W, 2},
        {"Formula ask_lim block chan AI1.1 lim HT not valid in this version of processor", W, 2},
        {"Formula ask_lim block chan AI1.1 lim HT not enabled", W, 2},
        {"Formula ask_lim block chan DI1.1 lim LL not enabled", W, 2},
        {"Formula: AI2.1 is disabled", W, 2},
    };
    // Three messages follow the listed ones: the table reference warning and the two DIFF errors.
    ASSERT_EQ(got.size(), expected.size() + 3) << ::testing::PrintToString(got);
    EXPECT_EQ(std::vector<message>(got.begin(), got.begin() + expected.size()), expected);
    // The table the DIFF block names goes through the reference check first.
    EXPECT_EQ(got[expected.size()].text.substr(0, 14), "Formula: TBL1 ");
    EXPECT_EQ(got[expected.size()].kind, W);
    EXPECT_EQ(got[got.size() - 2], (message {"Block  DIFF : Wrong 1 argument", E, 2}));
    EXPECT_EQ(got.back(), (message {"Block  DIFF : Time must be in interval from 1 to 600", E, 2}));
}

} // namespace
