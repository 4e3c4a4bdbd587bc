// The programmed task pages' models: the configuration's tasks with their point counts, and
// the points of one task as durations, elapsed times and values.
#pragma once

#include "gui/models/unit_model.h"

#include <QAbstractTableModel>

#include <cstdint>

class prog_task;
class prog_tasks_list;

// "%02d:%02d:%02d" of hours, minutes and seconds; the hours take as many digits as they need.
// Each part is truncated toward zero, so a negative time (a point set before its predecessor)
// shows its parts negative rather than as a huge number.
QString duration_text(std::int64_t seconds);

class prog_tasks_model : public unit_model {
    Q_OBJECT
public:
    static constexpr int max_tasks = 255;

    prog_tasks_model(QObject* parent, prog_tasks_list* list);

    prog_tasks_list& list() const;

    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The number of points in use, at most 256 (a task keeps at least two).
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

    bool move_up(int row);
    bool move_down(int row);
};

class prog_task_model : public QAbstractTableModel, public configuration_model {
    Q_OBJECT
public:
    prog_task_model(QObject* parent, prog_task* task);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Row k becomes the point slot just beyond the old count, the points from k on move down;
    // at most what fits into 256.
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    // The points at row leave the view and move just beyond the new count; two points stay.
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

private:
    void totals_changed(int first);

    prog_task* task_;
};
