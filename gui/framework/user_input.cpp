/*
 * Keeps the test hooks in file-level state: two function-local static runners and a
 * pinned-modifier flag. Each run_ call uses the installed runner when it is non-empty and
 * otherwise falls back to Qt's own exec. keyboard_modifiers likewise returns the pinned set while
 * the flag is on.
 */
#include "gui/framework/user_input.h"

#include <QDialog>
#include <QGuiApplication>
#include <QMenu>

namespace {

std::function<int(QDialog&)>& dialog_runner()
{
    // A function-local static is built on first use, so the runner exists even when the first call
    // comes during another file's static initialisation.
    static std::function<int(QDialog&)> runner;
    return runner;
}

std::function<QAction*(QMenu&, const QPoint&)>& menu_runner()
{
    static std::function<QAction*(QMenu&, const QPoint&)> runner;
    return runner;
}

bool modifiers_pinned = false;
Qt::KeyboardModifiers pinned_modifiers;

} // namespace

int run_dialog(QDialog& dialog)
{
    // An empty std::function tests false, and that alone decides between the runner and exec.
    if (dialog_runner())
        return dialog_runner()(dialog);
    return dialog.exec();
}

void install_dialog_runner(std::function<int(QDialog&)> runner)
{
    dialog_runner() = std::move(runner);
}

QAction* run_menu(QMenu& menu, const QPoint& at)
{
    if (menu_runner())
        return menu_runner()(menu, at);
    return menu.exec(at);
}

void install_menu_runner(std::function<QAction*(QMenu&, const QPoint&)> runner)
{
    menu_runner() = std::move(runner);
}

Qt::KeyboardModifiers keyboard_modifiers()
{
    return modifiers_pinned ? pinned_modifiers : QGuiApplication::keyboardModifiers();
}

void pin_keyboard_modifiers(Qt::KeyboardModifiers modifiers)
{
    modifiers_pinned = true;
    pinned_modifiers = modifiers;
}

void unpin_keyboard_modifiers()
{
    // Only the flag is cleared; the old set stays stored, unread, until the next pin overwrites
    // it.
    modifiers_pinned = false;
}
