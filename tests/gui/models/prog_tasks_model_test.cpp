/*
 * Checks the program task list model, the model of one task's points, and duration_text, which
 * splits seconds into hours, minutes and seconds. Like the node list, the task list model changes
 * rows through resets on the host window; it clamps each task's point count and keeps captions
 * distinct. The point model shows per-point durations, running totals and values, and inserts or
 * removes points by rotating slots, while slots past the count keep their contents. numbered and
 * slot_values give every slot a known value, so each rotation can be traced.
 */
#include "gui/models/prog_tasks_model.h"

#include "process_models_support.h"
#include "support/gui_host_window.h"
#include "support/gui_model_tester.h"

#include "zelta7/process/prog_task.h"
#include "zelta7/zelta7.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <string>
#include <vector>

namespace {

using names = std::vector<std::string>;

// A task whose point i has duration 10 (i + 1) and value i + 1 in every slot.
prog_task numbered(std::uint32_t count)
{
    prog_task t;
    // The count is raised to the maximum first so that every slot, including those past the final
    // count, gets a duration and a value; the later set_count(count) leaves those slots as they
    // are.
    t.set_count(prog_task::max_points);
    for (std::size_t i = 0; i < prog_task::max_points; ++i) {
        t.point(i).time = static_cast<std::int32_t>(10 * (i + 1));
        t.point(i).value = static_cast<float>(i + 1);
    }
    t.set_count(count);
    return t;
}

std::vector<float> slot_values(const prog_task& t, std::size_t n)
{
    std::vector<float> result;
    // Reads the raw slots, including those past the count, which is where removed points are
    // rotated to.
    for (std::size_t i = 0; i < n; ++i)
        result.push_back(t.container().elems[i].value);
    return result;
}

} // namespace

TEST(duration_text, splits_seconds_with_hours_past_two_digits)
{
    EXPECT_EQ(duration_text(0), QStringLiteral("00:00:00"));
    EXPECT_EQ(duration_text(3725), QStringLiteral("01:02:05"));
    // Hours are not capped at two digits: 360000 seconds is 100 hours.
    EXPECT_EQ(duration_text(360000), QStringLiteral("100:00:00"));
    EXPECT_EQ(duration_text(-30), QStringLiteral("00:00:-30"));
    // Negative input is split field by field with truncation toward zero: -3725 gives -1 hour with
    // -125 left, which is -2 minutes and -5 seconds; fields are widened to two characters only, so
    // "-30" keeps all three.
    EXPECT_EQ(duration_text(-3725), QStringLiteral("-1:-2:-5"));
}

TEST(prog_tasks_model, lists_tasks_and_edits_their_point_count)
{
    test::host_window window;
    zelta7 root;
    auto* model = new prog_tasks_model(new QWidget(&window), &root.tasks);
    test::attach_model_tester(model);
    ASSERT_TRUE(model->insertRows(5, 2));
    ASSERT_TRUE(model->insertRow(0));
    EXPECT_EQ(root.tasks.size(), 2u);
    // Each insert is a reset pair followed by an expand, as with the node list, and afterwards two
    // tasks exist.
    EXPECT_EQ(window.call_names(), (names { "begin_reset", "end_reset", "expand", "begin_reset", "end_reset", "expand" }));
    EXPECT_EQ(test::header(*model, 0), QStringLiteral("Name"));
    EXPECT_EQ(test::header(*model, 1), QStringLiteral("Item count"));
    EXPECT_EQ(test::cell(*model, 1, 0).toStdString(), root.tasks.at(1).display_name());
    EXPECT_EQ(model->data(model->index(1, 1)).toUInt(), 2u);
    EXPECT_TRUE(model->flags(model->index(1, 1)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model->flags(model->index(1, 0)) & Qt::ItemIsEditable);
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    struct count_case {
        int value;
        std::uint32_t stored;
    };
    // A task keeps two points at least.
    for (const count_case c : { count_case { 300, 256 }, count_case { -1, 256 }, count_case { 1, 2 }, count_case { 7, 7 } }) {
        EXPECT_TRUE(model->setData(model->index(0, 1), c.value));
        EXPECT_EQ(root.tasks.at(0).count(), c.stored) << c.value;
    }
    EXPECT_EQ(changed.count(), 4);
    // The name column refuses a numeric edit.
    EXPECT_FALSE(model->setData(model->index(0, 0), 3));

    // Captions made distinct, moves and removals, then the project file.
    root.tasks.at(0).caption = "Task 3";
    ASSERT_TRUE(model->insertRow(0));
    // After the insert, the task at index 2 carries "Task 3_2", a caption kept distinct from the
    // existing "Task 3".
    EXPECT_EQ(root.tasks.at(2).caption, "Task 3_2");
    root.tasks.at(1).cycle = true;
    // Moving carries the whole task, its cycle flag and point count included.
    ASSERT_TRUE(model->move_up(1));
    EXPECT_TRUE(root.tasks.at(0).cycle);
    EXPECT_EQ(root.tasks.at(1).count(), 7u);
    EXPECT_FALSE(model->move_up(0));
    EXPECT_FALSE(model->move_down(2));
    ASSERT_TRUE(model->removeRow(2));
    // Only two tasks remain, so row 2 no longer exists.
    EXPECT_FALSE(model->removeRow(2));
    const auto back = test::through_project_file(root);
    EXPECT_TRUE(back->tasks == root.tasks);
    EXPECT_TRUE(back->tasks.at(0).cycle);
    EXPECT_EQ(back->tasks.at(1).count(), 7u);
}

TEST(prog_task_model, shows_durations_running_totals_and_values)
{
    prog_task t = numbered(3);
    t.point(2).value = 0.1234567f;
    prog_task_model model(nullptr, &t);
    test::attach_model_tester(&model);
    ASSERT_EQ(model.columnCount(), 3);
    EXPECT_EQ(test::header(model, 0), QStringLiteral("Duration"));
    EXPECT_EQ(test::header(model, 1), QStringLiteral("Through duration"));
    EXPECT_EQ(test::header(model, 2), QStringLiteral("Value"));
    // Durations of 10, 20 and 30 seconds give running totals of 10, 30 and 60.
    const char* totals[] = { "00:00:10", "00:00:30", "00:01:00" };
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(test::cell(model, row, 1), QString::fromLatin1(totals[row]));
    EXPECT_EQ(test::cell(model, 2, 0), QStringLiteral("00:00:30"));
    // The stored 0.1234567 is reported as 0.12346.
    EXPECT_FLOAT_EQ(model.data(model.index(2, 2)).toFloat(), 0.12346f);
    EXPECT_TRUE(test::enabled(model, 2, 2));
    // The first row's duration and total cells are disabled, although the duration cell still
    // reports itself editable.
    EXPECT_FALSE(test::enabled(model, 0, 0));
    EXPECT_FALSE(test::enabled(model, 0, 1));
    EXPECT_TRUE(test::enabled(model, 0, 2));
    EXPECT_TRUE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
    t.cycle = true;
    // With cycle set, the last row shows the first point's value, 1, and its value cell is
    // disabled, while the other value cells stay enabled.
    EXPECT_FLOAT_EQ(model.data(model.index(2, 2)).toFloat(), 1.0f);
    EXPECT_FALSE(test::enabled(model, 2, 2));
    EXPECT_TRUE(test::enabled(model, 1, 2));
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::EditRole).isValid());
    EXPECT_FALSE(model.setData(model.index(0, 2), 5.0));
}

TEST(prog_task_model, inserts_and_removes_at_a_row_by_rotating_the_slots)
{
    for (const test::rotation_case& c : test::rotation_cases()) {
        prog_task t = numbered(5);
        prog_task_model model(nullptr, &t);
        test::attach_model_tester(&model);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        // Worked cases: "insert middle" rotates slot 6, just past the count of 5, into row 2 and
        // moves 3, 4 and 5 down; "remove middle" rotates value 3 into slot 4, just past the new
        // count of 4. Slot 7 never moves.
        ASSERT_TRUE(c.insert ? model.insertRow(c.row) : model.removeRow(c.row)) << c.name;
        EXPECT_EQ(t.count(), c.count) << c.name;
        EXPECT_EQ(slot_values(t, 7), c.after) << c.name;
        // Durations travel with their values.
        for (std::size_t i = 0; i < 7; ++i)
            EXPECT_EQ(t.container().elems[i].time, static_cast<std::int32_t>(10 * c.after[i])) << c.name;
        QSignalSpy& spy = c.insert ? inserted : removed;
        ASSERT_EQ(spy.count(), 1) << c.name;
        // Exactly one signal is emitted, and its first and last rows both equal the changed row.
        EXPECT_EQ(spy[0][1].toInt(), c.row) << c.name;
        EXPECT_EQ(spy[0][2].toInt(), c.row) << c.name;
    }
}

TEST(prog_task_model, keeps_between_two_and_256_points)
{
    prog_task full = numbered(256);
    prog_task_model at_capacity(nullptr, &full);
    test::attach_model_tester(&at_capacity);
    // 256 points is the maximum, so the insert is refused; two is the minimum, so the removal
    // below is refused.
    EXPECT_FALSE(at_capacity.insertRow(0));
    prog_task two = numbered(2);
    prog_task_model at_minimum(nullptr, &two);
    test::attach_model_tester(&at_minimum);
    EXPECT_FALSE(at_minimum.removeRow(0));
    prog_task three = numbered(3);
    prog_task_model model(nullptr, &three);
    test::attach_model_tester(&model);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    // Asking to remove three rows from three points is accepted but removes only row 0, stopping
    // at the two-point minimum, and emits one signal for that row alone.
    ASSERT_TRUE(model.removeRows(0, 3));
    EXPECT_EQ(three.count(), 2u);
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed[0][2].toInt(), 0);
    // Here, unlike the task list model, a row past the count or a negative row is refused.
    EXPECT_FALSE(model.insertRow(3));
    EXPECT_FALSE(model.insertRow(-1));
    EXPECT_FALSE(model.removeRow(2));
}
