/*
 * Writes the signalling editor's value into the model, then announces that the model changed.
 */
#include "gui/framework/delegate.h"

#include <QWidget>

void delegate::item_activated(int)
{
    item_activated();
}

void delegate::item_activated()
{
    if (auto* editor = qobject_cast<QWidget*>(sender()))
        emit commitData(editor);
    emit model_changed();
}
