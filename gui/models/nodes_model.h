// The node and panel pages' models: the network nodes with their addresses, the lines of one
// node pairing this controller's channel groups with the node's (groups dropped onto their
// cells), and the operator panels.
#pragma once

#include "gui/models/unit_model.h"

#include <QAbstractTableModel>

class node;
class node_list;
class panel_list;
class version;

class node_list_model : public unit_model {
    Q_OBJECT
public:
    // The processor's version record decides whether the Interface column exists (801).
    node_list_model(QObject* parent, node_list* nodes, const version* processor);

    node_list& nodes() const;
    // The page calls this after the processor's type changed: the Interface column follows.
    void processor_changed();

    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // A dotted text into the node's address (column 1, edit role), normalised as the address
    // fields are; a text that is still no address is refused and the node keeps its address.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    // Appends one node whatever row says.
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

    bool move_up(int row);
    bool move_down(int row);

private:
    const version* processor_;
};

class node_model : public QAbstractTableModel, public configuration_model {
    Q_OBJECT
public:
    // The lines a node takes: one for each channel group code.
    static constexpr int max_items = 160;

    node_model(QObject* parent, node* n);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // A group reference text into the own (column 0) or the external (column 1) group; a
    // text that is no reference stores the unset reference.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
        const QModelIndex& parent) override;
    // Appends one line with both references unset whatever row says.
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

private:
    node* node_;
};

class panels_model : public unit_model {
    Q_OBJECT
public:
    panels_model(QObject* parent, panel_list* panels);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};
