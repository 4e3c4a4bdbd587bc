// What the list pages share (a table over a list model with a units_toolbar above it): the
// table's current row, the tool bar's states from the row count, the list's capacity and the
// current row, and a move of the current row that the current row follows.
#pragma once

#include <QAbstractItemView>

#include <algorithm>
#include <cstddef>

class QSpinBox;
class QWidget;
class units_toolbar;

// The row of the view's current index; -1 without one.
int current_row(const QAbstractItemView& view);
// Makes the cell of row in column 0 current (none for a row outside the model).
void set_current_row(QAbstractItemView& view, int row);

// An open cell editor hands its value to the model only when it loses the focus: before a store
// the focus goes to view and back to had, the widget that held it (by default the application's
// focus widget). Nothing without such a widget or when view holds the focus itself.
void commit_open_editor(QWidget& view);
void commit_open_editor(QWidget& view, QWidget* had);

// Insert while rows are below capacity; remove while there is a row; up with more than one row
// unless row 0 is current (no current row counts as not row 0); down with more than one row and
// a current row above the last.
void enable_list_actions(units_toolbar& bar, int rows, std::size_t capacity, int current);

// The pages of a list of values with a size box (a table's values, a task's points): the rows
// grow or shrink at the end to new_count kept within minimum and maximum (false when the count
// stays); the size box shows the row count without announcing it, insert is enabled below the
// maximum and remove above the minimum; a row is inserted at the current one (row 0 without
// one) and the current row removed.
bool resize_rows(QAbstractItemModel& model, int new_count, int minimum, int maximum);
void show_row_count(QSpinBox& count, units_toolbar& bar, int rows, int minimum, int maximum);
void insert_at_current_row(QAbstractItemView& view);
void remove_current_row(QAbstractItemView& view);

// Moves the current row up (step -1) or down (step 1) through the model's move_up or move_down;
// the moved row stays current, row 0 and the last row staying where they are. Nothing without a
// current row.
template <class Model>
void move_current_row(QAbstractItemView& view, Model& model, int step)
{
    const int row = current_row(view);
    if (row < 0)
        return;
    if (step < 0) {
        model.move_up(row);
        set_current_row(view, std::max(row - 1, 0));
    } else {
        model.move_down(row);
        set_current_row(view, row + 1 < model.rowCount() ? row + 1 : row);
    }
}
