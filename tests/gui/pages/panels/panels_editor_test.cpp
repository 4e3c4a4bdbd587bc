// The panel list page in a host window: the eight panels by caption, no editing, rows
// activating their panels, nothing stored, copied or pasted.
#include "gui/pages/panels/panels_editor.h"

#include "zelta7/zelta7.h"

#include "panel_pages_support.h"
#include "support/gui_host_window.h"

#include <gtest/gtest.h>

#include <QListView>

#include <string>
#include <vector>

namespace {

TEST(panels_page, lists_the_panels_and_opens_the_activated_one)
{
    test::host_window host;
    zelta7 root;
    auto* page = new panels_editor(&host);
    host.show();
    // The page is shown over the whole panels list of root, not over a single panel.
    host.show_page(*page, root.panels);
    auto* list = panel_test::child<QListView>(*page, "panels");
    ASSERT_EQ(list->model()->rowCount(), 8);
    // Captions count from 1, so row 2 reads Panel 3.
    EXPECT_EQ(list->model()->index(2, 0).data().toString(), QStringLiteral("Panel 3"));
    EXPECT_EQ(list->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);

    // Clearing the calls here leaves only what activation records.
    host.clear_calls();
    // Activating row 5 must make exactly one activate call, for root.panels[5].
    emit list->activated(list->model()->index(5, 0));
    ASSERT_EQ(host.call_names(), std::vector<std::string> { "activate" });
    EXPECT_EQ(host.calls()[0].u, &root.panels[5]);

    // A commit must leave the project saving exactly as before, since the page edits nothing.
    const std::string before = test::project_text(root);
    ASSERT_TRUE(host.commit());
    EXPECT_TRUE(test::same_project_text(test::project_text(root), before));
    EXPECT_FALSE(page->can_copy());
    EXPECT_EQ(page->copy(), nullptr);
    EXPECT_FALSE(page->can_paste(root.panels[0]));
    // load accepts only the panel list; any other unit, here the nodes, fails its cast.
    EXPECT_THROW(page->load(root.nodes), std::bad_cast);
}

} // namespace
