/*
 * Backs the cell tables of the screen pages: a bar screen's single column of bars, and the grids
 * of info screens and state screen groups. Each cell is a cnumber reference held in the screen's
 * items array. Free functions decide which references a bar may hold, taking cascade regulator
 * pairs into account, and the bar model consults them for flags, drop checks and drops.
 * screen_cells_model holds the shared text, font, edit and drop logic. It reaches cells only
 * through the subclasses' cell_at, which maps a table position to an items slot or to null.
 * Changing a bar orientation or an info kind resets the model so counts are re-read, while the
 * stored items stay as they are.
 */
#include "gui/models/screen_cell_models.h"

#include "common/translation.h"
#include "gui/framework/gui_helpers.h"
#include "gui/framework/mime_data.h"
#include "gui/framework/user_input.h"
#include "gui/models/proxy_model.h"
#include "zelta7/channels/channel.h"
#include "zelta7/channels/channel_group.h"
#include "zelta7/channels/channels.h"
#include "zelta7/panels/panel.h"
#include "zelta7/panels/panel_screens.h"
#include "zelta7/process/regulator.h"
#include "zelta7/process/regulator_list.h"
#include "zelta7/zelta7.h"

#include <QFont>
#include <QMessageBox>
#include <QSize>

#include <stdexcept>
#include <vector>

namespace {

// The size of a state cell, wide enough for a channel's name.
const QSize state_cell_size(100, 30);

// This tolerates null: a null unit gives no root, and callers treat a null root as no channels and
// no regulators.
const zelta7* screen_root(const unit* u)
{
    return u != nullptr ? u->root() : nullptr;
}

// A cell's text as typed or dropped; a text that names nothing, a number too large among
// them, empties the cell.
cnumber parse_cell(const QString& text)
{
    // Only out_of_range is caught; any other exception from parse reaches the caller.
    try {
        return cnumber::parse(to_std_string(text));
    } catch (const std::out_of_range&) {
        return cnumber();
    }
}

// What a cell shows: the channel's name, else the reference as display names it (bar cells:
// regulators by their captions) or as text.
QString cell_text(const cnumber& ref, const zelta7* root, bool display)
{
    // A reference that resolves to a channel shows the channel's display name in preference to any
    // text form.
    if (const channel* ch = root != nullptr ? root->chans.find_channel(ref) : nullptr)
        return to_qstring(ch->display_name());
    return to_qstring(display ? ref.to_display_text() : ref.to_text());
}

QVariant cell_font(const cnumber& ref, const zelta7* root)
{
    QFont font;
    // Bold marks a reference that is enabled for the root. Otherwise no font is returned and the
    // view's default applies.
    if (!ref.is_enabled(root))
        return QVariant();
    font.setBold(true);
    return font;
}

std::uint32_t bar_rows(const bar_screen& s)
{
    // The number of bars, and so of rows, comes from the orientation's definition rather than from
    // slot_count.
    return s.orientation.find().bar_count;
}

const regulator* regulator_of(const bar_screen& s, const cnumber& ref)
{
    const zelta7* root = screen_root(&s);
    return root != nullptr ? root->regs.find(ref) : nullptr;
}

// The reference a drop carries: the dragged object's, or the text of a drop from elsewhere.
cnumber dropped_reference(const QMimeData* data)
{
    // A drag from inside the program carries the unit's reference directly. Anything else is
    // parsed as text, so unparsable text gives an empty reference.
    if (const auto* dragged = qobject_cast<const unit_mime_data*>(data))
        return dragged->ref();
    return parse_cell(data->text());
}

} // namespace

// ---- bar cells ------------------------------------------------------------------------------

bar_cell_choice bar_cell_choices(const bar_screen& s, int row)
{
    bar_cell_choice choice;
    // Analog inputs and outputs are offered on every bar.
    choice.kind_mask = proxy_model::analog_inputs | proxy_model::analog_outputs;
    const panel* p = find_parent_panel(s);
    // Horizontal 12 screens and 1585 panels return here, without regulators.
    if (s.orientation.value() == bar_orientation_definition::horz12 || (p != nullptr && p->is_device_type_1585()))
        return choice;
    choice.kind_mask |= proxy_model::regulators;
    const int last = static_cast<int>(bar_rows(s)) - 1;
    // A cascade master needs the following bar free. Masters are disabled on the last row (bar
    // count − 1) or when the next slot holds a valid reference. With 6 bars, row 5 always disables
    // them, while row 2 does so only if items[3] is valid. The row + 1 < slot_count test keeps the
    // lookup inside items.
    choice.disable_cascade_masters
        = row >= last || (row + 1 < static_cast<int>(bar_screen::slot_count) && s.items[row + 1].is_valid());
    return choice;
}

bool bar_cell_reserved(const bar_screen& s, int row)
{
    // Row 0 has no predecessor, and rows at or past slot_count are never reserved.
    if (row <= 0 || row >= static_cast<int>(bar_screen::slot_count))
        return false;
    const cnumber& previous = s.items[static_cast<std::size_t>(row) - 1];
    if (!previous.is_regulator())
        return false;
    const regulator* r = regulator_of(s, previous);
    // A cell is reserved only when the previous cell's regulator resolves, is enabled and has casc
    // set. A regulator reference that does not resolve reserves nothing.
    return r != nullptr && r->enabled && r->casc;
}

bool bar_cell_accepts(const bar_screen& s, int row, const cnumber& ref)
{
    // Rows past the orientation's bar count and reserved rows take nothing.
    if (row < 0 || row >= static_cast<int>(bar_rows(s)) || bar_cell_reserved(s, row))
        return false;
    // Channel references are accepted only as analog inputs or outputs.
    if (ref.is_channel())
        return ref.is_ai() || ref.is_ao();
    if (!ref.is_regulator())
        return false;
    const bar_cell_choice choice = bar_cell_choices(s, row);
    const regulator* r = regulator_of(s, ref);
    // A regulator must be offered for this screen, must resolve in the root and must not be a
    // cascade slave.
    if (!(choice.kind_mask & proxy_model::regulators) || r == nullptr || r->is_cascade_slave())
        return false;
    // A regulator that would head a pair (casc set and able to be a master) is refused where
    // bar_cell_choices disables masters; any other regulator passes.
    return !(choice.disable_cascade_masters && r->casc && r->can_be_cascade_master());
}

bar_screen_model::bar_screen_model(QObject* parent, bar_screen* screen) : QAbstractListModel(parent), screen_(screen) {}

void bar_screen_model::set_orientation(std::uint32_t value)
{
    // The reset wraps the change because rowCount derives from the orientation.
    beginResetModel();
    screen_->orientation = bar_orientation(value);
    endResetModel();
}

int bar_screen_model::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || screen_ == nullptr ? 0 : static_cast<int>(bar_rows(*screen_));
}

QVariant bar_screen_model::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return QVariant();
    // checkIndex keeps row below rowCount, which is the orientation's bar count.
    const cnumber& ref = screen_->items[static_cast<std::size_t>(index.row())];
    switch (role) {
    // Bar cells use display text, so regulators show by caption; UserRole carries the reference's
    // plain text form.
    case Qt::DisplayRole: return cell_text(ref, screen_root(screen_), true);
    case Qt::FontRole: return cell_font(ref, screen_root(screen_));
    case Qt::UserRole: return to_qstring(ref.to_text());
    default: return QVariant();
    }
}

bool bar_screen_model::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return false;
    // The value is written as far as it parses, with no acceptance check. Drops check
    // bar_cell_accepts before calling this.
    screen_->items[static_cast<std::size_t>(index.row())] = parse_cell(value.toString());
    return true;
}

Qt::ItemFlags bar_screen_model::flags(const QModelIndex& index) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return Qt::NoItemFlags;
    // Reserved cells lose ItemIsEnabled and ItemIsDropEnabled, so they are greyed out and refuse
    // drops while staying selectable.
    if (bar_cell_reserved(*screen_, index.row()))
        return Qt::ItemIsSelectable | Qt::ItemIsEditable;
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDropEnabled | Qt::ItemIsEnabled;
}

QVariant bar_screen_model::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section == 0 && role == Qt::DisplayRole)
        return to_qstring(tr_utf8("bar_screen_model", "Channel"));
    return QAbstractListModel::headerData(section, orientation, role);
}

QStringList bar_screen_model::mimeTypes() const
{
    return unit_mime_formats(mime_ai | mime_ao | mime_reg);
}

bool bar_screen_model::canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                       const QModelIndex& parent) const
{
    // The base check on MIME type and action comes first. A drop between rows (invalid parent) is
    // refused, and the cell under the cursor must accept the dropped reference.
    if (!QAbstractListModel::canDropMimeData(data, action, row, column, parent))
        return false;
    return parent.isValid() && bar_cell_accepts(*screen_, parent.row(), dropped_reference(data));
}

bool bar_screen_model::dropMimeData(const QMimeData* data, Qt::DropAction action, int, int, const QModelIndex& parent)
{
    // Only copy drops onto a cell write anything, yet every path returns true.
    if (action != Qt::CopyAction || !parent.isValid() || data == nullptr)
        return true;
    const cnumber ref = dropped_reference(data);
    // Acceptance is checked again before the reference is written through setData as its text.
    if (bar_cell_accepts(*screen_, parent.row(), ref))
        setData(index(parent.row(), 0), to_qstring(ref.to_text()), Qt::EditRole);
    return true;
}

// ---- info and state cells -------------------------------------------------------------------

screen_cells_model::screen_cells_model(QObject* parent) : QAbstractTableModel(parent) {}

QVariant screen_cells_model::data(const QModelIndex& index, int role) const
{
    // cell_at decides which positions are real cells, and any other position has no data.
    const cnumber* ref = index.isValid() ? cell_at(index.row(), index.column()) : nullptr;
    if (ref == nullptr)
        return QVariant();
    switch (role) {
    // Info and state cells show references that are not channels as plain text, not display text.
    case Qt::DisplayRole: return cell_text(*ref, screen_root(owner()), false);
    case Qt::FontRole: return cell_font(*ref, screen_root(owner()));
    case Qt::TextAlignmentRole: return int(Qt::AlignHCenter | Qt::AlignVCenter);
    case Qt::UserRole: return to_qstring(ref->to_text());
    default: return QVariant();
    }
}

bool screen_cells_model::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Only edits of real cells are taken, and the text is parsed into the reference as in bar
    // cells.
    cnumber* ref = role == Qt::EditRole && index.isValid() ? cell_at(index.row(), index.column()) : nullptr;
    if (ref == nullptr)
        return false;
    *ref = parse_cell(value.toString());
    return true;
}

Qt::ItemFlags screen_cells_model::flags(const QModelIndex& index) const
{
    // Positions without a cell get no flags at all, so they can be neither edited nor dropped on.
    if (!index.isValid() || cell_at(index.row(), index.column()) == nullptr)
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDropEnabled | Qt::ItemIsEnabled;
}

QStringList screen_cells_model::mimeTypes() const
{
    // Single channels and channel groups of all four kinds are accepted; regulators are not.
    return unit_mime_formats(mime_di | mime_ai | mime_do | mime_ao | mime_di_gr | mime_ai_gr | mime_do_gr | mime_ao_gr);
}

bool screen_cells_model::dropMimeData(const QMimeData* data, Qt::DropAction action, int, int,
                                      const QModelIndex& parent)
{
    if (action != Qt::CopyAction || !parent.isValid() || data == nullptr)
        return true;
    // Emitted before any cell is changed.
    emit clear_focus();
    const auto* dragged = qobject_cast<const unit_mime_data*>(data);
    // A group reference expands into several cells. Anything else, a single channel included, is
    // written as the drop's text.
    if (dragged != nullptr && dragged->ref().is_group())
        fill_from_group(dragged->ref(), parent.row(), parent.column());
    else
        setData(index(parent.row(), parent.column()), data->text(), Qt::EditRole);
    return true;
}

void screen_cells_model::fill_from_group(const cnumber& ref, int row, int column)
{
    const zelta7* root = screen_root(owner());
    // A group reference that does not resolve in the root drops nothing.
    const channel_group* group = root != nullptr ? root->chans.find_group(ref) : nullptr;
    if (group == nullptr)
        return;
    // With Alt held the group fills along rows; otherwise it fills down columns.
    const bool across = keyboard_modifiers() & Qt::AltModifier;
    const int rows = rowCount();
    const int columns = columnCount();

    // Channel i always aims at position i from the drop on, so that a channel the Active
    // filter leaves out keeps its cell untouched rather than moving the others up.
    struct target {
        QModelIndex index;
        QString text;
    };
    std::vector<target> targets;
    for (std::size_t i = 0; i < group->child_count(); ++i) {
        const auto& ch = static_cast<const channel&>(group->child(i));
        if (proxy_model::active && !ch.enabled)
            continue;
        const int n = static_cast<int>(i);
        // Across: with 6 columns and a drop at (1,4), channel n lands at linear position 10 + n,
        // so n = 2 gives (2,0). Down: with 8 rows and a drop at (6,1), n = 0, 1, 2 give (6,1),
        // (7,1) and (0,2). Positions past the last row or column give invalid indexes.
        const int r = across ? (row * columns + column + n) / columns : (row + n) % rows;
        const int c = across ? (row * columns + column + n) % columns : column + (row + n) / rows;
        const QModelIndex at = index(r, c);
        // Positions outside the table or without a cell are skipped, so a group longer than the
        // room left is cut short.
        if (at.isValid() && cell_at(r, c) != nullptr)
            targets.push_back({ at, to_qstring(ch.id_text()) });
    }

    // A cell counts as used when its displayed text is not empty, read back through the index's
    // own data.
    const auto occupied = [](const target& t) { return !t.index.data(Qt::DisplayRole).toString().isEmpty(); };
    bool overwrite = true;
    bool any_occupied = false;
    for (const target& t : targets)
        any_occupied = any_occupied || occupied(t);
    // The page answers through the reference. Yes overwrites and No fills only empty cells.
    // Anything else abandons the whole drop, including Cancel or the initial 0 left when no slot
    // sets it.
    if (any_occupied) {
        int answer = 0;
        emit cell_used(answer);
        if (answer == QMessageBox::No)
            overwrite = false;
        else if (answer != QMessageBox::Yes)
            return;
    }
    // When overwrite is off, used cells keep their references.
    for (const target& t : targets)
        if (overwrite || !occupied(t))
            setData(t.index, t.text, Qt::EditRole);
}

info_screen_model::info_screen_model(QObject* parent, info_screen* screen) : screen_cells_model(parent), screen_(screen)
{
}

void info_screen_model::set_kind(std::uint32_t value)
{
    // The reset wraps the change because both counts depend on the kind.
    beginResetModel();
    screen_->kind = info_screen_kind(value);
    endResetModel();
}

int info_screen_model::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || screen_ == nullptr)
        return 0;
    switch (screen_->kind.value()) {
    // Normal screens are 8 rows by 6 columns and large ones 6 by 4; any other kind gives an empty
    // table.
    case info_screen_kind_definition::normal: return 8;
    case info_screen_kind_definition::large: return 6;
    default: return 0;
    }
}

int info_screen_model::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid() || screen_ == nullptr)
        return 0;
    switch (screen_->kind.value()) {
    case info_screen_kind_definition::normal: return 6;
    case info_screen_kind_definition::large: return 4;
    default: return 0;
    }
}

cnumber* info_screen_model::cell_at(int row, int column) const
{
    if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return nullptr;
    // The layout is column-major with a fixed stride, slot = row + info_screen::rows × column,
    // independent of kind. Switching kind therefore leaves each row and column on the same slot.
    // Slots at or past slot_count give no cell.
    const std::size_t cell = static_cast<std::size_t>(row) + info_screen::rows * static_cast<std::size_t>(column);
    return cell < info_screen::slot_count ? &screen_->items[cell] : nullptr;
}

const unit* info_screen_model::owner() const
{
    return screen_;
}

state_screen_group_model::state_screen_group_model(QObject* parent, state_screen* screen, int group)
    : screen_cells_model(parent), screen_(screen), group_(group)
{
}

int state_screen_group_model::rowCount(const QModelIndex& parent) const
{
    // Every group is a fixed 10 by 10 grid.
    return parent.isValid() || screen_ == nullptr ? 0 : 10;
}

int state_screen_group_model::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || screen_ == nullptr ? 0 : 10;
}

QVariant state_screen_group_model::data(const QModelIndex& index, int role) const
{
    // Only real cells get a size hint, the fixed state_cell_size.
    if (role == Qt::SizeHintRole)
        return index.isValid() && cell_at(index.row(), index.column()) != nullptr ? QVariant(state_cell_size) : QVariant();
    return screen_cells_model::data(index, role);
}

cnumber* state_screen_group_model::cell_at(int row, int column) const
{
    // A negative group has no cells.
    if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount() || group_ < 0)
        return nullptr;
    // Slot = row + 10 × column + group_cells × group. For example, row 3 and column 2 of group 1
    // give 23 + group_cells. Slots at or past slot_count give no cell.
    const std::size_t cell = static_cast<std::size_t>(row) + 10 * static_cast<std::size_t>(column)
        + state_screen::group_cells * static_cast<std::size_t>(group_);
    return cell < state_screen::slot_count ? &screen_->items[cell] : nullptr;
}

const unit* state_screen_group_model::owner() const
{
    return screen_;
}
