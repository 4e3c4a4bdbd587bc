// "&Generate configuration..." in the window: the confirmation both ways, and after it the
// generated project in rebuilt trees, marked as changed.
#include "main_window_files_support.h"

#include "gui/framework/editor.h"
#include "gui/models/proxy_model.h"
#include "support/gui_scripted_prompt.h"
#include "zelta7/channels/channels.h"
#include "zelta7/channels/discrete_input.h"
#include "zelta7/devices/config_generator.h"
#include "zelta7/devices/modules.h"
#include "zelta7/process/regulator_list.h"
#include "zelta7/zelta7.h"

#include <gtest/gtest.h>

#include <QTreeView>

#include <memory>

namespace {

using namespace files_support;

// The row of u in the proxy, searched from parent down; invalid when it has none.
QModelIndex find_row(const proxy_model& proxy, const unit& u, const QModelIndex& parent = QModelIndex())
{
    // Depth-first search: each row is checked before its children, so the first match in tree
    // order wins; an invalid parent gives the top-level rows.
    for (int r = 0; r < proxy.rowCount(parent); ++r) {
        const QModelIndex row = proxy.index(r, 0, parent);
        if (proxy.unit_at(row) == &u)
            return row;
        // Only a valid result ends the search, so a subtree without u lets the loop go on to the
        // next sibling.
        const QModelIndex below = find_row(proxy, u, row);
        if (below.isValid())
            return below;
    }
    return QModelIndex();
}

// A small installation with objects the generator drops, saved as it stands.
void install(main_window& w)
{
    zelta7& root = *w.root();
    // Three modules are made with make_module(..., true) and given the bus addresses 1, 2 and 41;
    // after generation the test looks up address 2 again and expects its group 4 to be named
    // "DO2".
    root.modules.make_module(273, true).address = 1;
    root.modules.make_module(530, true).address = 2;
    root.modules.make_module(1553, true).address = 41;
    // Two regulators with the second enabled, plus one enabled discrete input; once the generator
    // has run, the regulator list is expected to be empty.
    root.regs.resize(2);
    root.regs.at(1).enabled = true;
    root.chans.discrete_inputs().item(5).item(0).enabled = true;
    // The trees are rebuilt over these objects, and then the state is recorded as saved, so
    // is_modified() starts out false and only the generation can set it.
    w.rebuild_models();
    w.remember_saved();
}

void expect_question(const test::scripted_prompt& script)
{
    // ASSERT returns from this helper before boxes()[0] is read when the count is not one; the
    // strings below must match the box exactly.
    ASSERT_EQ(script.boxes().size(), 1u);
    const prompt_box& box = script.boxes()[0];
    EXPECT_EQ(box.icon, QMessageBox::Question);
    EXPECT_EQ(box.title, QStringLiteral("Genarating configuration"));
    EXPECT_EQ(box.text, QStringLiteral("Configuration will be cleared"));
    EXPECT_EQ(box.buttons, (QStringList { QStringLiteral("Continue"), QStringLiteral("Cancel") }));
    // The question is asked with no parent widget.
    EXPECT_EQ(script.parents()[0], nullptr);
}

} // namespace

TEST(main_window_generate, cancel_leaves_the_project_as_it_was)
{
    std::unique_ptr<main_window> w = fresh_window();
    install(*w);
    // Binds the page to the second regulator, so the test can show the page still shows it after
    // the cancel.
    w->on_navigate(w->root()->regs.at(1), std::string());
    // A full copy of the project, compared with the live one after the cancel.
    const zelta7 before = *w->root();
    // Only the pointer is kept: an unchanged proxy shows the trees were not rebuilt.
    proxy_model* tree_before = w->project_proxy();

    test::scripted_prompt script;
    script.answer_button(QStringLiteral("Cancel"));
    w->on_generate_conf();

    expect_question(script);
    EXPECT_TRUE(w->root()->equals(*w->root(), before));
    EXPECT_FALSE(w->is_modified());
    EXPECT_EQ(w->project_proxy(), tree_before);
    EXPECT_EQ(w->current_page()->bound(), &w->root()->regs.at(1));
    EXPECT_TRUE(w->idle());
}

TEST(main_window_generate, continue_replaces_the_project_and_rebuilds_the_trees)
{
    std::unique_ptr<main_window> w = fresh_window();
    install(*w);
    zelta7* root = w->root();
    // The page shows an object that the generator deletes, and the history holds one.
    w->on_navigate(root->regs.at(1), std::string());
    w->on_navigate(root->regs.at(0), std::string());
    ASSERT_FALSE(w->navigation_history().empty());
    // The expected result comes from running the same generator on a copy of the installed
    // project.
    zelta7 expected = *root;
    generate_config(expected);
    proxy_model* tree_before = w->project_proxy();

    test::scripted_prompt script;
    script.answer_button(QStringLiteral("Continue"));
    w->on_generate_conf();

    expect_question(script);
    // The root object stays the same; only its contents are replaced.
    EXPECT_EQ(w->root(), root);
    EXPECT_TRUE(root->equals(*root, expected));
    EXPECT_EQ(root->regs.size(), 0u);
    EXPECT_EQ(root->modules.find_by_address(2)->group(4), "DO2");
    EXPECT_EQ(root->stages.size(), 1u);
    EXPECT_TRUE(w->is_modified());
    EXPECT_TRUE(w->idle());

    // New trees over the generated project, the first row current and its page shown.
    proxy_model* tree = w->project_proxy();
    ASSERT_NE(tree, nullptr);
    // A fresh proxy means the trees were rebuilt, and the view is set to it.
    EXPECT_NE(tree, tree_before);
    EXPECT_EQ(w->project_tree()->model(), tree);
    EXPECT_EQ(w->project_tree()->currentIndex(), tree->index(0, 0));
    EXPECT_EQ(w->current_page()->bound(), tree->unit_at(tree->index(0, 0)));
    const QModelIndex regs = find_row(*tree, root->regs);
    ASSERT_TRUE(regs.isValid());
    // The regulators row is kept but has no children, because the generated project has no
    // regulators.
    EXPECT_EQ(tree->rowCount(regs), 0);
    const QModelIndex stages = find_row(*tree, root->stages);
    ASSERT_TRUE(stages.isValid());
    EXPECT_EQ(tree->rowCount(stages), 1);
    // The history held the deleted regulator and is emptied, so Back has no target.
    EXPECT_TRUE(w->navigation_history().empty());
    EXPECT_EQ(w->back_target(), nullptr);
}
