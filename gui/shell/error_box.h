// How the program shows an error that reached an event handler: its own exception with the
// UTF-8 text, any other std::exception with the system's text, anything else as unexpected.
#pragma once

#include <exception>

class QWidget;

enum class error_context { application, main_window };

// Shows e in a critical box with one OK button; the texts are translated in the context of
// the application object or of the main window.
void show_exception(QWidget* parent, std::exception_ptr e, error_context context);
