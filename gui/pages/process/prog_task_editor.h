// The page of one programmed task: its two-line caption, the number of points, whether it runs
// as a cycle, and the points, each a duration (since the previous point, or since the start)
// and a value. Times are typed as hh:mm:ss and reach the task at every keystroke.
#pragma once

#include "gui/framework/delegate.h"
#include "gui/framework/editor.h"
#include "gui/framework/shown_values.h"

#include <QLineEdit>
#include <QValidator>
#include <QWidget>

#include <memory>

namespace Ui {
class prog_task_editor;
}
class prog_task;
class units_toolbar;

// "([0-9]{2}):([0-5]{1}[0-9]{1}):([0-5]{1}[0-9]{1})", searched anywhere in a text.
QString task_time_pattern();
// The seconds of the first match of the pattern; 0 without one.
std::int32_t parse_task_time(const QString& text);

// Accepts a text holding the pattern, refuses every other; never undecided.
class mtime_validator : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};

// A point's time: "00:00:00" with a digit in every place; every change is announced at once.
class mtime_editor : public QLineEdit {
    Q_OBJECT
public:
    explicit mtime_editor(QWidget* parent = nullptr);

signals:
    void activated(int);

public slots:
    void on_change(const QString& text);
};

// The point cells: both times through an mtime_editor, the value through a number box of five
// decimals within -99999 to 99999. Each writes straight into the task, and only a changed value.
class task_point_delegate : public delegate {
    Q_OBJECT
public:
    using delegate::delegate;

    void set_task(prog_task* task) { task_ = task; }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    prog_task* task_ = nullptr;
};

class prog_task_editor : public QWidget, public view_editor {
    Q_OBJECT
public:
    explicit prog_task_editor(QWidget* parent = nullptr);
    ~prog_task_editor() override;

    // u must be a programmed task (std::bad_cast otherwise).
    void load(unit& u) override;
    // An edited caption that another task of the list shows is refused with nothing written;
    // then the caption and the cycle flag where the user changed them.
    void store(unit& u) override;
    QWidget* widget() override { return this; }
    bool can_copy() override { return true; }
    unit* copy() override;
    bool can_paste(const unit& u) override;
    void paste(const unit&) override {}

public slots:
    void insert_unit_clicked();
    void remove_unit_clicked();
    void move_up_unit_clicked() {}
    void move_down_unit_clicked() {}
    void change_count(int new_count);
    void model_changed();

public:
    // Not slots: the form's connection by name would take the "on_" names for their own.
    void on_cycle_clicked(bool checked);
    void on_id_changed(const QString& text);

private:
    prog_task* bound_task() const;
    QList<QWidget*> field_widgets() const;
    void update_ctrls();

    std::unique_ptr<Ui::prog_task_editor> ui_;
    units_toolbar* toolbar_ = nullptr;
    task_point_delegate* delegate_ = nullptr;
    shown_values shown_;
};
