// The cyclogram and stage pages' models: the stages of the cyclogram, the parameters of one
// stage, and the points of one parameter, whose cells follow the kind of the parameter's
// target and take channels dropped onto their event cells.
#pragma once

#include "gui/models/unit_model.h"

#include <QAbstractListModel>
#include <QAbstractTableModel>

class cyclogram;
class stage;
class stage_param;
struct stage_point;
class version;

class cyclogram_model : public unit_model {
    Q_OBJECT
public:
    cyclogram_model(QObject* parent, cyclogram* stages);

    cyclogram& stages() const;

    // A flat list: a stage's parameters are the stage page's.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Appends one stage whatever row says, its caption made distinct.
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

    bool move_up(int row);
    bool move_down(int row);
};

// A parameter's name carries its number, so a change before the last row resets the model.
class stage_params_model : public QAbstractListModel, public configuration_model {
    Q_OBJECT
public:
    stage_params_model(QObject* parent, stage* s);

    // The parameter of a valid index below the count; null otherwise.
    stage_param* param_at(const QModelIndex& index) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Appends one parameter whatever row says.
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

    bool move_up(int row, const QModelIndex& parent = QModelIndex());
    bool move_down(int row, const QModelIndex& parent = QModelIndex());

private:
    void reinsert(int row, const stage_param& p, const QModelIndex& parent);

    stage* stage_;
};

class stage_points_model : public QAbstractTableModel, public configuration_model {
    Q_OBJECT
public:
    // The processor's version record decides the regulator actions offered.
    stage_points_model(QObject* parent, stage_param* param, const version* processor);

    stage_param* param() const { return param_; }

    // The page calls this after it changed the parameter's target: the columns follow it.
    void target_changed();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    // A copy onto a point stores the dropped reference text as its event.
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
        const QModelIndex& parent) override;
    // Appends one default point whatever row says.
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

    bool move_up(int row, const QModelIndex& parent = QModelIndex());
    bool move_down(int row, const QModelIndex& parent = QModelIndex());

private:
    QVariant display(const stage_point& p, int row, int column) const;
    QVariant user(const stage_point& p, int column) const;
    void reinsert(int row, const stage_point& p, const QModelIndex& parent);

    stage_param* param_;
    const version* processor_;
};
