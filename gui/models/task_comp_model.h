// The task components page's model: the task sources of a regulator (analog channels and
// programmed tasks) in one column, typed through the page's delegate or dropped from the
// elements view.
#pragma once

#include "gui/models/configuration_model.h"

#include <QAbstractTableModel>

class task_comp_list;
class zelta7;

class task_comp_model : public QAbstractTableModel, public configuration_model {
    Q_OBJECT
public:
    task_comp_model(QObject* parent, task_comp_list* list, zelta7* root);

    // The configuration whose channels the cells name; the cell pickers offer its objects.
    zelta7* root() const { return root_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // A reference text; one that is no reference stores the invalid reference.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QStringList mimeTypes() const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
        const QModelIndex& parent) override;
    // Appends one item with the invalid reference whatever row says.
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

private:
    task_comp_list* list_;
    zelta7* root_;
};
