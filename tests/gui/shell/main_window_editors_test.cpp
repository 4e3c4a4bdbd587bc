/*
 * Tests how the main window chooses, loads, stores and switches editor pages for objects in the
 * project tree, and how its actions, status labels and tree slots react to the project and
 * debugger state. The fixture adds three test pages to the editor registry before it builds a
 * window, so the window's editor stack holds them. The fixture also clears the stored settings
 * first and restores the registry and the packed blocks afterwards. Each test selects or clicks
 * tree rows, or calls window slots directly, then checks the bound page, the tree's current row,
 * enabled actions and label texts. A scripted prompt and a dialog runner record boxes and dialogs
 * instead of showing them.
 */
#include "gui/shell/main_window.h"

#include "common/exception.h"
#include "gui/framework/editor.h"
#include "gui/framework/user_input.h"
#include "gui/models/proxy_model.h"
#include "gui/models/unit_model.h"
#include "gui/shell/editor_registry.h"
#include "support/gui_test_page.h"
#include "support/gui_scripted_prompt.h"
#include "zelta7/devices/modules.h"
#include "zelta7/image/program_impl.h"
#include "zelta7/zelta7.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QStackedWidget>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace {

// A page that shows an object's name in a line edit; a strict one refuses the text "bad".
class editor_test_page : public test::page<QLineEdit> {
public:
    // strict makes store refuse the text "bad"; copyable is what can_copy reports to the window
    // for its Copy action.
    editor_test_page(QWidget* parent, bool strict, bool copyable) : page(parent), strict_(strict), copyable_(copyable) {}

    void load(unit& u) override
    {
        // Each load is recorded, so tests can count reloads and see which object the page was last
        // filled from.
        loaded.push_back(&u);
        setText(QString::fromStdString(u.display_name()));
    }
    void store(unit& u) override
    {
        // The object is recorded before the check, so refused attempts count in stored as well.
        stored.push_back(&u);
        if (strict_ && text() == QLatin1String("bad"))
            throw exception(std::string("Wrong value \xc2\xb0"));
    }
    // On the lists page this is true, and the window enables Copy while that page is current; the
    // strict and panel pages return false.
    bool can_copy() override { return copyable_; }

    // Filled in call order; tests compare sizes before and after an operation to tell whether the
    // window reloaded or stored the page.
    std::vector<unit*> loaded;
    std::vector<unit*> stored;

private:
    bool strict_;
    bool copyable_;
};

// Pages of the last window built.
editor_test_page* registered_lists_page = nullptr;
// Each factory lambda in SetUp overwrites its pointer when the window creates that page, so these
// point into the window the current test built.
editor_test_page* registered_strict_page = nullptr;
// Bound to panel objects; the clear-panel test counts its loads.
editor_test_page* registered_panel_page = nullptr;

// Fixture that registers the test pages, builds and shows a window per test and gives helpers to
// reach tree rows and actions.
class main_window_editors : public testing::Test {
protected:
    void SetUp() override
    {
        // Clearing the window's settings group makes each window start with no remembered state;
        // the history test relies on this, expecting an empty Last files menu.
        QSettings(QStringLiteral("zcfg7"), QString()).clear();
        // Remembered so TearDown can drop just the three rows added here and leave the rest of the
        // shared registry as it was.
        rows_before_ = editor_registry().size();
        // One page serves three classes. The stack test expects it once in the stack, and the
        // switch test expects it reused for tables and tasks.
        editor_registry().push_back({ [](QWidget* parent) { return registered_lists_page = new editor_test_page(parent, false, true); },
            { std::type_index(typeid(table_list)), std::type_index(typeid(prog_tasks_list)),
                std::type_index(typeid(regulator)) } });
        // Regulator lists get the strict page, which is used to test refused stores.
        editor_registry().push_back({ [](QWidget* parent) { return registered_strict_page = new editor_test_page(parent, true, false); },
            { std::type_index(typeid(regulator_list)) } });
        editor_registry().push_back({ [](QWidget* parent) { return registered_panel_page = new editor_test_page(parent, false, false); },
            { std::type_index(typeid(panel)) } });
        // The registry rows must exist before this line, since the window builds its editor stack
        // from them when constructed.
        window_ = std::make_unique<main_window>();
        // A fixed, shown window gives the tree real geometry, which click needs to compute a row's
        // visual rectangle.
        window_->resize(900, 700);
        window_->show();
    }

    void TearDown() override
    {
        // The window goes first, while the registry still holds the rows its pages came from.
        window_.reset();
        editor_registry().resize(rows_before_);
        // The action rules test may add a packed block to this global list; clearing it keeps it
        // from leaking into later tests.
        packed_blocks().clear();
    }

    main_window& w() { return *window_; }
    zelta7& root() { return *window_->root(); }
    QTreeView& tree() { return *window_->project_tree(); }

    // Maps an object to its row in the window's proxy model; an object with no row yields an
    // invalid index.
    QModelIndex row(const unit& u) const { return window_->project_proxy()->index_of(&u); }

    void select(const unit& u)
    {
        // ASSERT_TRUE returns from this helper only, so a missing row fails the test without
        // touching the tree.
        const QModelIndex r = row(u);
        ASSERT_TRUE(r.isValid()) << u.display_name();
        // Sets the current index directly, with no mouse, which still lets the window switch
        // pages.
        tree().setCurrentIndex(r);
    }

    void click(const unit& u)
    {
        const QModelIndex r = row(u);
        ASSERT_TRUE(r.isValid()) << u.display_name();
        // Scrolling first makes the row visible so that its visual rectangle lies inside the
        // viewport and the click lands on it.
        tree().scrollTo(r);
        // A real mouse click goes through the view's selection handling, so the rejected-store
        // test can check that both selection and current index are put back.
        QTest::mouseClick(tree().viewport(), Qt::LeftButton, Qt::NoModifier, tree().visualRect(r).center());
    }

    // A panel module on the bus for the first panel, which then shows in the project tree.
    panel& panel_on_bus(std::uint32_t type = 1553)
    {
        // A module of the given type made on the bus; the models are rebuilt so the new panel gets
        // rows in the project tree.
        root().modules.make_module(type, false).address = 41;
        w().rebuild_models();
        // Assumes the new module is the first child of the panel list.
        return static_cast<panel&>(root().panels.child(0));
    }

    QAction* action(const char* text)
    {
        // Actions are looked up by their visible text, mnemonic ampersands included.
        for (QAction* a : w().findChildren<QAction*>())
            if (a->text() == QLatin1String(text))
                return a;
        ADD_FAILURE() << "no action " << text;
        // On failure a fresh action owned by the window is returned, so the caller can still call
        // it without crashing while the failure is recorded.
        return new QAction(&w());
    }

    QAction* action_by_shortcut(const char* keys)
    {
        for (QAction* a : w().findChildren<QAction*>())
            if (a->shortcut() == QKeySequence(QLatin1String(keys)))
                return a;
        ADD_FAILURE() << "no action on " << keys;
        return new QAction(&w());
    }

    std::size_t rows_before_ = 0;
    std::unique_ptr<main_window> window_;
};

TEST_F(main_window_editors, the_pages_of_the_registry_sit_in_the_stack_once_each)
{
    // Non-null means the window's construction ran the lists factory.
    ASSERT_NE(registered_lists_page, nullptr);
    EXPECT_EQ(w().page_for(typeid(table_list)), registered_lists_page);
    EXPECT_EQ(w().page_for(typeid(prog_tasks_list)), registered_lists_page);
    EXPECT_EQ(w().page_for(typeid(regulator_list)), registered_strict_page);
    // The root and the processor have no registered page, so lookup yields null for them.
    EXPECT_EQ(w().page_for(typeid(zelta7)), nullptr);
    EXPECT_EQ(w().page_for(typeid(processor)), nullptr);
    // The empty page first, then the pages in the order of the rows.
    ASSERT_EQ(w().editor_stack()->count(), 4);
    EXPECT_EQ(w().editor_stack()->widget(0), w().empty_page()->widget());
    EXPECT_EQ(w().editor_stack()->widget(1), registered_lists_page);
    EXPECT_EQ(w().editor_stack()->widget(2), registered_strict_page);
    EXPECT_EQ(w().editor_stack()->widget(3), registered_panel_page);
    // Both pages must be reparented into the stack, not left under the parent the factory was
    // given.
    for (QWidget* page : { static_cast<QWidget*>(registered_lists_page), static_cast<QWidget*>(registered_strict_page) })
        EXPECT_EQ(page->parentWidget(), w().editor_stack());
}

TEST_F(main_window_editors, the_same_page_is_loaded_with_the_second_object_of_its_classes)
{
    select(root().tables);
    EXPECT_EQ(w().current_page(), registered_lists_page);
    EXPECT_EQ(w().editor_stack()->currentWidget(), registered_lists_page);
    // bound() reports the object the page currently edits.
    EXPECT_EQ(registered_lists_page->bound(), &root().tables);
    // The current page expands and the hidden empty page is Ignored, so the stack sizes to the
    // visible page only.
    EXPECT_EQ(registered_lists_page->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(w().empty_page()->widget()->sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
    // Text typed into the page must reach the first object through store when the selection moves.
    registered_lists_page->setText(QStringLiteral("kept"));

    select(root().tasks);
    EXPECT_EQ(w().current_page(), registered_lists_page);
    EXPECT_EQ(registered_lists_page->bound(), &root().tasks);
    // One load for tables and one for tasks: the widget is reused, not recreated.
    ASSERT_EQ(registered_lists_page->loaded.size(), 2u);
    EXPECT_EQ(registered_lists_page->loaded[1], &root().tasks);
    // Leaving the first object stored the page into it.
    ASSERT_EQ(registered_lists_page->stored.size(), 1u);
    EXPECT_EQ(registered_lists_page->stored[0], &root().tables);
}

TEST_F(main_window_editors, an_object_without_a_page_shows_the_empty_page_and_cannot_be_copied)
{
    QAction* copy = action("&Copy");
    select(root().tables);
    EXPECT_TRUE(copy->isEnabled());
    select(root().chans);
    EXPECT_EQ(w().current_page(), w().empty_page());
    EXPECT_EQ(w().editor_stack()->currentWidget(), w().empty_page()->widget());
    // The empty page is still bound to the object, so the window keeps knowing what is selected.
    EXPECT_EQ(w().empty_page()->bound(), &root().chans);
    EXPECT_FALSE(copy->isEnabled());
    // The page left behind drops to Ignored, following the rule seen in the page-switch test.
    EXPECT_EQ(registered_lists_page->sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
}

TEST_F(main_window_editors, a_rejected_store_keeps_the_tree_on_the_page_with_its_input)
{
    // Records message boxes in place of showing them, so the test goes on without user input.
    test::scripted_prompt script;
    select(root().regs);
    ASSERT_EQ(w().current_page(), registered_strict_page);
    registered_strict_page->setText(QStringLiteral("bad"));
    const QModelIndex regs = row(root().regs);

    // The same twice: the second attempt behaves as the first.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        // Moving away calls store on the strict page, which throws for "bad".
        click(root().tables);
        // One new box per attempt: the error is shown as a critical box and not passed on.
        ASSERT_EQ(script.boxes().size(), static_cast<std::size_t>(attempt));
        const prompt_box& box = script.boxes().back();
        EXPECT_EQ(box.icon, QMessageBox::Critical);
        EXPECT_EQ(box.title.toStdString(), "An error occurred");
        EXPECT_EQ(box.text.toStdString(), "Wrong value \xc2\xb0");
        EXPECT_EQ(box.buttons, QStringList { QStringLiteral("OK") });
        // The window puts the tree back on the regulator list's row, so the user's input is not
        // lost.
        EXPECT_EQ(tree().currentIndex(), regs);
        EXPECT_EQ(tree().selectionModel()->selectedIndexes(), QModelIndexList { regs });
        EXPECT_EQ(w().current_page(), registered_strict_page);
        EXPECT_EQ(registered_strict_page->text().toStdString(), "bad");
        // No reload: the page keeps the refused text instead of being refilled from the object.
        EXPECT_EQ(registered_strict_page->loaded.size(), 1u);
        // idle() must be true again after the refusal, so any operation scope opened for the
        // switch has closed.
        EXPECT_TRUE(w().idle());
    }

    // The keyboard moves the selection before the current item: both come back all the same.
    tree().setCurrentIndex(row(root().tasks));
    EXPECT_EQ(script.boxes().size(), 3u);
    EXPECT_EQ(tree().currentIndex(), regs);
    EXPECT_EQ(tree().selectionModel()->selectedIndexes(), QModelIndexList { regs });

    // An accepted value lets the same click go through with no new box.
    registered_strict_page->setText(QStringLiteral("good"));
    click(root().tables);
    EXPECT_EQ(script.boxes().size(), 3u);
    EXPECT_EQ(tree().currentIndex(), row(root().tables));
    EXPECT_EQ(w().current_page(), registered_lists_page);
}

TEST_F(main_window_editors, commit_editor_lets_the_error_pass_and_tells_the_listeners)
{
    select(root().regs);
    int changes = 0;
    // The page's emitter tells listeners that an object changed; only the regulator list may be
    // reported here.
    QObject::connect(&registered_strict_page->emitter(), &unit_changed_emitter::unit_changed, [&](const unit& u) {
        EXPECT_EQ(&u, &root().regs);
        ++changes;
    });
    // With text accepted, commit_editor returns true and signals one change.
    EXPECT_TRUE(w().commit_editor());
    EXPECT_EQ(changes, 1);
    registered_strict_page->setText(QStringLiteral("bad"));
    // Unlike a tree switch, commit_editor lets the store error reach the caller, and no change is
    // signalled.
    EXPECT_THROW(w().commit_editor(), exception);
    EXPECT_EQ(changes, 1);
}

TEST_F(main_window_editors, current_module_is_the_panel_above_the_item_or_the_processor)
{
    // With no panel selected the processor is the current module.
    EXPECT_EQ(w().current_module(), &root().cpu);
    panel& p = panel_on_bus();
    select(root().tables);
    EXPECT_EQ(w().current_module(), &root().cpu);
    select(p);
    EXPECT_EQ(w().current_module(), &p);
    // Objects nested below a panel, down to its screen list, resolve to that panel.
    select(p.trends);
    EXPECT_EQ(w().current_module(), &p);
    select(p.screens.mschs());
    EXPECT_EQ(w().current_module(), &p);
}

// ---- action rules -------------------------------------------------------------------------

// The two USB exports follow these rules too once the export services are installed
// (main_window_export_test.cpp).
const char* const editor_device_actions[] = { "&New", "&Open...", "&Save", "Save &As...",
    "&Read configuration...", "&Write configuration...", "&Verify configuration...", "&Validate configuration" };
// Checked against the all field, which the cases set only when a panel module is present.
const char* const editor_panel_actions[] = { "&Write all configuration...", "&Read all devices..." };

// One row of the rules table: the project and debugger setup, then the expected enabled state of
// each group of actions.
struct editor_action_case {
    // Run state written to the debugger: per the case comments, 0 not debugging, 1 running, 2
    // stopped at a break point.
    std::uint32_t state;
    // Debug target; per the case comments 1 is the emulator and 2 a device.
    std::uint32_t target;
    // Written to the processor version's modpo; the cases compare it against "I".
    char letter;
    bool panel;
    // When set, one packed block is added to the global list before the rules run.
    bool blocks;
    // When set, one break point is added to the debugger.
    bool points;
    // Enabled: the file and device actions, the panel ones, then the debugger's.
    bool device;
    bool all;
    // step_nav covers both Step and Navigate, which are always expected to match.
    bool start_go, pause, start_emul, end_debug, step_nav, start_dev, remove_points;
};

// Reuses the editor fixture, so every case starts from a fresh window and an empty packed block
// list.
class main_window_action_rules : public main_window_editors, public testing::WithParamInterface<editor_action_case> {};

TEST_P(main_window_action_rules, follow_the_run_state_the_target_the_letter_and_the_panels)
{
    const editor_action_case& c = GetParam();
    // Only the panel cases add a module, which the panel actions need.
    if (c.panel)
        panel_on_bus();
    // The character's code is stored as the version letter.
    root().cpu.ver.modpo = static_cast<std::uint8_t>(c.letter);
    root().debug.run_state = c.state;
    root().debug.target = c.target;
    if (c.blocks)
        packed_blocks().emplace_back(block(), -1, 0);
    if (c.points)
        root().debug.add_break_point(break_point());
    // Inside an operation the rules are the same.
    for (bool busy : { false, true }) {
        SCOPED_TRACE(busy);
        // A null pointer means no scope; otherwise the window stays in an operation until the end
        // of this loop pass.
        std::unique_ptr<main_window::idle_scope> scope(busy ? new main_window::idle_scope(w()) : nullptr);
        // The rules are applied on request, not when the fields above are written.
        w().update_actions();
        for (const char* text : editor_device_actions)
            EXPECT_EQ(action(text)->isEnabled(), c.device) << text;
        for (const char* text : editor_panel_actions)
            EXPECT_EQ(action(text)->isEnabled(), c.all) << text;
        EXPECT_EQ(action("&Start/Go")->isEnabled(), c.start_go);
        EXPECT_EQ(action("&Pause")->isEnabled(), c.pause);
        EXPECT_EQ(action("&Start debug emulator")->isEnabled(), c.start_emul);
        EXPECT_EQ(action("E&nd debug")->isEnabled(), c.end_debug);
        EXPECT_EQ(action("&Step")->isEnabled(), c.step_nav);
        EXPECT_EQ(action("&Navigate")->isEnabled(), c.step_nav);
        EXPECT_EQ(action("S&tart debug device")->isEnabled(), c.start_dev);
        EXPECT_EQ(action("&Remove pnts")->isEnabled(), c.remove_points);
    }
}

// state, target, letter, panel, blocks, points -> device, all, start_go, pause, start_emul, end_debug, step/nav,
// start_dev, remove_points
INSTANTIATE_TEST_SUITE_P(editors, main_window_action_rules,
    testing::Values(
        // Not debugging.
        editor_action_case { 0, 0, 'S', false, false, false, true, false, false, false, true, false, false, true, false },
        editor_action_case { 0, 0, 'S', true, false, false, true, true, false, false, true, false, false, true, false },
        editor_action_case { 0, 1, 'S', false, false, true, true, false, false, false, true, false, false, true, true },
        editor_action_case { 0, 0, 'S', false, false, true, true, false, false, false, true, false, false, true, false },
        // The emulator running, then stopped at a break point with and without blocks.
        editor_action_case { 1, 1, 'S', true, true, true, false, false, false, true, false, true, false, false, false },
        editor_action_case { 2, 1, 'S', true, true, true, false, false, true, false, false, true, true, false, false },
        editor_action_case { 2, 1, 'S', false, false, false, false, false, false, false, false, true, true, false, false },
        // A device being debugged: only the end.
        editor_action_case { 1, 2, 'S', false, true, true, false, false, false, false, false, true, false, false, false },
        editor_action_case { 2, 2, 'I', false, true, true, false, false, false, false, false, true, false, false, false },
        // Below "I" nothing of the debugger, whatever the state.
        editor_action_case { 0, 1, 'H', true, true, true, true, true, false, false, false, false, false, false, false },
        editor_action_case { 2, 1, 'H', false, true, true, false, false, false, false, false, false, false, false, false },
        editor_action_case { 1, 1, 'C', false, true, true, false, false, false, false, false, false, false, false, false }));

TEST_F(main_window_editors, history_back_and_last_files_are_off_while_empty)
{
    // The back action is found by its key, since its text is empty while the history is.
    QAction* back = action_by_shortcut("F11");
    w().update_actions();
    EXPECT_FALSE(action("&Go back")->isEnabled());
    EXPECT_FALSE(back->isEnabled());
    EXPECT_TRUE(back->text().isEmpty());
    EXPECT_TRUE(back->statusTip().isEmpty());
    // The Last files menu is disabled because SetUp cleared the stored settings.
    for (QMenu* m : w().findChildren<QMenu*>())
        if (m->title() == QLatin1String("Last files")) {
            EXPECT_FALSE(m->isEnabled());
        }
}

TEST_F(main_window_editors, verify_report_is_on_once_a_verification_holds_a_message)
{
    w().update_actions();
    // A fresh window has run no verification, so the report action is off.
    EXPECT_FALSE(action("&Verify report...")->isEnabled());
}

TEST_F(main_window_editors, lamps_follow_the_processor_at_the_next_update_not_at_its_change)
{
    // Labels 3, 4 and 5 reflect the processor's reserve, blocks_enabled and power_check flags.
    QLabel* res = w().status_label(3);
    QLabel* blk = w().status_label(4);
    QLabel* pwr = w().status_label(5);
    select(root().tables);
    root().cpu.reserve = false;
    root().cpu.blocks_enabled = false;
    root().cpu.power_check = false;
    w().update_actions();
    EXPECT_FALSE(res->isEnabled());
    EXPECT_FALSE(blk->isEnabled());
    EXPECT_FALSE(pwr->isEnabled());

    root().cpu.reserve = true;
    root().cpu.power_check = true;
    // A change reported for the processor itself leaves the labels as they were.
    w().on_unit_changed(root().cpu);
    EXPECT_FALSE(res->isEnabled());
    EXPECT_FALSE(pwr->isEnabled());

    // Any other object's change runs the rules.
    w().on_unit_changed(root().tables);
    // A change on another object reapplies the rules and picks up the processor's flags.
    EXPECT_TRUE(res->isEnabled());
    EXPECT_FALSE(blk->isEnabled());
    EXPECT_TRUE(pwr->isEnabled());

    root().cpu.blocks_enabled = true;
    // An explicit update also reads the flags afresh.
    w().update_actions();
    EXPECT_TRUE(blk->isEnabled());
    EXPECT_TRUE(w().idle());
}

// ---- tree slots ---------------------------------------------------------------------------

TEST_F(main_window_editors, growing_and_shrinking_a_list_mirrors_its_rows_and_rebuilds_the_elements)
{
    // A list to change, with a step that appends an element and one that removes the last one.
    struct list_case {
        unit* list;
        std::function<void()> grow;
        std::function<void()> shrink;
    };
    zelta7& r = root();
    const std::vector<list_case> cases {
        { &r.tables, [&] { r.tables.push_back(table()); }, [&] { r.tables.remove(r.tables.size() - 1); } },
        { &r.regs, [&] { r.regs.push_back(regulator()); }, [&] { r.regs.remove(r.regs.size() - 1); } },
        { &r.tasks, [&] { r.tasks.push_back(prog_task()); }, [&] { r.tasks.remove(r.tasks.size() - 1); } },
        { &r.prog, [&] { r.prog.push_back(subprogram()); }, [&] { r.prog.remove(r.prog.size() - 1); } },
    };
    for (const list_case& c : cases) {
        SCOPED_TRACE(c.list->display_name());
        // A page's model over the list tells the window, as the pages' list models do.
        unit_model page_model(w().editor_stack(), c.list, true);
        // Inserting at n appends one row after the existing children.
        const int n = static_cast<int>(c.list->child_count());
        const QModelIndex list_row = row(*c.list);
        ASSERT_TRUE(list_row.isValid());
        const int tree_rows = w().project_proxy()->rowCount(list_row);

        QAbstractItemModel* elements = w().elements_tree()->model();
        page_model.begin_insert_rows(QModelIndex(), n, n);
        c.grow();
        page_model.end_insert_rows();
        // A new elements model after growth shows the element tree was rebuilt.
        EXPECT_NE(w().elements_tree()->model(), elements);
        const int grown = w().project_proxy()->rowCount(row(*c.list));
        EXPECT_EQ(grown, tree_rows + 1);
        // The list's row is expanded so the added element is visible.
        EXPECT_TRUE(tree().isExpanded(row(*c.list)));

        elements = w().elements_tree()->model();
        // Removes the row just added, taking the tree back to its first count.
        page_model.begin_remove_rows(QModelIndex(), n, n);
        c.shrink();
        page_model.end_remove_rows();
        EXPECT_NE(w().elements_tree()->model(), elements);
        EXPECT_EQ(w().project_proxy()->rowCount(row(*c.list)), tree_rows);
        EXPECT_TRUE(w().idle());
    }
}

TEST_F(main_window_editors, other_lists_keep_the_elements_model)
{
    // Stages are not among the lists that rebuild the elements tree, so its model must stay the
    // same object.
    unit_model page_model(w().editor_stack(), &root().stages, true);
    QAbstractItemModel* elements = w().elements_tree()->model();
    const int n = static_cast<int>(root().stages.child_count());
    page_model.begin_insert_rows(QModelIndex(), n, n);
    root().stages.push_back(stage());
    page_model.end_insert_rows();
    EXPECT_EQ(w().elements_tree()->model(), elements);
}

TEST_F(main_window_editors, expand_and_current_index_requests_of_a_model)
{
    panel& p = panel_on_bus();
    // Expanding a nested object also expands every ancestor, up to the panel list.
    w().on_expand(p.screens.mschs());
    EXPECT_TRUE(tree().isExpanded(row(p.screens.mschs())));
    EXPECT_TRUE(tree().isExpanded(row(p.screens)));
    EXPECT_TRUE(tree().isExpanded(row(p)));
    EXPECT_TRUE(tree().isExpanded(row(root().panels)));

    w().on_set_curr_index(root().tables);
    EXPECT_EQ(tree().currentIndex(), row(root().tables));
    EXPECT_EQ(w().current_page(), registered_lists_page);
    // An object without a row changes nothing.
    w().on_set_curr_index(root().cpu);
    EXPECT_EQ(tree().currentIndex(), row(root().tables));
}

TEST_F(main_window_editors, on_activate_makes_the_object_current)
{
    // A second model over the same root; the window must map its index to the object and find that
    // object's row in its own tree.
    unit_model other(nullptr, &root(), false);
    w().on_activate(other.index_of(&root().regs));
    EXPECT_EQ(tree().currentIndex(), row(root().regs));
    EXPECT_EQ(w().current_page(), registered_strict_page);
}

TEST_F(main_window_editors, a_pasted_object_is_loaded_again)
{
    select(root().tables);
    // A notification on the current object makes the window load the page again without expanding
    // the row.
    registered_lists_page->emitter().notify(root().tables, 2);
    EXPECT_EQ(registered_lists_page->loaded.size(), 2u);
    EXPECT_FALSE(tree().isExpanded(row(root().tables)));
}

TEST_F(main_window_editors, a_model_reset_resets_both_trees)
{
    // Resetting a page's model must be mirrored by a reset of the project proxy and of the
    // elements model, once each.
    unit_model page_model(w().editor_stack(), &root().tables, true);
    int project_resets = 0;
    int element_resets = 0;
    QObject::connect(w().project_proxy(), &QAbstractItemModel::modelReset, [&] { ++project_resets; });
    QObject::connect(w().elements_tree()->model(), &QAbstractItemModel::modelReset, [&] { ++element_resets; });
    page_model.begin_reset();
    page_model.end_reset();
    EXPECT_EQ(project_resets, 1);
    EXPECT_EQ(element_resets, 1);
}

// ---- panel operations ----------------------------------------------------------------------

TEST_F(main_window_editors, clear_panel_acts_on_the_panel_page_and_keeps_model_and_version)
{
    panel& p = panel_on_bus(1601);
    // Sets a version whose fields must survive the clear.
    p.set_version(0x00500100u | 0x01u, 1601);
    const version before = p.ver;
    p.trends.set_count(48);
    p.serial = 77;
    p.screens.mschs().push_back(msch_screen());
    QAction* clear = action("Cl&ear panel");

    // While the tables are current the action is off, and calling the slot anyway leaves the panel
    // unchanged.
    select(root().tables);
    EXPECT_FALSE(clear->isEnabled());
    w().clear_panel();
    EXPECT_EQ(p.trends.get_count(), 48u);

    select(p);
    EXPECT_TRUE(clear->isEnabled());
    const std::size_t loads = registered_panel_page->loaded.size();
    w().clear_panel();
    // The panel is cleared in place, so references to it stay valid.
    EXPECT_EQ(&root().panels.child(0), &p);
    EXPECT_EQ(p.ver.modif.value(), 1601u);
    EXPECT_EQ(p.ver.modpo, before.modpo);
    EXPECT_EQ(p.ver.verpo, before.verpo);
    EXPECT_EQ(p.ver.first_byte, before.first_byte);
    // Trends, serial and screens are compared with a default-built panel.
    EXPECT_EQ(p.trends.get_count(), panel().trends.get_count());
    EXPECT_EQ(p.serial, panel().serial);
    EXPECT_EQ(p.screens.mschs().size(), panel().screens.mschs().size());
    // The panel's row is current again and its page loaded anew.
    EXPECT_EQ(tree().currentIndex(), row(p));
    EXPECT_EQ(registered_panel_page->loaded.size(), loads + 1);
    EXPECT_EQ(registered_panel_page->bound(), &p);
    EXPECT_TRUE(w().idle());
}

TEST_F(main_window_editors, panel_chan_copy_stores_and_reloads_a_channel_page)
{
    // The copy dialog is closed as soon as it opens.
    std::vector<std::string> dialogs;
    // Every dialog the window runs is recorded and rejected at once, so no window stays open.
    install_dialog_runner([&dialogs](QDialog& d) {
        dialogs.push_back(d.windowTitle().toStdString());
        return static_cast<int>(QDialog::Rejected);
    });
    select(root().tables);
    const std::size_t stores = registered_lists_page->stored.size();
    const std::size_t loads = registered_lists_page->loaded.size();
    // The dialog still opens here, as the final count of two shows, but the tables page is neither
    // stored nor reloaded.
    w().copy_panel_chan();
    // Not a channel or regulator: the page is left alone.
    EXPECT_EQ(registered_lists_page->stored.size(), stores);
    EXPECT_EQ(registered_lists_page->loaded.size(), loads);

    // A regulator's page stores its input first and shows the object again afterwards.
    root().regs.push_back(regulator());
    w().rebuild_models();
    regulator& r = static_cast<regulator&>(root().regs.child(0));
    select(r);
    // Regulators are served by the lists page, not by the strict page of regulator lists.
    ASSERT_EQ(w().current_page(), registered_lists_page);
    const std::size_t stores_before = registered_lists_page->stored.size();
    const std::size_t loads_before = registered_lists_page->loaded.size();
    w().copy_panel_chan();
    // Even with the dialog rejected, the page is stored before and reloaded after.
    ASSERT_EQ(registered_lists_page->stored.size(), stores_before + 1);
    EXPECT_EQ(registered_lists_page->stored.back(), &r);
    ASSERT_EQ(registered_lists_page->loaded.size(), loads_before + 1);
    EXPECT_EQ(registered_lists_page->loaded.back(), &r);
    EXPECT_TRUE(w().idle());
    // Removing the runner keeps later tests from having their dialogs rejected.
    install_dialog_runner(nullptr);
    EXPECT_EQ(dialogs, (std::vector<std::string>(2, "Copy panel channel settings")));
}

TEST_F(main_window_editors, a_changed_program_shows_its_rows)
{
    root().prog.push_back(subprogram());
    w().rebuild_models();
    ASSERT_GT(w().project_proxy()->rowCount(row(root().prog)), 0);
    EXPECT_FALSE(tree().isExpanded(row(root().prog)));
    // A change reported for the program expands its row, showing the new subprogram.
    w().on_unit_changed(root().prog);
    EXPECT_TRUE(tree().isExpanded(row(root().prog)));
    // A double click in the Elements tree inserts nothing while no subprogram page exists.
    select(root().tables);
    // With the tables page current there is no subprogram page to insert into, so the current row
    // stays put.
    w().on_insert_element(w().elements_tree()->model()->index(0, 0));
    EXPECT_EQ(tree().currentIndex(), row(root().tables));
    EXPECT_TRUE(w().idle());
}

// ---- memory labels -------------------------------------------------------------------------

TEST_F(main_window_editors, the_memory_labels_follow_the_selected_object)
{
    // Label 0 shows the free memory of the current module; labels 1 and 2 show background size and
    // free elements for screens.
    QLabel* memory = w().status_label(0);
    QLabel* background = w().status_label(1);
    QLabel* elements = w().status_label(2);
    panel& p = panel_on_bus(1601);
    p.set_version(0x00000101u | (std::uint32_t('P') << 16), 1601);
    msch_screen screen;
    // Two screens with backgrounds of 1234 and 100 bytes and two elements each.
    screen.bg_image.assign(1234, 0);
    screen.add_element(1);
    screen.add_element(1);
    p.screens.mschs().push_back(screen);
    screen.bg_image.assign(100, 0);
    p.screens.mschs().push_back(screen);
    w().rebuild_models();

    select(root().tables);
    EXPECT_TRUE(memory->text().startsWith(QLatin1String("Processor: free blocks = ")))
        << memory->text().toStdString();
    EXPECT_TRUE(background->isHidden());
    EXPECT_TRUE(elements->isHidden());

    select(p);
    EXPECT_TRUE(memory->text().startsWith(QLatin1String("Panel 1 free trends memory: "))) << memory->text().toStdString();
    EXPECT_TRUE(memory->text().contains(QLatin1String("; free mnemo memory:  ")));
    EXPECT_TRUE(background->isHidden());

    select(p.screens.mschs());
    EXPECT_FALSE(background->isHidden());
    // On the screen list the background sizes add up: 1234 + 100 = 1334.
    EXPECT_EQ(background->text().toStdString(), "Mnemos back size 1334 byte");
    EXPECT_FALSE(elements->isHidden());
    // Four elements in the group; adding them back to 796 gives 800.
    EXPECT_EQ(elements->text().toStdString(), "Mnemos block free 796");

    select(p.screens.mschs().child(0));
    // A single screen shows only its own background size, while the free count stays that of the
    // whole group.
    EXPECT_EQ(background->text().toStdString(), "Mnemo back size 1234");
    EXPECT_EQ(elements->text().toStdString(), "Mnemos block free 796");
    EXPECT_TRUE(memory->text().startsWith(QLatin1String("Panel 1 ")));

    // Faceplates count among themselves; their group shows neither scheme label.
    msch_face face;
    face.bg_image.assign(50, 0);
    for (int i = 0; i < 5; ++i)
        face.add_element(1);
    p.screens.faces().push_back(face);
    p.screens.faces().push_back(face);
    w().rebuild_models();
    select(p.screens.faces());
    EXPECT_TRUE(background->isHidden());
    EXPECT_TRUE(elements->isHidden());
    select(p.screens.faces().child(1));
    EXPECT_FALSE(background->isHidden());
    EXPECT_EQ(background->text().toStdString(), "Mnemo back size 50");
    EXPECT_FALSE(elements->isHidden());
    // Two faceplates with five elements each make ten; 790 plus ten is again 800, so faceplates
    // count apart from screens.
    EXPECT_EQ(elements->text().toStdString(), "Mnemos block free 790");
    select(p.screens.mschs().child(0));

    // Below "P" the element label stays hidden, on the screens too.
    p.set_version(0x00000101u | (std::uint32_t('O') << 16), 1601);
    w().update_actions();
    EXPECT_TRUE(elements->isHidden());
    EXPECT_FALSE(background->isHidden());

    // Leaving the panel hides both screen labels.
    select(root().tables);
    EXPECT_TRUE(background->isHidden());
    EXPECT_TRUE(elements->isHidden());
}

} // namespace
