// Plain and communication modules: project-file form, configuration bytes and comparison.
#include "zelta7/devices/module.h"
#include "zelta7/devices/modules.h"
#include "zelta7/devices/qxc_module.h"

#include "common/s11n.h"
#include "common/validator.h"
#include "zelta7/channels/channel_type_definition.h"

#include "support/validator_texts.h"

#include "module_test_support.h"

#include <gtest/gtest.h>

#include <stdexcept>

using test::texts_of;

namespace {

using ct = channel_type_definition;
using bytes = std::vector<std::uint8_t>;

} // namespace

TEST(module, new_module_and_group_slots)
{
    // A new module has address, modification and status all 0.
    module m;
    EXPECT_EQ(0u, m.address);
    EXPECT_EQ(0u, m.modif.value());
    EXPECT_EQ(0u, m.status);
    // group() returns empty for channel types 0 to 6 and for a type far out of range, without
    // throwing.
    for (std::uint32_t t = 0; t < 7; ++t)
        EXPECT_EQ("", m.group(t));
    EXPECT_EQ("", m.group(100));
    m.modif = 273u;
    m.set_group(ct::di, "DI1");
    m.set_group(ct::ai, "AI1"); // not the modification's channel type
    // ct::err and an unknown type are ignored as well.
    m.set_group(ct::err, "X");
    m.set_group(1000, "X");
    EXPECT_EQ("DI1", m.group(ct::di));
    EXPECT_EQ("", m.group(ct::ai));
    EXPECT_EQ("", m.group(ct::err));
    // The display name is built from the address.
    EXPECT_EQ("Module 0", m.display_name());
    // A plain module has no configuration bytes and accepts an empty one, unlike a qxc_module.
    EXPECT_TRUE(m.get_config().empty());
    EXPECT_NO_THROW(m.set_config({}));
}

TEST(module, plain_module_keeps_only_the_name_of_its_channel_type)
{
    // The file form writes modif in hexadecimal: "111" loads as 273 (0x111) and is saved back as
    // "111".
    s11n::storage node;
    node.put("address", std::uint32_t(5));
    node.put("modif", "111");
    s11n::storage& groups = node.add_child("groups");
    groups.put("ai", "AI3");
    groups.put("di", "DI2");

    module m;
    // Loading resets status to 0 and copies modif into status_modif.
    m.status = 7;
    m.load(node);
    EXPECT_EQ(5u, m.address);
    EXPECT_EQ(273u, m.modif.value());
    EXPECT_EQ(273u, m.status_modif.value());
    EXPECT_EQ(0u, m.status);
    // Of the two group entries only di survives, because the other group is not 273's channel
    // type.
    EXPECT_EQ("DI2", m.group(ct::di));
    EXPECT_EQ("", m.group(ct::ai));

    s11n::storage saved;
    m.save(saved);
    // Saved children come in the order address, modif, groups, and groups holds only the name that
    // was kept.
    ASSERT_EQ(3u, saved.size());
    auto it = saved.begin();
    EXPECT_EQ("address", it->name());
    EXPECT_EQ("5", it->value());
    EXPECT_EQ("modif", (++it)->name());
    EXPECT_EQ("111", it->value());
    EXPECT_EQ("groups", (++it)->name());
    ASSERT_EQ(1u, it->size());
    EXPECT_EQ("di", it->begin()->name());
    EXPECT_EQ("DI2", it->begin()->value());
}

TEST(module, plain_module_without_names_saves_empty_groups_and_needs_them_to_load)
{
    module m;
    m.modif = 337u;
    s11n::storage saved;
    m.save(saved);
    // groups is written even when empty, because load requires it: a node without it throws
    // load_error, and so does an unknown modif.
    EXPECT_EQ(0u, saved.get_child("groups").size());

    s11n::storage bad;
    bad.put("address", std::uint32_t(2));
    bad.put("modif", "151");
    EXPECT_THROW(m.load(bad), unit::load_error);

    s11n::storage unknown;
    unknown.put("modif", "123456");
    unknown.add_child("groups");
    EXPECT_THROW(m.load(unknown), unit::load_error);
}

TEST(qxc_module, defaults)
{
    // A default qxc_module is a 1169 with four slots equal to a default rvm_module.
    qxc_module q;
    EXPECT_EQ(1169u, q.modif.value());
    EXPECT_EQ(1169u, q.status_modif.value());
    EXPECT_EQ(4u, q.size());
    for (const rvm_module& slot : q)
        EXPECT_EQ(rvm_module(), slot);
    // Each of the four 1074 ports starts as zelbus with bus device kind 0, baud index 4 and a 0.3
    // s time-out.
    for (std::size_t p = 0; p < 4; ++p) {
        EXPECT_FLOAT_EQ(0.3f, q.qx320.timeouts[p]);
        EXPECT_EQ(1u, q.qx320.protocol_types[p].value());
        EXPECT_EQ(0u, q.qx320.bus_dev_types[p].value());
        EXPECT_EQ(4u, q.qx320.params[p].baud.value());
    }
    EXPECT_EQ(1u, q.qx310.protocol_types[1].value());
    // These 1089 interface defaults are what survive unpack_qx410_net for the fields its record
    // lacks.
    EXPECT_EQ(1u, q.qx410.net.addr);
    EXPECT_EQ("192.168.0.220", q.qx410.net.hostname.to_string());
    EXPECT_EQ("192.168.0.1", q.qx410.net.gateway.to_string());
    EXPECT_EQ("255.255.255.0", q.qx410.net.netmask.to_string());
    EXPECT_EQ(mac_address {}, q.qx410.net.mac);
    EXPECT_FALSE(q.qx410.net.not_use_gate);
}

TEST(qxc_module, ethernet_link_keeps_its_interface_in_the_file)
{
    qxc_module q = make_qxc(1089);
    q.qx410.names[4] = "DO1";
    q.qx410.net.hostname = boost::asio::ip::make_address_v4("10.0.0.7");
    q.qx410.net.not_use_gate = true;
    s11n::storage node;
    // The interface is saved under qx410/net, with addresses as dotted text.
    q.save(node);
    const s11n::storage& qx = node.get_child("qx410");
    EXPECT_EQ("10.0.0.7", qx.get_child("net").get_child("hostname").value());

    qxc_module back = make_qxc(1089);
    back.load(node);
    // A reload compares equal to the saved module, interface included.
    EXPECT_TRUE(q.compare(nullptr, back));
    EXPECT_EQ("DO1", back.qx410.names[4]);
    EXPECT_TRUE(back.qx410.net.not_use_gate);

    // "net" is optional: the interface stays as it was.
    s11n::storage without = node;
    without.get_child("qx410").remove_child("net");
    qxc_module kept = make_qxc(1089);
    kept.load(without);
    EXPECT_EQ("192.168.0.220", kept.qx410.net.hostname.to_string());

    // A malformed gateway address makes the whole load throw load_error.
    s11n::storage bad = node;
    bad.get_child("qx410").get_child("net").get_child("gateway").set_value("1.2.3");
    EXPECT_THROW(kept.load(bad), unit::load_error);
}

TEST(qxc_module, rvm_ports_and_config_byte)
{
    qxc_module q = make_qxc(1169);
    q.at(2).type = rvm_module_definition::in8;
    q.at(2).names = { "AI5", "AI6" };
    q.at(3).type = rvm_module_definition::in16;
    q.at(3).names = { "AI7", "AI8" };
    // 0x90 is slot 2's kind 1 at bits 4-5 plus slot 3's kind 2 at bits 6-7.
    EXPECT_EQ(bytes { 0x90 }, q.get_config());
    // port_name(i) reads slot i/2, name i%2, only as far as that slot's kind carries names. Slot 0
    // has kind 0 and so no names, and index 8 lies past the four slots.
    EXPECT_EQ("AI5", q.port_name(4));
    EXPECT_EQ("", q.port_name(5)); // in8 carries one group
    EXPECT_EQ("AI7", q.port_name(6));
    EXPECT_EQ("AI8", q.port_name(7));
    EXPECT_EQ("", q.port_name(0));
    EXPECT_EQ("", q.port_name(8));
    // The text is slot+1 and name+1, so index 7 gives "4.2".
    EXPECT_EQ("1.1", rvm_address_text(0));
    EXPECT_EQ("1.2", rvm_address_text(1));
    EXPECT_EQ("4.2", rvm_address_text(7));

    // 3 is no sub-module kind; the names stay.
    q.set_config({ 0xE4 });
    EXPECT_EQ(0u, q.at(0).type.value());
    EXPECT_EQ(1u, q.at(1).type.value());
    EXPECT_EQ(2u, q.at(2).type.value());
    EXPECT_EQ(0u, q.at(3).type.value());
    EXPECT_EQ("AI7", q.at(3).names[0]);
}

TEST(qxc_module, set_config_refuses_no_bytes_and_changes_nothing)
{
    qxc_module q = make_qxc(1169);
    q.at(0).type = rvm_module_definition::in16;
    // The empty vector is refused before anything is applied, so slot 0 keeps in16.
    EXPECT_THROW(q.set_config({}), module::invalid_config);
    EXPECT_EQ(2u, q.at(0).type.value());
    try {
        // The same call again, this time to check the message text.
        q.set_config({});
    } catch (const module::invalid_config& e) {
        EXPECT_STREQ("Invalid module configuration", e.what());
    }
}

TEST(qxc_module, qx310_config_bytes)
{
    qxc_module q = make_qxc(1073);
    q.qx310.names[0] = "DI1";
    q.qx310.names[2] = "AI2";
    q.qx310.names[8 + 7] = "AO40";
    q.qx310.names[8 + 1] = "DO3";
    q.qx310.protocol_types[1] = protocol_type_definition::modbus;
    q.qx310.params[1].baud = protocol_baud(6);
    q.qx310.params[1].parity = protocol_parity(2);
    q.qx310.params[1].stopbits = protocol_stopbits(1);
    q.qx310.bus_dev_types[0] = qx_bus_dev_type_definition::controllers;
    q.qx310.params[0].stopbits = protocol_stopbits(1);

    // The configuration has four bytes per port. They are the mode byte, the name count with the
    // bus device kind in bit 7, and a two-byte kinds word for the port's eight names, low byte
    // first. Port 0 has two names and kind 1, giving 0x80|2.
    const bytes c = q.get_config();
    ASSERT_EQ(8u, c.size());
    // Port 0: zelbus, 38400, no parity, two stop bits (bit 7 is the stop bits here).
    EXPECT_EQ(0x80 | 4 << 1, c[0]);
    EXPECT_EQ(0x80 | 2, c[1]);
    EXPECT_EQ(0x10, c[2]); // DI1 kind 0 at bits 0-1, AI2 kind 1 at bits 4-5
    EXPECT_EQ(0x00, c[3]);
    // Port 1: Modbus, 115200, odd, two stop bits; DO3 kind 2 at bits 2-3, AO40 kind 3 at 14-15.
    EXPECT_EQ(1 | 6 << 1 | 2 << 5 | 0x80, c[4]);
    EXPECT_EQ(2, c[5]);
    EXPECT_EQ(0x08, c[6]);
    EXPECT_EQ(0xC0, c[7]);

    // Applied back into a fresh module: line settings and bus device kinds, names untouched.
    qxc_module r = make_qxc(1073);
    r.qx310.params[0].byteorder = protocol_byteorder(1);
    // set_config leaves the names and byte order alone, since the bytes carry neither.
    r.set_config(c);
    EXPECT_EQ(1u, r.qx310.protocol_types[0].value());
    EXPECT_EQ(2u, r.qx310.protocol_types[1].value());
    EXPECT_EQ(1u, r.qx310.bus_dev_types[0].value());
    EXPECT_EQ(0u, r.qx310.bus_dev_types[1].value());
    EXPECT_EQ(6u, r.qx310.params[1].baud.value());
    EXPECT_EQ(2u, r.qx310.params[1].parity.value());
    EXPECT_EQ(1u, r.qx310.params[1].stopbits.value());
    EXPECT_EQ(1u, r.qx310.params[0].byteorder.value());
    EXPECT_EQ("", r.qx310.names[0]);
}

TEST(qxc_module, qx310_set_config_bounds)
{
    // Bits 1-4 of 15 name no baud: the first row, 2400.
    qxc_module q = make_qxc(1073);
    // Byte 4's bit 0 makes port 1 Modbus, and byte 5's bit 7 sets its bus device kind.
    q.set_config({ 15 << 1, 0, 0, 0, 0x01, 0x80 });
    EXPECT_EQ(0u, q.qx310.params[0].baud.value());
    EXPECT_EQ(2u, q.qx310.protocol_types[1].value());
    EXPECT_EQ(1u, q.qx310.bus_dev_types[1].value());

    // A record that announces fewer bytes than two ports: only what is there is applied.
    qxc_module r = make_qxc(1073);
    r.qx310.protocol_types[1] = protocol_type_definition::modbus;
    r.qx310.bus_dev_types[1] = qx_bus_dev_type_definition::controllers;
    // Byte 0's bit 0 makes port 0 Modbus. Port 1 has no bytes here and keeps its protocol and
    // kind.
    r.set_config({ 0x01 });
    EXPECT_EQ(2u, r.qx310.protocol_types[0].value());
    EXPECT_EQ(0u, r.qx310.bus_dev_types[0].value());
    EXPECT_EQ(2u, r.qx310.protocol_types[1].value());
    EXPECT_EQ(1u, r.qx310.bus_dev_types[1].value());
    r.set_config({ 0, 0x80, 0, 0, 0 });
    EXPECT_EQ(1u, r.qx310.bus_dev_types[0].value());
    EXPECT_EQ(1u, r.qx310.protocol_types[1].value()); // byte 4 is there
    EXPECT_EQ(1u, r.qx310.bus_dev_types[1].value());  // byte 5 is not
}

TEST(qxc_module, qx320_config_counts_and_compacted_kinds)
{
    qxc_module q = make_qxc(1074);
    // 20 names: port 0 five, port 1 none, port 2 eight, port 3 seven; only the first 16
    // go into the kinds word.
    const char* kinds_by_name[] = { "DI", "AI", "DO", "AO" };
    int n = 0;
    const int per_port[] = { 5, 0, 8, 7 };
    for (int p = 0; p < 4; ++p)
        for (int j = 0; j < per_port[p]; ++j, ++n)
            q.qx320.names[16 * p + 2 * j] = std::string(kinds_by_name[n % 4]) + std::to_string(n + 1);
    const bytes c = q.get_config();
    ASSERT_EQ(8u, c.size());
    // Bytes 0-3 are the name counts per port. Bytes 4-7 are the kinds word of the names packed in
    // port order, low byte first, and only the first 16 names fit.
    EXPECT_EQ((bytes { 5, 0, 8, 7 }), bytes(c.begin(), c.begin() + 4));
    std::uint32_t word = 0;
    // The k-th packed name has kind k%4, since the names were numbered in packing order.
    for (int k = 0; k < 16; ++k)
        word |= std::uint32_t(k % 4) << (2 * k);
    EXPECT_EQ(word & 0xFF, c[4]);
    EXPECT_EQ(word >> 8 & 0xFF, c[5]);
    EXPECT_EQ(word >> 16 & 0xFF, c[6]);
    EXPECT_EQ(word >> 24 & 0xFF, c[7]);
    EXPECT_EQ(16u, q.compacted_port_names().size());
    EXPECT_EQ("DI1", q.compacted_port_names().front());

    // Other bytes change nothing of a 1074.
    qxc_module copy = q;
    q.set_config({ 0xFF, 0xFF });
    // The compare confirms that nothing in the 1074 changed.
    EXPECT_TRUE(copy.compare(nullptr, q));
}

TEST(qxc_module, qx410_config_and_group_kinds)
{
    qxc_module q = make_qxc(1089);
    q.qx410.names[0] = "AO1";
    q.qx410.names[15] = "DO2";
    q.qx410.names[3] = "DI1.5";          // a channel, not a group: its kind still counts
    q.qx410.names[4] = "DI99999999999";  // too long for a number: kind 0
    q.qx410.names[5] = "REG1";
    // c[0] is the count of non-empty names, 5. The next four bytes hold 2-bit kinds with name 0 at
    // bits 0-1. AO1's kind 3 gives c[1] = 0x03, and DO2 at index 15 has kind 2 at bits 30-31,
    // giving c[4] = 0x80. REG1 and the overlong name add kind 0.
    const bytes c = q.get_config();
    ASSERT_EQ(5u, c.size());
    EXPECT_EQ(5, c[0]);
    EXPECT_EQ(0x03, c[1]);
    EXPECT_EQ(0x00, c[2]);
    EXPECT_EQ(0x00, c[3]);
    EXPECT_EQ(0x80, c[4]);

    // A DI, AI, DO or AO prefix in any case gives kind 0, 1, 2 or 3 when followed by a number from
    // 1 to 40. A channel suffix is allowed, and anything else gives 0.
    EXPECT_EQ(0u, group_kind("DI40"));
    EXPECT_EQ(1u, group_kind("ai1"));
    EXPECT_EQ(2u, group_kind("DO7"));
    EXPECT_EQ(3u, group_kind("AO40.8"));
    EXPECT_EQ(0u, group_kind("AO41"));
    EXPECT_EQ(0u, group_kind(""));
    EXPECT_EQ(0u, group_kind("DI99999999999"));
    // A 1041 has no configuration bytes.
    EXPECT_TRUE(make_qxc(1041).get_config().empty());
}

TEST(qxc_module, port_name_tables)
{
    std::array<std::string, 64> table;
    std::array<std::string, 16> block;
    for (int i = 0; i < 16; ++i)
        block[i] = "DI" + std::to_string(i + 1);
    // Block 2 occupies table[32] to table[47], and index 4 lies past the four blocks.
    set_port_groups16(table, 2, block);
    EXPECT_EQ("DI1", table[32]);
    EXPECT_EQ(block, port_groups16(table, 2));
    EXPECT_EQ("", port_groups16(table, 3)[0]);
    EXPECT_THROW(port_groups16(table, 4), std::out_of_range);
    EXPECT_THROW(set_port_groups16(table, 4, block), std::out_of_range);
    // Half 1 of the block is block[8] to block[15].
    const std::array<std::string, 8> upper = port_groups8(block, 1);
    EXPECT_EQ("DI9", upper[0]);
    EXPECT_EQ("DI16", upper[7]);
    EXPECT_THROW(port_groups8(block, 2), std::out_of_range);
}

TEST(qxc_module, bound_group_names_of_each_kind)
{
    module plain;
    plain.modif = module_modif(530);
    // A 530 binds a do_ group, and with none set the list is empty.
    EXPECT_TRUE(module_group_names(plain).empty());
    plain.set_group(channel_type_definition::do_, "DO3");
    EXPECT_EQ(module_group_names(plain), (std::vector<std::string> { "DO3" }));

    qxc_module q;
    q.qx310.names[9] = "DI1";
    q.qx320.names[63] = "AI7";
    q.qx410.names[0] = "AO2";
    q.at(3).type = rvm_module_type(rvm_module_definition::in8);
    q.at(3).names = { "AI9", "AI10" };
    q.at(1).names = { "AI11", "" };
    // Changing q.modif decides which part of the same qxc_module is read, and names in the other
    // parts are ignored. Slot 1 names AI11 but has kind 0, so it contributes nothing.
    const struct {
        std::uint32_t type;
        std::vector<std::string> names;
    } cases[] = {
        { device_code::qx310, { "DI1" } },
        // Also a name past the sixteen its device record carries.
        { device_code::qx320, { "AI7" } },
        { device_code::qx410, { "AO2" } },
        // As far as each slot's kind carries groups.
        { device_code::comm_module, { "AI9" } },
    };
    for (const auto& c : cases) {
        q.modif = module_modif(c.type);
        EXPECT_EQ(module_group_names(q), c.names) << c.type;
    }
}

TEST(qxc_module, load_reads_only_the_part_of_the_file_type)
{
    s11n::storage node;
    // Only the low byte of 0x105, which is 5, is kept.
    node.put("address", std::uint32_t(0x105)); // kept to 8 bits
    node.put("modif", "432");                   // 1074
    s11n::storage& n = node.add_child("qx320");
    // "groups2" fills port 1, from names[16] on in order, so the group lists are numbered from 1.
    for (int i = 0; i < 3; ++i)
        n.put("groups2", "DO" + std::to_string(i + 1));
    // "1,5" reads as 1.5. List entries apply to the ports in order, and a shorter list leaves the
    // later ports as they were.
    n.put("timeouts", "1,5");
    n.put("timeouts", "2.5");
    n.put("timeouts", "0.7");
    // A single protocol_types entry changes only port 0. "9600" becomes baud index 2.
    n.put("protocol_types", "MODBUS");
    n.put("bus_dev_types", "controllers");
    s11n::storage& params = n.add_child("params");
    params.put("baud", "9600");

    qxc_module q = make_qxc(1169); // made as 1169: keeps its type, reads the 1074 part
    q.at(1).type = rvm_module_definition::in8;
    q.qx320.timeouts[3] = 9.0f;
    q.load(node);
    EXPECT_EQ(5u, q.address);
    EXPECT_EQ(1169u, q.modif.value());
    EXPECT_EQ(0u, q.at(1).type.value()); // slots reset on every load
    EXPECT_EQ("DO1", q.qx320.names[16]);
    EXPECT_EQ("DO3", q.qx320.names[18]);
    EXPECT_EQ("", q.qx320.names[19]);
    EXPECT_FLOAT_EQ(1.5f, q.qx320.timeouts[0]);
    EXPECT_FLOAT_EQ(2.5f, q.qx320.timeouts[1]);
    EXPECT_FLOAT_EQ(0.7f, q.qx320.timeouts[2]);
    EXPECT_FLOAT_EQ(9.0f, q.qx320.timeouts[3]); // no fourth entry: kept
    EXPECT_EQ(2u, q.qx320.protocol_types[0].value());
    EXPECT_EQ(1u, q.qx320.protocol_types[1].value());
    EXPECT_EQ(1u, q.qx320.bus_dev_types[0].value());
    EXPECT_EQ(2u, q.qx320.params[0].baud.value());

    // An unknown protocol name makes the load throw load_error.
    s11n::storage bad = node;
    bad.get_child("qx320").put("protocol_types", "nonsense");
    bad.get_child("qx320").put("protocol_types", "nonsense");
    EXPECT_THROW(q.load(bad), unit::load_error);
}

TEST(qxc_module, save_writes_the_part_of_its_type)
{
    qxc_module q = make_qxc(1169);
    q.at(0).type = rvm_module_definition::in16;
    q.at(0).names = { "AI1", "AI2" };
    s11n::storage node;
    q.save(node);
    std::vector<std::string> names;
    for (const s11n::storage& c : node)
        names.push_back(c.name());
    // A 1169 saves address, modif and one rvm child per slot. The first rvm child has three
    // children: its type and its two names.
    EXPECT_EQ((std::vector<std::string> { "address", "modif", "rvm", "rvm", "rvm", "rvm" }), names);
    const s11n::storage& rvm = *std::next(node.begin(), 2);
    EXPECT_EQ("in16", rvm.get_child("type").value());
    EXPECT_EQ(3u, rvm.size());

    qxc_module t = make_qxc(1074);
    t.qx320.timeouts[0] = 0.3f;
    s11n::storage tn;
    t.save(tn);
    const s11n::storage& qx = tn.get_child("qx320");
    // The 1074 part holds 64 name entries plus four entries for each of four per-port settings.
    EXPECT_EQ(64u + 4 * 4, qx.size());
    EXPECT_FLOAT_EQ(0.3f, std::stof(qx.get_child("timeouts").value()));
    EXPECT_FALSE(tn.begin()->name().empty());

    qxc_module other = make_qxc(1041); // a link module without settings of its own
    s11n::storage on;
    other.save(on);
    // A 1041 saves only address and modif.
    EXPECT_EQ(2u, on.size());
}

// The device keeps a 1074 port's names packed at the port's start: within a port only the
// order of the names counts, across ports the port does.
TEST(qxc_module, a_1074_compares_its_port_names_as_the_device_holds_them)
{
    // The project holds DO20 and then DI2, both in port 1.
    qxc_module project = make_qxc(1074);
    project.qx320.names[17] = "DO20";
    project.qx320.names[19] = "DI2";
    struct placement {
        std::size_t first;
        std::size_t second;
        bool equal;
    };
    // {16,17} and {20,31} keep both names in port 1 in the same order. {17,16} swaps the order,
    // {17,33} moves DI2 to port 2, and {1,19} moves DO20 to port 0.
    const placement cases[] = { { 16, 17, true }, { 20, 31, true }, { 17, 16, false }, { 17, 33, false },
                                { 1, 19, false } };
    for (const placement& c : cases) {
        qxc_module device = make_qxc(1074);
        device.qx320.names[c.first] = "DO20";
        device.qx320.names[c.second] = "DI2";
        validator v;
        // The text carries the project's address 3 and the 1074's link name.
        EXPECT_EQ(c.equal, project.compare(&v, device)) << c.first << " " << c.second;
        EXPECT_EQ(c.equal ? std::vector<std::string> {} : std::vector<std::string> { "Module 3: Link27" },
                  texts_of(v));
        // Without a report (equality of two configurations) a moved name is still a change.
        EXPECT_FALSE(project.compare(nullptr, device)) << c.first << " " << c.second;
    }
}

TEST(qxc_module, comparison_records_one_text_per_aspect)
{
    struct tweak {
        std::uint32_t type;
        void (*change)(qxc_module&);
        bool equal;
        const char* text;
    };
    // Each case changes one aspect of a copy and expects either equality with an empty report or
    // exactly one text. A zelbus port's baud is not compared, time-outs allow a small tolerance,
    // and a 1169 ignores its qx310 names.
    const tweak cases[] = {
        { 1073, [](qxc_module& q) { q.qx310.names[3] = "DI1"; }, false, "Module 3: Link17" },
        { 1073, [](qxc_module& q) { q.qx310.params[0].baud = protocol_baud(1); }, true, "" },
        { 1073, [](qxc_module& q) { q.qx310.bus_dev_types[0] = 1u; }, false, "Module 3: Link17" },
        { 1073,
          [](qxc_module& q) {
              q.qx310.protocol_types[1] = 2u;
          },
          false, "Module 3: Link17" },
        { 1074, [](qxc_module& q) { q.qx320.timeouts[2] = 0.300001f; }, true, "" },
        { 1074, [](qxc_module& q) { q.qx320.timeouts[2] = 0.31f; }, false, "Module 3: Link27" },
        { 1074, [](qxc_module& q) { q.qx320.names[63] = "AO1"; }, false, "Module 3: Link27" },
        { 1089, [](qxc_module& q) { q.qx410.names[0] = "AO1"; }, false, "Module 3: Link18" },
        // The interface's own differences are not recorded, only that the module differs.
        { 1089,
          [](qxc_module& q) { q.qx410.net.gateway = boost::asio::ip::make_address_v4("192.168.0.2"); },
          false, "Module 3: Link18" },
        { 1089, [](qxc_module& q) { q.qx410.net.addr = 9; }, false, "Module 3: Link18" },
        { 1169, [](qxc_module& q) { q.at(3).type = 1u; }, false, "Module 3: Link 60" },
        { 1169, [](qxc_module& q) { q.qx310.names[0] = "DI1"; }, true, "" },
        { 1169, [](qxc_module& q) { q.address = 4; }, false, "Module 3: Address" },
    };
    for (const tweak& c : cases) {
        // make_qxc gives address 3 here, the number in every text.
        const qxc_module project = make_qxc(c.type);
        qxc_module device = project;
        c.change(device);
        validator v;
        EXPECT_EQ(c.equal, project.compare(&v, device)) << c.text;
        if (c.equal)
            EXPECT_TRUE(v.empty()) << c.type;
        else
            EXPECT_EQ(std::vector<std::string> { c.text }, texts_of(v)) << c.type;
    }

    // A Modbus port is compared by its line settings instead of its bus device kind.
    qxc_module project = make_qxc(1073);
    project.qx310.protocol_types[0] = 2u;
    qxc_module device = project;
    device.qx310.bus_dev_types[0] = 1u;
    EXPECT_TRUE(project.compare(nullptr, device));
    // On a Modbus port the byte order counts.
    device.qx310.params[0].byteorder = protocol_byteorder(1);
    EXPECT_FALSE(project.compare(nullptr, device));
    // The operators agree with compare.
    EXPECT_TRUE(project != device);
    EXPECT_TRUE(project == project);
}

TEST(module, comparison_of_plain_and_panel_modules)
{
    module a;
    a.modif = 273u;
    a.address = 7;
    a.set_group(ct::di, "DI1");
    module b = a;
    b.modif = 274u;
    b.set_group(ct::di, "DI2");
    validator v;
    // The differences are recorded one text each, modification first and then group names.
    EXPECT_FALSE(a.compare(&v, b));
    EXPECT_EQ((std::vector<std::string> { "Module 7: Modif", "Module 7: Group names" }), texts_of(v));
    EXPECT_TRUE(a == a);
    EXPECT_TRUE(a != b);

    module p;
    p.modif = 1553u;
    p.address = 42;
    module q = p;
    q.address = 43;
    validator w;
    EXPECT_FALSE(p.compare(&w, q));
    // A 1553 is reported as a panel: address 42 appears as "Panel 2".
    EXPECT_EQ(std::vector<std::string> { "Panel 2: Address" }, texts_of(w));
}
