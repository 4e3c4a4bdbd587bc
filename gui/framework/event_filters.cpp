/*
 * Holds three field filters. Focuser puts a line edit's text back when a mouse-driven focus change
 * leaves it empty, mouse_press_flt reports each press, and Wheelfilter drops wheel events on
 * unfocused widgets.
 */
#include "gui/framework/event_filters.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QWidget>

bool Focuser::eventFilter(QObject* watched, QEvent* event)
{
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        const auto* focus = static_cast<QFocusEvent*>(event);
        // Keyboard focus changes are ignored. The text is remembered on a mouse focus-in and
        // restored on a mouse focus-out only if the field was emptied.
        if (focus->reason() == Qt::MouseFocusReason) {
            if (event->type() == QEvent::FocusIn)
                text_ = edit->text();
            else if (edit->text().isEmpty())
                edit->setText(text_);
        }
    }
    // Focuser never stops the event.
    return QObject::eventFilter(watched, event);
}

bool mouse_press_flt::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress)
        emit clicked();
    return QObject::eventFilter(watched, event);
}

bool Wheelfilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // Returning true drops the event, so an unfocused field does not react to the wheel.
        if (widget && !widget->hasFocus())
            return true;
    }
    return QObject::eventFilter(watched, event);
}
