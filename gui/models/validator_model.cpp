/*
 * Shows a validator's messages as a three-column table, read straight from the store with one row
 * per message.
 */
#include "gui/models/validator_model.h"

#include "common/translation.h"
#include "common/validator.h"
#include "gui/framework/gui_helpers.h"

validator_model::validator_model(QObject* parent, validator* store) : QAbstractTableModel(parent), store_(store) {}

int validator_model::rowCount(const QModelIndex& parent) const
{
    // No store means an empty table.
    if (parent.isValid() || !store_)
        return 0;
    return static_cast<int>(store_->size());
}

int validator_model::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant validator_model::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        switch (section) {
        case 0: return to_qstring(tr_utf8("validator_model", "Type"));
        case 1: return to_qstring(tr_utf8("validator_model", "Source"));
        case 2: return to_qstring(tr_utf8("validator_model", "Description"));
        default: break;
        }
    }
    // Vertical headers and other roles come from the Qt default.
    return QAbstractItemModel::headerData(section, orientation, role);
}

QVariant validator_model::data(const QModelIndex& index, int role) const
{
    // Only display text is given; every other role is empty.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount())
        return QVariant();
    const validator_message& m = store_->messages[static_cast<std::size_t>(index.row())];
    switch (index.column()) {
    // The kind is given as its integer value, so any text or icon for it is left to the view.
    case 0: return static_cast<int>(m.kind);
    case 1: return to_qstring(m.source);
    case 2: return to_qstring(m.text);
    default: return QVariant();
    }
}
