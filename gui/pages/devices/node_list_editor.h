// The page of the configuration's network nodes: a table in which each node's IP address is
// edited in place, with nodes added within the processor's limit, removed (asking first for a
// node the user has set up) and reordered. Activating a row opens that node's page.
#pragma once

#include "gui/framework/editor.h"

#include <QStyledItemDelegate>
#include <QWidget>

#include <memory>

namespace Ui {
class node_list_editor;
}
class node_list_model;
class units_toolbar;

// The address cells: a masked line edit whose text reaches the node through the model. A
// text that is no address is refused with the node page's message; the node keeps its
// address.
class node_address_delegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};

class node_list_editor : public QWidget, public view_editor {
    Q_OBJECT
public:
    explicit node_list_editor(QWidget* parent = nullptr);
    ~node_list_editor() override;

    // u must be a node list (std::bad_cast otherwise): a new model over it, then the buttons.
    void load(unit& u) override;
    // The table edits the nodes themselves: nothing is left to store.
    void store(unit&) override {}
    QWidget* widget() override { return this; }
    bool can_copy() override { return false; }
    unit* copy() override { return nullptr; }
    bool can_paste(const unit&) override { return false; }
    void paste(const unit&) override {}

    // The buttons' states from the node count, the processor's node limit and the current
    // row. Not a Qt slot: the form's connection by name would take its "on_" name.
    void on_clicked();

public slots:
    void insert_unit_clicked();
    void remove_unit_clicked();
    void move_up_unit_clicked();
    void move_down_unit_clicked();

private:
    node_list_model* model() const;
    // An address edited in the table: the node announced.
    void announce_row(const QModelIndex& first, const QModelIndex& last);

    std::unique_ptr<Ui::node_list_editor> ui_;
    units_toolbar* toolbar_ = nullptr;
};
