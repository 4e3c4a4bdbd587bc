// The rights tree of the users dialog: one row per rights area, the screen areas with one
// child per screen of the panel. Column 0 names the row, column 1 holds the row's choice of
// access level; a child's own children (there are none) would have one column.
#pragma once

#include <QStandardItem>
#include <QStandardItemModel>

class rig_model : public QStandardItemModel {
    Q_OBJECT
public:
    using QStandardItemModel::QStandardItemModel;
    ~rig_model() override;

    // 2 for the top level and below a column-0 item, 1 below an item of column 1.
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
};

// A row of the rights tree whose item type tells what it stands for: the area code of a
// top-level row (a rig_area value), or child_type for the row of one screen.
class rig_item : public QStandardItem {
public:
    static constexpr int child_type = 11;

    rig_item(int type, const QString& text) : QStandardItem(text), type_(type) {}
    int type() const override { return type_; }

private:
    int type_;
};
