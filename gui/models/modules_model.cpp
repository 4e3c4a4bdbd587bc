/*
 * Models for the modules pages. modules_model lists the configuration's modules and compares each
 * module's configured modification with the one the device reported, deriving a row state that
 * sets the status text, font and colour. module_model shows the channel types of one cloned
 * module, each with its group name. qxc_module_model shows the fixed slots of a communication
 * module, each with its kind and up to two group names. Each model is filled by set_modules or
 * set_module inside a model reset. Group cells take edits, and they take drops only in the MIME
 * formats of the module's channel type.
 */
#include "gui/models/modules_model.h"

#include "common/translation.h"
#include "gui/framework/gui_helpers.h"
#include "gui/framework/mime_data.h"
#include "zelta7/channels/channel_type_definition.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/devices/module_catalogue.h"

#include <QFont>
#include <QGuiApplication>
#include <QIcon>
#include <QPalette>

#include <vector>

namespace {

using mt = module_type_definition;
using ct = channel_type_definition;

// Looks up the definition record of a modification code through module_modif, for captions, keys
// and channel counts.
const module_modif_record& record_of(std::uint32_t modif)
{
    return module_modif(modif).definition();
}

// The configured modification, or the device's for a module the configuration lacks.
std::uint32_t effective_modif(const module& m)
{
    // A configured code of 0 means the configuration lacks the module, so the code the device
    // reported is used instead. A newly detected module therefore still shows its type and
    // modification.
    return m.modif.value() != 0 ? m.modif.value() : m.status_modif.value();
}

bool is_processor_row(const module& m)
{
    // The processor row shows no address or groups, gets no mismatch styling, and is never
    // removed.
    return m.address == 0 && module_kind(m.modif) == mt::processor;
}

QVariant type_icon(std::uint32_t kind)
{
    // A kind with no icon gives an empty variant, so the view draws no decoration.
    switch (kind) {
    case mt::input: return QIcon(QStringLiteral(":/images/input.png"));
    case mt::output: return QIcon(QStringLiteral(":/images/output.png"));
    case mt::processor: return QIcon(QStringLiteral(":/images/processor.png"));
    case mt::link: return QIcon(QStringLiteral(":/images/link.png"));
    case mt::panel: return QIcon(QStringLiteral(":/images/panel.png"));
    default: return QVariant();
    }
}

// The Groups column: every group name the module carries, the empty ones left out.
QString group_names_text(const module& m)
{
    // A communication module collects the names of each slot, up to that slot's group count. qx310
    // and qx410 take every name of their own sub-record. Any other module, including a qxc object
    // with another code, gives the single group at its type's group slot.
    std::vector<std::string> names;
    const auto* q = dynamic_cast<const qxc_module*>(&m);
    const std::uint32_t modif = m.modif.value();
    if (q && modif == device_code::comm_module) {
        for (const rvm_module& s : static_cast<const qxc_module::slots_type&>(*q))
            for (std::uint32_t g = 0; g < s.group_count() && g < s.names.size(); ++g)
                names.push_back(s.names[g]);
    } else if (q && modif == device_code::qx310) {
        names.assign(q->qx310.names.begin(), q->qx310.names.end());
    } else if (q && modif == device_code::qx410) {
        names.assign(q->qx410.names.begin(), q->qx410.names.end());
    } else {
        names.push_back(m.group(module_type_group_slot(m.modif)));
    }
    QStringList shown;
    for (const std::string& name : names)
        if (!name.empty())
            shown << to_qstring(name);
    // For example, the names "A", "" and "B" show as "A; B".
    return shown.join(QStringLiteral("; "));
}

// The kind formats of the groups of a module's own channel type; pulse inputs are analog
// input groups, network inputs have none.
QStringList group_formats(std::uint32_t modif)
{
    // An empty list means Qt's default canDropMimeData finds no accepted format and refuses every
    // drop.
    switch (module_type_group_slot(record_of(modif))) {
    case ct::di: return unit_mime_formats(mime_di_gr);
    case ct::ai:
    case ct::pi: return unit_mime_formats(mime_ai_gr);
    case ct::do_: return unit_mime_formats(mime_do_gr);
    case ct::ao: return unit_mime_formats(mime_ao_gr);
    default: return QStringList();
    }
}

} // namespace

// ---- modules_model ----------------------------------------------------------------------

modules_model::modules_model(QObject* parent) : QAbstractTableModel(parent) {}

void modules_model::set_modules(const module_list& list)
{
    // The whole list is replaced, so a reset rather than row signals tells the views.
    beginResetModel();
    list_.assign(list);
    endResetModel();
}

modules_model::row_state modules_model::state_of(const module& m)
{
    const std::uint32_t configured = m.modif.value();
    const std::uint32_t reported = m.status_modif.value();
    // Equality is tested first, so a row where both codes are 0 counts as same. After that,
    // configured 0 means new, reported 0 means absent, and two different nonzero codes mean
    // changed.
    if (configured == reported)
        return row_state::same;
    if (configured == 0)
        return row_state::new_module;
    if (reported == 0)
        return row_state::absent;
    return row_state::changed;
}

int modules_model::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(list_.size());
}

int modules_model::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 5;
}

QVariant modules_model::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        switch (section) {
        case 0: return to_qstring(tr_utf8("modules_model", "Address"));
        case 1: return to_qstring(tr_utf8("modules_model", "Type"));
        case 2: return to_qstring(tr_utf8("modules_model", "Modification"));
        case 3: return to_qstring(tr_utf8("modules_model", "Groups"));
        case 4: return to_qstring(tr_utf8("modules_model", "Status"));
        default: break;
        }
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

QVariant modules_model::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return QVariant();
    const module& m = list_.at(static_cast<std::size_t>(index.row()));
    const bool processor = is_processor_row(m);
    const std::uint32_t modif = effective_modif(m);
    // The kind follows the effective modification, so a detected-only row still gets its type
    // caption and icon.
    const std::uint32_t kind = module_kind(module_modif(modif));
    const row_state state = state_of(m);
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case 0: return processor ? QString() : to_qstring(device_address_caption(m.address));
        case 1: return to_qstring(module_type::caption(kind));
        case 2: return to_qstring(record_of(modif).caption);
        case 3: return processor ? QString() : group_names_text(m);
        default:
            // The processor row and matching rows show the device's own status text. Every other
            // row describes the mismatch, and a changed row names the key of the reported
            // modification.
            if (processor || state == row_state::same)
                return to_qstring(module_status_text(m.status_modif.value(), m.status));
            if (state == row_state::new_module)
                return to_qstring(tr_utf8("modules_model", "A new module is detected"));
            if (state == row_state::absent)
                return to_qstring(tr_utf8("modules_model", "The module is absent"));
            return to_qstring(tr_utf8("modules_model", "Detected module modification : %1"))
                .arg(to_qstring(record_of(m.status_modif.value()).key));
        }
    case Qt::DecorationRole:
        return index.column() == 1 ? type_icon(kind) : QVariant();
    case Qt::FontRole: {
        // A new row is italic and a changed row is bold. An absent row gets a default font,
        // because both flags are false.
        if (processor || state == row_state::same)
            return QVariant();
        QFont font;
        font.setItalic(state == row_state::new_module);
        font.setBold(state == row_state::changed);
        return font;
    }
    case Qt::ForegroundRole: {
        if (processor || state == row_state::same)
            return QVariant();
        // The text brush comes from the application palette: the inactive group for new rows,
        // disabled for absent rows and active for changed rows.
        const QPalette::ColorGroup group = state == row_state::new_module ? QPalette::Inactive
            : state == row_state::absent                                   ? QPalette::Disabled
                                                                           : QPalette::Active;
        return QGuiApplication::palette().brush(group, QPalette::Text);
    }
    case Qt::UserRole:
        switch (index.column()) {
        // UserRole hands editors the raw numbers: the address, the kind and the effective
        // modification. The processor's address is withheld.
        case 0: return processor ? QVariant() : QVariant(static_cast<unsigned>(m.address));
        case 1: return static_cast<unsigned>(kind);
        case 2: return static_cast<unsigned>(modif);
        default: return QVariant();
        }
    default:
        return QVariant();
    }
}

Qt::ItemFlags modules_model::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    const module& m = list_.at(static_cast<std::size_t>(index.row()));
    // Only the address and modification cells are editable, and only on rows with a configured
    // code. A row the device alone reported has to be adopted through add_module first.
    if ((index.column() == 0 || index.column() == 2) && m.modif.value() != 0)
        f |= Qt::ItemIsEditable;
    return f;
}

void modules_model::row_changed(int row)
{
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

bool modules_model::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Values arrive as numbers in UserRole only. A value that does not convert to unsigned is
    // refused.
    if (!index.isValid() || index.row() >= rowCount() || role != Qt::UserRole)
        return false;
    bool ok = false;
    const unsigned v = value.toUInt(&ok);
    if (!ok)
        return false;
    module& m = list_.at(static_cast<std::size_t>(index.row()));
    if (index.column() == 0) {
        m.address = v;
    } else if (index.column() == 2) {
        // The row's object keeps its class: a module with ports and sub-modules takes only
        // such a module's type code, a plain module only the others.
        const module_modif chosen(v);
        // is_qxc_type on the chosen code must agree with whether the object is a qxc_module.
        // Otherwise the edit is refused and the row is unchanged.
        if (is_qxc_type(chosen.value()) != (dynamic_cast<const qxc_module*>(&m) != nullptr))
            return false;
        // A new choice settles any mismatch with the device.
        m.modif = chosen;
        // With both codes equal, state_of now reports same, so the status, font and colour return
        // to normal.
        m.status_modif = m.modif;
    } else {
        return false;
    }
    // The address moves the panel captions; the modification every column of the row.
    row_changed(index.row());
    return true;
}

bool modules_model::removeRows(int row, int count, const QModelIndex& parent)
{
    // The whole range must lie inside the list. A single processor row in it refuses the whole
    // removal before anything is erased.
    if (parent.isValid() || count < 1 || row < 0 || row + count > rowCount())
        return false;
    for (int r = row; r < row + count; ++r)
        if (is_processor_row(list_.at(static_cast<std::size_t>(r))))
            return false;
    beginRemoveRows(parent, row, row + count - 1);
    // Erasing at the same index count times works because each erase moves the later modules up.
    // For example, row 2 with count 3 removes the original modules 2, 3 and 4.
    for (int r = 0; r < count; ++r)
        list_.erase(static_cast<std::size_t>(row));
    endRemoveRows();
    return true;
}

QModelIndex modules_model::add_module(std::uint32_t modification, const QModelIndex& current)
{
    const std::uint32_t kind = module_kind(module_modif(modification));
    std::uint32_t first = 0;
    std::uint32_t limit = 0;
    std::uint32_t used = 0;
    // Inputs, outputs and links share one address range and one limit. Panels have their own. Any
    // other kind, such as a processor, is refused with an invalid index.
    if (kind == mt::input || kind == mt::output || kind == mt::link) {
        first = first_io_address;
        limit = max_io_modules;
        used = list_.count_io_modules();
    } else if (kind == mt::panel) {
        first = first_panel_address;
        limit = max_panels;
        used = list_.count_of_kind(mt::panel);
    } else {
        return QModelIndex();
    }
    if (used >= limit)
        return QModelIndex();

    if (current.isValid() && current.model() == this && current.row() < rowCount()) {
        module& detected = list_.at(static_cast<std::size_t>(current.row()));
        // If the selected row is an unconfigured module whose reported kind matches, it is
        // adopted: it takes the reported code and becomes a same row. No new row is added, and the
        // selection's index is returned.
        if (detected.modif.value() == 0 && module_kind(detected.status_modif) == kind) {
            detected.modif = detected.status_modif;
            row_changed(current.row());
            return current;
        }
    }

    // Takes the lowest free address from first on. For example, with first and first + 1 taken,
    // the new module gets first + 2.
    std::uint32_t address = first;
    while (address < first + limit && list_.find_by_address(address))
        ++address;
    // Modules the device reported may hold every free address; the list has its capacity.
    if (address >= first + limit || list_.full())
        return QModelIndex();
    const int row = rowCount();
    // The new module is expected at the former row count, and that row's index is returned. The
    // empty reset after the insertion makes views re-read every row.
    beginInsertRows(QModelIndex(), row, row);
    list_.make_module(modification, true).address = address;
    endInsertRows();
    beginResetModel();
    endResetModel();
    return index(row, 0);
}

// ---- module_model -----------------------------------------------------------------------

module_model::module_model(QObject* parent) : QAbstractTableModel(parent), module_(new module) {}

void module_model::set_module(const module& m, const version& panel_version)
{
    beginResetModel();
    // The model keeps its own clone, so edits change that clone and not the caller's module. The
    // version record is kept for the panel channel counts.
    module_.reset(static_cast<module*>(m.clone()));
    version_ = panel_version;
    endResetModel();
}

std::vector<std::uint32_t> module_model::rows() const
{
    std::vector<std::uint32_t> types;
    const module_modif_record& row = record_of(module_->modif.value());
    // The rows are the channel types whose count in the modification's record is nonzero, in
    // ascending type order. They are recomputed on each call, so row r is the r-th such type.
    for (std::uint32_t type = 0; type < row.channels.size(); ++type)
        if (row.channels[type] != 0)
            types.push_back(type);
    return types;
}

unsigned module_model::shown_count(std::uint32_t type) const
{
    const std::uint32_t modif = module_->modif.value();
    // The two panel codes take their counts from the version's own table. If no row matches, the
    // static record of the modification is used.
    if (modif == device_code::panel_1553 || modif == device_code::panel_1585) {
        for (const module_modif_record& row : module_modif_text(version_))
            if (row.value == modif)
                return row.channels[type];
    }
    return record_of(modif).channels[type];
}

int module_model::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows().size());
}

int module_model::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant module_model::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        if (section == 0)
            return to_qstring(tr_utf8("module_model", "Channel type"));
        if (section == 1)
            return to_qstring(tr_utf8("module_model", "Channel group"));
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

QVariant module_model::data(const QModelIndex& index, int role) const
{
    const std::vector<std::uint32_t> types = rows();
    if (!index.isValid() || index.row() >= static_cast<int>(types.size()) || index.column() >= 2)
        return QVariant();
    const std::uint32_t type = types[static_cast<std::size_t>(index.row())];
    const unsigned count = shown_count(type);
    if (role == Qt::DisplayRole) {
        // A type with no channels in this configuration shows an empty group name.
        if (index.column() == 1)
            return count == 0 ? QString() : to_qstring(module_->group(type));
        const std::uint32_t modif = module_->modif.value();
        const QString suffix = modif == device_code::panel_1553 || modif == device_code::panel_1585
            ? to_qstring(tr_utf8("module_model", " (panel buttons %1)")).arg(count)
            : QStringLiteral(" (%1)").arg(count);
        return to_qstring(channel_type::caption(type)) + suffix;
    }
    if (role == Qt::UserRole && index.column() == 0)
        return static_cast<unsigned>(type);
    return QVariant();
}

Qt::ItemFlags module_model::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    // Only the group column takes edits and drops, matching setData's column check.
    if (index.column() == 1)
        f |= Qt::ItemIsEditable | Qt::ItemIsDropEnabled;
    return f;
}

bool module_model::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() != 1 || role != Qt::EditRole)
        return false;
    // The edit goes to the group of this row's channel type on the model's clone.
    module_->set_group(rows()[static_cast<std::size_t>(index.row())], to_std_string(value.toString()));
    emit dataChanged(index, index);
    return true;
}

QStringList module_model::mimeTypes() const
{
    return group_formats(module_->modif.value());
}

bool module_model::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
    const QModelIndex& parent)
{
    // Only a group reference of the module's own kind binds; plain text from elsewhere does not.
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    // Only a copy onto an item writes. A move, or a drop between rows, passes the check, writes
    // nothing and still returns true.
    if (action == Qt::CopyAction && parent.isValid())
        setData(parent, data->text(), Qt::EditRole);
    return true;
}

// ---- qxc_module_model -------------------------------------------------------------------

qxc_module_model::qxc_module_model(QObject* parent) : QAbstractTableModel(parent)
{
    // Starts as an empty communication module whose reported code equals its configured one.
    module_.modif = device_code::comm_module;
    module_.status_modif = module_.modif;
}

void qxc_module_model::set_module(const qxc_module& m)
{
    beginResetModel();
    module_ = m;
    endResetModel();
}

rvm_module& qxc_module_model::slot(int row)
{
    // The slot is read through the module's slots view, indexed by row.
    return static_cast<qxc_module::slots_type&>(module_).at(static_cast<std::size_t>(row));
}

const rvm_module& qxc_module_model::slot(int row) const
{
    return static_cast<const qxc_module::slots_type&>(module_).at(static_cast<std::size_t>(row));
}

int qxc_module_model::rowCount(const QModelIndex& parent) const
{
    // The slot count is fixed, so rows are never inserted or removed.
    return parent.isValid() ? 0 : slot_count;
}

int qxc_module_model::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 4;
}

QVariant qxc_module_model::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        switch (section) {
        case 0: return to_qstring(tr_utf8("qxc_module_model", "Address"));
        case 1: return to_qstring(tr_utf8("qxc_module_model", "Type"));
        case 2: return to_qstring(tr_utf8("qxc_module_model", "Group 1"));
        case 3: return to_qstring(tr_utf8("qxc_module_model", "Group 2"));
        default: break;
        }
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

QVariant qxc_module_model::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= slot_count || index.column() >= 4)
        return QVariant();
    const rvm_module& s = slot(index.row());
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        // The address column is derived from the slot's position, not stored.
        case 0: return to_qstring(rvm_address_text(static_cast<std::uint32_t>(index.row())));
        case 1: return to_qstring(s.type.caption());
        default: {
            const std::uint32_t g = static_cast<std::uint32_t>(index.column() - 2);
            // Group cells beyond the kind's group count stay blank.
            return g < s.group_count() ? to_qstring(s.names[g]) : QString();
        }
        }
    }
    if (role == Qt::UserRole && index.column() == 1) {
        // The type cell hands its editor the position of the slot's kind in the definitions table.
        // It gives -1 when the kind is not listed.
        const auto& kinds = rvm_module_definition::values();
        for (std::size_t i = 0; i < kinds.size(); ++i)
            if (kinds[i].value == s.type.value())
                return static_cast<int>(i);
        return -1;
    }
    return QVariant();
}

Qt::ItemFlags qxc_module_model::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= slot_count)
        return Qt::NoItemFlags;
    const Qt::ItemFlags base = Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    switch (index.column()) {
    case 0: return base | Qt::ItemIsEnabled;
    case 1: return base | Qt::ItemIsEnabled | Qt::ItemIsEditable;
    default: {
        const std::uint32_t g = static_cast<std::uint32_t>(index.column() - 2);
        // Group cells the kind does not use lose ItemIsEnabled and the drop flag. setData refuses
        // them anyway.
        if (g >= slot(index.row()).group_count())
            return base | Qt::ItemIsEditable;
        return base | Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsDropEnabled;
    }
    }
}

bool qxc_module_model::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= slot_count || (role != Qt::EditRole && role != Qt::UserRole))
        return false;
    rvm_module& s = slot(index.row());
    if (index.column() == 1) {
        const auto& kinds = rvm_module_definition::values();
        bool ok = false;
        const int position = value.toInt(&ok);
        const bool inside = ok && position >= 0 && position < static_cast<int>(kinds.size());
        // A non-integer or out-of-range position falls back to the first kind. For example,
        // position 7 with 5 kinds gives kinds[0].
        s.type = kinds[inside ? static_cast<std::size_t>(position) : 0].value;
        // The kind decides which group cells show and take drops.
        emit dataChanged(this->index(index.row(), 1), this->index(index.row(), 3));
        return true;
    }
    if (index.column() == 2 || index.column() == 3) {
        const std::uint32_t g = static_cast<std::uint32_t>(index.column() - 2);
        if (g >= s.group_count())
            return false;
        // The group index is checked against the slot's group count, so names[g] is written only
        // for a group the kind uses.
        s.names[g] = to_std_string(value.toString());
        emit dataChanged(index, index);
        return true;
    }
    return false;
}

QStringList qxc_module_model::mimeTypes() const
{
    return group_formats(module_.modif.value());
}

bool qxc_module_model::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
    const QModelIndex& parent)
{
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    // As in module_model, only a copy onto an item writes, and it writes through setData so unused
    // group cells stay refused.
    if (action == Qt::CopyAction && parent.isValid())
        setData(parent, data->text(), Qt::EditRole);
    return true;
}
