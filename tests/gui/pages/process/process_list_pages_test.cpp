// The pages of the regulators, tables, programmed tasks and valves in a host window: their
// forms, the tool bar's states, appending with the captions stored, the reports and questions
// before a removal or a move, and every reference following its element afterwards.
#include "gui/pages/process/process_list_editors.h"

#include "gui/framework/units_toolbar.h"
#include "zelta7/devices/module_catalogue.h"
#include "zelta7/devices/version.h"
#include "zelta7/program/block.h"
#include "zelta7/program/subprogram.h"
#include "zelta7/zelta7.h"

#include "support/gui_host_window.h"
#include "support/gui_scripted_prompt.h"
#include "support/gui_widgets.h"

#include <gtest/gtest.h>

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QSpinBox>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using test::child;

constexpr std::uint32_t reg = cnumber::regulator_code;
const cnumber none;

class list_pages : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The remembered last moved element is kept outside any page, so it is cleared here;
        // otherwise a move made in an earlier test could keep the first move in this one from
        // asking its question.
        forget_last_moved_captions();
        host.show();
    }

    template <class Page>
    Page* show(unit& list)
    {
        // The page is parented to the host, which owns it and deletes it with itself; a test may
        // still delete a page earlier, as the tables loop below does.
        auto* page = new Page(&host);
        host.show_page(*page, list);
        // Each call replaces toolbar, so states() and the action triggers in the tests act on the
        // page shown last.
        toolbar = page->template findChild<units_toolbar*>();
        EXPECT_NE(toolbar, nullptr);
        return page;
    }
    static QTableView* view_of(QWidget* page) { return page->findChild<QTableView*>(); }
    static int current_row(QWidget* page)
    {
        const QModelIndex i = view_of(page)->currentIndex();
        // -1 means no current row, as after setCurrentIndex(QModelIndex()).
        return i.isValid() ? i.row() : -1;
    }
    static void select(QWidget* page, int row)
    {
        QTableView* v = view_of(page);
        v->setCurrentIndex(v->model()->index(row, 0));
    }
    // The string has one character per action, in the order Add, Remove, Move up, Move down, as
    // the checks read it: "1000" for an empty list means only Add is on.
    std::string states() const { return test::toolbar_states(*toolbar); }
    std::vector<std::string> box_titles() const
    {
        std::vector<std::string> titles;
        // The titles of every box the scripted prompt has shown since the fixture began, in order;
        // tests slice this list at an earlier size to see only the boxes that one action raised.
        for (const prompt_box& b : prompt.boxes())
            titles.push_back(b.title.toStdString());
        return titles;
    }

    test::host_window host;
    test::scripted_prompt prompt;
    zelta7 root;
    units_toolbar* toolbar = nullptr;
};

TEST_F(list_pages, the_forms_and_their_tool_bars)
{
    const struct {
        std::function<QWidget*()> make;
        const char* name;
        QSize size;
        const char* title;
        const char* view;
        // The regulators' view is expected to keep the triggers a fresh QTableView has, while the
        // other three lists allow every trigger.
        QAbstractItemView::EditTriggers triggers;
        QAbstractItemView::SelectionBehavior behaviour;
        int columns;
    } pages[] = {
        { [&] { return show<regulators_editor>(root.regs); }, "regulators_editor", { 618, 521 }, "Regs", "regulators",
          QTableView().editTriggers(), QAbstractItemView::SelectRows, 2 },
        { [&] { return show<tables_editor>(root.tables); }, "tables_editor", { 575, 450 }, "Tables of values", "tables",
          QAbstractItemView::AllEditTriggers, QAbstractItemView::SelectItems, 2 },
        { [&] { return show<prog_tasks_editor>(root.tasks); }, "prog_tasks_editor", { 575, 450 }, "Tables of values",
          "tables", QAbstractItemView::AllEditTriggers, QAbstractItemView::SelectItems, 2 },
        { [&] { return show<valves_editor>(root.valves); }, "valves_editor", { 575, 450 }, "List of links", "valves",
          QAbstractItemView::AllEditTriggers, QAbstractItemView::SelectItems, 1 },
    };
    for (const auto& p : pages) {
        QWidget* page = p.make();
        EXPECT_EQ(page->objectName().toStdString(), p.name);
        EXPECT_EQ(child<QGroupBox>(*page, "groupBox")->title().toStdString(), p.title) << p.name;
        QTableView* v = child<QTableView>(*page, p.view);
        ASSERT_NE(v, nullptr) << p.name;
        EXPECT_EQ(v->editTriggers(), p.triggers) << p.name;
        EXPECT_EQ(v->selectionMode(), QAbstractItemView::SingleSelection) << p.name;
        EXPECT_EQ(v->selectionBehavior(), p.behaviour) << p.name;
        EXPECT_FALSE(v->isCornerButtonEnabled()) << p.name;
        EXPECT_EQ(v->model()->columnCount(), p.columns) << p.name;
        EXPECT_EQ(v->horizontalHeader()->sectionResizeMode(0), QHeaderView::Stretch) << p.name;
        const QStringList texts { toolbar->insert_action->text(), toolbar->remove_action->text(),
            toolbar->move_up_action->text(), toolbar->move_down_action->text() };
        EXPECT_EQ(texts, (QStringList { "Add", "Remove", "Move item up", "Move item down" })) << p.name;
        EXPECT_EQ(toolbar->actions().size(), 5) << "four actions and the spacer: " << p.name;
        EXPECT_EQ(states(), "1000") << "an empty list: " << p.name;
    }
}

TEST_F(list_pages, the_tool_bar_follows_rows_limits_and_the_current_row)
{
    auto* page = show<regulators_editor>(root.regs);
    const struct {
        const char* step;
        std::function<void()> act;
        int row;
        const char* bar;
    } steps[] = {
        { "add without a current row", [&] { toolbar->insert_action->trigger(); }, 0, "1100" },
        { "a second one", [&] { toolbar->insert_action->trigger(); }, 0, "1101" },
        { "no current row", [&] { view_of(page)->setCurrentIndex(QModelIndex()); page->update_toolbar(); }, -1, "1110" },
        { "up without a current row does nothing", [&] { toolbar->move_up_action->trigger(); }, -1, "1110" },
        { "a click on row 1", [&] {
              QTableView* v = view_of(page);
              QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(v->model()->index(1, 0)).center());
          }, 1, "1110" },
    };
    // The steps run in order on one page, each starting from the rows and current row the step
    // before left. The first Add makes row 0 current, the second leaves it there with Down on, and
    // the mouse click selects row 1 through the view, as a user would.
    for (const auto& s : steps) {
        s.act();
        EXPECT_EQ(current_row(page), s.row) << s.step;
        EXPECT_EQ(states(), s.bar) << s.step;
    }
    // The up move without a current row and the click changed nothing: only the two Adds added
    // rows.
    EXPECT_EQ(root.regs.size(), 2u);

    // 100 regulators: Add is off; one fewer, it is on again.
    while (root.regs.size() < 100)
        root.regs.push_back(regulator());
    // The list was filled outside the page, so it is shown again for the tool bar to count 100
    // rows.
    host.show_page(*page, root.regs);
    // At the limit, Add is off and Remove is on, and the Add triggered next is expected to add
    // nothing.
    EXPECT_EQ(states().substr(0, 2), "01");
    toolbar->insert_action->trigger();
    EXPECT_EQ(root.regs.size(), 100u);
    // Removing the last row brings the count to 99, below the limit, so Add is expected on again.
    select(page, 99);
    toolbar->remove_action->trigger();
    EXPECT_EQ(root.regs.size(), 99u);
    EXPECT_EQ(states().substr(0, 1), "1");

    // Tables: the limit follows the processor's software letter.
    for (const auto& [letter, limit] : { std::pair<char, std::size_t> { 'B', 228 }, { 'C', 215 }, { 'R', 215 } }) {
        root.cpu.ver.modpo = static_cast<std::uint8_t>(letter);
        // Each round uses a fresh configuration with the processor letter set, so tables from an
        // earlier round don't count against the next limit.
        zelta7 tables_root;
        tables_root.cpu.ver.modpo = static_cast<std::uint8_t>(letter);
        while (tables_root.tables.size() + 1 < limit)
            tables_root.tables.push_back(table());
        auto* tables = show<tables_editor>(tables_root.tables);
        EXPECT_EQ(states().substr(0, 1), "1") << letter;
        toolbar->insert_action->trigger();
        EXPECT_EQ(tables_root.tables.size(), limit) << letter;
        EXPECT_EQ(states().substr(0, 1), "0") << letter;
        delete tables;
    }

    // Valves: both moves whenever there are two rows; the first one up stays.
    root.valves.push_back(valve());
    auto* valves = show<valves_editor>(root.valves);
    EXPECT_EQ(states(), "1100");
    // Valve 0 is marked so its position can be followed through the moves below.
    root.valves.at(0).mode = cnumber(0, 1);
    toolbar->insert_action->trigger();
    EXPECT_EQ(states(), "1111");
    // Row 0 is the top, so the up move leaves the marked valve where it is; the down move then
    // swaps it with row 1, and the current row follows it.
    select(valves, 0);
    toolbar->move_up_action->trigger();
    EXPECT_EQ(root.valves.at(0).mode, cnumber(0, 1));
    EXPECT_EQ(states(), "1111");
    toolbar->move_down_action->trigger();
    EXPECT_EQ(root.valves.at(1).mode, cnumber(0, 1));
    EXPECT_EQ(current_row(valves), 1);
    EXPECT_EQ(states(), "1111");
    // This removes the current row 1, which holds the marked valve, so the valve left is the added
    // one with the unset mode.
    toolbar->remove_action->trigger();
    EXPECT_TRUE(prompt.boxes().empty()) << "a valve goes without a question";
    ASSERT_EQ(root.valves.size(), 1u);
    EXPECT_EQ(root.valves.at(0).mode, none);
    EXPECT_EQ(current_row(valves), 0);
}

TEST_F(list_pages, add_appends_at_the_end_and_stores_the_captions)
{
    root.regs.push_back(regulator());
    root.regs.push_back(regulator());
    root.regs.at(1).caption = "Boiler";
    auto* regs = show<regulators_editor>(root.regs);
    // Row 0 is current before the Add, yet the new row goes to the end and not after the current
    // one.
    select(regs, 0);
    toolbar->insert_action->trigger();
    ASSERT_EQ(root.regs.size(), 3u);
    EXPECT_EQ(current_row(regs), 0) << "the current element stays current";
    // An Add stores the captions of every element, not just the new one's: row 0 had none and
    // keeps its default "Regulator 1", "Boiler" stays, and the new element takes its position
    // number, 3.
    EXPECT_EQ(root.regs.at(0).caption, "Regulator 1");
    EXPECT_EQ(root.regs.at(1).caption, "Boiler");
    EXPECT_EQ(root.regs.at(2).caption, "Regulator 3");

    // Tables: the stored captions, the list announced, and the service-table watches made for
    // another number of tables start anew.
    root.debug.watches[0].type_s = 5 * 1000 + 3;
    root.debug.watches[0].run_index = 7;
    root.debug.watches[1].type_s = 5 * 1000 + 1;
    root.debug.watches[1].run_index = 1;
    root.debug.watches[2].type_s = 2 * 1000 + 1;
    root.debug.watches[2].run_index = 7;
    show<tables_editor>(root.tables);
    // Calls recorded before this Add are dropped, so the check below sees only what the Add
    // announced.
    host.clear_calls();
    toolbar->insert_action->trigger();
    ASSERT_EQ(root.tables.size(), 1u);
    EXPECT_EQ(root.tables.at(0).caption, "Table 1");
    EXPECT_EQ(root.debug.watches[0].type_s, watch().type_s);
    EXPECT_EQ(root.debug.watches[1].type_s, 5001) << "made for one table";
    EXPECT_EQ(root.debug.watches[2].type_s, 2001);
    bool announced = false;
    // Any unit_changed call naming the tables list counts, wherever it falls among the other
    // calls.
    for (const auto& c : host.calls())
        announced = announced || (c.name == "unit_changed" && c.u == &root.tables);
    EXPECT_TRUE(announced);

    show<prog_tasks_editor>(root.tasks);
    toolbar->insert_action->trigger();
    // Two Adds go on an empty task list, so the second task is captioned by its one-based
    // position, "Task 2".
    toolbar->insert_action->trigger();
    ASSERT_EQ(root.tasks.size(), 2u);
    EXPECT_EQ(root.tasks.at(1).caption, "Task 2");
}

TEST_F(list_pages, size_cells_take_numbers_within_their_range)
{
    root.tables.push_back(table());
    root.tasks.push_back(prog_task());
    const struct {
        std::function<QWidget*()> make;
        int minimum;
    } pages[] = {
        { [&] { return show<tables_editor>(root.tables); }, 1 },
        { [&] { return show<prog_tasks_editor>(root.tasks); }, 2 },
    };
    for (const auto& p : pages) {
        QTableView* v = view_of(p.make());
        const QModelIndex cell = v->model()->index(0, 1);
        QAbstractItemDelegate* d = v->itemDelegateForColumn(1);
        ASSERT_NE(d, nullptr);
        std::unique_ptr<QWidget> editor(d->createEditor(v->viewport(), QStyleOptionViewItem(), cell));
        auto* box = qobject_cast<QSpinBox*>(editor.get());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->minimum(), p.minimum);
        EXPECT_EQ(box->maximum(), 256);
        // The spin box clamps 0 to its minimum, so the model gets 1 for a table and 2 for a task,
        // never 0.
        box->setValue(0);
        d->setModelData(box, v->model(), cell);
        EXPECT_EQ(v->model()->data(cell).toInt(), p.minimum);
        box->setValue(77);
        d->setModelData(box, v->model(), cell);
        EXPECT_EQ(v->model()->data(cell).toInt(), 77);
        // Reading the model back into the editor shows the 77 that was stored.
        d->setEditorData(box, cell);
        EXPECT_EQ(box->value(), 77);
    }
}

class removal : public list_pages {
protected:
    void SetUp() override
    {
        list_pages::SetUp();
        // Five default regulators are made, and the stage parameter below points at the one in row
        // 3.
        for (int i = 0; i < 5; ++i)
            root.regs.push_back(regulator());
        stage s;
        stage_param p;
        p.chan = cnumber(reg, 3);
        s.push_back(p);
        root.stages.push_back(s);
        page = show<regulators_editor>(root.regs);
    }
    cnumber stage_ref() const { return root.stages.at(0).at(0).chan; }

    regulators_editor* page = nullptr;
};

TEST_F(removal, a_referenced_regulator_stays_and_the_report_says_why)
{
    // Row 3 is reported as Control 4, because the report numbers elements from one.
    select(page, 3);
    toolbar->remove_action->trigger();
    ASSERT_EQ(prompt.boxes().size(), 1u);
    const prompt_box& box = prompt.boxes()[0];
    EXPECT_EQ(box.title, QStringLiteral("Remove can't possible"));
    const stage& st = root.stages.at(0);
    EXPECT_EQ(box.text.toStdString(),
              "Control 4 used in:\n - " + st.display_name() + ": " + st.at(0).display_name() + " chan\n");
    // A single Close button means the removal can't go ahead, so the count and the reference stay
    // unchanged.
    EXPECT_EQ(box.buttons, QStringList { "Close" });
    EXPECT_EQ(root.regs.size(), 5u);
    EXPECT_EQ(stage_ref(), cnumber(reg, 3));
}

TEST_F(removal, the_answers_decide_and_references_follow)
{
    subprogram s;
    s.set_caption("main");
    block b(OP_REG_GETPAR);
    // A program block refers to row 1, so every removal of it starts with the "Removing" question,
    // whose text names that block.
    b.add_ref_arg(cnumber(reg, 1));
    s.push_back(b);
    root.prog.push_back(s);
    root.regs.at(1).Umax = 50.0f;

    const struct {
        const char* answers[2];
        std::vector<std::string> titles;
        std::size_t left;
    } cases[] = {
        { { "No", nullptr }, { "Removing" }, 5 },
        { { "Cancel", nullptr }, { "Removing" }, 5 },
        { { "Yes", "Cancel" }, { "Removing", "Remove" }, 5 },
        { { "Yes", "Delete" }, { "Removing", "Remove" }, 4 },
    };
    // The answers are queued before the trigger and used in order by the boxes the removal opens.
    // "No" or "Cancel" to the first box ends it; "Yes" opens a second box, where "Cancel" keeps
    // the regulator and "Delete" removes it.
    for (const auto& c : cases) {
        const std::size_t before = prompt.boxes().size();
        for (const char* a : c.answers)
            if (a != nullptr)
                prompt.answer_button(QString::fromLatin1(a));
        select(page, 1);
        toolbar->remove_action->trigger();
        const std::vector<std::string> all = box_titles();
        // Only the boxes this case opened are compared, counted from the size recorded before it.
        EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()), c.titles)
            << c.answers[0];
        EXPECT_EQ(root.regs.size(), c.left) << c.answers[0];
        EXPECT_EQ(prompt.boxes()[before].text.toStdString(),
                  "Control 2 used in:\n - main REG_GETPAR used\n\nRemove element?");
        EXPECT_EQ(prompt.boxes()[before].buttons, (QStringList { "Yes", "No", "Cancel" }));
    }
    // The stage pointed at row 3, and removing row 1 shifted it to row 2.
    EXPECT_EQ(stage_ref(), cnumber(reg, 2)) << "the stage follows its regulator";
    EXPECT_EQ(current_row(page), 0);

    // A regulator as new (its default caption stored by the page) goes without a question;
    // row 0 stays current.
    toolbar->insert_action->trigger();
    select(page, 0);
    const std::size_t asked = prompt.boxes().size();
    toolbar->remove_action->trigger();
    EXPECT_EQ(root.regs.size(), 4u);
    EXPECT_EQ(prompt.boxes().size(), asked);
    EXPECT_EQ(current_row(page), 0);
    EXPECT_EQ(stage_ref(), cnumber(reg, 1));
}

TEST_F(removal, the_move_question_is_asked_once_per_element)
{
    // Every position is used by a block, so every move has something to ask.
    subprogram s;
    s.set_caption("main");
    // Block i refers to row i, so every row, and every neighbour a move swaps with, is in use.
    for (std::uint32_t i = 0; i < 5; ++i) {
        block b(OP_REG_SETPAR);
        b.add_ref_arg(cnumber(reg, i));
        s.push_back(b);
    }
    root.prog.push_back(s);
    root.regs.at(0).caption = "first";
    root.regs.at(2).caption = "third";
    // The identifier is set for row 3 so it can be followed through the moves.
    root.prog.set_prog_id(cnumber(reg, 3), "DRUM");

    // The same regulator three times down: one question.
    select(page, 0);
    // One "Yes" is queued for three moves of the same element, and only the first move asks.
    prompt.answer_button(QStringLiteral("Yes"));
    for (int i = 0; i < 3; ++i)
        toolbar->move_down_action->trigger();
    EXPECT_EQ(box_titles(), std::vector<std::string> { "Moving" });
    EXPECT_EQ(prompt.boxes()[0].text.toStdString(), "Control 1 used in:\n - main REG_SETPAR used\n\nMove element?");
    // Trace: "first" goes 0→1→2→3. On the second move it passes "third", which goes from row 2 to
    // row 1, and on the third move row 3's regulator goes to row 2.
    EXPECT_EQ(root.regs.at(3).caption, "first");
    EXPECT_EQ(root.regs.at(1).caption, "third");
    EXPECT_EQ(current_row(page), 3);
    // The stage's regulator and its identifier went up one place with the last move.
    EXPECT_EQ(stage_ref(), cnumber(reg, 2));
    EXPECT_EQ(root.prog.get_prog_id(cnumber(reg, 2), false).id, "DRUM");

    // Another one moved in between brings the question back; refused, nothing moves.
    select(page, 1);
    prompt.answer_button(QStringLiteral("Yes"));
    toolbar->move_up_action->trigger();
    EXPECT_EQ(root.regs.at(0).caption, "third");
    // Row 3 holds "first". Because "third" was moved in between, moving "first" asks again, and
    // the "No" leaves it at row 3.
    select(page, 3);
    prompt.answer_button(QStringLiteral("No"));
    toolbar->move_up_action->trigger();
    EXPECT_EQ(box_titles(), (std::vector<std::string> { "Moving", "Moving", "Moving" }));
    EXPECT_EQ(root.regs.at(3).caption, "first");
    EXPECT_EQ(current_row(page), 3);

    // Another configuration: the memory is gone.
    forget_last_moved_captions();
    select(page, 0);
    prompt.answer_button(QStringLiteral("Yes"));
    // With the memory cleared, the move of "third" from row 0 asks a fourth time, and the "Yes"
    // lets it go to row 1.
    toolbar->move_down_action->trigger();
    EXPECT_EQ(box_titles().size(), 4u);
    EXPECT_EQ(root.regs.at(1).caption, "third");
}

TEST_F(list_pages, tasks_move_without_a_question_and_their_users_follow)
{
    for (int i = 0; i < 3; ++i)
        root.tasks.push_back(prog_task());
    root.regs.push_back(regulator());
    // Regulator 0 refers to task 0, so removing task 0 is refused.
    root.regs.at(0).task_chan = cnumber(cnumber::task_code, 0);
    auto* page = show<prog_tasks_editor>(root.tasks);

    select(page, 0);
    toolbar->remove_action->trigger();
    ASSERT_EQ(box_titles(), std::vector<std::string> { "Remove can't possible" });
    EXPECT_EQ(root.tasks.size(), 3u);

    // Row 0 is still current. The move down opens no box, the task goes to row 1, and the
    // regulator's reference follows it from 0 to 1.
    toolbar->move_down_action->trigger();
    EXPECT_EQ(box_titles().size(), 1u);
    EXPECT_EQ(current_row(page), 1);
    EXPECT_EQ(root.regs.at(0).task_chan, cnumber(cnumber::task_code, 1));

    select(page, 0);
    // Row 0 now holds a default task that nothing refers to, so it goes without a box; the
    // referenced task drops from row 1 to row 0, and the reference drops with it.
    toolbar->remove_action->trigger();
    EXPECT_EQ(root.tasks.size(), 2u) << "an unused task as new goes without a question";
    EXPECT_EQ(root.regs.at(0).task_chan, cnumber(cnumber::task_code, 0));
}

TEST_F(list_pages, leaving_the_page_hands_an_open_cell_in)
{
    root.tables.push_back(table());
    auto* page = show<tables_editor>(root.tables);
    // The host is made the active window so that the spin box's setFocus takes effect.
    host.activateWindow();
    QApplication::setActiveWindow(&host);
    QTableView* v = view_of(page);
    const QModelIndex cell = v->model()->index(0, 1);
    v->setCurrentIndex(cell);
    v->edit(cell);
    auto* box = v->viewport()->findChild<QSpinBox*>();
    ASSERT_NE(box, nullptr);
    box->setFocus();
    box->setValue(99);
    EXPECT_EQ(root.tables.at(0).count(), table().count()) << "the cell is still open";
    // commit hands the open editor's value to the model, so the 99 typed reaches the table only
    // here.
    ASSERT_TRUE(host.commit());
    EXPECT_EQ(root.tables.at(0).count(), 99u);
}

TEST_F(list_pages, activating_a_row_opens_its_element_and_a_look_changes_nothing)
{
    root.tables.push_back(table());
    root.tables.push_back(table());
    auto* page = show<tables_editor>(root.tables);
    host.clear_calls();
    // The signal is emitted directly, without a click. The page is expected to answer with a
    // single "activate" call on the host naming the table at row 1.
    emit view_of(page)->activated(view_of(page)->model()->index(1, 0));
    ASSERT_EQ(host.call_names(), std::vector<std::string> { "activate" });
    EXPECT_EQ(host.calls()[0].u, &root.tables.at(1));

    const zelta7 before(root);
    ASSERT_TRUE(host.commit());
    EXPECT_TRUE(root == before);
    // The tables page, handed the regulator list, is expected to throw std::bad_cast instead of
    // loading it.
    EXPECT_THROW(page->load(root.regs), std::bad_cast);
    EXPECT_FALSE(page->can_copy());
    EXPECT_FALSE(page->can_paste(root.tables));
}

} // namespace
