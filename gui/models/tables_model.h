// The table pages' models: the configuration's value tables with their value counts, and the
// values of one table in a single column.
#pragma once

#include "gui/models/unit_model.h"

#include <QAbstractTableModel>

class table;
class table_list;
class version;

class tables_model : public unit_model {
    Q_OBJECT
public:
    // The processor's version record decides how many tables the processor takes.
    tables_model(QObject* parent, table_list* list, const version* processor);

    table_list& list() const;
    // 228 below software letter 'C', 215 from it on.
    int max_tables() const;

    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The item count; 256 for a number outside 0 to 256.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

    bool move_up(int row);
    bool move_down(int row);

private:
    const version* processor_;
};

class table_model : public QAbstractTableModel, public configuration_model {
    Q_OBJECT
public:
    table_model(QObject* parent, table* t);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    // Row k becomes the value slot just beyond the old count, the values from k on move down;
    // at most what fits into 256.
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    // The values at row leave the view and move just beyond the new count; one value stays.
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

private:
    table* table_;
};
