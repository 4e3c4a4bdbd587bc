#include "gui/framework/list_pages.h"

#include "gui/framework/units_toolbar.h"

#include <QAction>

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

void enable_list_actions(units_toolbar& bar, int rows, std::size_t capacity, int current)
{
    bar.insert_action->setEnabled(rows >= 0 && static_cast<std::size_t>(rows) < capacity);
    bar.remove_action->setEnabled(rows != 0);
    bar.move_up_action->setEnabled(rows > 1 && current != 0);
    bar.move_down_action->setEnabled(rows > 1 && current >= 0 && current < rows - 1);
}
