/*
 * Two models for value tables. tables_model lists the configuration's tables with their editable
 * value counts, is bounded by how many tables the processor takes, and leaves appends, removals
 * and moves to list_edits helpers. table_model shows one table's values in a single editable
 * column. It grows or shrinks the table by changing its count and rotating values within its
 * container, so removed values move past the count instead of being erased.
 */
#include "gui/models/tables_model.h"

#include "common/translation.h"
#include "gui/framework/gui_helpers.h"
#include "gui/models/list_edits.h"
#include "zelta7/devices/version.h"
#include "zelta7/process/table.h"

// ---- tables_model -----------------------------------------------------------------------

tables_model::tables_model(QObject* parent, table_list* list, const version* processor)
    : unit_model(parent, list, true), processor_(processor)
{
}

table_list& tables_model::list() const
{
    return *static_cast<table_list*>(root_);
}

int tables_model::max_tables() const
{
    // Without a processor record, the limit is taken for letter 'A'.
    const char letter = processor_ ? static_cast<char>(processor_->modpo) : 'A';
    return static_cast<int>(max_user_tables(letter));
}

int tables_model::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant tables_model::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        switch (section) {
        case 0: return to_qstring(tr_utf8("tables_model", "Name"));
        case 1: return to_qstring(tr_utf8("tables_model", "Item count"));
        default: break;
        }
    }
    return unit_model::headerData(section, orientation, role);
}

QVariant tables_model::data(const QModelIndex& index, int role) const
{
    // Only display text is given. The rows come from the unit_model base, and a row at or past
    // that count gives nothing.
    if (!index.isValid() || role != Qt::DisplayRole || index.row() >= rowCount())
        return QVariant();
    const table& t = list().at(static_cast<std::size_t>(index.row()));
    switch (index.column()) {
    case 0: return to_qstring(t.display_name());
    case 1: return t.count();
    default: return QVariant();
    }
}

Qt::ItemFlags tables_model::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = unit_model::flags(index);
    // Only the item count is editable; the name keeps the base flags.
    if (index.isValid() && index.column() == 1)
        f |= Qt::ItemIsEditable;
    return f;
}

bool tables_model::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.column() != 1 || role != Qt::EditRole || index.row() >= rowCount())
        return false;
    bool ok = false;
    const int n = value.toInt(&ok);
    table& t = list().at(static_cast<std::size_t>(index.row()));
    // The table keeps at least one value, so 0 stores 1.
    t.set_count(ok && n >= 0 && n <= static_cast<int>(table::max_values) ? static_cast<std::uint32_t>(n)
                                                                           : table::max_values);
    emit dataChanged(index, index, { Qt::DisplayRole });
    return true;
}

bool tables_model::insertRows(int, int count, const QModelIndex&)
{
    // The row is ignored, and each call appends one table through list_edits::append_distinct.
    // Nothing is appended once the list holds max_tables.
    if (count < 1 || rowCount() >= max_tables())
        return false;
    list_edits::append_distinct(*this, list());
    return true;
}

bool tables_model::removeRows(int row, int count, const QModelIndex&)
{
    return list_edits::remove_row(*this, list(), row, count);
}

bool tables_model::move_up(int row)
{
    return list_edits::move_row(*this, list(), row, row - 1);
}

bool tables_model::move_down(int row)
{
    return list_edits::move_row(*this, list(), row, row + 1);
}

// ---- table_model ------------------------------------------------------------------------

table_model::table_model(QObject* parent, table* t) : QAbstractTableModel(parent), table_(t) {}

int table_model::rowCount(const QModelIndex& parent) const
{
    // The table's current count is the row count, and values beyond it stay hidden.
    return parent.isValid() || !table_ ? 0 : static_cast<int>(table_->count());
}

int table_model::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant table_model::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section == 0)
        return to_qstring(tr_utf8("table_model", "Value"));
    return QAbstractTableModel::headerData(section, orientation, role);
}

QVariant table_model::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return QVariant();
    return list_edits::five_decimals(table_->value(static_cast<std::size_t>(index.row())));
}

Qt::ItemFlags table_model::flags(const QModelIndex& index) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
}

bool table_model::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return false;
    // A text that is no number gives 0 through QVariant::toFloat and is stored as 0.
    table_->set_value(static_cast<std::size_t>(index.row()), value.toFloat());
    emit dataChanged(index, index, { Qt::DisplayRole });
    return true;
}

bool table_model::insertRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || !table_)
        return false;
    const std::uint32_t old = table_->count();
    // rows_that_fit cuts count to what the table can still take. The insert signal is sized by n
    // rather than count, so the view is told of exactly the rows added.
    const int n = list_edits::rows_that_fit(row, count, old, table::max_values);
    if (n < 1)
        return false;
    beginInsertRows(QModelIndex(), row, row + n - 1);
    // The count grows first so that the new slots lie inside the table. Then rotate_in moves the
    // values from row on down by n, bringing the slots from just past the old count up to row.
    table_->set_count(old + static_cast<std::uint32_t>(n));
    list_edits::rotate_in(table_->container().elems, row, old, n);
    endInsertRows();
    return true;
}

bool table_model::removeRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || !table_)
        return false;
    const std::uint32_t old = table_->count();
    // rows_to_remove limits the removal so that at least one value stays, as the final 1 asks.
    const int n = list_edits::rows_to_remove(row, count, old, 1);
    if (n < 1)
        return false;
    beginRemoveRows(QModelIndex(), row, row + n - 1);
    // The values at row are rotated behind the old count before the count shrinks, so they end
    // just past the new count instead of being dropped.
    list_edits::rotate_out(table_->container().elems, row, old, n);
    table_->set_count(old - static_cast<std::uint32_t>(n));
    endRemoveRows();
    return true;
}
