/*
 * Tests the three cyclogram models against a live zelta7 project: cyclogram_model lists the
 * stages, stage_params_model lists the parameters of one stage, and stage_points_model lists the
 * points of one parameter. Each test builds project data directly and wraps a model around a
 * pointer into it. It attaches the model tester, then drives the model through inserts, removals,
 * moves, data and flags queries, setData and drops. It checks both the model's answers and the
 * project data changed under it. Several tests send the project through test::through_project_file
 * to check that the edits survive saving and loading.
 */
#include "gui/framework/mime_data.h"
#include "gui/models/cyclogram_model.h"

#include "process_models_support.h"
#include "support/gui_host_window.h"
#include "support/gui_model_tester.h"

#include "zelta7/channels/channel.h"
#include "zelta7/process/cyclogram.h"
#include "zelta7/process/prog_task.h"
#include "zelta7/process/regulator.h"
#include "zelta7/process/stage.h"
#include "zelta7/process/table.h"
#include "zelta7/zelta7.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QMimeData>
#include <QSignalSpy>

#include <string>
#include <vector>

namespace {

using names = std::vector<std::string>;

// Builds a stage_point from raw type and action codes wrapped in tagged_enum. Fields not set here,
// such as event and func, stay as a default-constructed stage_point has them.
stage_point point(std::uint32_t type, std::uint32_t action, float value = 0.0f)
{
    stage_point p;
    p.type = tagged_enum<stage_point_type_definition>(type);
    p.action = tagged_enum<stage_point_action_definition>(action);
    p.value = value;
    return p;
}

// Raw type codes passed to point() and stored into stage_point::type. The regulator test shows a
// time point's type cell with UserRole 1.
constexpr std::uint32_t at_time = stage_point_type_definition::time;
constexpr std::uint32_t on_event = stage_point_type_definition::event;

// Fixture giving the project one stage, one regulator, one task and one table; param and make
// always work on the first stage.
class stage_points_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        root.stages.push_back(stage());
        root.regs.push_back(regulator());
        root.tasks.push_back(prog_task());
        root.tables.push_back(table());
    }

    // The one parameter of the first stage, aimed at ref, with points.
    stage_param& param(const cnumber& ref, const std::vector<stage_point>& points)
    {
        // resize(0) drops any earlier parameter, so each call leaves exactly one. The returned
        // reference points into the stage, so a model made from an earlier call must be deleted
        // first, as the column loop does.
        stage& s = root.stages.at(0);
        s.resize(0);
        stage_param p;
        p.chan = ref;
        for (const stage_point& pt : points)
            p.push_back(pt);
        s.push_back(p);
        return s.at(0);
    }

    stage_points_model* make(stage_param& p)
    {
        // The model is parented to owner so models left undeleted go with the fixture; it also
        // receives the CPU version of the project.
        auto* model = new stage_points_model(&owner, &p, &root.cpu.ver);
        test::attach_model_tester(model);
        return model;
    }

    QObject owner;
    zelta7 root;
};

} // namespace

TEST(cyclogram_model, lists_stages_in_bold_when_enabled_and_keeps_80)
{
    // The model's parent is a widget inside the host window, which records the reset and expand
    // calls the model makes.
    test::host_window window;
    zelta7 root;
    auto* model = new cyclogram_model(new QWidget(&window), &root.stages);
    test::attach_model_tester(model);
    // Each insertion appends a single stage, whatever row and count ask. After these two calls
    // there are two stages, as the later at(1) and at(2) accesses show, and each call shows up as
    // one reset pair plus an expand.
    ASSERT_TRUE(model->insertRows(4, 2));
    ASSERT_TRUE(model->insertRow(0));
    EXPECT_EQ(window.call_names(), (names { "begin_reset", "end_reset", "expand", "begin_reset", "end_reset", "expand" }));
    // The third recorded call, the expand, carries the stage list as its pointer u.
    EXPECT_EQ(window.calls()[2].u, &root.stages);
    EXPECT_EQ(test::header(*model, 0), QStringLiteral("Name"));
    EXPECT_EQ(test::header(*model, 1), QStringLiteral("Params count"));
    // The parameters and the enabled flag change behind the model; data reads the stage each time,
    // so column 1 gives 2 and the name cell turns bold.
    root.stages.at(1).push_back(stage_param());
    root.stages.at(1).push_back(stage_param());
    root.stages.at(1).is_enabled = true;
    EXPECT_EQ(test::cell(*model, 1, 0).toStdString(), root.stages.at(1).display_name());
    EXPECT_EQ(model->data(model->index(1, 1)).toUInt(), 2u);
    EXPECT_TRUE(model->data(model->index(1, 0), Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(model->data(model->index(0, 0), Qt::FontRole).value<QFont>().bold());
    // Only the name column carries a font; the count column has none at all.
    EXPECT_FALSE(model->data(model->index(1, 1), Qt::FontRole).isValid());
    // The stage list is flat: parameters belong to the stage page.
    EXPECT_EQ(model->rowCount(model->index(1, 0)), 0);

    // With the first stage captioned "Stage 3", the appended third stage comes out as "Stage 3_2"
    // rather than a duplicate caption.
    root.stages.at(0).caption = "Stage 3";
    ASSERT_TRUE(model->insertRow(0));
    EXPECT_EQ(root.stages.at(2).caption, "Stage 3_2");
    // Moving row 0 down swaps the first two stages. The enabled two-parameter stage is now first
    // and "Stage 3" second.
    ASSERT_TRUE(model->move_down(0));
    EXPECT_EQ(root.stages.at(0).size(), 2u);
    EXPECT_EQ(root.stages.at(1).caption, "Stage 3");
    // The first row cannot go up and the last row, 2, cannot go down.
    EXPECT_FALSE(model->move_up(0));
    EXPECT_FALSE(model->move_down(2));
    ASSERT_TRUE(model->move_up(2));
    EXPECT_EQ(root.stages.at(1).caption, "Stage 3_2");
    // After the last row goes, row 2 is past the end, so the second removal fails and two stages
    // remain.
    ASSERT_TRUE(model->removeRow(2));
    EXPECT_FALSE(model->removeRow(2));
    const auto back = test::through_project_file(root);
    ASSERT_EQ(back->stages.size(), 2u);
    EXPECT_EQ(back->stages.at(0).size(), 2u);
    EXPECT_EQ(back->stages.at(1).caption, "Stage 3_2");
    EXPECT_TRUE(back->stages.at(0).is_enabled);

    // 79 stages plus one insertion reach the cap of 80; the next insertion is refused.
    root.stages.resize(79);
    EXPECT_TRUE(model->insertRow(0));
    EXPECT_FALSE(model->insertRow(0));
    EXPECT_EQ(root.stages.size(), 80u);
}

TEST_F(stage_points_test, stage_parameters_are_added_removed_and_moved_with_row_signals_or_resets)
{
    stage& s = root.stages.at(0);
    // No parent here, so the model sends no calls to a host window and lives on the stack.
    stage_params_model model(nullptr, &s);
    test::attach_model_tester(&model);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    // Row 9 lies past the end on most of these calls, yet each succeeds by appending one parameter
    // with its own rowsInserted.
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(model.insertRows(9, 1)) << i;
    EXPECT_FALSE(model.insertRow(0));
    EXPECT_EQ(inserted.count(), 40);
    // The first-row argument of the 40th signal is 39, which shows the row went to the end and not
    // to the requested row 9.
    EXPECT_EQ(inserted[39][1].toInt(), 39);
    s.at(0).chan = cnumber(160, 0);
    s.at(1).chan = cnumber(163, 0);
    EXPECT_EQ(test::cell(model, 0, 0).toStdString(), s.at(0).display_name());
    // param_at maps an index to the parameter in the stage and gives null for an invalid index.
    EXPECT_EQ(model.param_at(model.index(1, 0)), &s.at(1));
    EXPECT_EQ(model.param_at(QModelIndex()), nullptr);
    ASSERT_TRUE(model.move_down(0));
    EXPECT_EQ(s.at(0).chan, cnumber(163, 0));
    EXPECT_EQ(s.at(1).chan, cnumber(160, 0));
    // A moved parameter keeps the stage as its parent.
    EXPECT_EQ(s.at(1).parent(), &s);
    ASSERT_TRUE(model.move_up(1));
    EXPECT_EQ(s.at(0).chan, cnumber(160, 0));
    EXPECT_FALSE(model.move_up(0));
    EXPECT_FALSE(model.move_down(39));
    // Names carry numbers: a removal before the last row renames the rest through a reset,
    // the last row goes with a row signal.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    // Removing row 0 of 40 takes the reset path with no rowsRemoved, and the former second
    // parameter becomes the first.
    ASSERT_TRUE(model.removeRow(0));
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(removed.count(), 0);
    EXPECT_EQ(s.at(0).chan, cnumber(163, 0));
    // With 39 rows left, row 39 is past the end and is refused.
    EXPECT_FALSE(model.removeRow(39));
    // Row 38 is now the last row, so it goes with one rowsRemoved and no further reset.
    ASSERT_TRUE(model.removeRow(38));
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(s.size(), 38u);
}

TEST_F(stage_points_test, columns_follow_the_kind_of_the_target)
{
    struct column_case {
        const char* name;
        cnumber ref;
        std::vector<const char*> headers;
    };
    // The kind of the target alone decides the columns. A whole discrete input group, a task and
    // an empty reference get none. A table gets Value in place of Action, and regulators and
    // analog outputs, single or whole group, get both Action and Value.
    const column_case cases[] = {
        { "whole discrete input group", cnumber::from_group(3), {} },
        { "discrete output", cnumber(80, 0), { "Type", "Time", "Event", "Action" } },
        { "analog input", cnumber(40, 0), { "Type", "Time", "Event", "Action" } },
        { "stage", cnumber(cnumber::stage_code, 0), { "Type", "Time", "Event", "Action" } },
        { "table", cnumber(cnumber::table_code, 0), { "Type", "Time", "Event", "Value" } },
        { "regulator", cnumber(cnumber::regulator_code, 0), { "Type", "Time", "Event", "Action", "Value" } },
        { "analog output", cnumber(121, 1), { "Type", "Time", "Event", "Action", "Value" } },
        { "whole analog output group", cnumber::from_group(121), { "Type", "Time", "Event", "Action", "Value" } },
        { "task", cnumber(cnumber::task_code, 0), {} },
        { "none", cnumber(), {} },
    };
    for (const column_case& c : cases) {
        // A fresh parameter with one time point for each case. The model is deleted before the
        // next param call replaces the parameter it points at.
        stage_points_model* model = make(param(c.ref, { point(at_time, 0) }));
        ASSERT_EQ(model->columnCount(), static_cast<int>(c.headers.size())) << c.name;
        for (int i = 0; i < model->columnCount(); ++i)
            EXPECT_EQ(test::header(*model, i), QString::fromLatin1(c.headers[static_cast<std::size_t>(i)])) << c.name;
        delete model;
    }
    // A new target changes the columns through a reset.
    stage_param& p = param(cnumber(80, 0), { point(at_time, 0) });
    stage_points_model* model = make(p);
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    // Changing chan alone leaves the model's columns as they were; target_changed must be called,
    // and it rebuilds them through one reset.
    p.chan = cnumber(cnumber::regulator_code, 0);
    model->target_changed();
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(model->columnCount(), 5);
}

TEST_F(stage_points_test, cells_of_a_regulator_parameter)
{
    using act = stage_point_action_definition;
    // A set-task-function point whose func names the first task.
    stage_point task = point(at_time, act::set_task_func);
    task.func = cnumber(cnumber::task_code, 0);
    stage_points_model* model = make(param(cnumber(cnumber::regulator_code, 0),
        { point(at_time, act::set_hand_value, 1.234567f), task, point(on_event, act::set_auto) }));
    // Type, time, event and action.
    EXPECT_EQ(test::cell(*model, 0, 0), QStringLiteral("Time"));
    EXPECT_EQ(model->data(model->index(0, 0), Qt::UserRole).toInt(), 1);
    EXPECT_EQ(test::cell(*model, 2, 0), QStringLiteral("Event"));
    // The time cell of a time point shows the zero time; the event point in row 2 has its time
    // cell disabled.
    EXPECT_EQ(test::cell(*model, 0, 1), QStringLiteral("00:00:00"));
    EXPECT_FALSE(test::enabled(*model, 2, 1));
    EXPECT_TRUE(test::enabled(*model, 0, 1));
    EXPECT_EQ(test::cell(*model, 0, 3).toStdString(), tagged_enum<act>::caption(act::set_hand_value));
    EXPECT_EQ(model->data(model->index(1, 3), Qt::UserRole).toInt(), 9);
    // The value column by action.
    EXPECT_FLOAT_EQ(model->data(model->index(0, 4)).toFloat(), 1.23457f);
    EXPECT_TRUE(test::enabled(*model, 0, 4));
    EXPECT_EQ(model->data(model->index(0, 4), Qt::UserRole).toInt(), 0);
    // A function value shows the task's display text, and under UserRole its short form "TSK1".
    EXPECT_EQ(test::cell(*model, 1, 4).toStdString(), cnumber(cnumber::task_code, 0).to_display_text());
    EXPECT_EQ(test::cell(*model, 1, 4, Qt::UserRole), QStringLiteral("TSK1"));
    EXPECT_TRUE(test::enabled(*model, 1, 4));
    // A set_auto point has no value to show: the cell reads 0 and is disabled, yet it still
    // carries the editable flag.
    EXPECT_EQ(model->data(model->index(2, 4)).toInt(), 0);
    EXPECT_FALSE(test::enabled(*model, 2, 4));
    EXPECT_TRUE(model->flags(model->index(2, 4)) & Qt::ItemIsEditable);
    // Only an event point takes drops on its event cell.
    EXPECT_TRUE(model->flags(model->index(2, 2)) & Qt::ItemIsDropEnabled);
    EXPECT_FALSE(model->flags(model->index(0, 2)) & Qt::ItemIsDropEnabled);
    EXPECT_FALSE(test::enabled(*model, 0, 2));
    EXPECT_FALSE(model->setData(model->index(0, 4), 3.0));
}

TEST_F(stage_points_test, cells_of_table_and_analog_output_parameters)
{
    // A table of two entries, 1.5 and 2.000004.
    table& t = root.tables.at(0);
    t.set_count(2);
    t.set_value(0, 1.5f);
    t.set_value(1, 2.000004f);
    // One event point followed by two time points.
    stage_points_model* tables = make(param(cnumber(cnumber::table_code, 0),
        { point(on_event, 0), point(at_time, 0), point(at_time, 0) }));
    const float expected[] = { 1.5f, 2.0f, 0.0f };
    for (int row = 0; row < 3; ++row) {
        // For a table target even the event point in row 0 reads "Time" in the type column.
        EXPECT_EQ(test::cell(*tables, row, 0), QStringLiteral("Time")) << row;
        // Column 3 is the Value column here and shows the table entry at the point's row. Row 1's
        // 2.000004 is shown as exactly 2.0, and row 2, past the two entries, shows 0.
        EXPECT_EQ(tables->data(tables->index(row, 3)).toDouble(), static_cast<double>(expected[row])) << row;
        // Type, event and value cells of a table point are all disabled, which leaves only the
        // time cell enabled.
        for (int column : { 0, 2, 3 })
            EXPECT_FALSE(test::enabled(*tables, row, column)) << row << column;
    }
    delete tables;

    // For an analog output the point with action code 3, shown as "Set value", has an enabled
    // value; the point with action code 1 has it disabled.
    stage_points_model* aout = make(param(cnumber(121, 1), { point(at_time, 3, 0.5f), point(at_time, 1, 0.5f) }));
    EXPECT_FLOAT_EQ(aout->data(aout->index(0, 4)).toFloat(), 0.5f);
    EXPECT_TRUE(test::enabled(*aout, 0, 4));
    EXPECT_FALSE(test::enabled(*aout, 1, 4));
    EXPECT_EQ(test::cell(*aout, 0, 3), QStringLiteral("Set value"));
    // Unlike the regulator's value cell, this one has no UserRole data.
    EXPECT_FALSE(aout->data(aout->index(0, 4), Qt::UserRole).isValid());
    delete aout;
    // A whole analog output group shows its value in the Action column too.
    stage_points_model* group = make(param(cnumber::from_group(121), { point(at_time, 3, 0.25f) }));
    EXPECT_FLOAT_EQ(group->data(group->index(0, 3)).toFloat(), 0.25f);
}

TEST_F(stage_points_test, channels_dropped_onto_event_points_become_their_events)
{
    stage_param& p = param(cnumber(80, 0), { point(on_event, 0), point(at_time, 0) });
    stage_points_model* model = make(p);
    // Drops accept all four kinds of single units: discrete and analog, inputs and outputs.
    EXPECT_EQ(model->mimeTypes(), unit_mime_formats(mime_di | mime_ai | mime_do | mime_ao));
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    QMimeData foreign;
    // A plain text drop is parsed as a channel reference: "DI3.5" is stored as cnumber(2, 4).
    foreign.setText(QStringLiteral("DI3.5"));
    // Row and column -1 with a valid parent is a drop onto that cell, which here is the event cell
    // of the event point.
    EXPECT_TRUE(model->dropMimeData(&foreign, Qt::CopyAction, -1, -1, model->index(0, 2)));
    EXPECT_EQ(p.at(0).event, cnumber(2, 4));
    EXPECT_EQ(test::cell(*model, 0, 2).toStdString(), root.chans.find_channel(cnumber(2, 4))->display_name());
    EXPECT_EQ(changed.count(), 1);
    // Dropping the model's own mime data of an analog output, whether as a move onto the cell or
    // between rows, is accepted but leaves the event as it was.
    unit_mime_data own(cnumber(121, 0));
    EXPECT_TRUE(model->dropMimeData(&own, Qt::MoveAction, -1, -1, model->index(0, 2)));
    EXPECT_TRUE(model->dropMimeData(&own, Qt::CopyAction, 0, 2, QModelIndex()));
    EXPECT_EQ(p.at(0).event, cnumber(2, 4));
    // Text that does not parse is still accepted and clears the event to an empty reference, shown
    // as that reference's text.
    foreign.setText(QStringLiteral("elsewhere"));
    EXPECT_TRUE(model->dropMimeData(&foreign, Qt::CopyAction, -1, -1, model->index(0, 2)));
    EXPECT_EQ(p.at(0).event, cnumber());
    EXPECT_EQ(test::cell(*model, 0, 2).toStdString(), cnumber().to_text());
}

TEST_F(stage_points_test, points_are_added_removed_and_moved_up_to_64)
{
    stage_param& p = param(cnumber(cnumber::regulator_code, 0), {});
    stage_points_model* model = make(p);
    // Row 30 is past the end for most of these calls, yet each appends one point, up to the cap of
    // 64.
    for (int i = 0; i < 64; ++i)
        ASSERT_TRUE(model->insertRows(30, 1)) << i;
    EXPECT_FALSE(model->insertRow(0));
    p.at(0).value = 1.0f;
    p.at(1).value = 2.0f;
    ASSERT_TRUE(model->move_down(0));
    EXPECT_EQ(p.at(0).value, 2.0f);
    EXPECT_EQ(p.at(1).value, 1.0f);
    ASSERT_TRUE(model->move_up(1));
    EXPECT_EQ(p.at(0).value, 1.0f);
    EXPECT_FALSE(model->move_up(0));
    EXPECT_FALSE(model->move_down(63));
    ASSERT_TRUE(model->removeRow(0));
    EXPECT_EQ(p.at(0).value, 2.0f);
    EXPECT_EQ(p.size(), 63u);
    // Point 5 is made an event point with an event and a value, so the round trip covers those
    // fields; the final comparison covers the whole parameter.
    p.at(5).value = 7.5f;
    p.at(5).type = tagged_enum<stage_point_type_definition>(on_event);
    p.at(5).event = cnumber(45, 3);
    const auto back = test::through_project_file(root);
    const stage_param& loaded = back->stages.at(0).at(0);
    ASSERT_EQ(loaded.size(), 63u);
    EXPECT_EQ(loaded.at(5).event, cnumber(45, 3));
    EXPECT_EQ(loaded.at(5).value, 7.5f);
    EXPECT_TRUE(loaded == p);
}
