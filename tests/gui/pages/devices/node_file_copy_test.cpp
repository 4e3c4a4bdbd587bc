// Copying channel settings and identifiers from a node's own project file: through the node
// page against project files made by the test (valid, missing, a folder, a device, broken XML,
// one declaring an entity, one without channels), the configuration compared whole, the
// messages, the groups announced; the check of the node that comes first; and the copy itself
// for groups of different kinds and for outputs, whose formulas and hand flags stay.
#include "gui/pages/devices/node_editor.h"
#include "gui/pages/devices/node_file_copy.h"

#include "common/s11n.h"
#include "common/s11n_xml.h"
#include "zelta7/channels/analog_input.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/discrete_input.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/devices/device_codes.h"

#include "node_pages_support.h"
#include "support/gui_host_window.h"
#include "support/gui_scripted_prompt.h"
#include "support/project_text.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QPushButton>
#include <QTableView>
#include <QTreeView>

#include <boost/filesystem/operations.hpp>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using node_test::add_node;
using node_test::line;
using strings = std::vector<std::string>;

// Looks up the channel at a reference such as "DO3.4" and casts it to a discrete output. The cast
// on a reference throws std::bad_cast when the channel has another kind, so a wrong reference
// stops the test at once.
discrete_output& dout(zelta7& root, const char* ref)
{
    return dynamic_cast<discrete_output&>(*root.chans.find_channel(cnumber::parse(ref)));
}

// The same lookup for analog outputs; a channel of another kind throws std::bad_cast.
analog_output& aout(zelta7& root, const char* ref)
{
    return dynamic_cast<analog_output&>(*root.chans.find_channel(cnumber::parse(ref)));
}

// Reads the whole file in binary mode, so the check before and after the copy sees every byte,
// line endings included.
std::string file_text(const boost::filesystem::path& path)
{
    std::ifstream in(path.string(), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class node_file_copy : public test::project_file_test {
protected:
    // Builds two 801 configurations. root is the one the copy changes. remote is filled first and
    // then written to "remote node.zlt7" under base_, so that file holds the remote settings
    // before any test shows the page.
    void SetUp() override
    {
        test::project_file_test::SetUp();
        root = node_test::config(device_code::processor_801);
        fill_own(*root);
        remote = node_test::config(device_code::processor_801);
        fill_remote(*remote);
        project = base_ / "remote node.zlt7";
        s11n::storage tree;
        remote->save(tree);
        s11n::xml::write_file(project, tree);
    }

    // This configuration: identifiers, an output formula and hand flag, an input group.
    static void fill_own(zelta7& r)
    {
        r.prog.set_prog_id(cnumber::parse("DI1.1"), "local_a");
        r.prog.set_prog_id(cnumber::parse("DI1.2"), "local_b");
        r.prog.set_prog_id(cnumber::parse("DO3.2"), "valve_out");
        r.chans.find_group(cnumber::parse("DI1"))->caption = "Local inputs";
        // All ten outputs get one formula, and the even ones get the hand flag. fill_remote sets
        // the hand flag on the odd ones, so each channel shows whether its own flag was kept:
        // DO3.4 must stay hand, DO3.3 must not.
        for (int i = 1; i <= 10; ++i) {
            discrete_output& o = dout(r, ("DO3." + std::to_string(i)).c_str());
            o.fml.set_str("AND(DI1.1)");
            o.is_hand = i % 2 == 0;
        }
        // The remote outputs have formula "AI9.9" and no hand flag, so after the copy AO5 must
        // still read "AI1.1 * 2" with the hand flag set.
        for (int i = 1; i <= 8; ++i) {
            aout(r, ("AO5." + std::to_string(i)).c_str()).formula.text = "AI1.1 * 2";
            aout(r, ("AO5." + std::to_string(i)).c_str()).is_hand = true;
        }
    }

    // The node's configuration: groups with other settings and identifiers.
    static void fill_remote(zelta7& r)
    {
        // DI2.2 gets no identifier, so the copy must clear "local_b" from DI1.2, as checked
        // further down.
        r.prog.set_prog_id(cnumber::parse("DI2.1"), "remote_a");
        r.prog.set_prog_id(cnumber::parse("DI2.3"), "remote_c");
        r.prog.set_prog_id(cnumber::parse("DO5.2"), "remote_valve");
        channel_group& di = *r.chans.find_group(cnumber::parse("DI2"));
        di.caption = "Remote inputs";
        // The bounce and enabled settings of DI2.4 differ from this configuration's DI1.4, so the
        // whole-group copy carries a visible channel setting.
        dynamic_cast<discrete_input&>(*r.chans.find_channel(cnumber::parse("DI2.4"))).bounce = 0.75f;
        r.chans.find_channel(cnumber::parse("DI2.4"))->enabled = true;
        for (int i = 1; i <= 10; ++i) {
            discrete_output& o = dout(r, ("DO5." + std::to_string(i)).c_str());
            o.enabled = true;
            // Each frequency is 300 plus the index, so DO5.4 gives 304, the value the spot check
            // expects on DO3.4.
            o.freq = 300 + static_cast<std::uint32_t>(i);
            o.fml.set_str("OR(DI9.9)");
            o.is_hand = i % 2 != 0;
        }
        for (int i = 1; i <= 8; ++i) {
            analog_output& o = aout(r, ("AO6." + std::to_string(i)).c_str());
            o.set_descr("Remote out " + std::to_string(i));
            o.formula.text = "AI9.9";
            o.is_hand = false;
        }
        // Only the caption differs here, so the AI4 line changes one visible field.
        r.chans.find_group(cnumber::parse("AI6"))->caption = "Remote analog";
    }

    // The node page over root's node with the lines and the path, in a host window.
    node& show(const std::vector<node_item>& lines, const boost::filesystem::path& path)
    {
        // The page is created with host as its parent, and the node is added before show_page, so
        // the page opens on a node that already has its lines and file path.
        page = new node_editor(&host);
        host.show();
        // The path given here is the file the copy actions read.
        node& n = add_node(*root, "192.168.0.60", lines, path.string());
        host.show_page(*page, n);
        // Calls made while the page is shown are dropped, so the later checks see only what the
        // copy announced.
        host.clear_calls();
        return n;
    }

    // The configuration that the page edits and the copy writes into.
    std::unique_ptr<zelta7> root;
    // The source configuration, kept in memory so the expected result can be built from it.
    std::unique_ptr<zelta7> remote;
    // Path of the saved remote configuration.
    boost::filesystem::path project;
    test::host_window host;
    node_editor* page = nullptr;
};

TEST_F(node_file_copy, copy_all_takes_the_matched_groups_and_their_identifiers)
{
    // Neither fill touches DI8, so the DI8 to DI8 line finds equal groups, changes nothing and
    // must not be announced.
    const node& n = show({ line("DI1", "DI2"), line("DO3", "DO5"), line("AI4", "AI6"), line("AO5", "AO6"),
                             line("DI8", "DI8") },
        project);
    const std::string file_before = file_text(project);

    // What the copy must give, made by hand from the parts of the two configurations.
    zelta7 expected(*root);
    expected.nodes = root->nodes;
    // For every index of the own group, takes the identifier at the same index of the external
    // group. Empty identifiers count too, so DI1.2 ends with "" because DI2.2 has none.
    auto take_ids = [&](const char* own, const char* ext) {
        const std::uint32_t o = cnumber::parse(own).group;
        const std::uint32_t e = cnumber::parse(ext).group;
        for (std::uint32_t i = 0; i < cnumber::group_size(o); ++i)
            expected.prog.set_prog_id(cnumber(o, i), remote->prog.get_prog_id(cnumber(e, i), false).id);
    };
    take_ids("DI1", "DI2");
    // Input groups are taken whole, captions and channel settings included.
    dynamic_cast<discrete_input_group&>(*expected.chans.find_group(cnumber::parse("DI1")))
        = dynamic_cast<const discrete_input_group&>(*remote->chans.find_group(cnumber::parse("DI2")));
    take_ids("DO3", "DO5");
    // Outputs are taken from the remote channel, then their own formula and hand flag are put
    // back. For DO3.4: freq 304 comes from DO5.4, while "AND(DI1.1)" and hand true (4 is even)
    // stay.
    for (int i = 1; i <= 10; ++i) {
        discrete_output& o = dout(expected, ("DO3." + std::to_string(i)).c_str());
        const dout_formula kept = o.fml;
        const bool hand = o.is_hand;
        o = dout(*remote, ("DO5." + std::to_string(i)).c_str());
        o.fml = kept;
        o.is_hand = hand;
    }
    take_ids("AI4", "AI6");
    dynamic_cast<analog_input_group&>(*expected.chans.find_group(cnumber::parse("AI4")))
        = dynamic_cast<const analog_input_group&>(*remote->chans.find_group(cnumber::parse("AI6")));
    take_ids("AO5", "AO6");
    // The hand flag is set back to true because fill_own set it on every AO5 channel.
    for (int i = 1; i <= 8; ++i) {
        analog_output& o = aout(expected, ("AO5." + std::to_string(i)).c_str());
        const std::string kept = o.formula.text;
        o = aout(*remote, ("AO6." + std::to_string(i)).c_str());
        o.formula.text = kept;
        o.is_hand = true;
    }

    test::scripted_prompt prompt;
    page->copy_all_action()->trigger();
    // The streamed text is built only when the check fails, that is when at least one box exists.
    EXPECT_TRUE(prompt.boxes().empty()) << prompt.boxes().front().text.toStdString();
    // Comparing the whole project text catches any field the copy changed beyond these rules.
    EXPECT_TRUE(test::same_project_text(test::project_text(*root), test::project_text(expected)));

    // Spot checks of what the rules say.
    EXPECT_EQ(root->chans.find_group(cnumber::parse("DI1"))->caption, "Remote inputs");
    EXPECT_EQ(root->prog.get_prog_id(cnumber::parse("DI1.1"), false).id, "remote_a");
    EXPECT_EQ(root->prog.get_prog_id(cnumber::parse("DI1.2"), false).id, "") << "the node's channel has none";
    EXPECT_EQ(root->prog.get_prog_id(cnumber::parse("DO3.2"), false).id, "remote_valve");
    EXPECT_EQ(dout(*root, "DO3.4").freq, 304u);
    EXPECT_EQ(dout(*root, "DO3.4").fml.str(), "AND(DI1.1)");
    EXPECT_TRUE(dout(*root, "DO3.4").is_hand);
    // DO3.3 is odd, so it keeps its own false flag even though remote DO5.3 has the hand flag.
    EXPECT_FALSE(dout(*root, "DO3.3").is_hand);
    EXPECT_EQ(aout(*root, "AO5.1").descr, "Remote out 1");
    EXPECT_EQ(aout(*root, "AO5.1").formula.text, "AI1.1 * 2");

    // The node stored first, then each group the copy changed; DI8 was alike on both sides.
    std::vector<const unit*> announced;
    // Collects the units passed to unit_changed, in the order the page announced them.
    for (const auto& c : host.calls())
        if (c.name == "unit_changed")
            announced.push_back(c.u);
    // The node comes first, then the changed groups in line order; DI8 is absent because it did
    // not change.
    EXPECT_EQ(announced, (std::vector<const unit*> { &n, root->chans.find_group(cnumber::parse("DI1")),
                             root->chans.find_group(cnumber::parse("DO3")),
                             root->chans.find_group(cnumber::parse("AI4")),
                             root->chans.find_group(cnumber::parse("AO5")) }));
    EXPECT_EQ(file_text(project), file_before) << "the node's file is only read";
}

TEST_F(node_file_copy, copy_one_takes_the_current_line_only)
{
    show({ line("DI1", "DI2"), line("DO3", "DO5") }, project);
    // The table of lines; row 1 is the DO3 to DO5 line.
    auto* items = node_test::child<QTableView>(*page, "items");
    test::scripted_prompt prompt;
    // No row is current yet, so this trigger must change nothing and show no box.
    page->copy_one_action()->trigger();
    EXPECT_EQ(root->chans.find_group(cnumber::parse("DI1"))->caption, "Local inputs") << "no current line";

    // With the DO3 line current, only DO3 takes remote values: DO3.1 gets freq 301, while DI1's
    // caption and identifiers stay as they were.
    items->setCurrentIndex(items->model()->index(1, 0));
    page->copy_one_action()->trigger();
    EXPECT_EQ(root->chans.find_group(cnumber::parse("DI1"))->caption, "Local inputs");
    EXPECT_EQ(dout(*root, "DO3.1").freq, 301u);
    EXPECT_EQ(root->prog.get_prog_id(cnumber::parse("DI1.1"), false).id, "local_a");
    EXPECT_TRUE(prompt.boxes().empty());
}

TEST_F(node_file_copy, files_that_cannot_be_read_are_reported_and_change_nothing)
{
    // Writes the text to a file under base_ and returns its path, so each broken file exists
    // before the case list is built.
    const auto write = [&](const char* name, const std::string& text) {
        const boost::filesystem::path p = base_ / name;
        std::ofstream(p.string(), std::ios::binary) << text;
        return p;
    };
    // A folder with the project extension, so only the kind of entry can be refused.
    boost::filesystem::create_directory(base_ / "a folder.zlt7");
    const struct {
        const char* name;
        boost::filesystem::path path;
        std::string message; // the whole message, or its beginning when it ends with "*"
    } cases[] = {
        { "missing", base_ / "nowhere.zlt7", "Configuration file \"" + (base_ / "nowhere.zlt7").string() + "\" not found" },
        { "a folder", base_ / "a folder.zlt7", "\"" + (base_ / "a folder.zlt7").string() + "\" is not a configuration file" },
        { "a device", "/dev/null", "\"/dev/null\" is not a configuration file" },
        { "broken XML", write("broken.zlt7", "<zelta7><channels></zelta7>"), "mismatched tag at line 1" },
        { "an entity declaration",
          write("entity.zlt7", "<?xml version=\"1.0\"?>\n<!DOCTYPE zelta7 [<!ENTITY x \"DI1\">]>\n<zelta7><channels/></zelta7>"),
          "entity declarations are not allowed at line 2" },
        { "no channels", write("empty.zlt7", "<zelta7><program/></zelta7>"), "*channels" },
    };
    // The node list is emptied so that each case shows a fresh page over one node with that case's
    // path.
    for (const auto& c : cases) {
        root->nodes.resize(0);
        show({ line("DI1", "DI2"), line("DO3", "DO5") }, c.path);
        const std::string before = test::project_text(*root);
        test::scripted_prompt prompt;
        page->copy_all_action()->trigger();
        // Each failure must give exactly one error box.
        ASSERT_EQ(prompt.boxes().size(), 1u) << c.name;
        EXPECT_EQ(prompt.boxes()[0].title.toStdString(), "An error occurred") << c.name;
        const std::string text = prompt.boxes()[0].text.toStdString();
        // A leading '*' means only the text after it must appear somewhere in the message.
        if (c.message.front() == '*')
            EXPECT_NE(text.find(c.message.substr(1)), std::string::npos) << c.name << ": " << text;
        else
            EXPECT_EQ(text, c.message) << c.name;
        // A read that fails must leave the configuration exactly as it was.
        EXPECT_TRUE(test::same_project_text(test::project_text(*root), before)) << c.name;
        // The node is still announced, but no group is.
        EXPECT_EQ(host.call_names(), strings { "unit_changed" }) << c.name << ": the node alone";
    }
}

TEST_F(node_file_copy, a_node_with_validation_messages_is_not_copied_and_a_message_focuses_its_field)
{
    // The second line has no external group, so validation reports a message and the copy must not
    // start.
    show({ line("DI1", "DI2"), line("DO3", "") }, project);
    const std::string before = test::project_text(*root);
    auto* items = node_test::child<QTableView>(*page, "items");
    // The scripted dialog checks that only "go" is offered, not "go_on". It then selects the first
    // message and follows it with "go".
    node_test::dialog_script script([](QDialog& d) {
        EXPECT_FALSE(d.findChild<QPushButton*>(QStringLiteral("go_on"))->isVisibleTo(&d));
        EXPECT_TRUE(d.findChild<QPushButton*>(QStringLiteral("go"))->isVisibleTo(&d));
        auto* view = d.findChild<QTreeView*>(QStringLiteral("treeView"));
        view->setCurrentIndex(view->model()->index(0, 0));
        d.findChild<QPushButton*>(QStringLiteral("go"))->click();
        return d.result();
    });
    test::scripted_prompt prompt;
    page->copy_all_action()->trigger();
    // Exactly one dialog was shown, the list of configuration errors.
    EXPECT_EQ(script.titles, strings { "Configuration errors" });
    EXPECT_TRUE(prompt.boxes().empty());
    // Nothing was copied, because the messages stopped the copy.
    EXPECT_TRUE(test::same_project_text(test::project_text(*root), before));
    // "String 2 not assigned ext group" names the external group of the second line.
    EXPECT_EQ(items->currentIndex().row(), 1);
    EXPECT_EQ(items->currentIndex().column(), 1);
}

TEST_F(node_file_copy, groups_of_different_kinds_or_missing_are_skipped)
{
    // Reads the file and copies directly, without the page, so the rules of copy_node_groups are
    // checked on their own.
    const node_project source = read_node_project(project);
    const std::string before = test::project_text(*root);
    // Each line fails differently: DO3 from AI6 and AI4 from DI2 mix kinds, group 200 with
    // cnumber::none is not found, and a default cnumber has no own group. The result is empty and
    // the configuration is unchanged.
    const std::vector<const channel_group*> changed = copy_node_groups(*root, source,
        { line("DO3", "AI6"), line("AI4", "DI2"), node_item { cnumber::parse("DO3"), cnumber(200, cnumber::none) },
            node_item { cnumber(), cnumber::parse("DO5") } });
    EXPECT_TRUE(changed.empty());
    EXPECT_TRUE(test::same_project_text(test::project_text(*root), before));

    // The same group twice is announced once.
    const std::vector<const channel_group*> twice
        = copy_node_groups(*root, source, { line("DO3", "DO5"), line("DI1", "DI2"), line("DO3", "DO5") });
    EXPECT_EQ(twice, (std::vector<const channel_group*> { root->chans.find_group(cnumber::parse("DO3")),
                         root->chans.find_group(cnumber::parse("DI1")) }));
}

} // namespace
