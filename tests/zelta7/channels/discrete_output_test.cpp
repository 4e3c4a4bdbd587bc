/*
 * Tests the discrete output channel: its saved keys, loading from keyed storage, the 12-byte
 * device record in each layout letter, the device memory area of the whole list, comparison
 * against a device copy under type, layout letter and physical-port rules, range validation,
 * verification against changed device memory, a full project-file round trip, and translated
 * break-type captions. Most tests use the fixture's `list` and `other` group lists and its `env`,
 * which the outputs consult while they compare, write and verify. Tests that build a free
 * `discrete_output` exercise the record code on its own.
 */
#include "test_support.h"

#include "common/s11n.h"
#include "common/validator.h"
#include "support/table_translator.h"
#include "zelta7/channels/discrete_output.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <memory>

using namespace channels_test;
using strings = std::vector<std::string>;

namespace {

// The fixture supplies `list`, `other` and `env`; the two accessors below give group `g`, item `i`
// of each list, with both indices counted from zero.
class discrete_output_test : public groups_test<discrete_output_groups> {
protected:
    // `out(0, 0)` is the channel named DO1.1, as the load error messages below show.
    discrete_output& out(std::size_t g, std::size_t i) { return list->item(g).item(i); }
    discrete_output& dev(std::size_t g, std::size_t i) { return other->item(g).item(i); }
};

TEST_F(discrete_output_test, default_keys)
{
    s11n::storage node;
    out(0, 0).save(node);
    const strings keys = children_of(node);
    // Only the keys from the eighth onward are checked, so the first seven children of the saved
    // node play no part in this test.
    EXPECT_EQ(strings(keys.begin() + 7, keys.end()),
              (strings {"type=signal", "inv=0", "pvmin=0", "pvmax=100", "freq=720", "use_phys=0",
                        "force_off=0", "break_type=light", "is_clear_confirm=1", "break_chan=",
                        "is_continues_break=0", "break_up_len=0.5", "break_down_len=0.5",
                        "is_hand=0", "has_init_value=0", "init_value=0", "break_state=save",
                        "fml=", "is_dsc_reg=0", "off_priority=0", "off_fml=", "is_mem=0",
                        "mem_cell=0", "mem_reset=DO1.1"}));
    // The saved text "DO1.1" for `mem_reset` is the default value's text, which parses back to the
    // same channel number.
    EXPECT_EQ(out(0, 0).mem_reset, cnumber::parse("DO1.1"));
    EXPECT_EQ(discrete_output::name_regex(), "([dD][oO])(\\d+)[.](\\d+)");
}

TEST_F(discrete_output_test, load)
{
    s11n::storage node;
    node.put("type", "PWM", true);
    node.put("fml", "or(di1.1; ~ai2.3hh)", true);
    node.put("break_chan", "DO3.4", true);
    node.put("break_state", "On", true);
    // The comma in "1,5" is read as a decimal separator, so `force_off` becomes 1.5.
    node.put("force_off", "1,5", true);
    discrete_output& o = out(0, 0);
    // `freq` is set before loading and the node has no "freq" key, so the check below shows that
    // an absent key leaves its field as it was.
    o.freq = 1000;
    o.load(node);
    EXPECT_EQ(o.type.value(), out_type_definition::pwm);
    EXPECT_EQ(o.fml.str(), "OR(DI1.1; ~AI2.3HH)");
    // "DO3.4" becomes `cnumber(82, 3)`: DO group 3 maps to 82 and item 4 to index 3, just as DO1.2
    // maps to `cnumber(80, 1)` in the formula tests.
    EXPECT_EQ(o.break_chan, cnumber(82, 3));
    EXPECT_EQ(o.break_state.value(), break_state_definition::on);
    EXPECT_EQ(o.force_off, 1.5f);
    EXPECT_EQ(o.freq, 1000u);

    struct bad_case {
        const char* key;
        const char* text;
        const char* message;
    };
    // Each bad value has to raise `unit::load_error` with the channel name in front. A null
    // message means only the exception type is checked, as for the "-x" memory cell.
    const bad_case cases[] = {
        {"type", "toggle", "DO1.1: load error. struct out_type_definition: out_of_range"},
        {"break_type", "loud", "DO1.1: load error. struct out_break_type_definition: out_of_range"},
        {"break_state", "hold", "DO1.1: load error. struct break_state_definition: out_of_range"},
        {"fml", "AND(di1.1", "DO1.1: load error. Syntax error: expecting \")\" here: \"\""},
        {"mem_cell", "-x", nullptr},
    };
    for (const bad_case& c : cases) {
        s11n::storage bad;
        bad.put(c.key, c.text, true);
        try {
            o.load(bad);
            ADD_FAILURE() << c.key;
        } catch (const unit::load_error& e) {
            if (c.message) {
                EXPECT_STREQ(e.what(), c.message);
            }
        }
    }
    EXPECT_EQ(o.fml.str(), "OR(DI1.1; ~AI2.3HH)"); // a formula that does not read is not taken
    // An empty formula text is accepted and clears the formula, unlike the unreadable text above.
    s11n::storage empty_fml;
    empty_fml.put("fml", "", true);
    o.load(empty_fml);
    EXPECT_TRUE(o.fml.empty());
    // The operation stays 1 (OR) from the formula loaded earlier, because emptying a formula does
    // not reset its operation.
    EXPECT_EQ(o.fml.operation.value(), 1u);
}

TEST_F(discrete_output_test, record_layouts)
{
    struct record_case {
        const char* what;
        std::function<void(discrete_output&)> set;
        char letter;
        std::array<std::uint8_t, 12> bytes;
    };
    // Byte 1 is `pvmin`, byte 2 is `pvmax`, and bytes 4 and 5 hold `freq` low byte first: the
    // default 720 is 0x02D0, which gives D0 02. Values too wide for their bytes are cut. In
    // "wrapped", 256 becomes 0, 300 becomes 44 and 65536 + 720 becomes 720 again. The same
    // settings can give different first bytes under different layout letters, as the "pwm old" and
    // "pwm new" pairs show.
    const record_case cases[] = {
        {"pwm old", [](discrete_output& o) { o.enabled = o.inv = o.arch = true; o.type = 4; }, 'B',
         {0x87, 0, 100, 0, 0xD0, 0x02, 0, 0, 0, 0, 0, 0}},
        {"pwm new", [](discrete_output& o) { o.enabled = o.inv = o.arch = true; o.type = 4; }, 'C',
         {0xC3, 0, 100, 0, 0xD0, 0x02, 0, 0, 0, 0, 0, 0}},
        {"break on", [](discrete_output& o) { o.enabled = true; o.break_state = 1; }, 'S',
         {0x0D, 0, 100, 0, 0xD0, 0x02, 0, 0, 0, 0, 0, 0}},
        {"break off", [](discrete_output& o) { o.enabled = true; o.break_state = 2; }, 'S',
         {0x09, 0, 100, 0, 0xD0, 0x02, 0, 0, 0, 0, 0, 0}},
        {"break on old", [](discrete_output& o) { o.enabled = true; o.break_state = 1; }, 'A',
         {0x01, 0, 100, 0, 0xD0, 0x02, 0, 0, 0, 0, 0, 0}},
        {"block old", [](discrete_output& o) { o.type = 2; o.inv = true; }, 'B',
         {0x0C, 0, 100, 0, 0xD0, 0x02, 0, 0, 0, 0, 0, 0}},
        {"rim new", [](discrete_output& o) { o.type = 5; }, 'Q',
         {0x50, 0, 100, 0, 0xD0, 0x02, 0, 0, 0, 0, 0, 0}},
        {"pulse", [](discrete_output& o) { o.pvmin = 7; o.pvmax = 255; o.freq = 65535; }, 'S',
         {0x00, 7, 255, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0}},
        {"wrapped", [](discrete_output& o) { o.pvmin = 256; o.pvmax = 300; o.freq = 65536 + 720; }, 'S',
         {0x00, 0, 44, 0, 0xD0, 0x02, 0, 0, 0, 0, 0, 0}},
    };
    for (const record_case& c : cases) {
        discrete_output o;
        c.set(o);
        // The record starts zeroed, so bytes that `to_device` does not write stay 0 and the whole
        // array can be compared.
        std::array<std::uint8_t, 12> record {};
        o.to_device(record.data(), c.letter);
        EXPECT_EQ(record, c.bytes) << c.what;
    }
}

TEST_F(discrete_output_test, record_decoding)
{
    struct decode_case {
        std::uint8_t byte0;
        char letter;
        std::uint32_t type, state;
        bool enabled, inv, arch;
    };
    // Every case uses the same bytes 1 to 5, so only byte 0 and the letter vary. The expected
    // fields show which flags and which type each layout reads from that byte.
    const decode_case cases[] = {
        {0x0A, 'B', 4, 2, false, false, false}, // bits 1 and 3: PWM; the state stays
        {0x08, 'B', 2, 2, false, false, false},
        {0x85, 'B', 0, 2, true, true, true},
        {0x70, 'C', 0, 0, false, false, false}, // type 7 is no type: signal
        {0x0D, 'S', 0, 1, true, false, false},
        {0x09, 'S', 0, 2, true, false, false},
        {0xB3, 'S', 3, 0, true, true, true},
    };
    for (const decode_case& c : cases) {
        discrete_output o;
        // The break state is preset to 2 so the cases can show whether a layout sets it. The 'B'
        // rows keep the 2, while the 'C' and 'S' rows overwrite it.
        o.break_state = 2;
        o.fml.set_str("AND(di1.1)");
        // Bytes 4 and 5 are 0x34 and 0x12, so `freq` must decode to 0x1234. This shows the low
        // byte comes first.
        std::array<std::uint8_t, 12> record {c.byte0, 9, 99, 0, 0x34, 0x12};
        o.from_device(record.data(), c.letter);
        EXPECT_EQ(o.type.value(), c.type) << int(c.byte0);
        EXPECT_EQ(o.break_state.value(), c.state) << int(c.byte0);
        EXPECT_EQ(o.enabled, c.enabled);
        EXPECT_EQ(o.inv, c.inv);
        EXPECT_EQ(o.arch, c.arch);
        EXPECT_EQ(o.pvmin, 9u);
        EXPECT_EQ(o.pvmax, 99u);
        EXPECT_EQ(o.freq, 0x1234u);
        // `from_device` leaves the formula alone, because the formula has no place in the 12-byte
        // record.
        EXPECT_EQ(o.fml.str(), "AND(DI1.1)");
    }
    // A start output written in the old layout comes back as a signal output.
    discrete_output start;
    start.type = out_type_definition::start;
    std::array<std::uint8_t, 12> record {};
    start.to_device(record.data(), 'B');
    discrete_output back;
    back.type = out_type_definition::rim;
    back.from_device(record.data(), 'B');
    EXPECT_EQ(back.type.value(), out_type_definition::signal);
}

TEST_F(discrete_output_test, list_area_and_addresses)
{
    // Each type code picks its own base address. The area holds 40 groups of 10 outputs at 12
    // bytes each, 4800 bytes written and read in a single transfer.
    for (std::uint32_t type : {785u, 801u}) {
        env.type_code = type;
        env.letter = 'B';
        out(0, 0).type = out_type_definition::pwm;
        out(39, 9).enabled = true;
        memory_protocol p;
        list->write(p);
        const std::uint32_t base = type == 801 ? 16904 : 14256;
        ASSERT_EQ(p.writes.size(), 1u);
        EXPECT_EQ(p.writes[0].address, base);
        EXPECT_EQ(p.writes[0].size, 4800u);
        EXPECT_EQ(p.memory[base], 0x02);
        // The last output, group 39 item 9, is record 399, so its first byte sits at base + 4788.
        EXPECT_EQ(p.memory[base + 399 * 12], 0x01);
        // A fresh list reads the same area back, which checks that the read address and size match
        // those of the write.
        discrete_output_groups back;
        back.read(p);
        EXPECT_EQ(p.reads.at(0).address, base);
        EXPECT_EQ(p.reads.at(0).size, 4800u);
        EXPECT_EQ(back.item(0).item(0).type.value(), out_type_definition::pwm);
        EXPECT_TRUE(back.item(39).item(9).enabled);
    }
}

TEST_F(discrete_output_test, comparison_by_type)
{
    validator v;
    discrete_output& a = out(0, 0);
    discrete_output& b = dev(0, 0);
    a.enabled = b.enabled = true;

    // For start outputs a `pvmin` difference is not compared, while for PWM outputs it is reported
    // as "PVmin".
    a.type = b.type = out_type_definition::start;
    b.pvmin = 5;
    EXPECT_TRUE(a.compare(&v, b));
    a.type = b.type = out_type_definition::pwm;
    EXPECT_FALSE(a.compare(&v, b));
    EXPECT_EQ(texts_of(v), (strings {"PVmin"}));
    // With DO1 listed as a node group, the pulse-parameter difference no longer counts, and
    // `compare` also works with a null validator.
    env.node_groups = {"DO1"}; // over the network the pulse parameters are not the device's
    EXPECT_TRUE(a.compare(nullptr, b));
    env.node_groups.clear();

    b = a;
    b.arch = true;
    EXPECT_TRUE(a.compare(nullptr, b)); // PWM and RIM leave the archive flag out
    // For signal outputs the `arch` difference left over from above does count.
    a.type = b.type = out_type_definition::signal;
    EXPECT_FALSE(a.compare(nullptr, b));

    // Control without formula.
    b = a;
    a.type = b.type = out_type_definition::control;
    a.is_dsc_reg = b.is_dsc_reg = true;
    b.off_priority = true;
    b.fml.set_str("AND(di1.1)");
    b.off_fml.set_str("OR(di1.2)");
    v.clear();
    // An output of type control with `is_dsc_reg` set but no formula on its own side reports each
    // formula field and the off priority that differ.
    EXPECT_FALSE(a.compare(&v, b));
    EXPECT_EQ(texts_of(v), (strings {"Fml", "Off fml", "Off priority"}));
    a.is_hand = true;
    b.has_init_value = true;
    v.clear();
    EXPECT_FALSE(a.compare(&v, b));
    // Once `is_hand` and `has_init_value` differ, only those two are reported. The formula
    // differences from the previous check no longer appear.
    EXPECT_EQ(texts_of(v), (strings {"Is hand", "Has init value"}));

    // A formula brings the delays and the initial value, and the force-off value.
    b = a;
    a.type = b.type = out_type_definition::block;
    a.fml.set_str("AND(di1.1)");
    b.fml = a.fml;
    b.del_off = 3.0f;
    b.force_off = 1.0f;
    a.has_init_value = b.has_init_value = true;
    b.init_value = true;
    a.is_mem = true;
    b.mem_cell = 4;
    b.mem_reset = cnumber(80, 5);
    v.clear();
    // With the same formula on both sides, the delays, force-off value, initial value and memory
    // settings are all compared, in the order the messages list.
    EXPECT_FALSE(a.compare(&v, b));
    EXPECT_EQ(texts_of(v), (strings {"Force off", "del off", "Init value", "Memory block",
                                     "Memory cell", "Memory reset"}));
}

TEST_F(discrete_output_test, comparison_by_version_letters)
{
    discrete_output& a = out(0, 0);
    discrete_output& b = dev(0, 0);
    a.enabled = b.enabled = true;
    b.break_state = break_state_definition::off;
    validator v;
    // Under letter 'E' the break-state difference passes when a validator is given but fails with
    // a null one. From 'F' on it is reported as "Break state".
    env.letter = 'E';
    EXPECT_TRUE(a.compare(&v, b));
    EXPECT_FALSE(a.compare(nullptr, b));
    env.letter = 'F';
    EXPECT_FALSE(a.compare(&v, b));
    EXPECT_EQ(texts_of(v), (strings {"Break state"}));

    // The type is compared for block and signal outputs always, for the others from 'C'.
    b = a;
    a.type = out_type_definition::control;
    b.type = out_type_definition::start;
    env.letter = 'B';
    v.clear();
    // Under 'B' a control output and a start output compare equal. From 'C' on the type difference
    // is reported.
    EXPECT_TRUE(a.compare(&v, b));
    env.letter = 'C';
    EXPECT_FALSE(a.compare(&v, b));
    EXPECT_EQ(texts_of(v), (strings {"Type"}));
    a.type = out_type_definition::block;
    env.letter = 'A';
    // A block output is compared by type even under 'A', so a block output against a start output
    // fails.
    EXPECT_FALSE(a.compare(nullptr, b));

    // Verification of a disabled output stops at the flag.
    a = discrete_output();
    b = a;
    b.inv = true;
    v.clear();
    EXPECT_TRUE(a.compare(&v, b));
    EXPECT_TRUE(v.empty());
}

TEST_F(discrete_output_test, physical_output_gating)
{
    // An output module on DO1 alone is not enough: the device side's `use_phys` is still reported
    // as a difference.
    env.output_modules["DO1"] = 641;
    for (std::size_t i = 0; i < 10; ++i) {
        out(0, i).enabled = dev(0, i).enabled = true;
        dev(0, i).use_phys = true;
    }
    validator v;
    EXPECT_FALSE(out(0, 7).compare(&v, dev(0, 7)));
    EXPECT_EQ(texts_of(v), (strings {"Use phys"}));
    // Once the group module is set, the `use_phys` difference fails for items 0 to 4 and passes
    // for items 5 to 9, as the loop checks.
    env.group_modules["DO1"] = 529;
    for (std::size_t i = 0; i < 10; ++i)
        EXPECT_EQ(out(0, i).compare(nullptr, dev(0, i)), i >= 5) << i;
    env.group_modules.clear();
    // A port entry for DO1 lets item 0 pass as well.
    env.qx_ports["DO1"] = fake_environment::port(1073, 1, 0);
    EXPECT_TRUE(out(0, 0).compare(nullptr, dev(0, 0)));
    env.qx_ports.clear();

    // The break settings of a physical signal output with a formula.
    discrete_output& a = out(0, 1);
    discrete_output& b = dev(0, 1);
    a.use_phys = true;
    a.fml.set_str("AND(di1.1)");
    b.fml = a.fml;
    // With `is_continues_break` off, the break up length is compared. Once `a` turns it on,
    // "Continues break" is reported and the up length drops out of the messages.
    b.break_type = 1;
    b.is_clear_confirm = false;
    b.break_chan = cnumber(81, 0);
    b.break_up_len = 2.0f;
    v.clear();
    EXPECT_FALSE(a.compare(&v, b));
    EXPECT_EQ(texts_of(v), (strings {"Break type", "Clear confirm", "Break chan", "Break up len"}));
    a.is_continues_break = true;
    v.clear();
    EXPECT_FALSE(a.compare(&v, b));
    EXPECT_EQ(texts_of(v), (strings {"Break type", "Clear confirm", "Break chan", "Continues break"}));
}

TEST_F(discrete_output_test, validation_of_record_ranges)
{
    discrete_output& o = out(2, 2);
    o.enabled = true;
    validator v;
    list->validate(v);
    EXPECT_TRUE(v.empty());
    // A `pvmin` of 255 still fits its byte. A `pvmax` of 256 and a `freq` of 65536 do not fit the
    // record's byte and 16-bit field, so each is reported.
    o.pvmin = 255;
    o.pvmax = 256;
    o.freq = 65536;
    list->validate(v);
    EXPECT_EQ(texts_of(v), (strings {"PVmax out of bounds", "Freq out of bounds"}));
    // The message points at the output itself, not at its group or the list.
    EXPECT_EQ(v.messages[0].object, &o);
}

TEST_F(discrete_output_test, verify_against_a_changed_device_record)
{
    // Each output gets a different type, flags, state and values, so that flipping one bit changes
    // exactly one compared field.
    env.letter = 'S';
    for (std::size_t g = 0; g < 40; ++g)
        for (std::size_t i = 0; i < 10; ++i) {
            discrete_output& o = out(g, i);
            o.enabled = true;
            o.type = static_cast<std::uint32_t>((g + i) % 6);
            o.inv = i % 2 == 1;
            o.break_state = static_cast<std::uint32_t>(g % 3);
            o.pvmin = static_cast<std::uint32_t>(g);
            o.pvmax = static_cast<std::uint32_t>(100 + i);
            o.freq = static_cast<std::uint32_t>(500 + g * 10);
        }
    struct change {
        std::size_t offset;
        std::uint8_t mask;
        const char* channel;
        strings messages;
    };
    // Offsets are (group × 10 + item) × 12 + byte within the record. DO4.2 is group 3 item 1, so
    // its type is (3 + 1) % 6 = 4 and its pulse fields count. DO8.1 is group 7 item 0.
    const change changes[] = {
        {(0 * 10 + 1) * 12 + 0, 0x02, "DO1.2", {"Inv"}},
        {(3 * 10 + 1) * 12 + 1, 0x01, "DO4.2", {"PVmin"}},      // type 4: PWM
        {(3 * 10 + 1) * 12 + 5, 0x01, "DO4.2", {"Freq"}},
        {(5 * 10 + 2) * 12 + 0, 0x08, "DO6.3", {"Break state"}},
        {(7 * 10 + 0) * 12 + 0, 0x80, "DO8.1", {"Arch"}},
    };
    for (const change& c : changes) {
        memory_protocol p;
        list->write(p);
        // The flipped bit is applied at base 14256, the area's start in this environment.
        p.memory[14256 + c.offset] ^= c.mask;
        discrete_output_groups device;
        device.read(p);
        // The device list read from the changed memory is registered as the DO reference, so
        // `verify` compares the list against it and reports exactly the one flipped field.
        env.references[channel_type_definition::do_] = &device;
        validator v;
        list->verify(v, p);
        ASSERT_EQ(texts_of(v), c.messages) << c.channel;
        EXPECT_EQ(v.messages[0].object->id_text(), c.channel);
    }
}

TEST_F(discrete_output_test, full_list_through_a_project_file)
{
    // The values vary with the group and item numbers so that every saved field differs between
    // outputs, and each output saves two formulas, break settings and memory settings.
    for (std::size_t g = 0; g < 40; ++g) {
        list->item(g).caption = "DO group " + std::to_string(g);
        for (std::size_t i = 0; i < 10; ++i) {
            discrete_output& o = out(g, i);
            o.enabled = (g + i) % 2 == 0;
            o.type = static_cast<std::uint32_t>((g * 10 + i) % 6);
            o.inv = i % 3 == 0;
            o.pvmin = static_cast<std::uint32_t>(i);
            o.pvmax = static_cast<std::uint32_t>(200 + i);
            o.freq = static_cast<std::uint32_t>(g * 100);
            o.fml.set_str(i % 2 ? "AND(~AI1.2HH; DI3.4)" : "OR(DO" + std::to_string(g + 1) + ".1)");
            o.is_dsc_reg = g % 2 == 0;
            o.off_priority = i % 4 == 0;
            if (i % 3 == 0)
                o.off_fml.set_str("OR(DI1.1L; AO2.3)");
            o.use_phys = i % 5 == 0;
            o.force_off = static_cast<float>(i) / 3.0f;
            o.break_type = static_cast<std::uint32_t>(i % 2);
            o.is_clear_confirm = g % 4 != 0;
            o.break_chan = cnumber(80 + static_cast<std::uint32_t>(g), static_cast<std::uint32_t>(i));
            o.is_continues_break = i == 3;
            o.break_up_len = 0.1f * static_cast<float>(g);
            o.break_down_len = 2.75f;
            o.has_init_value = i % 2 == 0;
            o.init_value = i % 4 == 0;
            o.is_hand = g % 5 == 0;
            o.break_state = static_cast<std::uint32_t>(i % 3);
            o.is_mem = i % 2 == 1;
            o.mem_cell = static_cast<std::uint32_t>(g * 10 + i);
            o.mem_reset = cnumber(80 + static_cast<std::uint32_t>(39 - g), 9);
            o.del_on = 1.25f;
        }
    }
    s11n::storage node;
    node.name() = "doutputs";
    list->save(node);
    discrete_output_groups back;
    // The saved tree goes out as XML and is read back before it is loaded.
    back.load(through_xml(node));
    // The loaded list is verified against the original, with itself as the reference list, and
    // must find no difference.
    EXPECT_TRUE(back.verify(nullptr, *list, &back));
    EXPECT_EQ(back.item(5).item(3).off_fml.str(), "OR(DI1.1L; AO2.3)");
    EXPECT_EQ(back.item(12).item(4).mem_reset, cnumber(80 + 27, 9));
    s11n::storage again;
    again.name() = "doutputs";
    back.save(again);
    // Saving the loaded list again must produce the same XML text, so loading loses nothing that
    // saving writes.
    std::ostringstream a, b;
    s11n::xml::write(a, node);
    s11n::xml::write(b, again);
    EXPECT_EQ(a.str(), b.str());
}

// Answers "Light" in the context of the output tables, and nothing else.
TEST(discrete_output_tables, break_type_captions_follow_the_language_in_use)
{
    int argc = 1;
    char name[] = "test_channels";
    char* argv[] = {name, nullptr};
    // The application object exists so that a translator can be installed below.
    QCoreApplication app(argc, argv);
    const tagged_enum<out_break_type_definition> light;
    // `caption` is held by reference, so the later checks show that the same stored string changes
    // when the language changes.
    const std::string& caption = light.caption();
    EXPECT_EQ(caption, "Light");
    test::table_translator tr;
    // The translator maps "Light" to another text only in the "doutput" context.
    tr.texts[{"doutput", "Light"}] = QString::fromUtf8("\xD0\xA1\xD0\xB2\xD0\xB5\xD1\x82");
    app.installTranslator(&tr);
    EXPECT_EQ(light.caption(), "\xD0\xA1\xD0\xB2\xD0\xB5\xD1\x82");
    EXPECT_EQ(caption, "\xD0\xA1\xD0\xB2\xD0\xB5\xD1\x82"); // the same row, updated
    EXPECT_EQ(light.key(), "light");
    // After removal, captions go back to the untranslated text.
    app.removeTranslator(&tr);
    EXPECT_EQ(tagged_enum<out_break_type_definition>::caption(1), "Sound");
    EXPECT_EQ(light.caption(), "Light");
    // A raw value outside the table falls back to 0, while an unknown key in `find_key` throws
    // `std::out_of_range`.
    EXPECT_EQ(tagged_enum<out_break_type_definition>(7).value(), 0u);
    EXPECT_THROW(tagged_enum<out_break_type_definition>::find_key("loud"), std::out_of_range);
}

} // namespace
