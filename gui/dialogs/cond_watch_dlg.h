// The conditions of one break point: a table of conditions (what is tested, how it is
// compared, against what), the operator that joins them, and a check of every condition
// before the dialog is accepted. The dialog edits its own copy of the break point; the
// caller takes the copy only when the dialog was accepted.
#pragma once

#include "gui/framework/delegate.h"
#include "zelta7/debugger/break_point.h"

#include <QDialog>

#include <memory>

namespace Ui {
class cond_watch_dlg;
}
class QAction;
class QComboBox;
class cond_watch_model;
class zelta7;

// The editors of the condition table, one kind per column; the last column's editor follows
// the row's object and property.
class cond_delegate : public delegate {
    Q_OBJECT
public:
    using delegate::delegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};

class cond_watch_dlg : public QDialog {
    Q_OBJECT
public:
    // root: the configuration of the break point (not owned).
    cond_watch_dlg(QWidget* parent, const break_point& point, zelta7* root);
    ~cond_watch_dlg() override;

    // The edited copy: the caller's to take once the dialog was accepted.
    const break_point& point() const { return point_; }
    // The caller's configuration, kept for the pages that open the dialog.
    zelta7* root() const { return root_; }

    QAction* add_action() const { return add_action_; }
    QAction* delete_action() const { return delete_action_; }

public slots:
    // Takes the chosen join, then accepts only when every condition passes its checks; the
    // first that fails is named to the user and the dialog stays open.
    void accept() override;

private slots:
    void add_item();
    void del_item();
    void clear();
    void model_changed();

private:
    void update_actions();

    std::unique_ptr<Ui::cond_watch_dlg> ui_;
    break_point point_;
    zelta7* root_;
    cond_watch_model* model_ = nullptr;
    QAction* add_action_ = nullptr;
    QAction* delete_action_ = nullptr;
};

// Runs the conditions dialog over point and copies the edited conditions and join back when
// the user accepted it; true then.
bool edit_break_point_conditions(QWidget* parent, break_point& point, zelta7* root);
