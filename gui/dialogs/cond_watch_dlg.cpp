/*
 * Edits the conditions of one break point in a five-column table whose cells get their editors
 * from cond_delegate. Combos filled from enumeration definitions serve the object, operator,
 * property and state cells. Line edits take typed operands, and a time editor serves a time
 * operand. The model works on the dialog's own break_point copy, and the toolbar actions and the
 * Clear button add and remove its rows. accept checks every condition in order and reports the
 * first failure by its one-based number, so only a fully checked copy reaches
 * edit_break_point_conditions, which copies it back to the caller.
 */
#include "gui/dialogs/cond_watch_dlg.h"

#include "ui_cond_watch_dlg.h"

#include "common/translation.h"
#include "gui/framework/combo_helpers.h"
#include "gui/framework/gui_helpers.h"
#include "gui/framework/user_input.h"
#include "gui/models/cond_watch_model.h"
#include "gui/shell/main_window.h"
#include "gui/shell/prompt.h"
#include "zelta7/cnumber.h"

#include <QComboBox>
#include <QHeaderView>
#include <QIcon>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTimeEdit>
#include <QToolBar>

#include <cstdint>
#include <exception>

namespace {

using operand = dbg_cond_operand_type_definition;

// Column order of the condition table; the delegate, the header sizing and the row_type helpers
// all address cells by these values.
enum cond_column { type1_col = 0, operand1_col, operator_col, type2_col, operand2_col };

// The row of value in E's table, or the first row, without the logged miss of the
// enumeration's own constructor.
template <class E>
std::uint32_t cond_dlg_value(std::uint32_t value)
{
    // Returns the value itself when found, so the result is always a value present in the table;
    // e.g. an unlisted 99 becomes the first row's value.
    const auto& rows = E::definitions();
    for (const auto& r : rows)
        if (r.value == value)
            return r.value;
    return rows.front().value;
}

// A plain membership test: unlike cond_dlg_value, it lets accept tell a code outside the table
// apart from the first row.
template <class E>
bool cond_dlg_known(std::uint32_t value)
{
    for (const auto& r : E::definitions())
        if (r.value == value)
            return true;
    return false;
}

// A combo box of E's rows: each shows its caption and carries its value under the user role.
template <class E>
QComboBox* cond_combo(QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    // Entries follow the definitions' order.
    fill_combo<E>(combo, E::definitions().begin(), E::definitions().end());
    return combo;
}

std::uint32_t row_type1(const QModelIndex& index)
{
    // Reads the object kind stored in the same row's type1 cell; the operator and right operand
    // editors depend on it.
    return index.sibling(index.row(), type1_col).data(Qt::UserRole).toUInt();
}

std::uint32_t row_type2(const QModelIndex& index)
{
    // The property stored in the same row's type2 cell, used together with type1 to pick the right
    // operand's editor.
    return index.sibling(index.row(), type2_col).data(Qt::UserRole).toUInt();
}

// One channel, not a whole group nor another kind of object. A number too long for a
// reference is no channel either.
bool single_channel(const std::string& text)
{
    // Any std::exception from parsing counts as not a single channel.
    try {
        return cnumber::parse(text).is_channel();
    } catch (const std::exception&) {
        return false;
    }
}

// Whether text may stand as an operand of the kind; other is the kind of the condition's
// other side, and a Time or Stage condition takes any operand there.
bool cond_operand_valid(std::uint32_t kind, const std::string& text, std::uint32_t other)
{
    // A Time or Stage kind on the other side accepts any text here; accept passes operand::block
    // as other for the left operand, so this skip never applies to it.
    if (other == operand::time || other == operand::cycle_stage)
        return true;
    const QString t = to_qstring(text);
    bool ok = false;
    switch (kind) {
    case operand::value:
    case operand::state:
        // Value and State both need text that converts to a double: "1.5" or "0" pass, "on" fails.
        t.toDouble(&ok);
        return ok;
    case operand::chan:
        return single_channel(text);
    case operand::block:
        // A block title, never a number.
        t.toDouble(&ok);
        return !ok;
    case operand::cycle_stage:
        // Base ten only, so "12" passes while "0x10" and "1.5" fail.
        t.toInt(&ok, 10);
        return ok;
    case operand::time:
        return true;
    default:
        // Kind codes outside the listed cases are never valid.
        return false;
    }
}

} // namespace

// ---- cond_delegate ---------------------------------------------------------------------------

QWidget* cond_delegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    // connect needs a non-const receiver, while createEditor is const.
    auto* self = const_cast<cond_delegate*>(this);
    const auto with_combo = [self](QComboBox* combo) {
        // Choosing an entry signals the delegate at once.
        connect(combo, QOverload<int>::of(&QComboBox::activated), self, QOverload<int>::of(&delegate::item_activated));
        return combo;
    };
    const auto with_line = [self](QLineEdit* edit) {
        connect(edit, &QLineEdit::editingFinished, self, QOverload<>::of(&delegate::item_activated));
        return edit;
    };

    switch (index.column()) {
    case type1_col: return with_combo(cond_combo<dbg_cond_object>(parent));
    case operand1_col: return with_line(new QLineEdit(parent));
    case operator_col: {
        QComboBox* combo = cond_combo<dbg_cond_operator>(parent);
        // A stage is only ever in a state or not.
        if (cond_dlg_value<dbg_cond_operand_type>(row_type1(index)) == operand::cycle_stage) {
            auto* items = qobject_cast<QStandardItemModel*>(combo->model());
            // Entries other than equal and not equal stay listed but disabled; this needs the
            // combo's model to be a QStandardItemModel, hence the null check.
            for (int i = 0; items != nullptr && i < combo->count(); ++i) {
                const std::uint32_t op = combo->itemData(i, Qt::UserRole).toUInt();
                if (op != dbg_cond_operator_definition::equal && op != dbg_cond_operator_definition::not_equal)
                    items->item(i)->setEnabled(false);
            }
        }
        return with_combo(combo);
    }
    case type2_col: return with_combo(cond_combo<dbg_cond_property>(parent));
    case operand2_col: {
        const std::uint32_t type1 = row_type1(index);
        const std::uint32_t type2 = row_type2(index);
        // The right operand's editor follows the left kind first and then the property. Time gives
        // a clock, and a state property of a channel or block gives its state list. A stage gives
        // stage states, and anything else gives free text.
        if (type1 == operand::time) {
            // Committed when the cell's editor closes.
            auto* edit = new QTimeEdit(parent);
            edit->setDisplayFormat(QStringLiteral("hh:mm:ss"));
            return edit;
        }
        if (type1 == operand::chan && type2 == operand::state)
            return with_combo(cond_combo<dbg_chan_state>(parent));
        if (type1 == operand::block && type2 == operand::state)
            return with_combo(cond_combo<dbg_block_state>(parent));
        if (type1 == operand::cycle_stage)
            return with_combo(cond_combo<dbg_stage_state>(parent));
        return with_line(new QLineEdit(parent));
    }
    default: return nullptr;
    }
}

void cond_delegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* time = qobject_cast<QTimeEdit*>(editor)) {
        bool ok = false;
        // The cell stores seconds since midnight under the user role; e.g. 3725 shows as 01:02:05.
        // A value that is not a number leaves the editor's own initial time.
        const int s = index.data(Qt::UserRole).toInt(&ok);
        if (ok)
            time->setTime(QTime(s / 3600, (s % 3600) / 60, s % 60));
    } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // Combos select by the stored code, not by position.
        select_combo_data(combo, index.data(Qt::UserRole).toInt());
    } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        line->setText(index.data(Qt::DisplayRole).toString());
    }
}

void cond_delegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* time = qobject_cast<QTimeEdit*>(editor)) {
        const QTime t = time->time();
        // The inverse of setEditorData: 01:02:05 stores 1*3600 + 2*60 + 5 = 3725, under the user
        // role.
        model->setData(index, t.hour() * 3600 + t.minute() * 60 + t.second(), Qt::UserRole);
    } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // No entry chosen: a stored code outside the list stays as it is rather than become
        // whatever an empty choice reads as.
        if (combo->currentIndex() < 0)
            return;
        const QVariant chosen = combo->currentData(Qt::UserRole);
        if (index.column() == type1_col) {
            const QVariant previous = index.data(Qt::UserRole);
            // The new kind is written first; the right operand is reset only when the code
            // actually differs, so choosing the same kind again keeps it.
            model->setData(index, chosen, Qt::EditRole);
            // The right operand starts again as if 0 had been chosen for the new kind.
            if (chosen.toUInt() != previous.toUInt())
                model->setData(index.sibling(index.row(), operand2_col), 0, Qt::EditRole);
        } else {
            model->setData(index, chosen, Qt::EditRole);
        }
    } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        // The text is stored as typed; checking it waits for accept.
        model->setData(index, line->text(), Qt::EditRole);
    }
}

// ---- cond_watch_dlg --------------------------------------------------------------------------

cond_watch_dlg::cond_watch_dlg(QWidget* parent, const break_point& point, zelta7* root)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowCloseButtonHint),
      ui_(std::make_unique<Ui::cond_watch_dlg>()), point_(point), root_(root)
{
    ui_->setupUi(this);

    fill_combo<dbg_operator>(ui_->oper, dbg_operator::definitions().begin(), dbg_operator::definitions().end());
    // Selects the break point's current join by its code.
    select_combo_data(ui_->oper, static_cast<int>(point_.join.value()));

    auto* editors = new cond_delegate(this);
    // One delegate instance serves all five columns.
    for (int column : { operator_col, type1_col, operand1_col, type2_col, operand2_col })
        ui_->arguments->setItemDelegateForColumn(column, editors);
    connect(editors, &delegate::model_changed, this, &cond_watch_dlg::model_changed);

    // The model gets the address of point_, so edits land in the dialog's copy and reach the
    // caller's break point only after acceptance.
    model_ = new cond_watch_model(this, &point_);
    ui_->arguments->setModel(model_);
    // Any trigger, a single click included, opens a cell's editor.
    ui_->arguments->setEditTriggers(QAbstractItemView::AllEditTriggers);
    QHeaderView* header = ui_->arguments->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Stretch);
    // All columns share the width except the left operand, which sizes to its contents.
    header->setSectionResizeMode(operand1_col, QHeaderView::ResizeToContents);

    connect(ui_->ok, &QPushButton::clicked, this, &cond_watch_dlg::accept);
    connect(ui_->cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_->clear, &QPushButton::clicked, this, &cond_watch_dlg::clear);
    ui_->clear->setFocusPolicy(Qt::NoFocus);

    auto* bar = new QToolBar(this);
    add_action_ = bar->addAction(QIcon(QStringLiteral(":/images/add.png")),
                                 to_qstring(tr_utf8("cond_watch_dlg", "Add item")));
    delete_action_ = bar->addAction(QIcon(QStringLiteral(":/images/delete.png")),
                                    to_qstring(tr_utf8("cond_watch_dlg", "Delete item")));
    ui_->verticalLayout->insertWidget(0, bar);
    connect(add_action_, &QAction::triggered, this, &cond_watch_dlg::add_item);
    connect(delete_action_, &QAction::triggered, this, &cond_watch_dlg::del_item);

    install_wheel_filters(this);
    // Sets Delete's initial enabled state from the starting conditions.
    update_actions();
}

cond_watch_dlg::~cond_watch_dlg() = default;

// Reads the conditions straight from point_, so it runs after each row change to follow the model.
void cond_watch_dlg::update_actions() { delete_action_->setEnabled(!point_.conds.empty()); }

void cond_watch_dlg::add_item()
{
    model_->insertRows(model_->rowCount(), 1);
    update_actions();
}

void cond_watch_dlg::del_item()
{
    const QModelIndex current = ui_->arguments->currentIndex();
    if (current.isValid()) {
        const int row = current.row();
        model_->removeRows(row, 1);
        // Keeps a selection near the removed row: removing row 3 selects row 2, and removing row 0
        // selects the new row 0, which is invalid when the table is now empty.
        ui_->arguments->setCurrentIndex(model_->index(row > 0 ? row - 1 : 0, 0));
    }
    update_actions();
}

void cond_watch_dlg::clear()
{
    // Removes the first row once for each row counted at the start.
    for (int n = model_->rowCount(); n > 0; --n)
        model_->removeRows(0, 1);
    update_actions();
}

// Connected to the delegate's model_changed signal; it does nothing.
void cond_watch_dlg::model_changed() {}

void cond_watch_dlg::accept()
{
    // With nothing selected the join falls back to the first definition; a selected code is mapped
    // through cond_dlg_value. The join is taken before the checks, so the copy keeps it even when
    // accept returns early.
    point_.join = dbg_operator(ui_->oper->currentIndex() < 0
                                   ? dbg_operator::definitions().front().value
                                   : cond_dlg_value<dbg_operator>(ui_->oper->currentData(Qt::UserRole).toUInt()));

    // Per condition the checks run in order: operator, then left operand, then right operand
    // judged against the left kind.
    for (std::size_t i = 0; i < point_.conds.size(); ++i) {
        const dbg_condition& c = point_.conds[i];
        std::string failure;
        // Any code outside the table, not only the one past its end: such a condition could
        // neither be saved nor sent.
        if (!cond_dlg_known<dbg_cond_operator>(c.op))
            failure = tr_utf8("cond_watch_dlg", "Condition %1: Invalid operator");
        else if (!cond_operand_valid(c.ltype, c.left, operand::block))
            failure = tr_utf8("cond_watch_dlg", "Condition %1: Left operand not valid");
        else if (!cond_operand_valid(c.rtype, c.right, c.ltype))
            failure = tr_utf8("cond_watch_dlg", "Condition %1: Right operand not valid");
        // A passing condition moves on to the next; the first failing one ends the loop.
        if (failure.empty())
            continue;

        prompt_box box;
        box.icon = QMessageBox::Information;
        box.title = to_qstring(tr_utf8("cond_watch_dlg", "Validation"));
        // %1 takes the one-based number: the condition at index 0 reads "Condition 1".
        box.text = to_qstring(failure).arg(i + 1);
        box.buttons = QStringList { QStringLiteral("OK") };
        box.default_button = 0;
        box.escape_button = 0;
        prompt::current().message(this, box);
        // Returns without accepting, so the dialog stays open.
        return;
    }
    QDialog::accept();
}

bool edit_break_point_conditions(QWidget* parent, break_point& point, zelta7* root)
{
    cond_watch_dlg dlg(parent, point, root);
    if (run_dialog(dlg) != QDialog::Accepted)
        return false;
    // Copies the whole edited break point back, join and conditions alike.
    point = dlg.point();
    return true;
}
