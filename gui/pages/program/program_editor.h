// The page of the control program: the subprograms in program order, with the commands that
// add, remove, move and group them, switch their view, swap references for user identifiers
// in every text and back, and list the blocks the program will hold.
//
// The commands change the program at once and announce it; store only takes the "Insert ID"
// box.
#pragma once

#include "gui/framework/delegate.h"
#include "gui/framework/editor.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

namespace Ui {
class program_editor;
}
class program;
class program_model;
class program_toolbar;

class program_editor : public QWidget, public view_editor {
    Q_OBJECT
public:
    explicit program_editor(QWidget* parent = nullptr);
    ~program_editor() override;

    // u must be the program (std::bad_cast otherwise).
    void load(unit& u) override;
    void store(unit& u) override;
    QWidget* widget() override { return this; }
    bool can_copy() override { return false; }
    unit* copy() override { return nullptr; }
    bool can_paste(const unit&) override { return false; }
    void paste(const unit&) override {}

    program_toolbar* toolbar() const { return toolbar_; }

public slots:
    void on_insert_unit_clicked();
    void on_remove_unit_clicked();
    void on_generated_blocks();
    void on_sub_clicked();
    void model_changed();
    void on_move_up_unit_clicked();
    void on_move_down_unit_clicked();
    void move_down_unit(int row);
    void move_up_unit(int row);
    void on_set_group_clicked();
    void on_reset_group_clicked();
    void on_set_text_clicked();
    void on_set_schema_clicked();
    void on_toid_clicked();
    void on_tochans_clicked();

private:
    ::program* bound_program() const;
    program_model* model() const;
    int current_row() const;
    // The subprogram of the current row; null without one.
    class subprogram* current_subprogram() const;
    void make_current(int row);
    void announce();
    // Swaps the subprogram at row with target and keeps every group followed by its members.
    void swap_and_arrange(int row, int target);
    // Moves the current subprogram; it stays current where it went.
    void move_current(void (program_editor::*move)(int));
    // Every text through text and every graphics argument through argument (an empty answer
    // keeps it); when anything changed, the program is announced and done is told.
    void rewrite_program(QString (*text)(const ::program&, const QString&),
        std::string (*argument)(const ::program&, const std::string&), const QString& done);

    std::unique_ptr<Ui::program_editor> ui_;
    program_toolbar* toolbar_ = nullptr;
};

// The type column's editor: the subprogram types in a combo box.
class prog_delegate : public delegate {
    Q_OBJECT
public:
    using delegate::delegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};
