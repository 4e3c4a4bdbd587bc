/*
 * Checks which help page each configuration object leads to, both through help_topic_of and
 * through the main window's Help action. help_topic_test builds a full configuration once per test
 * and supplies rows(), a table of object getters with their expected topics that both the topic
 * test and the slot test walk. help_pages checks on disk that every topic from help_topics() has a
 * page with an anchor and a title, and that help_topic_path of the topic resolves to that file.
 * help_slot_test puts the same configuration into a real main_window through a project-tree proxy;
 * help_for makes an index current, fires the action and returns the one URL that the capture
 * caught.
 */
#include "gui/models/project_model.h"
#include "gui/models/proxy_model.h"
#include "gui/shell/help_topics.h"
#include "gui/shell/main_window.h"
#include "platform/help.h"
#include "support/full_config.h"
#include "support/help_capture.h"
#include "zelta7/channels/analog_input.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/channels.h"
#include "zelta7/channels/discrete_input.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/devices/modules.h"
#include "zelta7/devices/node_list.h"
#include "zelta7/devices/version.h"
#include "zelta7/panels/panel.h"
#include "zelta7/panels/panel_list.h"
#include "zelta7/panels/panel_screens.h"
#include "zelta7/process/cyclogram.h"
#include "zelta7/process/link_list.h"
#include "zelta7/process/prog_task.h"
#include "zelta7/process/regulator_list.h"
#include "zelta7/process/table.h"
#include "zelta7/program/program.h"
#include "zelta7/program/subprogram.h"
#include "zelta7/schemes/msch_screen.h"
#include "zelta7/zelta7.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTreeView>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

class help_topic_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fresh configuration is built for every test, so edits such as a changed panel type or
        // subprogram view never leak between tests.
        root = test::make_full_config();
        // These assertions guarantee that the child(0) calls in rows() and in the helpers below
        // have something to reach; a failing one stops the test before any row is read.
        ASSERT_GT(root->prog.child_count(), 0u);
        ASSERT_GT(root->regs.child_count(), 0u);
        ASSERT_GT(root->stages.child_count(), 0u);
        ASSERT_GT(root->tasks.child_count(), 0u);
        ASSERT_GT(root->tables.child_count(), 0u);
        ASSERT_GT(root->nodes.child_count(), 0u);
        ASSERT_GT(root->panels.child_count(), 0u);
        // The faceplate row reads faces().child(0), so one faceplate is added when the full
        // configuration has none.
        if (first_panel().screens.faces().child_count() == 0)
            first_panel().screens.faces().push_back(msch_face());
    }

    // The static_cast takes every child of the panel list to be a panel.
    panel& first_panel() { return static_cast<panel&>(root->panels.child(0)); }
    subprogram& first_subprogram() { return static_cast<subprogram&>(root->prog.child(0)); }

    // The panel's device type lives in its version, so retyping a panel means giving it a new
    // version built from the code.
    static void set_panel_type(panel& p, std::uint32_t type) { p.set_version(version { module_modif(type) }); }

    // object is a function rather than a pointer, so each getter runs against the fixture's
    // configuration at the moment the row is used.
    struct row {
        const char* what;
        std::function<unit*()> object;
        const char* topic; // "" for the start page
    };

    // The objects of the tree with the topics of their pages, every row of the table and the
    // classes the table leaves to the start page.
    std::vector<row> rows()
    {
        zelta7& r = *root;
        return {
            { "root", [&] { return &r; }, "" },
            { "channels", [&] { return &r.chans; }, "mwa_chennels" },
            { "analog input groups", [&] { return &r.chans.analog_inputs(); }, "mwa_analog_inp" },
            { "analog input group", [&] { return &r.chans.analog_inputs().child(0); }, "mwa_analog_inp" },
            { "analog input", [&] { return &r.chans.analog_inputs().child(0).child(1); }, "mwa_analog_inp" },
            { "analog output groups", [&] { return &r.chans.analog_outputs(); }, "mwa_analog_out" },
            { "analog output", [&] { return &r.chans.analog_outputs().child(1).child(0); }, "mwa_analog_out" },
            { "discrete input groups", [&] { return &r.chans.discrete_inputs(); }, "mwa_diskr_inp" },
            { "discrete input", [&] { return &r.chans.discrete_inputs().child(0).child(0); }, "mwa_diskr_inp" },
            { "discrete output group", [&] { return &r.chans.discrete_outputs().child(2); }, "mwa_diskr_out" },
            { "discrete output", [&] { return &r.chans.discrete_outputs().child(0).child(3); }, "mwa_diskr_out" },
            { "module list", [&] { return &r.modules; }, "mwa_modification" },
            { "module", [&] { return &r.modules.child(r.modules.child_count() - 1); }, "" },
            { "processor", [&] { return &r.cpu; }, "" },
            { "program", [&] { return &r.prog; }, "mwa_ligic_program" },
            { "regulators", [&] { return &r.regs; }, "mwa_regulators" },
            { "regulator", [&] { return &r.regs.child(0); }, "mwa_regulators" },
            { "cyclogram", [&] { return &r.stages; }, "mwa_circle" },
            { "stage", [&] { return &r.stages.child(0); }, "mwa_circle" },
            { "programmed tasks", [&] { return &r.tasks; }, "mwa_prog_tables" },
            { "programmed task", [&] { return &r.tasks.child(0); }, "mwa_prog_tables" },
            { "tables", [&] { return &r.tables; }, "mwa_tables" },
            { "table", [&] { return &r.tables.child(0); }, "mwa_tables" },
            { "nodes", [&] { return &r.nodes; }, "node_settings" },
            { "node", [&] { return &r.nodes.child(0); }, "node_settings" },
            { "links", [&] { return &r.links; }, "ip-settings" },
            { "link", [&] { return &r.links.child(3); }, "ip-settings" },
            { "valves", [&] { return &r.valves; }, "" },
            { "panels", [&] { return &r.panels; }, "mwa_common_settings" },
            { "trends", [&] { return &first_panel().trends; }, "mwa_trends_settings" },
            { "trend", [&] { return &first_panel().trends.child(0); }, "mwa_trends_settings" },
            { "statistics", [&] { return &first_panel().stat; }, "mwa_hozuch_settings" },
            { "screens", [&] { return &first_panel().screens; }, "user_screens_settings" },
            { "trend screens", [&] { return &first_panel().screens.trends(); }, "panal_trends_settings" },
            { "trend screen", [&] { return &first_panel().screens.trends().child(0); }, "panal_trends_settings" },
            { "bar screens", [&] { return &first_panel().screens.bars(); }, "mwa_bargraph_settings" },
            { "bar screen", [&] { return &first_panel().screens.bars().child(0); }, "mwa_bargraph_settings" },
            { "info screens", [&] { return &first_panel().screens.infos(); }, "mwa_signal_settings" },
            { "info screen", [&] { return &first_panel().screens.infos().child(0); }, "mwa_signal_settings" },
            { "state screens", [&] { return &first_panel().screens.states(); }, "condition_panel_settings" },
            { "state screen", [&] { return &first_panel().screens.states().child(0); }, "condition_panel_settings" },
            { "schemes", [&] { return &first_panel().screens.mschs(); }, "mwa_mnemocheme" },
            { "scheme", [&] { return &first_panel().screens.mschs().child(0); }, "mwa_mnemocheme" },
            // A faceplate is a kind of scheme; its list is a class of its own without a page.
            { "faceplate", [&] { return &first_panel().screens.faces().child(0); }, "mwa_mnemocheme" },
            { "faceplates", [&] { return &first_panel().screens.faces(); }, "" },
        };
    }

    // Owns the configuration that every row and the derived fixture's proxy refer to.
    std::unique_ptr<zelta7> root;
};

TEST_F(help_topic_test, each_object_takes_the_topic_of_the_first_row_of_its_class)
{
    // An object that cannot be reached stops the loop at its row, and the row's name is reported.
    for (const row& r : rows()) {
        unit* u = r.object();
        ASSERT_NE(u, nullptr) << r.what;
        EXPECT_EQ(help_topic_of(u).toStdString(), r.topic) << r.what;
    }
    // A null object gets an empty topic, the same as a class without a page.
    EXPECT_TRUE(help_topic_of(nullptr).isEmpty());
}

TEST_F(help_topic_test, panels_take_their_page_by_device_type)
{
    panel& p = first_panel();
    // Two codes share one page. Zero and the code just above panel_1553 stand for unknown types,
    // which fall back to the start page.
    const struct {
        std::uint32_t type;
        const char* topic;
    } cases[] = {
        { device_code::panel_1553, "mwa_common_pu1-3" },
        { device_code::panel_1585, "mwa_common_pu1-3" },
        { device_code::panel_1601, "mwa_common_pu4" },
        { 0, "" },
        { device_code::panel_1553 + 1, "" },
    };
    for (const auto& c : cases) {
        // The same panel is retyped in each pass, so every case starts from the type the previous
        // case left.
        set_panel_type(p, c.type);
        EXPECT_EQ(help_topic_of(&p).toStdString(), c.topic) << c.type;
        // The panel's own parts keep their pages whatever the panel is.
        EXPECT_EQ(help_topic_of(&p.trends).toStdString(), "mwa_trends_settings") << c.type;
    }
}

TEST_F(help_topic_test, subprograms_take_their_page_by_view_and_the_generated_one_its_own)
{
    subprogram& s = first_subprogram();
    // On an ordinary subprogram the topic follows the view: the text view gives logic_edit and the
    // schema view gives logic_fbd.
    s.view = subprogram_view(SUBPROGRAM_TEXT);
    EXPECT_EQ(help_topic_of(&s), QStringLiteral("logic_edit"));
    s.view = subprogram_view(SUBPROGRAM_SCHEMA);
    EXPECT_EQ(help_topic_of(&s), QStringLiteral("logic_fbd"));

    // A subprogram built with true is a generated one; it keeps generate_prog in both views and is
    // not part of the configuration.
    subprogram generated(true);
    generated.view = subprogram_view(SUBPROGRAM_SCHEMA);
    EXPECT_EQ(help_topic_of(&generated), QStringLiteral("generate_prog"));
    generated.view = subprogram_view(SUBPROGRAM_TEXT);
    EXPECT_EQ(help_topic_of(&generated), QStringLiteral("generate_prog"));
}

TEST(help_pages, every_topic_has_its_page_with_the_anchor_in_the_help_folder)
{
    const QString folder = test::help_capture::program_help_folder();
    const QStringList topics = help_topics();
    // The table's topics, misspellings as the pages are named.
    EXPECT_EQ(topics,
        (QStringList { "mwa_chennels", "mwa_analog_inp", "mwa_analog_out", "mwa_diskr_inp", "mwa_diskr_out",
            "mwa_modification", "mwa_ligic_program", "generate_prog", "logic_edit", "logic_fbd", "mwa_regulators",
            "mwa_circle", "mwa_prog_tables", "mwa_tables", "node_settings", "ip-settings", "mwa_common_settings",
            "mwa_common_pu1-3", "mwa_common_pu4", "mwa_trends_settings", "mwa_hozuch_settings",
            "user_screens_settings", "panal_trends_settings", "mwa_bargraph_settings", "mwa_signal_settings",
            "condition_panel_settings", "mwa_mnemocheme" }));

    QStringList pages = topics;
    // The start page is checked for its anchor and title too, but not resolved, since no topic
    // names it.
    pages << QStringLiteral("index");
    for (const QString& page : pages) {
        // Each page's file name is its topic followed by ".htm" inside the program's help folder.
        QFile f(QDir(folder).filePath(page + QStringLiteral(".htm")));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
        const QByteArray text = f.readAll();
        EXPECT_TRUE(text.contains("id=\"ANCHOR1\"")) << page.toStdString();
        EXPECT_TRUE(text.contains("<title>")) << page.toStdString();
        if (page != QStringLiteral("index")) {
            // The page's own location reaches the page, not the start page.
            const platform::help_page p = platform::resolve_help(help_topic_path(page), folder);
            EXPECT_EQ(p.file, f.fileName());
            EXPECT_EQ(p.anchor, QStringLiteral("ANCHOR1"));
        }
    }
}

// The Help menu's slot over the real window: the project tree's current object decides the
// page; what opens is caught by the injected opener.
class help_slot_test : public help_topic_test {
protected:
    void SetUp() override
    {
        // The base SetUp must run first so that root exists before the proxy is built over it.
        help_topic_test::SetUp();
        window = std::make_unique<main_window>(QStringList { QStringLiteral("zcfg7") });
        // The tree shows the fixture's configuration through this proxy, so proxy->index_of finds
        // the same objects that rows() returns.
        proxy = make_project_tree_proxy(window->project_tree(), root.get());
        window->project_tree()->setModel(proxy);
        // The action is found by its menu text; if several match, the last one is kept.
        for (QAction* a : window->findChildren<QAction*>())
            if (a->text() == QStringLiteral("Help &content..."))
                help_action = a;
        ASSERT_NE(help_action, nullptr);
    }
    void TearDown() override
    {
        // The model is taken off the tree before the window is destroyed; the check covers a SetUp
        // that failed before the window was made.
        if (window)
            window->project_tree()->setModel(nullptr);
        window.reset();
    }

    // Runs the whole path a user takes: the capture is cleared, the index is made current, pending
    // work settles, and the action fires and settles. Exactly one opened page is expected; when
    // none was caught, an empty URL is returned so the comparison fails instead of crashing.
    QUrl help_for(const QModelIndex& index)
    {
        capture.clear();
        window->project_tree()->setCurrentIndex(index);
        EXPECT_TRUE(window->idle());
        help_action->trigger();
        EXPECT_TRUE(window->idle());
        EXPECT_EQ(capture.opened_pages().size(), 1u);
        return capture.opened_pages().empty() ? QUrl() : capture.opened_pages().back().url;
    }

    test::help_capture capture;
    std::unique_ptr<main_window> window;
    proxy_model* proxy = nullptr;
    QAction* help_action = nullptr;
};

TEST_F(help_slot_test, the_current_object_of_the_tree_opens_its_page_at_the_anchor)
{
    int shown = 0;
    for (const row& r : rows()) {
        const QModelIndex index = proxy->index_of(r.object());
        // Objects without a tree row, and the root itself, cannot be made current, so they are
        // skipped.
        if (!index.isValid() || r.object() == root.get())
            continue; // not a row of the project tree
        ++shown;
        // A row with a topic expects its page at ANCHOR1. An empty topic, tested by its first
        // character, expects the start page.
        const QUrl expected = *r.topic ? test::help_capture::page_url(QLatin1String(r.topic) + QStringLiteral(".htm"), QStringLiteral("ANCHOR1"))
                                       : test::help_capture::start_url();
        EXPECT_EQ(help_for(index), expected) << r.what;
    }
    // Requiring at least twenty rows keeps the skipping above from silently emptying the test.
    EXPECT_GE(shown, 20);

    // After the retype to panel_1601 the same tree row must lead to the page for that device type.
    first_panel().set_version(version { module_modif(device_code::panel_1601) });
    EXPECT_EQ(help_for(proxy->index_of(&first_panel())),
        test::help_capture::page_url(QStringLiteral("mwa_common_pu4.htm"), QStringLiteral("ANCHOR1")));
}

TEST_F(help_slot_test, without_a_current_item_help_opens_the_start_page)
{
    // An invalid index leaves the tree with no current item, which leads to the start page. With
    // no model at all, the start page is expected too.
    EXPECT_EQ(help_for(QModelIndex()), test::help_capture::start_url());
    window->project_tree()->setModel(nullptr);
    EXPECT_EQ(help_for(QModelIndex()), test::help_capture::start_url());
}

} // namespace
