/*
 * Checks search as wired into main_window. Typing a query and pressing Return collects hits over
 * the window's root, fills the results dock, moves the project tree to the current hit and sends a
 * focus request to the editor page registered for that object's type. search_test_access reaches
 * the window's private search parts and editor table. The fixture builds three tables and a
 * regulator, rebuilds the models, installs the search editor and registers a focus_recording_page
 * for tables so the tests can see each request. The tests cover stepping with wrap-around,
 * navigation history, re-searching after the field is edited or the models are rebuilt, and hits
 * whose object has no tree row.
 */
#include "called_subprogram.h"
#include "gui/shell/main_window.h"

#include "common/validator.h"
#include "gui/framework/editor.h"
#include "gui/models/proxy_model.h"
#include "gui/shell/search_editor.h"
#include "support/gui_test_page.h"
#include "support/gui_scripted_prompt.h"
#include "zelta7/program/block_type.h"
#include "zelta7/program/program_records.h"
#include "zelta7/zelta7.h"

#include <gtest/gtest.h>

#include <QDockWidget>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>

#include <string>
#include <typeindex>
#include <vector>

// The window's search parts that a user reaches only through the assembled window.
class search_test_access {
public:
    static void install(main_window& w) { w.install_search_editor(); }
    static QDockWidget* dock(main_window& w) { return w.search_dock_; }
    static QLineEdit* field(main_window& w) { return w.find_field_; }
    static search_editor* view(main_window& w) { return w.search_view_; }
    static void register_page(main_window& w, const std::type_info& type, view_editor* page)
    {
        // Replaces whatever page was registered for that type.
        w.editors_[std::type_index(type)] = page;
    }
};

namespace {

class search_window : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The models are rebuilt after the data is changed, so the tree shows the new tables
        // before the search is installed.
        zelta7& root = *w.root();
        root.tables.resize(3);
        root.tables.at(0).caption = "Copy of the pumps";
        root.tables.at(1).caption = "levels";
        // Cyrillic look-alikes, so a "copy" query finds this description through folding; table 1
        // holds no "copy".
        root.tables.at(2).descr = "сору"; // Cyrillic
        root.regs.resize(1);
        root.regs.at(0).enabled = true;
        root.regs.at(0).caption = "pump regulator";
        w.rebuild_models();
        search_test_access::install(w);
        search_test_access::register_page(w, typeid(::table), &page);
    }

    const unit* current() const
    {
        // Reads the unit under the tree's current index through the proxy, or null when nothing is
        // current.
        const QModelIndex index = w.project_tree()->currentIndex();
        return index.isValid() ? w.project_proxy()->unit_at(index) : nullptr;
    }

    void type(const QString& text)
    {
        // Return is what starts the search; setting the text alone does not.
        search_test_access::field(w)->setText(text);
        QTest::keyClick(search_test_access::field(w), Qt::Key_Return);
    }

    QString title() { return search_test_access::dock(w)->windowTitle(); }
    QTableWidget* results() { return search_test_access::view(w)->table(); }
    const ::table& tbl(std::size_t i) { return w.root()->tables.at(i); }

    // Members are destroyed in reverse order, so w goes first while the prompt and the registered
    // page still exist.
    test::scripted_prompt prompt;
    test::focus_recording_page page;
    main_window w;
};

TEST_F(search_window, enter_lists_the_hits_goes_to_the_first_and_shows_the_dock)
{
    search_test_access::dock(w)->hide();
    type(QStringLiteral("COPY"));
    // The title shows the query as typed, not folded.
    EXPECT_EQ(title(), QStringLiteral("Search results for 'COPY'"));
    ASSERT_EQ(w.search_hits().size(), 2u);
    EXPECT_EQ(w.search_hits()[0].object, &tbl(0));
    EXPECT_EQ(w.search_hits()[1].object, &tbl(2));
    ASSERT_EQ(results()->rowCount(), 2);
    EXPECT_EQ(results()->item(1, 1)->text(), QStringLiteral("'сору'"));
    EXPECT_EQ(results()->currentRow(), 0);
    EXPECT_EQ(w.search_position(), 0u);
    EXPECT_EQ(current(), &tbl(0));
    EXPECT_FALSE(search_test_access::dock(w)->isHidden());
    // Going to the first hit makes exactly one request: the table itself with its caption as the
    // symbol and field -1.
    ASSERT_EQ(page.requests.size(), 1u);
    EXPECT_EQ(page.requests[0].object, &tbl(0));
    EXPECT_EQ(page.requests[0].symbol, "Copy of the pumps");
    EXPECT_EQ(page.requests[0].field, -1);
    EXPECT_EQ(page.requests[0].kind, 1u);
    EXPECT_TRUE(page.requests[0].text.empty());
    EXPECT_TRUE(w.idle());
}

TEST_F(search_window, next_walks_the_hits_wraps_and_remembers_where_it_came_from)
{
    type(QStringLiteral("copy"));
    // Traced: from position 0 next goes to 1, and from 1 it wraps back to 0; the tree and the
    // table row follow each step.
    w.on_find_line_next();
    EXPECT_EQ(w.search_position(), 1u);
    EXPECT_EQ(current(), &tbl(2));
    EXPECT_EQ(results()->currentRow(), 1);
    w.on_find_line_next();
    EXPECT_EQ(w.search_position(), 0u);
    EXPECT_EQ(current(), &tbl(0));
    EXPECT_EQ(results()->currentRow(), 0);
    // Each move appends the object left, never the same one twice in a row.
    ASSERT_EQ(w.navigation_history().size(), 2u);
    EXPECT_EQ(w.navigation_history()[0].first, &tbl(0));
    EXPECT_EQ(w.navigation_history()[1].first, &tbl(2));
    // Going to the object shown appends it; going on from it then does not append it again.
    w.on_navigate(0u);
    ASSERT_EQ(w.navigation_history().size(), 3u);
    EXPECT_EQ(w.navigation_history()[2].first, &tbl(0));
    w.on_navigate(1u);
    EXPECT_EQ(w.navigation_history().size(), 3u);
    EXPECT_EQ(current(), &tbl(2));
    EXPECT_TRUE(w.idle());
}

TEST_F(search_window, an_edited_field_makes_next_search_anew_and_an_empty_one_does_nothing)
{
    type(QStringLiteral("copy"));
    // Changed without Return: next sees that the text differs from the last query and searches
    // again.
    search_test_access::field(w)->setText(QStringLiteral("pump"));
    w.on_find_line_next();
    EXPECT_EQ(title(), QStringLiteral("Search results for 'pump'"));
    ASSERT_EQ(w.search_hits().size(), 2u);
    // Regulators come before tables.
    EXPECT_EQ(w.search_hits()[0].object, &w.root()->regs.at(0));
    EXPECT_EQ(w.search_hits()[1].object, &tbl(0));

    // An empty field does nothing through Return, new-line or next: the earlier list, title and
    // request count stay as they were.
    const std::size_t requests = page.requests.size();
    search_test_access::field(w)->clear();
    QTest::keyClick(search_test_access::field(w), Qt::Key_Return);
    w.on_find_new_line();
    w.on_find_line_next();
    EXPECT_EQ(title(), QStringLiteral("Search results for 'pump'"));
    EXPECT_EQ(w.search_hits().size(), 2u);
    EXPECT_EQ(results()->rowCount(), 2);
    EXPECT_EQ(page.requests.size(), requests);

    // A query found nowhere empties the list; next then does nothing.
    type(QStringLiteral("nowhere"));
    EXPECT_TRUE(w.search_hits().empty());
    EXPECT_EQ(results()->rowCount(), 0);
    // With no hits, next leaves the position at 0.
    w.on_find_line_next();
    EXPECT_EQ(w.search_position(), 0u);
}

TEST_F(search_window, the_results_table_chooses_hits_by_click_and_by_keys)
{
    type(QStringLiteral("copy"));
    // Emitted by hand, as a click on row 1 would emit it.
    emit search_test_access::view(w)->selected(1, 1);
    EXPECT_EQ(w.search_position(), 1u);
    EXPECT_EQ(current(), &tbl(2));
    EXPECT_EQ(results()->currentRow(), 1);

    // The table's key filter turns Up into a request for row 0. On row 0 the table keeps Up for
    // itself, so the position stays 0.
    QTest::keyClick(results(), Qt::Key_Up);
    EXPECT_EQ(w.search_position(), 0u);
    EXPECT_EQ(current(), &tbl(0));
    EXPECT_EQ(results()->currentRow(), 0);
    QTest::keyClick(results(), Qt::Key_Up);
    EXPECT_EQ(w.search_position(), 0u);

    // A row past the end changes the position but goes nowhere.
    emit search_test_access::view(w)->selected(5, 0);
    EXPECT_EQ(current(), &tbl(0));
}

TEST_F(search_window, a_replaced_root_takes_the_hits_with_it)
{
    type(QStringLiteral("copy"));
    // Empties the hits and the table and drops the query from the title.
    w.clear_search();
    EXPECT_TRUE(w.search_hits().empty());
    EXPECT_EQ(results()->rowCount(), 0);
    EXPECT_EQ(title(), QStringLiteral("Search results"));
    // With the same text in the field, next searches again.
    w.on_find_line_next();
    EXPECT_EQ(w.search_hits().size(), 2u);

    // New models mean a new root: the old hits are never followed, next searches the root
    // the tree shows now.
    w.root()->tables.at(1).caption = "copy too";
    w.rebuild_models();
    const std::size_t requests = page.requests.size();
    w.on_navigate(1u);
    EXPECT_EQ(page.requests.size(), requests);
    EXPECT_TRUE(w.search_hits().empty());
    w.on_find_line_next();
    ASSERT_EQ(w.search_hits().size(), 3u);
    EXPECT_EQ(w.search_hits()[1].object, &tbl(1));
    EXPECT_EQ(current(), &tbl(0));

    // Also a search that found nothing is made again over the new root.
    type(QStringLiteral("levels too"));
    EXPECT_TRUE(w.search_hits().empty());
    w.root()->tables.at(2).caption = "levels too";
    w.rebuild_models();
    w.on_find_line_next();
    ASSERT_EQ(w.search_hits().size(), 1u);
    EXPECT_EQ(w.search_hits()[0].object, &tbl(2));
}

TEST_F(search_window, a_called_subprogram_without_a_row_is_shown_through_its_call_block)
{
    program& p = w.root()->prog;
    // Program 1 ends up with a single block, a call of subprogram 0.
    add_called_subprogram(p);
    update_subprogram_names(p);
    for (std::size_t i = 0; i < p.size(); ++i)
        p.at(i).rebuild_blocks();
    ASSERT_EQ(p.at(1).size(), 1u);
    w.rebuild_models();
    test::focus_recording_page block_page;
    search_test_access::register_page(w, typeid(block), &block_page);
    // Subprogram 0 has no row, so the tree has to go to the call block instead.
    ASSERT_FALSE(w.project_proxy()->index_of(&p.at(0)).isValid());

    type(QStringLiteral("callee"));
    ASSERT_FALSE(w.search_hits().empty());
    EXPECT_EQ(w.search_hits()[0].object, &p.at(0));
    EXPECT_EQ(current(), &p.at(1).at(0));
    // The request goes to the page for blocks, naming the subprogram with its name as the symbol.
    ASSERT_EQ(block_page.requests.size(), 1u);
    EXPECT_EQ(block_page.requests[0].object, &p.at(0));
    EXPECT_EQ(block_page.requests[0].symbol, "Callee");
}

TEST_F(search_window, installing_twice_keeps_one_results_table)
{
    search_editor* first = search_test_access::view(w);
    // A second install reuses the existing view, and the dock keeps showing it.
    search_test_access::install(w);
    EXPECT_EQ(search_test_access::view(w), first);
    EXPECT_EQ(search_test_access::dock(w)->widget(), first);
}

} // namespace
