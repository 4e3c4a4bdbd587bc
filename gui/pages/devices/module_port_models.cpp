/*
 * Backs each port table with a fixed number of group names in one column. The base model serves
 * rows, display text and edits from one vector of std::string, and each port model only fixes its
 * row count and its column header. Text passes through to_qstring on the way out and to_std_string
 * on the way back.
 */
#include "gui/pages/devices/module_port_models.h"

#include "common/translation.h"
#include "gui/framework/gui_helpers.h"

// names_(rows) starts with that many empty names, so the table shows its full length before
// set_names fills it.
port_groups_model::port_groups_model(QObject* parent, std::size_t rows)
    : QAbstractTableModel(parent), names_(rows)
{
}

int port_groups_model::rowCount(const QModelIndex& parent) const
{
    // A table model is flat: only the invisible root has rows or columns.
    return parent.isValid() ? 0 : static_cast<int>(names_.size());
}

int port_groups_model::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant port_groups_model::data(const QModelIndex& index, int role) const
{
    // Rows past the vector, other columns and every role but display give an empty QVariant.
    if (!index.isValid() || index.row() >= rowCount() || index.column() != 0 || role != Qt::DisplayRole)
        return QVariant();
    return to_qstring(names_[static_cast<std::size_t>(index.row())]);
}

bool port_groups_model::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() != 0
        || (role != Qt::DisplayRole && role != Qt::EditRole))
        return false;
    // The row is inside names_ here, because it was checked against rowCount above.
    names_[static_cast<std::size_t>(index.row())] = to_std_string(value.toString());
    // The table repaints the cell at once, not only when it is next scrolled or resized.
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags port_groups_model::flags(const QModelIndex&) const
{
    // Every cell is editable whatever its index, so the group delegate can open on any row.
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
}

// Eight rows, where the qx320 and qx410 models take sixteen.
qx310_module_model::qx310_module_model(QObject* parent) : port_groups_model(parent, 8) {}

QVariant qx310_module_model::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        if (section == 0)
            return to_qstring(tr_utf8("qx310_module_model", "Port1"));
        if (section == 1)
            return to_qstring(tr_utf8("qx310_module_model", "Port2"));
    }
    // Any other section, orientation or role falls back to the base header.
    return QAbstractTableModel::headerData(section, orientation, role);
}

qx320_module_model::qx320_module_model(QObject* parent) : port_groups_model(parent, 16) {}

QVariant qx320_module_model::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section == 0)
        return to_qstring(tr_utf8("qx320_module_model", "Port"));
    return QAbstractTableModel::headerData(section, orientation, role);
}

qx410_module_model::qx410_module_model(QObject* parent) : port_groups_model(parent, 16) {}

QVariant qx410_module_model::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section == 0)
        return to_qstring(tr_utf8("qx410_module_model", "Port settings"));
    return QAbstractTableModel::headerData(section, orientation, role);
}
