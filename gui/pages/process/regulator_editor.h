// The page of one regulator: its control loop, special algorithm, differential valve
// settings, active task source and cycle stage, how the panels show it (a sub-form, which
// holds the list of task sources), and for the master of a cascade pair the outer loop of its
// partner, the regulator after it. A cascade slave shows its master's page switched off.
// Which fields show and take input follows the regulator's type, algorithm, valve and
// cascade, the processor's letter and device type, and the panel flags.
#pragma once

#include "gui/framework/editor.h"
#include "gui/framework/shown_values.h"

#include <QStyledItemDelegate>
#include <QWidget>

#include <memory>

namespace Ui {
class regulator_editor;
}
class QButtonGroup;
class QLineEdit;
class TreeBox;
class cnumber;
class pregulators_editor;
class regulator;
class task_comp_editor;

// The cells of a coefficient table: a line edit taking the numbers of its column (Ko from
// -9999, Kp and Td to 9999, Ti to 999.9); an emptied cell keeps its value.
class regulator_coeff_delegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};

class regulator_editor : public QWidget, public view_editor {
    Q_OBJECT
public:
    explicit regulator_editor(QWidget* parent = nullptr);
    ~regulator_editor() override;

    // u must be a regulator (std::bad_cast otherwise).
    void load(unit& u) override;
    // Writes the fields the user changed since load, the partner's outer loop for a cascade
    // master. The edited caption (unique in the list), identifier and numbers are checked
    // first: a refused one throws its message with the regulator and its partner unchanged.
    void store(unit& u) override;
    QWidget* widget() override { return this; }
    bool can_copy() override { return true; }
    // The stored regulator's copy, owned by the caller.
    unit* copy() override;
    // A regulator; one heading a cascade only onto a regulator that can head one.
    bool can_paste(const unit& u) override;
    // The pasted regulator's settings into the bound one, shown and announced.
    void paste(const unit& u) override;
    // 0 task_chan, 1 chan, 2 output, 3 chan_ext, 4 cycle_stage, 5 out_minus, 6 out_plus,
    // 7 lim_up, 8 lim_down, 9 pos_chan, 10 stop_chan, 11 pvmin, 12 pvmax, 13 tx, 14 stop_time.
    QWidget* field_widget(int n) override;

    pregulators_editor* panel_page() const { return pregs_; }
    task_comp_editor* task_components() const { return task_comps_; }

    // The handlers of the fields. Not declared as slots: the form's by-name connection would
    // take the "on_" names for its own and complain.
    void change_alg_type(int);
    void enabled(bool on);
    void casc(bool on);
    void on_task_comp_list_changed();
    void type_changed(int);
    void out_changed();
    // Stores the whole page (its checks included), then the controls.
    void task_chan_changed();
    void valve_changed(int);
    void penabled(bool);
    // The caption and the identifier written as typed, when both pass their checks.
    void on_id_changed(const QString&);
    void on_edit_id();
    void update_controls();

private:
    regulator* bound_regulator() const;
    // The caption field's text as r keeps it.
    std::string kept_caption(const regulator& r) const;
    // The regulator after r in its list; null without one.
    regulator* partner_of(const regulator& r) const;
    // r heads a cascade pair: casc set and a regulator after it at an odd place.
    bool cascaded(const regulator& r) const;
    void load_ext_loop(regulator& partner);
    QList<QWidget*> field_widgets() const;
    QList<QWidget*> ext_field_widgets() const;
    void set_up_picker(TreeBox* box, bool whole_configuration, int kind_mask, const QString& pattern, const cnumber& value);

    std::unique_ptr<Ui::regulator_editor> ui_;
    pregulators_editor* pregs_ = nullptr;
    task_comp_editor* task_comps_ = nullptr;
    QButtonGroup* int_groups_ = nullptr;
    QButtonGroup* ext_groups_ = nullptr;
    QString id_text_;
    shown_values shown_;
    // What the outer loop showed when it was last filled from the partner.
    shown_values shown_ext_;
    // While load fills the widgets, update_controls waits for its end.
    bool loading_ = false;
};
