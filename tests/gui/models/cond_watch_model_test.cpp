// zcfg7: own translation unit (the case tables' names are common ones).
// The conditions of a break point as a table: shown texts and stored codes by kind, cells
// enabled by kind, edits turned back into codes, rows added and removed within the cap of
// conditions a break point loads.
#include "gui/models/cond_watch_model.h"

#include "zelta7/debugger/break_point.h"

#include "support/gui_model_tester.h"

#include "support/debug_conditions.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <string>
#include <vector>

namespace {

using operand = dbg_cond_operand_type_definition;
using oper = dbg_cond_operator_definition;

using test::condition;

// Reads a cell as a string through its index. An invalid index gives an invalid QVariant, whose
// toString is empty.
QString text(const QAbstractItemModel& model, int row, int column, int role = Qt::DisplayRole)
{
    return model.index(row, column).data(role).toString();
}

// One row of the display table: a label for failures, a condition to put in a fresh break point,
// and the five texts expected.
struct shown_case {
    const char* what;
    dbg_condition c;
    // Columns 0 to 4 as shown.
    std::vector<const char*> shown;
};

} // namespace

// Checks five fixed columns, flat rows, and the answers for the root index and for indexes out of
// range.
TEST(cond_watch_model, headers_and_shape)
{
    break_point point;
    cond_watch_model model(nullptr, &point);
    test::attach_model_tester(&model);
    // Compared letter for letter with the model's header texts.
    const char* const headers[] = { "Type1", "Operand1", "Operator", "Type2", "Operandd2" };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(model.headerData(i, Qt::Horizontal).toString(), QLatin1String(headers[i])) << i;
    EXPECT_FALSE(model.headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
    // Vertical headers count rows from 1 and answer for any section: section 6 gives 7 while the
    // model has no rows at all.
    EXPECT_EQ(model.headerData(0, Qt::Vertical).toInt(), 1);
    EXPECT_EQ(model.headerData(6, Qt::Vertical).toInt(), 7);

    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 5);
    EXPECT_FALSE(model.index(0, 0).isValid());
    // One row makes index(0, 4) valid, while column 5 and row 1 stay out of range.
    ASSERT_TRUE(model.insertRows(0, 1));
    const QModelIndex first = model.index(0, 4);
    ASSERT_TRUE(first.isValid());
    EXPECT_FALSE(model.parent(first).isValid());
    EXPECT_FALSE(model.index(0, 5).isValid());
    EXPECT_FALSE(model.index(1, 0).isValid());
    // A flat table: a cell has no children, no rows and no columns.
    EXPECT_FALSE(model.index(0, 0, first).isValid());
    EXPECT_EQ(model.rowCount(first), 0);
    EXPECT_EQ(model.columnCount(first), 0);
    EXPECT_EQ(model.flags(QModelIndex()), Qt::NoItemFlags);
    EXPECT_FALSE(model.data(QModelIndex()).isValid());
    EXPECT_FALSE(model.setData(QModelIndex(), 1));
}

TEST(cond_watch_model, shows_captions_by_kind)
{
    // Time values are seconds shown as hh:mm:ss, so 3725 = 3600 + 120 + 5 gives 01:02:05. 90000 is
    // more than the 86400 seconds of a day and shows nothing, as does text that is not a number.
    // Codes outside the tables fall back: 77, 3 and 6 show as Block, Block state and Equal. A
    // stage condition shows State even when its property code is value.
    const std::vector<shown_case> cases = {
        { "time as hh:mm:ss", condition(operand::time, operand::value, oper::greater, "", "3725"),
          { "Time", "", "Greater", "Value", "01:02:05" } },
        { "past a day: no time of day", condition(operand::time, operand::value, oper::less, "", "90000"),
          { "Time", "", "Less", "Value", "" } },
        { "no number: no time", condition(operand::time, operand::value, oper::equal, "", "abc"),
          { "Time", "", "Equal", "Value", "" } },
        { "channel state", condition(operand::chan, operand::state, oper::equal, "AI1.1", "16384"),
          { "Channel", "AI1.1", "Equal", "State", "invalid" } },
        { "channel state outside the table", condition(operand::chan, operand::state, oper::not_equal, "AI1.1", "5"),
          { "Channel", "AI1.1", "NotEqual", "State", "no_init" } },
        { "channel state not a number", condition(operand::chan, operand::state, oper::equal, "DI1.2", "x"),
          { "Channel", "DI1.2", "Equal", "State", "norm" } },
        { "channel value", condition(operand::chan, operand::value, oper::less_or_equal, "AI1.1", "1.5"),
          { "Channel", "AI1.1", "LessOrEqual", "Value", "1.5" } },
        { "block state", condition(operand::block, operand::state, oper::equal, "PID_1", "130"),
          { "Block", "PID_1", "Equal", "State", "invalid" } },
        { "block state 0 is none", condition(operand::block, operand::state, oper::equal, "PID_1", "0"),
          { "Block", "PID_1", "Equal", "State", "no_init" } },
        { "block value", condition(operand::block, operand::value, oper::greater_or_equal, "PID_1", "-2"),
          { "Block", "PID_1", "GreaterOrEqual", "Value", "-2" } },
        { "stage: always its state", condition(operand::cycle_stage, operand::value, oper::equal, "3", "2"),
          { "Stage", "3", "Equal", "State", "Inpause" } },
        { "stage state outside the table", condition(operand::cycle_stage, operand::state, oper::equal, "3", "9"),
          { "Stage", "3", "Equal", "State", "stop" } },
        { "codes outside the tables", condition(77, 3, 6, "x", "y"),
          { "Block", "x", "Equal", "Block state", "y" } },
    };
    // Each case gets its own break point and model, so its condition is always row 0.
    for (const shown_case& k : cases) {
        break_point point;
        point.conds.push_back(k.c);
        cond_watch_model model(nullptr, &point);
        for (int col = 0; col < 5; ++col)
            EXPECT_EQ(text(model, 0, col), QString::fromUtf8(k.shown[col])) << k.what << ", column " << col;
        // The stored codes and the right text as they are, for the editors.
        EXPECT_EQ(model.index(0, 0).data(Qt::UserRole).toUInt(), k.c.ltype) << k.what;
        // The object column has no UserRole value, as its text is all there is.
        EXPECT_FALSE(model.index(0, 1).data(Qt::UserRole).isValid()) << k.what;
        EXPECT_EQ(model.index(0, 2).data(Qt::UserRole).toUInt(), k.c.op) << k.what;
        EXPECT_EQ(model.index(0, 3).data(Qt::UserRole).toUInt(), k.c.rtype) << k.what;
        // The right side comes back as stored: the time case shows 01:02:05 but gives 3725 here.
        EXPECT_EQ(text(model, 0, 4, Qt::UserRole), QString::fromStdString(k.c.right)) << k.what;
        EXPECT_FALSE(model.index(0, 0).data(Qt::ToolTipRole).isValid()) << k.what;
    }
}

TEST(cond_watch_model, cells_enabled_by_kind)
{
    // on and off differ only in ItemIsEnabled, so a disabled cell is still selectable and
    // editable.
    const Qt::ItemFlags on = Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
    const Qt::ItemFlags off = Qt::ItemIsSelectable | Qt::ItemIsEditable;
    struct flags_case {
        std::uint32_t ltype;
        Qt::ItemFlags columns[5];
    };
    // Rows follow this order. A block or channel condition enables every cell, a stage disables
    // the property, and time disables both the object and the property.
    const flags_case cases[] = {
        { operand::block, { on, on, on, on, on } },
        { operand::chan, { on, on, on, on, on } },
        { operand::cycle_stage, { on, on, on, off, on } },
        { operand::time, { on, off, on, off, on } },
    };
    break_point point;
    // All four rows share property value, operator equal and right 0, so only the kind differs.
    for (const flags_case& k : cases)
        point.conds.push_back(condition(k.ltype, operand::value, oper::equal, "", "0"));
    cond_watch_model model(nullptr, &point);
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 5; ++col)
            EXPECT_EQ(model.flags(model.index(row, col)), cases[row].columns[col]) << "row " << row << ", column " << col;
    // A cell of a condition no longer in the list.
    const QModelIndex gone = model.index(3, 0);
    // The condition is erased from the list without the model being told, after its index was
    // taken. The model must still give no flags and no data, and refuse the edit.
    point.conds.erase(point.conds.begin() + 3);
    EXPECT_EQ(model.flags(gone), Qt::NoItemFlags);
    EXPECT_FALSE(model.data(gone).isValid());
    EXPECT_FALSE(model.setData(gone, operand::chan));
}

TEST(cond_watch_model, edits_become_codes_by_kind)
{
    struct edit_case {
        const char* what;
        dbg_condition before;
        int column;
        int role;
        QVariant value;
        dbg_condition after;
        bool result;
    };
    const dbg_condition block_value = condition(operand::block, operand::value, oper::equal, "PID_1", "5");
    const dbg_condition block_state = condition(operand::block, operand::state, oper::equal, "PID_1", "1");
    const dbg_condition chan_state = condition(operand::chan, operand::state, oper::equal, "AI1.1", "0");
    const dbg_condition stage = condition(operand::cycle_stage, operand::state, oper::equal, "2", "1");
    const dbg_condition time = condition(operand::time, operand::value, oper::greater, "", "60");
    // Takes the condition by value, applies the change to the copy and returns it, so the base
    // conditions above stay as declared for every case.
    const auto with = [](dbg_condition c, auto change) {
        change(c);
        return c;
    };
    // Kind, operator and property codes outside their tables become Block, Equal and Block. A
    // stage's property is kept as state, even from value, and the call still returns true. A block
    // state of 0 stores 64, a channel state of 5 stores 32768 and a stage state of 3 stores 0,
    // while 130 and 16384 are kept. A value is kept as typed, decimal comma included. UserRole is
    // taken only on the right side of a time condition, as seconds.
    const std::vector<edit_case> cases = {
        { "object kind", block_value, 0, Qt::EditRole, 2u, with(block_value, [](auto& c) { c.ltype = operand::chan; }), true },
        { "object kind outside the table: Block", with(block_value, [](auto& c) { c.ltype = operand::chan; }), 0,
          Qt::EditRole, 42u, block_value, true },
        { "object", block_value, 1, Qt::EditRole, QStringLiteral("PID_2"),
          with(block_value, [](auto& c) { c.left = "PID_2"; }), true },
        { "operator", block_value, 2, Qt::EditRole, 4u, with(block_value, [](auto& c) { c.op = oper::greater; }), true },
        { "operator outside the table: Equal", with(block_value, [](auto& c) { c.op = oper::less; }), 2, Qt::EditRole, 6u,
          block_value, true },
        { "property", block_value, 3, Qt::EditRole, 8u, with(block_value, [](auto& c) { c.rtype = operand::state; }), true },
        { "property outside the table: Block", block_value, 3, Qt::EditRole, 99u,
          with(block_value, [](auto& c) { c.rtype = operand::block; }), true },
        { "a stage keeps its state", stage, 3, Qt::EditRole, 0u, stage, true },
        { "a stage's property stays state from value",
          with(stage, [](auto& c) { c.rtype = operand::value; }), 3, Qt::EditRole, 0u, stage, true },
        { "block state 0 is the first block state", block_state, 4, Qt::EditRole, 0u,
          with(block_state, [](auto& c) { c.right = "64"; }), true },
        { "block state", block_state, 4, Qt::EditRole, 130u, with(block_state, [](auto& c) { c.right = "130"; }), true },
        { "channel state", chan_state, 4, Qt::EditRole, 16384u, with(chan_state, [](auto& c) { c.right = "16384"; }), true },
        { "channel state outside the table", chan_state, 4, Qt::EditRole, 5u,
          with(chan_state, [](auto& c) { c.right = "32768"; }), true },
        { "stage state", stage, 4, Qt::EditRole, 2u, with(stage, [](auto& c) { c.right = "2"; }), true },
        { "stage state outside the table", stage, 4, Qt::EditRole, 3u, with(stage, [](auto& c) { c.right = "0"; }), true },
        { "a value as typed", block_value, 4, Qt::EditRole, QStringLiteral("1,5"),
          with(block_value, [](auto& c) { c.right = "1,5"; }), true },
        { "time seconds from the time editor", time, 4, Qt::UserRole, 3725,
          with(time, [](auto& c) { c.right = "3725"; }), true },
        { "time as typed", time, 4, Qt::EditRole, 0, with(time, [](auto& c) { c.right = "0"; }), true },
        { "user role elsewhere: nothing", block_value, 0, Qt::UserRole, 2u, block_value, false },
        { "user role on the object: nothing", block_value, 1, Qt::UserRole, QStringLiteral("x"), block_value, false },
        { "another role: nothing", block_value, 4, Qt::DisplayRole, QStringLiteral("7"), block_value, false },
    };
    // Row 0 holds a default condition that must stay untouched, which shows that each edit lands
    // on row 1 alone.
    for (const edit_case& k : cases) {
        break_point point;
        point.conds.push_back(dbg_condition());
        point.conds.push_back(k.before);
        cond_watch_model model(nullptr, &point);
        test::attach_model_tester(&model);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        EXPECT_EQ(model.setData(model.index(1, k.column), k.value, k.role), k.result) << k.what;
        // The five fields are printed on failure, because the conditions are compared whole.
        EXPECT_EQ(point.conds[1], k.after) << k.what << ": " << point.conds[1].ltype << " " << point.conds[1].rtype
                                           << " " << point.conds[1].op << " " << point.conds[1].left << " "
                                           << point.conds[1].right;
        EXPECT_EQ(point.conds[0], dbg_condition()) << k.what;
        // The whole row repaints: its kind decides the other cells.
        ASSERT_EQ(changed.count(), 1) << k.what;
        // The repaint spans columns 0 to 4 of row 1. Every case expects exactly one, those
        // returning false included.
        EXPECT_EQ(changed.at(0).at(0).toModelIndex(), model.index(1, 0)) << k.what;
        EXPECT_EQ(changed.at(0).at(1).toModelIndex(), model.index(1, 4)) << k.what;
    }
}

TEST(cond_watch_model, a_new_kind_changes_the_rows_texts_and_flags)
{
    break_point point;
    // right is 16384, and it stays as stored while the kind changes.
    point.conds.push_back(condition(operand::chan, operand::state, oper::greater, "AI1.1", "16384"));
    cond_watch_model model(nullptr, &point);
    // With the default EditRole the kind code is taken as is. The same right text now reads as
    // seconds: 16384 = 4 × 3600 + 33 × 60 + 4, shown as 04:33:04.
    EXPECT_TRUE(model.setData(model.index(0, 0), operand::time));
    EXPECT_EQ(text(model, 0, 0), QStringLiteral("Time"));
    EXPECT_EQ(text(model, 0, 4), QStringLiteral("04:33:04"));
    // A time condition disables the object and the property cells.
    EXPECT_FALSE(model.flags(model.index(0, 1)) & Qt::ItemIsEnabled);
    EXPECT_FALSE(model.flags(model.index(0, 3)) & Qt::ItemIsEnabled);
    // As a stage, the same 16384 shows as stop. The object cell is enabled again while the
    // property stays off.
    EXPECT_TRUE(model.setData(model.index(0, 0), operand::cycle_stage));
    EXPECT_EQ(text(model, 0, 4), QStringLiteral("stop"));
    EXPECT_TRUE(model.flags(model.index(0, 1)) & Qt::ItemIsEnabled);
    EXPECT_FALSE(model.flags(model.index(0, 3)) & Qt::ItemIsEnabled);
}

TEST(cond_watch_model, rows_added_at_the_end_and_removed_one_at_a_time_within_the_cap)
{
    break_point point;
    cond_watch_model model(nullptr, &point);
    test::attach_model_tester(&model);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);

    // A count of 0 is refused and announces nothing.
    EXPECT_FALSE(model.insertRows(0, 0));
    EXPECT_EQ(inserted.count(), 0);
    // One default condition at the end, whatever row and count say.
    ASSERT_TRUE(model.insertRows(0, 5));
    // Five rows were asked for at row 0, yet exactly one default condition was added: equal,
    // block, value.
    ASSERT_EQ(point.conds.size(), 1u);
    EXPECT_EQ(point.conds[0], dbg_condition());
    EXPECT_EQ(point.conds[0].op, oper::equal);
    EXPECT_EQ(point.conds[0].ltype, operand::block);
    EXPECT_EQ(point.conds[0].rtype, operand::value);
    ASSERT_EQ(inserted.count(), 1);
    // The signal names row 0 as both first and last.
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 0);
    EXPECT_EQ(inserted.at(0).at(2).toInt(), 0);
    point.conds[0].left = "first";
    // A second insert at row 0 still appends: the first condition keeps index 0, and the signal
    // names row 1.
    ASSERT_TRUE(model.insertRows(0, 1));
    EXPECT_EQ(point.conds[0].left, "first");
    EXPECT_EQ(inserted.at(1).at(1).toInt(), 1);
    // A parent index is refused, since the table is flat.
    EXPECT_FALSE(model.insertRows(0, 1, model.index(0, 0)));

    // A break point loads at most this many conditions, and the editor adds no more.
    while (point.conds.size() < break_point::max_conds)
        ASSERT_TRUE(model.insertRows(model.rowCount(), 1));
    // At max_conds the next insert is refused, and neither the list nor the row count moves.
    EXPECT_FALSE(model.insertRows(model.rowCount(), 1));
    EXPECT_EQ(point.conds.size(), break_point::max_conds);
    EXPECT_EQ(model.rowCount(), static_cast<int>(break_point::max_conds));

    // The list is refilled directly and a second model is built over it, so removals are checked
    // on four named conditions, a to d.
    point.conds.clear();
    for (const char* left : { "a", "b", "c", "d" })
        point.conds.push_back(condition(operand::block, operand::value, oper::equal, left, "1"));
    cond_watch_model four(nullptr, &point);
    test::attach_model_tester(&four);
    // The refused calls are a row past the end, a negative row, a count of 0 and a parent index.
    EXPECT_FALSE(four.removeRows(4, 1));
    EXPECT_FALSE(four.removeRows(-1, 1));
    EXPECT_FALSE(four.removeRows(1, 0));
    EXPECT_FALSE(four.removeRows(0, 1, four.index(0, 0)));
    // Only the one at the row, whatever count says.
    ASSERT_TRUE(four.removeRows(2, 3));
    ASSERT_EQ(point.conds.size(), 3u);
    EXPECT_EQ(point.conds[0].left, "a");
    EXPECT_EQ(point.conds[1].left, "b");
    EXPECT_EQ(point.conds[2].left, "d");
}
