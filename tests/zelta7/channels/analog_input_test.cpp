/*
 * Tests analog_input channels held in the fixture's analog_input_groups list. The tests cover
 * project-file keys and loading, compare reports, validate messages, the 24- and 32-byte device
 * records, and the list's memory areas per processor. The fake environment env supplies the
 * processor type, ports, group modules, network nodes and device references that change which
 * rules and record fields apply. memory_protocol records reads and writes in its own memory
 * instead of reaching a device. Fixture helpers turn a channel into a message list or a record, so
 * each test compares whole results.
 */
#include "test_support.h"

#include "common/s11n.h"
#include "common/validator.h"
#include "zelta7/channels/analog_input.h"

#include <gtest/gtest.h>

#include <memory>

using namespace channels_test;
using strings = std::vector<std::string>;

namespace {

using kind = analog_input_definition;

class analog_input_test : public groups_test<analog_input_groups> {
protected:
    // Indices are zero-based while names are one-based: ai(2, 3) is the channel the load error
    // calls AI3.4.
    analog_input& ai(std::size_t g, std::size_t i) { return list->item(g).item(i); }

    // The channel stays enabled after the call, and the tests rely on that.
    std::vector<message> validate(analog_input& ch)
    {
        validator v;
        ch.enabled = true;
        ch.validate(v);
        return messages_of(v);
    }

    // Size 24 uses the short form and any other size the 32-byte form. The zero fill makes bytes
    // the writer leaves alone read as 0.
    std::vector<std::uint8_t> record_of(const analog_input& ch, std::size_t size = 24)
    {
        std::vector<std::uint8_t> r(size, 0);
        if (size == 24)
            analog_input::to_device_24(r.data(), ch);
        else
            analog_input::to_device_32(r.data(), ch, nullptr);
        return r;
    }
};

// ---- project file ----------------------------------------------------------------------------

TEST_F(analog_input_test, new_input_saves_its_keys)
{
    s11n::storage node;
    ai(0, 0).save(node);
    const strings keys = children_of(node);
    // The first seven keys are not checked here; the rest must come in this exact order.
    const strings own(keys.begin() + 7, keys.end());
    EXPECT_EQ(own, (strings {"type=tp", "uni=1", "scale=", "limits=", "m=0", "n=0", "adc=0", "filter=0",
                             "hyster=0", "hyster_value=0", "edited_hot=1", "break=0", "calibr=L",
                             "zero_value=0"}));
    EXPECT_EQ(children_of(node.get_child("scale")), (strings {"low=0", "high=100"}));
    EXPECT_EQ(children_of(node.get_child("limits")),
              (strings {"LL=", "L=", "LT=", "HT=", "H=", "HH="}));
}

TEST_F(analog_input_test, calibration_keys_follow_the_kind)
{
    struct row {
        std::uint32_t k;
        strings tail;
    };
    analog_input& ch = ai(0, 1);
    ch.tr3_calibr = tr_calibr(tr_calibr_definition::Pt1000);
    ch.tr4_calibr = tr_calibr(tr_calibr_definition::Cu50);
    ch.volt_calibr_ = volt_calibr(volt_calibr_definition::v0_10);
    ch.tpr2_calibr = tr_calibr(tr_calibr_definition::Pt100);
    ch.square = true;
    ch.pulse.freq = 250;
    const row rows[] = {
        {kind::tr3, {"calibr=Pt1000", "zero_value=0"}},
        {kind::tr4, {"calibr=Cu50", "zero_value=0"}},
        {kind::cur, {"calibr=m4_20", "square=1", "oversize_=", "zero_value=0"}},
        {kind::pn, {"square=1", "zero_value=0"}},
        {kind::volt, {"calibr=v0_10", "zero_value=0"}},
        {kind::freq, {"pulse=", "zero_value=0"}},
        {kind::termopr, {"tpr2=Pt100", "zero_value=0"}},
    };
    // Each row saves with the kind set and checks only the last keys. Then it loads the XML round
    // trip into a list item reset to a default channel, so values from the previous row cannot
    // survive a key the kind leaves out.
    for (const row& r : rows) {
        ch.type = analog_input_kind(r.k);
        s11n::storage node;
        ch.save(node);
        const strings keys = children_of(node);
        // Compares the last tail.size() keys of the saved node, in order.
        EXPECT_EQ(strings(keys.end() - r.tail.size(), keys.end()), r.tail) << r.k;
        s11n::storage back = through_xml(node);
        analog_input copy;
        list->item(5).item(0) = copy;
        list->item(5).item(0).load(back);
        EXPECT_TRUE(list->item(5).item(0).compare(nullptr, ch)) << r.k;
    }
    ch.type = analog_input_kind(kind::freq);
    s11n::storage node;
    ch.save(node);
    EXPECT_EQ(children_of(node.get_child("pulse")), (strings {"freq=250", "pulse_type=contact", "lim=1"}));
}

TEST_F(analog_input_test, over_range_only_for_four_to_twenty)
{
    analog_input& ch = ai(0, 0);
    ch.type = analog_input_kind(kind::cur);
    ch.curr_calibr_ = curr_calibr(curr_calibr_definition::m0_20);
    ch.oversize = {0.5f, 1.0f};
    s11n::storage node;
    ch.save(node);
    s11n::storage::iterator it;
    // With m0_20 no oversize key is saved, while square still is.
    EXPECT_FALSE(node.find("oversize_", false, it));
    EXPECT_TRUE(node.find("square", false, it));

    s11n::storage file;
    file.put("type", "cur");
    file.put("calibr", "m0_20");
    s11n::storage& over = file.add_child("oversize_");
    over.put("low", "1.5");
    over.put("high", "1.5");
    analog_input& target = ai(0, 1);
    // The file's oversize is ignored for m0_20, so low stays at the target's 0 even though the
    // file says 1.5.
    target.load(file);
    EXPECT_EQ(target.curr_calibr_.value(), curr_calibr_definition::m0_20);
    EXPECT_EQ(static_cast<float>(target.oversize.low), 0.0f);
}

TEST_F(analog_input_test, keys_and_bad_keys)
{
    s11n::storage file;
    file.put("calibr", "k");
    analog_input& ch = ai(2, 3);
    // "k" loads as tp calibration value 2. An unknown name throws load_error, whose text starts
    // with the channel's name.
    ch.load(file);
    EXPECT_EQ(ch.tp_calibr_.value(), 2u);

    s11n::storage bad;
    bad.put("calibr", "X");
    try {
        ch.load(bad);
        FAIL() << "no error";
    } catch (const unit::load_error& e) {
        EXPECT_EQ(std::string(e.what()), "AI3.4: load error. struct tp_calibr_definition: out_of_range");
    }
}

TEST_F(analog_input_test, missing_keys_keep_their_fields)
{
    analog_input& ch = ai(0, 0);
    ch.limits[limit_definition::L].enabled = true;
    ch.limits[limit_definition::L].value = 7;
    s11n::storage file;
    s11n::storage& lims = file.add_child("limits");
    lims.add_child("HH").put("enabled", "1");
    // The file holds only limit HH. L keeps its enabled flag and value, and the scale keeps its
    // default high of 100.
    ch.load(file);
    EXPECT_TRUE(ch.limits[limit_definition::L].enabled);
    EXPECT_EQ(ch.limits[limit_definition::L].value, 7.0f);
    EXPECT_TRUE(ch.limits[limit_definition::HH].enabled);
    EXPECT_EQ(static_cast<float>(ch.scale.high), 100.0f);
}

// ---- comparison ------------------------------------------------------------------------------

TEST_F(analog_input_test, disabled_twins_compare_equal_only_with_a_report)
{
    analog_input& a = ai(0, 0);
    analog_input& b = ai(0, 1);
    b.m = 5;
    b.type = analog_input_kind(kind::volt);
    b.scale = {1, 2};
    validator v;
    // Two disabled channels pass as equal when a report is given, and the report stays empty.
    // Without a report, the same pair compares unequal.
    EXPECT_TRUE(a.compare(&v, b));
    EXPECT_TRUE(v.empty());
    EXPECT_FALSE(a.compare(nullptr, b));
}

TEST_F(analog_input_test, differences_reported_in_order)
{
    analog_input& a = ai(0, 0);
    analog_input& b = ai(0, 1);
    a.enabled = b.enabled = true;
    b.uni = false;
    b.type = analog_input_kind(kind::volt);
    b.m = 3;
    b.adc = 1;
    b.filter = 4;
    b.break_ = true;
    validator v;
    EXPECT_FALSE(a.compare(&v, b));
    // Each differing field adds one message, in the compare's own order.
    EXPECT_EQ(texts_of(v), (strings {"Uni", "Type", "m", "Adc", "Filter", "Break"}));

    // The calibration is looked at only when everything else agrees.
    analog_input& c = ai(0, 2);
    // c starts as a copy of a, so the calibration is the only difference.
    c = a;
    c.tp_calibr_ = tp_calibr(3u);
    validator w;
    EXPECT_FALSE(a.compare(&w, c));
    EXPECT_EQ(texts_of(w), (strings {"tp calibr"}));
}

TEST_F(analog_input_test, networked_inputs_skip_the_device_settings)
{
    env.node_groups = {"AI1"};
    analog_input& a = ai(0, 0);
    analog_input& b = ai(0, 1);
    a.enabled = b.enabled = true;
    b.square = true;
    b.type = analog_input_kind(kind::cur);
    b.adc = 3;
    // With AI1 as a network node, type and adc differences are not counted. Square is still
    // reported, but compare returns true both with and without a report.
    EXPECT_TRUE(a.compare(nullptr, b));
    validator v;
    EXPECT_TRUE(a.compare(&v, b));
    EXPECT_EQ(texts_of(v), (strings {"Square"}));
}

TEST_F(analog_input_test, pulse_parameters_stop_at_the_first_difference)
{
    analog_input& a = ai(0, 0);
    analog_input& b = ai(0, 1);
    a.enabled = b.enabled = true;
    a.type = b.type = analog_input_kind(kind::freq);
    b.pulse.freq = 9;
    b.pulse.lim = pulse_lim(4u);
    validator v;
    // Both freq and lim differ, but only Freq is reported; Lim appears only once freq agrees.
    EXPECT_FALSE(a.compare(&v, b));
    EXPECT_EQ(texts_of(v), (strings {"Freq"}));
    b.pulse.freq = a.pulse.freq;
    v.clear();
    EXPECT_FALSE(a.compare(&v, b));
    EXPECT_EQ(texts_of(v), (strings {"Lim"}));
}

TEST_F(analog_input_test, limits_left_out_when_debugging_starts)
{
    analog_input& a = ai(0, 0);
    analog_input& b = ai(0, 1);
    a.enabled = b.enabled = true;
    b.limits[limit_definition::H].enabled = true;
    validator v;
    EXPECT_FALSE(a.compare(&v, b));
    EXPECT_EQ(texts_of(v), (strings {"H: Enabled"}));
    validator d;
    d.debug_mode = true;
    // In debug mode the limit difference no longer makes the channels unequal.
    EXPECT_TRUE(a.compare(&d, b));
}

// ---- checks ----------------------------------------------------------------------------------

struct check_case {
    // name labels the case; processor becomes env.type_code and zero the channel's zero_value.
    const char* name;
    std::uint32_t k;
    float low, high;
    std::uint32_t processor;
    float zero;
    std::vector<message> messages;
};

// gtest prints a case by its name instead of its bytes.
void PrintTo(const check_case& c, std::ostream* out) { *out << c.name; }

class analog_input_checks : public analog_input_test, public ::testing::WithParamInterface<check_case> {};

TEST_P(analog_input_checks, messages_whole)
{
    const check_case& c = GetParam();
    env.type_code = c.processor;
    analog_input& ch = ai(0, 0);
    ch.type = analog_input_kind(c.k);
    ch.scale = {c.low, c.high};
    ch.zero_value = c.zero;
    EXPECT_EQ(validate(ch), c.messages) << c.name;
}

// The zero value fails when it reaches the scale size on processor 801: 100 on a 0..100 scale is
// reported, 99.99999 is not, and on 785 neither is. A tp scale of -151 or 701 leaves [-150 .. 700]
// and warns. A tr3 scale from -300 gives the absolute-zero error before the range warning.
INSTANTIATE_TEST_SUITE_P(
    cases, analog_input_checks,
    ::testing::Values(
        check_case {"empty scale on 801", kind::cur, 0, 0, 801, 0,
                    {{"Scale high limit must be more than low limit.", E, 0}}},
        check_case {"zero value at the scale size", kind::cur, 0, 100, 801, 100,
                    {{"Zero value must be less scale size", E, 2}}},
        check_case {"zero value just inside", kind::cur, 0, 100, 801, 99.99999f, {}},
        check_case {"zero value ignored on 785", kind::cur, 0, 100, 785, 100, {}},
        check_case {"thermocouple L inside", kind::tp, -150, 700, 785, 0, {}},
        check_case {"thermocouple below its range", kind::tp, -151, 700, 785, 0,
                    {{"Scale low limit must be in calib lims [-150.0 .. 700.0]", W, 0}}},
        check_case {"thermocouple above its range", kind::tp, 0, 701, 785, 0,
                    {{"Scale high limit must be in calib lims [-150.0 .. 700.0]", W, 1}}},
        check_case {"resistance below absolute zero", kind::tr3, -300, 100, 785, 0,
                    {{"Scale low limit must be more than absolute zero.", E, 0},
                     {"Scale low limit must be in calib lims [-200.0 .. 850.0]", W, 0}}},
        check_case {"current has no calibration rule", kind::cur, -300, 100, 785, 0, {}}));

TEST_F(analog_input_test, termopr_calibrations)
{
    analog_input& ch = ai(0, 0);
    ch.type = analog_input_kind(kind::termopr);
    ch.tpr2_calibr = tr_calibr(tr_calibr_definition::Cu50);
    // Cu50 is refused for termopr with only that one message. Pt1000 is accepted, and a scale of
    // -250 falls below its -200 range.
    EXPECT_EQ(validate(ch), (std::vector<message> {{"Calibr Cu50 not exist for termopr resist", E, -1}}));
    ch.tpr2_calibr = tr_calibr(tr_calibr_definition::Pt1000);
    ch.scale = {-250, 100};
    EXPECT_EQ(validate(ch), (std::vector<message> {{"Scale low limit must be in calib lims [-200.0 .. 850.0]", W, 0}}));
}

TEST_F(analog_input_test, ports_that_skip_the_calibration_rules)
{
    analog_input& ch = ai(0, 0);
    ch.type = analog_input_kind(kind::tp);
    ch.scale = {-300, 100};
    const std::vector<message> calibration {
        {"Scale low limit must be more than absolute zero.", E, 0},
        {"Scale low limit must be in calib lims [-150.0 .. 700.0]", W, 0}};
    // Module 1089 on the group skips the calibration rules.
    env.group_modules["AI1"] = 1089;
    EXPECT_EQ(validate(ch), std::vector<message>());
    env.group_modules["AI1"] = 1073;
    // A 1073 port to converters with dev_addr 8 keeps the rules, while the port to controllers and
    // a network-node group skip them.
    env.qx_ports["AI1"] = fake_environment::port(1073, 1, 0);
    ch.net_par.dev_addr = 8; // inside the range of a port to converters
    EXPECT_EQ(validate(ch), calibration);
    env.qx_ports["AI1"] = fake_environment::port(1073, 1, 1);
    EXPECT_EQ(validate(ch), std::vector<message>());
    env.qx_ports.clear();
    env.group_modules.clear();
    env.node_groups = {"AI1"};
    EXPECT_EQ(validate(ch), std::vector<message>());
}

TEST_F(analog_input_test, modbus_rules)
{
    analog_input& ch = ai(0, 0);
    ch.type = analog_input_kind(kind::cur);
    env.qx_ports["AI1"] = fake_environment::port(1073, 2, 0);
    env.group_modules["AI1"] = 1073;
    ch.net_par.data_space = tagged_enum<qx_addr_space_definition>(0u);
    // On this modbus port, data space 0 is refused, while 3 passes even with a scale high of
    // 100000.
    EXPECT_EQ(validate(ch), (std::vector<message> {{"Modbus settings: function code must be 3 or 4", E, -1}}));
    ch.net_par.data_space = tagged_enum<qx_addr_space_definition>(3u);
    ch.scale = {0, 100000};
    EXPECT_EQ(validate(ch), std::vector<message>());
    // Module 1553 at address 41 together with an enabled panel item turns the same high of 100000,
    // above 99999, into an error.
    env.modules[41] = 1553;
    ch.psettings.items[0].enabled = true;
    EXPECT_EQ(validate(ch), (std::vector<message> {
                                {"Analog modbus channel with high scale more 99999 must not be active in panel", E, -1}}));
}

TEST_F(analog_input_test, limit_and_hysteresis_rules_after_the_calibration)
{
    analog_input& ch = ai(0, 0);
    ch.type = analog_input_kind(kind::tp);
    ch.scale = {-151, 700};
    ch.limits[limit_definition::L] = {true, 10};
    ch.limits[limit_definition::H] = {true, 5};
    ch.hyster = true;
    ch.hyster_value = 1000;
    // The calibration warning comes first, then the limit error (H of 5 is not above L of 10).
    // Last is the hysteresis error: 1000 is not below the scale interval 700 - (-151) = 851.
    EXPECT_EQ(validate(ch), (std::vector<message> {
                                {"Scale low limit must be in calib lims [-150.0 .. 700.0]", W, 0},
                                {"Lim H must be more lim L", E, -1},
                                {"Hyster value must be less than scale interval", E, -1}}));
}

TEST_F(analog_input_test, values_the_record_would_wrap)
{
    analog_input& ch = ai(0, 0);
    ch.type = analog_input_kind(kind::freq);
    ch.pulse.freq = 40000;
    ch.oversize = {1.6f, 0};
    ch.adc = 4;
    ch.filter = 256;
    // Each value is one past its bound (1.6 > 1.5, 40000 > 32767, 4 > 3, 256 > 255); the errors
    // follow this order, and the second call shows each bound itself passes.
    EXPECT_EQ(validate(ch), (std::vector<message> {{"Oversized values must be in [0 .. 1.5]", E, -1},
                                                   {"Pulse frequency must not exceed 32767", E, -1},
                                                   {"Adc must be in [0 .. 3]", E, -1},
                                                   {"Filter must be in [0 .. 255]", E, -1}}));
    ch.pulse.freq = 32767;
    ch.oversize = {1.5f, 1.5f};
    ch.adc = 3;
    ch.filter = 255;
    EXPECT_EQ(validate(ch), std::vector<message>());
}

// ---- device records --------------------------------------------------------------------------

TEST_F(analog_input_test, default_record)
{
    const std::vector<std::uint8_t> r = record_of(ai(0, 0));
    // A default thermocouple of calibration L: bit 2 is its (clear) break field.
    const std::vector<std::uint8_t> expected {
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0,             // 0.0
        0x00, 0x00, 0xC8, 0x42, // 100.0
        99, 99, 0, 0};
    // A default channel is compared as a whole record, byte for byte.
    EXPECT_EQ(r, expected);
}

TEST_F(analog_input_test, record_fields)
{
    analog_input& ch = ai(0, 0);
    ch.enabled = true;
    ch.arch = true;
    ch.type = analog_input_kind(kind::cur);
    ch.curr_calibr_ = curr_calibr(curr_calibr_definition::m1_5);
    ch.square = true;
    ch.adc = 2;
    ch.m = 150;
    ch.n = -120;
    ch.filter = 7;
    ch.oversize = {1.5f, 0.2f};
    std::vector<std::uint8_t> r = record_of(ch);
    EXPECT_EQ(r[0], 0x07); // a current input always reports its break bit
    EXPECT_EQ(r[8], 0x83);
    EXPECT_EQ(r[9], 0x82);
    EXPECT_EQ(r[20], 198);
    EXPECT_EQ(r[21], 0);
    EXPECT_EQ(r[22], 7);
    EXPECT_EQ(r[23], 0x2F);
    analog_input back;
    list->item(1).item(0) = back;
    analog_input& b = list->item(1).item(0);
    // The out-of-range m of 150 and n of -120 read back as 99 and -99, while the other fields come
    // back as set.
    analog_input::from_device_24(r.data(), b);
    EXPECT_EQ(b.m, 99);
    EXPECT_EQ(b.n, -99);
    EXPECT_EQ(static_cast<float>(b.oversize.low), 1.5f);
    EXPECT_FLOAT_EQ(b.oversize.high, 0.2f);
    EXPECT_EQ(b.curr_calibr_.value(), curr_calibr_definition::m1_5);
    EXPECT_TRUE(b.square);
    EXPECT_EQ(b.adc, 2u);
    EXPECT_TRUE(b.enabled && b.arch && b.break_);

    ch.oversize = {1.6f, 0};
    EXPECT_EQ(record_of(ch)[23], 0); // four bits only; the checks report it
}

TEST_F(analog_input_test, pulse_input_record)
{
    analog_input& ch = ai(0, 0);
    ch.type = analog_input_kind(kind::freq);
    ch.pulse.freq = 40000;
    ch.pulse.lim = pulse_lim(18u);
    std::vector<std::uint8_t> r = record_of(ch);
    // In contact mode, 40000 is written as 0x8000 | 7232, which equals 40000 itself; the kind sits
    // in the low four bits of byte 8 and lim in the low five bits of byte 9.
    EXPECT_EQ(r[2] | r[3] << 8, 0x8000 | 7232);
    EXPECT_EQ(r[8] & 0x0F, kind::freq);
    EXPECT_EQ(r[9] & 0x1F, 18);
    ch.pulse.type = pulse_type(pulse_type_definition::volt);
    ch.pulse.freq = 1000;
    r = record_of(ch);
    // In volt mode, 1000 is written as it is and reads back along with the type and lim.
    EXPECT_EQ(r[2] | r[3] << 8, 1000);
    analog_input& b = ai(1, 0);
    analog_input::from_device_24(r.data(), b);
    EXPECT_EQ(b.pulse.freq, 1000u);
    EXPECT_EQ(b.pulse.type.value(), pulse_type_definition::volt);
    EXPECT_EQ(b.pulse.lim.value(), 18u);
}

// Every kind with every calibration of its table, in both record forms, byte for byte, and
// back: the kind and the calibration of that kind come back, the other calibrations stay.
TEST_F(analog_input_test, records_of_every_kind_and_calibration)
{
    const auto values_of = [](const auto& rows) {
        std::vector<std::uint32_t> out;
        for (const auto& row : rows)
            out.push_back(row.value);
        return out;
    };
    const std::vector<std::uint32_t> tp = values_of(tp_calibr_definition::values());
    const std::vector<std::uint32_t> tr = values_of(tr_calibr_definition::values());
    const std::vector<std::uint32_t> cur = values_of(curr_calibr_definition::values());
    const std::vector<std::uint32_t> volt = values_of(volt_calibr_definition::values());
    // These sizes pin the two tables, so a change to them shows up here before the byte checks.
    ASSERT_EQ(tp.size(), 12u);
    ASSERT_EQ(tr.size(), 16u);

    const auto set_calibration = [](analog_input& ch, std::uint32_t k, std::uint32_t c) {
        switch (k) {
        case kind::tp: ch.tp_calibr_ = tp_calibr(c); break;
        case kind::tr3: ch.tr3_calibr = tr_calibr(c); break;
        case kind::tr4: ch.tr4_calibr = tr_calibr(c); break;
        case kind::cur: ch.curr_calibr_ = curr_calibr(c); break;
        case kind::volt: ch.volt_calibr_ = volt_calibr(c); break;
        case kind::termopr: ch.tpr2_calibr = tr_calibr(c); break;
        default: break;
        }
    };
    // Every calibration of ch as one list, to see which of them a read changed.
    const auto calibrations_of = [](const analog_input& ch) {
        return std::vector<std::uint32_t> {ch.tp_calibr_.value(), ch.tr3_calibr.value(),
                                           ch.tr4_calibr.value(), ch.curr_calibr_.value(),
                                           ch.volt_calibr_.value(), ch.tpr2_calibr.value()};
    };
    // Maps a kind's value to its place in calibrations_of. The 99 entries are pn and freq, which
    // have no calibration field; kind values are assumed to be below 8.
    const std::size_t slot[] = {0, 1, 2, 3, 99, 4, 99, 5}; // by kind; 99: none

    struct kind_case {
        std::uint32_t k;
        const std::vector<std::uint32_t>* calibrations;
    };
    // Kinds without a calibration run once, with calibration 0.
    const std::vector<std::uint32_t> none {0};
    const kind_case kinds[] = {{kind::tp, &tp},   {kind::tr3, &tr},    {kind::tr4, &tr},
                               {kind::cur, &cur}, {kind::pn, &none},   {kind::volt, &volt},
                               {kind::freq, &none}, {kind::termopr, &tr}};
    for (const kind_case& kc : kinds)
        for (std::uint32_t c : *kc.calibrations)
            for (std::size_t size : {std::size_t(24), std::size_t(32)}) {
                analog_input& ch = ai(0, 0);
                ch = analog_input();
                ch.type = analog_input_kind(kc.k);
                set_calibration(ch, kc.k, c);
                ch.zero_value = 2.5f;
                const bool thermal = kc.k == kind::tp || kc.k == kind::tr3 || kc.k == kind::tr4
                    || kc.k == kind::termopr;
                // Byte 0 depends on whether the kind is thermal, bytes 2 and 3 on freq, and byte 9
                // carries the calibration except for freq and pn.
                std::vector<std::uint8_t> expected {
                    std::uint8_t(thermal ? 0x00 : 0x04), 0,
                    std::uint8_t(kc.k == kind::freq ? 0x01 : 0), std::uint8_t(kc.k == kind::freq ? 0x80 : 0),
                    0, 0, 0, 0,
                    std::uint8_t(kc.k), std::uint8_t(kc.k == kind::freq || kc.k == kind::pn ? 0 : c), 0, 0,
                    0, 0, 0, 0,             // 0.0
                    0x00, 0x00, 0xC8, 0x42, // 100.0
                    99, 99, 0, 0};
                if (size == 32)
                    expected.insert(expected.end(), {0x00, 0x00, 0x20, 0x40, 0, 0, 0, 0}); // 2.5
                const std::string what = "kind " + std::to_string(kc.k) + " calibration "
                    + std::to_string(c) + " size " + std::to_string(size);
                const std::vector<std::uint8_t> r = record_of(ch, size);
                EXPECT_EQ(r, expected) << what;

                analog_input& back = ai(1, 0);
                back = analog_input();
                // Every calibration slot starts at 3, so a read that changes a slot other than its
                // kind's shows up in the comparison. Values 4 and 6 hit the default branch and set
                // nothing.
                for (std::uint32_t k = 0; k < 8; ++k)
                    set_calibration(back, k, 3); // a value every table holds
                back.zero_value = 0;
                const std::vector<std::uint32_t> before = calibrations_of(back);
                if (size == 24)
                    analog_input::from_device_24(r.data(), back);
                else
                    analog_input::from_device_32(r.data(), back, nullptr);
                EXPECT_EQ(back.type.value(), kc.k) << what;
                std::vector<std::uint32_t> after = before;
                // Only the slot of the kind just read may take the new calibration.
                if (slot[kc.k] != 99)
                    after[slot[kc.k]] = c;
                EXPECT_EQ(calibrations_of(back), after) << what;
                // The 24-byte record carries no zero value, so back keeps its 0.
                EXPECT_EQ(static_cast<float>(back.zero_value), size == 32 ? 2.5f : 0.0f) << what;
            }
}

struct port_case {
    const char* name;
    channel_port qx;
    channel_port other;
    std::uint32_t group_module;
    bool node;
    // The expected bytes 0, 8 and 9 of the record for this environment.
    std::uint8_t byte0, byte8, byte9;
};

void PrintTo(const port_case& c, std::ostream* out) { *out << c.name; }

class analog_input_ports : public analog_input_test, public ::testing::WithParamInterface<port_case> {};

// A resistance input (tr3, Pt100) with the break option off, current range m0_5.
TEST_P(analog_input_ports, kind_and_calibration_from_the_ports)
{
    const port_case& c = GetParam();
    // Empty ports and a zero module leave env unchanged, so each case sets only what it names.
    if (c.qx)
        env.qx_ports["AI1"] = c.qx;
    if (c.other)
        env.other_ports["AI1"] = c.other;
    if (c.group_module)
        env.group_modules["AI1"] = c.group_module;
    if (c.node)
        env.node_groups = {"AI1"};
    analog_input& ch = ai(0, 0);
    ch.type = analog_input_kind(kind::tr3);
    ch.tr3_calibr = tr_calibr(tr_calibr_definition::Pt100);
    ch.curr_calibr_ = curr_calibr(curr_calibr_definition::m0_5);
    const std::vector<std::uint8_t> r = record_of(ch);
    EXPECT_EQ(r[0], c.byte0) << c.name;
    EXPECT_EQ(r[8], c.byte8) << c.name;
    EXPECT_EQ(r[9], c.byte9) << c.name;
    // device_kind must match the low four bits of byte 8, and device_calibration the low seven
    // bits of byte 9. For example, "no port" gives 1 and 6, while the modbus cases give 3 and 3.
    EXPECT_EQ(ch.device_kind(), c.byte8 & 0x0Fu) << c.name;
    EXPECT_EQ(ch.device_calibration(), c.byte9 & 0x7Fu) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    cases, analog_input_ports,
    ::testing::Values(
        port_case {"no port", {}, {}, 0, false, 0x00, 1, 6},
        port_case {"qx310 modbus", fake_environment::port(1073, 2, 0), {}, 1073, false, 0x04, 3, 3},
        port_case {"qx310 to controllers", fake_environment::port(1073, 1, 1), {}, 1073, false, 0x00, 3, 6},
        port_case {"qx310 to converters", fake_environment::port(1073, 1, 0), {}, 1073, false, 0x00, 1, 6},
        port_case {"qx320 modbus", fake_environment::port(1074, 2, 0, 3), {}, 1074, false, 0x04, 3, 3},
        port_case {"modbus port, other module type", fake_environment::port(1073, 2, 0), {}, 337, false,
                   0x04, 1, 3},
        port_case {"qx410 port", {}, fake_environment::port(1089, 0, 0), 1089, false, 0x00, 3, 6},
        port_case {"network node", {}, {}, 0, true, 0x04, 3, 3}));

TEST_F(analog_input_test, list_areas_by_processor)
{
    struct row {
        std::uint32_t processor;
        std::uint32_t address;
        std::uint32_t size;
    };
    // Both areas hold 320 records: 7680 / 24 on 785 and 10240 / 32 on 801, the long record.
    const row rows[] = {{785, 6576, 7680}, {801, 6664, 10240}};
    for (const row& r : rows) {
        env.type_code = r.processor;
        memory_protocol p;
        list->write(p);
        ASSERT_EQ(p.writes.size(), 1u);
        EXPECT_EQ(p.writes[0].address, r.address);
        EXPECT_EQ(p.writes[0].size, r.size);
        list->read(p);
        ASSERT_EQ(p.reads.size(), 1u);
        EXPECT_EQ(p.reads[0].address, r.address);
        EXPECT_EQ(p.reads[0].size, r.size);
    }
    // An unknown processor type gives neither writes nor reads.
    env.type_code = 999;
    memory_protocol p;
    list->write(p);
    list->read(p);
    EXPECT_TRUE(p.writes.empty());
    EXPECT_TRUE(p.reads.empty());
}

TEST_F(analog_input_test, zero_value_in_the_long_record)
{
    env.type_code = 801;
    analog_input& ch = ai(39, 7);
    ch.zero_value = 4;
    memory_protocol p;
    list->write(p);
    // Groups hold 8 channels, so group 39, item 7 is record 319, and its zero value starts 24
    // bytes into the 32-byte record.
    const std::size_t at = 6664 + 319 * 32 + 24;
    EXPECT_EQ(p.memory[at + 3], 0x40);
    EXPECT_EQ(p.memory[at + 2], 0x80);
    ch.zero_value = 0;
    // The read restores the 4 that the write left in memory.
    list->read(p);
    EXPECT_EQ(static_cast<float>(ch.zero_value), 4.0f);
}

TEST_F(analog_input_test, pulse_module_pairs_channels_in_the_image_only)
{
    env.group_modules["AI2"] = 355;
    analog_input& even = ai(1, 0);
    analog_input& odd = ai(1, 1);
    even.scale = {0, 10};
    odd.scale = {0, 50};
    odd.descr = "own";
    memory_protocol p;
    list->write(p);
    // Group 1 starts after 8 records of 24 bytes.
    const std::size_t first = 6576 + 8 * 24;
    const std::vector<std::uint8_t> a(p.memory.begin() + first, p.memory.begin() + first + 24);
    const std::vector<std::uint8_t> b(p.memory.begin() + first + 24, p.memory.begin() + first + 48);
    // With module 355 on AI2, the even channel's record is written into both slots of the pair
    // even though the scales differ. The odd channel's own scale, description and parent are left
    // alone.
    EXPECT_EQ(a, b);
    EXPECT_EQ(static_cast<float>(odd.scale.high), 50.0f);
    EXPECT_EQ(odd.descr, "own");
    EXPECT_EQ(odd.parent(), &list->item(1));
}

TEST_F(analog_input_test, pair_partner_copy_for_the_editor)
{
    analog_input source = ai(3, 2);
    source.m = 42;
    copy_to_pair_partner(ai(3, 2), *list, source);
    EXPECT_EQ(ai(3, 3).m, 42);
    // Items 2 and 3 form a pair, but 3 and 4 do not, so item 4 keeps its 0.
    copy_to_pair_partner(ai(3, 3), *list, source);
    EXPECT_EQ(ai(3, 4).m, 0);
}

TEST_F(analog_input_test, verification_against_the_device_copy)
{
    analog_input_groups device;
    env.references[channel_type_definition::ai] = &device;
    ai(4, 4).enabled = true;
    device.item(4).item(4).enabled = true;
    device.item(4).item(4).n = 2;
    validator report;
    memory_protocol p;
    // The device copy comes from env.references: the report names the differing field "n" against
    // the list's own channel, and no read goes through the protocol.
    list->verify(report, p);
    ASSERT_EQ(report.size(), 1u);
    EXPECT_EQ(report.messages[0].text, "n");
    EXPECT_EQ(report.messages[0].object, &ai(4, 4));
    EXPECT_TRUE(p.reads.empty());
}

} // namespace
