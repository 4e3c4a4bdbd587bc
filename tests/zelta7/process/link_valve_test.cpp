// Links in the file, the link area and its verification; valves in the file and their checks;
// the enumerations of a link and the copies of links and valves.
#include "process_test_support.h"

#include "common/s11n.h"
#include "common/validator.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/process/link_list.h"
#include "zelta7/process/valve.h"
#include "zelta7/zelta7.h"

#include "support/exceptions_log.h"
#include "support/validator_texts.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace process_test;

TEST(link_area, new_root_and_record_layout)
{
    zelta7 root;
    // A new root always holds 32 links.
    ASSERT_EQ(root.links.size(), 32u);
    recording_protocol p(&root);
    root.links.write(p);
    ASSERT_EQ(p.writes.size(), 1u);
    // The whole link area goes out in one write of 32 eight-byte entries. In each default entry,
    // byte 4 is 1 and the other bytes are 0.
    EXPECT_EQ(p.writes[0].address, 218656u);
    bytes expected;
    for (int i = 0; i < 32; ++i)
        expected.insert(expected.end(), {0, 0, 0, 0, 1, 0, 0, 0});
    EXPECT_EQ(p.writes[0].data, expected);

    set_processor(root, device_code::processor_801, 'S');
    // Only five links are kept, yet the write below still covers 32 entries. That is 40 bytes of
    // links followed by 27 × 8 = 216 zero bytes.
    root.links.resize(5);
    lnk& l = root.links.at(0);
    l.addr = boost::asio::ip::make_address_v4("192.168.1.20");
    l.net_num = 300;
    l.ptype = protocol_type_definition::modbus;
    root.links.at(1).ptype = protocol_type_definition::datfile;
    recording_protocol q(&root);
    // The recorded writes are kept, so `back.links.read(q)` below finds the area just written.
    q.keep_writes = true;
    root.links.write(q);
    ASSERT_EQ(q.writes.size(), 1u);
    EXPECT_EQ(q.writes[0].address, 406224u);
    const bytes& area = q.writes[0].data;
    // The first four bytes are the address 192.168.1.20. Then comes net number 300, carried as 44
    // (300 − 256), and then 1.
    EXPECT_EQ(bytes(area.begin(), area.begin() + 8), (bytes {0xC0, 0xA8, 0x01, 0x14, 44, 1, 0, 0}));
    // The second link's data-file protocol is written as 0 at offset 13 and reads back as zelbus.
    EXPECT_EQ(area[8 + 5], 0);
    EXPECT_EQ(bytes(area.begin() + 40, area.end()), bytes(216, 0));

    // Read back into a copy of a root with fewer links, as a load into the open project.
    zelta7 back;
    set_processor(back, device_code::processor_801, 'S');
    // Even though `back` holds two links before the read, the read always refills it to 32.
    back.links.resize(2);
    q.root = &back;
    back.links.read(q);
    ASSERT_EQ(back.links.size(), 32u);
    EXPECT_EQ(back.links.at(0).net_num, 44u);
    EXPECT_EQ(back.links.at(1).ptype.value(), protocol_type_definition::zelbus);
    EXPECT_EQ(back.links.at(31).net_num, 0u);

    // Five links written whole verify clean once what the record cannot carry is mended: the
    // device holds 44 for 300 and zelbus for the data file.
    zelta7::set_device_copy(&back);
    validator report(&root);
    root.links.verify(report, q);
    // The two fields the record could not carry are reported by their captions.
    EXPECT_EQ(test::texts_of(report), (std::vector<std::string> {"Net num", "Ptype"}));
    report.clear();
    root.links.at(0).net_num = 44;
    root.links.at(1).ptype = protocol_type_definition::zelbus;
    root.links.verify(report, q);
    EXPECT_TRUE(report.empty()) << test::texts_of(report).front();
    // A nonzero net number on link 21 of the device copy, beyond the five links root holds, is
    // reported only as "Items count". The report was already empty, so it needs no clearing first.
    back.links.at(20).net_num = 1;
    root.links.verify(report, q);
    EXPECT_EQ(test::texts_of(report), std::vector<std::string> {"Items count"});
    zelta7::set_device_copy(nullptr);
}

TEST(link_area, a_failed_read_changes_no_link)
{
    zelta7 root;
    root.links.at(2).net_num = 9;
    recording_protocol p(&root);
    // Failing the first read makes the whole read throw, and the links keep their values.
    p.fail_read_at = 0;
    EXPECT_THROW(root.links.read(p), unit::read_error);
    EXPECT_EQ(root.links.at(2).net_num, 9u);
}

TEST(link_file, keys_caps_and_bad_input)
{
    s11n::storage node;
    for (int i = 0; i < 40; ++i) {
        s11n::storage& l = node.add_child("link");
        l.put("net_num", static_cast<std::uint32_t>(i + 100));
    }
    zelta7 root;
    root.links.load(node);
    // Forty children load as 32 links. The last kept net number is 100 + 31 = 131, and the rest
    // are dropped.
    EXPECT_EQ(root.links.size(), 32u);
    EXPECT_EQ(root.links.at(31).net_num, 131u);

    s11n::storage three;
    for (int i = 0; i < 3; ++i) {
        s11n::storage& l = three.add_child("link");
        l.put("addr", "10.0.0." + std::to_string(i + 1));
        l.put("ptype", "MODBUS");
    }
    link_list list;
    list.load(three);
    EXPECT_EQ(list.at(2).addr.to_string(), "10.0.0.3");
    EXPECT_EQ(list.at(2).ptype.value(), protocol_type_definition::modbus);
    // After three loaded entries the list still has a fourth link, and it keeps the default
    // protocol, zelbus.
    EXPECT_EQ(list.at(3).ptype.value(), protocol_type_definition::zelbus);

    s11n::storage saved;
    list.at(0).save(saved);
    std::string text;
    ASSERT_TRUE(saved.get("addr", text));
    EXPECT_EQ(text, "10.0.0.1");
    ASSERT_TRUE(saved.get("ptype", text));
    // "MODBUS" loads in upper case but is always saved as the lowercase key.
    EXPECT_EQ(text, "modbus");

    // Each field in turn gets an invalid value. The load throws `load_error` and leaves the list
    // equal to its state before the load.
    for (const char* bad : {"addr", "ptype", "net_num"}) {
        s11n::storage broken;
        broken.add_child("link").put(bad, "300.1.x");
        link_list kept(list);
        EXPECT_THROW(kept.load(broken), unit::load_error) << bad;
        EXPECT_TRUE(kept == list) << bad;
    }
    // Display names and identifiers count from one: index 2 is "Link 3" and index 0 is "LNK1".
    EXPECT_EQ(list.at(2).display_name(), "Link 3");
    EXPECT_EQ(list.at(0).id_text(), "LNK1");
}

TEST(link_checks, what_the_record_cannot_carry)
{
    zelta7 root;
    root.links.at(0).net_num = 256;
    root.links.at(1).ptype = protocol_type_definition::datfile;
    validator store(&root);
    // Net number 256 is out of bounds, and data file is not an allowed protocol for a link.
    root.links.validate(store);
    EXPECT_EQ(test::texts_of(store),
              (std::vector<std::string> {"Net num out of bounds", "Ptype must be ZELBUS or MODBUS"}));
}

TEST(valve_checks, group_codes_only)
{
    valve v;
    validator store;
    v.validate(store);
    // A default valve fails every one of its 15 fields. The messages come in field order, with
    // message i carrying field i.
    ASSERT_EQ(store.size(), 15u);
    for (std::size_t i = 0; i < 15; ++i)
        EXPECT_EQ(store.messages[i].field, static_cast<int>(i));
    EXPECT_EQ(store.messages[4].text, "Avar must be dinp");

    valve ok;
    // Each field is set from the fields table by its required kind. Dinp fields get 39/0, dout
    // fields get 80/none, and all others get 159/7. These values make `validate` report nothing.
    for (const valve::field_row& f : valve::fields())
        ok.*f.member = f.required == valve::kind::dinp ? cnumber(39, 0)
            : f.required == valve::kind::dout            ? cnumber(80, cnumber::none)
                                                          : cnumber(159, 7);
    store.clear();
    ok.validate(store);
    EXPECT_TRUE(store.empty());

    struct row {
        cnumber valve::*member;
        cnumber value;
        const char* text;
        int field;
    };
    // Each row breaks one field of the valid valve. It expects exactly one message, with that
    // field's text and index.
    for (const row& r : {row {&valve::avar, cnumber(80, 0), "Avar must be dinp", 4},
                         row {&valve::lim_open_timeout, cnumber(40, 0), "Lim open timeout must be aout", 8},
                         row {&valve::lamp_close, cnumber(120, 0), "Lamp close must be dout", 14}}) {
        valve v2(ok);
        v2.*r.member = r.value;
        validator s;
        v2.validate(s);
        ASSERT_EQ(s.size(), 1u) << r.text;
        EXPECT_EQ(s.messages[0].text, r.text);
        EXPECT_EQ(s.messages[0].field, r.field);
    }
}

TEST(valve_file, keys_compare_and_cap)
{
    valve v;
    v.mode = cnumber(82, 3);
    s11n::storage node;
    v.save(node);
    // `save` writes 15 keys.
    EXPECT_EQ(node.size(), 15u);
    valve back;
    back.load(node);
    EXPECT_TRUE(back == v);
    back.mode = cnumber(82, 4);
    validator store;
    // A mismatch makes `compare` return false and records the differing field by its caption.
    EXPECT_FALSE(v.compare(&store, back));
    EXPECT_EQ(test::texts_of(store), std::vector<std::string> {"Mode"});

    s11n::storage list;
    for (int i = 0; i < 40; ++i)
        v.save(list.add_child("valve"));
    valve_list valves;
    valves.load(list);
    // Forty saved valves load as 32. Valve identifiers use lowercase `valve` with a one-based
    // number.
    EXPECT_EQ(valves.size(), 32u);
    EXPECT_EQ(valves.at(1).id_text(), "valve2");
    EXPECT_EQ(valves.at(1).display_name(), "Valve 2");
}

TEST(root_parts, links_and_valves_travel_with_the_root)
{
    zelta7 root;
    root.valves.push_back(valve());
    root.links.at(4).net_num = 77;
    const zelta7 copy(root);
    EXPECT_EQ(copy.valves.size(), 1u);
    // Child 9 of the root is the link list and child 4 is the stage list.
    EXPECT_EQ(&copy.child(9), static_cast<const unit*>(&copy.links));
    EXPECT_EQ(&copy.child(4), static_cast<const unit*>(&copy.stages));
    EXPECT_TRUE(copy == root);
    zelta7 other;
    EXPECT_FALSE(other == root);
    other = root;
    EXPECT_TRUE(other == root);
    // After assignment, the links belong to the assigned root's list, not to the source's.
    EXPECT_EQ(other.links.at(4).parent(), &other.links);

    // A stage reference resolves and follows the stage's enabled flag.
    root.stages.push_back(stage());
    const cnumber ref(cnumber::stage_code, 0);
    EXPECT_EQ(ref.resolve(&root), &root.stages.at(0));
    // A new stage is not enabled, so a reference to it reports disabled until its flag is set.
    EXPECT_FALSE(ref.is_enabled(&root));
    root.stages.at(0).is_enabled = true;
    EXPECT_TRUE(ref.is_enabled(&root));
    // Index 1 has no stage, so the reference resolves to `nullptr`.
    EXPECT_EQ(cnumber(cnumber::stage_code, 1).resolve(&root), nullptr);
}

TEST(link_enumerations, a_raw_value_missing_from_the_table_becomes_its_first_row_and_is_logged)
{
    // Each case gives an enum, a raw value missing from its table, the first-row value it turns
    // into, and a lookup expected to throw.
    const struct {
        const char* name;
        std::function<std::uint32_t()> construct;
        std::uint32_t expected;
        std::function<void()> find;
    } cases[] = {
        {"module_type_definition", [] { return tagged_enum<module_type_definition>(5).value(); }, 0u,
         [] { tagged_enum<module_type_definition>::find(5); }},
        {"module_type_definition", [] { return tagged_enum<module_type_definition>(7).value(); }, 0u,
         [] { tagged_enum<module_type_definition>::find(7); }},
        {"protocol_type_definition", [] { return tagged_enum<protocol_type_definition>(3).value(); }, 1u,
         [] { tagged_enum<protocol_type_definition>::find(3); }},
    };
    for (const auto& c : cases) {
        // This is the exact log line that `handle_invalid` is expected to write for this enum.
        const std::string record = std::string(": struct ") + c.name + ": out_of_range -- common/tagged_enum > "
                                   + "tagged_enum_traits<struct " + c.name + ">::handle_invalid > line 101\r\n";
        // Only the log text after the saved prefix is searched. This counts one record per
        // construction and one per `find`.
        std::string before = test::read_log();
        EXPECT_EQ(c.construct(), c.expected) << c.name;
        EXPECT_EQ(test::count(test::read_log().substr(before.size()), record), 1u) << c.name;
        before = test::read_log();
        EXPECT_THROW(c.find(), std::out_of_range) << c.name;
        EXPECT_EQ(test::count(test::read_log().substr(before.size()), record), 1u) << c.name;
    }
    EXPECT_EQ(tagged_enum<protocol_type_definition>(2).key(), "modbus");
    EXPECT_EQ(tagged_enum<module_type_definition>(4).caption(), "Link");
}

TEST(link_valve_copies, copies_take_the_fields_and_leave_the_parent_links)
{
    zelta7 root;
    lnk& l = root.links.at(6);
    l.addr = boost::asio::ip::make_address_v4("10.1.2.3");
    l.ptype = protocol_type_definition::modbus;
    l.net_num = 200;
    // The clone is detached: it equals the link but has no parent.
    const std::unique_ptr<unit> cloned(l.clone());
    const auto& link_copy = dynamic_cast<const lnk&>(*cloned);
    EXPECT_EQ(link_copy.parent(), nullptr);
    EXPECT_TRUE(link_copy == l);
    EXPECT_EQ(l.id_text(), "LNK7");
    EXPECT_EQ(l.display_name(), "Link 7");

    root.valves.push_back(valve());
    root.valves.push_back(valve());
    valve& first = root.valves.at(0);
    first.hand_open = cnumber(3, 4);
    const valve copied(first);
    EXPECT_EQ(copied.parent(), nullptr);
    EXPECT_TRUE(copied == first);
    valve& second = root.valves.at(1);
    // Assigning a valve copies its fields but keeps the target's place in `root.valves`.
    second = first;
    EXPECT_EQ(second.parent(), &root.valves);
    EXPECT_EQ(second.hand_open, cnumber(3, 4));
    second.lamp_close = cnumber(85, 1);
    // Swapping exchanges the fields while each valve keeps its parent. The identifier follows the
    // position, so the second element is still "valve2".
    std::swap(first, second);
    EXPECT_EQ(first.lamp_close, cnumber(85, 1));
    EXPECT_EQ(second.lamp_close, cnumber());
    EXPECT_EQ(first.parent(), &root.valves);
    EXPECT_EQ(second.parent(), &root.valves);
    EXPECT_EQ(second.id_text(), "valve2");
}
