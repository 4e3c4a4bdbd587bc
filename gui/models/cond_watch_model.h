// The conditions of one break point as a flat table of five columns: the tested object's
// kind, the object, the comparison, what of the object is compared and the value compared
// against. Stored codes become captions for display and come back as codes from the
// conditions dialog's editors; which cells can be edited depends on the condition's kind.
#pragma once

#include <QAbstractItemModel>

struct break_point;

class cond_watch_model : public QAbstractItemModel {
    Q_OBJECT
public:
    enum column { type1_column = 0, operand1_column, operator_column, type2_column, operand2_column, column_count };

    // point: the list shown and edited (not owned).
    cond_watch_model(QObject* parent, break_point* point);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    // The shown text (display role) and the stored code or text (user role).
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Codes with the edit role, read through their tables; the time editor's seconds with
    // the user role on the last column. The whole row is announced as changed: a new kind
    // changes the shown text and the flags of its other cells.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // A Time condition has no object and a Stage or Time condition no property to choose:
    // those cells are shown but not enabled.
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Appends one default condition whatever row and count say, while the list has room.
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    // Removes the one condition at row whatever count says.
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

private:
    break_point* point_;
};
