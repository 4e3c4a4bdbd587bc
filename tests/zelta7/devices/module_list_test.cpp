// The module list: construction and copies, project file, device area, module status.
#include "zelta7/devices/modules.h"

#include "comm/process_hook.h"
#include "common/s11n.h"
#include "common/s11n_xml.h"
#include "common/validator.h"
#include "support/recording_protocol.h"
#include "zelta7/channels/channel_type_definition.h"
#include "zelta7/devices/group_link_table.h"
#include "zelta7/devices/module_records.h"
#include "zelta7/devices/qxc_module.h"
#include "zelta7/devices/version.h"

#include "support/quiet_hook.h"
#include "support/validator_texts.h"

#include "module_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <stdexcept>

using test::texts_of;

namespace {

using ct = channel_type_definition;
using bytes = std::vector<std::uint8_t>;

// One module of every kind the list makes, each with its settings away from the defaults.
module_list every_kind()
{
    // The processor made by the constructor stays at 0; addresses 1 to 10 and 41 then get one
    // module each.
    module_list list;
    add(list, 273, 1).set_group(ct::di, "DI1");
    add(list, 337, 2).set_group(ct::ai, "AI1");
    // The pulse module's name is set in its pi slot but is an AI name; lookups and the link area
    // treat it as an analog input name.
    add(list, 354, 3).set_group(ct::pi, "AI2");
    add(list, 530, 4).set_group(ct::do_, "DO1");
    add(list, 657, 5).set_group(ct::ao, "AO1");
    // A 1041 link module with no group; group_bindings shows it as an empty name and the link area
    // gets no entry for it.
    add(list, 1041, 6);

    // Each qxc type keeps its settings in its own member: qx310 for the 1073, qx320 for the 1074,
    // qx410 for the 1089, and the at() sub-modules for the 1169.
    qxc_module& q310 = add_qxc(list, 1073, 7);
    q310.qx310.names[0] = "DI2";
    q310.qx310.names[9] = "DO2";
    q310.qx310.protocol_types[1] = 2u;
    q310.qx310.params[1].baud = protocol_baud(6);
    q310.qx310.params[0].byteorder = protocol_byteorder(1);
    q310.qx310.bus_dev_types[0] = 1u;

    qxc_module& q320 = add_qxc(list, 1074, 8);
    q320.qx320.names[0] = "DI3";
    q320.qx320.names[16 * 3] = "AO2"; // the device keeps a port's names packed at its start
    q320.qx320.protocol_types[2] = 2u;
    q320.qx320.params[2].parity = protocol_parity(1);
    q320.qx320.bus_dev_types[3] = 1u;
    // Timeouts go to the device in tenths, so these four are written as 1, 15, 25 and 128.
    q320.qx320.timeouts = { 0.1f, 1.5f, 2.5f, 12.8f };

    qxc_module& q410 = add_qxc(list, 1089, 9);
    q410.qx410.names[0] = "AI3";
    q410.qx410.names[15] = "DO3";
    q410.qx410.net.hostname = boost::asio::ip::make_address_v4("10.1.2.3");
    q410.qx410.net.netmask = boost::asio::ip::make_address_v4("255.0.0.0");
    q410.qx410.net.gateway = boost::asio::ip::make_address_v4("10.0.0.1");
    // These values make up the 1089's 20-byte network record: address, mask and gateway of four
    // bytes each, then the six MAC bytes and two zero bytes.
    q410.qx410.net.mac = { 2, 0, 0, 0, 0, 9 };

    qxc_module& rvm = add_qxc(list, 1169, 10);
    // Sub-module 0 is type 2 (16 inputs, two names); sub-module 3 is type 1 (8 inputs), with its
    // second name left empty.
    rvm.at(0).type = 2u;
    rvm.at(0).names = { "AI4", "AI5" };
    rvm.at(3).type = 1u;
    rvm.at(3).names = { "AI6", "" };

    // 41 is the first panel address, captioned "Panel 1" and given panel slot 0 when read.
    add(list, 1553, 41).set_group(ct::di, "DI4");
    return list;
}

bytes status_reply()
{
    // A module status reply with no module entered: a count byte of 64, then 64 three-byte entries
    // for addresses 0 to 63, then four processor status bytes, 1 + 192 + 4 = 197.
    bytes r(197, 0);
    r[0] = 64;
    return r;
}

// The entry for an address sits at 1 + 3 * address and holds the type's high byte, its low byte,
// then the status byte.
void set_entry(bytes& reply, std::uint32_t address, std::uint32_t type, std::uint8_t status)
{
    reply[1 + 3 * address] = static_cast<std::uint8_t>(type >> 8);
    reply[2 + 3 * address] = static_cast<std::uint8_t>(type & 0xFF);
    reply[3 + 3 * address] = status;
}

// Stores a 17-byte module record at 17 * address: the type big-endian in bytes 6 and 7, a length
// byte at 8, and the configuration from byte 9 on.
void put_record(recording_protocol& p, std::uint32_t address, std::uint32_t type,
                const bytes& config = {}, std::uint8_t length = 0xFF)
{
    module_record r {};
    r[6] = static_cast<std::uint8_t>(type >> 8);
    r[7] = static_cast<std::uint8_t>(type & 0xFF);
    // A length of 0xFF means the configuration's own size; any other value is stored as given,
    // which lets a test overstate it.
    r[8] = length == 0xFF ? static_cast<std::uint8_t>(config.size()) : length;
    std::copy(config.begin(), config.end(), r.begin() + 9);
    p.put(17 * address, bytes(r.begin(), r.end()));
}

// Stores one group link in the area at 1088: section is a byte offset into that area, and each
// entry is two bytes, the module address and then the position inside the module.
void put_link(recording_protocol& p, std::uint32_t section, std::size_t index,
              std::uint8_t address, std::uint8_t position)
{
    p.put(1088 + static_cast<std::uint32_t>(section + 2 * index), { address, position });
}

// Addresses in list order; used to check sorting and which modules a load or read kept.
std::vector<std::uint32_t> addresses(const module_list& list)
{
    std::vector<std::uint32_t> out;
    for (const module& m : list)
        out.push_back(m.address);
    return out;
}

} // namespace

// ---- construction, copies, elements ----------------------------------------------------------

TEST(module_list, new_list_holds_the_processor)
{
    // A new list is never empty: it holds a 785 processor at address 0, whose status type equals
    // its type and whose parent is the list.
    module_list list;
    ASSERT_EQ(1u, list.size());
    EXPECT_EQ(0u, list.at(0).address);
    EXPECT_EQ(785u, list.at(0).modif.value());
    EXPECT_EQ(785u, list.at(0).status_modif.value());
    EXPECT_EQ(&list, list.at(0).parent());
    EXPECT_EQ("Modules", list.display_name());
    // Module display names count from 1 by position in the list, so the processor at address 0 is
    // "Module 1".
    EXPECT_EQ("Module 1", list.at(0).display_name());
}

TEST(module_list, make_module_by_type)
{
    module_list list;
    // make_module chooses the address itself; in this list the first module made gets 1.
    module& plain = list.make_module(273, true);
    EXPECT_EQ(1u, plain.address);
    EXPECT_EQ(nullptr, dynamic_cast<qxc_module*>(&plain));
    for (std::uint32_t t : { 1073u, 1074u, 1089u, 1169u }) {
        module& q = list.make_module(t, true);
        EXPECT_NE(nullptr, dynamic_cast<qxc_module*>(&q)) << t;
        EXPECT_EQ(t, q.modif.value());
        EXPECT_EQ(t, q.status_modif.value());
    }
    // An unknown type such as 1600 still makes a module, with modification 0.
    EXPECT_EQ(0u, list.make_module(1600, true).modif.value());
    for (std::size_t i = 0; i < list.size(); ++i)
        EXPECT_EQ(&list, list.at(i).parent());

    // The list is full at 63 modules, the processor included; one more make_module throws
    // out_of_range and leaves the size as it was.
    while (!list.full())
        list.make_module(273, true);
    EXPECT_EQ(63u, list.size());
    EXPECT_THROW(list.make_module(273, true), std::out_of_range);
    EXPECT_EQ(63u, list.size());

    // erase takes a position, and 63 is one past the last; erasing 1 drops the 273 and moves the
    // 1073 up, still parented to the list.
    EXPECT_THROW(list.erase(63), std::out_of_range);
    list.erase(1);
    EXPECT_EQ(62u, list.size());
    EXPECT_EQ(1073u, list.at(1).modif.value());
    EXPECT_EQ(&list, list.at(1).parent());
}

TEST(module_list, copies_clone_sort_and_link)
{
    module_list list = every_kind();
    list.at(3).address = 30;
    // A copy has no parent, owns new modules parented to itself and comes out sorted by address,
    // so the 354 moved to 30 lands second to last, before the panel at 41.
    module_list copy(list);
    EXPECT_EQ(nullptr, copy.parent());
    EXPECT_EQ(list.size(), copy.size());
    EXPECT_EQ(30u, copy.at(copy.size() - 2).address);
    for (std::size_t i = 0; i < copy.size(); ++i) {
        EXPECT_EQ(&copy, copy.at(i).parent());
        EXPECT_NE(&list.at(0), &copy.at(i));
    }
    EXPECT_TRUE(list.equals(copy));
    // The copy keeps each module's dynamic type: the 1074 at 8 is still a qxc_module.
    EXPECT_NE(nullptr, dynamic_cast<const qxc_module*>(copy.find_by_address(8)));

    module_list assigned;
    assigned = list;
    EXPECT_TRUE(assigned.equals(list));
    for (std::size_t i = 0; i < assigned.size(); ++i)
        EXPECT_EQ(&assigned, assigned.at(i).parent());

    // clone returns a new list through the unit base, which unique_ptr takes over here.
    std::unique_ptr<unit> cloned(list.clone());
    EXPECT_TRUE(dynamic_cast<module_list&>(*cloned).equals(list));

    // Equality does not depend on order; each counterpart is used once.
    module_list a;
    add(a, 273, 1);
    add(a, 273, 1);
    module_list b;
    add(b, 273, 1);
    add(b, 274, 1);
    // Both of a's 273 modules at 1 would need b's single 273, and each counterpart may be used
    // only once, so the lists differ.
    EXPECT_FALSE(a.equals(b));
    module_list c;
    add(c, 274, 1);
    add(c, 273, 1);
    // b and c hold the same modules in another order.
    EXPECT_TRUE(b.equals(c));
}

TEST(module_list, modules_sharing_an_address_keep_their_order_through_copies)
{
    // Enough modules that a sort may move equal ones about.
    module_list list;
    // Even i makes a 530 named DO(i+1) and odd i a 273 named DI(i+1), at addresses 5, 6 and 7 in
    // turn.
    for (std::uint32_t i = 0; i < 40; ++i)
        add(list, i % 2 ? 273 : 530, 5 + i % 3).set_group(i % 2 ? ct::di : ct::do_, (i % 2 ? "DI" : "DO") + std::to_string(i + 1));
    // The order after one sort serves as reference; each copy below sorts again and must reproduce
    // it.
    list.sort_by_address();
    std::vector<std::string> order;
    for (const module& m : list)
        order.push_back(m.group(module_type_group_slot(m.modif)));
    for (int round = 0; round < 3; ++round) {
        const module_list copy(list);
        std::vector<std::string> copied;
        for (const module& m : copy)
            copied.push_back(m.group(module_type_group_slot(m.modif)));
        EXPECT_EQ(copied, order);
    }
    // In each address the modules stand in the order they were made.
    EXPECT_EQ(order[1], "DO1");
    // Address 5 takes i = 0, 3, 6 and so on, so the modules right after the processor are DO1 (i =
    // 0) and DI4 (i = 3): the sort keeps creation order among equal addresses.
    EXPECT_EQ(order[2], "DI4");
}

TEST(module_list, counts_and_searches)
{
    module_list list = every_kind();
    // Counted from every_kind: inputs 273, 337 and 354; outputs 530 and 657; links 1041, 1073,
    // 1074, 1089 and 1169.
    EXPECT_EQ(3u, list.count_of_kind(module_type_definition::input));
    EXPECT_EQ(2u, list.count_of_kind(module_type_definition::output));
    EXPECT_EQ(5u, list.count_of_kind(module_type_definition::link));
    EXPECT_EQ(1u, list.count_of_kind(module_type_definition::processor));
    EXPECT_EQ(1u, list.count_of_kind(module_type_definition::panel));
    EXPECT_EQ(10u, list.count_io_modules());
    EXPECT_EQ(1089u, list.find_by_address(9)->modif.value());
    EXPECT_EQ(nullptr, list.find_by_address(11));

    // output_module_type returns the type of the module that holds the name for that channel type,
    // searching qxc names too, and 0 when no module does or the name is empty.
    EXPECT_EQ(657u, list.output_module_type("AO1", ct::ao));
    EXPECT_EQ(354u, list.output_module_type("AI2", ct::ai)); // its pulse-input name
    EXPECT_EQ(1073u, list.output_module_type("DO2", ct::do_));
    EXPECT_EQ(1074u, list.output_module_type("AO2", ct::ao));
    EXPECT_EQ(1089u, list.output_module_type("DO3", ct::do_));
    EXPECT_EQ(1169u, list.output_module_type("AI6", ct::ai));
    EXPECT_EQ(0u, list.output_module_type("AO9", ct::ao));
    EXPECT_EQ(0u, list.output_module_type("", ct::ao));
}

TEST(module_list, group_bindings_in_list_order)
{
    module_list list;
    add(list, 1041, 1);
    qxc_module& q = add_qxc(list, 1074, 2);
    // The 1074 adds 16 names however many of its 64 slots are set: its set names packed in slot
    // order, then empty ones.
    q.qx320.names[32] = "DO1";
    q.qx320.names[35] = "DO2";
    q.qx320.names[47] = "DO3";
    std::vector<std::string> expected = { "", "" }; // the processor and the 1041 bring none
    expected.insert(expected.end(), { "DO1", "DO2", "DO3" });
    expected.resize(2 + 16);
    EXPECT_EQ(expected, list.group_bindings());

    module_list all = every_kind();
    const std::vector<std::string> b = all.group_bindings();
    // Eight plain modules come first (processor, five I/O modules, the 1041 and the panel),
    // although the panel's address is highest; then 16 names each for the 1073, 1074 and 1089, and
    // eight for the 1169.
    ASSERT_EQ(8u + 16 * 3 + 8, b.size());
    EXPECT_EQ((std::vector<std::string> { "", "DI1", "AI1", "AI2", "DO1", "AO1", "", "DI4" }),
              std::vector<std::string>(b.begin(), b.begin() + 8));
    // The 1073 keeps its names in place, so names[9] lands at 8 + 9.
    EXPECT_EQ("DI2", b[8]);
    EXPECT_EQ("DO2", b[8 + 9]);
    // The 1074's names come packed: names[0] and names[48] become its first two.
    EXPECT_EQ("DI3", b[24]);
    EXPECT_EQ("AO2", b[25]);
    EXPECT_EQ("AI3", b[40]);
    // The 1169 gives one name per group slot, two slots per sub-module, so sub-module 0 fills
    // slots 0 and 1 and sub-module 3 fills 6 and 7.
    EXPECT_EQ((std::vector<std::string> { "AI4", "AI5", "", "", "", "", "AI6", "" }),
              std::vector<std::string>(b.end() - 8, b.end()));
}

// ---- project file ----------------------------------------------------------------------------

TEST(module_list, saves_through_xml_and_loads_every_module_kind)
{
    const module_list list = every_kind();
    s11n::storage root;
    root.name() = "modules";
    list.save(root);

    std::ostringstream out;
    // The tree is written to XML text and parsed back, so the load works on what came through the
    // file form.
    s11n::xml::write(out, root);
    std::istringstream in(out.str());
    s11n::storage read;
    s11n::xml::read(in, read);

    module_list loaded;
    add(loaded, 273, 5); // a load starts from nothing
    loaded.load(read);
    ASSERT_EQ(list.size(), loaded.size());
    EXPECT_TRUE(list.equals(loaded));
    for (std::size_t i = 0; i < list.size(); ++i) {
        validator v;
        // On failure the first message from compare is printed alongside the index.
        EXPECT_TRUE(list.at(i).compare(&v, loaded.at(i))) << i << ": " << (v.empty() ? "" : v.messages[0].text);
        EXPECT_EQ(&loaded, loaded.at(i).parent());
        // Loading sets each module's status type from its loaded modification.
        EXPECT_EQ(list.at(i).modif.value(), loaded.at(i).status_modif.value());
    }
    // What the comparison leaves to the device: the line settings of zelbus ports and the
    // byte order survive the file too.
    const auto& q310 = dynamic_cast<const qxc_module&>(*loaded.find_by_address(7));
    EXPECT_EQ(1u, q310.qx310.params[0].byteorder.value());
    const auto& q320 = dynamic_cast<const qxc_module&>(*loaded.find_by_address(8));
    EXPECT_EQ(1u, q320.qx320.params[2].parity.value());
    EXPECT_FLOAT_EQ(12.8f, q320.qx320.timeouts[3]);
    EXPECT_FLOAT_EQ(2.5f, q320.qx320.timeouts[2]);
}

TEST(module_list, save_form)
{
    module_list list;
    s11n::storage node;
    list.save(node);
    ASSERT_EQ(1u, node.size());
    // The processor is saved as a "proc_module" child holding its modification key; the other
    // modules are saved as "module" children.
    EXPECT_EQ("proc_module", node.begin()->name());
    EXPECT_EQ("311", node.begin()->get_child("modif").value());

    module_list loaded;
    add(loaded, 273, 3);
    loaded.load(node);
    EXPECT_TRUE(loaded.equals(list));

    add(list, 1600, 5); // modification 0: not saved
    add(list, 273, 2);
    s11n::storage two;
    list.save(two);
    // Only the processor and the 273 at 2 are saved, so the list loaded back holds addresses 0 and
    // 2.
    EXPECT_EQ(2u, two.size());
    module_list back;
    back.load(two);
    EXPECT_EQ((std::vector<std::uint32_t> { 0, 2 }), addresses(back));
}

TEST(module_list, load_takes_the_processor_type_and_bounds_the_count)
{
    s11n::storage node;
    module_list empty;
    empty.load(node); // no "proc_module": a 785
    ASSERT_EQ(1u, empty.size());
    EXPECT_EQ(785u, empty.at(0).modif.value());

    s11n::storage& proc = node.add_child("proc_module");
    // The processor's saved address is ignored and it stays at 0; its saved groups are dropped
    // too.
    proc.put("address", std::uint32_t(9));
    proc.put("modif", "321");
    proc.add_child("groups").put("di", "DI1");
    // Seventy children at addresses 70 down to 1; i = 3 (address 67) has no modif and i = 4
    // (address 66) has modification 0, so neither counts.
    for (int i = 0; i < 70; ++i) {
        s11n::storage& m = node.add_child("module");
        m.put("address", std::uint32_t(70 - i));
        if (i == 3)
            continue; // no "modif": skipped
        m.put("modif", i == 4 ? "0" : "111");
        m.add_child("groups");
    }
    module_list list;
    list.load(node);
    // The cap of 63 stops the load after 62 modules; later children are ignored and the kept ones
    // come out sorted by address.
    ASSERT_EQ(63u, list.size());
    EXPECT_EQ(0u, list.at(0).address);
    EXPECT_EQ(801u, list.at(0).modif.value());
    EXPECT_EQ("", list.at(0).group(ct::di));
    for (std::size_t i = 1; i < list.size(); ++i)
        EXPECT_LE(list.at(i - 1).address, list.at(i).address);
    // The first 62 usable children: addresses 70 down to 7, without 67 and 66.
    EXPECT_EQ(nullptr, list.find_by_address(67));
    EXPECT_EQ(nullptr, list.find_by_address(66));
    EXPECT_NE(nullptr, list.find_by_address(7));
    EXPECT_EQ(nullptr, list.find_by_address(6));
}

TEST(module_list, duplicate_addresses_stay_and_a_bad_module_ends_the_load)
{
    s11n::storage node;
    for (int i = 0; i < 2; ++i) {
        s11n::storage& m = node.add_child("module");
        m.put("address", std::uint32_t(4));
        m.put("modif", "111");
        m.add_child("groups");
    }
    module_list list;
    list.load(node);
    // Both modules at 4 stay; load does not reject duplicate addresses.
    EXPECT_EQ((std::vector<std::uint32_t> { 0, 4, 4 }), addresses(list));

    s11n::storage& bad = node.add_child("module");
    bad.put("modif", "111"); // no "groups"
    try {
        list.load(node);
        FAIL();
    } catch (const unit::load_error& e) {
        // The message names the failing module by its position: fourth, after the processor and
        // the two at 4.
        EXPECT_NE(std::string::npos, std::string(e.what()).find("Module 4: load error.")) << e.what();
    }
    // The failing module itself is among the four.
    EXPECT_EQ(4u, list.size()); // the modules loaded so far stay

    s11n::storage unknown;
    unknown.add_child("module").put("modif", "zzz");
    // An unknown modification key fails the load as well.
    EXPECT_THROW(list.load(unknown), unit::load_error);
}

// ---- device area -----------------------------------------------------------------------------

TEST(module_list, writes_the_module_area_byte_exact)
{
    module_list list = every_kind();
    recording_protocol p;
    module_area_context c;
    // A 785 with letter 'C' does not clear the network area, so no zero block is written and only
    // four writes go out.
    c.processor_type = 785;
    c.processor_modpo = 'C';
    list.write_area(p, c);

    ASSERT_EQ(4u, p.writes.size());
    // The per-module records go first, in slot order: the 1074's port record at 407100 + 16 * (8 -
    // 1), then the 1089's network record at 218912 + 20 * (9 - 1).
    EXPECT_EQ(407100u + 16 * 7, p.writes[0].address); // the 1074 at 8
    EXPECT_EQ(218912u + 20 * 8, p.writes[1].address); // the 1089 at 9
    EXPECT_EQ((bytes { 10, 1, 2, 3, 255, 0, 0, 0, 10, 0, 0, 1, 2, 0, 0, 0, 0, 9, 0, 0 }),
              p.writes[1].data);
    // With the network write removed, the port record is at 0, the module records at 1 and the
    // group links at 2.
    p.writes.erase(p.writes.begin() + 1);
    EXPECT_EQ(0u, p.writes[1].address);
    EXPECT_EQ(1088u, p.writes[2].address);
    // 1088 bytes are 64 records of 17 bytes; 320 bytes cover the whole link area.
    ASSERT_EQ(1088u, p.writes[1].data.size());
    ASSERT_EQ(320u, p.writes[2].data.size());

    // Expected records: each module's packed record at 17 * address, with the processor's slot
    // left zero.
    bytes records(1088, 0);
    for (const module& m : list) {
        if (m.address == 0)
            continue;
        const module_record r = pack_module_record(m);
        std::copy(r.begin(), r.end(), records.begin() + 17 * m.address);
    }
    EXPECT_EQ(records, p.writes[1].data);
    // Record at address 1: type 273 stands big-endian as 0x01, 0x11 in bytes 6 and 7, followed by
    // a length byte of 0.
    EXPECT_EQ((bytes { 16, 0, 0, 0, 0, 0, 0x01, 0x11, 0 }), bytes(records.begin() + 17, records.begin() + 26));

    // Expected links: each channel type has its own section, filled in address order with index 0,
    // 1, 2 and so on.
    bytes links(320, 0);
    // The position is the name slot times 16 for qxc ports and the group slot times 8 for the
    // 1169.
    const auto link = [&](std::uint32_t type, std::size_t index, std::uint8_t a, std::uint8_t pos) {
        links[group_link_section(type) + 2 * index] = a;
        links[group_link_section(type) + 2 * index + 1] = pos;
    };
    link(ct::di, 0, 1, 0);
    link(ct::ai, 0, 2, 0);
    // The pulse module at 3 is linked in the analog input section, right after the 337.
    link(ct::ai, 1, 3, 0);
    link(ct::do_, 0, 4, 0);
    link(ct::ao, 0, 5, 0);
    link(ct::di, 1, 7, 0);
    // DO2 is names[9] of the 1073, giving position 9 * 16 = 144.
    link(ct::do_, 1, 7, 9 * 16);
    link(ct::di, 2, 8, 0);
    link(ct::ao, 1, 8, 16); // second of the compacted list
    link(ct::ai, 2, 9, 0);
    // DO3 is names[15] of the 1089, giving 15 * 16 = 240.
    link(ct::do_, 2, 9, 240);
    link(ct::ai, 3, 10, 0);
    link(ct::ai, 4, 10, 8);
    // AI6 is group slot 6 of the 1169 (sub-module 3), giving 6 * 8 = 48.
    link(ct::ai, 5, 10, 6 * 8);
    link(ct::di, 3, 41, 0);
    EXPECT_EQ(links, p.writes[2].data);

    const qx320_port_record ports = pack_qx320_ports(
        dynamic_cast<const qxc_module&>(*list.find_by_address(8)).qx320);
    EXPECT_EQ(bytes(ports.begin(), ports.end()), p.writes[0].data);
    // Bytes 8 to 11 of the port record hold the four timeouts in tenths.
    EXPECT_EQ((bytes { 1, 15, 25, 128 }), bytes(p.writes[0].data.begin() + 8, p.writes[0].data.begin() + 12));
}

TEST(module_list, clears_the_network_area_by_processor_and_letter)
{
    struct layout_case {
        std::uint32_t type;
        std::uint8_t letter;
        bool cleared;
        std::uint32_t net_base;
    };
    // Each case gives the layout's network base; the zero block covers all 31 records there, 620
    // bytes.
    const layout_case cases[] = {
        { 785, 'C', false, 218912 },
        { 785, 'D', true, 218912 },
        { 801, 'C', true, 406480 },
        { 801, 'S', true, 406480 },
    };
    for (const layout_case& lc : cases) {
        module_list list;
        add_qxc(list, 1074, 3);
        add_qxc(list, 1089, 2);
        recording_protocol p;
        module_area_context c;
        c.processor_type = lc.type;
        c.processor_modpo = lc.letter;
        list.write_area(p, c);
        std::vector<std::uint32_t> where;
        for (const auto& w : p.writes)
            where.push_back(w.address);
        std::vector<std::uint32_t> expected;
        if (lc.cleared)
            expected.push_back(lc.net_base);
        // The records go out in slot order: the 1074 at 3 first, then the 1089 at 2.
        expected.insert(expected.end(), { 407100u + 32u, lc.net_base + 20u, 0u, 1088u });
        EXPECT_EQ(expected, where) << lc.type << ' ' << lc.letter;
        if (lc.cleared) {
            EXPECT_EQ(bytes(620, 0), p.writes[0].data);
        }
    }
}

TEST(module_list, write_skips_what_has_no_place_in_the_device)
{
    module_list list;
    add(list, 273, 64).set_group(ct::di, "DI1");     // past the module records
    add_qxc(list, 1074, 40).qx320.names[0] = "DI2";  // a record, but no port record
    add(list, 273, 63).set_group(ct::di, "DI3");
    recording_protocol p;
    module_area_context c;
    list.write_area(p, c);
    // The default context clears the network area, so the zero block is written first.
    ASSERT_EQ(3u, p.writes.size()); // zero block, records, links: no port record
    EXPECT_EQ(218912u, p.writes[0].address);
    const bytes& records = p.writes[1].data;
    // The 1074 at 40 still gets a module record, with type 0x0432 in bytes 6 and 7.
    EXPECT_EQ(0x04, records[17 * 40 + 6]);
    EXPECT_EQ(0x32, records[17 * 40 + 7]);
    EXPECT_EQ(0x01, records[17 * 63 + 6]);
    const bytes& links = p.writes[2].data;
    EXPECT_EQ(0, links[0]);   // DI1 of the module at 64 is not linked
    // DI2 of the module at 40 and DI3 of the module at 63 fill the next two DI entries.
    EXPECT_EQ(40, links[2]);
    EXPECT_EQ(63, links[4]);
}

TEST(module_list, a_protocol_error_ends_the_write)
{
    module_list list = every_kind();
    recording_protocol p;
    // The protocol's write failure comes out as write_error, and only one write is recorded, so
    // nothing follows the failure.
    p.fail_write_at = 1;
    EXPECT_THROW(list.write(p), unit::write_error);
    EXPECT_EQ(1u, p.writes.size());
}

TEST(module_list, reads_the_module_area)
{
    // The device holds what a list of every kind writes, under a processor 801.
    module_list source = every_kind();
    recording_protocol p;
    module_area_context c;
    c.processor_type = 801;
    // The device image is filled by a write under an 801 context, so a read with the same context
    // finds it.
    source.write_area(p, c);

    std::vector<std::pair<std::uint32_t, std::uint32_t>> panels;
    // Called for each panel module read that the previous configuration lacks, with its panel slot
    // (41 is slot 0) and modification.
    c.set_panel_version = [&](std::uint32_t slot, const version& v) {
        panels.emplace_back(slot, v.modif.value());
    };
    module_list read;
    // read_area replaces this module, so the result must match the source module for module.
    add(read, 273, 20);
    read.read_area(p, c);
    // The processor takes its type from the context.
    EXPECT_EQ(801u, read.at(0).modif.value());
    EXPECT_EQ(addresses(source), addresses(read));
    for (std::size_t i = 1; i < source.size(); ++i) {
        validator v;
        EXPECT_TRUE(source.at(i).compare(&v, read.at(i))) << i << ": " << (v.empty() ? "" : v.messages[0].text);
        EXPECT_EQ(&read, read.at(i).parent());
    }
    EXPECT_EQ((std::vector<std::pair<std::uint32_t, std::uint32_t>> { { 0, 1553 } }), panels);
    // read_area asks for module status exactly once.
    EXPECT_EQ(1u, p.module_stat_calls);

    // A panel module already in the configuration keeps its panel's version.
    panels.clear();
    // With previous already holding the panel, its version is left alone and the callback is not
    // called.
    c.previous = &read;
    read.read_area(p, c);
    EXPECT_TRUE(panels.empty());
}

// A 1074 port whose names leave slots free reads back with them packed at its start, and
// verifies clean against what was written.
TEST(module_list, a_1074_with_free_slots_in_a_port_verifies_clean)
{
    module_list source;
    source.at(0).modif = module_modif(801);
    qxc_module& q = add_qxc(source, 1074, 7);
    // Port 1 (slots 16 to 31) has names at slots 17 and 20; port 2 has one at slot 35.
    q.qx320.names[17] = "DO20";
    q.qx320.names[20] = "AI3";
    q.qx320.names[35] = "DI4";
    recording_protocol p;
    module_area_context c;
    c.processor_type = 801;
    source.write_area(p, c);

    module_list read;
    read.read_area(p, c);
    ASSERT_EQ(2u, read.size());
    const auto& back = dynamic_cast<const qxc_module&>(read.at(1));
    // Names come back packed per port of 16: slot 17 goes to 16, slot 20 to 17 and slot 35 to 32.
    EXPECT_EQ("DO20", back.qx320.names[16]);
    EXPECT_EQ("AI3", back.qx320.names[17]);
    EXPECT_EQ("DI4", back.qx320.names[32]);
    validator v;
    // verify_against treats the packed form as equal to the spread one.
    source.verify_against(v, read);
    EXPECT_EQ(std::vector<std::string> {}, texts_of(v));
}

TEST(module_list, read_gives_pulse_modules_their_pulse_name)
{
    recording_protocol p;
    // Section 80 holds the AI names, with entry index i reading as AI(i+1).
    put_record(p, 3, 354);
    put_record(p, 4, 337);
    put_link(p, 80, 6, 3, 0);
    put_link(p, 80, 7, 4, 0);
    put_link(p, 80, 8, 3, 0); // the last entry naming a module wins
    module_list list;
    list.read_area(p, module_area_context());
    ASSERT_EQ(3u, list.size());
    // The pulse module's name goes to its pi group, not ai, and index 8 gives AI9.
    EXPECT_EQ("AI9", list.find_by_address(3)->group(ct::pi));
    EXPECT_EQ("", list.find_by_address(3)->group(ct::ai));
    EXPECT_EQ("AI8", list.find_by_address(4)->group(ct::ai));
}

TEST(module_list, read_bounds_device_records)
{
    recording_protocol p;
    // A 1074 whose port counts add up to more than 16 names and whose length byte says 200.
    put_record(p, 2, 1074, { 10, 10, 10, 10, 0, 0, 0, 0 }, 200);
    // Sixteen DI links point at slots 0 to 15 of the 1074. Read in link order, port 0 takes its
    // count of 10 and port 1 the remaining six, so ports 2 and 3 stay empty.
    for (std::uint8_t j = 0; j < 16; ++j)
        put_link(p, 0, j, 2, static_cast<std::uint8_t>(j * 16));
    // Port record for address 2 at 407100 + 16; its last four bytes are timeouts in tenths, so 20
    // reads back as 2.0.
    p.put(407100 + 16, { 1, 0, 0, 0x80, 0, 0, 0, 0, 5, 10, 15, 20 });
    // A 1169 whose entry points past its eight ports.
    put_record(p, 3, 1169, { 0xAA });
    // Position 200 lies past the module's group slots and is ignored; position 8 is slot 1 and its
    // index 1 reads as AI2.
    put_link(p, 80, 0, 3, 200);
    put_link(p, 80, 1, 3, 8);
    // A module type the catalogue lacks: no module.
    put_record(p, 4, 0x640);
    // A 1074 and a 1089 past address 31 have no port or network record to read.
    put_record(p, 40, 1074, { 0, 0, 0, 0 });
    put_record(p, 39, 1089, { 0 });

    module_list list;
    list.read_area(p, module_area_context());
    // The unknown type at 4 is dropped; the rest stay, sorted by address.
    EXPECT_EQ((std::vector<std::uint32_t> { 0, 2, 3, 39, 40 }), addresses(list));
    const auto& q = dynamic_cast<const qxc_module&>(*list.find_by_address(2));
    for (std::size_t j = 0; j < 10; ++j)
        EXPECT_EQ("DI" + std::to_string(j + 1), q.qx320.names[j]) << j;
    EXPECT_EQ("", q.qx320.names[10]);
    for (std::size_t j = 0; j < 6; ++j)
        EXPECT_EQ("DI" + std::to_string(j + 11), q.qx320.names[16 + j]) << j;
    EXPECT_EQ("", q.qx320.names[16 + 6]);
    EXPECT_EQ("", q.qx320.names[32]);
    EXPECT_EQ("", q.qx320.names[48]);
    EXPECT_EQ(2u, q.qx320.protocol_types[0].value());
    EXPECT_EQ(1u, q.qx320.bus_dev_types[3].value());
    EXPECT_FLOAT_EQ(2.0f, q.qx320.timeouts[3]);

    const auto& r = dynamic_cast<const qxc_module&>(*list.find_by_address(3));
    EXPECT_EQ(2u, r.at(0).type.value());
    EXPECT_EQ("", r.at(0).names[0]);
    EXPECT_EQ("AI2", r.at(0).names[1]);
    // No read touches the network records or goes past the 801 password, so neither the 1089 at 39
    // nor the port record of the 1074 at 40 is read.
    for (const auto& read : p.reads) {
        EXPECT_LT(read.first, 407100u + 31u * 16u);
        EXPECT_TRUE(read.first < 218912u || read.first >= 407100u) << read.first; // no network record
    }
}

TEST(module_list, read_keeps_at_most_63_modules)
{
    recording_protocol p;
    // Records at every address 1 to 63; with the processor, the cap of 63 leaves out address 63.
    for (std::uint32_t a = 1; a <= 63; ++a)
        put_record(p, a, 273);
    module_list list;
    list.read_area(p, module_area_context());
    EXPECT_EQ(63u, list.size());
    EXPECT_EQ(nullptr, list.find_by_address(63));
    EXPECT_NE(nullptr, list.find_by_address(62));
}

TEST(module_list, read_of_a_qxc_record_without_configuration_fails)
{
    recording_protocol p;
    put_record(p, 2, 273);
    // An empty configuration makes the 1169 fail with read_error; the modules read up to and
    // including it stay in the list.
    put_record(p, 5, 1169, {});
    module_list list;
    EXPECT_THROW(list.read(p), unit::read_error);
    EXPECT_EQ((std::vector<std::uint32_t> { 0, 2, 5 }), addresses(list));
}

// ---- module status ---------------------------------------------------------------------------

TEST(module_list, read_info_takes_statuses)
{
    bytes reply = status_reply();
    set_entry(reply, 3, 273, 0x34);
    set_entry(reply, 41, 1553, 0);
    set_entry(reply, 5, 1600, 0x04); // unknown type: 0
    // Processor status is four bytes from 193, low byte first, so 0x01 and 0x88 make 0x88000001.
    reply[193] = 0x01;
    reply[196] = 0x88; // bits 27 and 31

    module_list kept;
    add(kept, 274, 3);
    add(kept, 530, 5);
    recording_protocol p;
    p.module_stat = reply;
    // true keeps the existing modules and changes only their status and status types: modif stays
    // 274, and the panel at 41 in the reply is not added.
    kept.read_info(p, true);
    ASSERT_EQ(3u, kept.size());
    EXPECT_EQ(0x88000001u, kept.at(0).status);
    EXPECT_EQ(785u, kept.at(0).status_modif.value());
    EXPECT_EQ(0x34u, kept.at(1).status);
    EXPECT_EQ(273u, kept.at(1).status_modif.value());
    EXPECT_EQ(274u, kept.at(1).modif.value());
    // Status type 1600 is unknown to the catalogue and reads as 0.
    EXPECT_EQ(0u, kept.at(2).status_modif.value());
    EXPECT_EQ("Errors: Reserve, Program", module_status_text(kept.at(0).status_modif, kept.at(0).status));
    // For an I/O module bit 2 is Timeout, bit 4 Duplicate and bit 5 Configuration, so 0x34 gives
    // all three.
    EXPECT_EQ("Errors: Timeout, Duplicate, Configuration",
              module_status_text(kept.at(1).status_modif, kept.at(1).status));

    module_list fresh;
    // false builds the list from the reply, one module per entry with a known type, so address 5
    // (type 1600) is left out.
    fresh.read_info(p, false);
    EXPECT_EQ((std::vector<std::uint32_t> { 0, 3, 41 }), addresses(fresh));
    EXPECT_EQ(1553u, fresh.find_by_address(41)->modif.value());
    EXPECT_EQ(273u, fresh.find_by_address(3)->modif.value());
}

TEST(module_list, read_info_refuses_a_bad_reply_and_changes_nothing)
{
    bytes short_reply = status_reply();
    short_reply.pop_back();
    bytes wrong_count = status_reply();
    wrong_count[0] = 63;
    bytes long_reply = status_reply();
    long_reply.push_back(0);
    // Replies of 196 or 198 bytes, a count other than 64, or a count byte alone are all refused
    // before anything in the list changes.
    for (const bytes& reply : { short_reply, wrong_count, long_reply, bytes { 64 } }) {
        module_list list;
        add(list, 273, 3).status = 9;
        recording_protocol p;
        p.module_stat = reply;
        try {
            list.read_info(p, false);
            FAIL() << reply.size();
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ("Invalid module stat command", e.what());
        }
        EXPECT_EQ(2u, list.size());
        EXPECT_EQ(9u, list.at(1).status);
        EXPECT_EQ(0u, list.at(0).status);
    }

    module_list list;
    recording_protocol p; // empty reply: nothing changes
    // An empty reply is no error, unlike a short one.
    list.read_info(p, false);
    EXPECT_EQ(1u, list.size());
}

TEST(module_list, read_info_creates_no_more_than_the_list_holds)
{
    bytes reply = status_reply();
    for (std::uint32_t a = 1; a < 64; ++a)
        set_entry(reply, a, 273, 0);
    module_list list;
    add(list, 273, 100); // an address the reply does not cover
    recording_protocol p;
    p.module_stat = reply;
    // The 273 at 100 stays and takes one of the 63 places, so the entries stop after address 61.
    list.read_info(p, false);
    EXPECT_EQ(63u, list.size());
    EXPECT_EQ(nullptr, list.find_by_address(62));
    EXPECT_NE(nullptr, list.find_by_address(61));
}

TEST(module_status, texts)
{
    EXPECT_EQ("", module_status_text(273, 0));
    // For a 273 the bits 8 to 31 give no text.
    EXPECT_EQ("", module_status_text(273, 0xFFFFFF00u));
    EXPECT_EQ("Errors: Timeout", module_status_text(273, 0x04));
    // Processors use other bits: 0x34 means nothing for a 785, while bits 28 to 30 of an 801 read
    // Power, Module, Break.
    EXPECT_EQ("", module_status_text(785, 0x34));
    EXPECT_EQ("Errors: Power, Module, Break", module_status_text(801, 0x70000000u));
    // Type 0 uses the I/O module bits.
    EXPECT_EQ("Errors: Configuration", module_status_text(0, 0x20));
}

// ---- verification ----------------------------------------------------------------------------

TEST(module_list, verify_against_a_device_copy)
{
    module_list project;
    add(project, 273, 1);
    add(project, 1600, 2); // type 0: not compared
    add(project, 530, 3);
    module_list device;
    add(device, 273, 1);
    add(device, 530, 7);
    add(device, 657, 4);
    validator v;
    project.verify_against(v, device);
    // The 530 stands at 3 in the project and at 7 on the device, which gives the address message.
    EXPECT_EQ((std::vector<std::string> { "Modules count", "Module 3: Address" }), texts_of(v));

    validator ok;
    // A list verified against itself gives no messages.
    project.verify_against(ok, project);
    EXPECT_TRUE(ok.empty());
}

// ---- texts and catalogue rows ----------------------------------------------------------------

TEST(module_list, address_captions)
{
    // Address 0 and addresses 32 to 40 have no caption, 1 to 31 show the number, and 41 to 49 are
    // panels 1 to 9.
    EXPECT_EQ("", device_address_caption(0));
    EXPECT_EQ("7", device_address_caption(7));
    EXPECT_EQ("31", device_address_caption(31));
    for (std::uint32_t a = 32; a <= 40; ++a)
        EXPECT_EQ("", device_address_caption(a)) << a;
    EXPECT_EQ("Panel 1", device_address_caption(41));
    EXPECT_EQ("Panel 9", device_address_caption(49));
    EXPECT_EQ("", device_address_caption(50));
    module m;
    m.address = 42;
    // address_caption works from the module's address: 42 is panel 2.
    EXPECT_EQ("Panel 2", module::address_caption(m));
}

TEST(module_list, modifications_for_a_kind)
{
    const auto values = [](module_modif_rows rows) {
        std::vector<std::uint32_t> out;
        for (const module_modif_record& r : rows)
            out.push_back(r.value);
        return out;
    };
    // Kind 4 offers only three link rows (1073, 1074, 1089); 1041, 1042, 1057 and 1169 are not
    // offered.
    EXPECT_EQ((std::vector<std::uint32_t> { 1073, 1074, 1089 }), values(module_modifs_for_type(4)));
    EXPECT_EQ((std::vector<std::uint32_t> { 1553, 1585, 1601 }), values(module_modifs_for_type(6)));
    EXPECT_EQ((std::vector<std::uint32_t> { 785, 801 }), values(module_modifs_for_type(3)));
    // Kinds 1 and 2 offer all 15 input rows and all 9 output rows; kind 5 has none.
    EXPECT_EQ(15u, values(module_modifs_for_type(1)).size());
    EXPECT_EQ(9u, values(module_modifs_for_type(2)).size());
    EXPECT_TRUE(values(module_modifs_for_type(5)).empty());
}

TEST(module_list, panel_rows_by_firmware)
{
    // A 631 with letter 'D' gets the plain table.
    version v { module_modif(1585) };
    v.modpo = 'D';
    EXPECT_EQ(&module_modif::definitions(), &module_modif_text(v));
    v.modpo = 'E';
    // From 'E' on, the 631 gets a separate table of the same size: the three panel rows have
    // channel counts 9, 9 and 4 but the same captions, and each call returns the same object.
    const std::vector<module_modif_record>& rows = module_modif_text(v);
    ASSERT_EQ(module_modif::definitions().size(), rows.size());
    EXPECT_EQ(9, rows[rows.size() - 3].channels[0]);
    EXPECT_EQ(9, rows[rows.size() - 2].channels[0]);
    EXPECT_EQ(4, rows[rows.size() - 1].channels[0]);
    EXPECT_EQ("631 - KVR Panel module", rows[rows.size() - 2].caption);
    EXPECT_EQ(&rows, &module_modif_text(v));
    version big { module_modif(1601) };
    big.modpo = 'Z';
    // A 641 gets the plain table even with letter 'Z'.
    EXPECT_EQ(&module_modif::definitions(), &module_modif_text(big));
}

// ---- through the unit operations -------------------------------------------------------------

namespace {

// Collects each phase text the unit operations set; the constructor sets quiet_hook's answer to
// true.
class phase_hook : public test::quiet_hook {
public:
    phase_hook() { answer = true; }
    std::vector<std::string> texts;
    void set_phase_text(const std::string& t) override { texts.push_back(t); }
};

} // namespace

TEST(module_list, device_operations_without_a_configuration)
{
    module_list list = every_kind();
    recording_protocol p;
    phase_hook hook;
    p.hook = &hook;
    list.write(p);
    // No configuration: the new processor's layout (785, letter 'S'), so the zero block first.
    ASSERT_EQ(5u, p.writes.size());
    EXPECT_EQ(218912u, p.writes[0].address);

    module_list read;
    // read uses the same defaults as write, so it finds what write stored and matches the list.
    read.read(p);
    EXPECT_TRUE(read.equals(list));
    EXPECT_EQ((std::vector<std::string> { "Writing - Modules", "Reading - Modules" }), hook.texts);

    validator v;
    read.verify(v, p); // no device copy yet: nothing to compare
    EXPECT_TRUE(v.empty());
}
