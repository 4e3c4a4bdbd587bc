/*
 * Shows a panel's statistics items as a two-column table, channel then kind of statistic, and
 * edits that list in place. Drops set an item's channel, insertRows appends, removeRows takes one
 * item, and move_up and move_down swap neighbours by removing one item and reinserting it. Each
 * change is wrapped in the matching begin/end calls or a dataChanged signal so that views stay in
 * step. Display text prefers the channel's name from the configuration root, while UserRole
 * carries the raw reference text or the kind's value.
 */
#include "gui/models/statistica_model.h"

#include "common/translation.h"
#include "gui/framework/gui_helpers.h"
#include "gui/framework/mime_data.h"
#include "zelta7/channels/channel.h"
#include "zelta7/panels/statistica.h"
#include "zelta7/zelta7.h"

statistica_model::statistica_model(QObject* parent, statistica* stat) : QAbstractTableModel(parent), stat_(stat) {}

int statistica_model::rowCount(const QModelIndex& parent) const
{
    // No statistics object means an empty table, and the list is flat, so a valid parent has no
    // children.
    return parent.isValid() || !stat_ ? 0 : static_cast<int>(stat_->size());
}

int statistica_model::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant statistica_model::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        switch (section) {
        case 0: return to_qstring(tr_utf8("statistica_model", "Channel"));
        case 1: return to_qstring(tr_utf8("statistica_model", "Stat type"));
        default: break;
        }
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

QVariant statistica_model::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return QVariant();
    // Column 0 shows the channel's name when the configuration knows the reference, and otherwise
    // the reference text itself, so an unknown channel still shows what is stored.
    const stat_item& item = stat_->at(static_cast<std::size_t>(index.row()));
    if (role == Qt::DisplayRole) {
        if (index.column() == 1)
            return to_qstring(item.type.caption());
        const zelta7* root = stat_->root();
        if (const channel* c = root ? root->chans.find_channel(item.chan) : nullptr)
            return to_qstring(c->display_name());
        return to_qstring(item.chan.to_text());
    }
    // UserRole gives the reference text for column 0 and the kind's stored value for column 1.
    if (role == Qt::UserRole)
        return index.column() == 0 ? QVariant(to_qstring(item.chan.to_text())) : QVariant(item.type.value());
    return QVariant();
}

Qt::ItemFlags statistica_model::flags(const QModelIndex& index) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
    // Only the Channel cell accepts drops; the kind changes only through editing.
    if (index.column() == 0)
        f |= Qt::ItemIsDropEnabled;
    return f;
}

QStringList statistica_model::mimeTypes() const
{
    return unit_mime_formats(mime_ai | mime_ao);
}

bool statistica_model::dropMimeData(const QMimeData* data, Qt::DropAction action, int, int, const QModelIndex& parent)
{
    // Only a copy onto an existing cell in column 0 is taken. The row and column arguments are
    // ignored, so a drop between rows does nothing.
    if (!data || action != Qt::CopyAction || !parent.isValid() || parent.column() != 0 || parent.row() >= rowCount())
        return false;
    // The program's own drag carries its reference; anything else is read from its text.
    const auto* own = qobject_cast<const unit_mime_data*>(data);
    const cnumber ref = own ? own->ref() : cnumber::parse(to_std_string(data->text()));
    // The panel computes statistics of analog channels only; it drops any other item.
    if (!ref.is_channel() || !(ref.is_ai() || ref.is_ao()))
        return false;
    // Only the Channel cell changes, so dataChanged covers that one cell and both roles it feeds.
    stat_->at(static_cast<std::size_t>(parent.row())).chan = ref;
    const QModelIndex cell = index(parent.row(), 0);
    emit dataChanged(cell, cell, { Qt::DisplayRole, Qt::UserRole });
    return true;
}

bool statistica_model::insertRows(int, int count, const QModelIndex& parent)
{
    if (parent.isValid() || !stat_ || count < 1 || stat_->size() >= statistica::capacity)
        return false;
    // The new item always goes at the end, and only one per call even when count is larger.
    const int row = rowCount();
    beginInsertRows(QModelIndex(), row, row);
    stat_->push_back(stat_item());
    endInsertRows();
    return true;
}

bool statistica_model::removeRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || !stat_ || row < 0 || row >= rowCount() || count < 1)
        return false;
    // Only the one item at row goes, even when count is larger.
    beginRemoveRows(QModelIndex(), row, row);
    stat_->remove(static_cast<std::size_t>(row));
    endRemoveRows();
    return true;
}

void statistica_model::reinsert(int row, const stat_item& item)
{
    beginInsertRows(QModelIndex(), row, row);
    stat_->insert(static_cast<std::size_t>(row), item);
    endInsertRows();
}

bool statistica_model::move_up(int row, const QModelIndex& parent)
{
    if (parent.isValid() || row < 1 || row >= rowCount())
        return false;
    // Swaps rows row - 1 and row by taking out the upper neighbour and reinserting it at row. With
    // A,B,C and row 2, B is copied, the list becomes A,C, and then A,C,B.
    const stat_item moved = stat_->at(static_cast<std::size_t>(row - 1));
    removeRow(row - 1);
    reinsert(row, moved);
    return true;
}

bool statistica_model::move_down(int row, const QModelIndex& parent)
{
    if (parent.isValid() || row < 0 || row >= rowCount() - 1)
        return false;
    // With A,B,C and row 0, B is copied and removed, leaving A,C, and is then reinserted at 0 to
    // give B,A,C, so the item at row moves down one.
    const stat_item moved = stat_->at(static_cast<std::size_t>(row + 1));
    removeRow(row + 1);
    reinsert(row, moved);
    return true;
}
