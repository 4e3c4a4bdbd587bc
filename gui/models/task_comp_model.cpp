/*
 * Shows a regulator's task sources as one editable column of references. Edits and drops both go
 * through setData, which parses reference text. The display prefers a channel's name from the
 * configuration root and falls back to the reference's display text. Rows are appended at the end
 * up to the list's capacity and removed one at a time, each inside the matching begin/end calls.
 */
#include "gui/models/task_comp_model.h"

#include "common/translation.h"
#include "gui/framework/gui_helpers.h"
#include "gui/framework/mime_data.h"
#include "zelta7/channels/channel.h"
#include "zelta7/process/task_comp.h"
#include "zelta7/zelta7.h"

#include <QMimeData>

task_comp_model::task_comp_model(QObject* parent, task_comp_list* list, zelta7* root)
    : QAbstractTableModel(parent), list_(list), root_(root)
{
}

int task_comp_model::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !list_ ? 0 : static_cast<int>(list_->size());
}

int task_comp_model::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant task_comp_model::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section == 0)
        return to_qstring(tr_utf8("task_comp_model", "Task"));
    return QAbstractTableModel::headerData(section, orientation, role);
}

QVariant task_comp_model::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return QVariant();
    // Only the display role and UserRole answer. UserRole holds the reference's plain text, and
    // the display role holds the readable name.
    if (role != Qt::DisplayRole && role != Qt::UserRole)
        return QVariant();
    if (index.column() != 0)
        return QString();
    const cnumber& ref = list_->at(static_cast<std::size_t>(index.row())).cnum;
    if (role == Qt::UserRole)
        return to_qstring(ref.to_text());
    if (const channel* c = root_ ? root_->chans.find_channel(ref) : nullptr)
        return to_qstring(c->display_name());
    // A reference without a matching channel, or any reference when there is no root, shows its
    // own display text.
    return to_qstring(ref.to_display_text());
}

Qt::ItemFlags task_comp_model::flags(const QModelIndex& index) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled | Qt::ItemIsDropEnabled;
}

bool task_comp_model::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || index.column() != 0 || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return false;
    // Any text is parsed into a reference. dataChanged names both roles because the name and the
    // raw text both follow from it.
    list_->at(static_cast<std::size_t>(index.row())).cnum = cnumber::parse(to_std_string(value.toString()));
    emit dataChanged(index, index, { Qt::DisplayRole, Qt::UserRole });
    return true;
}

QStringList task_comp_model::mimeTypes() const
{
    return unit_mime_formats(mime_ai | mime_ao | mime_task);
}

bool task_comp_model::dropMimeData(const QMimeData* data, Qt::DropAction action, int, int, const QModelIndex& parent)
{
    // A drop is handled as if the dropped text were typed into the target cell, so even the
    // program's own drag is read only through its text.
    if (data && action == Qt::CopyAction && parent.isValid())
        setData(index(parent.row(), parent.column()), data->text(), Qt::EditRole);
    return true;
}

bool task_comp_model::insertRows(int, int count, const QModelIndex& parent)
{
    if (parent.isValid() || !list_ || count < 1 || list_->size() >= task_comp_list::capacity)
        return false;
    // Only one item is added per call, even when count is above 1.
    const int row = rowCount();
    beginInsertRows(QModelIndex(), row, row);
    list_->push_back(task_comp_item());
    endInsertRows();
    return true;
}

bool task_comp_model::removeRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || !list_ || row < 0 || row >= rowCount() || count < 1)
        return false;
    // Only the item at row is removed, even when count is larger.
    beginRemoveRows(QModelIndex(), row, row);
    list_->remove(static_cast<std::size_t>(row));
    endRemoveRows();
    return true;
}
