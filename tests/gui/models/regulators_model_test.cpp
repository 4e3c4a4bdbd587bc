/*
 * Exercises the two regulator models over a zelta7 root's regulator list. The list model appends
 * one regulator per insertion, removes one row per removal and performs each move as a removal
 * followed by an insertion. Each of those edits reaches the host window as a reset pair followed
 * by an expand of the list. The coefficients model shows one row for each of the regulator's two
 * coefficient sets, with a Td column only for a PID type. It stores typed zeros but refuses them
 * everywhere except Ko, and reads the output channel's type whenever it is asked.
 */
#include "gui/models/regulators_model.h"

#include "process_models_support.h"
#include "support/gui_host_window.h"
#include "support/gui_model_tester.h"

#include "zelta7/channels/channels.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/process/regulator.h"
#include "zelta7/process/regulator_list.h"
#include "zelta7/zelta7.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <string>
#include <vector>

namespace {

// Holds the host window that records reset and expand calls, and the project root whose regs list
// the models edit.
class regulators_model_test : public ::testing::Test {
protected:
    // No test deletes the model: its parent QWidget is a child of window, so Qt deletes the model
    // together with the fixture's window.
    regulators_model* make()
    {
        auto* model = new regulators_model(new QWidget(&window), &root.regs);
        test::attach_model_tester(model);
        return model;
    }

    // Captions in container order, used to check which regulator sits at which position after
    // removals and moves.
    std::vector<std::string> captions() const
    {
        std::vector<std::string> result;
        for (const regulator& r : root.regs)
            result.push_back(r.caption);
        return result;
    }

    test::host_window window;
    zelta7 root;
};

using names = std::vector<std::string>;

} // namespace

// The two insertRow(0) calls yield "Regulator 1" and "Regulator 2" in that order, so a new
// regulator goes to the end and its default caption numbers it by the new list size.
TEST_F(regulators_model_test, lists_regulators_by_caption_and_state)
{
    regulators_model* model = make();
    ASSERT_TRUE(model->insertRow(0));
    ASSERT_TRUE(model->insertRow(0));
    // Row 0 is renamed but stays disabled, and row 1 keeps its default caption but is enabled, so
    // each column is checked in both of its states.
    root.regs.at(1).enabled = true;
    root.regs.at(0).set_caption("Boiler");
    // A flat list: two columns at the top level, and none under an item.
    EXPECT_EQ(model->columnCount(), 2);
    EXPECT_EQ(model->columnCount(model->index(0, 0)), 0);
    EXPECT_EQ(test::header(*model, 0), QStringLiteral("Name"));
    EXPECT_EQ(test::header(*model, 1), QStringLiteral("Enabled"));
    EXPECT_EQ(test::cell(*model, 0, 0), QStringLiteral("Boiler"));
    EXPECT_EQ(test::cell(*model, 1, 0), QStringLiteral("Regulator 2"));
    EXPECT_EQ(test::cell(*model, 0, 1), QStringLiteral("Not programmed"));
    EXPECT_EQ(test::cell(*model, 1, 1), QStringLiteral("Programmed"));
    // Only display text is served: there is no UserRole value, and no cell can be edited in place.
    EXPECT_FALSE(model->data(model->index(0, 0), Qt::UserRole).isValid());
    EXPECT_FALSE(model->flags(model->index(0, 0)) & Qt::ItemIsEditable);
}

// Caption trace: four regulators means the new one defaults to "Regulator 5", which row 1 already
// uses. Appending "_2" gives "Regulator 5_2", which row 2 uses, so a further "_2" is appended.
TEST_F(regulators_model_test, a_new_regulator_is_appended_inside_a_reset_with_a_distinct_caption)
{
    regulators_model* model = make();
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(model->insertRow(0));
    root.regs.at(1).set_caption("Regulator 5");
    root.regs.at(2).set_caption("Regulator 5_2");
    window.clear_calls();
    ASSERT_TRUE(model->insertRows(1, 3));
    // One regulator whatever count asks, at the end whatever row says.
    EXPECT_EQ(root.regs.size(), 5u);
    EXPECT_EQ(root.regs.at(4).caption, "Regulator 5_2_2");
    // The host sees a reset pair and then an expand, and the expand's unit is the regulator list
    // itself.
    EXPECT_EQ(window.call_names(), (names { "begin_reset", "end_reset", "expand" }));
    EXPECT_EQ(window.calls()[2].u, &root.regs);
    // A count of zero is refused before anything is added.
    EXPECT_FALSE(model->insertRows(0, 0));
    EXPECT_EQ(root.regs.size(), 5u);
}

// Five regulators, all flagged casc, so the test can see which single flag each removal clears.
TEST_F(regulators_model_test, removing_clears_the_predecessors_cascade_flag)
{
    regulators_model* model = make();
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(model->insertRow(0));
    for (regulator& r : root.regs)
        r.casc = true;
    window.clear_calls();
    // Removing row 3 ("Regulator 4") clears casc on row 2 ("Regulator 3"), the regulator just
    // before it.
    ASSERT_TRUE(model->removeRow(3));
    EXPECT_EQ(window.call_names(), (names { "begin_reset", "end_reset", "expand" }));
    EXPECT_EQ(captions(), (names { "Regulator 1", "Regulator 2", "Regulator 3", "Regulator 5" }));
    EXPECT_TRUE(root.regs.at(0).casc);
    EXPECT_TRUE(root.regs.at(1).casc);
    EXPECT_FALSE(root.regs.at(2).casc);
    // Row 0 has no predecessor, so the new first regulator (formerly "Regulator 2") keeps its
    // flag.
    ASSERT_TRUE(model->removeRow(0));
    EXPECT_TRUE(root.regs.at(0).casc);
    // Three regulators remain, so row 3 and row -1 are out of range; these calls and the count of
    // zero all leave the list unchanged.
    EXPECT_FALSE(model->removeRow(3));
    EXPECT_FALSE(model->removeRow(-1));
    EXPECT_FALSE(model->removeRows(0, 0));
    EXPECT_EQ(root.regs.size(), 3u);
}

// All four flags are set so that the flags show which row was copied and which row lost its flag.
TEST_F(regulators_model_test, moves_swap_by_copy_removal_and_reinsertion)
{
    regulators_model* model = make();
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(model->insertRow(0));
    for (regulator& r : root.regs)
        r.casc = true;
    window.clear_calls();
    // move_up(2) swaps rows 1 and 2 by copying row 1 ("Regulator 2"), removing it and reinserting
    // the copy at row 2. That is one removal and one insertion, hence the two reset triples.
    ASSERT_TRUE(model->move_up(2));
    EXPECT_EQ(captions(), (names { "Regulator 1", "Regulator 3", "Regulator 2", "Regulator 4" }));
    // The removal of row 1 cleared row 0's flag; the moved copy keeps its own.
    EXPECT_FALSE(root.regs.at(0).casc);
    EXPECT_TRUE(root.regs.at(2).casc);
    EXPECT_EQ(window.call_names(),
        (names { "begin_reset", "end_reset", "expand", "begin_reset", "end_reset", "expand" }));
    // move_down(2) copies row 3 ("Regulator 4"), removes it, which clears row 2's flag, and
    // reinserts the copy at row 2. So the moved copy is flagged and the displaced "Regulator 2" is
    // not.
    ASSERT_TRUE(model->move_down(2));
    EXPECT_EQ(captions(), (names { "Regulator 1", "Regulator 3", "Regulator 4", "Regulator 2" }));
    EXPECT_TRUE(root.regs.at(2).casc);
    EXPECT_FALSE(root.regs.at(3).casc);
    // Each move needs a neighbour in its direction, so row 0 cannot go up and the last row cannot
    // go down.
    EXPECT_FALSE(model->move_up(0));
    EXPECT_FALSE(model->move_down(3));
    EXPECT_EQ(root.regs.size(), 4u);
    // Each reinserted copy must be reparented to the list, not left pointing elsewhere.
    for (std::size_t i = 0; i < root.regs.size(); ++i)
        EXPECT_EQ(root.regs.at(i).parent(), &root.regs);

    // What the edits left survives the project file, flags included.
    const auto back = test::through_project_file(root);
    ASSERT_EQ(back->regs.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(back->regs.at(i).caption, root.regs.at(i).caption);
        EXPECT_EQ(back->regs.at(i).casc, root.regs.at(i).casc);
    }
    EXPECT_TRUE(back->regs == root.regs);
}

// Starts from a default-constructed regulator, whose type gives three columns: Ko, Kp and Ti.
TEST(regulator_coeffs_model, shows_the_two_sets_rounded_with_td_only_for_pid)
{
    zelta7 root;
    root.regs.push_back(regulator());
    regulator& r = root.regs.at(0);
    regulator_coeffs_model model(nullptr, &r);
    test::attach_model_tester(&model);
    EXPECT_EQ(model.rowCount(), 2);
    ASSERT_EQ(model.columnCount(), 3);
    // The header for column 3 ("Td") is asked while only three columns exist, so headers do not
    // depend on the current column count.
    const char* headers[] = { "Ko", "Kp", "Ti", "Td" };
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(test::header(model, c), QString::fromLatin1(headers[c]));
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    r.type = regulator_type(regulator_type_definition::pid);
    // The model is told of the new type through type_changed(), which produces exactly one
    // modelReset and the fourth column.
    model.type_changed();
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(model.columnCount(), 4);
    r.cgroup[1].Ti = 0.123456f;
    // The value is rounded for display: 0.123456 stored in set 1's Ti shows as 0.12346.
    EXPECT_FLOAT_EQ(model.data(model.index(1, 2)).toFloat(), 0.12346f);
    EXPECT_FLOAT_EQ(model.data(model.index(0, 0)).toFloat(), 1.0f);
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::EditRole).isValid());
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 0);
}

// Uses a PID regulator so that column 3 (Td) exists.
TEST(regulator_coeffs_model, zero_is_refused_but_stored_for_all_but_ko)
{
    zelta7 root;
    root.regs.push_back(regulator());
    regulator& r = root.regs.at(0);
    r.type = regulator_type(regulator_type_definition::pid);
    regulator_coeffs_model model(nullptr, &r);
    test::attach_model_tester(&model);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // Ko accepts zero; Kp refuses it, and so does 0.000001 in Td.
    EXPECT_TRUE(model.setData(model.index(0, 0), 0.0));
    EXPECT_FALSE(model.setData(model.index(0, 1), 0.0));
    EXPECT_FALSE(model.setData(model.index(1, 3), 0.000001));
    EXPECT_TRUE(model.setData(model.index(1, 2), 2.5));
    // Although refused, both Kp's zero and Td's 0.000001 are written into the coefficient sets.
    EXPECT_EQ(r.cgroup[0].Ko, 0.0f);
    EXPECT_EQ(r.cgroup[0].Kp, 0.0f);
    EXPECT_FLOAT_EQ(r.cgroup[1].Td, 0.000001f);
    EXPECT_EQ(r.cgroup[1].Ti, 2.5f);
    // Every stored cell is announced, also those the answer refuses.
    ASSERT_EQ(changed.count(), 4);
    EXPECT_EQ(changed[1][0].toModelIndex(), model.index(0, 1));
    // Only the edit role writes; a row beyond the two sets is refused too; neither call emits
    // dataChanged.
    EXPECT_FALSE(model.setData(model.index(0, 0), 3.0, Qt::DisplayRole));
    EXPECT_FALSE(model.setData(model.index(2, 0), 3.0));
    EXPECT_EQ(changed.count(), 4);
}

// Output AO-type reference cnumber(80, 2) names a discrete_output in root.chans, which the test
// later switches to PWM.
TEST(regulator_coeffs_model, td_is_disabled_while_the_output_is_a_pwm_output)
{
    zelta7 root;
    root.regs.push_back(regulator());
    regulator& r = root.regs.at(0);
    r.type = regulator_type(regulator_type_definition::pid);
    r.output = cnumber(80, 2);
    regulator_coeffs_model model(nullptr, &r);
    test::attach_model_tester(&model);
    // Td is enabled while the output keeps its default type.
    EXPECT_TRUE(test::enabled(model, 0, 3));
    auto* out = static_cast<discrete_output*>(root.chans.find_channel(r.output));
    ASSERT_NE(out, nullptr);
    // No signal or type_changed() call follows, so the flags read below must come from the
    // channel's current type.
    out->type = tagged_enum<out_type_definition>(out_type_definition::pwm);
    for (int row = 0; row < 2; ++row) {
        // Both rows lose only the enabled flag on Td: the cell stays editable, and Ti beside it
        // stays enabled.
        EXPECT_FALSE(test::enabled(model, row, 3));
        EXPECT_TRUE(model.flags(model.index(row, 3)) & Qt::ItemIsEditable);
        EXPECT_TRUE(test::enabled(model, row, 2));
    }
}
