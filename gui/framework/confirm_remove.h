// The one question list pages ask before they remove an entry.
#pragma once

#include <string>

class QWidget;

// "Remove <name>" under the title "Remove", with the buttons "Delete" (the default) and
// "Cancel" and no escape button: closing the box keeps the entry. True only when Delete was
// pressed.
bool confirm_remove(QWidget* parent, const std::string& name);
