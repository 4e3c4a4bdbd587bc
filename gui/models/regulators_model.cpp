/*
 * Presents the configuration's regulators as a two-column table of name and programmed state,
 * which grows by appending one regulator, shrinks one row at a time and is reordered by swapping
 * neighbours. It also presents one regulator's two coefficient groups as a small table. List edits
 * are wrapped in begin_reset and end_reset, then expand is emitted with the list so the view can
 * redisplay it. The coefficient table reads and writes the regulator's floats in place through
 * coeff. Its column count follows the regulator's type, so type_changed must be called after the
 * type changes for views to gain or lose the Td column.
 */
#include "gui/models/regulators_model.h"

#include "common/translation.h"
#include "gui/framework/gui_helpers.h"
#include "gui/models/list_edits.h"
#include "zelta7/process/regulator.h"
#include "zelta7/process/regulator_list.h"
#include "zelta7/zelta7.h"

// ---- regulators_model -------------------------------------------------------------------

regulators_model::regulators_model(QObject* parent, regulator_list* list) : unit_model(parent, list, true) {}

regulator_list& regulators_model::list() const
{
    // The constructor hands the unit_model base a regulator_list as its root, and this cast relies
    // on that.
    return *static_cast<regulator_list*>(root_);
}

int regulators_model::columnCount(const QModelIndex& parent) const
{
    // The list is flat: child indexes have no columns, and the top level has the Name and Enabled
    // columns.
    return parent.isValid() ? 0 : 2;
}

QVariant regulators_model::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        switch (section) {
        case 0: return to_qstring(tr_utf8("regulators_model", "Name"));
        case 1: return to_qstring(tr_utf8("regulators_model", "Enabled"));
        default: break;
        }
    }
    // Other sections, vertical headers and non-display roles fall through to the base.
    return unit_model::headerData(section, orientation, role);
}

QVariant regulators_model::data(const QModelIndex& index, int role) const
{
    // Only display text is given, and rows at or past the base's rowCount yield nothing, which
    // keeps the at() call below in range.
    if (!index.isValid() || role != Qt::DisplayRole || index.row() >= rowCount())
        return QVariant();
    const regulator& r = list().at(static_cast<std::size_t>(index.row()));
    switch (index.column()) {
    case 0: return to_qstring(r.caption_or_default());
    case 1:
        // The enabled flag is shown as whether the regulator is programmed or not.
        return r.enabled ? to_qstring(tr_utf8("regulators_model", "Programmed"))
                         : to_qstring(tr_utf8("regulators_model", "Not programmed"));
    default: return QVariant();
    }
}

bool regulators_model::insertRows(int, int count, const QModelIndex&)
{
    // Row is ignored and count only has to be positive: each call appends exactly one regulator.
    // Once the list holds max_regulators (100), the call refuses.
    if (count < 1 || list().size() >= static_cast<std::size_t>(max_regulators))
        return false;
    begin_reset();
    list().push_back(regulator());
    // Makes the newly appended, last regulator's caption differ from the others, comparing through
    // caption_or_default and writing through set_caption.
    list_edits::make_last_caption_distinct(
        list(), [](const regulator& r) { return r.caption_or_default(); },
        [](regulator& r, const std::string& text) { r.set_caption(text); });
    end_reset();
    emit expand(list());
    return true;
}

bool regulators_model::removeRows(int row, int count, const QModelIndex&)
{
    if (row < 0 || row >= rowCount() || count < 1)
        return false;
    begin_reset();
    // The predecessor's casc ties it to the regulator that followed it. Clearing the flag stops it
    // from pairing with whatever moves up into this row. Row 0 has no predecessor, and only one
    // row is removed whatever count says.
    if (row > 0)
        list().at(static_cast<std::size_t>(row - 1)).casc = false;
    list().remove(static_cast<std::size_t>(row));
    end_reset();
    emit expand(list());
    return true;
}

bool regulators_model::move_up(int row)
{
    if (row < 1 || row >= rowCount())
        return false;
    // The model itself is passed so move_by_copy can report the change to views. Row 0 cannot move
    // up.
    list_edits::move_by_copy(*this, list(), row, row - 1);
    return true;
}

bool regulators_model::move_down(int row)
{
    // The last row cannot move down, and an empty list fails because rowCount() - 1 is -1.
    if (row < 0 || row >= rowCount() - 1)
        return false;
    list_edits::move_by_copy(*this, list(), row, row + 1);
    return true;
}

// ---- regulator_coeffs_model -------------------------------------------------------------

regulator_coeffs_model::regulator_coeffs_model(QObject* parent, regulator* reg)
    : QAbstractTableModel(parent), reg_(reg)
{
}

void regulator_coeffs_model::type_changed()
{
    // An empty reset is enough: it makes views re-query columnCount, which reads the regulator's
    // current type.
    beginResetModel();
    endResetModel();
}

int regulator_coeffs_model::rowCount(const QModelIndex& parent) const
{
    // There is one row per coefficient group in reg_->cgroup, and no rows without a regulator.
    return parent.isValid() || !reg_ ? 0 : 2;
}

int regulator_coeffs_model::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !reg_)
        return 0;
    // PID regulators show Ko, Kp, Ti and Td, while every other type stops at Ti.
    return reg_->type.value() == regulator_type_definition::pid ? 4 : 3;
}

QVariant regulator_coeffs_model::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        switch (section) {
        case 0: return to_qstring(tr_utf8("regulator_coeffs_model", "Ko"));
        case 1: return to_qstring(tr_utf8("regulator_coeffs_model", "Kp"));
        case 2: return to_qstring(tr_utf8("regulator_coeffs_model", "Ti"));
        case 3: return to_qstring(tr_utf8("regulator_coeffs_model", "Td"));
        default: break;
        }
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

float& regulator_coeffs_model::coeff(int row, int column) const
{
    // There is no bounds check here. Callers pass only indexes that checkIndex accepted, so row is
    // 0 or 1. Column 3 and above map to Td.
    coeff_group& g = reg_->cgroup[static_cast<std::size_t>(row)];
    switch (column) {
    case 0: return g.Ko;
    case 1: return g.Kp;
    case 2: return g.Ti;
    default: return g.Td;
    }
}

QVariant regulator_coeffs_model::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return QVariant();
    // The stored float is shown as list_edits::five_decimals renders it.
    return list_edits::five_decimals(coeff(index.row(), index.column()));
}

bool regulator_coeffs_model::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return false;
    float& c = coeff(index.row(), index.column());
    c = value.toFloat();
    emit dataChanged(index, index, { Qt::DisplayRole, Qt::EditRole });
    // The value is stored and dataChanged is sent either way. The return only flags a Kp, Ti or Td
    // whose five-decimal value is zero, while Ko may be zero. For example, 0.000001 in column 1 is
    // stored but gives false.
    return index.column() == 0 || list_edits::five_decimals(c) != 0.0f;
}

Qt::ItemFlags regulator_coeffs_model::flags(const QModelIndex& index) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEditable;
    // Without a root, pwm is false and every cell is enabled.
    const zelta7* root = reg_->root();
    const bool pwm = root && reg_->has_pwm_output(root->chans);
    // Td cells stay selectable and editable but lose ItemIsEnabled when the regulator drives a PWM
    // output among the root's channels.
    if (index.column() != 3 || !pwm)
        f |= Qt::ItemIsEnabled;
    return f;
}
