/*
 * Shows a cell's display text as its tooltip only when the cell's visible rectangle is narrower
 * than the delegate's size hint.
 */
#include "gui/framework/auto_tooltip_delegate.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QToolTip>

bool AutoToolTipDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
    const QModelIndex& index)
{
    if (!event || !view)
        return false;
    if (event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);

    const QRect rect = view->visualRect(index);
    const QSize size = sizeHint(option, index);
    if (rect.width() < size.width()) {
        const QVariant text = index.data(Qt::DisplayRole);
        if (text.canConvert<QString>()) {
            QToolTip::showText(event->globalPos(), text.toString(), view);
            return true;
        }
    }
    // When the text fits, the base delegate's own tooltip is tried; failing that, a tooltip still
    // open is hidden. The event counts as handled either way.
    if (!QStyledItemDelegate::helpEvent(event, view, option, index))
        QToolTip::hideText();
    return true;
}
