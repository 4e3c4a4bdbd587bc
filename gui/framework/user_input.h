// What the user does inside modal dialogs and with the modifier keys, behind one seam: the
// window and the dialogs ask here instead of calling QDialog::exec and
// QGuiApplication::keyboardModifiers themselves, so that tests can play the user without a
// nested event loop or a real keyboard.
#pragma once

#include <Qt>

#include <functional>

class QAction;
class QDialog;
class QMenu;
class QPoint;

// Runs a modal dialog and returns its result: QDialog::exec unless a test installed a runner.
int run_dialog(QDialog& dialog);
// Installs a runner (null restores QDialog::exec).
void install_dialog_runner(std::function<int(QDialog&)> runner);

// Runs a popup menu at a screen point: QMenu::exec unless a test installed a runner, which
// plays the user (triggers the chosen action). The action chosen, null for none.
QAction* run_menu(QMenu& menu, const QPoint& at);
// Installs a menu runner (null restores QMenu::exec).
void install_menu_runner(std::function<QAction*(QMenu&, const QPoint&)> runner);

// The modifier keys held now: QGuiApplication::keyboardModifiers unless a test pinned them.
Qt::KeyboardModifiers keyboard_modifiers();
// Pins the modifier keys for tests; unpin_keyboard_modifiers goes back to the keyboard.
void pin_keyboard_modifiers(Qt::KeyboardModifiers modifiers);
void unpin_keyboard_modifiers();
