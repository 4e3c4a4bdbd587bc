// Objects through their class's clipboard file: what the file holds, the resets that keep
// captions and node identities unique, the panel limits refused with the object unchanged,
// and broken files that change nothing.
#include "gui/shell/clipboard.h"

#include "common/s11n.h"
#include "common/s11n_xml.h"
#include "platform/private_temp.h"
#include "support/gui_scripted_prompt.h"
#include "zelta7/channels/discrete_input.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/zelta7.h"

#include <boost/filesystem/fstream.hpp>
#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = boost::filesystem;
using K = msch_element_definition;

// The clipboard files of other tests in this process are gone.
void remove_clipboard_files()
{
    // Paths are collected first and removed afterwards, so the directory is not changed while its
    // iterator walks it. A file counts only when its name is longer than the ten characters of
    // "_paste.log" and ends with them, so a file named just the suffix stays.
    const fs::path dir = platform::private_temp_dir();
    // An empty private directory fails the test here, before any path is built from it and before
    // anything is removed.
    ASSERT_FALSE(dir.empty());
    std::vector<fs::path> files;
    for (const fs::directory_entry& e : fs::directory_iterator(dir))
        if (e.path().filename().string().size() > 10
            && e.path().filename().string().rfind("_paste.log") == e.path().filename().string().size() - 10)
            files.push_back(e.path());
    for (const fs::path& p : files)
        fs::remove(p);
}

// The tree gets a fixed name before the unit saves into it, so two saved units compare by their
// content alone with same_as. The tests compare whole objects through this tree rather than field
// by field.
s11n::storage saved(const unit& u)
{
    s11n::storage node;
    node.name() = "x";
    u.save(node);
    return node;
}

// Copy and paste both take their key from here, so one object's copy and paste always meet at the
// same file.
std::string key_of(const unit& u)
{
    return clipboard_class_key(typeid(u));
}

// A version panel is passed only for schemes and faceplates. The scheme test then finds it in the
// file as a ver child.
void copy_of(const unit& u, const panel* version_panel = nullptr)
{
    copy_to_clipboard(u, key_of(u), version_panel);
}

// The last argument stays null in every call here. The returned paste_outcome carries the result
// and, for a scheme, the panel, source type and index the caller needs for adaptation.
paste_outcome paste_onto(unit& u)
{
    return paste_from_clipboard(u, key_of(u), typeid(u), nullptr);
}

// The version is built from the device type, and then its verpo and modpo are overridden. Some
// scheme rows pass a letter such as 'P' as modpo, and others pass a number.
void set_panel(zelta7& root, std::size_t i, std::uint32_t type, std::uint8_t verpo, std::uint8_t modpo)
{
    version v { module_modif(type) };
    v.verpo = verpo;
    v.modpo = modpo;
    root.panels[i].set_version(v);
}

// Elements at points apart, so that none overlaps another.
void fill_scheme(msch_screen& s, std::size_t elements)
{
    // resize(0) comes first, so a scheme refilled later in a test holds exactly the given count
    // and not its old elements plus new ones. Each element's left is its own index, so no two
    // elements share a point.
    s.resize(0);
    for (std::size_t i = 0; i < elements; ++i)
        s.add_element(K::bar).left = static_cast<std::int32_t>(i);
}

// The files are removed both before and after each test. A paste with no file gives nothing, so no
// test may see a file copied by an earlier test in the same process. prompt_ collects message
// boxes instead of showing them.
class clipboard : public testing::Test {
protected:
    void SetUp() override { remove_clipboard_files(); }
    void TearDown() override { remove_clipboard_files(); }

    test::scripted_prompt prompt_;
};

TEST_F(clipboard, keys_are_class_names_and_each_class_has_its_file)
{
    EXPECT_EQ(clipboard_class_key(typeid(regulator)), "regulator");
    EXPECT_EQ(clipboard_class_key(typeid(table)), "table");
    EXPECT_EQ(clipboard_class_key(typeid(discrete_input_group)), "discrete_input_group");
    EXPECT_EQ(clipboard_class_key(typeid(msch_screen)), "msch_screen");
    EXPECT_EQ(clipboard_class_key(typeid(msch_face)), "msch_face");
    // An empty key has no file: the path comes back empty instead of a bare suffix in the
    // temporary directory.
    EXPECT_TRUE(clipboard_path(std::string()).empty());
    // Each key maps to its name plus "_paste.log" in the private temporary directory, which is the
    // pattern remove_clipboard_files clears.
    EXPECT_EQ(clipboard_path("regulator"), platform::private_temp_dir() / "regulator_paste.log");

    zelta7 root;
    root.regs.push_back(regulator());
    root.tables.push_back(table());
    root.regs.at(0).caption = "Boiler";
    root.regs.at(0).descr = "first";
    copy_of(root.regs.at(0));
    copy_of(root.tables.at(0));
    ASSERT_TRUE(fs::exists(clipboard_path("regulator")));
    ASSERT_TRUE(fs::exists(clipboard_path("table")));

    // The root element is the key, holding what the object saves; a second copy replaces it.
    s11n::storage read;
    // The file's root is named after the key, not after the x that saved() uses, and descr can be
    // read back as a plain value.
    s11n::xml::read_file(clipboard_path("regulator"), read);
    EXPECT_EQ(read.name(), "regulator");
    std::string descr;
    read.get("descr", descr);
    EXPECT_EQ(descr, "first");
    root.regs.at(0).descr = "second";
    copy_of(root.regs.at(0));
    s11n::xml::read_file(clipboard_path("regulator"), read);
    read.get("descr", descr);
    EXPECT_EQ(descr, "second");
}

TEST_F(clipboard, a_paste_takes_every_setting_and_resets_the_identity_by_class)
{
    struct row {
        const char* name;
        // The source and the target in the configuration, the source given settings.
        std::function<std::pair<unit*, unit*>(zelta7&)> make;
        // The source as the target must end, with its identity reset: a caption emptied is
        // the default one of the target's place, as opening the project gives it.
        std::function<void(unit& expected, const unit& target_before)> reset;
    };
    // Each row builds two objects of one class in a fresh root. The target of a regulator, table,
    // stage or task is therefore the second of its kind, index 1. The subprogram target is the
    // fourth of four.
    const std::vector<row> rows {
        { "regulator",
            [](zelta7& r) {
                r.regs.push_back(regulator());
                r.regs.push_back(regulator());
                r.regs.at(0).caption = "Boiler";
                r.regs.at(0).descr = "keeps the water warm";
                r.regs.at(0).enabled = true;
                r.regs.at(1).caption = "Pump";
                return std::make_pair<unit*, unit*>(&r.regs.at(0), &r.regs.at(1));
            },
            [](unit& e, const unit&) { static_cast<regulator&>(e).caption = regulator::default_caption(1); } },
        { "table",
            [](zelta7& r) {
                r.tables.push_back(table());
                r.tables.push_back(table());
                r.tables.at(0).caption = "Curve";
                r.tables.at(0).descr = "heating curve";
                r.tables.at(0).is_load = false;
                r.tables.at(1).caption = "Other";
                return std::make_pair<unit*, unit*>(&r.tables.at(0), &r.tables.at(1));
            },
            [](unit& e, const unit&) { static_cast<table&>(e).caption = table::default_caption(1); } },
        { "prog_task",
            [](zelta7& r) {
                r.tasks.push_back(prog_task());
                r.tasks.push_back(prog_task());
                r.tasks.at(0).caption = "Ramp";
                r.tasks.at(0).cycle = true;
                r.tasks.at(1).caption = "Other";
                return std::make_pair<unit*, unit*>(&r.tasks.at(0), &r.tasks.at(1));
            },
            [](unit& e, const unit&) { static_cast<prog_task&>(e).caption = "Task 2"; } },
        { "stage",
            [](zelta7& r) {
                r.stages.push_back(stage());
                r.stages.push_back(stage());
                r.stages.at(0).caption = "Fill";
                r.stages.at(0).description = "fills the tank";
                r.stages.at(0).is_enabled = true;
                r.stages.at(1).caption = "Drain";
                return std::make_pair<unit*, unit*>(&r.stages.at(0), &r.stages.at(1));
            },
            [](unit& e, const unit&) { static_cast<stage&>(e).caption = stage::default_caption(1); } },
        { "subprogram",
            [](zelta7& r) {
                for (int i = 0; i < 4; ++i)
                    r.prog.push_back(subprogram());
                r.prog.at(0).set_caption("Main loop");
                return std::make_pair<unit*, unit*>(&r.prog.at(0), &r.prog.at(3));
            },
            // Named after its own place, in the untranslated text.
            [](unit& e, const unit&) { static_cast<subprogram&>(e).set_caption("Subprogram 4"); } },
        { "node",
            [](zelta7& r) {
                r.nodes.push_back(node());
                r.nodes.push_back(node());
                r.nodes.at(0).address = boost::asio::ip::make_address_v4("10.0.0.7");
                r.nodes.at(0).config = "/projects/boiler.zlt7";
                r.nodes.at(0).push_back(node_item { cnumber::from_group(2), cnumber::from_group(44) });
                r.nodes.at(1).address = boost::asio::ip::make_address_v4("10.0.0.9");
                r.nodes.at(1).config = "/projects/pump.zlt7";
                return std::make_pair<unit*, unit*>(&r.nodes.at(0), &r.nodes.at(1));
            },
            // The lines come along; the node stays the node it was on the network.
            [](unit& e, const unit& before) {
                static_cast<node&>(e).address = static_cast<const node&>(before).address;
                static_cast<node&>(e).config = static_cast<const node&>(before).config;
            } },
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        zelta7 root;
        const auto objects = r.make(root);
        // expected is cloned from the source before the copy and then given the identity the paste
        // must reset. Comparing against it checks that every other setting travelled with the
        // paste.
        std::unique_ptr<unit> expected(objects.first->clone());
        r.reset(*expected, *objects.second);
        copy_of(*objects.first);
        // Pasted means the target took the file. The next line compares the whole saved target
        // with the expected object.
        EXPECT_EQ(paste_onto(*objects.second).result, paste_outcome::pasted);
        EXPECT_TRUE(saved(*objects.second).same_as(saved(*expected)));
        // The source stays as it was.
        EXPECT_FALSE(saved(*objects.first).same_as(saved(*objects.second)));
    }
}

TEST_F(clipboard, a_node_keeps_its_address_and_project_file)
{
    zelta7 root;
    root.nodes.push_back(node());
    root.nodes.push_back(node());
    root.nodes.at(0).address = boost::asio::ip::make_address_v4("10.0.0.7");
    root.nodes.at(0).config = "/projects/boiler.zlt7";
    root.nodes.at(0).push_back(node_item { cnumber::from_group(2), cnumber::from_group(44) });
    root.nodes.at(1).address = boost::asio::ip::make_address_v4("10.0.0.9");
    root.nodes.at(1).config = "/projects/pump.zlt7";
    copy_of(root.nodes.at(0));
    // ASSERT stops a refused or empty paste before the field checks run.
    ASSERT_EQ(paste_onto(root.nodes.at(1)).result, paste_outcome::pasted);
    EXPECT_EQ(root.nodes.at(1).address.to_string(), "10.0.0.9");
    EXPECT_EQ(root.nodes.at(1).config.string(), "/projects/pump.zlt7");
    // The one line of node 0 arrived, while the address and config stayed those of node 1.
    EXPECT_EQ(root.nodes.at(1).size(), 1u);
}

TEST_F(clipboard, a_broken_or_missing_file_changes_nothing)
{
    zelta7 root;
    root.regs.push_back(regulator());
    root.regs.at(0).caption = "Boiler";
    root.regs.at(0).descr = "as it was";
    // Snapshot of the regulator before any paste; every broken file is checked against it.
    const s11n::storage before = saved(root.regs.at(0));

    // No file: nothing, without a message.
    EXPECT_EQ(paste_onto(root.regs.at(0)).result, paste_outcome::nothing);

    const std::vector<std::string> broken {
        // Not XML at all, and cut off in the middle.
        "garbage",
        "<?xml version=\"1.0\"?>\r\n<regulator caption=\"New\" descr=\"changed\">\r\n  <lim",
        // Well-formed, but a value the regulator cannot take.
        "<?xml version=\"1.0\"?>\r\n<regulator caption=\"New\" descr=\"changed\" enabled=\"maybe\"/>\r\n",
    };
    // Each text replaces the file, truncated first. The inner braces close the stream so the bytes
    // are on disk before the paste reads them.
    for (const std::string& text : broken) {
        SCOPED_TRACE(text);
        {
            fs::ofstream out(clipboard_path("regulator"), std::ios::binary | std::ios::trunc);
            out << text;
        }
        // A broken file throws out of the paste instead of returning an outcome. The next check
        // shows nothing was half applied, even for the cut-off text, whose caption and descr come
        // before the break.
        EXPECT_ANY_THROW(paste_onto(root.regs.at(0)));
        EXPECT_TRUE(saved(root.regs.at(0)).same_as(before));
    }
    // The throw is the only signal: no box was shown for any of the three files.
    EXPECT_TRUE(prompt_.boxes().empty());
}

TEST_F(clipboard, a_class_the_configuration_lacks_pastes_nothing)
{
    zelta7 source;
    source.regs.push_back(regulator());
    // The copy comes from another root, so the target configuration holds only a table.
    copy_of(source.regs.at(0));
    zelta7 root;
    root.tables.push_back(table());
    root.tables.at(0).descr = "kept";
    // The table's page asked for the regulators' file: no regulator in this configuration.
    EXPECT_EQ(paste_from_clipboard(root.tables.at(0), "regulator", typeid(regulator), nullptr).result,
        paste_outcome::nothing);
    // The table is untouched, even though a regulator file was there to read.
    EXPECT_EQ(root.tables.at(0).descr, "kept");
}

TEST_F(clipboard, trend_memory_beyond_the_panel_is_refused)
{
    zelta7 source;
    // Source and target are the same panel type and version, so the refusal comes from memory
    // alone.
    set_panel(source, 0, device_code::panel_1553, 1, 71);
    trend& big = source.panels[0].trends[0];
    big.enabled = true;
    big.period = trend_period_definition::p500ms;
    big.length = trend_length(10);
    // The copy alone would take about 212 percent of a panel's trend memory.
    copy_of(big);

    zelta7 root;
    set_panel(root, 0, device_code::panel_1553, 1, 71);
    panel& p = root.panels[0];
    trend& target = p.trends[1];
    target.caption = "Target";
    // The whole panel is saved, not only the target, because the check is over the panel's shared
    // trend memory. A refusal must leave every trend as it was.
    const s11n::storage before = saved(p);
    EXPECT_EQ(paste_onto(target).result, paste_outcome::refused);
    EXPECT_TRUE(saved(p).same_as(before));
    // Exactly one box, from the refused paste.
    ASSERT_EQ(prompt_.boxes().size(), 1u);
    // The shared trend memory box: critical, and over no window.
    EXPECT_EQ(prompt_.boxes()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(prompt_.parents()[0], nullptr);
    EXPECT_EQ(prompt_.boxes()[0].title, QStringLiteral("Checking memory"));
    EXPECT_EQ(prompt_.boxes()[0].text, QStringLiteral("Memory of trends exceeded"));
    EXPECT_EQ(prompt_.boxes()[0].buttons, QStringList { QStringLiteral("Cancel") });

    // A small trend fits.
    big.period = trend_period_definition::p1m;
    big.length = trend_length(0);
    big.caption = "Small";
    copy_of(big);
    EXPECT_EQ(paste_onto(target).result, paste_outcome::pasted);
    // enabled came over from the source, so the paste really happened.
    EXPECT_TRUE(target.enabled);
    EXPECT_EQ(prompt_.boxes().size(), 1u);
}

TEST_F(clipboard, scheme_elements_beyond_the_limit_are_refused_and_the_scheme_stays)
{
    struct row {
        const char* name;
        std::uint32_t type;
        std::uint8_t verpo;
        std::uint8_t modpo;
        std::size_t copied;
        // Elements of the panel's other scheme.
        std::size_t others;
        const char* message;
    };
    // Trace: on a 1553, 101 elements are refused and 100 are pasted; a 1601 before P also refuses
    // 101. On a 1601 P, 101 pasted plus 699 in the other scheme make 800 and pass, while 101 plus
    // 700 make 801 and are refused with the total message. The target's 3 elements do not count,
    // because the paste replaces them.
    const row rows[] = {
        { "101 on a 1553", device_code::panel_1553, 1, 80, 101, 0, "Mnemo block counts exceeded" },
        { "100 on a 1553", device_code::panel_1553, 1, 80, 100, 0, nullptr },
        { "101 on a 1601 before P", device_code::panel_1601, 2, 'O', 101, 0, "Mnemo block counts exceeded" },
        { "101 on a 1601 P", device_code::panel_1601, 2, 'P', 101, 699, nullptr },
        { "all schemes above 800 on a 1601 P", device_code::panel_1601, 2, 'P', 101, 700,
            "Total block's counts exceeded" },
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // Each row clears the files, so only its own copy is there.
        remove_clipboard_files();
        zelta7 source;
        source.panels[0].screens.mschs().push_back(msch_screen());
        fill_scheme(source.panels[0].screens.mschs().at(0), r.copied);
        // The source panel goes into the file as the version panel.
        copy_of(source.panels[0].screens.mschs().at(0), &source.panels[0]);

        zelta7 root;
        set_panel(root, 0, r.type, r.verpo, r.modpo);
        panel& p = root.panels[0];
        p.screens.mschs().push_back(msch_screen());
        p.screens.mschs().push_back(msch_screen());
        fill_scheme(p.screens.mschs().at(0), 3);
        p.screens.mschs().at(0).caption = "Target";
        fill_scheme(p.screens.mschs().at(1), r.others);
        const s11n::storage before = saved(p);
        // The box count is taken before the paste because the prompt keeps collecting across rows.
        const std::size_t boxes = prompt_.boxes().size();

        const paste_outcome done = paste_onto(p.screens.mschs().at(0));
        if (r.message) {
            EXPECT_EQ(done.result, paste_outcome::refused);
            EXPECT_TRUE(saved(p).same_as(before));
            ASSERT_EQ(prompt_.boxes().size(), boxes + 1);
            const prompt_box& box = prompt_.boxes().back();
            EXPECT_EQ(box.icon, QMessageBox::Critical);
            EXPECT_EQ(box.title, QStringLiteral("Checking"));
            EXPECT_EQ(box.text, QString::fromUtf8(r.message));
            EXPECT_EQ(box.buttons, QStringList { QStringLiteral("Cancel") });
        } else {
            EXPECT_EQ(done.result, paste_outcome::pasted);
            // A pasted scheme holds exactly the copied count; the target's three elements are
            // gone.
            EXPECT_EQ(p.screens.mschs().at(0).size(), r.copied);
            EXPECT_EQ(prompt_.boxes().size(), boxes);
        }
    }
}

TEST_F(clipboard, faceplates_share_their_own_limit)
{
    zelta7 source;
    source.panels[0].screens.faces().push_back(msch_face());
    fill_scheme(source.panels[0].screens.faces().at(0), 150);
    copy_of(source.panels[0].screens.faces().at(0), &source.panels[0]);

    zelta7 root;
    set_panel(root, 0, device_code::panel_1601, 2, 'P');
    panel& p = root.panels[0];
    p.screens.faces().push_back(msch_face());
    p.screens.faces().push_back(msch_face());
    // Many scheme elements do not count against faceplates.
    p.screens.mschs().push_back(msch_screen());
    fill_scheme(p.screens.mschs().at(0), 790);
    // Trace: 150 pasted faceplate elements plus 650 in the other faceplate make 800, which is
    // accepted; the 790 scheme elements stay outside that count.
    fill_scheme(p.screens.faces().at(1), 650);
    EXPECT_EQ(paste_onto(p.screens.faces().at(0)).result, paste_outcome::pasted);
    EXPECT_EQ(p.screens.faces().at(0).size(), 150u);

    // Refilled: 150 plus 651 make 801, which is refused, and the target keeps its two elements.
    fill_scheme(p.screens.faces().at(0), 2);
    fill_scheme(p.screens.faces().at(1), 651);
    EXPECT_EQ(paste_onto(p.screens.faces().at(0)).result, paste_outcome::refused);
    EXPECT_EQ(p.screens.faces().at(0).size(), 2u);
    EXPECT_EQ(prompt_.boxes().back().text, QStringLiteral("Total block's counts exceeded"));
}

TEST_F(clipboard, a_scheme_carries_its_panel_type_for_the_adaptation)
{
    zelta7 source;
    set_panel(source, 0, device_code::panel_1601, 2, 'P');
    source.panels[0].screens.mschs().push_back(msch_screen());
    fill_scheme(source.panels[0].screens.mschs().at(0), 5);
    copy_of(source.panels[0].screens.mschs().at(0), &source.panels[0]);
    s11n::storage file;
    s11n::xml::read_file(clipboard_path("msch_screen"), file);
    // The version panel given at copy was saved into the file as a ver child.
    EXPECT_NO_THROW(file.get_child("ver"));

    zelta7 root;
    set_panel(root, 0, device_code::panel_1553, 1, 80);
    root.panels[0].screens.mschs().push_back(msch_screen());
    root.panels[0].screens.mschs().push_back(msch_screen());
    // The outcome names the panel it landed on, the source device type read back from ver, and the
    // target's index among that panel's schemes, for adapting a 1601 scheme to the 1553.
    const paste_outcome done = paste_onto(root.panels[0].screens.mschs().at(0));
    EXPECT_EQ(done.result, paste_outcome::pasted);
    EXPECT_EQ(done.scheme_panel, &root.panels[0]);
    EXPECT_EQ(done.source_type, device_code::panel_1601);
    EXPECT_EQ(done.scheme_index, 0);
    // The scheme pasted onto is the one to adapt, not the panel's first.
    EXPECT_EQ(paste_onto(root.panels[0].screens.mschs().at(1)).scheme_index, 1);
}

TEST_F(clipboard, a_pasted_faceplate_asks_for_no_adaptation)
{
    zelta7 source;
    set_panel(source, 0, device_code::panel_1601, 2, 'P');
    source.panels[0].screens.faces().push_back(msch_face());
    fill_scheme(source.panels[0].screens.faces().at(0), 5);
    copy_of(source.panels[0].screens.faces().at(0), &source.panels[0]);

    zelta7 root;
    set_panel(root, 0, device_code::panel_1553, 1, 80);
    root.panels[0].screens.faces().push_back(msch_face());
    const paste_outcome done = paste_onto(root.panels[0].screens.faces().at(0));
    EXPECT_EQ(done.result, paste_outcome::pasted);
    // A null scheme_panel is how the outcome says no adaptation is asked for.
    EXPECT_EQ(done.scheme_panel, nullptr);
}

TEST(clipboard_lookups, find_unit_by_class_and_panel_of)
{
    zelta7 root;
    root.regs.push_back(regulator());
    root.regs.push_back(regulator());
    // The search starts at the root and returns the first object of the class, here regulator 0.
    EXPECT_EQ(find_unit_by_class(root, typeid(regulator)), &root.regs.at(0));
    EXPECT_EQ(find_unit_by_class(root, typeid(panel)), &root.panels[0]);
    // Exactly the class: a faceplate is no scheme here.
    root.panels[2].screens.faces().push_back(msch_face());
    EXPECT_EQ(find_unit_by_class(root, typeid(msch_screen)), nullptr);
    EXPECT_EQ(find_unit_by_class(root, typeid(msch_face)), &root.panels[2].screens.faces().at(0));
    // Searched from a regulator, no regulator is found, and the start object itself is not taken.
    EXPECT_EQ(find_unit_by_class(root.regs.at(0), typeid(regulator)), nullptr);

    // panel_of gives a faceplate its own panel, a panel itself, an object outside any panel null,
    // and null for null.
    EXPECT_EQ(panel_of(&root.panels[2].screens.faces().at(0)), &root.panels[2]);
    EXPECT_EQ(panel_of(&root.panels[2]), &root.panels[2]);
    EXPECT_EQ(panel_of(&root.regs.at(0)), nullptr);
    EXPECT_EQ(panel_of(nullptr), nullptr);
}

} // namespace
