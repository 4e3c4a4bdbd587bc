/*
 * Table models over the node list, one node's pairs of group references and the panel list.
 * node_list_model and panels_model derive from unit_model and reach their lists through its root_
 * pointer. node_list_model also reads the processor's version record, so its column count follows
 * the processor's modification, and processor_changed resets the views when that changes.
 * node_model edits the node it was given directly, filling cells from typed text or from dropped
 * group data. Row edits in node_list_model go through the list_edits helpers.
 */
#include "gui/models/nodes_model.h"

#include "common/translation.h"
#include "gui/framework/gui_helpers.h"
#include "gui/framework/ip_fields.h"
#include "gui/framework/mime_data.h"
#include "gui/models/list_edits.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/devices/node.h"
#include "zelta7/devices/node_list.h"
#include "zelta7/devices/version.h"
#include "zelta7/panels/panel_list.h"

#include <QMimeData>

#include <optional>

// ---- node_list_model --------------------------------------------------------------------

node_list_model::node_list_model(QObject* parent, node_list* nodes, const version* processor)
    : unit_model(parent, nodes, true), processor_(processor)
{
}

node_list& node_list_model::nodes() const
{
    // The cast relies on root_ being the node_list passed to the constructor.
    return *static_cast<node_list*>(root_);
}

void node_list_model::processor_changed()
{
    // A reset rather than column inserts or removals: columnCount is recomputed from processor_,
    // so the views requery the whole shape.
    begin_reset();
    end_reset();
}

int node_list_model::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    // Three columns only when a processor record exists and its modification is the 801. With a
    // null processor or any other modification, the Interface column (2) is absent.
    return processor_ && processor_->modif.value() == device_code::processor_801 ? 3 : 2;
}

QVariant node_list_model::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        switch (section) {
        case 0: return to_qstring(tr_utf8("node_list_model", "Name"));
        case 1: return to_qstring(tr_utf8("node_list_model", "Address"));
        case 2: return to_qstring(tr_utf8("node_list_model", "Interface"));
        default: break;
        }
    }
    // Other sections and roles, vertical headers included, fall back to unit_model.
    return unit_model::headerData(section, orientation, role);
}

QVariant node_list_model::data(const QModelIndex& index, int role) const
{
    // The row is checked against rowCount here, not just for validity, before at() is used.
    if (!index.isValid() || role != Qt::DisplayRole || index.row() >= rowCount())
        return QVariant();
    const node& n = nodes().at(static_cast<std::size_t>(index.row()));
    switch (index.column()) {
    case 0: return to_qstring(n.display_name());
    case 1: return QString::fromStdString(n.address.to_string());
    case 2: return to_qstring(n.lan.caption());
    default: return QVariant();
    }
}

Qt::ItemFlags node_list_model::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return unit_model::flags(index);
    // Only the Address column is editable; the Name and Interface cells stay read-only.
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (index.column() == 1)
        f |= Qt::ItemIsEditable;
    return f;
}

bool node_list_model::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Only the edit role on column 1 is accepted. Other roles and columns return false, so the
    // view keeps its value.
    if (role != Qt::EditRole || !index.isValid() || index.column() != 1 || index.row() >= rowCount())
        return false;
    // ip_address_of does the normalising. An empty optional means the text is still no IPv4
    // address, and the old address remains.
    const std::optional<boost::asio::ip::address_v4> address = ip_address_of(value.toString());
    if (!address)
        return false;
    nodes().at(static_cast<std::size_t>(index.row())).address = *address;
    // Only the display role is listed, as that is the only role data serves.
    emit dataChanged(index, index, { Qt::DisplayRole });
    return true;
}

bool node_list_model::insertRows(int, int count, const QModelIndex&)
{
    // Row and parent are ignored, and so is any count above one: exactly one default node is
    // appended.
    if (count < 1)
        return false;
    list_edits::append_default(*this, nodes());
    return true;
}

bool node_list_model::removeRows(int row, int count, const QModelIndex&)
{
    return list_edits::remove_row(*this, nodes(), row, count);
}

bool node_list_model::move_up(int row)
{
    // move_row gets the target row as is. Moving row 0 up asks for -1, so the range check is left
    // to move_row.
    return list_edits::move_row(*this, nodes(), row, row - 1);
}

bool node_list_model::move_down(int row)
{
    return list_edits::move_row(*this, nodes(), row, row + 1);
}

// ---- node_model -------------------------------------------------------------------------

node_model::node_model(QObject* parent, node* n) : QAbstractTableModel(parent), node_(n) {}

int node_model::rowCount(const QModelIndex& parent) const
{
    // A null node gives an empty table, so a model built before a node is chosen shows nothing.
    return parent.isValid() || !node_ ? 0 : static_cast<int>(node_->size());
}

int node_model::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant node_model::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        switch (section) {
        case 0: return to_qstring(tr_utf8("node_model", "Own Group"));
        case 1: return to_qstring(tr_utf8("node_model", "External Group"));
        default: break;
        }
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

QVariant node_model::data(const QModelIndex& index, int role) const
{
    // checkIndex with IndexIsValid also checks the row and column against rowCount and
    // columnCount. With a null node there are no rows, so node_ is not dereferenced.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || (role != Qt::DisplayRole && role != Qt::UserRole))
        return QVariant();
    const node_item& item = node_->at(static_cast<std::size_t>(index.row()));
    // The user role returns the same reference text as the display role.
    return to_qstring((index.column() == 0 ? item.own : item.ext).to_text());
}

bool node_model::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return false;
    node_item& item = node_->at(static_cast<std::size_t>(index.row()));
    (index.column() == 0 ? item.own : item.ext) = cnumber::parse(to_std_string(value.toString()));
    // setData accepts any text, since a text that is no reference still stores the unset
    // reference.
    emit dataChanged(index, index, { Qt::DisplayRole, Qt::UserRole });
    return true;
}

Qt::ItemFlags node_model::flags(const QModelIndex& index) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return Qt::NoItemFlags;
    // Every cell is a drop target for group data, as well as taking typed text.
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDropEnabled | Qt::ItemIsEnabled;
}

QStringList node_model::mimeTypes() const
{
    // Only drags carrying one of these four group formats are offered to this model.
    return unit_mime_formats(mime_di_gr | mime_ai_gr | mime_do_gr | mime_ao_gr);
}

bool node_model::dropMimeData(const QMimeData* data, Qt::DropAction action, int, int, const QModelIndex& parent)
{
    // Only copy drops onto a cell are applied, and the dropped text goes through setData like
    // typed text. The drop is reported as accepted in every case, even when nothing changed.
    if (data && action == Qt::CopyAction && parent.isValid())
        setData(index(parent.row(), parent.column()), data->text(), Qt::EditRole);
    return true;
}

bool node_model::insertRows(int, int count, const QModelIndex& parent)
{
    // Row is ignored, and so is any count above one: a single line is appended at the end, and
    // only while fewer than max_items exist.
    if (parent.isValid() || !node_ || count < 1 || rowCount() >= max_items)
        return false;
    const int n = rowCount();
    beginInsertRows(QModelIndex(), n, n);
    node_->push_back(node_item());
    endInsertRows();
    return true;
}

bool node_model::removeRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || !node_ || row < 0 || row >= rowCount() || count < 1)
        return false;
    // Only the line at row is removed, however large count is.
    beginRemoveRows(QModelIndex(), row, row);
    node_->remove(static_cast<std::size_t>(row));
    endRemoveRows();
    return true;
}

// ---- panels_model -----------------------------------------------------------------------

panels_model::panels_model(QObject* parent, panel_list* panels) : unit_model(parent, panels, true) {}

int panels_model::rowCount(const QModelIndex& parent) const
{
    // Child indexes get no rows, keeping the panel list a flat table.
    return parent.isValid() ? 0 : unit_model::rowCount(parent);
}

int panels_model::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant panels_model::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section == 0)
        return to_qstring(tr_utf8("panels_model", "Caption"));
    return unit_model::headerData(section, orientation, role);
}

QVariant panels_model::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole || index.column() != 0)
        return QVariant();
    return to_qstring(unit_at(index)->display_name());
}
