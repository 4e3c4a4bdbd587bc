/*
 * Tree and table models over the channel configuration, all built on unit_model and its root_.
 * channels_model shows the channel tree for pickers and can stop it at the groups.
 * draggable_channels_model lets channels and groups be dragged as unit references.
 * channel_groups_model lists the groups with an enabled column. channel_group_model lists one
 * group's channels with an enabled column and one column per panel module found in the
 * configuration. Its setData changes only column 1, editing the channel in place and emitting
 * changed.
 */
#include "gui/models/channels_model.h"

#include "common/translation.h"
#include "gui/framework/gui_helpers.h"
#include "gui/framework/mime_data.h"
#include "zelta7/channels/channel.h"
#include "zelta7/channels/channel_group.h"
#include "zelta7/channels/channel_groups.h"
#include "zelta7/channels/channels.h"
#include "zelta7/devices/module_catalogue.h"
#include "zelta7/devices/modules.h"
#include "zelta7/zelta7.h"

#include <QFont>
#include <QIcon>

namespace {

QIcon group_icon()
{
    // The icon is built from the resource path on each call.
    return QIcon(QStringLiteral(":/images/group.png"));
}

QFont bold_font()
{
    // Bold marks enabled groups and channels.
    QFont font;
    font.setBold(true);
    return font;
}

} // namespace

// ---- channels_model ---------------------------------------------------------------------

channels_model::channels_model(QObject* parent, channels* root, bool groups_only)
    : unit_model(parent, root, true), groups_only_(groups_only)
{
}

int channels_model::rowCount(const QModelIndex& parent) const
{
    // With groups_only_, a group reports no children, so the tree ends at the groups; every other
    // parent defers to unit_model.
    if (groups_only_ && dynamic_cast<const channel_group*>(unit_at(parent)))
        return 0;
    return unit_model::rowCount(parent);
}

QVariant channels_model::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section == 0)
        return to_qstring(tr_utf8("channels_model", "Name"));
    return unit_model::headerData(section, orientation, role);
}

QVariant channels_model::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.column() != 0)
        return QVariant();
    const unit* u = unit_at(index);
    switch (role) {
    case Qt::DisplayRole:
        // With groups_only_ the identifier is shown, matching the group names typed into the line;
        // otherwise the display name is shown.
        return to_qstring(groups_only_ ? u->id_text() : u->display_name());
    case Qt::DecorationRole:
        // Channels get no icon; every other unit gets the group icon.
        if (dynamic_cast<const channel*>(u))
            return QVariant();
        return group_icon();
    case Qt::UserRole:
        // The user role always gives the identifier text, which is the role the pickers pass to
        // set_value.
        return to_qstring(u->id_text());
    default:
        return QVariant();
    }
}

// ---- draggable_channels_model -----------------------------------------------------------

draggable_channels_model::draggable_channels_model(QObject* parent, channels* root) : unit_model(parent, root, false)
{
}

Qt::ItemFlags draggable_channels_model::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = unit_model::flags(index);
    // The root has no row to drag.
    const unit* u = unit_at(index);
    // Only channels and groups become draggable; every other unit keeps the base flags.
    if (index.isValid() && (dynamic_cast<const channel*>(u) || dynamic_cast<const channel_group*>(u)))
        f |= Qt::ItemIsDragEnabled;
    return f;
}

QMimeData* draggable_channels_model::mimeData(const QModelIndexList& indexes) const
{
    // With an empty list, unit_at gets the invalid index rather than a first element that does not
    // exist.
    const unit* u = unit_at(indexes.isEmpty() ? QModelIndex() : indexes.first());
    if (const auto* ch = dynamic_cast<const channel*>(u))
        return new unit_mime_data(cnumber::from_channel(*ch));
    // A group is packed by parsing its identifier text into a cnumber, and a channel through
    // cnumber::from_channel.
    if (dynamic_cast<const channel_group*>(u))
        return new unit_mime_data(cnumber::parse(u->id_text()));
    return nullptr;
}

QStringList draggable_channels_model::mimeTypes() const
{
    // The formats of all four channel kinds are offered.
    return unit_mime_formats(mime_di | mime_ai | mime_do | mime_ao);
}

// ---- channel_groups_model ---------------------------------------------------------------

channel_groups_model::channel_groups_model(QObject* parent, channel_groups* list) : unit_model(parent, list, true) {}

int channel_groups_model::rowCount(const QModelIndex& parent) const
{
    // Only the root has rows, one per group, counted on the list behind root_.
    return parent.isValid() ? 0 : static_cast<int>(static_cast<const channel_groups*>(root_)->item_count());
}

int channel_groups_model::columnCount(const QModelIndex& parent) const
{
    // Two columns: the name and the enabled flag.
    return parent.isValid() ? 0 : 2;
}

QVariant channel_groups_model::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        if (section == 0)
            return to_qstring(tr_utf8("channel_groups_model", "Name"));
        if (section == 1)
            return to_qstring(tr_utf8("channel_groups_model", "Enabled"));
    }
    return unit_model::headerData(section, orientation, role);
}

QVariant channel_groups_model::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return QVariant();
    const auto& g = static_cast<const channel_groups*>(root_)->item(static_cast<std::size_t>(index.row()));
    if (index.column() == 0) {
        switch (role) {
        case Qt::DisplayRole:
            return to_qstring(g.id_text());
        case Qt::DecorationRole:
            return group_icon();
        case Qt::FontRole:
            // Bold only when has_enabled_channels holds; otherwise no font is given, leaving the
            // view's default.
            return g.has_enabled_channels() ? QVariant(bold_font()) : QVariant();
        default:
            return QVariant();
        }
    }
    // A flag rather than the checked state: a group is never wholly switched on here.
    if (index.column() == 1 && role == Qt::CheckStateRole)
        return g.has_enabled_channels();
    return QVariant();
}

// ---- channel_group_model ----------------------------------------------------------------

channel_group_model::channel_group_model(QObject* parent, channel_group* group) : unit_model(parent, group, true)
{
    // Without a group or a configuration root, panels_ stays empty and only the two fixed columns
    // exist.
    const zelta7* root = group ? group->root() : nullptr;
    if (!root)
        return;
    // Each panel module adds one column, in module order. Its entry is the module address minus
    // first_panel_address, so a panel at first_panel_address + 2 stores 2 and is headed Panel 3.
    for (const module& m : root->modules)
        if (module_kind(m.modif) == module_type_definition::panel)
            panels_.push_back(static_cast<int>(m.address) - static_cast<int>(first_panel_address));
}

channel_group& channel_group_model::group() const
{
    // root_ is the group given to the constructor.
    return static_cast<channel_group&>(*root_);
}

int channel_group_model::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(group().item_count());
}

int channel_group_model::columnCount(const QModelIndex& parent) const
{
    // Name, enabled, then one column per entry of panels_; with two panels, four columns.
    return parent.isValid() ? 0 : 2 + static_cast<int>(panels_.size());
}

QVariant channel_group_model::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        if (section == 0)
            return to_qstring(tr_utf8("channel_group_model", "Name"));
        if (section == 1)
            return to_qstring(tr_utf8("channel_group_model", "Enabled"));
        if (section >= 2 && section < columnCount())
            return to_qstring(tr_utf8("channel_group_model", "Panel %1")).arg(panels_[section - 2] + 1);
    }
    return unit_model::headerData(section, orientation, role);
}

QVariant channel_group_model::data(const QModelIndex& index, int role) const
{
    // Out-of-range rows and columns give no data.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return QVariant();
    const channel& ch = group().item(static_cast<std::size_t>(index.row()));
    if (index.column() == 0) {
        if (role == Qt::DisplayRole)
            return to_qstring(ch.display_name());
        if (role == Qt::FontRole && ch.enabled)
            return bold_font();
        return QVariant();
    }
    if (role != Qt::CheckStateRole)
        return QVariant();
    if (index.column() == 1)
        return static_cast<int>(ch.enabled ? Qt::Checked : Qt::Unchecked);
    // Shown on a panel: a flag, drawn partially checked. A panel module outside the eight
    // panel addresses has no record.
    const int p = panels_[index.column() - 2];
    if (p < 0 || p >= static_cast<int>(panel_settings::panel_count))
        return false;
    return ch.psettings.items[static_cast<std::size_t>(p)].enabled;
}

bool channel_group_model::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Only column 1 under the check-state role takes edits; the panel columns refuse them.
    if (!index.isValid() || index.row() >= rowCount() || index.column() != 1 || role != Qt::CheckStateRole)
        return false;
    channel& ch = group().item(static_cast<std::size_t>(index.row()));
    // Any value but Qt::Checked, partially checked included, switches the channel off.
    ch.enabled = value.toInt() == Qt::Checked;
    // The name and its weight follow the flag.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), 1));
    // changed carries the edited channel itself, for listeners besides the views.
    emit changed(ch);
    return true;
}

Qt::ItemFlags channel_group_model::flags(const QModelIndex& index) const
{
    // ItemIsUserCheckable is not set, so a standard view does not toggle the check boxes on a
    // click.
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}
