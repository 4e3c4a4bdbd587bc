// The trend pages' models: a panel's trends in use with their settings, its row count
// following the number in use, and the trends as the choices of a trend screen's slots.
#pragma once

#include "gui/models/unit_model.h"

#include <QAbstractListModel>

#include <cstdint>

class trend_list;

class trends_model : public unit_model {
    Q_OBJECT
public:
    trends_model(QObject* parent, trend_list* list);

    trend_list& list() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Adds count trends at the end whatever row says, up to 72; the list counts its trends in
    // steps of 24, and the rows announced are those that come into use.
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    // The count in use becomes row (in the list's steps of 24), whatever count says; the rows
    // announced are those that leave.
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

    // The number of trends in use becomes n (in the list's steps); the rows that come or go
    // are announced, then every view is reset, also when the count stays.
    void set_count(std::uint32_t n);

private:
    // Announces and makes the change from the count in use to the count n gives.
    bool resize_to(std::uint32_t n);
};

class trend_list_model : public QAbstractListModel, public configuration_model {
    Q_OBJECT
public:
    trend_list_model(QObject* parent, trend_list* list);

    // "None", then the trends in use.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    trend_list* list_;
};
