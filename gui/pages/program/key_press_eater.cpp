#include "gui/pages/program/key_press_eater.h"

#include <QLabel>

KeyPressEater::KeyPressEater(QObject* parent, QLabel* status_label) : QObject(parent), status(status_label) {}

bool KeyPressEater::eventFilter(QObject* watched, QEvent* event)
{
    return QObject::eventFilter(watched, event);
}
