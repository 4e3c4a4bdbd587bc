// The page of one value table: its identifier and description, caption, size, hot-load flag
// and values. Captions stay unique in the table list; after a store the analog limits bound
// to a cell of the table take its values. A column of numbers on the system clipboard pastes
// into the values from the current row down.
#pragma once

#include "gui/framework/delegate.h"
#include "gui/framework/editor.h"
#include "gui/framework/shown_values.h"
#include "zelta7/process/table.h"

#include <QWidget>

#include <memory>

namespace Ui {
class table_editor;
}
class channels;
class units_toolbar;

// Every enabled analog channel's limits that are on, editable, set by hand and bound to a
// cell of the table at index take the cell's value.
void sync_table_limits(channels& chans, std::size_t index, const table& t);

// The values' cells: a number box of five decimals within -100000 to 100000, writing back only
// a value the user changed.
class table_value_delegate : public delegate {
    Q_OBJECT
public:
    using delegate::delegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};

class table_editor : public QWidget, public view_editor {
    Q_OBJECT
public:
    explicit table_editor(QWidget* parent = nullptr);
    ~table_editor() override;

    // u must be a table (std::bad_cast otherwise).
    void load(unit& u) override;
    // The edited caption (unique in the list) and identifier are checked first: a refusal
    // throws its message with nothing written. Then the fields the user changed, and the
    // bound limits follow the table's values when those changed.
    void store(unit& u) override;
    QWidget* widget() override { return this; }
    bool can_copy() override { return true; }
    unit* copy() override;
    bool can_paste(const unit& u) override;
    // Numbers from the system clipboard into the values from the current row on (a part
    // that is no number refuses the whole text with a message naming it); without text or a
    // current row, a copied table over the bound one.
    void paste(const unit& u) override;

public slots:
    void insert_unit_clicked();
    void remove_unit_clicked();
    void move_up_unit_clicked() {}
    void move_down_unit_clicked() {}
    void change_count(int new_count);
    void update_ctrls();

public:
    // Not slots: the form's connection by name would take the "on_" names for its own.
    void on_id_changed(const QString& text);
    void on_edit_id();

private:
    table* bound_table() const;
    // The caption field's text as t keeps it.
    std::string kept_caption(const table& t) const;
    QList<QWidget*> field_widgets() const;

    std::unique_ptr<Ui::table_editor> ui_;
    units_toolbar* toolbar_ = nullptr;
    shown_values shown_;
    // The table as loaded: its limits follow only when its values or size changed.
    table loaded_;
};
