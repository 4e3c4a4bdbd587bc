/*
 * Tests the project tree model over a zelta7 root, the proxies that make_project_tree_proxy and
 * make_elements_proxy build over a view, and the table model of validator messages. The project
 * model lists the root's children row by row and then the valves list as one more row. It gives no
 * index to the processor or to the modules' children. A group subprogram has its blocks as child
 * rows, while a subprogram without them has none. Each proxy from the factories deletes its source
 * model when it is deleted itself.
 */
#include "gui/models/project_model.h"
#include "gui/models/proxy_model.h"
#include "gui/models/validator_model.h"

#include "support/gui_model_tester.h"

#include "common/validator.h"
#include "zelta7/devices/modules.h"
#include "zelta7/panels/panel.h"
#include "zelta7/program/block.h"
#include "zelta7/program/block_type.h"
#include "zelta7/program/name_hash.h"
#include "zelta7/program/subprogram.h"
#include "zelta7/zelta7.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QTreeView>

namespace {

TEST(project_model, shows_eleven_children_the_valves_and_leaves_where_objects_are_edited_whole)
{
    zelta7 root;
    subprogram group;
    group.set_caption("Group");
    group.type = SUBPROGRAM_GROUP;
    subprogram called;
    called.set_caption("Called");
    root.prog.push_back(group);
    root.prog.push_back(called);
    // The blocks go to the element stored in root.prog, reached through child(0), because that is
    // the list the model reads.
    auto& g = static_cast<subprogram&>(root.prog.child(0));
    g.add_block(OP_ADD).add_value_arg(static_cast<float>(name_hash("Called")));
    g.add_block(OP_ADD).add_value_arg(static_cast<float>(name_hash("Called")));
    // The modules need children for the invalid index of module child 0 below to mean anything.
    ASSERT_GT(root.modules.child_count(), 0u);

    project_model model(nullptr, &root);
    test::attach_model_tester(&model);
    // Rows 0 to 10 are the root's 11 children in order, and row 11 is the valves.
    ASSERT_EQ(model.rowCount(), 12);
    for (int row = 0; row < 11; ++row)
        EXPECT_EQ(model.unit_at(model.index(row, 0)), &root.child(static_cast<std::size_t>(row)));
    EXPECT_EQ(model.unit_at(model.index(11, 0)), &root.valves);
    EXPECT_FALSE(model.index(12, 0).isValid()); // the processor has no row
    EXPECT_FALSE(model.index_of(&root.cpu).isValid());
    EXPECT_FALSE(model.index_of(&root.modules.child(0)).isValid());
    // A block of the group subprogram has its own index in the tree.
    EXPECT_TRUE(model.index_of(&g.child(1)).isValid());
    // The modules row has no child rows even though modules has children.
    EXPECT_EQ(model.rowCount(model.index_of(&root.modules)), 0);
    // The group shows its two blocks as rows, while the called subprogram shows none.
    EXPECT_EQ(model.rowCount(model.index_of(&root.prog.child(0))), 2);
    EXPECT_EQ(model.rowCount(model.index_of(&root.prog.child(1))), 0);
    EXPECT_EQ(model.rowCount(model.index(10, 0)), 0); // the generated subprogram
    EXPECT_EQ(model.rowCount(model.index_of(&root.chans)), 4);
}

TEST(project_model, the_valves_are_a_top_level_row_under_the_root)
{
    zelta7 root;
    root.valves.push_back(valve());
    root.valves.push_back(valve());
    // The valves report the root as parent and root, yet child_count leaves them out.
    EXPECT_EQ(root.valves.parent(), &root);
    EXPECT_EQ(root.valves.at(1).root(), &root);
    EXPECT_EQ(root.child_count(), zelta7::children) << "the valves are still no child";

    project_model model(nullptr, &root);
    test::attach_model_tester(&model);
    const QModelIndex list = model.index_of(&root.valves);
    ASSERT_TRUE(list.isValid());
    // The valves row is 11, just after the root's children, and its own rows are the valves.
    EXPECT_EQ(list.row(), 11);
    EXPECT_EQ(model.rowCount(list), 2);
    const QModelIndex second = model.index_of(&root.valves.at(1));
    ASSERT_TRUE(second.isValid());
    EXPECT_EQ(second, model.index(1, 0, list));
    EXPECT_EQ(model.parent(second), list);
    EXPECT_FALSE(model.parent(list).isValid());

    // A copy and an assignment keep the valves under their own root.
    const zelta7 copy(root);
    EXPECT_EQ(copy.valves.parent(), &copy);
    zelta7 other;
    other = root;
    EXPECT_EQ(other.valves.parent(), &other);
    EXPECT_EQ(other.valves.at(0).root(), &other);
}

// A panel off the bus is no row of the tree, and neither is anything under it.
TEST(project_model, the_tree_has_no_row_for_what_lies_under_a_row_it_leaves_out)
{
    zelta7 root;
    QTreeView view;
    proxy_model* tree = make_project_tree_proxy(&view, &root);
    ASSERT_GE(root.panels.size(), 2u);
    // Panel 1 has no row, and neither do its screens or a screen under them, while the panels list
    // keeps a row.
    ASSERT_FALSE(tree->index_of(&root.panels.at(1)).isValid());
    EXPECT_FALSE(tree->index_of(&root.panels.at(1).screens).isValid());
    EXPECT_FALSE(tree->index_of(&root.panels.at(1).screens.child(0)).isValid());
    EXPECT_TRUE(tree->index_of(&root.panels).isValid());
}

TEST(project_model, the_trees_proxies_own_their_sources)
{
    zelta7 root;
    QTreeView view;
    proxy_model* tree = make_project_tree_proxy(&view, &root);
    test::attach_model_tester(tree);
    EXPECT_EQ(tree->mode(), int(proxy_model::project_tree_mode));
    EXPECT_NE(qobject_cast<project_model*>(tree->sourceModel()), nullptr);
    proxy_model* elements = make_elements_proxy(&view, &root);
    // The elements proxy has a fixed kind mask and a draggable_unit_model as its source.
    EXPECT_EQ(elements->kind_mask(), 0x2100b0);
    EXPECT_NE(qobject_cast<draggable_unit_model*>(elements->sourceModel()), nullptr);
    // channels, program, regulators, prog tasks and tables
    EXPECT_EQ(elements->rowCount(), 5);
    // The QPointer becomes null once the source is deleted, which shows that deleting the proxy
    // deleted its source.
    QPointer<QAbstractItemModel> source = elements->sourceModel();
    delete elements;
    EXPECT_TRUE(source.isNull());
}

TEST(validator_model, shows_kind_source_and_text_of_each_message)
{
    validator store;
    validator_model empty_model(nullptr, &store);
    test::attach_model_tester(&empty_model);
    EXPECT_EQ(empty_model.rowCount(), 0);
    // The model has three fixed columns even with no messages.
    EXPECT_EQ(empty_model.columnCount(), 3);
    EXPECT_EQ(empty_model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Type"));
    EXPECT_EQ(empty_model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Source"));
    EXPECT_EQ(empty_model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Description"));

    validator_message error;
    error.kind = 1;
    error.text = "Значение вне диапазона";
    error.source = "AI1.1";
    validator_message warning;
    warning.kind = 0;
    warning.text = "Unused";
    warning.source = "REG1 - Task";
    store.messages.push_back(error);
    store.messages.push_back(warning);
    validator_model model(nullptr, &store);
    test::attach_model_tester(&model);
    ASSERT_EQ(model.rowCount(), 2);
    // Column 0 gives the kind as a plain integer, column 1 the source and column 2 the text.
    EXPECT_EQ(model.data(model.index(0, 0)), QVariant(1));
    EXPECT_EQ(model.data(model.index(1, 0)), QVariant(0));
    EXPECT_EQ(model.data(model.index(0, 2)).toString().toStdString(), error.text);
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), QStringLiteral("REG1 - Task"));
    // There are no tooltips or icons, and rows have no children, so the model is a flat table.
    EXPECT_FALSE(model.data(model.index(0, 2), Qt::ToolTipRole).isValid());
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::DecorationRole).isValid());
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 0);
    EXPECT_EQ(model.columnCount(model.index(0, 0)), 0);
}

} // namespace
