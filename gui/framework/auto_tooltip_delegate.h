// A delegate that shows a cell's whole text as its tooltip when the column is too narrow for
// it, and no tooltip while the text fits.
#pragma once

#include <QStyledItemDelegate>

class AutoToolTipDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

public slots:
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;
};
