/*
 * Tests node and node_list. The project file keeps only whole-group lines, and loading is bounded
 * in nodes and lines. Nodes are packed into and unpacked from device records for 785 and 801
 * processors, and the node area is moved through a recording_protocol. Other tests cover
 * comparison and equality of nodes, verification against a device copy set on zelta7, validation
 * messages with their field numbers, and group queries over the list.
 */
#include "common/s11n.h"
#include "common/text_encoding.h"
#include "common/validator.h"
#include "zelta7/channels/channel_type_definition.h"
#include "zelta7/zelta7.h"

#include "support/device_test_support.h"
#include "support/recording_protocol.h"
#include "support/validator_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace {

using boost::asio::ip::make_address_v4;

cnumber group(const char* text)
{
    return cnumber::parse(text);
}

// Gives each line as its own and ext text, in line order, so the tests can compare whole node
// contents.
std::vector<std::pair<std::string, std::string>> item_texts(const node& n)
{
    std::vector<std::pair<std::string, std::string>> out;
    for (const node_item& item : n)
        out.emplace_back(item.own.to_text(), item.ext.to_text());
    return out;
}

using text_pairs = std::vector<std::pair<std::string, std::string>>;

class nodes_test : public registry_sandbox {};

TEST_F(nodes_test, project_file_keeps_whole_group_lines_only)
{
    node_list list;
    // The true given to make_node puts the node on lan2, which is what the saved "lan" key and the
    // load check show.
    node n = make_node("192.168.0.10",
                       { { group("DI3"), group("DI5") },
                         { group("DI1.3"), group("DI2") },  // a single channel: not saved
                         { group("AO2"), group("REG1") },   // not a channel group
                         { group("AI1"), group("AI40") } },
                       true);
    // A non-ASCII path checks that "config" is saved and loaded as UTF-8 text.
    n.config = utf8_to_path(u8"/проекты/узел 1.zlt7");
    list.push_back(n);

    s11n::storage saved;
    list.save(saved);
    ASSERT_EQ(names(saved), std::vector<std::string>({ "node" }));
    const s11n::storage& node_node = *saved.begin();
    EXPECT_EQ(names(node_node), std::vector<std::string>({ "address", "config", "lan", "map" }));
    std::string text;
    ASSERT_TRUE(node_node.get("config", text));
    EXPECT_EQ(text, u8"/проекты/узел 1.zlt7");
    ASSERT_TRUE(node_node.get("lan", text));
    EXPECT_EQ(text, "lan2");
    // The "map" children are named by own group text and keep line order. The lines whose own side
    // is DI1.3 or AO2 are dropped.
    EXPECT_EQ(names(node_node.get_child("map")), std::vector<std::string>({ "DI3", "AI1" }));

    node_list loaded;
    loaded.load(saved);
    ASSERT_EQ(loaded.size(), 1u);
    const node& back = loaded.at(0);
    EXPECT_EQ(back.address, n.address);
    EXPECT_EQ(back.config, n.config);
    EXPECT_EQ(back.lan.value(), ether_lan_type_definition::lan2);
    EXPECT_EQ(item_texts(back), text_pairs({ { "DI3", "DI5" }, { "AI1", "AI40" } }));
    EXPECT_EQ(back.parent(), &loaded);
    // A loaded node's parent is the list. Its display name counts from 1, so index 0 is "Node 1".
    EXPECT_EQ(back.display_name(), "Node 1");
}

TEST_F(nodes_test, loading_bounds_nodes_and_skips_foreign_lines)
{
    s11n::storage root;
    for (int i = 0; i < 9; ++i) {
        // Child 1 is named "other", so it is skipped. The nodes are built from children 0, 2, 3
        // and so on until max_loaded is reached, and the empty node added after the loop is cut
        // off too.
        s11n::storage& n = root.add_child(i == 1 ? "other" : "node");
        n.put("address", "10.0.0." + std::to_string(i + 1));
        s11n::storage& map = n.add_child("map");
        map.put("DI1", "DI2");
        map.put("DI1.3", "DI4");
        map.put("DI160", "DI1");
        map.put("DI99999999999", "DI1");
        map.put("DO1", "garbage");
        map.put("AO40", "AO1");
    }
    root.add_child("node").add_child("map");
    node_list list;
    list.load(root);
    ASSERT_EQ(list.size(), node_list::max_loaded);
    EXPECT_EQ(list.at(0).address, make_address_v4("10.0.0.1"));
    EXPECT_EQ(list.at(1).address, make_address_v4("10.0.0.3")); // "other" is no node
    // Of the six map lines, only DI1→DI2 and AO40→AO1 survive. The single channel DI1.3, DI160,
    // the overlong number and the "garbage" ext are all dropped.
    EXPECT_EQ(item_texts(list.at(0)), text_pairs({ { "DI1", "DI2" }, { "AO40", "AO1" } }));

    // Lines are bounded too.
    s11n::storage many;
    s11n::storage& map = many.add_child("node").add_child("map");
    for (int i = 0; i < 1000; ++i)
        map.put("DI1", "DI2");
    // Loading replaces the list, so at(0) is the node from "many" and its lines stop at
    // node::max_lines.
    list.load(many);
    EXPECT_EQ(list.at(0).size(), node::max_lines);
}

TEST_F(nodes_test, bad_node_fails_the_load_naming_node_0)
{
    struct bad_case {
        const char* name;
        const char* address;
        const char* lan;
        bool with_map;
    };
    // An octet of 300, an unknown "lan3" and a missing map each fail the load. "LAN2" in the third
    // case is valid, as the check below shows.
    const bad_case cases[] = {
        { "address", "10.0.0.300", "lan1", true },
        { "lan", "10.0.0.1", "lan3", true },
        { "map", "10.0.0.1", "LAN2", false },
    };
    for (const bad_case& c : cases) {
        s11n::storage root;
        s11n::storage& n = root.add_child("node");
        n.put("address", c.address);
        n.put("lan", c.lan);
        if (c.with_map)
            n.add_child("map");
        node_list list;
        // The list already holds a node when the load fails. The message prefix is the same "Node
        // 0" in each case, matching node_caption(-1) at the end of this file.
        list.push_back(make_node("10.9.9.9", {}));
        try {
            list.load(root);
            ADD_FAILURE() << c.name;
        } catch (const unit::load_error& e) {
            EXPECT_EQ(std::string(e.what()).rfind("Node 0: load error. ", 0), 0u) << e.what();
        }
    }
    // An upper-case key is a key.
    s11n::storage root;
    s11n::storage& n = root.add_child("node");
    n.put("lan", "LAN2");
    n.add_child("map");
    node_list list;
    list.load(root);
    EXPECT_EQ(list.at(0).lan.value(), ether_lan_type_definition::lan2);
}

TEST_F(nodes_test, records_of_both_processor_types)
{
    zelta7 root;
    const node n = make_node("192.168.1.7",
                             { { group("DI3"), group("DI5") },
                               { group("AI2"), group("AI1") },
                               { group("DI3"), group("DI9") }, // the later line wins
                               { group("DI1.2"), group("DI4") } },
                             true);
    // Filling the record with 0xEE shows which bytes each pack writes.
    std::vector<std::uint8_t> record(node::items_record_size, 0xEE);

    pack_node_header(&root, n, record.data());
    EXPECT_EQ(std::vector<std::uint8_t>(record.begin(), record.begin() + 4),
              std::vector<std::uint8_t>({ 192, 168, 1, 7 }));
    for (std::uint32_t g = 0; g < 160; ++g) {
        // Byte 4+g holds the ext group index plus one for own group g, and 0 means none. DI3→DI9
        // gives byte 2 = 8+1 = 9, taken from the later line. AI2→AI1 gives byte 41 = 40+1 = 41,
        // since AI1 follows the 40 DI groups. DI1.2 writes nothing.
        const std::uint8_t expected = g == 2 ? 9 : g == 41 ? 41 : 0;
        EXPECT_EQ(record[4 + g], expected) << g;
    }
    EXPECT_EQ(record[164], 0xEE); // a 164-byte record ends at 164

    // On a 785 the 168-byte form carries no LAN.
    pack_node_items(&root, n, record.data());
    EXPECT_EQ(std::vector<std::uint8_t>(record.begin() + 164, record.end()),
              std::vector<std::uint8_t>({ 0, 0, 0, 0 }));
    root.cpu.ver = version(module_modif(801));
    pack_node_items(&root, n, record.data());
    EXPECT_EQ(std::vector<std::uint8_t>(record.begin() + 164, record.end()),
              std::vector<std::uint8_t>({ 1, 0, 0, 0 }));

    // Back: one line per group in group order; bytes past 160 name nothing.
    record[4 + 100] = 161;
    record[4 + 150] = 0xFF;
    record[164] = 0xFF;
    node back;
    unpack_node_items(&root, back, record.data());
    EXPECT_EQ(back.address, n.address);
    EXPECT_EQ(item_texts(back), text_pairs({ { "DI3", "DI9" }, { "AI2", "AI1" } }));
    EXPECT_EQ(back.lan.value(), ether_lan_type_definition::lan2);

    node header_only;
    // The header form carries no LAN, so the node keeps lan1.
    unpack_node_header(&root, header_only, record.data());
    EXPECT_EQ(header_only.lan.value(), ether_lan_type_definition::lan1);

    root.cpu.ver = version(module_modif(785));
    node on_785;
    // On a 785 the LAN byte is not read, even though it holds 0xFF, so the node keeps lan1.
    unpack_node_items(&root, on_785, record.data());
    EXPECT_EQ(on_785.lan.value(), ether_lan_type_definition::lan1);
}

TEST_F(nodes_test, device_area_of_each_processor_type)
{
    struct area_case {
        std::uint32_t type;
        std::uint32_t address;
        std::size_t records;
        std::size_t record_size;
    };
    // A 785 has 4 records of 164 bytes at 218000. An 801 has 8 records of 168 bytes at 404880. The
    // whole area goes in one write and one read.
    const area_case cases[] = { { 785, 218000, 4, 164 }, { 801, 404880, 8, 168 } };
    for (const area_case& c : cases) {
        zelta7 root;
        root.cpu.ver = version(module_modif(c.type));
        // More nodes than the area holds: the write keeps to the area.
        for (int i = 0; i < 9; ++i)
            root.nodes.push_back(make_node(("10.0.0." + std::to_string(i + 1)).c_str(),
                                           { { cnumber::from_group(i), cnumber::from_group(i + 40) } },
                                           i % 2 == 1));
        // A node without address and lines is an empty record, not read back.
        root.nodes.at(1) = node();
        recording_protocol p(&root);
        root.nodes.write(p);
        ASSERT_EQ(p.writes.size(), 1u) << c.type;
        EXPECT_EQ(p.writes[0].address, c.address);
        ASSERT_EQ(p.writes[0].data.size(), c.records * c.record_size);
        EXPECT_EQ(p.writes[0].data[c.record_size + 4], 0) << "empty node record";
        // Node 2 maps own group 2 to group 42. Its ext byte sits at record offset 4+2 and holds
        // 42+1 = 43.
        EXPECT_EQ(p.writes[0].data[2 * c.record_size + 4 + 2], 43);

        zelta7 other;
        other.cpu.ver = root.cpu.ver;
        other.nodes.push_back(make_node("1.2.3.4", {}));
        recording_protocol q(&other);
        q.memory = p.memory;
        other.nodes.read(q);
        ASSERT_EQ(q.reads.size(), 1u);
        EXPECT_EQ(q.reads[0], std::make_pair(c.address, std::uint32_t(c.records * c.record_size)));
        // The empty record written for node 1 is not read back. This leaves records-1 nodes, in
        // order, in place of the node the list held.
        ASSERT_EQ(other.nodes.size(), c.records - 1) << c.type;
        EXPECT_EQ(other.nodes.at(0).address, make_address_v4("10.0.0.1"));
        EXPECT_EQ(other.nodes.at(1).address, make_address_v4("10.0.0.3"));
        // at(2) is node i=3, which is odd and so on lan2. It comes back on lan2 only on an 801,
        // since a 785 record has no LAN.
        EXPECT_EQ(other.nodes.at(2).lan.value(),
                  c.type == 801 ? ether_lan_type_definition::lan2 : ether_lan_type_definition::lan1);
        EXPECT_EQ(other.nodes.at(1).parent(), &other.nodes);
    }

    // Another processor type has no node area: nothing moves, and a read empties the list.
    zelta7 root;
    // With modification 0 there is no node area. A write sends nothing, and a read sends no
    // request but still clears the list.
    root.cpu.ver.modif = module_modif(0);
    root.nodes.push_back(make_node("10.0.0.1", {}));
    recording_protocol p(&root);
    root.nodes.write(p);
    EXPECT_TRUE(p.writes.empty());
    root.nodes.read(p);
    EXPECT_TRUE(p.reads.empty());
    EXPECT_TRUE(root.nodes.empty());
}

TEST_F(nodes_test, comparison_of_nodes)
{
    const node a = make_node("10.0.0.1", { { group("DI1"), group("DI2") }, { group("AI1"), group("AI2") } });

    node other_path = a;
    other_path.config = "/elsewhere.zlt7";
    validator store;
    // With a store, only what the device holds is compared. Without one, the same pair compares
    // unequal, as with operator==, so the config path counts there.
    EXPECT_TRUE(a.compare(&store, other_path)) << "the device keeps no path";
    EXPECT_TRUE(store.empty());
    EXPECT_FALSE(a.compare(nullptr, other_path));
    EXPECT_FALSE(a == other_path);

    node other_ext = make_node("10.0.0.1", { { group("DI1"), group("DI3") }, { group("AI1"), group("AI2") } });
    EXPECT_FALSE(a.compare(&store, other_ext));
    ASSERT_EQ(store.size(), 1u);
    // Items are numbered from 1 in the messages.
    EXPECT_EQ(store.messages[0].text, "Item 1: Ext");

    store.clear();
    const node reordered = make_node("10.0.0.2", { { group("AI1"), group("AI2") }, { group("DO1"), group("DO2") } }, true);
    EXPECT_FALSE(a.compare(&store, reordered));
    // Lines are matched by own group. AI1 is found in the other node, so only item 1 (DI1) is
    // reported, after the address and LAN.
    EXPECT_EQ(test::texts_of(store), std::vector<std::string>({ "Address", "Lan", "Item 1 not match" }));

    store.clear();
    EXPECT_FALSE(a.compare(&store, make_node("10.0.0.1", { { group("DI1"), group("DI2") } })));
    ASSERT_EQ(store.size(), 2u);
    EXPECT_EQ(store.messages[0].text, "Items count");
    // The count message comes first, then each missing line: AI1 is item 2.
    EXPECT_EQ(store.messages[1].text, "Item 2 not match");
}

TEST_F(nodes_test, equality_takes_the_lines_in_their_order)
{
    // A hand-edited file may give a group twice: the node still equals its own copy and one
    // read back from its file.
    const node twice = make_node("10.0.0.1", { { group("DI4"), group("DI5") }, { group("AO8"), group("AO1") },
                                                 { group("DI4"), group("DI9") } });
    EXPECT_TRUE(twice == node(twice));
    node_list list;
    list.push_back(twice);
    s11n::storage saved;
    list.save(saved);
    node_list back;
    back.load(saved);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_TRUE(back.at(0) == twice);

    const node swapped = make_node("10.0.0.1", { { group("AO8"), group("AO1") }, { group("DI4"), group("DI5") },
                                                   { group("DI4"), group("DI9") } });
    // Equality follows line order, while compare matches lines by own group, so reordering breaks
    // equality only.
    EXPECT_FALSE(swapped == twice) << "the project file would differ";
    // The device keeps one line per own group: verification still matches lines by group.
    validator store;
    const node device = make_node("10.0.0.1", { { group("DI4"), group("DI5") }, { group("AO8"), group("AO1") } });
    const node project = make_node("10.0.0.1", { { group("AO8"), group("AO1") }, { group("DI4"), group("DI5") } });
    EXPECT_TRUE(project.compare(&store, device));
    EXPECT_TRUE(store.empty());
}

TEST_F(nodes_test, verification_against_the_device_copy)
{
    zelta7 project;
    project.nodes.push_back(make_node("10.0.0.1", { { group("DI1"), group("DI2") } }));
    project.nodes.push_back(make_node("0.0.0.0", {}));
    zelta7 device;
    device.nodes.push_back(make_node("10.0.0.1", { { group("DI1"), group("DI2") } }));

    recording_protocol p(&project);
    validator report(&project);
    project.nodes.verify(report, p);
    EXPECT_TRUE(report.empty()) << "no device copy, nothing to compare";

    zelta7::set_device_copy(&device);
    project.nodes.verify(report, p);
    // The device copy is reset straight after, so later tests see none.
    zelta7::set_device_copy(nullptr);
    ASSERT_EQ(report.size(), 1u);
    EXPECT_EQ(report.messages[0].text, "Items count");
    // The count mismatch is reported against the node list itself.
    EXPECT_EQ(report.messages[0].object, &project.nodes);
}

using message = std::tuple<std::string, int, int>; // text, kind, field

// Validates the whole node list and returns each message as text, kind as an int, and field.
std::vector<message> node_messages(zelta7& root)
{
    validator store(&root);
    root.nodes.validate(store);
    std::vector<message> out;
    for (const validator_message& m : store.messages)
        out.emplace_back(m.text, static_cast<int>(m.kind), m.field);
    return out;
}

TEST_F(nodes_test, validation_of_lines)
{
    zelta7 root;
    node n = make_node("192.168.0.50",
                       { { group("DI1"), group("DI2") },
                         { cnumber(), group("DI3") },
                         { group("DI1.3"), cnumber() },
                         { group("AI1"), group("DI4") },
                         { group("DI1"), group("DI2") },
                         { group("REG1"), group("AO2.1") },
                         { group("DI7"), group("DI8") } });
    root.nodes.push_back(n);
    // Module 273 claims DI7, so the node line that owns DI7 conflicts with it.
    module& m = root.modules.make_module(273, false);
    m.set_group(channel_type_definition::di, "DI7");

    const std::vector<message> expected = {
        { "String 2 not assigned own group", 1, 2 },
        { "Should be internal channel group", 1, 3 },
        { "String 3 not assigned ext group", 1, 163 },
        { "Channel groups type mismatch", 1, 4 },
        { "Duplicated internal channel group", 1, 5 },
        { "Duplicated external channel group", 0, 165 },
        { "Should be internal channel group", 1, 6 },
        { "Should be external channel group", 1, 166 },
        // Own texts in byte order: "", AI1, DI1, DI1.3, DI7, REG1.
        { "Group DI7 already assigned in modules", 1, 5 },
    };
    EXPECT_EQ(node_messages(root), expected);
}

TEST_F(nodes_test, validation_of_addresses_and_count)
{
    zelta7 root;
    root.nodes.push_back(make_node("0.0.0.0", {}));
    root.nodes.push_back(make_node("192.168.0.255", {}));
    root.nodes.push_back(make_node("10.0.1.255", {}, true));
    EXPECT_EQ(node_messages(root), std::vector<message>({ { "IP address is empty", 1, 0 },
                                                          { "IP address is invalid", 1, 0 },
                                                          { "IP address is invalid", 1, 0 } }));

    // On an 801, a node on the second LAN is judged under that LAN's mask.
    root.cpu.ver = version(module_modif(801));
    root.cpu.lan2_net_master.netmask = make_address_v4("255.255.0.0");
    EXPECT_EQ(node_messages(root), std::vector<message>({ { "IP address is empty", 1, 0 },
                                                          { "IP address is invalid", 1, 0 } }));

    zelta7 full;
    for (int i = 0; i < 5; ++i)
        full.nodes.push_back(make_node(("10.0.0." + std::to_string(i + 1)).c_str(), {}));
    validator store(&full);
    full.nodes.validate(store);
    ASSERT_EQ(store.size(), 1u);
    EXPECT_EQ(store.messages[0].text, "Total nodes count exceeded");
    EXPECT_EQ(store.messages[0].object, &full.nodes);
    // The count message has field -1 and targets the list. Five nodes exceed a 785's four records
    // but fit an 801's eight.
    EXPECT_EQ(store.messages[0].field, -1);
    full.cpu.ver = version(module_modif(801));
    EXPECT_TRUE(node_messages(full).empty());
}

TEST_F(nodes_test, group_queries)
{
    node_list list;
    list.push_back(make_node("10.0.0.1", { { group("DI1"), group("DI2") } }));
    list.push_back(make_node("10.0.0.2", { { cnumber(), group("DI3") }, { group("AO4"), group("AO1") } }));
    // has_group looks at own groups only, and a channel such as DI1.5 counts as part of its group.
    // DI2 appears only as an ext, so it is false.
    EXPECT_TRUE(list.has_group(group("DI1.5")));
    EXPECT_TRUE(list.has_group(group("AO4")));
    EXPECT_FALSE(list.has_group(group("DI2")));
    EXPECT_EQ(list.find_channel_node("AO4"), 1);
    EXPECT_EQ(list.find_channel_node("DI1"), 0);
    // The search is case-sensitive and returns -1 when no node matches, including for empty text.
    EXPECT_EQ(list.find_channel_node("ao4"), -1);
    EXPECT_EQ(list.find_channel_node(""), -1);
    // Captions count from index plus one, so -1 gives "Node 0".
    EXPECT_EQ(node_caption(-1), "Node 0");
}

} // namespace
