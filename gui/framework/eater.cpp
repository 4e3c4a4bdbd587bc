/*
 * Filters presses on palette tool buttons. A left press on a button with a default action starts a
 * copy drag from the source widget, carrying the action's data as text.
 */
#include "gui/framework/eater.h"

#include <QAction>
#include <QDrag>
#include <QEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QToolButton>

Eater::Eater(QWidget* source) : QObject(source), source_(source) {}

bool Eater::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonPress)
        return QObject::eventFilter(watched, event);
    const auto* press = static_cast<QMouseEvent*>(event);
    // Other mouse buttons are swallowed, so they neither click nor drag.
    if (press->button() != Qt::LeftButton)
        return true;
    auto* button = qobject_cast<QToolButton*>(watched);
    QAction* action = button ? button->defaultAction() : nullptr;
    if (!action)
        return QObject::eventFilter(watched, event);
    auto* data = new QMimeData;
    data->setText(action->data().toString());
    auto* drag = new QDrag(source_);
    drag->setMimeData(data);
    drag->setPixmap(action->icon().pixmap(20, 20).scaled(40, 40));
    // exec blocks until the drop or cancel, and the press is then consumed so the button never
    // clicks.
    drag->exec(Qt::CopyAction);
    return true;
}
