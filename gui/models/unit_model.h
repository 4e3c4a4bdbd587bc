// The item model base of the program: a tree over a subtree of the configuration whose items
// are the units themselves. Derived models add columns, texts, editing and drops, and change
// the configuration only through the row and reset helpers below, which also tell the main
// window, so that the project tree showing the same objects stays in step.
#pragma once

#include "gui/models/configuration_model.h"

#include <QAbstractItemModel>

class unit;

class unit_model : public QAbstractItemModel, public configuration_model {
    Q_OBJECT
public:
    // With follow, the model's signals go to the main window above parent, when there is one.
    unit_model(QObject* parent, unit* root, bool follow);

    unit* root() const { return root_; }
    // The unit of a valid index; the root for an invalid one.
    unit* unit_at(const QModelIndex& index) const;
    // Invalid for the root and for a unit that is not among its parent's children.
    QModelIndex index_of(const unit* u) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Whether a unit shows in bold: the object exists and is in use.
    static bool is_used(const unit& u);

signals:
    void unit_begin_resize(bool grow, const unit& u, int start, int end);
    void unit_end_resize(bool grow, const unit& u);
    void begin_reset_model();
    void end_reset_model();
    void expand(const unit& u);
    void set_curr_index(const unit& u);

public:
    // Row changes directly under the root, announced with the root; deeper changes reset.
    void begin_insert_rows(const QModelIndex& parent, int first, int last);
    void end_insert_rows();
    void begin_remove_rows(const QModelIndex& parent, int first, int last);
    void end_remove_rows();
    void begin_reset();
    void end_reset();

protected:
    // The row of u under its parent: its place among the parent's children; -1 when it has
    // none. A model that shows a part of the root that is no child gives it its row here.
    virtual int row_of(const unit& u) const;

    unit* root_;
};

// The elements view's model: the same tree, with drags of channels, groups, regulators,
// tables, programmed tasks and subprograms.
class draggable_unit_model : public unit_model {
    Q_OBJECT
public:
    draggable_unit_model(QObject* parent, unit* root);

    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
};
