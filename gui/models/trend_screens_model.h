// The trend screen pages' models: a panel's trend screens with their common settings (one of
// the screen list models), and the twelve slots of one screen (trend, line colour, text colour).
#pragma once

#include "gui/models/configuration_model.h"

#include "gui/models/screen_list_models.h"

#include <QAbstractTableModel>

class panel;
class trend_screen;
class trend_screens;

class trend_screen_model : public QAbstractTableModel, public configuration_model {
    Q_OBJECT
public:
    static constexpr int slot_count = 12;
    // Panels from this software version on choose slot colours and text colours.
    static constexpr int colour_version = 71;

    explicit trend_screen_model(QObject* parent, trend_screen* screen);

    // The page calls this after the panel's version changed: the Text color column follows.
    void panel_changed();
    // The screen whose slots the rows are.
    trend_screen* screen() const { return screen_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    const panel* owner() const;
    bool colours_chosen() const;

    trend_screen* screen_;
};
