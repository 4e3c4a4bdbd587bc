/*
 * Tests discrete_input and its 40 × 16 discrete_input_groups list: storage keys and loading, the
 * 8-byte device record, the record area's address in device memory, validation by letter,
 * comparison gating with and without a validator, verification against a device read of the area,
 * and a full save and load round trip. groups_test supplies list, other and env. di and od index
 * list and other by zero-based group and channel. Record byte 0 holds flags (enabled 0x01, arch
 * 0x02, break 0x04, contact 0x80), byte 1 holds bounce in tenths, and bytes 4 to 7 hold network
 * parameters when the group has a port.
 */
#include "test_support.h"

#include "common/s11n.h"
#include "common/validator.h"
#include "zelta7/channels/discrete_input.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

using namespace channels_test;
using strings = std::vector<std::string>;

namespace {

class discrete_input_test : public groups_test<discrete_input_groups> {
protected:
    discrete_input& di(std::size_t g, std::size_t i) { return list->item(g).item(i); }
    discrete_input& od(std::size_t g, std::size_t i) { return other->item(g).item(i); }
};

TEST_F(discrete_input_test, default_keys)
{
    s11n::storage node;
    di(0, 0).save(node);
    const strings keys = children_of(node);
    // Skips the first seven keys and checks the four that come last, with their default texts.
    EXPECT_EQ(strings(keys.begin() + 7, keys.end()),
              (strings {"contact=nr", "limit=", "break=0", "bounce=0"}));
    EXPECT_EQ(children_of(node.get_child("limit")), (strings {"enabled=0", "type=L", "value="}));
    // The regex captures the prefix, the group number and the channel number, in either letter
    // case.
    EXPECT_EQ(discrete_input::name_regex(), "([dD][iI])(\\d+)[.](\\d+)");
}

TEST_F(discrete_input_test, load)
{
    s11n::storage node;
    node.put("contact", "NZ", true);
    // Loading is expected to accept a comma as the decimal mark ("0,7" → 0.7) and to read enum
    // texts in any case.
    node.put("bounce", "0,7", true);
    s11n::storage& lim = node.add_child("limit");
    lim.put("enabled", true);
    lim.put("type", "ht", true);
    discrete_input& ch = di(0, 1);
    ch.break_ = true;
    ch.load(node);
    EXPECT_EQ(ch.contact.value(), contact_type_definition::nz);
    EXPECT_EQ(ch.bounce, 0.7f);
    EXPECT_TRUE(ch.break_); // absent: kept
    EXPECT_TRUE(ch.limit.enabled);
    EXPECT_EQ(ch.limit.type.value(), limit_definition::HT);

    s11n::storage bad;
    bad.put("contact", "open", true);
    try {
        ch.load(bad);
        ADD_FAILURE();
    } catch (const unit::load_error& e) {
        // A bad enum text raises load_error naming the channel, here di(0, 1), that is DI1.2.
        EXPECT_STREQ(e.what(), "DI1.2: load error. struct contact_type_definition: out_of_range");
    }
}

TEST_F(discrete_input_test, record_bytes)
{
    struct record_case {
        bool enabled, arch, brk;
        std::uint32_t contact;
        float bounce;
        std::uint8_t byte0, byte1;
    };
    // Byte 1 is bounce × 10, rounded, modulo 256: 12.34 → 123, 0.06 → 1, 0.04 → 0, 25.5 → 255,
    // 25.55 → 256 → 0, and 26.0 → 260 → 4.
    const record_case cases[] = {
        {true, false, true, 1, 0.5f, 0x85, 5},   {false, true, false, 0, 12.34f, 0x02, 123},
        {true, true, true, 1, 0.06f, 0x87, 1},   {false, false, false, 0, 0.04f, 0x00, 0},
        {false, false, false, 0, 25.5f, 0x00, 255}, {false, false, false, 0, 25.55f, 0x00, 0},
        {false, false, false, 0, 26.0f, 0x00, 4},
    };
    for (const record_case& c : cases) {
        discrete_input ch;
        ch.enabled = c.enabled;
        ch.arch = c.arch;
        ch.break_ = c.brk;
        ch.contact = c.contact;
        ch.bounce = c.bounce;
        std::array<std::uint8_t, 8> record {};
        ch.to_device(record.data());
        EXPECT_EQ(record, (std::array<std::uint8_t, 8> {c.byte0, c.byte1, 0, 0, 0, 0, 0, 0}))
            << c.bounce;
    }
    discrete_input ch;
    ch.limit.enabled = true;
    ch.set_descr("kept");
    const std::array<std::uint8_t, 8> record {0x80, 12, 0, 0, 0x55, 0x55, 0x55, 0x55};
    // Record byte 0 = 0x80 sets contact and clears enabled; byte 1 = 12 gives bounce 1.2. Fields
    // that are not in the record, such as limit and descr, are left alone.
    ch.from_device(record.data());
    EXPECT_FALSE(ch.enabled);
    EXPECT_EQ(ch.contact.value(), 1u);
    EXPECT_EQ(ch.bounce, 1.2f);
    EXPECT_TRUE(ch.limit.enabled);
    EXPECT_EQ(ch.descr, "kept");
    EXPECT_EQ(ch.net_par.dev_addr, 1u); // no port: the record's parameters are not read
}

TEST_F(discrete_input_test, network_parameters_in_the_record)
{
    // Gives group DI1 a port, so bytes 4 to 7 carry the network parameters.
    env.qx_ports["DI1"] = fake_environment::port(1073, 2, 0);
    discrete_input& ch = di(0, 0);
    ch.net_par.dev_addr = 7;
    ch.net_par.par_addr = 300;
    std::array<std::uint8_t, 8> record {};
    ch.to_device(record.data());
    // Byte 4 holds dev_addr and bytes 6 and 7 hold par_addr little-endian: 300 = 0x012C.
    EXPECT_EQ(record, (std::array<std::uint8_t, 8> {0, 0, 0, 0, 7, 0x02, 0x2C, 0x01}));
    discrete_input& back = di(0, 1);
    back.from_device(record.data());
    EXPECT_EQ(back.net_par.dev_addr, 7u); // the group's port carries every channel of it
    EXPECT_EQ(back.net_par.par_addr, 300u);
    env.qx_ports.clear();
    env.qx_ports["DI1"] = fake_environment::port(1073, 1, 1);
    record.fill(0);
    ch.to_device(record.data());
    // With this port, 300 is written as 299 (0x012B) and read back as 300.
    EXPECT_EQ(record[6], 0x2B); // zelbus: one lower
    di(0, 2).from_device(record.data());
    EXPECT_EQ(di(0, 2).net_par.par_addr, 300u);
}

TEST_F(discrete_input_test, list_area_and_addresses)
{
    // The area base depends only on the type code: 1544 for 801, and 1456 otherwise, including 0.
    for (std::uint32_t type : {785u, 801u, 0u}) {
        env.type_code = type;
        memory_protocol p;
        di(0, 0).enabled = true;
        di(39, 15).contact = 1;
        list->write(p);
        const std::uint32_t base = type == 801 ? 1544 : 1456;
        ASSERT_EQ(p.writes.size(), 1u);
        EXPECT_EQ(p.writes[0].address, base);
        // The whole list moves in one transfer of 40 × 16 × 8 = 5120 bytes.
        EXPECT_EQ(p.writes[0].size, 5120u);
        EXPECT_EQ(p.memory[base], 0x01);
        // DI40.16's record sits at (39 × 16 + 15) × 8 = 639 × 8; its contact is bit 0x80 of byte
        // 0.
        EXPECT_EQ(p.memory[base + 639 * 8], 0x80);

        discrete_input_groups back;
        back.read(p);
        ASSERT_EQ(p.reads.size(), 1u);
        EXPECT_EQ(p.reads[0].address, base);
        EXPECT_EQ(p.reads[0].size, 5120u);
        EXPECT_TRUE(back.item(0).item(0).enabled);
        EXPECT_EQ(back.item(39).item(15).contact.value(), 1u);
    }
    EXPECT_EQ(discrete_input_groups::address(801), 1544u);
    EXPECT_EQ(discrete_input_groups::address(785), 1456u);
}

TEST_F(discrete_input_test, validation)
{
    struct val_case {
        char letter;
        std::uint32_t type;
        bool limit_enabled;
        float bounce;
        strings messages;
    };
    // Letter B rejects HT and LT limits even when the limit is off, while C accepts HT. Bounce
    // 25.5, the largest value the record byte holds, passes and 25.55 fails; −0.1 still passes and
    // −0.2 fails.
    const val_case cases[] = {
        {'B', limit_definition::HT, false, 0, {"Not valid lim in this version"}},
        {'B', limit_definition::LT, true, 0, {"Not valid lim in this version"}},
        {'B', limit_definition::H, true, 0, {}},
        {'C', limit_definition::HT, true, 0, {}},
        {'S', limit_definition::L, false, 25.5f, {}},
        {'S', limit_definition::L, false, 25.55f, {"Bounce out of bounds"}},
        {'S', limit_definition::L, false, -0.1f, {}},
        {'S', limit_definition::L, false, -0.2f, {"Bounce out of bounds"}},
    };
    for (const val_case& c : cases) {
        env.letter = c.letter;
        discrete_input& ch = di(0, 0);
        ch.enabled = true;
        ch.limit.type = c.type;
        ch.limit.enabled = c.limit_enabled;
        ch.bounce = c.bounce;
        validator v;
        list->validate(v);
        EXPECT_EQ(texts_of(v), c.messages) << c.letter << " " << c.type << " " << c.bounce;
    }
}

TEST_F(discrete_input_test, comparison_gating)
{
    validator v;
    // Disabled on both sides: nothing under verification, everything in plain equality.
    od(0, 0).bounce = 1.0f;
    // With both sides disabled, a validator compares nothing, while a plain comparison still sees
    // the bounce difference.
    EXPECT_TRUE(di(0, 0).compare(&v, od(0, 0)));
    EXPECT_TRUE(v.empty());
    EXPECT_FALSE(di(0, 0).compare(nullptr, od(0, 0)));

    di(0, 0).enabled = od(0, 0).enabled = true;
    od(0, 0).contact = 1;
    od(0, 0).break_ = true;
    EXPECT_FALSE(di(0, 0).compare(&v, od(0, 0)));
    // Differences are reported in field order.
    EXPECT_EQ(texts_of(v), (strings {"Contact", "Break", "Bounce"}));

    // A node that names the group: the value comes over the network.
    env.node_groups = {"DI1"};
    v.clear();
    // When a node names the group, the values are not compared.
    EXPECT_TRUE(di(0, 0).compare(&v, od(0, 0)));
    env.node_groups.clear();
    // Each of these port settings counts as a network binding, so plain comparison ignores the
    // differences.
    for (auto set : {+[](fake_environment& e) { e.qx_ports["DI1"] = fake_environment::port(1073, 1, 1); },
                     +[](fake_environment& e) { e.qx_ports["DI1"] = fake_environment::port(1074, 2, 0); },
                     +[](fake_environment& e) { e.other_ports["DI1"] = fake_environment::port(1089, 0, 0); }}) {
        env.qx_ports.clear();
        env.other_ports.clear();
        set(env);
        EXPECT_TRUE(di(0, 0).compare(nullptr, od(0, 0)));
    }
    // A qx port to converters is no network binding.
    env.qx_ports.clear();
    env.other_ports.clear();
    env.qx_ports["DI1"] = fake_environment::port(1074, 1, 0);
    EXPECT_FALSE(di(0, 0).compare(nullptr, od(0, 0)));
    env.qx_ports.clear();

    // Limits: left out while verifying before debugging; delays only with an enabled limit.
    od(0, 0) = di(0, 0);
    od(0, 0).limit.enabled = true;
    od(0, 0).del_on = 2.0f;
    v.clear();
    EXPECT_FALSE(di(0, 0).compare(&v, od(0, 0)));
    // The limit difference is reported first, ahead of the delay difference.
    EXPECT_EQ(texts_of(v), (strings {"Limit"}));
    v.clear();
    v.debug_mode = true;
    // In debug mode the limit is skipped, and with this side's limit off the delays are skipped
    // too.
    EXPECT_TRUE(di(0, 0).compare(&v, od(0, 0)));
    v.debug_mode = false;
    di(0, 0).limit.enabled = true;
    EXPECT_FALSE(di(0, 0).compare(&v, od(0, 0)));
    // Once both limits are enabled, delays are compared, one at a time in these cases.
    EXPECT_EQ(texts_of(v), (strings {"Del on"}));
    od(0, 0).del_on = 0.0f;
    od(0, 0).del_off = 1.0f;
    v.clear();
    EXPECT_FALSE(di(0, 0).compare(&v, od(0, 0)));
    EXPECT_EQ(texts_of(v), (strings {"del off"}));

    // Enabled here, disabled there.
    od(0, 0) = di(0, 0);
    od(0, 0).enabled = false;
    v.clear();
    EXPECT_FALSE(di(0, 0).compare(&v, od(0, 0)));
    // An enabled mismatch is reported twice.
    EXPECT_EQ(texts_of(v), (strings {"Enabled", "Enabled"}));
}

TEST_F(discrete_input_test, verify_against_a_changed_device_record)
{
    for (std::size_t g = 0; g < 40; ++g)
        for (std::size_t i = 0; i < 16; ++i) {
            discrete_input& ch = di(g, i);
            // Varied values, so a flipped bit shows up as exactly one named difference.
            ch.enabled = (g + i) % 3 != 0;
            ch.contact = (g * i) % 2;
            ch.break_ = i % 5 == 0;
            ch.bounce = static_cast<float>((g + i) % 20) / 10.0f;
        }
    struct change {
        std::size_t offset; // byte in the area
        std::uint8_t mask;  // bits flipped
        const char* channel;
        strings messages;
    };
    // The device's area is the written one with the change's bits flipped.
    const auto verify_changed = [&](const change& c) {
        memory_protocol p;
        list->write(p);
        // Offsets are (group × 16 + channel) × 8 + byte, from the 1456 base used when the type
        // code is not 801.
        p.memory[1456 + c.offset] ^= c.mask;
        discrete_input_groups device;
        device.read(p);
        // Makes the device's list the reference that verify compares against.
        env.references[channel_type_definition::di] = &device;
        validator v;
        list->verify(v, p);
        return v;
    };
    const change changes[] = {
        {(1 * 16 + 1) * 8 + 0, 0x80, "DI2.2", {"Contact"}},
        {(3 * 16 + 2) * 8 + 0, 0x04, "DI4.3", {"Break"}},
        {(39 * 16 + 14) * 8 + 1, 0x01, "DI40.15", {"Bounce"}},
        {(2 * 16 + 0) * 8 + 0, 0x02, "DI3.1", {"Arch"}},
    };
    for (const change& c : changes) {
        const validator v = verify_changed(c);
        ASSERT_EQ(texts_of(v), c.messages) << c.channel;
        EXPECT_EQ(v.messages[0].object->id_text(), c.channel);
        // Verification messages carry field −1.
        EXPECT_EQ(v.messages[0].field, -1);
    }
    // A group on a Modbus port of a qx310: the parameters travel in the record and come back
    // through the port's protocol.
    env.qx_ports["DI5"] = fake_environment::port(1073, 2, 0);
    di(4, 3).net_par.dev_addr = 6;
    di(4, 3).net_par.par_addr = 0;
    // Bytes 4, 6 and 5 of DI5.4's record map to Dev addr, Par addr and Addr space.
    const change port_changes[] = {
        {(4 * 16 + 3) * 8 + 4, 0x01, "DI5.4", {"Dev addr"}},
        {(4 * 16 + 3) * 8 + 6, 0x10, "DI5.4", {"Par addr"}},
        {(4 * 16 + 3) * 8 + 5, 0x01, "DI5.4", {"Addr space"}},
    };
    for (const change& c : port_changes) {
        const validator v = verify_changed(c);
        ASSERT_EQ(texts_of(v), c.messages) << c.channel;
        EXPECT_EQ(v.messages[0].object->id_text(), c.channel);
    }
    env.qx_ports.clear();

    // Without a reference configuration there is nothing to compare with.
    env.references.clear();
    memory_protocol p;
    validator v;
    list->verify(v, p);
    // Without a reference, verify neither reports nor reads.
    EXPECT_TRUE(v.empty());
    EXPECT_TRUE(p.reads.empty());
}

TEST_F(discrete_input_test, full_list_through_a_project_file)
{
    for (std::size_t g = 0; g < 40; ++g) {
        // Odd groups get a non-ASCII caption, and descriptions include the XML special characters
        // <, >, & and " to test escaping.
        list->item(g).caption = g % 2 ? "Группа " + std::to_string(g) : std::string();
        for (std::size_t i = 0; i < 16; ++i) {
            discrete_input& ch = di(g, i);
            ch.enabled = (g + i) % 2 == 0;
            ch.set_descr("Input <" + std::to_string(i) + "> & \"x\"");
            ch.del_on = static_cast<float>(g) / 3.0f;
            ch.del_off = static_cast<float>(i) * 0.1f;
            ch.arch = i % 3 == 0;
            ch.psettings.name_eq = g % 3 != 0;
            ch.psettings.items[i % 8].enabled = true;
            ch.psettings.items[i % 8].set_caption("Cap " + std::to_string(g));
            ch.psettings.items[i % 8].alarm = i % 2 == 0;
            ch.psettings.items[i % 8].screen = "S" + std::to_string(i);
            ch.net_par.dev_addr = static_cast<std::uint32_t>(g + 1);
            ch.net_par.reverse_analog = static_cast<std::uint32_t>(i % 4);
            ch.contact = i % 2;
            ch.limit.enabled = i % 4 == 0;
            ch.limit.type = static_cast<std::uint32_t>(i % 6);
            ch.limit.value = "On";
            ch.break_ = g % 2 == 1;
            ch.bounce = static_cast<float>(i) / 7.0f;
        }
    }
    s11n::storage node;
    node.name() = "dinputs";
    list->save(node);
    discrete_input_groups back;
    back.load(through_xml(node));
    EXPECT_TRUE(back.verify(nullptr, *list, &back));
    // The reals went through their five-decimal text form.
    EXPECT_EQ(back.item(3).item(0).del_on, 1.0f);
    EXPECT_EQ(back.item(1).item(0).del_on, 0.33333f);
    s11n::storage again;
    again.name() = "dinputs";
    back.save(again);
    EXPECT_EQ(again.size(), node.size());
    std::ostringstream a, b;
    s11n::xml::write(a, node);
    s11n::xml::write(b, again);
    // A second save of the reloaded list must produce byte-identical XML, so one round trip
    // reaches a fixed point.
    EXPECT_EQ(a.str(), b.str());
}

} // namespace
