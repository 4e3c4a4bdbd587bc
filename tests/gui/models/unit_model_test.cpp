/*
 * Checks unit_model, the tree model over a configuration's units, and its draggable variant. Any
 * unit can be the model's root. Its children form the top level, and indexes carry unit pointers,
 * so index_of and unit_at map between units and rows below the root only. Data roles give a unit's
 * name, identifier, program identifier, bold for units in use and icons for subprograms. When the
 * third constructor argument is true, the model passes its row changes, resets, expand and
 * set_curr_index requests to the host window together with its root. Models made with false, and
 * the draggable model, send nothing. The draggable model puts the reference of the first dragged
 * unit into its drag data.
 */
#include "gui/framework/mime_data.h"
#include "gui/models/unit_model.h"

#include "support/gui_host_window.h"
#include "support/gui_model_tester.h"

#include "zelta7/channels/analog_input.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/discrete_input.h"
#include "zelta7/channels/channel.h"
#include "zelta7/channels/channel_group.h"
#include "zelta7/channels/channel_groups.h"
#include "zelta7/channels/channels.h"
#include "zelta7/process/regulator.h"
#include "zelta7/process/regulator_list.h"
#include "zelta7/program/subprogram.h"
#include "zelta7/zelta7.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QIcon>
#include <memory>

namespace {

// A page's model over the regulator list that adds and removes regulators the way the
// derived models do: inside the base's announced row changes.
class regulator_rows : public unit_model {
public:
    // Passes true so the base follows the host window. The list pointer is kept to change the rows
    // between the base's begin and end calls.
    regulator_rows(QObject* parent, regulator_list* list) : unit_model(parent, list, true), list_(list) {}
    void add()
    {
        const int row = static_cast<int>(list_->size());
        begin_insert_rows(QModelIndex(), row, row);
        list_->push_back(regulator());
        end_insert_rows();
    }
    // The last one: regulators are named by their position.
    void remove_last()
    {
        const int row = static_cast<int>(list_->size()) - 1;
        begin_remove_rows(QModelIndex(), row, row);
        list_->remove(static_cast<std::size_t>(row));
        end_remove_rows();
    }
    void reset()
    {
        begin_reset();
        end_reset();
    }

private:
    regulator_list* list_;
};

// Each test starts from its own default configuration root.
class unit_model_test : public ::testing::Test {
protected:
    zelta7 root;
};

TEST_F(unit_model_test, shows_the_roots_children_as_the_top_level_with_one_column)
{
    unit_model model(nullptr, &root, false);
    test::attach_model_tester(&model);
    // Each child of the root is a top-level row, with one column everywhere.
    EXPECT_EQ(model.rowCount(), int(zelta7::children));
    EXPECT_EQ(model.columnCount(), 1);
    const QModelIndex chans = model.index(1, 0);
    EXPECT_EQ(model.unit_at(chans), &root.chans);
    EXPECT_EQ(model.unit_at(QModelIndex()), &root);
    EXPECT_EQ(model.rowCount(chans), 4);
    EXPECT_EQ(model.columnCount(chans), 1);
    // sibling(1, 0) of row 1 is the same index, so its row count matches.
    EXPECT_EQ(model.rowCount(chans.sibling(1, 0)), model.rowCount(chans));
    const QModelIndex group = model.index(0, 0, model.index(0, 0, chans));
    // The parent of a grandchild points to the same unit as the child index it came from.
    EXPECT_EQ(model.parent(group).internalPointer(), model.index(0, 0, chans).internalPointer());
    EXPECT_FALSE(model.parent(chans).isValid());
    EXPECT_FALSE(model.index(99, 0).isValid());
}

TEST_F(unit_model_test, index_of_finds_rows_only_below_the_root)
{
    unit_model model(nullptr, &root.chans, false);
    test::attach_model_tester(&model);
    const unit& group = root.chans.analog_inputs().child(2);
    // The row of an index is the unit's position within its parent: the third analog input group
    // sits at row 2.
    const QModelIndex index = model.index_of(&group);
    ASSERT_TRUE(index.isValid());
    EXPECT_EQ(index.row(), 2);
    EXPECT_EQ(model.unit_at(index), &group);
    // The model's root and any unit outside its subtree, even one of another configuration, have
    // no index.
    EXPECT_FALSE(model.index_of(&root.chans).isValid());
    EXPECT_FALSE(model.index_of(&root.regs).isValid());
    EXPECT_FALSE(model.index_of(&root).isValid());
    zelta7 other;
    EXPECT_FALSE(model.index_of(&other.chans.analog_inputs()).isValid());
}

TEST_F(unit_model_test, a_root_below_the_configuration_root_has_no_parent_row)
{
    unit_model model(nullptr, &root.chans.analog_inputs(), false);
    test::attach_model_tester(&model);
    // Top-level groups of a model rooted below the configuration have no parent row, even though
    // their unit has a parent.
    EXPECT_FALSE(model.parent(QModelIndex()).isValid());
    const QModelIndex group = model.index(3, 0);
    EXPECT_FALSE(model.parent(group).isValid());
    EXPECT_EQ(model.parent(model.index(0, 0, group)), group);
}

TEST_F(unit_model_test, roles_give_the_name_the_identifier_and_the_program_identifier_of_channels)
{
    root.regs.push_back(regulator());
    channel& ch = static_cast<channel&>(root.chans.analog_inputs().child(0).child(3));
    const cnumber ref = cnumber::from_channel(ch);
    // The program identifier is attached to the channel's reference, and the model returns it in
    // the second user role.
    root.prog.set_prog_id(ref, "Temp1");
    unit_model model(nullptr, &root, false);
    const QModelIndex ch_index = model.index_of(&ch);
    const QModelIndex reg_index = model.index_of(&root.regs.child(0));
    EXPECT_EQ(model.data(ch_index).toString().toStdString(), ch.display_name());
    EXPECT_EQ(model.data(ch_index, Qt::UserRole).toString().toStdString(), ch.id_text());
    EXPECT_EQ(model.data(ch_index, Qt::UserRole + 1).toString(), QStringLiteral("Temp1"));
    EXPECT_EQ(model.data(reg_index, Qt::UserRole).toString().toStdString(), root.regs.child(0).id_text());
    // A regulator has an identifier but no program identifier; invalid indexes and unhandled roles
    // give nothing.
    EXPECT_FALSE(model.data(reg_index, Qt::UserRole + 1).isValid());
    EXPECT_FALSE(model.data(QModelIndex()).isValid());
    EXPECT_FALSE(model.data(ch_index, Qt::ToolTipRole).isValid());
}

TEST_F(unit_model_test, bold_marks_objects_in_use_but_never_a_cascade_slave)
{
    // Regulator 0 is enabled with casc set, regulator 1 is enabled without it, and regulator 2 is
    // disabled. Of the discrete inputs, only channel 0 of the first group is enabled.
    for (int i = 0; i < 3; ++i) {
        regulator r;
        r.enabled = i != 2;
        r.casc = i == 0;
        root.regs.push_back(r);
    }
    channel& on = static_cast<channel&>(root.chans.discrete_inputs().child(0).child(0));
    on.enabled = true;
    unit_model model(nullptr, &root, false);
    const auto bold = [&](const unit& u) { return model.data(model.index_of(&u), Qt::FontRole).value<QFont>().bold(); };
    EXPECT_TRUE(bold(root.regs.child(0)));
    EXPECT_FALSE(bold(root.regs.child(1))); // enabled, but the slave of the pair
    EXPECT_FALSE(bold(root.regs.child(2)));
    EXPECT_TRUE(bold(on));
    EXPECT_FALSE(bold(root.chans.discrete_inputs().child(0).child(1)));
    // A default regulator is not in use.
    EXPECT_FALSE(unit_model::is_used(regulator()));
}

TEST_F(unit_model_test, subprograms_show_their_type_and_view)
{
    subprogram group;
    group.set_caption("G");
    group.type = SUBPROGRAM_GROUP;
    subprogram diagram;
    diagram.set_caption("D");
    diagram.view = SUBPROGRAM_SCHEMA;
    subprogram text;
    text.set_caption("T");
    root.prog.push_back(group);
    root.prog.push_back(diagram);
    root.prog.push_back(text);
    unit_model model(nullptr, &root, false);
    // A group-type subprogram and a schema-view subprogram get an icon; a default text subprogram
    // gets none and is not in use.
    const auto icon = [&](int i) { return model.data(model.index_of(&root.prog.child(i)), Qt::DecorationRole); };
    ASSERT_TRUE(icon(0).isValid());
    EXPECT_FALSE(icon(0).value<QIcon>().isNull());
    EXPECT_TRUE(icon(1).isValid());
    EXPECT_FALSE(icon(2).isValid());
    EXPECT_FALSE(unit_model::is_used(root.prog.child(2)));
}

TEST_F(unit_model_test, row_changes_reach_the_main_window_with_the_models_root)
{
    test::host_window window;
    auto* page = new QWidget(&window);
    auto* model = new regulator_rows(page, &root.regs);
    test::attach_model_tester(model);
    model->add();
    model->add();
    model->remove_last();
    model->reset();
    const auto& calls = window.calls();
    // Each add and each removal is a resize pair, and the reset is a reset pair. Index 2 is the
    // second add's begin call, for row 1 of the regulator list.
    ASSERT_EQ(window.call_names(), (std::vector<std::string> { "begin_resize", "end_resize", "begin_resize",
                                       "end_resize", "begin_resize", "end_resize", "begin_reset", "end_reset" }));
    EXPECT_TRUE(calls[2].grow);
    EXPECT_EQ(calls[2].first, 1);
    EXPECT_EQ(calls[2].last, 1);
    EXPECT_EQ(calls[2].u, &root.regs);
    // Both calls of the removal are marked as shrinking.
    EXPECT_FALSE(calls[4].grow);
    EXPECT_FALSE(calls[5].grow);
    EXPECT_EQ(model->rowCount(), 1);
}

TEST_F(unit_model_test, models_that_do_not_follow_tell_no_window)
{
    test::host_window window;
    unit_model model(&window, &root, false);
    draggable_unit_model elements(&window, &root);
    // Emitting the requests on models made with false, or on the draggable model, reaches the
    // window with no call.
    emit model.expand(root);
    emit elements.set_curr_index(root);
    EXPECT_TRUE(window.calls().empty());
    // A following model forwards both requests to the window.
    unit_model follower(&window, &root, true);
    emit follower.expand(root.regs);
    emit follower.set_curr_index(root.regs);
    EXPECT_EQ(window.call_names(), (std::vector<std::string> { "expand", "set_curr_index" }));
}

TEST_F(unit_model_test, elements_drag_the_first_object_as_its_reference)
{
    root.regs.push_back(regulator());
    subprogram s;
    s.set_caption("Pumps");
    root.prog.push_back(s);
    draggable_unit_model model(nullptr, &root);
    test::attach_model_tester(&model);
    const channel& ch = static_cast<const channel&>(root.chans.analog_outputs().child(1).child(2));
    const QModelIndex reg = model.index_of(&root.regs.child(0));
    const QModelIndex chan = model.index_of(&ch);
    const QModelIndex sub = model.index_of(&root.prog.child(0));
    // Regulators, channels and channel groups can be dragged; the regulator list itself cannot.
    EXPECT_TRUE(model.flags(reg) & Qt::ItemIsDragEnabled);
    EXPECT_TRUE(model.flags(chan) & Qt::ItemIsDragEnabled);
    EXPECT_TRUE(model.flags(model.index_of(&root.chans.analog_outputs().child(1))) & Qt::ItemIsDragEnabled);
    EXPECT_FALSE(model.flags(model.index_of(&root.regs)) & Qt::ItemIsDragEnabled);

    // With several indexes, only the first unit goes into the drag data, here the channel.
    std::unique_ptr<QMimeData> data(model.mimeData({ chan, reg }));
    auto* unit_data = qobject_cast<unit_mime_data*>(data.get());
    ASSERT_NE(unit_data, nullptr);
    EXPECT_EQ(unit_data->ref(), cnumber::from_channel(ch));
    data.reset(model.mimeData({ reg }));
    unit_data = qobject_cast<unit_mime_data*>(data.get());
    ASSERT_NE(unit_data, nullptr);
    EXPECT_TRUE(unit_data->ref().is_regulator());
    EXPECT_EQ(unit_data->ref().index, 0u);
    // A subprogram drags as group data holding its position and caption, not as a unit reference.
    data.reset(model.mimeData({ sub }));
    auto* group_data = qobject_cast<group_mime_data*>(data.get());
    ASSERT_NE(group_data, nullptr);
    EXPECT_EQ(group_data->index(), 0);
    EXPECT_EQ(group_data->text(), QStringLiteral("Pumps"));
    // A list has no drag data at all.
    EXPECT_EQ(model.mimeData({ model.index_of(&root.regs) }), nullptr);
}

} // namespace
