/*
 * Models one trend screen's slots, one row per slot, with columns for the trend, the line colour
 * and the text colour. The line colour column is editable, and the text colour column exists, only
 * when the owning panel's version is at least colour_version. The panel is looked up from the
 * screen on every call, so panel_changed resets the model to make views read again. Display text,
 * fonts and UserRole values come from the slot's stored fields, and setData writes them back one
 * column at a time.
 */
#include "gui/models/trend_screens_model.h"

#include "common/translation.h"
#include "gui/framework/gui_helpers.h"
#include "gui/models/list_edits.h"
#include "zelta7/panels/panel.h"
#include "zelta7/panels/panel_screens.h"
#include "zelta7/panels/trend.h"
#include "zelta7/panels/trend_period.h"

// ---- trend_screen_model -----------------------------------------------------------------

trend_screen_model::trend_screen_model(QObject* parent, trend_screen* screen)
    : QAbstractTableModel(parent), screen_(screen)
{
}

void trend_screen_model::panel_changed()
{
    // An empty reset is enough, because nothing is cached here. The reset makes views ask again
    // for everything, including the column count.
    beginResetModel();
    endResetModel();
}

const panel* trend_screen_model::owner() const
{
    return screen_ ? find_parent_panel(*screen_) : nullptr;
}

bool trend_screen_model::colours_chosen() const
{
    const panel* p = owner();
    // A screen with no owning panel never chooses colours, so it shows two columns.
    return p && p->ver.modpo >= colour_version;
}

int trend_screen_model::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !screen_ ? 0 : slot_count;
}

int trend_screen_model::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !screen_)
        return 0;
    return colours_chosen() ? 3 : 2;
}

QVariant trend_screen_model::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        switch (section) {
        case 0: return to_qstring(tr_utf8("trend_screen_model", "Trend"));
        case 1: return to_qstring(tr_utf8("trend_screen_model", "Color"));
        case 2: return to_qstring(tr_utf8("trend_screen_model", "Text color"));
        default: break;
        }
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

QVariant trend_screen_model::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return QVariant();
    const int slot = index.row();
    switch (index.column()) {
    case 0: {
        const std::uint32_t k = screen_->items[slot].num;
        if (role == Qt::UserRole)
            return k;
        const panel* p = owner();
        // Slots store 1-based trend numbers. For example, k = 3 with five trends names trends[2],
        // while 0 or a k above the panel's count shows "None" and is not bold.
        const trend* t = p && k >= 1 && k <= p->trends.get_count() ? &p->trends[k - 1] : nullptr;
        if (role == Qt::DisplayRole)
            return t ? to_qstring(t->caption) : to_qstring(tr_utf8("trend_screen_model", "None"));
        if (role == Qt::FontRole)
            return list_edits::bold_if(t && t->enabled);
        return QVariant();
    }
    case 1: {
        if (role != Qt::UserRole)
            return QVariant();
        // Panels that keep no colours show each slot's fixed one.
        const std::uint16_t colour = colours_chosen() ? screen_->items[slot].color
                                                      : trend_screen::default_color(static_cast<std::size_t>(slot));
        return static_cast<int>(color565_load(colour));
    }
    default: {
        const std::uint32_t c = screen_->items[slot].txt_color;
        if (role == Qt::UserRole)
            return c;
        // Any nonzero text colour reads as White, and 0 reads as Black.
        if (role == Qt::DisplayRole)
            return c != 0 ? to_qstring(tr_utf8("trend_screen", "White")) : to_qstring(tr_utf8("trend_screen", "Black"));
        return QVariant();
    }
    }
}

Qt::ItemFlags trend_screen_model::flags(const QModelIndex& index) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return Qt::NoItemFlags;
    // Without chosen colours, the fixed colour cell is neither selectable nor editable.
    if (index.column() == 1 && !colours_chosen())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
}

bool trend_screen_model::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return false;
    const int slot = index.row();
    tr_scr_element& e = screen_->items[slot];
    switch (index.column()) {
    case 0: e.num = value.toUInt(); break;
    // Only the low 16 bits are kept; for example, 0x1F800 stores 0xF800.
    case 1: e.color = static_cast<std::uint16_t>(value.toUInt() & 0xFFFFu); break;
    default: e.txt_color = value.toUInt(); break;
    }
    // No roles are named, so views refresh every role of the cell.
    emit dataChanged(index, index);
    return true;
}
