/*
 * Paints the validator icon for the row's message kind in place of the base delegate's drawing.
 */
#include "gui/shell/validator_delegate.h"

#include "common/validator.h"

#include <QPainter>
#include <QPixmap>

validator_delegate::validator_delegate(QObject* parent)
    : QStyledItemDelegate(parent),
      error_(QStringLiteral(":/images/error.png")),
      warning_(QStringLiteral(":/images/warning.png"))
{
}

void validator_delegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!index.isValid())
        return;
    // The kind is read from column 0 of the same row, so the delegate works in any column. Any
    // kind other than validator::error shows the warning icon.
    const int kind = index.sibling(index.row(), 0).data(Qt::DisplayRole).toInt();
    const int h = option.decorationSize.height();
    const int w = option.decorationSize.width();
    // An h by h square is centred in a decoration-sized box set half a height in from the cell's
    // left edge.
    const QRect place(option.rect.left() + h / 2, option.rect.top(), w, h);
    QRect square(0, 0, h, h);
    square.moveCenter(place.center());
    const QIcon& icon = kind == validator::error ? error_ : warning_;
    painter->drawPixmap(square, icon.pixmap(QSize(h, h), QIcon::Normal, QIcon::Off));
}
