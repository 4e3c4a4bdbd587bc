// How the operator panels show one regulator: the panels it appears on, the valve view, the
// precisions, the limits of the task the operator may set (its own and, for a cascade, its
// partner's) and the trend period. A sub-form of the regulator page, which loads it with the
// regulator (set_params), takes it back (get_params) and listens to penabled.
#pragma once

#include "gui/framework/shown_values.h"

#include <QWidget>

#include <memory>

namespace Ui {
class pregulators_editor;
}
class QCheckBox;
class QGroupBox;
class QVBoxLayout;
class regulator;
class zelta7;

class pregulators_editor : public QWidget {
    Q_OBJECT
public:
    static constexpr int panel_count = 8;

    // parent's layout must be a form layout: the sub-form appends itself as a row spanning
    // both columns, followed by a spacer row.
    explicit pregulators_editor(QWidget* parent);
    ~pregulators_editor() override;

    void set_params(regulator& r, zelta7& root);
    // Writes the fields the user changed since set_params into r and, for a cascade master,
    // its partner. Every edited task limit is read first: one that is no number within
    // -999 to 9999 refuses the whole store with a message naming the field, both unchanged.
    void get_params(regulator& r);
    void update_ctrls(bool cascaded);

    // The check box of panel i + 1.
    QCheckBox* enabled_check(int i) const;
    // Some panel's check box is checked.
    bool any_panel() const;
    // The group box the regulator page adds the task component editor to.
    QGroupBox* panel_settings() const;

signals:
    void penabled(bool on);

public slots:
    void restr_task_ext_clicked(bool);
    void valve_view_changed(int);

private:
    QList<QWidget*> field_widgets() const;

    std::unique_ptr<Ui::pregulators_editor> ui_;
    regulator* reg_ = nullptr;
    shown_values shown_;
};
