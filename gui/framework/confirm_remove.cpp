/*
 * Asks a warning question with a Delete and a Cancel button and reports whether Delete was chosen.
 */
#include "gui/framework/confirm_remove.h"

#include "common/translation.h"
#include "gui/framework/gui_helpers.h"
#include "gui/shell/prompt.h"

bool confirm_remove(QWidget* parent, const std::string& name)
{
    constexpr int delete_button = 0;
    const QString title = to_qstring(tr_utf8("editor", "Remove"));
    const QString text = to_qstring(tr_utf8("editor", "Remove %1")).arg(to_qstring(name));
    const QStringList buttons {to_qstring(tr_utf8("editor", "Delete")), to_qstring(tr_utf8("unit", "Cancel"))};
    // Delete is index 0 and the default, and -1 gives the box no escape button, so every answer
    // other than Delete yields false.
    return ask(parent, QMessageBox::Warning, title, text, buttons, delete_button, -1) == delete_button;
}
