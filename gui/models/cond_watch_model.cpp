/*
 * Shows and edits the conditions list of a break_point as a flat table, turning each stored
 * numeric code into its caption through the enumeration tables from break_point.h. Reading goes
 * through data: the display role shows captions, and it shows the right operand as a time or a
 * state caption depending on the left operand's kind, while the user role hands back the raw
 * codes. Writing goes through setData, which maps codes back through the same tables, so an
 * unknown code is stored as the table's first row. flags and the texts of both operands read the
 * same ltype and rtype, so editing one cell changes how the others show.
 */
#include "gui/models/cond_watch_model.h"

#include "common/translation.h"
#include "gui/framework/gui_helpers.h"
#include "zelta7/debugger/break_point.h"

#include <QTime>

#include <cstdint>

namespace {

using operand = dbg_cond_operand_type_definition;

// The row of value in E's table, or the first row. Cells are painted all the time, and the
// enumeration's own constructor logs every miss, so the fallback is taken here without it.
template <class E>
const tagged_enum_row& cond_model_row(std::uint32_t value)
{
    // This is a linear search over the table's rows. On a miss the first row is returned, so E's
    // table must hold at least one row, and an unknown code shows as the first caption.
    const auto& rows = E::definitions();
    for (const auto& r : rows)
        if (r.value == value)
            return r;
    return rows.front();
}

template <class E>
QString cond_model_caption(std::uint32_t value)
{
    return to_qstring(cond_model_row<E>(value).caption);
}

// A text that is no decimal integer counts as 0.
int cond_model_integer(const std::string& text)
{
    // toInt with base 10 rejects text such as "12a" or an empty string, and both give 0.
    bool ok = false;
    const int v = to_qstring(text).toInt(&ok, 10);
    return ok ? v : 0;
}

QString right_shown(const dbg_condition& c)
{
    // For a Time condition the right text holds seconds since midnight: "3725" gives 1 h, 2 min
    // and 5 s and shows as 01:02:05.
    if (c.ltype == operand::time) {
        bool ok = false;
        const int s = to_qstring(c.right).toInt(&ok, 10);
        // Past a day, or below zero, the time of day is invalid and shows nothing.
        return ok ? QTime(s / 3600, (s % 3600) / 60, s % 60).toString(QStringLiteral("hh:mm:ss")) : QString();
    }
    // The other kinds store a state code as decimal text. It is turned into a caption only in the
    // three cases below, and a non-number becomes code 0, which is looked up like any other code.
    const auto state = static_cast<std::uint32_t>(cond_model_integer(c.right));
    if (c.ltype == operand::chan && c.rtype == operand::state)
        return cond_model_caption<dbg_chan_state>(state);
    if (c.ltype == operand::block && c.rtype == operand::state)
        return cond_model_caption<dbg_block_state>(state);
    // A stage is always compared by its state, so rtype is not checked here.
    if (c.ltype == operand::cycle_stage)
        return cond_model_caption<dbg_stage_state>(state);
    // Any other combination shows the stored text unchanged.
    return to_qstring(c.right);
}

// The stored text of a state chosen for the right operand: the value of its table's row.
template <class E>
std::string state_text(const QVariant& value)
{
    // An unknown code maps to the first row, so the stored text is always a code that exists in
    // E's table.
    return std::to_string(cond_model_row<E>(value.toUInt()).value);
}

} // namespace

cond_watch_model::cond_watch_model(QObject* parent, break_point* point) : QAbstractItemModel(parent), point_(point) {}

QModelIndex cond_watch_model::index(int row, int column, const QModelIndex& parent) const
{
    // Indexes carry no internal pointer: the model is flat, and parent always returns the invalid
    // root.
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex cond_watch_model::parent(const QModelIndex&) const { return QModelIndex(); }

int cond_watch_model::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(point_->conds.size());
}

int cond_watch_model::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : column_count; }

QVariant cond_watch_model::data(const QModelIndex& index, int role) const
{
    // The row is checked against the list before conds is indexed directly below.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= column_count)
        return QVariant();
    const dbg_condition& c = point_->conds[static_cast<std::size_t>(index.row())];
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case type1_column: return cond_model_caption<dbg_cond_operand_type>(c.ltype);
        case operand1_column: return to_qstring(c.left);
        case operator_column: return cond_model_caption<dbg_cond_operator>(c.op);
        case type2_column:
            // For a Stage condition the shown property is State whatever rtype holds, which
            // matches the value setData forces.
            return cond_model_caption<dbg_cond_operand_type>(c.ltype == operand::cycle_stage ? operand::state : c.rtype);
        case operand2_column: return right_shown(c);
        default: return QVariant();
        }
    }
    if (role == Qt::UserRole) {
        switch (index.column()) {
        // The user role returns the raw codes that the dialog's editors start from; the object
        // column has no user value.
        case type1_column: return c.ltype;
        case operator_column: return c.op;
        case type2_column: return c.rtype;
        case operand2_column: return to_qstring(c.right);
        default: return QVariant();
        }
    }
    return QVariant();
}

bool cond_watch_model::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= column_count)
        return false;
    dbg_condition& c = point_->conds[static_cast<std::size_t>(index.row())];
    bool changed = true;
    if (role == Qt::EditRole) {
        switch (index.column()) {
        // Codes pass through the table lookup, so an unknown code from an editor is stored as the
        // first row's value.
        case type1_column: c.ltype = cond_model_row<dbg_cond_operand_type>(value.toUInt()).value; break;
        case operand1_column: c.left = to_std_string(value.toString()); break;
        case operator_column: c.op = cond_model_row<dbg_cond_operator>(value.toUInt()).value; break;
        case type2_column:
            // A stage is compared by its state only.
            c.rtype = c.ltype == operand::cycle_stage ? static_cast<std::uint32_t>(operand::state)
                                                      : cond_model_row<dbg_cond_operand_type>(value.toUInt()).value;
            break;
        case operand2_column:
            // The right operand is read as a state code for the same three kinds that right_shown
            // turns into captions; any other kind stores the editor's text as it is.
            if (c.ltype == operand::chan && c.rtype == operand::state)
                c.right = state_text<dbg_chan_state>(value);
            else if (c.ltype == operand::block && c.rtype == operand::state)
                c.right = state_text<dbg_block_state>(value);
            else if (c.ltype == operand::cycle_stage)
                c.right = state_text<dbg_stage_state>(value);
            else
                c.right = to_std_string(value.toString());
            break;
        default: changed = false; break;
        }
    } else if (role == Qt::UserRole && index.column() == operand2_column) {
        c.right = to_std_string(value.toString());
    } else {
        changed = false;
    }
    // The row as a whole: its kind decides the other cells' texts and flags.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), column_count - 1));
    return changed;
}

QVariant cond_watch_model::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    // Rows are numbered from 1 in the vertical header.
    if (orientation == Qt::Vertical)
        return section + 1;
    switch (section) {
    case type1_column: return to_qstring(tr_utf8("cond_watch_model", "Type1"));
    case operand1_column: return to_qstring(tr_utf8("cond_watch_model", "Operand1"));
    case operator_column: return to_qstring(tr_utf8("cond_watch_model", "Operator"));
    case type2_column: return to_qstring(tr_utf8("cond_watch_model", "Type2"));
    case operand2_column: return to_qstring(tr_utf8("cond_watch_model", "Operandd2"));
    default: return QVariant();
    }
}

Qt::ItemFlags cond_watch_model::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= column_count)
        return Qt::NoItemFlags;
    const dbg_condition& c = point_->conds[static_cast<std::size_t>(index.row())];
    const Qt::ItemFlags shown = Qt::ItemIsSelectable | Qt::ItemIsEditable;
    if (index.column() == operand1_column && c.ltype == operand::time)
        return shown;
    if (index.column() == type2_column && (c.ltype == operand::time || c.ltype == operand::cycle_stage))
        return shown;
    return shown | Qt::ItemIsEnabled;
}

bool cond_watch_model::insertRows(int, int count, const QModelIndex& parent)
{
    // row is ignored: the new condition always goes at the end, and a full list refuses it.
    if (count < 1 || parent.isValid() || point_->conds.full())
        return false;
    const int row = rowCount();
    beginInsertRows(QModelIndex(), row, row);
    point_->conds.push_back(dbg_condition());
    endInsertRows();
    return true;
}

bool cond_watch_model::removeRows(int row, int count, const QModelIndex& parent)
{
    if (count < 1 || parent.isValid() || row < 0 || row >= rowCount())
        return false;
    // Only the single condition at row is removed, and only that row is announced.
    beginRemoveRows(QModelIndex(), row, row);
    point_->conds.erase(point_->conds.begin() + row);
    endRemoveRows();
    return true;
}
