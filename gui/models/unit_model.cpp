/*
 * Builds the tree model that the configuration pages derive from: each index points straight at a
 * unit, rows are a unit's children, and the given root stands for the invalid index. Bold text,
 * icons and enabled states come from the unit's kind. Derived models change rows only between the
 * begin_/end_ helpers. These call Qt's notifications and then emit the matching signal with the
 * root, and with follow those signals reach the main window. shows_configuration tells whether a
 * model, through any proxies, is one of the configuration models.
 */
#include "gui/models/unit_model.h"

#include "gui/framework/gui_helpers.h"
#include "gui/framework/mime_data.h"
#include "zelta7/channels/channel.h"
#include "zelta7/channels/channel_group.h"
#include "zelta7/devices/node.h"
#include "zelta7/panels/panel_screens.h"
#include "zelta7/panels/trend.h"
#include "zelta7/process/link_list.h"
#include "zelta7/process/prog_task.h"
#include "zelta7/process/regulator.h"
#include "zelta7/process/regulator_list.h"
#include "zelta7/process/table.h"
#include "zelta7/program/block.h"
#include "zelta7/program/program.h"
#include "zelta7/program/subprogram.h"
#include "zelta7/zelta7.h"

#include <QFont>
#include <QIcon>
#include <QAbstractProxyModel>
#include <QMainWindow>

#include <cmath>

namespace {

// The subprogram a block calls through the name hash in its first argument.
const subprogram* called_subprogram(const block& b)
{
    const zelta7* root = b.root();
    // A block with no configuration, no arguments or a non-numeric first argument calls nothing.
    if (!root || b.args.size() == 0 || !b.args[0].is_number())
        return nullptr;
    // For example, 5.7 truncates to the hash 5, and -1.0 becomes 4294967295 once it is cut to 32
    // bits.
    const float value = b.args[0].number();
    // Values that are not finite, or whose size is not below 9.2e18, do not fit the int64
    // conversion, so they call nothing.
    if (!std::isfinite(value) || std::fabs(value) >= 9.2e18f)
        return nullptr;
    // The hash is the low 32 bits of the truncated number, as the program reads it.
    return root->prog.find_subprogram_by_hash(static_cast<std::uint32_t>(static_cast<std::int64_t>(value)));
}

bool subprogram_used(const subprogram& s)
{
    // Usual subprograms in schema view count as used when they have placed elements; every other
    // subprogram counts as used when it has text.
    if (s.type == SUBPROGRAM_USUAL && s.view == SUBPROGRAM_SCHEMA)
        return !s.poses.empty();
    return !s.get_text().empty();
}

bool regulator_used(const regulator& r)
{
    // A cascade slave is not shown as used even when it is enabled.
    if (!r.enabled)
        return false;
    return !r.is_cascade_slave();
}

const zelta7* configuration_of(const unit* u)
{
    // The configuration root is its own configuration; any other unit goes through root(), and
    // null gives null.
    if (const auto* root = dynamic_cast<const zelta7*>(u))
        return root;
    return u ? u->root() : nullptr;
}

template <class Screen>
bool any_reference_valid(const Screen& s)
{
    // One valid reference among the screen's items is enough.
    for (const cnumber& ref : s.items)
        if (ref.is_valid())
            return true;
    return false;
}

// The processor's software letter from which it serves links.
constexpr std::uint8_t links_letter = 'E';

} // namespace

unit_model::unit_model(QObject* parent, unit* root, bool follow) : QAbstractItemModel(parent), root_(root)
{
    // Without follow, or with no main window above parent, the signals stay unconnected and only
    // Qt's own notifications reach the views.
    if (!follow)
        return;
    QMainWindow* window = main_window_of(parent);
    if (!window)
        return;
    // These string-based connects are checked only at run time, so a signature change must be made
    // on both sides.
    connect(this, SIGNAL(unit_begin_resize(bool, const unit&, int, int)), window,
        SLOT(on_unit_begin_resize(bool, const unit&, int, int)));
    connect(this, SIGNAL(unit_end_resize(bool, const unit&)), window, SLOT(on_unit_end_resize(bool, const unit&)));
    connect(this, SIGNAL(begin_reset_model()), window, SLOT(on_begin_reset_model()));
    connect(this, SIGNAL(end_reset_model()), window, SLOT(on_end_reset_model()));
    connect(this, SIGNAL(expand(const unit&)), window, SLOT(on_expand(const unit&)));
    connect(this, SIGNAL(set_curr_index(const unit&)), window, SLOT(on_set_curr_index(const unit&)));
}

unit* unit_model::unit_at(const QModelIndex& index) const
{
    // Every index carries its unit as the internal pointer, so this is a cast, not a lookup.
    return index.isValid() ? static_cast<unit*>(index.internalPointer()) : root_;
}

QModelIndex unit_model::index_of(const unit* u) const
{
    // A unit with no parent has no row, just like the root.
    if (!u || u == root_ || !u->parent())
        return QModelIndex();
    const int row = row_of(*u);
    if (row < 0)
        return QModelIndex();
    // A unit has a row here only when every step up to the root has one (a derived model
    // may leave out children: the processor, the blocks of a subprogram shown as a leaf).
    QModelIndex parent_index;
    if (u->parent() != root_) {
        parent_index = index_of(u->parent());
        if (!parent_index.isValid())
            return QModelIndex();
    }
    // The row must also lie within what this model counts under the parent, so a derived model
    // that shows fewer children gives no index for the rest.
    if (row >= rowCount(parent_index))
        return QModelIndex();
    return createIndex(row, 0, const_cast<unit*>(u));
}

QModelIndex unit_model::index(int row, int column, const QModelIndex& parent) const
{
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    unit* p = unit_at(parent);
    // hasIndex has already bounded row by rowCount; every column of a row points to the same child
    // unit.
    return createIndex(row, column, &p->child(static_cast<std::size_t>(row)));
}

QModelIndex unit_model::parent(const QModelIndex& index) const
{
    // The root has no row, whatever lies above it in the configuration.
    if (!index.isValid())
        return QModelIndex();
    unit* u = unit_at(index);
    // A unit without a parent is treated as lying directly under the root.
    unit* p = u->parent() ? u->parent() : root_;
    if (p == root_)
        return QModelIndex();
    const int row = row_of(*p);
    if (row < 0)
        return QModelIndex();
    return createIndex(row, 0, p);
}

int unit_model::row_of(const unit& u) const
{
    return u.index();
}

int unit_model::rowCount(const QModelIndex& parent) const
{
    // Only column 0 has children, and a model without a root is empty.
    if (parent.column() > 0 || !root_)
        return 0;
    return static_cast<int>(unit_at(parent)->child_count());
}

int unit_model::columnCount(const QModelIndex& parent) const
{
    // There is one column at every level; derived models widen this.
    return parent.column() <= 0 ? 1 : 0;
}

QVariant unit_model::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const unit* u = unit_at(index);
    switch (role) {
    case Qt::DisplayRole:
        return to_qstring(u->display_name());
    // Group subprograms get the group icon before the schema check; a block gets the schema icon
    // when the subprogram it calls is in schema view.
    case Qt::DecorationRole: {
        const subprogram* s = dynamic_cast<const subprogram*>(u);
        if (!s) {
            if (const auto* b = dynamic_cast<const block*>(u)) {
                const subprogram* called = called_subprogram(*b);
                if (called && called->view == SUBPROGRAM_SCHEMA)
                    return QIcon(QStringLiteral(":/images/set_schema.png"));
            }
            return QVariant();
        }
        if (s->type == SUBPROGRAM_GROUP)
            return QIcon(QStringLiteral(":/images/group.png"));
        if (s->view == SUBPROGRAM_SCHEMA)
            return QIcon(QStringLiteral(":/images/set_schema.png"));
        return QVariant();
    }
    case Qt::FontRole: {
        QFont font;
        font.setBold(is_used(*u));
        return font;
    }
    // UserRole gives the unit's id text, and UserRole + 1 gives the program id of a unit whose id
    // text parses as a channel reference.
    case Qt::UserRole:
        return to_qstring(u->id_text());
    case Qt::UserRole + 1: {
        const cnumber ref = cnumber::parse(u->id_text());
        const zelta7* root = configuration_of(u);
        if (!root || !ref.is_channel())
            return QVariant();
        return to_qstring(root->prog.get_prog_id(ref, false).id);
    }
    default:
        return QVariant();
    }
}

Qt::ItemFlags unit_model::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractItemModel::flags(index);
    const unit* u = unit_at(index);
    // Only link lists and links change here; every other unit keeps the base flags.
    if (!index.isValid() || !(dynamic_cast<const link_list*>(u) || dynamic_cast<const lnk*>(u)))
        return f;
    // The configuration of the model's root comes first; the unit's own configuration is the
    // fallback when the root lies outside any configuration.
    const zelta7* root = configuration_of(root_);
    if (!root)
        root = configuration_of(u);
    // The processor's modpo letter is compared, so a letter at or after links_letter enables links
    // and an earlier one greys them out.
    if (root && root->cpu.ver.modpo >= links_letter)
        f |= Qt::ItemIsEnabled;
    else
        f &= ~Qt::ItemFlags(Qt::ItemIsEnabled);
    return f;
}

bool unit_model::is_used(const unit& u)
{
    // The casts are tried in this order and the first match decides. Units of no listed kind count
    // as used when their parsed id is enabled in the configuration, and as unused when there is no
    // configuration.
    if (const auto* t = dynamic_cast<const trend*>(&u))
        return t->enabled;
    if (const auto* s = dynamic_cast<const bar_screen*>(&u))
        return any_reference_valid(*s);
    if (const auto* s = dynamic_cast<const trend_screen*>(&u))
        return s->in_use();
    if (const auto* s = dynamic_cast<const info_screen*>(&u))
        return any_reference_valid(*s);
    if (const auto* s = dynamic_cast<const state_screen*>(&u))
        return any_reference_valid(*s);
    // A mnemonic scheme is in use with its first element.
    if (const auto* s = dynamic_cast<const msch_screen*>(&u))
        return s->size() > 0;
    if (const auto* r = dynamic_cast<const regulator*>(&u))
        return regulator_used(*r);
    if (const auto* s = dynamic_cast<const subprogram*>(&u))
        return subprogram_used(*s);
    if (const auto* b = dynamic_cast<const block*>(&u)) {
        // A block is bold when the subprogram it calls is used.
        const subprogram* called = called_subprogram(*b);
        return called && subprogram_used(*called);
    }
    if (const auto* l = dynamic_cast<const lnk*>(&u))
        return !l->addr.is_unspecified();
    if (const auto* n = dynamic_cast<const node*>(&u))
        return !n->address.is_unspecified();
    const zelta7* root = u.root();
    if (!root)
        return false;
    return cnumber::parse(u.id_text()).is_enabled(root);
}

void unit_model::begin_insert_rows(const QModelIndex& parent, int first, int last)
{
    // Each helper calls Qt's notification first and then emits the signal with *root_, so root_
    // must not be null when rows change.
    beginInsertRows(parent, first, last);
    emit unit_begin_resize(true, *root_, first, last);
}

void unit_model::end_insert_rows()
{
    endInsertRows();
    emit unit_end_resize(true, *root_);
}

void unit_model::begin_remove_rows(const QModelIndex& parent, int first, int last)
{
    beginRemoveRows(parent, first, last);
    emit unit_begin_resize(false, *root_, first, last);
}

void unit_model::end_remove_rows()
{
    endRemoveRows();
    emit unit_end_resize(false, *root_);
}

void unit_model::begin_reset()
{
    beginResetModel();
    emit begin_reset_model();
}

void unit_model::end_reset()
{
    endResetModel();
    emit end_reset_model();
}

draggable_unit_model::draggable_unit_model(QObject* parent, unit* root) : unit_model(parent, root, false) {}

Qt::ItemFlags draggable_unit_model::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = unit_model::flags(index);
    const unit* u = unit_at(index);
    // Any other unit keeps the base flags and cannot be dragged.
    if (dynamic_cast<const channel*>(u) || dynamic_cast<const channel_group*>(u) || dynamic_cast<const regulator*>(u)
        || dynamic_cast<const prog_task*>(u) || dynamic_cast<const subprogram*>(u) || dynamic_cast<const table*>(u))
        f |= Qt::ItemIsDragEnabled;
    return f;
}

QMimeData* draggable_unit_model::mimeData(const QModelIndexList& indexes) const
{
    // Only the first index is dragged; with no index, the root is looked at.
    const unit* u = unit_at(indexes.isEmpty() ? QModelIndex() : indexes.first());
    if (const auto* ch = dynamic_cast<const channel*>(u))
        return new unit_mime_data(cnumber::from_channel(*ch));
    if (dynamic_cast<const channel_group*>(u) || dynamic_cast<const regulator*>(u) || dynamic_cast<const table*>(u)
        || dynamic_cast<const prog_task*>(u))
        return new unit_mime_data(cnumber::parse(u->id_text()));
    // A subprogram is carried as its index, caption and parent rather than as a reference; any
    // other unit gives no mime data.
    if (const auto* s = dynamic_cast<const subprogram*>(u))
        return new group_mime_data(s->index(), to_qstring(s->caption()), s->parent());
    return nullptr;
}

configuration_model::~configuration_model() = default;

bool shows_configuration(const QAbstractItemModel* model)
{
    // Walks down through proxy models to their sources; reaching a model that is neither a
    // configuration model nor a proxy ends the walk with false.
    while (model != nullptr) {
        if (dynamic_cast<const configuration_model*>(model) != nullptr)
            return true;
        const auto* proxy = qobject_cast<const QAbstractProxyModel*>(model);
        model = proxy != nullptr ? proxy->sourceModel() : nullptr;
    }
    return false;
}
