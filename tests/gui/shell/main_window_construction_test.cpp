/*
 * Checks the main window as its constructor leaves it: the docks and the View menu, the status bar
 * labels, the timers, the initial configuration, change tracking and the lamp refresh on
 * activation. It also checks the wheel filters installed on input widgets, and how the command
 * line chooses between a new configuration and opening a file. Each fixture clears the
 * application's settings before building a window, so values stored by earlier runs cannot affect
 * what is checked. A scripted prompt records every box the window raises. The command_line fixture
 * writes two files into the temp directory: a valid project with cpu.reserve set, and a broken
 * file that is only the start of the XML.
 */
#include "gui/shell/main_window.h"

#include "common/s11n.h"
#include "common/s11n_xml.h"
#include "support/gui_scripted_prompt.h"
#include "zelta7/zelta7.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

class construction : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Cleared before the window exists, so its constructor cannot read settings left by
        // another test.
        QSettings(QStringLiteral("zcfg7"), QString()).clear();
        window_ = std::make_unique<main_window>();
    }

    // Matches the action text exactly, including the & mnemonic. Returns null when no menu has
    // that title.
    QMenu* menu_titled(const QString& title) const
    {
        for (QAction* a : window_->menuBar()->actions())
            if (a->text() == title)
                return a->menu();
        return nullptr;
    }

    // Built before SetUp creates the window, so boxes raised during construction are recorded too.
    // It is also destroyed after the window.
    test::scripted_prompt prompt_;
    std::unique_ptr<main_window> window_;
};

TEST_F(construction, docks_have_their_names_places_and_view_entries)
{
    struct dock_row {
        const char* title;
        const char* name;
        Qt::DockWidgetArea area;
        bool hidden;
    };
    // One row for each dock the window must have. The size check below also rules out extra docks.
    const dock_row expected[] = {
        { "Project", "ProjectDock", Qt::LeftDockWidgetArea, false },
        { "Elements", "ChannelsDock", Qt::RightDockWidgetArea, false },
        { "Parameters states and values", "WatchDock", Qt::RightDockWidgetArea, false },
        { "Search results", "SearchDock", Qt::RightDockWidgetArea, false },
        { "Validator errors", "ValidatorDock", Qt::BottomDockWidgetArea, true },
    };
    const QList<QDockWidget*> docks = window_->findChildren<QDockWidget*>();
    ASSERT_EQ(docks.size(), static_cast<int>(std::size(expected)));

    QStringList view_entries;
    for (const dock_row& row : expected) {
        SCOPED_TRACE(row.name);
        auto* dock = window_->findChild<QDockWidget*>(QLatin1String(row.name));
        ASSERT_NE(dock, nullptr);
        EXPECT_EQ(dock->windowTitle(), QLatin1String(row.title));
        EXPECT_EQ(window_->dockWidgetArea(dock), row.area);
        // Every dock may be moved to any area.
        EXPECT_EQ(dock->allowedAreas(), Qt::AllDockWidgetAreas);
        EXPECT_EQ(dock->isHidden(), row.hidden);
        EXPECT_NE(dock->widget(), nullptr);
        view_entries << QLatin1String(row.title);
    }

    // View: the Toolbars submenu, then one entry per dock in the table's order.
    QMenu* view = menu_titled(QStringLiteral("&View"));
    ASSERT_NE(view, nullptr);
    QStringList shown;
    for (QAction* a : view->actions())
        shown << a->text();
    // Toolbars comes first, then the dock titles in exactly the table's order, with nothing else
    // in the menu.
    EXPECT_EQ(shown, QStringList { QStringLiteral("Toolbars") } + view_entries);

    // The project tree sits in the Project dock, the Elements tree only gives items away.
    auto* project = window_->findChild<QDockWidget*>(QStringLiteral("ProjectDock"));
    EXPECT_TRUE(project->isAncestorOf(window_->project_tree()));
    // The Project dock holds the tree inside a vertical layout, while the Elements dock's widget
    // is the tree itself.
    EXPECT_NE(qobject_cast<QVBoxLayout*>(project->widget()->layout()), nullptr);
    EXPECT_TRUE(window_->project_tree()->isHeaderHidden());
    auto* elements = window_->findChild<QDockWidget*>(QStringLiteral("ChannelsDock"));
    EXPECT_EQ(elements->widget(), window_->elements_tree());
    EXPECT_TRUE(window_->elements_tree()->isHeaderHidden());
    // DragOnly: items can be dragged out of the Elements tree but nothing can be dropped on it.
    EXPECT_EQ(window_->elements_tree()->dragDropMode(), QAbstractItemView::DragOnly);
}

TEST_F(construction, the_status_bar_holds_ready_and_six_labels_in_order)
{
    EXPECT_EQ(window_->statusBar()->currentMessage(), QStringLiteral("Ready"));

    // The first three are filled by the memory figures as soon as a configuration exists.
    struct label_row {
        const char* text; // null: filled later
        const char* tip;
        int minimum_width;
    };
    // Only the width of 250 is fixed for the first three labels. The three lamps have a fixed text
    // and tool tip and a minimum width of 0.
    const label_row expected[] = {
        { nullptr, "", 250 },
        { nullptr, "", 250 },
        { nullptr, "", 250 },
        { "RES", "Reserved processor", 0 },
        { "BLK", "Blocks enabled", 0 },
        { "PWR", "Check power errors", 0 },
    };
    // row is the first status bar layout found holding a label, and every later label must sit in
    // that same layout.
    QLayout* row = nullptr;
    int previous = -1;
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        QLabel* label = window_->status_label(i);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->parentWidget(), window_->statusBar());
        if (expected[i].text) {
            EXPECT_EQ(label->text(), QLatin1String(expected[i].text));
        }
        EXPECT_EQ(label->toolTip(), QLatin1String(expected[i].tip));
        EXPECT_EQ(label->minimumWidth(), expected[i].minimum_width);
        // Permanent widgets stand left to right in the order of the status bar's row.
        int at = -1;
        // Searches every layout under the status bar; indexOf gives -1 where the label is absent.
        for (QLayout* l : window_->statusBar()->findChildren<QLayout*>())
            if ((at = l->indexOf(label)) >= 0) {
                if (!row)
                    row = l;
                EXPECT_EQ(l, row);
                break;
            }
        // Strictly rising indexes prove the left-to-right order. A label that was not found leaves
        // at at -1 and fails here.
        EXPECT_GT(at, previous);
        previous = at;
    }
}

TEST_F(construction, two_timers_run_for_the_window_and_the_debugger_timers_wait)
{
    // Intervals are in milliseconds: the pulse runs every 150 ms and the autosave every 600000 ms,
    // that is ten minutes.
    EXPECT_TRUE(window_->pulse_timer().isActive());
    EXPECT_EQ(window_->pulse_timer().interval(), 150);
    EXPECT_TRUE(window_->autosave_timer().isActive());
    EXPECT_EQ(window_->autosave_timer().interval(), 600000);
    // Both debugger timers must be stopped right after construction.
    EXPECT_FALSE(window_->debugger_poll_timer().isActive());
    EXPECT_FALSE(window_->debugger_terminate_timer().isActive());
}

TEST_F(construction, the_window_starts_with_a_new_configuration_and_idle)
{
    ASSERT_NE(window_->root(), nullptr);
    EXPECT_TRUE(window_->idle());
    EXPECT_FALSE(window_->is_modified());
    // The editor stack sits two widgets below the central widget.
    EXPECT_EQ(window_->editor_stack()->parentWidget()->parentWidget(), window_->centralWidget());
    EXPECT_TRUE(prompt_.boxes().empty());
}

// Both copies answer the same way: unchanged right after taking the copy, changed after an edit
// the comparison sees, and never changed while no copy exists.
TEST_F(construction, change_tracking_compares_with_the_copies_taken)
{
    // remember_saved takes the copy that is_modified compares with. Flipping a bool field is an
    // edit the comparison sees.
    window_->remember_saved();
    EXPECT_FALSE(window_->is_modified());
    window_->root()->cpu.reserve = !window_->root()->cpu.reserve;
    EXPECT_TRUE(window_->is_modified());
    window_->remember_saved();
    EXPECT_FALSE(window_->is_modified());

    // Before the first remember_written there is no written copy, and differs_from_written answers
    // false.
    EXPECT_FALSE(window_->differs_from_written()) << "no written copy yet";
    window_->remember_written();
    EXPECT_FALSE(window_->differs_from_written());
    window_->root()->cpu.power_check = !window_->root()->cpu.power_check;
    EXPECT_TRUE(window_->differs_from_written());
    // One edit makes both comparisons differ. Only the written copy is renewed next, so the check
    // against the saved copy is not part of the last step.
    EXPECT_TRUE(window_->is_modified());
    window_->remember_written();
    EXPECT_FALSE(window_->differs_from_written());
}

TEST_F(construction, activating_the_window_refreshes_the_lamps)
{
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    QLabel* res = window_->status_label(3);
    // Sets the reserve flag, refreshes through update_actions, and tells whether the RES lamp
    // (label 3) now shows that state.
    auto lamp_follows = [&](bool on) {
        window_->root()->cpu.reserve = on;
        window_->update_actions();
        return res->isEnabled() == on;
    };
    ASSERT_TRUE(lamp_follows(true));
    ASSERT_TRUE(lamp_follows(false));
    const bool reserve = true;
    // With no active window, setting the flag without update_actions must leave the lamp disabled,
    // as the last refresh left it.
    QApplication::setActiveWindow(nullptr);
    window_->root()->cpu.reserve = reserve;
    EXPECT_EQ(res->isEnabled(), !reserve) << "nothing but activation may switch it";
    // Making the window active again must be enough to switch the lamp on.
    QApplication::setActiveWindow(window_.get());
    ASSERT_TRUE(window_->isActiveWindow());
    EXPECT_EQ(res->isEnabled(), reserve);
    EXPECT_TRUE(window_->idle());
}

TEST(wheel_filters, an_unfocused_input_ignores_the_wheel_and_a_focused_one_takes_it)
{
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    auto* combo = new QComboBox(&host);
    combo->addItems({ QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") });
    auto* other = new QComboBox(&host);
    other->addItems({ QStringLiteral("x"), QStringLiteral("y") });
    layout->addWidget(combo);
    layout->addWidget(other);
    // Each input must end up with StrongFocus, so it takes focus from Tab and clicks but not from
    // the wheel.
    install_wheel_filters(&host);
    EXPECT_EQ(combo->focusPolicy(), Qt::StrongFocus);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    QApplication::setActiveWindow(&host);
    // Focus goes to the other combo, so the first turn hits combo while it is unfocused.
    other->setFocus();
    ASSERT_FALSE(combo->hasFocus());

    auto turn = [combo] {
        const QPoint at = combo->rect().center();
        // One notch downward, an angle delta of -120, at the combo's centre. A downward turn moves
        // a combo to its next item.
        QWheelEvent wheel(QPointF(at), QPointF(combo->mapToGlobal(at)), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
            Qt::NoScrollPhase, false);
        QApplication::sendEvent(combo, &wheel);
    };
    turn();
    // Unfocused: the wheel must not change the item, so the index stays 0.
    EXPECT_EQ(combo->currentIndex(), 0);

    combo->setFocus();
    ASSERT_TRUE(combo->hasFocus());
    turn();
    // Focused: the combo takes the wheel, and one notch moves it from a to b.
    EXPECT_EQ(combo->currentIndex(), 1);
}

} // namespace

namespace {

// The command line: only a single argument after the program's path names a file to open.
class command_line : public ::testing::Test {
protected:
    void SetUp() override
    {
        QSettings(QStringLiteral("zcfg7"), QString()).clear();
        project_ = QDir(QDir::tempPath()).filePath(QStringLiteral("command line.zlt7"));
        s11n::storage tree;
        zelta7 root;
        root.cpu.reserve = true;
        root.save(tree);
        // encodeName turns the path into the platform's 8-bit file name encoding for the
        // std::string writer.
        s11n::xml::write_file(QFile::encodeName(project_).toStdString(), tree);
        broken_ = QDir(QDir::tempPath()).filePath(QStringLiteral("broken.zlt7"));
        QFile f(broken_);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // An unclosed fragment, so loading this file must fail.
        f.write("<zelta7><cpu>");
    }

    QString project_;
    QString broken_;
};

TEST_F(command_line, no_argument_or_two_start_a_new_configuration)
{
    const QString program = QStringLiteral("zcfg7");
    // An empty list, the program alone, and the program with two file arguments must all give a
    // new configuration. The last case shows that even a valid file is not opened when two are
    // given.
    const QStringList cases[] = { {}, { program }, { program, project_, project_ } };
    for (const QStringList& arguments : cases) {
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        test::scripted_prompt prompt;
        main_window w(arguments);
        ASSERT_NE(w.root(), nullptr);
        // A new configuration has reserve off, unlike the project written in SetUp.
        EXPECT_FALSE(w.root()->cpu.reserve);
        // The current path is compared in native separators, the form the window reports.
        EXPECT_NE(w.current_path(), QDir::toNativeSeparators(project_));
        EXPECT_FALSE(w.is_modified());
        EXPECT_TRUE(prompt.boxes().empty());
        EXPECT_TRUE(w.idle());
    }
}

TEST_F(command_line, one_argument_opens_that_file_and_a_broken_one_shows_its_error_first)
{
    {
        test::scripted_prompt prompt;
        main_window w({ QStringLiteral("zcfg7"), project_ });
        ASSERT_NE(w.root(), nullptr);
        EXPECT_TRUE(w.root()->cpu.reserve);
        EXPECT_EQ(w.current_path(), QDir::toNativeSeparators(project_));
        EXPECT_FALSE(w.is_modified());
        EXPECT_TRUE(prompt.boxes().empty());
    }
    {
        test::scripted_prompt prompt;
        main_window w({ QStringLiteral("zcfg7"), broken_ });
        // A single error box, raised while the window is being built.
        ASSERT_EQ(prompt.boxes().size(), 1u);
        EXPECT_EQ(prompt.boxes()[0].icon, QMessageBox::Critical);
        EXPECT_EQ(prompt.boxes()[0].title, QStringLiteral("An error occurred"));
        EXPECT_FALSE(prompt.boxes()[0].text.isEmpty());
        ASSERT_NE(w.root(), nullptr);
        // The broken file must not become the current path or appear in the title.
        EXPECT_NE(w.current_path(), QDir::toNativeSeparators(broken_));
        EXPECT_FALSE(w.windowTitle().contains(broken_));
        EXPECT_FALSE(w.is_modified());
        EXPECT_TRUE(w.idle());
    }
}

} // namespace
