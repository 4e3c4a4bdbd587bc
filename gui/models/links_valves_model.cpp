/*
 * Implements the links page and valves page models on top of named_list_model, which shows one
 * read-only column of each child's display name. Every insert, remove and move goes through
 * list_edits, so each change is a full model reset followed by the expand signal. The row argument
 * of an insertion is ignored, because new objects always go at the end.
 */
#include "gui/models/links_valves_model.h"

#include "common/translation.h"
#include "gui/framework/gui_helpers.h"
#include "gui/models/list_edits.h"
#include "zelta7/process/link_list.h"
#include "zelta7/process/valve.h"

namespace {

// Refuses a count below 1 and refuses a list whose size has reached List::capacity. Otherwise it
// appends exactly one default element, whatever count says; for example, count 3 on a list of 5
// leaves 6 elements.
template <class List>
bool append_within_capacity(unit_model& model, List& list, int count)
{
    if (count < 1 || list.size() >= List::capacity)
        return false;
    list_edits::append_default(model, list);
    return true;
}

} // namespace

// ---- named_list_model -------------------------------------------------------------------

named_list_model::named_list_model(QObject* parent, unit* list) : unit_model(parent, list, true) {}

int named_list_model::columnCount(const QModelIndex& parent) const
{
    // Only the invisible root has a column, so no row ever has children and the list stays flat.
    return parent.isValid() ? 0 : 1;
}

QVariant named_list_model::data(const QModelIndex& index, int role) const
{
    // Rows at or beyond rowCount() return nothing, so child() is only reached with a row inside
    // the list.
    if (!index.isValid() || role != Qt::DisplayRole || index.column() != 0 || index.row() >= rowCount())
        return QVariant();
    return to_qstring(root_->child(static_cast<std::size_t>(index.row())).display_name());
}

Qt::ItemFlags named_list_model::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.column() != 0)
        return Qt::NoItemFlags;
    // The editable flag is never set, which matches setData refusing every write.
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

bool named_list_model::setData(const QModelIndex&, const QVariant&, int)
{
    return false;
}

// ---- links_model ------------------------------------------------------------------------

links_model::links_model(QObject* parent, link_list* links) : named_list_model(parent, links) {}

link_list& links_model::links() const
{
    return *static_cast<link_list*>(root_);
}

QVariant links_model::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return to_qstring(tr_utf8("links_model", "Name"));
    // Other sections, vertical headers and other roles fall back to the base model's header.
    return named_list_model::headerData(section, orientation, role);
}

bool links_model::insertRows(int, int count, const QModelIndex&)
{
    return append_within_capacity(*this, links(), count);
}

bool links_model::removeRows(int row, int count, const QModelIndex&)
{
    return list_edits::remove_row(*this, links(), row, count);
}

bool links_model::move_up(int row)
{
    // On row 0 the neighbour is -1, which move_row rejects, so the call returns false and changes
    // nothing.
    return list_edits::move_row(*this, links(), row, row - 1);
}

bool links_model::move_down(int row)
{
    return list_edits::move_row(*this, links(), row, row + 1);
}

// ---- valves_model -----------------------------------------------------------------------

valves_model::valves_model(QObject* parent, valve_list* valves) : named_list_model(parent, valves) {}

valve_list& valves_model::valves() const
{
    return *static_cast<valve_list*>(root_);
}

QVariant valves_model::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return to_qstring(tr_utf8("valves_model", "Name"));
    return named_list_model::headerData(section, orientation, role);
}

bool valves_model::insertRows(int, int count, const QModelIndex&)
{
    return append_within_capacity(*this, valves(), count);
}

bool valves_model::removeRows(int row, int count, const QModelIndex&)
{
    return list_edits::remove_row(*this, valves(), row, count);
}

bool valves_model::move_up(int row)
{
    return list_edits::move_row(*this, valves(), row, row - 1);
}

bool valves_model::move_down(int row)
{
    return list_edits::move_row(*this, valves(), row, row + 1);
}
