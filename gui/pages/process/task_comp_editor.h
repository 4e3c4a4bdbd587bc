// The task sources of a regulator (analog inputs, analog outputs and programmed tasks) as a
// one-column table under a small tool bar. The regulator page owns it, gives it the
// regulator's list, which the table edits in place, and hears of every change through
// dataChanged.
#pragma once

#include "gui/framework/delegate.h"

#include <QWidget>

#include <memory>

namespace Ui {
class task_comp_editor;
}
class QAction;
class task_comp_list;
class zelta7;

// The cell editor: a picker of the configuration's analog channels and tasks that takes only
// an analog input, an analog output or a task name.
class task_comp_delegate : public delegate {
    Q_OBJECT
public:
    using delegate::delegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};

class task_comp_editor : public QWidget {
    Q_OBJECT
public:
    static constexpr int capacity = 25;

    // parent must not have a layout yet: the editor gives it one and fills it.
    explicit task_comp_editor(QWidget* parent);
    ~task_comp_editor() override;

    // The configuration the cells name their channels in and the picker offers; set before
    // set_list.
    zelta7* root = nullptr;

    // Shows list (edited in place from now on) in a new model.
    void set_list(task_comp_list& list);
    // The table and the actions: usable when allowed and not blocked, Add below the capacity,
    // Delete with an entry.
    void update_controls(int count, bool blocked, bool allowed);
    // list takes the shown list's entries. A list must be shown.
    void get_list(task_comp_list& list) const;

    QAction* add_action() const { return add_; }
    QAction* delete_action() const { return delete_; }

signals:
    // Once for every entry added, deleted or edited.
    void dataChanged();

public slots:
    void add_item();
    void del_item();
    void row_removed(const QModelIndex& parent, int first, int last);
    void row_added(const QModelIndex& parent, int first, int last);
    void data_changed(const QModelIndex& first, const QModelIndex& last);

private:
    int rows() const;
    void enable(int count, bool usable);

    std::unique_ptr<Ui::task_comp_editor> ui_;
    QAction* add_ = nullptr;
    QAction* delete_ = nullptr;
    const task_comp_list* shown_ = nullptr;
};
