// The regulator pages' models: the configuration's regulators as a list to add to, remove
// from and reorder, and the two coefficient sets of one regulator as a small table.
#pragma once

#include "gui/models/unit_model.h"

#include <QAbstractTableModel>

class regulator;
class regulator_list;

class regulators_model : public unit_model {
    Q_OBJECT
public:
    static constexpr int max_regulators = 100;

    regulators_model(QObject* parent, regulator_list* list);

    regulator_list& list() const;

    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Appends one regulator whatever row says, its caption made distinct.
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    // Removes the one regulator at row; its predecessor can no longer lead a cascade with it.
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

    bool move_up(int row);
    bool move_down(int row);
};

class regulator_coeffs_model : public QAbstractTableModel, public configuration_model {
    Q_OBJECT
public:
    regulator_coeffs_model(QObject* parent, regulator* reg);

    // The page calls this after it changed the regulator's type: the Td column comes or goes.
    void type_changed();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Stores the value; false for a Kp, Ti or Td that rounds to 0 (stored all the same).
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    float& coeff(int row, int column) const;

    regulator* reg_;
};
