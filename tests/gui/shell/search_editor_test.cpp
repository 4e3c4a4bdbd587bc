/*
 * Checks search_editor, the page that lists search hits in a table and reports the row the user
 * picks through its selected signal. The fixture builds a configuration with one subprogram
 * captioned "Pumps" and one regulator, and three_hits points hits into it. The tests cover four
 * things: the table's fixed layout, how set_results turns hits into rows without emitting
 * anything, how Up and Down are taken from the table and turned into requests for a neighbour row,
 * and how a mouse click reports both row and column. The page's own cursor is left to whoever
 * receives the signal.
 */
#include "gui/shell/search_editor.h"

#include "zelta7/zelta7.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>

#include <vector>

namespace {

// Both tests and helpers read the page's table directly, so every check sees the widget the user
// would see.
class search_editor_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        subprogram sub;
        sub.set_caption("Pumps");
        // The subprogram is copied into the program, so hits must point at root.prog.at(0) and not
        // at the local sub.
        root.prog.push_back(sub);
        root.regs.resize(1);
        // The pointer stays valid only while regs is not resized again.
        regulator = &root.regs.at(0);
    }

    std::vector<search_hit> three_hits()
    {
        return {search_hit {&root.prog.at(0), "x = copy", 0}, search_hit {&root.prog.at(0), "y = copy %2", 11},
                search_hit {&root.cpu, "copy", -1}};
    }

    // Expects the cell to hold an item, which set_results creates for both columns of each row.
    QString cell(int row, int column) const { return page.table()->item(row, column)->text(); }

    // A key pressed in the table; whether the table's own handling saw it.
    bool press(int key)
    {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(page.table(), &event);
        return event.isAccepted();
    }

    // Members are destroyed in reverse order, so page goes before root while its results_root
    // pointer still refers to a live object.
    zelta7 root;
    ::regulator* regulator = nullptr;
    search_editor page;
};

TEST_F(search_editor_test, the_table_is_laid_out_as_a_two_column_list_of_rows)
{
    QTableWidget* t = page.table();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->parentWidget(), &page);
    EXPECT_EQ(t->columnCount(), 2);
    EXPECT_TRUE(t->horizontalHeader()->isHidden());
    EXPECT_EQ(t->horizontalHeader()->sectionResizeMode(0), QHeaderView::ResizeToContents);
    EXPECT_EQ(t->horizontalHeader()->sectionResizeMode(1), QHeaderView::Stretch);
    EXPECT_EQ(t->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(t->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(t->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_FALSE(t->showGrid());
    // Exactly one child of this type is expected under the table.
    EXPECT_EQ(t->findChildren<sater*>().size(), 1);
}

TEST_F(search_editor_test, rows_show_the_object_and_the_text_with_the_line_in_subprograms)
{
    // The spies are made before set_results, so any signal fired while the rows are filled would
    // be counted; all three must stay at zero.
    QSignalSpy selected(&page, &search_editor::selected);
    QSignalSpy selection(page.table(), &QTableWidget::itemSelectionChanged);
    QSignalSpy current(page.table(), &QTableWidget::currentCellChanged);
    page.set_results(&root, three_hits());
    EXPECT_EQ(page.results_root(), &root);
    ASSERT_EQ(page.table()->rowCount(), 3);
    EXPECT_EQ(cell(0, 0), QString::fromStdString(root.prog.at(0).display_name()));
    EXPECT_EQ(cell(0, 1), QStringLiteral("Line 1:'x = copy'"));
    EXPECT_EQ(cell(1, 1), QStringLiteral("Line 12:'y = copy %2'"));
    EXPECT_EQ(cell(2, 0), QString::fromStdString(root.cpu.display_name()));
    EXPECT_EQ(cell(2, 1), QStringLiteral("'copy'"));
    EXPECT_EQ(selected.count(), 0);
    EXPECT_EQ(selection.count(), 0);
    EXPECT_EQ(current.count(), 0);

    // A new list replaces the old one; an empty one leaves an empty table.
    page.set_results(&root, {search_hit {regulator, "reg", -1}});
    ASSERT_EQ(page.table()->rowCount(), 1);
    EXPECT_EQ(cell(0, 1), QStringLiteral("'reg'"));
    page.set_results(&root, {});
    EXPECT_EQ(page.table()->rowCount(), 0);
    // A key in an empty table has no row to report, so selected stays silent.
    press(Qt::Key_Down);
    EXPECT_EQ(selected.count(), 0);
}

TEST_F(search_editor_test, up_and_down_ask_for_the_neighbour_row_and_leave_the_current_cell)
{
    page.set_results(&root, three_hits());
    QSignalSpy selected(&page, &search_editor::selected);
    // select_row makes the cell in column 0 current, which sets where each key case below starts.
    page.select_row(1);
    EXPECT_EQ(page.table()->currentRow(), 1);
    EXPECT_EQ(page.table()->currentColumn(), 0);

    struct row {
        int current;
        int key;
        int emitted; // -1: nothing emitted, the table handles the key
    };
    // Traced: Down from row 1 emits 2 and Up from row 1 emits 0. Down on the last row 2 and Up on
    // row 0 emit nothing. Home, End and a letter key each emit the current row itself.
    const row rows[] = {
        {1, Qt::Key_Down, 2}, {1, Qt::Key_Up, 0},   {2, Qt::Key_Down, -1}, {0, Qt::Key_Up, -1},
        {1, Qt::Key_Home, 1}, {2, Qt::Key_End, 2}, {0, Qt::Key_C, 0},
    };
    for (const row& r : rows) {
        page.select_row(r.current);
        selected.clear();
        press(r.key);
        if (r.emitted < 0) {
            EXPECT_EQ(selected.count(), 0) << r.current << " " << r.key;
        } else {
            ASSERT_EQ(selected.count(), 1) << r.current << " " << r.key;
            EXPECT_EQ(selected[0][0].toInt(), r.emitted);
            // Keys always report column 0, while a click reports the column clicked.
            EXPECT_EQ(selected[0][1].toInt(), 0);
            // The filter took the key: the table did not move, the receiver will.
            EXPECT_EQ(page.table()->currentRow(), r.current) << r.key;
        }
    }
}

TEST_F(search_editor_test, a_click_on_a_cell_emits_its_row_and_column)
{
    // The click needs a shown and exposed widget so that visualItemRect returns real geometry
    // inside the viewport.
    page.resize(400, 300);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    page.set_results(&root, three_hits());
    QSignalSpy selected(&page, &search_editor::selected);
    const QRect r = page.table()->visualItemRect(page.table()->item(2, 1));
    QTest::mouseClick(page.table()->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected[0][0].toInt(), 2);
    EXPECT_EQ(selected[0][1].toInt(), 1);
}

} // namespace
