/*
 * Table models for the program page: the program's subprograms, and the members of one group
 * subprogram. A group calls a subprogram by the name hash of its caption, stored as the first
 * argument of each member block. call_hash reads that hash back, and find_subprogram_by_hash
 * resolves it, so captions must stay distinct under name_hash; make_caption_distinct enforces that
 * for new subprograms. Structural edits reset the model, then emit expand with the root.
 * Subprograms a group calls are greyed out and disabled in the program list. Group members are set
 * by typing a subprogram's position, or by dropping one dragged from the same program.
 */
#include "gui/models/program_model.h"

#include "common/translation.h"
#include "gui/framework/gui_helpers.h"
#include "gui/framework/mime_data.h"
#include "gui/models/list_edits.h"
#include "zelta7/program/block.h"
#include "zelta7/program/name_hash.h"
#include "zelta7/program/program.h"
#include "zelta7/program/subprogram.h"

#include <QColor>
#include <QIcon>

#include <cmath>
#include <cstddef>

namespace {

// The hash a group row calls: the low 32 bits of its first argument truncated toward zero.
// A row without a numeric first argument, or with one no 64-bit integer holds, calls none.
bool call_hash(const block& b, std::uint32_t& hash)
{
    // A block with no arguments, or with a non-numeric first one, calls nothing.
    if (b.args.size() == 0 || !b.args[0].is_number())
        return false;
    const float value = b.args[0].number();
    // Converting NaN, infinity or a float outside the int64 range is undefined, hence the bound
    // just below 2^63.
    if (!std::isfinite(value) || std::fabs(value) >= 9.2e18f)
        return false;
    // The value goes through int64 first, so negative values wrap into the low 32 bits: -1.0 gives
    // 0xFFFFFFFF.
    hash = static_cast<std::uint32_t>(static_cast<std::int64_t>(value));
    return true;
}

// Appends "_2" to the caption of subprogram `pos` for every other caption that shares its
// name hash, pass after pass, until none does: subprograms are found by that hash.
void make_caption_distinct(program& p, std::size_t pos)
{
    subprogram& s = p.at(pos);
    // Each pass that finds a clash lengthens the caption; a run of clashes this long could
    // only come from a list built to collide.
    for (int pass = 0; pass < 1000; ++pass) {
        bool clash = false;
        // Each clash appends one suffix, so two other captions sharing the hash add two suffixes
        // in one pass. Example: inserting "A" beside an existing "A" gives "A_2", and the next
        // pass rechecks "A_2" against every caption.
        for (std::size_t i = 0; i < p.size(); ++i) {
            if (i == pos)
                continue;
            if (name_hash(p.at(i).caption()) == name_hash(s.caption())) {
                s.set_caption(s.caption() + "_2");
                clash = true;
            }
        }
        if (!clash)
            return;
    }
}

} // namespace

// ---- program_model ----------------------------------------------------------------------

program_model::program_model(QObject* parent, program* root) : unit_model(parent, root, true) {}

program& program_model::prog() const
{
    // The cast relies on root_ being the program passed to the constructor.
    return static_cast<program&>(*root_);
}

bool program_model::referenced_by_group(const program& p, const subprogram& s)
{
    // A subprogram counts as referenced when some group member block calls the hash of its
    // caption.
    return p.group_member_block(name_hash(s.caption())) != nullptr;
}

int program_model::rowCount(const QModelIndex& parent) const
{
    // A table: subprograms have no rows here, whatever blocks they hold.
    return parent.isValid() ? 0 : static_cast<int>(prog().size());
}

int program_model::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant program_model::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        if (section == 0)
            return to_qstring(tr_utf8("program_model", "Caption"));
        if (section == 1)
            return to_qstring(tr_utf8("program_model", "Block count"));
    }
    return unit_model::headerData(section, orientation, role);
}

QVariant program_model::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return QVariant();
    const program& p = prog();
    const subprogram& s = p.at(static_cast<std::size_t>(index.row()));
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == 0)
            return to_qstring(s.caption());
        // Column 1 shows the number of blocks the subprogram holds.
        return static_cast<unsigned>(s.size());
    case Qt::DecorationRole:
        // The group icon appears only in the caption column of group subprograms.
        if (index.column() == 0 && s.type.value() == SUBPROGRAM_GROUP)
            return QIcon(QStringLiteral(":/images/group.png"));
        return QVariant();
    case Qt::ForegroundRole:
        // Only usual subprograms are greyed out here. flags disables a referenced subprogram of
        // either type.
        if (s.type.value() == SUBPROGRAM_USUAL && referenced_by_group(p, s))
            return QColor(Qt::lightGray);
        return QVariant();
    default:
        return QVariant();
    }
}

Qt::ItemFlags program_model::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return Qt::NoItemFlags;
    // A subprogram a group calls is run through the group and cannot be picked on its own.
    const subprogram& s = prog().at(static_cast<std::size_t>(index.row()));
    if (referenced_by_group(prog(), s))
        return Qt::ItemIsSelectable;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

bool program_model::insertRows(int row, int count, const QModelIndex& parent)
{
    program& p = prog();
    // row may equal the size, which appends. count only has to be positive: a single subprogram is
    // inserted.
    if (count <= 0 || parent.isValid() || row < 0 || row > static_cast<int>(p.size()))
        return false;
    // The insertion and the caption change happen inside one reset, so the views only see the
    // final caption.
    begin_reset();
    const std::size_t pos = static_cast<std::size_t>(row);
    // Linking names a subprogram without a caption after its position.
    if (pos < p.size())
        p.insert(pos, subprogram());
    else
        p.push_back(subprogram());
    make_caption_distinct(p, pos);
    end_reset();
    // expand is emitted after end_reset, so it comes once the reset has completed.
    emit expand(*root_);
    return true;
}

bool program_model::removeRows(int row, int count, const QModelIndex& parent)
{
    program& p = prog();
    if (count < 1 || parent.isValid() || row < 0 || row >= static_cast<int>(p.size()))
        return false;
    begin_reset();
    // Only one subprogram is removed, whatever count says; group members that called it keep its
    // hash in their argument.
    p.remove(static_cast<std::size_t>(row));
    end_reset();
    emit expand(*root_);
    return true;
}

// ---- subprogram_group_model ---------------------------------------------------------------

subprogram_group_model::subprogram_group_model(QObject* parent, subprogram* group) : unit_model(parent, group, true)
{
}

subprogram& subprogram_group_model::group() const
{
    return static_cast<subprogram&>(*root_);
}

program* subprogram_group_model::prog() const
{
    // The group's parent unit must be the program. Any other parent, or none, gives null, and
    // every lookup below then fails.
    return dynamic_cast<program*>(root_->parent());
}

const subprogram* subprogram_group_model::called(int row) const
{
    const program* p = prog();
    std::uint32_t hash = 0;
    if (!p || row < 0 || row >= rowCount() || !call_hash(group().at(static_cast<std::size_t>(row)), hash))
        return nullptr;
    // The row is range-checked and its hash read before the program is searched for it.
    return p->find_subprogram_by_hash(hash);
}

int subprogram_group_model::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(group().size());
}

int subprogram_group_model::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant subprogram_group_model::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && (section == 0 || section == 1))
        return to_qstring(tr_utf8("subprogram_group_model", "Elements"));
    return unit_model::headerData(section, orientation, role);
}

QVariant subprogram_group_model::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return QVariant();
    const subprogram* s = called(index.row());
    if (index.column() == 0) {
        // A row whose call resolves to no subprogram shows None, and no_hash in the user role.
        if (role == Qt::DisplayRole)
            return s ? to_qstring(s->display_name()) : to_qstring(tr_utf8("subprogram_group_model", "None"));
        if (role == Qt::UserRole)
            return s ? static_cast<unsigned>(name_hash(s->caption())) : static_cast<unsigned>(no_hash);
    } else if (index.column() == 1 && role == Qt::DisplayRole) {
        // The block count follows the called subprogram; an unresolved call shows 0.
        return static_cast<unsigned>(s ? s->size() : 0);
    }
    return QVariant();
}

bool subprogram_group_model::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.column() != 0 || index.row() >= rowCount()
        || (role != Qt::EditRole && role != Qt::UserRole))
        return false;
    const program* p = prog();
    bool ok = false;
    // The value is a subprogram's position in the program, not a hash.
    const int i = value.toInt(&ok);
    if (!p || !ok || i < 0 || i >= static_cast<int>(p->size()))
        return false;
    // The hash is stored as a float argument, which call_hash reads back truncated.
    const float hash = static_cast<float>(name_hash(p->at(static_cast<std::size_t>(i)).caption()));
    block& b = group().at(static_cast<std::size_t>(index.row()));
    // A member block without arguments gets one. Otherwise only the first argument is replaced,
    // and any others stay.
    if (b.args.size() == 0)
        b.args.push_back(block_arg(hash));
    else
        b.args[0] = block_arg(hash);
    // Both columns are signalled, because the block count follows the newly called subprogram.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), 1));
    return true;
}

Qt::ItemFlags subprogram_group_model::flags(const QModelIndex& index) const
{
    // Drops beside the rows land on the root and append a row.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    // Only column 0 can be selected, edited or dropped on; the block count cell takes nothing.
    if (index.column() != 0)
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDropEnabled | Qt::ItemIsEnabled;
}

QStringList subprogram_group_model::mimeTypes() const
{
    // Only drags carrying the SUB format are offered to this model.
    return QStringList { QStringLiteral("SUB") };
}

bool subprogram_group_model::dropMimeData(const QMimeData* data, Qt::DropAction action, int, int,
    const QModelIndex& parent)
{
    // Only the position travels with the drag, so it means something only in the program it
    // came from.
    const auto* sub = qobject_cast<const group_mime_data*>(data);
    const program* p = prog();
    // The payload must be group_mime_data from this very program, with a position in range;
    // anything else is refused.
    if (!sub || !p || sub->source() != p || sub->index() < 0 || sub->index() >= static_cast<int>(p->size()))
        return false;
    // A drop other than a copy changes nothing here, but it still emits dropped and reports
    // success.
    if (action != Qt::CopyAction) {
        emit dropped();
        return true;
    }
    const int i = sub->index();
    const std::uint32_t wanted = name_hash(p->at(static_cast<std::size_t>(i)).caption());
    // A subprogram the group already calls is not added twice. That drop is still accepted, but
    // dropped is not emitted.
    for (const block& b : group()) {
        std::uint32_t hash = 0;
        if (call_hash(b, hash) && hash == wanted)
            return true;
    }
    // A drop onto a row replaces that row's call. Anywhere else, a new row is appended and then
    // filled.
    if (parent.isValid() && parent.row() < rowCount()) {
        setData(index(parent.row(), 0), i, Qt::EditRole);
    } else {
        append_row();
        setData(index(rowCount() - 1, 0), i, Qt::EditRole);
    }
    emit dropped();
    return true;
}

bool subprogram_group_model::insertRows(int row, int count, const QModelIndex& parent)
{
    // row only has to be in range; the new member always goes at the end, and only one is added.
    if (count <= 0 || parent.isValid() || row < 0 || row > rowCount())
        return false;
    return append_row();
}

bool subprogram_group_model::append_row()
{
    // A new member is a no-op block with unset_call as its first argument, so setData later only
    // replaces that argument.
    block b(OP_NONE, 0);
    b.args.push_back(block_arg(unset_call));
    begin_reset();
    group().push_back(b);
    end_reset();
    emit expand(*root_);
    return true;
}

bool subprogram_group_model::removeRows(int row, int count, const QModelIndex& parent)
{
    if (count < 1 || parent.isValid() || row < 0 || row >= rowCount())
        return false;
    begin_reset();
    group().remove(static_cast<std::size_t>(row));
    end_reset();
    emit expand(*root_);
    return true;
}

void subprogram_group_model::reinsert(int row, const block& b)
{
    // No range check is made here, so row must lie within 0 to rowCount().
    begin_reset();
    group().insert(static_cast<std::size_t>(row), b);
    end_reset();
    emit expand(*root_);
}

bool subprogram_group_model::move_up(int row)
{
    // The bounds are checked here, so move_by_copy only gets a row and its existing upper
    // neighbour.
    if (row < 1 || row >= rowCount())
        return false;
    list_edits::move_by_copy(*this, group(), row, row - 1);
    return true;
}

bool subprogram_group_model::move_down(int row)
{
    // The last row cannot move down; the check keeps row + 1 within the group.
    if (row < 0 || row >= rowCount() - 1)
        return false;
    list_edits::move_by_copy(*this, group(), row, row + 1);
    return true;
}
