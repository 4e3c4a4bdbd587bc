/*
 * Provides the item models of the cyclogram editor: the list of stages, the parameters of one
 * stage and the timed points of one parameter. Each model holds a raw pointer to the configuration
 * object it shows and edits that object in place, wrapping each structural change in the matching
 * begin/end notifications or in a reset. The points model's columns, headers and editable cells
 * depend on the parameter's target reference, so a change of target must be followed by
 * target_changed. Moves in the parameter and point models are built from removing a row and
 * reinserting a copy of it.
 */
#include "gui/models/cyclogram_model.h"

#include "common/translation.h"
#include "gui/framework/gui_helpers.h"
#include "gui/framework/mime_data.h"
#include "gui/models/list_edits.h"
#include "zelta7/channels/channel.h"
#include "zelta7/devices/version.h"
#include "zelta7/process/cyclogram.h"
#include "zelta7/process/stage.h"
#include "zelta7/process/table.h"
#include "zelta7/zelta7.h"

#include <QFont>
#include <QMimeData>

// ---- cyclogram_model --------------------------------------------------------------------

cyclogram_model::cyclogram_model(QObject* parent, cyclogram* stages) : unit_model(parent, stages, true) {}

cyclogram& cyclogram_model::stages() const
{
    // root_ is the cyclogram passed to the base constructor, so the cast holds for as long as the
    // model exists.
    return *static_cast<cyclogram*>(root_);
}

int cyclogram_model::rowCount(const QModelIndex& parent) const
{
    // The list is flat: only the root has rows, one per stage as the base model counts them.
    return parent.isValid() ? 0 : unit_model::rowCount(parent);
}

int cyclogram_model::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant cyclogram_model::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        switch (section) {
        case 0: return to_qstring(tr_utf8("cyclogram_model", "Name"));
        case 1: return to_qstring(tr_utf8("cyclogram_model", "Params count"));
        default: break;
        }
    }
    // Other sections, and the whole vertical header, fall back to the base model's headers.
    return unit_model::headerData(section, orientation, role);
}

QVariant cyclogram_model::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return QVariant();
    const stage& s = stages().at(static_cast<std::size_t>(index.row()));
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case 0: return to_qstring(s.display_name());
        // The second column shows the number of parameters in the stage.
        case 1: return static_cast<unsigned>(s.size());
        default: return QVariant();
        }
    }
    if (role == Qt::FontRole && index.column() == 0)
        return list_edits::bold_if(s.is_enabled);
    return QVariant();
}

bool cyclogram_model::insertRows(int, int count, const QModelIndex&)
{
    // row is ignored and any count from 1 up adds a single stage, appended by
    // list_edits::append_distinct while the cyclogram is below capacity.
    if (count < 1 || stages().size() >= cyclogram::capacity)
        return false;
    list_edits::append_distinct(*this, stages());
    return true;
}

bool cyclogram_model::removeRows(int row, int count, const QModelIndex&)
{
    return list_edits::remove_row(*this, stages(), row, count);
}

bool cyclogram_model::move_up(int row)
{
    return list_edits::move_row(*this, stages(), row, row - 1);
}

bool cyclogram_model::move_down(int row)
{
    return list_edits::move_row(*this, stages(), row, row + 1);
}

// ---- stage_params_model -----------------------------------------------------------------

stage_params_model::stage_params_model(QObject* parent, stage* s) : QAbstractListModel(parent), stage_(s) {}

stage_param* stage_params_model::param_at(const QModelIndex& index) const
{
    // Indexes of other models and rows past the end are rejected, so callers get null rather than
    // a parameter from the wrong list.
    if (!index.isValid() || index.model() != this || index.row() >= rowCount())
        return nullptr;
    return &stage_->at(static_cast<std::size_t>(index.row()));
}

int stage_params_model::rowCount(const QModelIndex& parent) const
{
    // A model built with no stage shows no rows and refuses every edit.
    return parent.isValid() || !stage_ ? 0 : static_cast<int>(stage_->size());
}

QVariant stage_params_model::data(const QModelIndex& index, int role) const
{
    const stage_param* p = param_at(index);
    if (!p || role != Qt::DisplayRole)
        return QVariant();
    return to_qstring(p->display_name());
}

bool stage_params_model::insertRows(int, int count, const QModelIndex& parent)
{
    // One empty parameter is appended at the end whatever row and count say, up to
    // stage::max_params.
    if (parent.isValid() || !stage_ || count < 1 || stage_->size() >= stage::max_params)
        return false;
    const int n = rowCount();
    beginInsertRows(QModelIndex(), n, n);
    stage_->push_back(stage_param());
    endInsertRows();
    return true;
}

bool stage_params_model::removeRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || !stage_ || row < 0 || row >= rowCount() || count < 1)
        return false;
    // A parameter's name carries its number: taking one from the middle renames those after
    // it, which only a reset tells.
    if (row + 1 < rowCount()) {
        beginResetModel();
        stage_->remove(static_cast<std::size_t>(row));
        endResetModel();
        return true;
    }
    // Removing the last parameter renames nothing, so a plain removal signal is enough.
    beginRemoveRows(QModelIndex(), row, row);
    stage_->remove(static_cast<std::size_t>(row));
    endRemoveRows();
    return true;
}

void stage_params_model::reinsert(int row, const stage_param& p, const QModelIndex& parent)
{
    // Inserting before existing rows renumbers the names after it, so a reset is used here as in
    // removeRows; appending at the end uses an insert signal.
    if (row < rowCount()) {
        beginResetModel();
        stage_->insert(static_cast<std::size_t>(row), p);
        endResetModel();
        return;
    }
    beginInsertRows(parent, row, row);
    stage_->insert(static_cast<std::size_t>(row), p);
    endInsertRows();
}

bool stage_params_model::move_up(int row, const QModelIndex& parent)
{
    if (parent.isValid() || row < 1 || row >= rowCount())
        return false;
    // With rows A, B, C and row 2: B is copied, row 1 is removed so that C moves to row 1, and the
    // copy is reinserted at row 2, giving A, C, B. The copy has to be taken first because the
    // removal destroys the stored element.
    stage_param moved = stage_->at(static_cast<std::size_t>(row - 1));
    // identity_shift::move runs once before the removal and once after the reinsertion, so both
    // calls must stay on their side of those steps.
    identity_shift::move(stage_->at(static_cast<std::size_t>(row - 1)), moved);
    removeRow(row - 1);
    reinsert(row, moved, parent);
    identity_shift::move(moved, stage_->at(static_cast<std::size_t>(row)));
    return true;
}

bool stage_params_model::move_down(int row, const QModelIndex& parent)
{
    if (parent.isValid() || row < 0 || row >= rowCount() - 1)
        return false;
    // With rows A, B, C and row 0: B is copied, removed and reinserted at row 0, giving B, A, C.
    // Because row 0 is below the shortened count, reinsert resets the model.
    stage_param moved = stage_->at(static_cast<std::size_t>(row + 1));
    identity_shift::move(stage_->at(static_cast<std::size_t>(row + 1)), moved);
    removeRow(row + 1);
    reinsert(row, moved, parent);
    identity_shift::move(moved, stage_->at(static_cast<std::size_t>(row)));
    return true;
}

// ---- stage_points_model -----------------------------------------------------------------

namespace {

enum point_column : int { type_column = 0, time_column = 1, event_column = 2, action_column = 3, value_column = 4 };

// Targets whose points carry a value: regulators and analog outputs, single or whole groups.
bool has_value_column(const cnumber& ref)
{
    // The value column depends only on the target's group code, so it follows the kind of target
    // and not the point's action.
    return ref.group >= 120 && ref.group <= cnumber::regulator_code;
}

int point_columns(const cnumber& ref)
{
    // Value targets get five columns, and tables, stages and channels four. Any other target gets
    // no columns, so its points show no cells.
    if (has_value_column(ref))
        return 5;
    if (ref.is_table() || ref.is_stage() || ref.is_channel())
        return 4;
    return 0;
}

// Disabled cells stay selectable and editable but lack ItemIsEnabled, so views show them but do
// not let the user interact with them.
constexpr int flags_disabled = Qt::ItemIsSelectable | Qt::ItemIsEditable;
constexpr int flags_enabled = flags_disabled | Qt::ItemIsEnabled;

bool regulator_value_action(std::uint32_t action)
{
    // This is an inclusive range of action codes, from set_hand_value to set_task_func.
    return action >= stage_point_action_definition::set_hand_value && action <= stage_point_action_definition::set_task_func;
}

QString action_caption(const stage_point& p, const cnumber& ref, const version* processor)
{
    // Without a processor version, a default-constructed version decides the allowed actions. An
    // action not allowed for this target shows as empty text.
    const version fallback;
    for (const tagged_enum_row& r : stage_point::allowed_actions(ref, processor ? *processor : fallback))
        if (r.value == p.action.value())
            return to_qstring(r.caption);
    return QString();
}

} // namespace

stage_points_model::stage_points_model(QObject* parent, stage_param* param, const version* processor)
    : QAbstractTableModel(parent), param_(param), processor_(processor)
{
}

void stage_points_model::target_changed()
{
    // The column count, headers and flags all follow param_->chan, so after the target changes
    // only a reset makes views read them again.
    beginResetModel();
    endResetModel();
}

int stage_points_model::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !param_ ? 0 : static_cast<int>(param_->size());
}

int stage_points_model::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || !param_ ? 0 : point_columns(param_->chan);
}

QVariant stage_points_model::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && param_) {
        switch (section) {
        case type_column: return to_qstring(tr_utf8("stage_points_model", "Type"));
        case time_column: return to_qstring(tr_utf8("stage_points_model", "Time"));
        case event_column: return to_qstring(tr_utf8("stage_points_model", "Event"));
        case action_column:
            // For a table target the fourth column holds the table's value for the row, not an
            // action.
            return param_->chan.is_table() ? to_qstring(tr_utf8("stage_points_model", "Value"))
                                           : to_qstring(tr_utf8("stage_points_model", "Action"));
        case value_column:
            if (has_value_column(param_->chan))
                return to_qstring(tr_utf8("stage_points_model", "Value"));
            break;
        default: break;
        }
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

QVariant stage_points_model::display(const stage_point& p, int row, int column) const
{
    const cnumber& ref = param_->chan;
    const zelta7* root = param_->root();
    switch (column) {
    case type_column: {
        // Points of a table target always show as Time points, whatever type they store.
        const std::uint32_t type = ref.is_table() ? std::uint32_t(stage_point_type_definition::time) : p.type.value();
        return to_qstring(tagged_enum<stage_point_type_definition>::caption(type));
    }
    case time_column: return to_qtime(p.time).toString(QStringLiteral("hh:mm:ss"));
    case event_column: {
        // The event shows the channel's name when the configuration finds that channel, and the
        // reference's text otherwise.
        if (const channel* c = root ? root->chans.find_channel(p.event) : nullptr)
            return to_qstring(c->display_name());
        return to_qstring(p.event.to_text());
    }
    case action_column:
        if (ref.is_table()) {
            // Values come from the configuration's table at the target's index, one per row; a
            // missing table or a row past its count shows 0.
            const table* t = root && ref.index < root->tables.size() ? &root->tables.at(ref.index) : nullptr;
            if (!t || static_cast<std::uint32_t>(row) >= t->count())
                return 0.0;
            return static_cast<double>(list_edits::five_decimals(t->value(static_cast<std::size_t>(row))));
        }
        // Targets that are none of table, channel, regulator or stage show the value column's text
        // here instead.
        if (ref.is_channel() || ref.is_regulator() || ref.is_stage())
            return action_caption(p, ref, processor_);
        return display(p, row, value_column);
    default:
        if (ref.is_regulator()) {
            const std::uint32_t a = p.action.value();
            // A regulator point shows a value only for value-setting actions and shows 0 for the
            // others; set_task_func shows the chosen function instead of a number.
            if (!regulator_value_action(a))
                return 0;
            if (a == stage_point_action_definition::set_task_func)
                return to_qstring(p.func.to_display_text());
            return list_edits::five_decimals(p.value);
        }
        if (has_value_column(ref))
            return list_edits::five_decimals(p.value);
        return QVariant();
    }
}

QVariant stage_points_model::user(const stage_point& p, int column) const
{
    switch (column) {
    // The user role gives editors the raw codes. For a regulator with set_task_func the value
    // column gives the function's text, and 0 for its other actions.
    case type_column: return static_cast<int>(p.type.value());
    case action_column: return static_cast<int>(p.action.value());
    case value_column:
        if (!param_->chan.is_regulator())
            return QVariant();
        if (p.action.value() == stage_point_action_definition::set_task_func)
            return to_qstring(p.func.to_text());
        return 0;
    default: return QVariant();
    }
}

QVariant stage_points_model::data(const QModelIndex& index, int role) const
{
    // IndexIsValid also checks the row and column against rowCount and columnCount, which are 0
    // without a parameter, so param_ is non-null past this check.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return QVariant();
    const stage_point& p = param_->at(static_cast<std::size_t>(index.row()));
    if (role == Qt::DisplayRole)
        return display(p, index.row(), index.column());
    if (role == Qt::UserRole)
        return user(p, index.column());
    return QVariant();
}

Qt::ItemFlags stage_points_model::flags(const QModelIndex& index) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return Qt::NoItemFlags;
    const stage_point& p = param_->at(static_cast<std::size_t>(index.row()));
    const cnumber& ref = param_->chan;
    const bool table = ref.is_table();
    int f = flags_enabled;
    switch (index.column()) {
    case type_column: f = table ? flags_disabled : flags_enabled; break;
    case time_column: f = p.is_event() ? flags_disabled : flags_enabled; break;
    case event_column:
        // Only event points of targets that are not tables accept a dropped channel in the event
        // cell.
        if (table || !p.is_event())
            f = flags_disabled;
        else
            f = flags_enabled | Qt::ItemIsDropEnabled;
        break;
    case action_column: f = table ? flags_disabled : flags_enabled; break;
    default: {
        const std::uint32_t a = p.action.value();
        // The value cell is enabled for regulator value actions, and for other targets only for
        // aout_set_value_action.
        const bool on = ref.is_regulator() ? regulator_value_action(a) : a == aout_set_value_action;
        f = on ? flags_enabled : flags_disabled;
        break;
    }
    }
    return Qt::ItemFlags(f);
}

QStringList stage_points_model::mimeTypes() const
{
    // Drops accept channel references of the four input and output kinds.
    return unit_mime_formats(mime_di | mime_ai | mime_do | mime_ao);
}

bool stage_points_model::dropMimeData(const QMimeData* data, Qt::DropAction action, int, int, const QModelIndex& parent)
{
    // A drop is ignored unless it is a copy onto an existing row, and the method returns true
    // either way.
    if (!data || action != Qt::CopyAction || !parent.isValid() || parent.row() >= rowCount())
        return true;
    // The dropped text is parsed as a channel reference and replaces that row's event; only the
    // event cell is announced as changed.
    param_->at(static_cast<std::size_t>(parent.row())).event = cnumber::parse(to_std_string(data->text()));
    const QModelIndex cell = index(parent.row(), event_column);
    emit dataChanged(cell, cell, { Qt::DisplayRole });
    return true;
}

bool stage_points_model::insertRows(int, int count, const QModelIndex& parent)
{
    // One default point is appended at the end whatever row and count say, up to
    // stage_param::max_points.
    if (parent.isValid() || !param_ || count < 1 || param_->size() >= stage_param::max_points)
        return false;
    const int n = rowCount();
    beginInsertRows(QModelIndex(), n, n);
    param_->push_back(stage_point());
    endInsertRows();
    return true;
}

bool stage_points_model::removeRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || !param_ || row < 0 || row >= rowCount() || count < 1)
        return false;
    // Only the single point at row is removed.
    beginRemoveRows(QModelIndex(), row, row);
    param_->remove(static_cast<std::size_t>(row));
    endRemoveRows();
    return true;
}

void stage_points_model::reinsert(int row, const stage_point& p, const QModelIndex& parent)
{
    // Unlike the parameter model, rows here are reinserted with a plain insert signal and never
    // with a reset.
    beginInsertRows(parent, row, row);
    param_->insert(static_cast<std::size_t>(row), p);
    endInsertRows();
}

bool stage_points_model::move_up(int row, const QModelIndex& parent)
{
    if (parent.isValid() || row < 1 || row >= rowCount())
        return false;
    // This is the same swap as in the parameter model: the point at row - 1 is copied, removed and
    // reinserted at row.
    const stage_point moved = param_->at(static_cast<std::size_t>(row - 1));
    removeRow(row - 1);
    reinsert(row, moved, parent);
    return true;
}

bool stage_points_model::move_down(int row, const QModelIndex& parent)
{
    if (parent.isValid() || row < 0 || row >= rowCount() - 1)
        return false;
    const stage_point moved = param_->at(static_cast<std::size_t>(row + 1));
    removeRow(row + 1);
    reinsert(row, moved, parent);
    return true;
}
