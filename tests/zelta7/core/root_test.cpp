/*
 * Tests the configuration root: the parts a new root holds and the fixed order in which they are
 * reached, and how copies, assignment and loading keep every part linked to the root that holds
 * it. Loading sets the process-wide loaded_file_version and subprogram_names, so the fixture
 * snapshots and restores them around each test. Further tests cover saving and reading back a
 * project file and taking the build number from the "distr" text. Others cover the rejection of
 * foreign or broken files without touching the target, the upgrade of old program hashes,
 * validation messages, the default instance and device copy, and the module lookups that read a
 * configuration.
 */
#include "common/s11n.h"
#include "common/s11n_xml.h"
#include "common/validator.h"
#include "platform/file_version_info.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/channel.h"
#include "zelta7/channels/channel_group.h"
#include "zelta7/channels/channel_type_definition.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/devices/module_config.h"
#include "zelta7/devices/module_lookups.h"
#include "zelta7/devices/qxc_module.h"
#include "zelta7/program/name_hash.h"
#include "zelta7/program/program_records.h"
#include "zelta7/zelta7.h"

#include "support/device_test_support.h"
#include "support/full_config.h"
#include "support/full_config_process.h"
#include "support/validator_texts.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using boost::asio::ip::make_address_v4;

// Keeps the process-wide values of a load from leaking into other tests.
class root_test : public registry_sandbox {
protected:
    // The sandbox is set up first; after that the values a load overwrites are snapshotted.
    void SetUp() override
    {
        registry_sandbox::SetUp();
        saved_version_ = loaded_file_version;
        saved_names_ = subprogram_names();
    }
    // Restores in the reverse order of SetUp, so the sandbox is torn down last.
    void TearDown() override
    {
        loaded_file_version = saved_version_;
        subprogram_names() = saved_names_;
        registry_sandbox::TearDown();
    }

    // Paths lie under the sandbox's base_ directory, and names may contain spaces, as "round
    // trip.zlt7" does.
    boost::filesystem::path temp_file(const char* name) const { return base_ / name; }

private:
    std::uint32_t saved_version_ = 0;
    std::vector<std::string> saved_names_;
};

// A configuration that uses every part this build holds, with non-default values.
void fill(zelta7& root)
{
    test::full_config::fill_processor(root);
    test::full_config::fill_modules(root);

    // One subprogram marked as called, a prog id bound to DI1.2 and a public name declared in
    // Main, so each list of the program part has content.
    subprogram main;
    main.set_caption("Main");
    main.set_text("x = 1\n", false, false);
    main.called = true;
    root.prog.push_back(main);
    root.prog.set_prog_id(cnumber::parse("DI1.2"), "pump_on");
    root.prog.register_name("level", "Main", false);

    // Two nodes: the first carries two pairs of group references, and the second sits on the
    // second LAN with a config path that contains a space.
    root.nodes.push_back(make_node("192.168.0.60", { { cnumber::parse("DI1"), cnumber::parse("DI2") },
                                                     { cnumber::parse("AO8"), cnumber::parse("AO1") } }));
    node lan2 = make_node("192.168.0.61", { { cnumber::parse("AI4"), cnumber::parse("AI4") } });
    lan2.lan = ether_lan_type(ether_lan_type_definition::lan2);
    lan2.config = "/projects/node two.zlt7";
    root.nodes.push_back(lan2);

    // Adds regulators, prog tasks and tables; the tests below rely on four regulators, three tasks
    // and three tables, with table 2 holding 256 values.
    test::fill_process(root);

    // As the module editor leaves them: the output groups the modules serve drive their
    // disabled outputs physically, which loading a project file also restores.
    root.modules.bind_groups(root.chans);
}

// Checks two levels only: the root has no parent, each part points to the root, and each element
// of a part points to that part.
void expect_linked(const zelta7& root)
{
    EXPECT_EQ(root.parent(), nullptr);
    for (std::size_t i = 0; i < root.child_count(); ++i) {
        EXPECT_EQ(root.child(i).parent(), &root) << i;
        for (std::size_t j = 0; j < root.child(i).child_count(); ++j)
            EXPECT_EQ(root.child(i).child(j).parent(), &root.child(i)) << i << " " << j;
    }
}

TEST_F(root_test, new_configuration)
{
    // A new root holds one module, of the processor's type 785, at address 0. It starts with cold
    // restart on and a load count of zero.
    zelta7 root;
    ASSERT_EQ(root.modules.size(), 1u);
    EXPECT_EQ(root.modules.at(0).modif.value(), 785u);
    EXPECT_EQ(root.modules.at(0).address, 0u);
    EXPECT_EQ(root.cpu.type_code(), 785u);
    EXPECT_TRUE(root.cold_restart());
    EXPECT_EQ(root.loaded, 0);
    EXPECT_TRUE(root.nodes.empty());
    EXPECT_EQ(root.display_name(), "ZELTA-7");

    // Twelve parts in a fixed order. Index 10 is the generated program that prog holds, not a
    // separate member.
    EXPECT_EQ(root.child_count(), 12u);
    EXPECT_EQ(&root.child(0), &root.modules);
    EXPECT_EQ(&root.child(2), &root.prog);
    EXPECT_EQ(&root.child(3), &root.regulators());
    EXPECT_EQ(&root.child(5), &root.prog_tasks());
    EXPECT_EQ(&root.child(6), &root.tables);
    EXPECT_EQ(&root.child(8), &root.nodes);
    EXPECT_EQ(&root.child(10), &root.prog.generated());
    EXPECT_EQ(&root.child(11), &root.cpu);
    // Both child overloads reject an index past 11 with out_of_range, and the const one's text is
    // zelta7.
    EXPECT_THROW(root.child(12), std::out_of_range);
    const zelta7& const_root = root;
    EXPECT_EQ(&const_root.child(11), &root.cpu);
    try {
        const_root.child(99);
        ADD_FAILURE();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "zelta7");
    }
    expect_linked(root);
    // root() climbs to the topmost unit, so a part reports the root, while the root itself, having
    // no parent, reports null.
    EXPECT_EQ(root.cpu.root(), &root);
    EXPECT_EQ(root.root(), nullptr);

    root.set_cold_restart(false);
    EXPECT_FALSE(root.cold_restart());
}

TEST_F(root_test, copies_are_linked_to_themselves)
{
    zelta7 root;
    fill(root);
    // The copy constructor relinks every part to the copy instead of leaving the parts pointing at
    // root; even a node two levels down reaches the copy.
    zelta7 copy(root);
    expect_linked(copy);
    EXPECT_EQ(copy.nodes.at(1).root(), &copy);
    EXPECT_TRUE(copy == root);

    // clone returns a unit pointer that owns a full zelta7.
    std::unique_ptr<unit> cloned(root.clone());
    EXPECT_TRUE(dynamic_cast<zelta7&>(*cloned) == root);

    // An assigned root keeps its own parent and stays the parent of its parts.
    zelta7 assigned;
    // Set to false first, so the check after the assignment shows that cold restart is copied from
    // root.
    assigned.set_cold_restart(false);
    assigned = root;
    expect_linked(assigned);
    EXPECT_TRUE(assigned.cold_restart());
    EXPECT_TRUE(assigned == root);

    // A filled root differs from a default one, while two default roots are equal.
    EXPECT_FALSE(zelta7() == root);
    EXPECT_TRUE(zelta7() == zelta7());
}

TEST_F(root_test, saved_child_order)
{
    zelta7 root;
    s11n::storage saved;
    root.save(saved);
    EXPECT_EQ(saved.name(), "zelta7");
    // Fifteen children in this order, headed by distr; the saved tree is what the XML file holds,
    // so reordering changes the bytes of every saved file.
    EXPECT_EQ(names(saved),
              std::vector<std::string>({ "distr", "modules", "channels", "program", "regulators",
                                        "cyclogram", "prog_tasks", "tables", "processor", "panels",
                                        "nodes", "links", "valves", "debugger", "history" }));
    std::string distr;
    ASSERT_TRUE(saved.get("distr", distr));
    // distr carries the version text of the running build.
    EXPECT_EQ(distr, file_version_info().version_text());
}

TEST_F(root_test, project_file_round_trip)
{
    zelta7 root;
    fill(root);
    const boost::filesystem::path file = temp_file("round trip.zlt7");
    s11n::storage saved;
    root.save(saved);
    s11n::xml::write_file(file, saved);

    s11n::storage read;
    s11n::xml::read_file(file, read);
    zelta7 loaded;
    // After a successful load, loaded is 1 and loaded_file_version holds the build taken from
    // distr.
    loaded.load(read);

    EXPECT_TRUE(loaded == root);
    EXPECT_EQ(loaded.loaded, 1);
    EXPECT_EQ(loaded_file_version, zelta7::file_build(file_version_info().version_text()));
    expect_linked(loaded);
    ASSERT_EQ(loaded.modules.size(), root.modules.size());
    EXPECT_EQ(loaded.cpu.zone, -2);
    EXPECT_EQ(loaded.cpu.serial, 4711u);
    EXPECT_EQ(loaded.nodes.at(1).config, root.nodes.at(1).config);
    ASSERT_EQ(loaded.prog.size(), 1u);
    EXPECT_EQ(loaded.prog.at(0).caption(), "Main");
    EXPECT_EQ(loaded.prog.names.size(), 1u);

    // The comparison sees each part.
    const auto differs = [&](const std::function<void(zelta7&)>& change) {
        // Each probe edits its own copy of the loaded root, so the probes do not add up; a true
        // result means the equality saw the change.
        zelta7 other(loaded);
        change(other);
        return !(other == root);
    };
    // One probe per part: module groups, processor network settings, nodes, channels, program ids,
    // subprogram flags and count, regulators, tasks and tables.
    EXPECT_TRUE(differs([](zelta7& r) { r.modules.find_by_address(1)->set_group(channel_type_definition::di, "DI4"); }));
    EXPECT_TRUE(differs([](zelta7& r) { r.cpu.vlan2.hostname = make_address_v4("172.16.5.7"); }));
    EXPECT_TRUE(differs([](zelta7& r) { r.nodes.at(1).config = "/x.zlt7"; }));
    EXPECT_TRUE(differs([](zelta7& r) { r.chans.find_channel(cnumber::parse("AO3.1"))->enabled = true; }));
    EXPECT_TRUE(differs([](zelta7& r) { r.prog.set_prog_id(cnumber::parse("DI1.3"), "pump_off"); }));
    EXPECT_TRUE(differs([](zelta7& r) { r.prog.at(0).called = false; }));
    EXPECT_TRUE(differs([](zelta7& r) { r.prog.push_back(subprogram()); }));
    EXPECT_TRUE(differs([](zelta7& r) { r.regulators().at(3).panel.prec = regulator_precision(); }));
    EXPECT_TRUE(differs([](zelta7& r) { r.prog_tasks().at(1).point(3).time = 1; }));
    EXPECT_TRUE(differs([](zelta7& r) { r.tables.at(2).set_value(255, 1.0f); }));
    EXPECT_TRUE(differs([](zelta7& r) { r.tables.at(0).set_descr("other"); }));
    ASSERT_EQ(loaded.regulators().size(), 4u);
    EXPECT_EQ(loaded.regulators().at(0).caption, root.regulators().at(0).caption);
    // Table 2 keeps its 256 entries, so the probe at index 255 above edits the last one.
    EXPECT_EQ(loaded.tables.at(2).count(), 256u);
    EXPECT_TRUE(loaded.prog_tasks().at(1).cycle);
    // Neither the cold restart flag nor the load counter takes part in the equality.
    EXPECT_FALSE(differs([](zelta7& r) { r.set_cold_restart(false); r.loaded = 0; }));
}

// The expected builds fit one rule: a single trailing dot is ignored, and the field after the last
// remaining dot is read with stoi, which skips leading blanks and stops at the first non-digit, so
// "1.0.0. 77abc" gives 77. A missing or empty distr gives 0, and -1 wraps to 0xFFFFFFFF in the
// unsigned build.
TEST_F(root_test, distr_version)
{
    struct distr_case {
        const char* distr; // null: no "distr"
        std::uint32_t build;
    };
    const distr_case cases[] = {
        { nullptr, 0 }, { "", 0 }, { "2.3.1.9000", 9000 }, { "2.3.1.9000.", 9000 }, { "2.3.1.", 1 },
        { "8835", 8835 }, { "1.0.0. 77abc", 77 }, { "1.0.0.-1", 0xFFFFFFFFu },
    };
    for (const distr_case& c : cases) {
        s11n::storage file;
        file.name() = "zelta7";
        if (c.distr)
            file.put("distr", std::string(c.distr), true);
        // A history child lets the file load although it has no program part.
        file.add_child("history");
        // A sentinel, so that each case shows the load overwrote the value, with 0 where distr
        // yields no build.
        loaded_file_version = 12345;
        zelta7 root;
        root.load(file);
        EXPECT_EQ(loaded_file_version, c.build) << (c.distr ? c.distr : "none");
    }

    struct bad_case {
        const char* distr;
        const char* message;
    };
    // "2.3.1.." leaves an empty last field, which stoi rejects, and 99999999999 does not fit an
    // int.
    const bad_case bad[] = {
        { "2.3.1.x", "ZELTA-7: load error. invalid stoi argument" },
        { "2.3.1..", "ZELTA-7: load error. invalid stoi argument" },
        { "2.3.1.99999999999", "ZELTA-7: load error. stoi argument out of range" },
    };
    for (const bad_case& c : bad) {
        s11n::storage file;
        file.name() = "zelta7";
        file.put("distr", std::string(c.distr), true);
        // A node part that would change nodes if it were reached; the checks below show the distr
        // failure stops the load before any part is taken.
        file.add_child("nodes").add_child("node").add_child("map");
        loaded_file_version = 12345;
        zelta7 root;
        try {
            root.load(file);
            ADD_FAILURE() << c.distr;
        } catch (const unit::load_error& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        // A failed load leaves the version, the nodes and the load counter as they were.
        EXPECT_EQ(loaded_file_version, 12345u);
        EXPECT_TRUE(root.nodes.empty());
        EXPECT_EQ(root.loaded, 0);
    }
}

TEST_F(root_test, foreign_root_element)
{
    // The root element name is compared exactly, case included, and each mismatch names the
    // element in the error.
    for (const char* name : { "Zelta7", "ZELTA7", "project" }) {
        s11n::storage file;
        file.name() = name;
        zelta7 root;
        try {
            root.load(file);
            ADD_FAILURE() << name;
        } catch (const unit::load_error& e) {
            EXPECT_EQ(std::string(e.what()), std::string("ZELTA-7: load error. Invalid config format: ") + name);
        }
    }
}

TEST_F(root_test, missing_parts_keep_their_values)
{
    zelta7 root;
    fill(root);
    s11n::storage file;
    file.name() = "zelta7";
    // A file with only distr, the default modules and an empty program: a part that is present
    // replaces the root's, and a part that is absent keeps it.
    file.put("distr", std::string("1.0.0.9000"), true);
    s11n::storage& modules = file.add_child("modules");
    zelta7().modules.save(modules);
    file.add_child("program");
    root.load(file);
    // The single default module and the empty program come from the file; nodes, processor serial,
    // regulators, tasks and tables keep the values fill gave.
    EXPECT_EQ(root.modules.size(), 1u);
    EXPECT_EQ(root.nodes.size(), 2u) << "no \"nodes\": the list stays";
    EXPECT_EQ(root.cpu.serial, 4711u);
    EXPECT_TRUE(root.prog.empty());
    EXPECT_EQ(root.loaded, 1);
    EXPECT_EQ(root.regulators().size(), 4u) << "no \"regulators\": the list stays";
    EXPECT_EQ(root.prog_tasks().size(), 3u);
    EXPECT_EQ(root.tables.size(), 3u);

    // An empty "tables" empties the list; a broken regulator fails the whole load.
    s11n::storage with_parts = file;
    with_parts.add_child("tables");
    // The load rejects this regulator, so the whole load throws and the empty tables part is not
    // applied either.
    with_parts.add_child("regulators").add_child("regulator").put("type", "pidd");
    EXPECT_THROW(root.load(with_parts), unit::load_error);
    EXPECT_EQ(root.tables.size(), 3u);
    with_parts.remove_child("regulators");
    // With the broken part gone, the empty tables part empties the list, while the absent
    // regulators part keeps all four.
    root.load(with_parts);
    EXPECT_TRUE(root.tables.empty());
    EXPECT_EQ(root.regulators().size(), 4u);

    // Neither "history" nor "program": the older layout's program is missing.
    s11n::storage bare;
    bare.name() = "zelta7";
    try {
        zelta7().load(bare);
        ADD_FAILURE();
    } catch (const unit::load_error& e) {
        EXPECT_NE(std::string(e.what()).find("program"), std::string::npos) << e.what();
    }
    s11n::storage with_history = bare;
    with_history.add_child("history");
    // A history child alone is enough for the load to succeed.
    EXPECT_NO_THROW(zelta7().load(with_history));
}

TEST_F(root_test, broken_file_leaves_the_configuration_untouched)
{
    zelta7 root;
    fill(root);
    // A snapshot to compare against after the failed load, together with the process-wide values
    // set just below.
    const zelta7 before(root);
    subprogram_names() = { "Main" };
    loaded_file_version = 8900;

    // The modules, the processor and the program are fine; the second node is not.
    zelta7 other;
    // Parts that come before the nodes are valid and differ from root's, so a load that applied
    // them before reaching the nodes would already have changed root.
    other.modules.make_module(273, false);
    other.cpu.serial = 99;
    subprogram other_main;
    other_main.set_caption("Other");
    other.prog.push_back(other_main);
    other.nodes.push_back(make_node("10.0.0.1", {}));
    other.nodes.push_back(make_node("10.0.0.2", {}));
    s11n::storage saved;
    other.save(saved);
    auto node_it = saved.get_child("nodes").begin();
    ++node_it;
    // Octet 256 makes the second node's address invalid.
    node_it->get_child("address").set_value("10.0.0.256");
    const boost::filesystem::path file = temp_file("broken.zlt7");
    s11n::xml::write_file(file, saved);

    s11n::storage read;
    s11n::xml::read_file(file, read);
    try {
        root.load(read);
        ADD_FAILURE();
    } catch (const unit::load_error& e) {
        // rfind at position 0 only tests that the message starts with this prefix.
        EXPECT_EQ(std::string(e.what()).rfind("Node 0: load error. ", 0), 0u) << e.what();
    }
    // Root, its load counter, loaded_file_version and subprogram_names all stay as they were
    // before, and the parts stay linked.
    EXPECT_TRUE(root == before);
    EXPECT_EQ(root.cpu.serial, 4711u);
    EXPECT_EQ(root.modules.size(), before.modules.size());
    EXPECT_EQ(root.loaded, 0);
    EXPECT_EQ(loaded_file_version, 8900u);
    EXPECT_EQ(subprogram_names(), std::vector<std::string>({ "Main" }));
    expect_linked(root);

    // A file that is not XML at all never reaches the configuration.
    boost::filesystem::ofstream(temp_file("garbage.zlt7")) << "<zelta7><modules>";
    s11n::storage garbage;
    // The reader rejects the unclosed elements with read_error.
    EXPECT_THROW(s11n::xml::read_file(temp_file("garbage.zlt7"), garbage), s11n::xml::read_error);
}

// A program part as an old build wrote it: captions hashed with the old CRC.
void put_old_program(s11n::storage& file)
{
    // Captions go into subprogram elements, and the public declaration stores cap_hash as
    // name_crc16 of its caption and a fixed name_hash of 5, not one computed from its name.
    s11n::storage& node = file.add_child("program");
    node.add_child("subprogram").put("caption", std::string("Main"), true);
    node.add_child("subprogram").put("caption", std::string("Pumps"), true);
    s11n::storage& pub = node.add_child("public");
    pub.put("name", std::string("level"), true);
    pub.put("cap_hash", static_cast<std::uint32_t>(name_crc16("Pumps")));
    pub.put("name_hash", static_cast<std::uint32_t>(5));
}

TEST_F(root_test, old_files_are_upgraded_while_loading)
{
    zelta7 root;
    // A name declared before the load, which must not survive it.
    root.prog.register_name("stale", "Main", false);

    s11n::storage file;
    file.name() = "zelta7";
    file.put("distr", std::string("1.0.0.7000"), true);
    put_old_program(file);
    const boost::filesystem::path path = temp_file("old.zlt7");
    s11n::xml::write_file(path, file);
    s11n::storage read;
    s11n::xml::read_file(path, read);
    root.load(read);
    // Build 7000 marks the file as old: both hashes are recomputed with name_hash from the caption
    // and name texts, and subprogram_names takes the file's captions in order.
    EXPECT_EQ(loaded_file_version, 7000u);
    ASSERT_EQ(root.prog.names.size(), 1u) << "the old declarations do not stay";
    EXPECT_EQ(root.prog.names[0].cap_hash, name_hash("Pumps"));
    EXPECT_EQ(root.prog.names[0].name_hash, name_hash("level"));
    EXPECT_EQ(subprogram_names(), std::vector<std::string>({ "Main", "Pumps" }));

    // The same part from a current build is taken as it stands.
    s11n::storage current;
    current.name() = "zelta7";
    // Build 9000 counts as current, so the stored hashes, the 5 included, are kept as written.
    current.put("distr", std::string("1.0.0.9000"), true);
    put_old_program(current);
    zelta7 now;
    now.load(current);
    EXPECT_EQ(now.prog.names[0].cap_hash, name_crc16("Pumps"));
    EXPECT_EQ(now.prog.names[0].name_hash, 5u);
}

TEST_F(root_test, validation_reaches_the_parts)
{
    zelta7 root;
    // An empty master hostname and five nodes each raise a validation message, and the hostname
    // one comes first.
    root.cpu.net_master.hostname = {};
    for (int i = 0; i < 5; ++i)
        root.nodes.push_back(make_node("10.0.0.1", {}));
    validator store(&root);
    root.validate(store);
    const std::vector<std::string> texts = test::texts_of(store);
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts[0], "IP address is empty");
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Total nodes count exceeded"), texts.end());
}

TEST_F(root_test, default_instance_and_device_copy)
{
    // default_instance returns the same object on each call, and it equals a new root.
    const zelta7& a = zelta7::default_instance();
    EXPECT_EQ(&a, &zelta7::default_instance());
    EXPECT_TRUE(a == zelta7());
    // No device copy is set by default; once set, device_copy_modules reaches that copy's module
    // list.
    EXPECT_EQ(zelta7::device_copy(), nullptr);
    EXPECT_EQ(device_copy_modules(), nullptr);
    zelta7 device;
    zelta7::set_device_copy(&device);
    EXPECT_EQ(zelta7::device_copy(), &device);
    EXPECT_NE(zelta7::device_copy(), &a);
    EXPECT_EQ(device_copy_modules(), &device.modules);
    // Reset, because the device copy is process-wide and would otherwise reach later tests.
    zelta7::set_device_copy(nullptr);
}

TEST_F(root_test, module_code_reads_the_configuration)
{
    zelta7 root;
    // The type and version letter come from cpu.ver; with a null configuration the type falls back
    // to 785 and the modules to null.
    root.cpu.ver = version(module_modif(801));
    root.cpu.ver.modpo = 'R';
    EXPECT_EQ(config_processor_type(&root), 801u);
    EXPECT_EQ(config_processor_modpo(&root), 'R');
    EXPECT_EQ(config_modules(&root), &root.modules);
    EXPECT_EQ(config_processor_type(nullptr), 785u);
    EXPECT_EQ(config_modules(nullptr), nullptr);

    // The context captures the processor type and, as previous, the current module list.
    const module_area_context context = module_area_context::of(&root);
    EXPECT_EQ(context.processor_type, 801u);
    EXPECT_EQ(context.previous, &root.modules);

    std::uint32_t type = 0;
    // The test expects the new module at bus address 1, after the processor's module at 0; address
    // 2 holds nothing.
    root.modules.make_module(273, false);
    EXPECT_TRUE(find_bus_module_type(root.nodes, 1, type));
    EXPECT_EQ(type, 273u);
    EXPECT_FALSE(find_bus_module_type(root.nodes, 2, type));
}

} // namespace

namespace {

// load_program_part reads only the prog ids from another project's saved root and leaves
// subprogram_names as set, though the saved program has the caption Elsewhere.
TEST_F(root_test, identifiers_of_another_project)
{
    zelta7 other;
    other.prog.set_prog_id(cnumber::parse("AI3.1"), "flow");
    subprogram s;
    s.set_caption("Elsewhere");
    other.prog.push_back(s);
    s11n::storage saved;
    other.save(saved);

    subprogram_names() = { "Main" };
    const std::vector<prog_id> ids = load_program_part(saved);
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(ids[0], prog_id(cnumber::parse("AI3.1"), "flow"));
    EXPECT_EQ(subprogram_names(), std::vector<std::string>({ "Main" }));

    // Without a program child it throws no_child.
    s11n::storage empty;
    EXPECT_THROW(load_program_part(empty), s11n::storage::no_child);
}

TEST_F(root_test, channels_of_another_project)
{
    zelta7 other;
    other.chans.find_channel(cnumber::parse("DI4.2"))->enabled = true;
    s11n::storage saved;
    other.save(saved);

    zelta7 open;
    // load_channels_part returns a separate channels object equal to the saved one, and the open
    // root's channels stay default.
    const std::unique_ptr<channels> chans = load_channels_part(saved);
    ASSERT_NE(chans, nullptr);
    EXPECT_TRUE(chans->find_channel(cnumber::parse("DI4.2"))->enabled);
    EXPECT_TRUE(chans->compare(other.chans));
    EXPECT_FALSE(open.chans.find_channel(cnumber::parse("DI4.2"))->enabled);

    s11n::storage empty;
    EXPECT_THROW(load_channels_part(empty), s11n::storage::no_child);
}

// Loading binds the output groups that modules serve: their disabled channels drive the
// outputs physically; enabled channels and input groups are left alone.
TEST_F(root_test, load_binds_the_output_groups_of_the_modules)
{
    zelta7 root;
    // Modules serving DO2 and AO3 and, through the qx410 names, DO7 and the input group DI1.
    root.modules.make_module(530, false).set_group(channel_type_definition::do_, "DO2");
    root.modules.make_module(641, false).set_group(channel_type_definition::ao, "AO3");
    auto& link = dynamic_cast<qxc_module&>(root.modules.make_module(1089, false));
    link.qx410.names[4] = "DO7";
    link.qx410.names[5] = "DI1";
    // An enabled channel in a served group, which binding must leave alone.
    root.chans.find_channel(cnumber::parse("DO2.4"))->enabled = true;
    s11n::storage saved;
    root.save(saved);

    zelta7 loaded;
    loaded.load(saved);
    // The lambdas return copies, since the deduced return type drops the reference; reading flags
    // from the copies is enough here.
    const auto dout = [&](const char* ref) {
        return static_cast<const discrete_output&>(*loaded.chans.find_channel(cnumber::parse(ref)));
    };
    const auto aout = [&](const char* ref) {
        return static_cast<const analog_output&>(*loaded.chans.find_channel(cnumber::parse(ref)));
    };
    EXPECT_TRUE(dout("DO2.1").use_phys);
    EXPECT_FALSE(dout("DO2.4").use_phys) << "an enabled channel keeps its own setting";
    // DO7.10 shows that binding reaches every channel of a group served through the qx410 names.
    EXPECT_TRUE(dout("DO7.10").use_phys);
    EXPECT_TRUE(aout("AO3.8").use_phys);
    EXPECT_FALSE(dout("DO1.1").use_phys) << "no module serves DO1";
    EXPECT_FALSE(aout("AO1.1").use_phys);
}

// The channel forms of the module lookups climb from a channel to its configuration.
TEST_F(root_test, module_lookups_from_a_channel)
{
    zelta7 root;
    // A qx310 serving DI5 through names entry 12, with modbus on its port 1, a qx410 serving AO2,
    // and a module serving AI7.
    auto& qx310 = dynamic_cast<qxc_module&>(root.modules.make_module(1073, false));
    qx310.qx310.names[12] = "DI5";
    qx310.qx310.protocol_types[1] = protocol_type(protocol_type_definition::modbus);
    auto& qx410 = dynamic_cast<qxc_module&>(root.modules.make_module(1089, false));
    qx410.qx410.names[0] = "AO2";
    root.modules.make_module(354, false).set_group(channel_type_definition::pi, "AI7");

    const channel& di = *root.chans.find_channel(cnumber::parse("DI5.3"));
    // The test expects DI5.3 on port 1 of the qx310, and the mode checks report mode 2 for it.
    const module_port port = find_qx310_port(di);
    EXPECT_EQ(port.module, &qx310);
    EXPECT_EQ(port.port, 1u);
    EXPECT_EQ(find_channel_port(di).module, &qx310);
    EXPECT_EQ(find_qx_port(di).module, &qx310);
    EXPECT_TRUE(qx_port_mode_is_2(di));
    EXPECT_FALSE(qx_port_mode_is_1_first(di));
    EXPECT_EQ(find_group_module(di), 1073u);

    const channel& ao = *root.chans.find_channel(cnumber::parse("AO2.1"));
    EXPECT_EQ(find_module_port(ao).module, &qx410);
    EXPECT_EQ(find_channel_port(ao).module, &qx410);
    // AO2 is found through find_module_port and find_channel_port, but find_qx_port reports
    // nothing for it.
    EXPECT_FALSE(find_qx_port(ao));
    EXPECT_FALSE(qx_port_mode_is_2(ao));
    EXPECT_EQ(find_group_module(ao), 1089u);

    EXPECT_EQ(find_group_module(*root.chans.find_channel(cnumber::parse("AI7.8"))), 354u);
    // No module serves AI8, so the group lookup gives 0.
    EXPECT_EQ(find_group_module(*root.chans.find_channel(cnumber::parse("AI8.1"))), 0u);
    // output_module_type gives the serving module's type even for the input group AI7, and 0 for
    // DO2, which no module here serves.
    EXPECT_EQ(root.modules.output_module_type(*root.chans.find_group(cnumber::parse("AO2"))), 1089u);
    EXPECT_EQ(root.modules.output_module_type(*root.chans.find_group(cnumber::parse("AI7"))), 354u);
    EXPECT_EQ(root.modules.output_module_type(*root.chans.find_group(cnumber::parse("DO2"))), 0u);

    // Outside a configuration nothing is found.
    channels detached;
    const channel& alone = *detached.find_channel(cnumber::parse("DI5.3"));
    EXPECT_FALSE(find_channel_port(alone));
    EXPECT_EQ(find_group_module(alone), 0u);
}

} // namespace
