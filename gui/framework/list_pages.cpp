/*
 * Row helpers shared by the list pages, working only through QAbstractItemView and the generic row
 * calls of its model. They read and set the current row, commit an open cell editor before a
 * store, enable units_toolbar actions from the row counts, and resize, insert and remove rows.
 */
#include "gui/framework/list_pages.h"

#include "gui/framework/units_toolbar.h"

#include <QAction>
#include <QApplication>
#include <QSignalBlocker>
#include <QSpinBox>

int current_row(const QAbstractItemView& view)
{
    const QModelIndex current = view.currentIndex();
    return current.isValid() ? current.row() : -1;
}

void set_current_row(QAbstractItemView& view, int row)
{
    if (QAbstractItemModel* model = view.model())
        view.setCurrentIndex(model->index(row, 0));
}

void commit_open_editor(QWidget& view)
{
    commit_open_editor(view, QApplication::focusWidget());
}

void commit_open_editor(QWidget& view, QWidget* had)
{
    if (had == nullptr || had == &view)
        return;
    // Taking the focus away from the open editor commits its value. Handing the focus back to had
    // leaves the user where they were.
    view.setFocus();
    had->setFocus();
}

void enable_list_actions(units_toolbar& bar, int rows, std::size_t capacity, int current)
{
    bar.insert_action->setEnabled(rows >= 0 && static_cast<std::size_t>(rows) < capacity);
    bar.remove_action->setEnabled(rows != 0);
    bar.move_up_action->setEnabled(rows > 1 && current != 0);
    // Example: with 5 rows and current row 4 (the last), down is off. With current -1 (no current
    // row), down is also off, while up stays on.
    bar.move_down_action->setEnabled(rows > 1 && current >= 0 && current < rows - 1);
}

bool resize_rows(QAbstractItemModel& model, int new_count, int minimum, int maximum)
{
    const int rows = model.rowCount();
    // Example: 4 rows, new_count 12 and maximum 10 give n = 10. Six rows are inserted at row 4,
    // and the result is true.
    const int n = std::clamp(new_count, minimum, maximum);
    if (n > rows)
        model.insertRows(rows, n - rows);
    else if (n < rows)
        model.removeRows(n, rows - n);
    return n != rows;
}

void show_row_count(QSpinBox& count, units_toolbar& bar, int rows, int minimum, int maximum)
{
    {
        const QSignalBlocker quiet(&count);
        count.setValue(rows);
    }
    bar.insert_action->setEnabled(rows < maximum);
    bar.remove_action->setEnabled(rows > minimum);
}

void insert_at_current_row(QAbstractItemView& view)
{
    if (QAbstractItemModel* m = view.model())
        m->insertRow(std::max(current_row(view), 0));
}

void remove_current_row(QAbstractItemView& view)
{
    const int row = current_row(view);
    if (QAbstractItemModel* m = view.model(); m != nullptr && row >= 0)
        m->removeRow(row);
}
