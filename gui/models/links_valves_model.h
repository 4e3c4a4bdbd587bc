// The models of the links page and the valves page: one column of display names over a list of
// at most 32 process objects, appended at the end, removed and moved by one row. Each change
// resets the model and expands the list, so that the project tree showing the same objects
// follows.
#pragma once

#include "gui/models/unit_model.h"

class link_list;
class valve_list;

// The column the two models share; a name follows its object's position, so nothing is
// edited in place.
class named_list_model : public unit_model {
    Q_OBJECT
public:
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

protected:
    named_list_model(QObject* parent, unit* list);
};

class links_model : public named_list_model {
    Q_OBJECT
public:
    links_model(QObject* parent, link_list* links);

    link_list& links() const;

    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Appends one default link whatever row and count say; refused for a full list.
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    // Removes the one link at row whatever count says.
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

    // The link at row swapped with its upper or lower neighbour; false at the list's edge.
    bool move_up(int row);
    bool move_down(int row);
};

class valves_model : public named_list_model {
    Q_OBJECT
public:
    valves_model(QObject* parent, valve_list* valves);

    valve_list& valves() const;

    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Appends one default valve whatever row and count say; refused for a full list.
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    // Removes the one valve at row whatever count says.
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

    bool move_up(int row);
    bool move_down(int row);
};
