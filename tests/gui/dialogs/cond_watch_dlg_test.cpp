// zcfg7: own translation unit (the dialog tests give their file-local helpers common names).
// The conditions dialog: its form, the editors of each column, adding and deleting
// conditions, the checks on OK with their messages, and what the caller gets back.
#include "gui/dialogs/cond_watch_dlg.h"
#include "gui/framework/combo_helpers.h"

#include "device_dialog_support.h"

#include "gui/models/cond_watch_model.h"

#include "support/gui_scripted_prompt.h"

#include "support/debug_conditions.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimeEdit>
#include <QToolBar>
#include <QVBoxLayout>

#include <memory>
#include <string>
#include <vector>

using dialog_test::dialog_script;
using dialog_test::dlg_child;

namespace {

using operand = dbg_cond_operand_type_definition;
using oper = dbg_cond_operator_definition;

using test::condition;

// Builds a break point at one fixed block with the given conditions appended in their order, so
// the tests differ only in their conditions; the join is left at its default, which the Cancel
// case below shows to be OR.
break_point point_with(const std::vector<dbg_condition>& conds)
{
    break_point p(break_point::at_block, 3, 0x1234u, "PID_1(AI1.1)", "PID_1");
    for (const dbg_condition& c : conds)
        p.conds.push_back(c);
    return p;
}

// The entries of a combo box: caption, value and whether it can be chosen.
struct entry {
    QString caption;
    // Read from the item's Qt::UserRole data, which is where the editors keep the stored number of
    // each choice.
    int value;
    // False only for an item that a QStandardItemModel marks as disabled.
    bool enabled;
    // Lets EXPECT_EQ compare whole entry lists, so one check covers the order, the captions, the
    // values and the enabled state.
    friend bool operator==(const entry& a, const entry& b)
    {
        return a.caption == b.caption && a.value == b.value && a.enabled == b.enabled;
    }
};

// Prints an entry for gtest failure messages as caption=value, adding " (off)" for a disabled one.
std::ostream& operator<<(std::ostream& os, const entry& e)
{
    return os << e.caption.toStdString() << "=" << e.value << (e.enabled ? "" : " (off)");
}

std::vector<entry> entries(QComboBox* combo)
{
    std::vector<entry> out;
    // When the combo's model is not a QStandardItemModel there is no per-item flag to read, so
    // every item is reported as enabled.
    auto* items = qobject_cast<QStandardItemModel*>(combo->model());
    for (int i = 0; i < combo->count(); ++i)
        out.push_back({ combo->itemText(i), combo->itemData(i, Qt::UserRole).toInt(),
                        items == nullptr || items->item(i)->isEnabled() });
    return out;
}

// Builds an expected list in which every entry can be chosen; a test that expects disabled rows
// copies it and clears those flags.
std::vector<entry> all_on(std::initializer_list<std::pair<const char*, int>> rows)
{
    std::vector<entry> out;
    for (const auto& r : rows)
        out.push_back({ QString::fromUtf8(r.first), r.second, true });
    return out;
}

QTableView* table_of(cond_watch_dlg& dlg) { return dlg_child<QTableView>(dlg, "arguments"); }

// The editor the view's delegate makes for a cell, filled from the model.
std::unique_ptr<QWidget> editor_for(cond_watch_dlg& dlg, int row, int column)
{
    QTableView* view = table_of(dlg);
    const QModelIndex index = view->model()->index(row, column);
    QAbstractItemDelegate* d = view->itemDelegateForColumn(column);
    // The editor is parented to the viewport but owned by the returned unique_ptr, so it is
    // deleted when the test's variable goes out of scope; a default style option is enough for the
    // delegate to pick the editor.
    std::unique_ptr<QWidget> editor(d->createEditor(view->viewport(), QStyleOptionViewItem(), index));
    // A delegate may make no editor for a cell; the null pointer is then returned unfilled, and
    // the caller's ASSERT on the cast fails instead of crashing.
    if (editor)
        d->setEditorData(editor.get(), index);
    return editor;
}

void commit(cond_watch_dlg& dlg, QWidget* editor, int row, int column)
{
    QTableView* view = table_of(dlg);
    // Runs the delegate's write-back step by hand, the same step the view runs when an editor
    // closes, so tests can commit without opening an editor in the view.
    view->itemDelegateForColumn(column)->setModelData(editor, view->model(), view->model()->index(row, column));
}

} // namespace

TEST(cond_watch_dlg, form)
{
    const break_point point = point_with({ condition(operand::chan, operand::value, oper::less, "AI1.1", "2") });
    // Null parent and null third argument: the dialog works on its own copy of the point.
    cond_watch_dlg dlg(nullptr, point, nullptr);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Conditions"));
    EXPECT_EQ(dlg.size(), QSize(815, 439));
    EXPECT_TRUE(dlg.windowFlags() & Qt::WindowTitleHint);
    EXPECT_TRUE(dlg.windowFlags() & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(dlg.windowFlags() & Qt::WindowContextHelpButtonHint);

    EXPECT_EQ(dlg_child<QLabel>(dlg, "label")->text(), QStringLiteral("Operator"));
    EXPECT_EQ(dlg_child<QLabel>(dlg, "label_2")->text(), QStringLiteral("Conditions list"));
    EXPECT_NE(dlg.findChild<QHBoxLayout*>(QStringLiteral("horizontalLayout_2")), nullptr);
    EXPECT_NE(dlg.findChild<QHBoxLayout*>(QStringLiteral("horizontalLayout")), nullptr);
    auto* clear = dlg_child<QPushButton>(dlg, "clear");
    EXPECT_EQ(clear->text(), QStringLiteral("Clear"));
    EXPECT_EQ(clear->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(dlg_child<QPushButton>(dlg, "ok")->text(), QStringLiteral("OK"));
    EXPECT_EQ(dlg_child<QPushButton>(dlg, "cancel")->text(), QStringLiteral("Cancel"));

    // The join: both operators, the point's own chosen.
    auto* join = dlg_child<QComboBox>(dlg, "oper");
    // The join combo offers OR as 0 and AND as 1, both enabled, and the default join of point_with
    // selects OR.
    EXPECT_EQ(entries(join), all_on({ { "OR", 0 }, { "AND", 1 } }));
    EXPECT_EQ(join->currentIndex(), 0);
    // A copy joined by AND must open with AND chosen, so the combo follows the point instead of
    // always starting at OR.
    break_point joined_by_and = point;
    joined_by_and.join = dbg_operator(dbg_operator_definition::op_and);
    cond_watch_dlg and_dlg(nullptr, joined_by_and, nullptr);
    EXPECT_EQ(dlg_child<QComboBox>(and_dlg, "oper")->currentText(), QStringLiteral("AND"));

    // The tool bar comes first, above the join.
    auto* layout = qobject_cast<QVBoxLayout*>(dlg.layout());
    // The toolbar is looked up as the first item of the dialog's vertical top layout, which fixes
    // its place above the join.
    ASSERT_NE(layout, nullptr);
    auto* bar = qobject_cast<QToolBar*>(layout->itemAt(0)->widget());
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->actions().size(), 2);
    EXPECT_EQ(bar->actions().at(0), dlg.add_action());
    EXPECT_EQ(bar->actions().at(1), dlg.delete_action());
    EXPECT_EQ(dlg.add_action()->text(), QStringLiteral("Add item"));
    EXPECT_EQ(dlg.delete_action()->text(), QStringLiteral("Delete item"));
    EXPECT_FALSE(dlg.add_action()->icon().isNull());
    EXPECT_FALSE(dlg.delete_action()->icon().isNull());
    // Delete is enabled only while there are conditions: on with one, off for a point with none.
    EXPECT_TRUE(dlg.delete_action()->isEnabled());
    cond_watch_dlg empty(nullptr, point_with({}), nullptr);
    EXPECT_FALSE(empty.delete_action()->isEnabled());

    // The table: the conditions of the copy, every edit trigger, one delegate for all columns.
    QTableView* view = table_of(dlg);
    // One model row per condition of the dialog's copy.
    ASSERT_NE(qobject_cast<cond_watch_model*>(view->model()), nullptr);
    EXPECT_EQ(view->model()->rowCount(), 1);
    EXPECT_EQ(view->model()->headerData(4, Qt::Horizontal).toString(), QStringLiteral("Operandd2"));
    EXPECT_EQ(view->editTriggers(), QAbstractItemView::AllEditTriggers);
    // Column 0 takes the spare width; column 1 is sized to its contents.
    EXPECT_EQ(view->horizontalHeader()->sectionResizeMode(0), QHeaderView::Stretch);
    EXPECT_EQ(view->horizontalHeader()->sectionResizeMode(1), QHeaderView::ResizeToContents);
    // A single delegate instance serves columns 0 to 4, so it must choose the editor from the
    // column and the row's contents.
    auto* editors = qobject_cast<cond_delegate*>(view->itemDelegateForColumn(0));
    ASSERT_NE(editors, nullptr);
    for (int col = 1; col < 5; ++col)
        EXPECT_EQ(view->itemDelegateForColumn(col), editors) << col;
}

TEST(cond_watch_dlg, editors_by_column_and_kind)
{
    // Five rows, one for each editor case of column 4: block value, stage state, channel state,
    // block state and time value.
    cond_watch_dlg dlg(nullptr,
                       point_with({ condition(operand::block, operand::value, oper::less, "PID_1", "2.5"),
                                    condition(operand::cycle_stage, operand::state, oper::not_equal, "2", "1"),
                                    condition(operand::chan, operand::state, oper::equal, "AI1.1", "16384"),
                                    condition(operand::block, operand::state, oper::equal, "PID_1", "130"),
                                    condition(operand::time, operand::value, oper::greater, "", "3725") }),
                       nullptr);

    // Only four object kinds are offered; a stored kind outside this list (operand::value below)
    // has no entry to select.
    const std::vector<entry> objects = all_on({ { "Block", 1 }, { "Channel", 2 }, { "Stage", 5 }, { "Time", 6 } });
    const std::vector<entry> operators = all_on({ { "Equal", 0 }, { "NotEqual", 1 }, { "Less", 2 }, { "LessOrEqual", 3 },
                                                  { "Greater", 4 }, { "GreaterOrEqual", 5 } });
    // In every row column 0 is a combo preset to the row's stored kind, column 1 a line edit
    // showing the cell text, and column 3 a combo offering only Value (0) and State (8).
    for (int row = 0; row < 5; ++row) {
        auto type1 = editor_for(dlg, row, 0);
        auto* combo = qobject_cast<QComboBox*>(type1.get());
        ASSERT_NE(combo, nullptr) << row;
        EXPECT_EQ(entries(combo), objects) << row;
        EXPECT_EQ(combo->currentData().toInt(), table_of(dlg)->model()->index(row, 0).data(Qt::UserRole).toInt());

        auto operand1 = editor_for(dlg, row, 1);
        ASSERT_NE(qobject_cast<QLineEdit*>(operand1.get()), nullptr) << row;
        EXPECT_EQ(qobject_cast<QLineEdit*>(operand1.get())->text(),
                  table_of(dlg)->model()->index(row, 1).data().toString());

        auto type2 = editor_for(dlg, row, 3);
        ASSERT_NE(qobject_cast<QComboBox*>(type2.get()), nullptr) << row;
        EXPECT_EQ(entries(qobject_cast<QComboBox*>(type2.get())), all_on({ { "Value", 0 }, { "State", 8 } })) << row;
    }

    // Operators: a stage is only equal to a state or not.
    auto ops = editor_for(dlg, 0, 2);
    // Row 0 holds oper::less, so all six operators are enabled and Less is preselected.
    EXPECT_EQ(entries(qobject_cast<QComboBox*>(ops.get())), operators);
    EXPECT_EQ(qobject_cast<QComboBox*>(ops.get())->currentText(), QStringLiteral("Less"));
    // Row 1 is a cycle stage: entries from index 2 on (Less through GreaterOrEqual) are disabled,
    // leaving only Equal and NotEqual, and its stored NotEqual stays selected.
    auto stage_ops = editor_for(dlg, 1, 2);
    std::vector<entry> stage_operators = operators;
    for (std::size_t i = 2; i < stage_operators.size(); ++i)
        stage_operators[i].enabled = false;
    EXPECT_EQ(entries(qobject_cast<QComboBox*>(stage_ops.get())), stage_operators);
    EXPECT_EQ(qobject_cast<QComboBox*>(stage_ops.get())->currentText(), QStringLiteral("NotEqual"));

    // The value compared against, by the row's object and property.
    auto value = editor_for(dlg, 0, 4);
    // A block compared by value is edited as free text, showing the stored "2.5".
    ASSERT_NE(qobject_cast<QLineEdit*>(value.get()), nullptr);
    EXPECT_EQ(qobject_cast<QLineEdit*>(value.get())->text(), QStringLiteral("2.5"));
    // A stage state is chosen by name; stored "1" selects work.
    auto stage = editor_for(dlg, 1, 4);
    ASSERT_NE(qobject_cast<QComboBox*>(stage.get()), nullptr);
    EXPECT_EQ(entries(qobject_cast<QComboBox*>(stage.get())), all_on({ { "stop", 0 }, { "work", 1 }, { "Inpause", 2 } }));
    EXPECT_EQ(qobject_cast<QComboBox*>(stage.get())->currentText(), QStringLiteral("work"));
    // A channel state combo lists its states in this fixed order, not sorted by value; stored
    // 16384 selects invalid.
    auto chan = editor_for(dlg, 2, 4);
    ASSERT_NE(qobject_cast<QComboBox*>(chan.get()), nullptr);
    EXPECT_EQ(entries(qobject_cast<QComboBox*>(chan.get())),
              all_on({ { "no_init", 32768 }, { "invalid", 16384 }, { "norm", 0 }, { "lt", 8 }, { "ht", 16 }, { "l", 32 },
                       { "h", 64 }, { "ll", 128 }, { "hh", 256 } }));
    EXPECT_EQ(qobject_cast<QComboBox*>(chan.get())->currentText(), QStringLiteral("invalid"));
    // A block has its own state values, different from a channel's: stored 130 selects invalid
    // here.
    auto block = editor_for(dlg, 3, 4);
    ASSERT_NE(qobject_cast<QComboBox*>(block.get()), nullptr);
    EXPECT_EQ(entries(qobject_cast<QComboBox*>(block.get())), all_on({ { "no_init", 64 }, { "invalid", 130 }, { "norm", 1 } }));
    EXPECT_EQ(qobject_cast<QComboBox*>(block.get())->currentText(), QStringLiteral("invalid"));
    // A time is edited as hh:mm:ss from the stored seconds: 3725 = 3600 + 120 + 5, so 01:02:05.
    auto time = editor_for(dlg, 4, 4);
    auto* time_edit = qobject_cast<QTimeEdit*>(time.get());
    ASSERT_NE(time_edit, nullptr);
    EXPECT_EQ(time_edit->displayFormat(), QStringLiteral("hh:mm:ss"));
    EXPECT_EQ(time_edit->time(), QTime(1, 2, 5));
}

TEST(cond_watch_dlg, editors_write_back_into_the_copy)
{
    const break_point original = point_with({ condition(operand::chan, operand::state, oper::equal, "AI1.1", "16384"),
                                              condition(operand::time, operand::value, oper::greater, "", "60"),
                                              condition(operand::block, operand::value, oper::equal, "PID_1", "7") });
    cond_watch_dlg dlg(nullptr, original, nullptr);
    // A reference into the dialog's copy, read after each commit; the original point is never
    // touched.
    const auto& conds = dlg.point().conds;

    // A new object kind starts the compared value again: 0 is no block state, so the first.
    auto type1 = editor_for(dlg, 0, 0);
    // Row 0 goes from channel to block while its right operand is 16384; the result keeps the left
    // operand and operator, and the right operand becomes 64, the value of the first block state
    // entry.
    select_combo_data(qobject_cast<QComboBox*>(type1.get()), operand::block);
    commit(dlg, type1.get(), 0, 0);
    EXPECT_EQ(conds[0], condition(operand::block, operand::state, oper::equal, "AI1.1", "64"));
    // The same kind chosen again keeps it.
    auto again = editor_for(dlg, 2, 0);
    // Committing the unchanged kind of row 2, already a block, leaves the condition exactly as
    // loaded.
    commit(dlg, again.get(), 2, 0);
    EXPECT_EQ(conds[2], original.conds[2]);
    // No entry chosen (a stored kind the list does not offer) writes nothing.
    auto none = editor_for(dlg, 2, 3);
    // With the property combo set to no entry (index -1), the commit writes nothing.
    qobject_cast<QComboBox*>(none.get())->setCurrentIndex(-1);
    commit(dlg, none.get(), 2, 3);
    EXPECT_EQ(conds[2], original.conds[2]);

    // Operator, state and object of row 0 are committed one after the other; the final check shows
    // all three landed together and norm was stored as "1".
    auto op = editor_for(dlg, 0, 2);
    select_combo_data(qobject_cast<QComboBox*>(op.get()), oper::not_equal);
    commit(dlg, op.get(), 0, 2);
    auto state = editor_for(dlg, 0, 4);
    select_combo_data(qobject_cast<QComboBox*>(state.get()), dbg_block_state_definition::norm);
    commit(dlg, state.get(), 0, 4);
    auto object = editor_for(dlg, 0, 1);
    qobject_cast<QLineEdit*>(object.get())->setText(QStringLiteral("PID_3"));
    commit(dlg, object.get(), 0, 1);
    EXPECT_EQ(conds[0], condition(operand::block, operand::state, oper::not_equal, "PID_3", "1"));

    // The time editor writes its seconds.
    auto time = editor_for(dlg, 1, 4);
    // The time editor stores seconds as decimal text: 2:00:30 gives 7200 + 30 = 7230.
    qobject_cast<QTimeEdit*>(time.get())->setTime(QTime(2, 0, 30));
    commit(dlg, time.get(), 1, 4);
    EXPECT_EQ(conds[1].right, "7230");

    // After row 2's property becomes state, a block state is picked from a list, so the value
    // editor turns into a combo.
    auto property = editor_for(dlg, 2, 3);
    select_combo_data(qobject_cast<QComboBox*>(property.get()), operand::state);
    commit(dlg, property.get(), 2, 3);
    EXPECT_EQ(conds[2].rtype, operand::state);
    auto value = editor_for(dlg, 2, 4);
    EXPECT_NE(qobject_cast<QComboBox*>(value.get()), nullptr);

    // A choice in a combo box is written at once, before the editor closes.
    QTableView* view = table_of(dlg);
    // The current index is cleared first; edit then opens an editor in the view, which indexWidget
    // returns for that cell.
    view->setCurrentIndex(QModelIndex());
    view->edit(view->model()->index(1, 2));
    auto* open = qobject_cast<QComboBox*>(view->indexWidget(view->model()->index(1, 2)));
    ASSERT_NE(open, nullptr);
    select_combo_data(open, oper::less);
    // The activated signal stands for the user's pick; the model already holds the new operator
    // while the editor is still open.
    emit open->activated(open->currentIndex());
    EXPECT_EQ(conds[1].op, oper::less);
}

TEST(cond_watch_dlg, add_delete_and_clear)
{
    cond_watch_dlg dlg(nullptr, point_with({}), nullptr);
    QTableView* view = table_of(dlg);
    const auto& conds = dlg.point().conds;
    EXPECT_FALSE(dlg.delete_action()->isEnabled());
    // Add appends a default-constructed condition and enables Delete.
    dlg.add_action()->trigger();
    EXPECT_EQ(conds.size(), 1u);
    EXPECT_EQ(conds[0], dbg_condition());
    EXPECT_TRUE(dlg.delete_action()->isEnabled());
    // No more than a break point loads.
    for (std::size_t i = 1; i <= break_point::max_conds; ++i)
        dlg.add_action()->trigger();
    // The loop triggers Add max_conds more times, one more than fits, yet the copy and the table
    // both stop at max_conds rows.
    EXPECT_EQ(conds.size(), break_point::max_conds);
    EXPECT_EQ(view->model()->rowCount(), static_cast<int>(break_point::max_conds));

    // Delete item without a current row deletes nothing.
    view->setCurrentIndex(QModelIndex());
    // Without a current row, Delete removes nothing.
    dlg.delete_action()->trigger();
    EXPECT_EQ(conds.size(), break_point::max_conds);

    // Clear empties the copy and disables Delete in the same step.
    dlg.findChild<QPushButton*>(QStringLiteral("clear"))->click();
    EXPECT_TRUE(conds.empty());
    EXPECT_FALSE(dlg.delete_action()->isEnabled());

    cond_watch_dlg three(nullptr,
                         point_with({ condition(operand::block, operand::value, oper::equal, "a", "1"),
                                      condition(operand::block, operand::value, oper::equal, "b", "1"),
                                      condition(operand::block, operand::value, oper::equal, "c", "1") }),
                         nullptr);
    QTableView* rows = table_of(three);
    // Deleting with the current cell at (0, 3) removes row 0 ("a"); the current cell then returns
    // to column 0 of the first row.
    rows->setCurrentIndex(rows->model()->index(0, 3));
    three.delete_action()->trigger();
    ASSERT_EQ(three.point().conds.size(), 2u);
    EXPECT_EQ(three.point().conds[0].left, "b");
    EXPECT_EQ(rows->currentIndex(), rows->model()->index(0, 0));
    // The current row decides which condition goes: row 1 holds "c", so "b" stays.
    rows->setCurrentIndex(rows->model()->index(1, 2));
    three.delete_action()->trigger();
    ASSERT_EQ(three.point().conds.size(), 1u);
    EXPECT_EQ(three.point().conds[0].left, "b");
    EXPECT_EQ(rows->currentIndex(), rows->model()->index(0, 0));
    // Delete stays enabled while one condition is left, and the last one removed disables it.
    EXPECT_TRUE(three.delete_action()->isEnabled());
    three.delete_action()->trigger();
    EXPECT_TRUE(three.point().conds.empty());
    EXPECT_FALSE(three.delete_action()->isEnabled());
}

TEST(cond_watch_dlg, checks_every_condition_on_ok)
{
    // One OK press: the conditions loaded and the exact message expected.
    struct check_case {
        const char* what;
        std::vector<dbg_condition> conds;
        // Empty: accepted.
        const char* message;
    };
    // A channel needs a group and a number ("AI1.1"); a block needs a title that is not a number,
    // and an empty title passes; a stage is named by its number and its state is not checked; a
    // right value needs a decimal point, not a comma.
    const std::vector<check_case> cases = {
        { "time: no object, any value", { condition(operand::time, operand::value, oper::greater, "", "whatever") }, "" },
        { "a whole channel group", { condition(operand::chan, operand::value, oper::equal, "AI1", "1") },
          "Condition 1: Left operand not valid" },
        { "a channel", { condition(operand::chan, operand::value, oper::equal, "AI1.1", "1.5") }, "" },
        { "a reference too long for its number", { condition(operand::chan, operand::value, oper::equal, "AI99999999999.1", "1") },
          "Condition 1: Left operand not valid" },
        { "a regulator is no channel", { condition(operand::chan, operand::value, oper::equal, "REG1", "1") },
          "Condition 1: Left operand not valid" },
        { "a number is no block", { condition(operand::block, operand::value, oper::equal, "12", "1") },
          "Condition 1: Left operand not valid" },
        { "a block title", { condition(operand::block, operand::value, oper::equal, "PID_1", "1") }, "" },
        { "an empty block title", { condition(operand::block, operand::value, oper::equal, "", "1") }, "" },
        { "a decimal comma", { condition(operand::chan, operand::value, oper::equal, "AI1.1", "1,5") },
          "Condition 1: Right operand not valid" },
        { "a state value", { condition(operand::chan, operand::state, oper::equal, "AI1.1", "16384") }, "" },
        { "a state that is no number", { condition(operand::block, operand::state, oper::equal, "PID_1", "invalid") },
          "Condition 1: Right operand not valid" },
        { "a stage by its number, any state", { condition(operand::cycle_stage, operand::state, oper::equal, "3", "x") }, "" },
        { "a stage not by number", { condition(operand::cycle_stage, operand::state, oper::equal, "S3", "1") },
          "Condition 1: Left operand not valid" },
        { "the operator past the table", { condition(operand::block, operand::value, 6, "PID_1", "1") },
          "Condition 1: Invalid operator" },
        { "an operator far outside it", { condition(operand::time, operand::value, 40, "", "1") },
          "Condition 1: Invalid operator" },
        { "the operator first", { condition(operand::chan, operand::value, 6, "AI1", "x") },
          "Condition 1: Invalid operator" },
        { "a kind no editor offers", { condition(operand::value, operand::value, oper::equal, "1", "1") }, "" },
        { "a left kind outside the tables", { condition(77, operand::value, oper::equal, "1", "1") },
          "Condition 1: Left operand not valid" },
        { "the first failure is named, by its number",
          { condition(operand::time, operand::value, oper::equal, "", "1"),
            condition(operand::block, operand::value, oper::equal, "PID_1", "x"),
            condition(operand::chan, operand::value, oper::equal, "AI1", "1") },
          "Condition 2: Right operand not valid" },
    };
    // Each case gets a fresh recorder of boxes and a fresh dialog, so the box counts start at
    // zero.
    for (const check_case& k : cases) {
        test::scripted_prompt answers;
        cond_watch_dlg dlg(nullptr, point_with(k.conds), nullptr);
        // Result is preset to -1, which is neither Accepted nor Rejected, so a refused OK shows as
        // a result left unchanged.
        dlg.setResult(-1);
        dlg_child<QPushButton>(dlg, "ok")->click();
        // An empty message means the case must be accepted without any box.
        if (*k.message == '\0') {
            EXPECT_EQ(dlg.result(), QDialog::Accepted) << k.what;
            EXPECT_TRUE(answers.boxes().empty()) << k.what;
            continue;
        }
        // A refused OK leaves the dialog open and shows one Information box titled Validation with
        // only OK, parented to the dialog.
        EXPECT_EQ(dlg.result(), -1) << k.what;
        ASSERT_EQ(answers.boxes().size(), 1u) << k.what;
        const prompt_box& box = answers.boxes().front();
        EXPECT_EQ(box.icon, QMessageBox::Information) << k.what;
        EXPECT_EQ(box.title, QStringLiteral("Validation")) << k.what;
        EXPECT_EQ(box.text, QString::fromUtf8(k.message)) << k.what;
        EXPECT_EQ(box.buttons, QStringList { QStringLiteral("OK") }) << k.what;
        EXPECT_EQ(answers.parents().front(), &dlg) << k.what;
    }
}

TEST(cond_watch_dlg, the_caller_gets_the_copy_only_when_accepted)
{
    // One recorder for the whole test, so the single box counted at the end comes from the failing
    // OK of the third case.
    test::scripted_prompt answers;
    const break_point original = point_with({ condition(operand::block, operand::value, oper::equal, "PID_1", "1") });

    // OK with no conditions accepts at once with the chosen join.
    {
        // OK on a point with no conditions is accepted at once; edit_break_point_conditions
        // returns true, the chosen AND is written back, and the runner saw exactly one dialog.
        break_point point = point_with({});
        dialog_script user([](QDialog& d) {
            dlg_child<QComboBox>(d, "oper")->setCurrentIndex(1);
            dlg_child<QPushButton>(d, "ok")->click();
            return d.result();
        });
        EXPECT_TRUE(edit_break_point_conditions(nullptr, point, nullptr));
        EXPECT_EQ(point.join.value(), dbg_operator_definition::op_and);
        EXPECT_EQ(user.titles, std::vector<std::string> { "Conditions" });
    }
    // Edits, then Cancel: nothing changes, the join neither.
    {
        // Cancel returns false and leaves the conditions and the join as they were, although both
        // were changed in the dialog.
        break_point point = original;
        dialog_script user([](QDialog& d) {
            auto& dlg = static_cast<cond_watch_dlg&>(d);
            dlg_child<QComboBox>(d, "oper")->setCurrentIndex(1);
            dlg.add_action()->trigger();
            dlg_child<QPushButton>(d, "cancel")->click();
            return d.result();
        });
        EXPECT_FALSE(edit_break_point_conditions(nullptr, point, nullptr));
        EXPECT_EQ(point.conds, original.conds);
        EXPECT_EQ(point.join.value(), dbg_operator_definition::op_or);
    }
    // A condition that fails keeps the dialog open; once mended, OK hands the copy over.
    {
        // The added row 2 names the channel group "AI1", so the first OK is refused with
        // "Condition 2: Left operand not valid" and the script goes on inside the same run.
        break_point point = original;
        dialog_script user([](QDialog& d) {
            auto& dlg = static_cast<cond_watch_dlg&>(d);
            dlg.add_action()->trigger();
            QAbstractItemModel* model = table_of(dlg)->model();
            model->setData(model->index(1, 0), operand::chan);
            model->setData(model->index(1, 1), QStringLiteral("AI1"));
            dlg_child<QPushButton>(d, "ok")->click();
            // Should the first OK be accepted, the script ends here and the checks that follow
            // fail.
            if (d.result() == QDialog::Accepted)
                return int(QDialog::Accepted);
            // The mended row names a full channel and a decimal value, and the join becomes AND
            // before the second OK.
            model->setData(model->index(1, 1), QStringLiteral("AI1.2"));
            model->setData(model->index(1, 4), QStringLiteral("0.25"));
            dlg_child<QComboBox>(d, "oper")->setCurrentIndex(1);
            dlg_child<QPushButton>(d, "ok")->click();
            return d.result();
        });
        EXPECT_TRUE(edit_break_point_conditions(nullptr, point, nullptr));
        ASSERT_EQ(point.conds.size(), 2u);
        EXPECT_EQ(point.conds[0], original.conds[0]);
        EXPECT_EQ(point.conds[1], condition(operand::chan, operand::value, oper::equal, "AI1.2", "0.25"));
        EXPECT_EQ(point.join.value(), dbg_operator_definition::op_and);
        EXPECT_EQ(point, original);
        ASSERT_EQ(answers.boxes().size(), 1u);
        EXPECT_EQ(answers.boxes().front().text, QStringLiteral("Condition 2: Left operand not valid"));
    }
}
