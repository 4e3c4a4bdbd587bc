// What the cyclogram and stage pages leave in a project file: a cyclogram edited only through
// them survives saving and loading, and a look at the cyclogram and every stage (every kind
// of parameter among them, a table's and an older processor's included) leaves the project
// unmodified and its file byte for byte the same.
#include "gui/framework/tree_box.h"
#include "gui/framework/units_toolbar.h"
#include "gui/models/proxy_model.h"
#include "gui/pages/panels/stat_editor.h"
#include "gui/pages/process/cyclogram_editor.h"
#include "gui/pages/process/prog_task_editor.h"
#include "gui/pages/process/pstage_editor.h"
#include "gui/pages/process/stage_editor.h"
#include "gui/pages/process/table_editor.h"
#include "gui/pages/process/valve_editor.h"
#include "gui/shell/editor_registry.h"
#include "gui/shell/main_window.h"
#include "zelta7/image/program_impl.h"
#include "zelta7/devices/modules.h"
#include "zelta7/zelta7.h"

#include "support/full_config.h"
#include "support/gui_host_window.h"
#include "support/gui_scripted_prompt.h"
#include "support/gui_widgets.h"
#include "support/project_text.h"

#include "page_visits_support.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>
#include <QTreeView>

#include <string>
#include <typeindex>

namespace {

using test::child;

using stage_pages_file = test::process_page_file_test;

TEST_F(stage_pages_file, process_objects_edited_through_the_pages_survives_the_project_file)
{
    zelta7 root;
    root.modules.make_module(1553, false).address = 41;
    test::host_window host;
    host.resize(900, 1100);
    host.show();
    test::scripted_prompt prompt;

    // The cyclogram page works on the whole stage list, and each trigger of its insert action adds
    // one stage; three triggers give indices 0 to 2, so stage 1 can be edited below while stage 2
    // keeps its generated caption "Stage 3".
    auto* cycle = new cyclogram_editor(&host);
    host.show_page(*cycle, root.stages);
    for (int i = 0; i < 3; ++i)
        cycle->findChild<units_toolbar*>()->insert_action->trigger();

    auto* page = new stage_editor(&host);
    page->make_emitter(page);
    host.show_page(*page, root.stages.at(1));
    // setChecked alone never emits QGroupBox::clicked, which Qt sends only for user clicks, so the
    // signal is emitted by hand to let the page react as it would to a real click.
    child<QGroupBox>(*page, "is_enabled")->setChecked(true);
    emit child<QGroupBox>(*page, "is_enabled")->clicked(true);
    child<QLineEdit>(*page, "caption")->setText(QStringLiteral("Fill"));
    child<QSpinBox>(*page, "loop_count")->setValue(4);
    // "00:10:30" is read as hours, minutes and seconds: 10 × 60 + 30 = 630 seconds, the length
    // checked after loading.
    child<QLineEdit>(*page, "length")->setText(QStringLiteral("00:10:30"));
    child<QCheckBox>(*page, "friday")->setChecked(true);
    // The first action on the parameters toolbar adds one parameter, so the stage later holds
    // exactly one.
    page->findChild<QGroupBox*>(QStringLiteral("parameters"))->findChild<QToolBar*>()->actions().at(0)->trigger();
    auto* params = child<QListView>(*page, "params");
    // A parameter must be current before the point toolbar can act on it; its first action then
    // gives parameter 0 one point.
    params->setCurrentIndex(params->model()->index(0, 0));
    page->findChild<QGroupBox*>(QStringLiteral("param_points"))->findChild<QToolBar*>()->actions().at(0)->trigger();
    // The panel page belongs to the stage page and writes into the stage's psettings, entry 0
    // here.
    pstage_editor* ps = page->panel_page();
    auto* enabled = child<QGroupBox>(*ps, "enabled");
    enabled->setChecked(true);
    emit enabled->clicked(true);
    // keyClicks types the caption key by key, as a user would, rather than setting the text at
    // once.
    QTest::keyClicks(child<QLineEdit>(*ps, "caption"), QStringLiteral("On panel"));
    // commit moves the page's edits into the root; the ASSERT stops the test if the page refused
    // them.
    ASSERT_TRUE(host.commit());

    // The page edits an existing element, so the table is added to the root before the page is
    // shown on it.
    root.tables.push_back(table());
    auto* values = new table_editor(&host);
    values->make_emitter(values);
    host.show_page(*values, root.tables.at(0));
    child<QLineEdit>(*values, "caption")->setText(QStringLiteral("Curve"));
    child<QSpinBox>(*values, "count")->setValue(4);
    // The unchecked box must come back as is_load false after loading.
    child<QCheckBox>(*values, "is_cold")->setChecked(false);
    ASSERT_TRUE(host.commit());

    root.valves.push_back(valve());
    auto* valves = new valve_editor(&host);
    valves->make_emitter(valves);
    host.show_page(*valves, root.valves.at(0));
    // The limit signal is chosen through the tree box, and cnumber(1, 2) must come back in
    // lim_close.
    treebox_set_signal(*child<TreeBox>(*valves, "lim_close"), cnumber(1, 2));
    ASSERT_TRUE(host.commit());

    root.tasks.push_back(prog_task());
    auto* task = new prog_task_editor(&host);
    task->make_emitter(task);
    host.show_page(*task, root.tasks.at(0));
    child<QCheckBox>(*task, "is_cycle")->click();
    ASSERT_TRUE(host.commit());

    // Round trip: the root is written to text, loaded into a fresh project, then compared both as
    // objects and as text, so a field lost or reordered by saving shows in one of the two checks.
    const std::string text = test::project_text(root);
    zelta7 loaded;
    test::load_project_text(loaded, text);
    EXPECT_TRUE(loaded == root);
    EXPECT_TRUE(test::same_project_text(test::project_text(loaded), text));
    ASSERT_EQ(loaded.stages.size(), 3u);
    const stage& s = loaded.stages.at(1);
    EXPECT_TRUE(s.is_enabled);
    EXPECT_EQ(s.caption, "Fill");
    EXPECT_EQ(s.loop_count, 4u);
    EXPECT_EQ(s.length, boost::posix_time::seconds(630));
    EXPECT_TRUE(s.days.test(4));
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s.at(0).size(), 1u);
    EXPECT_TRUE(s.psettings[0].enabled);
    EXPECT_EQ(s.psettings[0].caption(), "On panel");
    EXPECT_EQ(loaded.stages.at(2).caption, "Stage 3");
    ASSERT_EQ(loaded.tables.size(), 1u);
    EXPECT_EQ(loaded.tables.at(0).caption, "Curve");
    EXPECT_EQ(loaded.tables.at(0).count(), 4u);
    EXPECT_FALSE(loaded.tables.at(0).is_load);
    ASSERT_EQ(loaded.valves.size(), 1u);
    EXPECT_EQ(loaded.valves.at(0).lim_close, cnumber(1, 2));
    ASSERT_EQ(loaded.tasks.size(), 1u);
    EXPECT_TRUE(loaded.tasks.at(0).cycle);
    EXPECT_EQ(loaded.tasks.at(0).count(), 3u);
}

TEST_F(stage_pages_file, a_look_at_the_cyclogram_every_stage_table_valve_task_and_statistics_list_leaves_the_project_and_its_file_as_they_were)
{
    // The registry is global; its size is kept so the page rows added below can be cut off again
    // at the end.
    const std::size_t rows_before = editor_registry().size();
    test::add_page_row<cyclogram_editor>(typeid(cyclogram));
    test::add_page_row<stage_editor>(typeid(stage));
    test::add_page_row<table_editor>(typeid(table));
    test::add_page_row<valve_editor>(typeid(valve));
    test::add_page_row<prog_task_editor>(typeid(prog_task));
    test::add_page_row<stat_editor>(typeid(statistica));
    // Each letter goes into cpu.ver.modpo, and each pass writes, visits and checks its own file at
    // the same path.
    for (const char letter : { 'S', 'B' }) {
        const QString path = QString::fromStdString((base_ / "stages.zlt7").string());
        {
            // The full configuration lives only in this scope, so the visits start from the file
            // alone.
            std::unique_ptr<zelta7> full = test::make_full_config();
            full->cpu.ver.modpo = static_cast<std::uint8_t>(letter);
            // A table's parameter, which the channel field cannot show.
            if (!full->tables.empty()) {
                stage_param p;
                // Table code with index 0 refers to the first table, which is why the parameter is
                // added only when a table exists.
                p.chan = cnumber(cnumber::table_code, 0);
                p.push_back(stage_point());
                full->stages.at(0).push_back(p);
            }
            s11n::storage tree;
            full->save(tree);
            s11n::xml::write_file(base_ / "stages.zlt7", tree);
        }
        // Builds the pages to visit over a loaded root: the cyclogram first, then every stage,
        // table, valve and task, each paired with the type its page is registered for.
        const auto visits_of = [](zelta7& root) {
            test::page_visits visits { { &root.stages, &typeid(cyclogram) } };
            for (std::size_t i = 0; i < root.stages.size(); ++i)
                visits.push_back({ &root.stages.at(i), &typeid(stage) });
            for (std::size_t i = 0; i < root.tables.size(); ++i)
                visits.push_back({ &root.tables.at(i), &typeid(table) });
            for (std::size_t i = 0; i < root.valves.size(); ++i)
                visits.push_back({ &root.valves.at(i), &typeid(valve) });
            for (std::size_t i = 0; i < root.tasks.size(); ++i)
                visits.push_back({ &root.tasks.at(i), &typeid(prog_task) });
            // The tree shows the panels on the bus.
            for (std::size_t i = 0; i < root.panels.size(); ++i)
                if (root.modules.find_by_address(first_panel_address + static_cast<std::uint32_t>(i)) != nullptr)
                    visits.push_back({ &root.panels[i].stat, &typeid(statistica) });
            return visits;
        };
        // Called for each shown page; only a stage page reacts, stepping through each parameter
        // row and each panel row so that every one of them is shown once.
        const auto on_page = [](view_editor* shown) {
            if (auto* page = dynamic_cast<stage_editor*>(shown)) {
                // Every parameter and every panel shown.
                auto* params = child<QListView>(*page, "params");
                for (int p = 0; p < params->model()->rowCount(); ++p)
                    params->setCurrentIndex(params->model()->index(p, 0));
                auto* panels = child<QListWidget>(*page->panel_page(), "panels");
                for (int p = 0; p < panels->count(); ++p)
                    panels->setCurrentRow(p);
            }
        };
        // The letter is passed on as a one-character string; ASSERT_NO_FATAL_FAILURE ends the loop
        // at the first fatal failure inside the visits.
        ASSERT_NO_FATAL_FAILURE(test::expect_visits_change_nothing(path, visits_of, on_page, std::string(1, letter)));
    }
    // Drops the rows added above and clears packed_blocks, both global, so later tests start from
    // the state they had before this one.
    editor_registry().resize(rows_before);
    packed_blocks().clear();
}

} // namespace
