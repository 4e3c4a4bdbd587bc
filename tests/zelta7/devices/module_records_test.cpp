// The module records of the processor image and the group-link table.
#include "zelta7/devices/group_link_table.h"
#include "zelta7/devices/module_records.h"

#include "zelta7/channels/channel_group.h"
#include "zelta7/channels/channel_groups.h"
#include "zelta7/channels/channel_type_definition.h"
#include "zelta7/devices/module.h"
#include "zelta7/devices/qxc_module.h"

#include "support/inert_unit.h"

#include "module_test_support.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <stdexcept>

namespace {

using ct = channel_type_definition;
using bytes = std::vector<std::uint8_t>;

// Sets only the modification and address of the module. Every other field keeps its default.
module make_plain(std::uint32_t type, std::uint32_t address)
{
    module m;
    m.modif = type;
    m.address = address;
    return m;
}

// Each section of the table holds two bytes per group, so group index 2 starts four bytes into its
// section.
bytes entry(const group_link_table& t, std::uint32_t type, std::size_t index)
{
    const std::size_t at = group_link_section(type) + 2 * index;
    return { t[at], t[at + 1] };
}

// Stand-ins for a group list and its groups, enough for the table to place a group.
class test_group : public test::inert<channel_group> {
public:
    std::size_t child_count() const override { return 0; }
    const unit& child(std::size_t) const override { throw std::out_of_range("none"); }
    unit& child(std::size_t) override { throw std::out_of_range("none"); }
    std::string display_name() const override { return "group"; }
    unit* clone() const override { return new test_group(*this); }
};

class test_groups : public test::inert<channel_groups> {
public:
    // The default of 40 groups matches the 40 entries of each table section. A count of 41 is used
    // below to reach past them.
    explicit test_groups(std::uint32_t type, std::size_t count = 40) : groups_(count), type_(type)
    {
        // link_children makes this list the parent of each group, and that parent is how
        // get_group_link learns the channel type. A group without one, like `alone` below, makes
        // get_group_link throw.
        link_children();
    }
    tagged_enum<channel_type_definition> type() const override { return type_; }
    std::size_t child_count() const override { return groups_.size(); }
    const unit& child(std::size_t i) const override { return groups_.at(i); }
    unit& child(std::size_t i) override { return groups_.at(i); }
    std::string display_name() const override { return "groups"; }
    unit* clone() const override { return nullptr; }

    std::vector<test_group> groups_;

private:
    std::uint32_t type_;
};

} // namespace

TEST(module_record, counts_type_and_configuration)
{
    // Bytes 6 and 7 hold the type high byte first: 273 is 0x0111. Byte 8 counts the configuration
    // bytes that follow, none for a plain module.
    const module_record plain = pack_module_record(make_plain(273, 4));
    EXPECT_EQ((module_record { 16, 0, 0, 0, 0, 0, 0x01, 0x11, 0 }), plain);

    // The 1169 has one configuration byte holding its slot kinds. Slot 0's kind 2 sits in the
    // lowest two bits, giving 0x02.
    qxc_module rvm = make_qxc(1169, 5);
    rvm.at(0).type = 2u;
    const module_record r = pack_module_record(rvm);
    EXPECT_EQ((module_record { 0, 64, 0, 0, 0, 0, 0x04, 0x91, 1, 0x02 }), r);

    // The 1089's five configuration bytes are its name count, 1, and then a four-byte kinds word.
    // AI1's kind 1 sits in its lowest bits.
    qxc_module eth = make_qxc(1089, 2);
    eth.qx410.names[0] = "AI1";
    EXPECT_EQ((module_record { 0, 0, 0, 255, 0, 0, 0x04, 0x41, 5, 1, 1, 0, 0, 0 }),
              pack_module_record(eth));

    // A 1074 with no names at all still announces eight configuration bytes.
    qxc_module rs485 = make_qxc(1074, 2);
    const module_record l = pack_module_record(rs485);
    EXPECT_EQ(255, l[3]);
    EXPECT_EQ(8, l[8]);

    // 785 is 0x0311 and 1585 is 0x0631. The leading bytes differ between these types as shown.
    EXPECT_EQ((module_record { 0, 0, 0, 0, 0, 0, 0x03, 0x11, 0 }), pack_module_record(make_plain(785, 0)));
    EXPECT_EQ((module_record { 4, 0, 0, 0, 0, 0, 0x06, 0x31, 0 }), pack_module_record(make_plain(1585, 42)));
}

TEST(module_record, reading_bounds_the_record)
{
    module_record r {};
    r[6] = 0x04;
    r[7] = 0x32;
    r[8] = 200; // announces more than the record holds
    for (int i = 9; i < 17; ++i)
        r[i] = static_cast<std::uint8_t>(i);
    EXPECT_EQ(1074u, module_record_type(r).value());
    // The configuration stops at the record's end, byte 16, however many bytes byte 8 announces. A
    // smaller count such as 2 is honoured exactly.
    EXPECT_EQ((bytes { 9, 10, 11, 12, 13, 14, 15, 16 }), module_record_config(r));
    r[8] = 2;
    EXPECT_EQ((bytes { 9, 10 }), module_record_config(r));
    r[6] = 0x06;
    r[7] = 0x40; // 1600: not in the catalogue
    EXPECT_EQ(0u, module_record_type(r).value());
    r[6] = 0;
    r[7] = 0;
    // An all-zero type field also reads as 0.
    EXPECT_EQ(0u, module_record_type(r).value());
}

TEST(port_mode, pack_and_unpack)
{
    // A default port_mode is zelbus: it packs with bit 0 clear and unpacks with protocol 1. Bits
    // 1-4 carry the baud index and bits 5-6 the parity, so 3<<1 | 1<<5 gives 0x26, with the stop
    // bits dropped.
    port_mode zelbus;
    zelbus.params.stopbits = protocol_stopbits(1);
    zelbus.params.baud = protocol_baud(3);
    zelbus.params.parity = protocol_parity(1);
    // A zelbus port's bit 7 is its bus device kind, not its stop bits.
    EXPECT_EQ(3 << 1 | 1 << 5, pack_port_mode(zelbus));
    zelbus.bus_dev_type = 1u;
    EXPECT_EQ(0x80 | 3 << 1 | 1 << 5, pack_port_mode(zelbus));
    const port_mode back = unpack_port_mode(0x80 | 3 << 1 | 1 << 5);
    EXPECT_EQ(1u, back.protocol.value());
    EXPECT_EQ(1u, back.bus_dev_type.value());
    EXPECT_EQ(1u, back.params.stopbits.value()); // bit 7 read as both
    EXPECT_EQ(3u, back.params.baud.value());
    EXPECT_EQ(1u, back.params.parity.value());

    // On a Modbus port, bit 7 comes from the stop bits and the bus device kind is dropped. The
    // default baud index 4 gives 1 | 4<<1 | 2<<5 | 0x80 = 0xC9.
    port_mode modbus;
    modbus.protocol = 2u;
    modbus.bus_dev_type = 1u;
    modbus.params.stopbits = protocol_stopbits(1);
    modbus.params.parity = protocol_parity(2);
    EXPECT_EQ(1 | 4 << 1 | 2 << 5 | 0x80, pack_port_mode(modbus));
    const port_mode m = unpack_port_mode(1 | 4 << 1 | 2 << 5 | 0x80);
    EXPECT_EQ(2u, m.protocol.value());
    // The bus device kind is not read from a Modbus mode byte, so it comes back as 0.
    EXPECT_EQ(0u, m.bus_dev_type.value());
    EXPECT_EQ(1u, m.params.stopbits.value());

    // Values outside the tables fall back to the first row: baud 15 and parity 3.
    const port_mode odd = unpack_port_mode(15 << 1 | 3 << 5);
    EXPECT_EQ(0u, odd.params.baud.value());
    EXPECT_EQ(0u, odd.params.parity.value());
}

TEST(qx320_port_record, time_outs_and_modes)
{
    // Time-outs pack as tenths of a second. 0.3 gives 3, 0.05 gives 1 and 0.04 gives 0. 25.6 gives
    // 256, which wraps to 0. 1e30, NaN and infinity also give 0, and -0.3 gives 254.
    EXPECT_EQ(3, pack_timeout(0.3f));
    EXPECT_EQ(0, pack_timeout(25.6f)); // 256 kept to 8 bits
    EXPECT_EQ(255, pack_timeout(25.5f));
    EXPECT_EQ(1, pack_timeout(0.05f));
    EXPECT_EQ(0, pack_timeout(0.04f));
    EXPECT_EQ(0, pack_timeout(1e30f));
    EXPECT_EQ(0, pack_timeout(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_EQ(0, pack_timeout(std::numeric_limits<float>::infinity()));
    EXPECT_EQ(254, pack_timeout(-0.3f));

    qx320_settings s;
    s.timeouts = { 0.3f, 1.0f, 25.6f, 2.5f };
    s.protocol_types[1] = 2u;
    s.params[1].stopbits = protocol_stopbits(1);
    s.bus_dev_types[2] = 1u;
    s.params[3].baud = protocol_baud(6);
    // Bytes 0-3 are the mode bytes of the four ports and bytes 8-11 their time-outs. The other
    // bytes stay zero. Port 0 keeps baud index 4, giving 8. Port 1 is Modbus with two stop bits:
    // 1|8|0x80. Port 2 is zelbus with kind 1: 0x80|8. Port 3 has baud index 6, giving 12. The
    // time-outs pack to 3, 10, 0 and 25.
    const qx320_port_record r = pack_qx320_ports(s);
    EXPECT_EQ((qx320_port_record { 8, 1 | 8 | 0x80, 0x80 | 8, 12, 0, 0, 0, 0, 3, 10, 0, 25, 0, 0, 0, 0 }), r);

    // back is preset with values to show which survive unpacking. The byte order is reset to 0,
    // the Modbus port's bus device kind is read as 0, and the names are kept.
    qx320_settings back;
    back.params[1].byteorder = protocol_byteorder(1);
    back.bus_dev_types[1] = 1u;
    back.names[0] = "DI1";
    unpack_qx320_ports(r, back);
    EXPECT_FLOAT_EQ(0.3f, back.timeouts[0]);
    EXPECT_FLOAT_EQ(0.0f, back.timeouts[2]);
    EXPECT_EQ(2u, back.protocol_types[1].value());
    EXPECT_EQ(0u, back.bus_dev_types[1].value()); // Modbus ports read back converters
    EXPECT_EQ(0u, back.params[1].byteorder.value());
    EXPECT_EQ(1u, back.params[1].stopbits.value());
    EXPECT_EQ(1u, back.bus_dev_types[2].value());
    EXPECT_EQ(6u, back.params[3].baud.value());
    EXPECT_EQ("DI1", back.names[0]);

    // A zelbus port with two stop bits and converters reads back with one stop bit.
    qx320_settings two;
    two.params[0].stopbits = protocol_stopbits(1);
    qx320_settings read;
    // A zelbus mode byte has no stop-bit field, so bit 7, here kind 0, is read into both the kind
    // and the stop bits.
    unpack_qx320_ports(pack_qx320_ports(two), read);
    EXPECT_EQ(0u, read.params[0].stopbits.value());
}

TEST(group_link_table, writers_place_each_module_kind)
{
    // Each writer fills the entry of the module's group. The first byte is the module address, and
    // the second byte is a position for link modules or 0 for plain ones.
    group_link_table t {};
    module di = make_plain(273, 4);
    di.set_group(ct::di, "DI3");
    write_group_links(di, t);
    EXPECT_EQ((bytes { 4, 0 }), entry(t, ct::di, 2));

    module pulse = make_plain(354, 6);
    pulse.set_group(ct::pi, "AI5");
    write_group_links(pulse, t);
    // The pi group of a pulse module lands in the ai section, at index 4 for AI5.
    EXPECT_EQ((bytes { 6, 0 }), entry(t, ct::ai, 4));

    qxc_module rvm = make_qxc(1169, 5);
    rvm.at(0).type = 2u;
    rvm.at(0).names = { "AI1", "AI2" };
    write_rvm_links(rvm, t);
    EXPECT_EQ((bytes { 5, 0 }), entry(t, ct::ai, 0));
    // For a 1169 the second byte is the port times 8. AI2 is slot 0's second port, so it gets 8.
    EXPECT_EQ((bytes { 5, 8 }), entry(t, ct::ai, 1));

    qxc_module rs = make_qxc(1073, 9);
    rs.qx310.names[9] = "DO3";
    rs.qx310.names[15] = "AO40";
    rs.qx310.names[0] = "XX1";    // names no group
    rs.qx310.names[1] = "DI1.1";  // a channel, not a group
    rs.qx310.names[2] = "di41";   // past the 40 groups
    write_name_links(rs, rs.qx310.names.data(), 16, t);
    // Name links put the name index in the high nibble. DO3 at index 9 gives 9<<4 = 144, and AO40
    // at index 15 gives 240.
    EXPECT_EQ((bytes { 9, 144 }), entry(t, ct::do_, 2));
    EXPECT_EQ((bytes { 9, 240 }), entry(t, ct::ao, 39));

    // Nothing else was touched.
    int used = 0;
    for (std::size_t i = 0; i < t.size(); i += 2)
        used += t[i] != 0 ? 1 : 0;
    // Six entries carry a non-zero address: DI3, AI5, AI1, AI2, DO3 and AO40. None of the three
    // unusable names wrote anything.
    EXPECT_EQ(6, used);

    // A later module naming the same group takes the entry.
    module other = make_plain(274, 12);
    // The lowercase "di3" still resolves to DI3's entry, and address 12 replaces address 4.
    other.set_group(ct::di, "di3");
    write_group_links(other, t);
    EXPECT_EQ((bytes { 12, 0 }), entry(t, ct::di, 2));
}

TEST(group_link_table, readers_restore_names)
{
    group_link_table t {};
    qxc_module rvm = make_qxc(1169, 5);
    rvm.at(0).type = 2u;
    rvm.at(0).names = { "AI1", "AI2" };
    write_rvm_links(rvm, t);

    qxc_module in16 = make_qxc(1169, 5);
    in16.at(0).type = 2u;
    // t.data() + 80 is the ai section, where write_rvm_links placed AI1 and AI2.
    read_rvm_links(in16, t.data() + 80);
    EXPECT_EQ("AI1", in16.at(0).names[0]);
    EXPECT_EQ("AI2", in16.at(0).names[1]);

    // Kind 1 restores only the first name of its slot.
    qxc_module in8 = make_qxc(1169, 5);
    in8.at(0).type = 1u;
    read_rvm_links(in8, t.data() + 80);
    EXPECT_EQ("AI1", in8.at(0).names[0]);
    EXPECT_EQ("", in8.at(0).names[1]);

    // Device data pointing past the eight ports changes nothing.
    t[80 + 2 * 7] = 5;
    t[80 + 2 * 7 + 1] = 8 * 8;
    t[80 + 2 * 8] = 5;
    t[80 + 2 * 8 + 1] = 255;
    // Entry 7 now claims port 64/8 = 8 and entry 8 claims port 255/8. Both lie past ports 0-7, so
    // slot 3's second name stays empty even with every slot at kind 2.
    qxc_module bounded = make_qxc(1169, 5);
    for (rvm_module& slot : bounded)
        slot.type = 2u;
    read_rvm_links(bounded, t.data() + 80);
    EXPECT_EQ("AI1", bounded.at(0).names[0]);
    EXPECT_EQ("", bounded.at(3).names[1]);

    group_link_table d {};
    d[2 * 3] = 7;
    d[2 * 3 + 1] = 0;
    d[80 + 2 * 10] = 7;
    d[160 + 2 * 39] = 7;
    module pulse = make_plain(353, 7);
    // The readers search the given section for their own address. Address 7 sits at index 10 of
    // the ai section, giving AI11, and at index 3 of the di section, giving DI4. A pi module reads
    // the ai section like an ai module does.
    read_group_links(pulse, ct::pi, d.data() + 80);
    EXPECT_EQ("AI11", pulse.group(ct::pi));
    module ai = make_plain(337, 7);
    read_group_links(ai, ct::ai, d.data() + 80);
    EXPECT_EQ("AI11", ai.group(ct::ai));
    module dig = make_plain(273, 7);
    read_group_links(dig, ct::di, d.data());
    EXPECT_EQ("DI4", dig.group(ct::di));
    read_group_links(dig, ct::do_, d.data() + 160); // not its channel type: stays empty
    EXPECT_EQ("", dig.group(ct::do_));

    std::array<std::string, 16> names;
    d[160 + 2 * 39 + 1] = 0xF0;
    d[2 * 3 + 1] = 0x1F;
    // The name index comes from the high nibble: 0xF0 gives 15 and 0x1F gives 1, whatever the low
    // nibble holds.
    read_name_links(7, names, ct::do_, d.data() + 160);
    read_name_links(7, names, ct::di, d.data());
    EXPECT_EQ("DO40", names[15]);
    EXPECT_EQ("DI4", names[1]);
    // linked_group_name turns a section type and an index into a group name. A type with no
    // section, or an index past the 40 groups, gives "".
    EXPECT_EQ("", linked_group_name(ct::err, 0));
    EXPECT_EQ("", linked_group_name(ct::di, 40));
    EXPECT_EQ("AO1", linked_group_name(ct::ao, 0));
}

TEST(group_link_table, entry_of_a_configuration_group)
{
    group_link_table t {};
    test_groups outputs(ct::do_);
    // get_group_link takes the group's index in its parent and that parent's section. do_ group 2
    // lands at 160 + 2*2.
    std::uint8_t* e = zelta7_impl::get_group_link(outputs.groups_[2], t);
    EXPECT_EQ(t.data() + 160 + 4, e);
    test_groups inputs(ct::ai);
    EXPECT_EQ(t.data() + 80 + 78, zelta7_impl::get_group_link(inputs.groups_[39], t));

    // Unlike write_group_links, get_group_link has no section for pi groups.
    test_groups pulses(ct::pi);
    try {
        zelta7_impl::get_group_link(pulses.groups_[0], t);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("unknown channel group type", e.what());
    }
    test_group alone;
    EXPECT_THROW(zelta7_impl::get_group_link(alone, t), std::runtime_error);
    test_groups long_list(ct::di, 41);
    EXPECT_THROW(zelta7_impl::get_group_link(long_list.groups_[40], t), std::out_of_range);
    EXPECT_THROW(group_link_section(ct::err), std::out_of_range);
}

TEST(qx410_net_record, addresses_first_octet_first)
{
    qx410_settings s;
    // The record holds hostname, netmask and gateway as four bytes each, most significant octet
    // first. Six MAC bytes and two zero bytes follow. addr and not_use_gate are not packed.
    s.net.hostname = boost::asio::ip::make_address_v4("192.168.1.20");
    s.net.netmask = boost::asio::ip::make_address_v4("255.255.252.0");
    s.net.gateway = boost::asio::ip::make_address_v4("192.168.0.254");
    s.net.mac = { 0x02, 0x11, 0x22, 0x33, 0x44, 0x55 };
    s.net.addr = 7;
    s.net.not_use_gate = true;
    const qx410_net_record r = pack_qx410_net(s);
    EXPECT_EQ((qx410_net_record { 192, 168, 1, 20, 255, 255, 252, 0, 192, 168, 0, 254, 0x02, 0x11,
                                  0x22, 0x33, 0x44, 0x55, 0, 0 }),
              r);

    qx410_settings back;
    qx410_net_record garbled = r;
    garbled[18] = 0xAA; // bytes 18 and 19 mean nothing
    // back starts from defaults, so addr stays 1 and not_use_gate stays false after unpacking.
    unpack_qx410_net(garbled, back);
    EXPECT_EQ(s.net.hostname, back.net.hostname);
    EXPECT_EQ(s.net.netmask, back.net.netmask);
    EXPECT_EQ(s.net.gateway, back.net.gateway);
    EXPECT_EQ(s.net.mac, back.net.mac);
    EXPECT_EQ(1, back.net.addr); // not in the record
    EXPECT_FALSE(back.net.not_use_gate);
}
