// The first column of a validator table: the error or the warning picture instead of the
// message kind's number.
#pragma once

#include <QIcon>
#include <QStyledItemDelegate>

class validator_delegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit validator_delegate(QObject* parent = nullptr);

    // Only the icon: no text and no selection background.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QIcon error_;
    QIcon warning_;
};
