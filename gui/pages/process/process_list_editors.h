// The pages of the configuration's regulators, value tables, programmed tasks and valves: a
// table of the list with the units tool bar above it. Elements are appended at the end of
// the list, removed and moved; regulators, tables and tasks only after the configuration has
// been asked who uses them, and every reference follows its element afterwards. Activating a
// row opens the element's page.
#pragma once

#include "gui/framework/editor.h"
#include "zelta7/process/list_references.h"

#include <QWidget>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

class QTableView;
class unit_model;
class units_toolbar;

namespace Ui {
class regulators_editor;
class tables_editor;
class prog_tasks_editor;
class valves_editor;
} // namespace Ui

// The moved element's caption that spares the move question for the next move of the same
// element, per page kind; forgotten when another configuration is installed.
void forget_last_moved_captions();

class process_list_editor : public QWidget, public view_editor {
    Q_OBJECT
public:
    ~process_list_editor() override;

    // u must be the page's list (std::bad_cast otherwise): a new model over it, then the
    // tool bar's states.
    void load(unit& u) override;
    // Hands an open cell editor's value in; the page writes nothing itself.
    void store(unit& u) override;
    QWidget* widget() override { return this; }
    bool can_copy() override { return false; }
    unit* copy() override { return nullptr; }
    bool can_paste(const unit&) override { return false; }
    void paste(const unit&) override {}

    // The tool bar's states from the row count, the page's limit and the current row. Not a
    // Qt slot: the form's connection by name would take its "on_" name for its own.
    void update_toolbar();

public slots:
    // Each acts on the table's current row (insert also without one) and ends with the
    // tool bar's states.
    void insert_unit_clicked();
    void remove_unit_clicked();
    void move_up_unit_clicked();
    void move_down_unit_clicked();

protected:
    // kind: the list whose elements others name by position (none for the valves);
    // last_moved: the page kind's memory of the last moved caption, null for no move question.
    process_list_editor(QWidget* parent, std::optional<process_list> kind, std::string* last_moved);
    // After the subclass built its form: the tool bar, the header, the activation of rows and
    // (with clicks) the refresh on a click.
    void set_up(QTableView* view, bool refresh_on_click);

    QTableView* view() const { return view_; }
    unit_model* model() const;

    virtual unit_model* make_model(unit& list) = 0;
    // How many elements the list may hold.
    virtual std::size_t limit() const = 0;
    // After an element was appended.
    virtual void inserted() {}
    // Removes or moves the current row (step -1 up, 1 down): after the usage reports and
    // questions, with the references following, for a list that others name by position.
    virtual void remove_current();
    virtual void move_current(int step);
    // Both move actions while there are two rows or more, whatever the current row.
    virtual bool moves_from_any_row() const { return false; }

    // The caption of the element at row, for the move question's memory.
    virtual std::string caption_of(std::size_t) const { return std::string(); }
    // Equal to a new element: removed without a question.
    virtual bool is_default(std::size_t) const { return true; }
    // The model's own move of row one place up (step -1) or down; false when it refused.
    virtual bool model_move(int, int) { return false; }

private:
    std::optional<process_list> kind_;
    std::string* last_moved_;
    QTableView* view_ = nullptr;
    units_toolbar* toolbar_ = nullptr;
};

// The pages of the lists that others name by position, over their list model: the captions
// and the model's own moves.
template <class Model>
class referenced_list_editor : public process_list_editor {
protected:
    using process_list_editor::process_list_editor;

    std::string caption_of(std::size_t row) const override;
    bool model_move(int row, int step) override;
};

class prog_tasks_model;
class regulators_model;
class tables_model;
extern template class referenced_list_editor<regulators_model>;
extern template class referenced_list_editor<tables_model>;
extern template class referenced_list_editor<prog_tasks_model>;

class regulators_editor : public referenced_list_editor<regulators_model> {
    Q_OBJECT
public:
    explicit regulators_editor(QWidget* parent = nullptr);
    ~regulators_editor() override;

    // The regulators' page writes nothing at all, not even an open cell.
    void store(unit&) override {}

protected:
    unit_model* make_model(unit& list) override;
    std::size_t limit() const override;
    void inserted() override;
    bool is_default(std::size_t row) const override;

private:
    std::unique_ptr<Ui::regulators_editor> ui_;
};

class tables_editor : public referenced_list_editor<tables_model> {
    Q_OBJECT
public:
    explicit tables_editor(QWidget* parent = nullptr);
    ~tables_editor() override;

protected:
    unit_model* make_model(unit& list) override;
    // 228 tables below the processor's software letter 'C', 215 from it on.
    std::size_t limit() const override;
    // The debugger's service-table watches made for another number of tables start anew.
    void inserted() override;
    bool is_default(std::size_t row) const override;

private:
    std::unique_ptr<Ui::tables_editor> ui_;
};

class prog_tasks_editor : public referenced_list_editor<prog_tasks_model> {
    Q_OBJECT
public:
    explicit prog_tasks_editor(QWidget* parent = nullptr);
    ~prog_tasks_editor() override;

protected:
    unit_model* make_model(unit& list) override;
    std::size_t limit() const override;
    void inserted() override;
    bool is_default(std::size_t row) const override;

private:
    std::unique_ptr<Ui::prog_tasks_editor> ui_;
};

class valves_editor : public process_list_editor {
    Q_OBJECT
public:
    explicit valves_editor(QWidget* parent = nullptr);
    ~valves_editor() override;

protected:
    unit_model* make_model(unit& list) override;
    std::size_t limit() const override;
    // Nothing names a valve by its position: removed at once, moved by the model.
    void remove_current() override;
    void move_current(int step) override;
    bool moves_from_any_row() const override { return true; }

private:
    std::unique_ptr<Ui::valves_editor> ui_;
};
