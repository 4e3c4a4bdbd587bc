// What the process pages leave in a project file: a configuration edited only through them
// survives saving and loading, and a look at every list and regulator in the main window
// leaves the project unmodified and its file byte for byte the same.
#include "gui/framework/units_toolbar.h"
#include "gui/models/proxy_model.h"
#include "gui/pages/process/pregulators_editor.h"
#include "gui/pages/process/process_list_editors.h"
#include "gui/pages/process/regulator_editor.h"
#include "gui/shell/editor_registry.h"
#include "gui/shell/main_window.h"
#include "zelta7/image/program_impl.h"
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
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QTableView>
#include <QTreeView>

#include <memory>
#include <string>
#include <typeindex>

namespace {

using test::child;

using process_pages_file = test::process_page_file_test;

TEST_F(process_pages_file, a_configuration_edited_through_the_pages_survives_the_project_file)
{
    zelta7 root;
    root.modules.make_module(1553, false).address = 41;
    test::host_window host;
    host.resize(900, 1000);
    host.show();
    test::scripted_prompt prompt;

    // Each list is filled through its own page's Add, so every element carries the caption the
    // page stores: three regulators, one table, two tasks and one valve.
    auto* regs = new regulators_editor(&host);
    regs->make_emitter(regs);
    host.show_page(*regs, root.regs);
    auto* bar = regs->findChild<units_toolbar*>();
    for (int i = 0; i < 3; ++i)
        bar->insert_action->trigger();
    auto* tables = new tables_editor(&host);
    host.show_page(*tables, root.tables);
    tables->findChild<units_toolbar*>()->insert_action->trigger();
    auto* tasks = new prog_tasks_editor(&host);
    host.show_page(*tasks, root.tasks);
    tasks->findChild<units_toolbar*>()->insert_action->trigger();
    tasks->findChild<units_toolbar*>()->insert_action->trigger();
    auto* valves = new valves_editor(&host);
    host.show_page(*valves, root.valves);
    valves->findChild<units_toolbar*>()->insert_action->trigger();

    auto* page = new regulator_editor(&host);
    page->make_emitter(page);
    // The regulator page edits row 0 and writes nothing until commit, so its caption is checked
    // only after the commit.
    host.show_page(*page, root.regs.at(0));
    child<QGroupBox>(*page, "enabled")->setChecked(true);
    child<QLineEdit>(*page, "caption")->setText(QStringLiteral("Boiler"));
    child<QDoubleSpinBox>(*page, "Umax")->setValue(88.5);
    // enabled_1 sits on the panel page and is expected to set the first panel_enabled flag, which
    // is checked after the reload.
    child<QCheckBox>(*page->panel_page(), "enabled_1")->click();
    auto* trend = child<QComboBox>(*page->panel_page(), "trend_period");
    trend->setCurrentIndex(trend->findData(static_cast<int>(trend_period_definition::p5m)));
    ASSERT_TRUE(host.commit());
    EXPECT_EQ(root.regs.at(0).caption, "Boiler");

    // The second task moved up: the names follow the positions, the captions their tasks.
    host.show_page(*tasks, root.tasks);
    auto* view = tasks->findChild<QTableView*>();
    view->setCurrentIndex(view->model()->index(1, 0));
    tasks->findChild<units_toolbar*>()->move_up_action->trigger();
    EXPECT_EQ(root.tasks.at(0).caption, "Task 2");

    // Round trip: the text is loaded into a fresh configuration, which must equal root and must
    // write the same text again.
    const std::string text = test::project_text(root);
    zelta7 loaded;
    test::load_project_text(loaded, text);
    EXPECT_TRUE(loaded == root);
    EXPECT_TRUE(test::same_project_text(test::project_text(loaded), text));
    ASSERT_EQ(loaded.regs.size(), 3u);
    EXPECT_EQ(loaded.regs.at(0).caption, "Boiler");
    EXPECT_TRUE(loaded.regs.at(0).enabled);
    EXPECT_FLOAT_EQ(loaded.regs.at(0).Umax, 88.5f);
    EXPECT_TRUE(loaded.regs.at(0).panel.panel_enabled[0]);
    EXPECT_EQ(loaded.regs.at(0).panel.trend_dsc.value(), trend_period_definition::p5m);
    // The third regulator keeps the caption its Add stored, "Regulator 3".
    EXPECT_EQ(loaded.regs.at(2).caption, "Regulator 3");
    EXPECT_EQ(loaded.tables.size(), 1u);
    EXPECT_EQ(loaded.tasks.size(), 2u);
    EXPECT_EQ(loaded.valves.size(), 1u);
}

TEST_F(process_pages_file, a_look_at_every_process_page_leaves_the_project_and_its_file_as_they_were)
{
    // Rows are added to the registry for the page types the main window must find, and the
    // registry is cut back to its earlier size at the end.
    const std::size_t rows_before = editor_registry().size();
    test::add_page_row<prog_tasks_editor>(typeid(prog_tasks_list));
    test::add_page_row<tables_editor>(typeid(table_list));
    test::add_page_row<regulators_editor>(typeid(regulator_list));
    test::add_page_row<regulator_editor>(typeid(regulator));
    test::add_page_row<valves_editor>(typeid(valve_list));
    const QString path = QString::fromStdString((base_ / "process.zlt7").string());
    test::save_full_config(base_ / "process.zlt7");
    const auto visits_of = [](zelta7& root) {
        test::page_visits visits {
            { &root.regs, &typeid(regulator_list) }, { &root.tables, &typeid(table_list) },
            { &root.tasks, &typeid(prog_tasks_list) }, { &root.valves, &typeid(valve_list) } };
        for (std::size_t i = 0; i < root.regs.size(); ++i)
            visits.push_back({ &root.regs.at(i), &typeid(regulator) });
        return visits;
    };
    // ASSERT_NO_FATAL_FAILURE stops this test when a fatal failure inside the helper has only
    // returned from the helper. The page callback does nothing, so only the visits themselves are
    // checked.
    ASSERT_NO_FATAL_FAILURE(test::expect_visits_change_nothing(path, visits_of, [](view_editor*) {}));
    editor_registry().resize(rows_before);
    packed_blocks().clear();
}

} // namespace
