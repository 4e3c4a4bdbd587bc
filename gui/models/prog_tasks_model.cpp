/*
 * Table models for programmed tasks: the task list, and the points of one task. prog_tasks_model
 * lists each task with its point count and lets the count be typed, clamped to
 * prog_task::max_points. prog_task_model shows each point's own duration, the running total up to
 * it, and its value. It grows or shrinks a task by changing the count and rotating slots inside
 * the task's container, so points beyond the count are kept rather than lost. After every
 * insertion or removal, totals_changed tells the views that the running totals, and a cyclic
 * task's last value, have moved.
 */
#include "gui/models/prog_tasks_model.h"

#include "common/translation.h"
#include "gui/framework/gui_helpers.h"
#include "gui/models/list_edits.h"
#include "zelta7/process/prog_task.h"

#include <algorithm>

QString duration_text(std::int64_t seconds)
{
    // Worked example: 3725 s gives 1 hour and a rest of 125, so the text is 01:02:05; 90000 s
    // gives 25:00:00.
    const std::int64_t hours = seconds / 3600;
    const std::int64_t rest = seconds - hours * 3600;
    return QString::asprintf("%02lld:%02lld:%02lld", static_cast<long long>(hours), static_cast<long long>(rest / 60),
                             static_cast<long long>(rest % 60));
}

// ---- prog_tasks_model -------------------------------------------------------------------

prog_tasks_model::prog_tasks_model(QObject* parent, prog_tasks_list* list) : unit_model(parent, list, true) {}

prog_tasks_list& prog_tasks_model::list() const
{
    // The cast relies on root_ being the prog_tasks_list passed to the constructor.
    return *static_cast<prog_tasks_list*>(root_);
}

int prog_tasks_model::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant prog_tasks_model::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        switch (section) {
        case 0: return to_qstring(tr_utf8("prog_tasks_model", "Name"));
        case 1: return to_qstring(tr_utf8("prog_tasks_model", "Item count"));
        default: break;
        }
    }
    return unit_model::headerData(section, orientation, role);
}

QVariant prog_tasks_model::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole || index.row() >= rowCount())
        return QVariant();
    const prog_task& t = list().at(static_cast<std::size_t>(index.row()));
    switch (index.column()) {
    case 0: return to_qstring(t.display_name());
    // The count is returned as a number, not as text.
    case 1: return t.count();
    default: return QVariant();
    }
}

Qt::ItemFlags prog_tasks_model::flags(const QModelIndex& index) const
{
    // The Name column keeps unit_model's flags; only the count column adds editability.
    Qt::ItemFlags f = unit_model::flags(index);
    if (index.isValid() && index.column() == 1)
        f |= Qt::ItemIsEditable;
    return f;
}

bool prog_tasks_model::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.column() != 1 || role != Qt::EditRole || index.row() >= rowCount())
        return false;
    // Read as unsigned, a negative number is a huge one and so stores 256.
    const std::uint32_t n = static_cast<std::uint32_t>(value.toLongLong());
    list().at(static_cast<std::size_t>(index.row())).set_count(std::min(n, prog_task::max_points));
    emit dataChanged(index, index, { Qt::DisplayRole });
    return true;
}

bool prog_tasks_model::insertRows(int, int count, const QModelIndex&)
{
    // Row is ignored: one task is appended at the end, and only while fewer than max_tasks exist.
    if (count < 1 || rowCount() >= max_tasks)
        return false;
    list_edits::append_distinct(*this, list());
    return true;
}

bool prog_tasks_model::removeRows(int row, int count, const QModelIndex&)
{
    return list_edits::remove_row(*this, list(), row, count);
}

bool prog_tasks_model::move_up(int row)
{
    return list_edits::move_row(*this, list(), row, row - 1);
}

bool prog_tasks_model::move_down(int row)
{
    return list_edits::move_row(*this, list(), row, row + 1);
}

// ---- prog_task_model --------------------------------------------------------------------

prog_task_model::prog_task_model(QObject* parent, prog_task* task) : QAbstractTableModel(parent), task_(task) {}

int prog_task_model::rowCount(const QModelIndex& parent) const
{
    // A null task gives an empty table, and checkIndex in the methods below then rejects every
    // index.
    return parent.isValid() || !task_ ? 0 : static_cast<int>(task_->count());
}

int prog_task_model::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant prog_task_model::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        switch (section) {
        case 0: return to_qstring(tr_utf8("prog_task_model", "Duration"));
        case 1: return to_qstring(tr_utf8("prog_task_model", "Through duration"));
        case 2: return to_qstring(tr_utf8("prog_task_model", "Value"));
        default: break;
        }
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

QVariant prog_task_model::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return QVariant();
    const int row = index.row();
    switch (index.column()) {
    case 0: return duration_text(task_->point(static_cast<std::size_t>(row)).time);
    case 1: {
        // Column 1 sums the durations of rows 0 through row. With durations 0, 30 and 90, row 2
        // shows 00:02:00.
        std::int64_t through = 0;
        for (int i = 0; i <= row; ++i)
            through += task_->point(static_cast<std::size_t>(i)).time;
        return duration_text(through);
    }
    default: {
        // In a cyclic task, the last row shows the first point's value; the value stored in the
        // last point is not shown.
        const bool last_of_cycle = task_->cycle && row == rowCount() - 1;
        const float value = task_->point(last_of_cycle ? 0 : static_cast<std::size_t>(row)).value;
        return list_edits::five_decimals(value);
    }
    }
}

Qt::ItemFlags prog_task_model::flags(const QModelIndex& index) const
{
    // The root takes nothing, as Qt's item models require of it.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return Qt::NoItemFlags;
    // Cells without ItemIsEnabled are shown greyed out. These are the first row's duration and
    // running total, and a cyclic task's last value, which mirrors the first point.
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEditable;
    const bool first_duration = index.row() == 0 && index.column() < 2;
    const bool cycle_value = index.column() == 2 && task_->cycle && index.row() == rowCount() - 1;
    if (!first_duration && !cycle_value)
        f |= Qt::ItemIsEnabled;
    return f;
}

void prog_task_model::totals_changed(int first)
{
    // The running totals behind the change move, and a cyclic task's last value follows its
    // first point, which may be another one now.
    const int last = rowCount() - 1;
    // An empty task has no cells to refresh.
    if (last < 0)
        return;
    // The range runs from the first changed row to the end, in columns 1 and 2. first is clamped
    // to the last row: inserting 2 points at the end of 3 gives 5 rows and first 5, so only row 4
    // is named.
    emit dataChanged(index(std::min(first, last), 1), index(last, 2), { Qt::DisplayRole });
    if (task_->cycle)
        emit dataChanged(index(last, 2), index(last, 2), { Qt::DisplayRole });
}

bool prog_task_model::insertRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || !task_)
        return false;
    const std::uint32_t old = task_->count();
    // rows_that_fit trims count to the room max_points leaves; zero or less means there is no
    // room, or the request is out of range.
    const int n = list_edits::rows_that_fit(row, count, old, prog_task::max_points);
    if (n < 1)
        return false;
    beginInsertRows(QModelIndex(), row, row + n - 1);
    // The count is raised first, so the slots beyond the old count are in use. rotate_in then
    // brings them to row, pushing the points from row onward down.
    task_->set_count(old + static_cast<std::uint32_t>(n));
    list_edits::rotate_in(task_->container().elems, row, old, n);
    endInsertRows();
    // The totals change from the first point after the inserted ones.
    totals_changed(row + n);
    return true;
}

bool prog_task_model::removeRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || !task_)
        return false;
    const std::uint32_t old = task_->count();
    // The 2 passed is the number of points that must remain; rows_to_remove trims count to keep
    // them.
    const int n = list_edits::rows_to_remove(row, count, old, 2);
    if (n < 1)
        return false;
    beginRemoveRows(QModelIndex(), row, row + n - 1);
    // The points are rotated out before the count drops, so they end up in the slots just beyond
    // the new count.
    list_edits::rotate_out(task_->container().elems, row, old, n);
    task_->set_count(old - static_cast<std::uint32_t>(n));
    endRemoveRows();
    // The totals change from the first point that follows the removed ones, now at row.
    totals_changed(row);
    return true;
}
