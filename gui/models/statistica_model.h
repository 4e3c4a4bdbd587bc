// The statistics page's model: a panel's statistics items, each an analog channel and a kind
// of statistic; channels arrive by drops from the elements view or through the page's
// delegates, which also write the kinds.
#pragma once

#include "gui/models/configuration_model.h"

#include <QAbstractTableModel>

class statistica;
struct stat_item;

class statistica_model : public QAbstractTableModel, public configuration_model {
    Q_OBJECT
public:
    statistica_model(QObject* parent, statistica* stat);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    // A copy onto the Channel cell of an item: an analog input or output replaces its channel.
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
        const QModelIndex& parent) override;
    // Appends one "Average" item without a channel whatever row says.
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

    bool move_up(int row, const QModelIndex& parent = QModelIndex());
    bool move_down(int row, const QModelIndex& parent = QModelIndex());

private:
    void reinsert(int row, const stat_item& item);

    statistica* stat_;
};
