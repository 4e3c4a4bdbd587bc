/*
 * Turns a caught exception into an error box. Rethrowing the stored pointer lets the catch clauses
 * sort it by type, and every text is looked up under the translation context the caller names.
 */
#include "gui/shell/error_box.h"

#include "common/exception.h"
#include "common/text_encoding.h"
#include "gui/shell/prompt.h"

#include <QCoreApplication>

namespace {

// Chooses the context at run time. The call sites mark each string under both contexts so the
// translation tools collect it for both.
QString translated(error_context context, const char* application_text, const char* window_text)
{
    return context == error_context::application ? QCoreApplication::translate("application", application_text)
                                                 : QCoreApplication::translate("main_window", window_text);
}

} // namespace

void show_exception(QWidget* parent, std::exception_ptr e, error_context context)
{
    const QString title = translated(context, QT_TRANSLATE_NOOP("application", "An error occurred"),
        QT_TRANSLATE_NOOP("main_window", "An error occurred"));
    try {
        // Rethrown only to dispatch on the stored exception's type. The program's own exception is
        // tried first and its text is taken as UTF-8; other std::exception texts are converted
        // from the system encoding.
        std::rethrow_exception(e);
    } catch (const exception& x) {
        show_error(parent, title, QString::fromUtf8(x.what()));
    } catch (const std::exception& x) {
        show_error(parent, title, QString::fromStdString(system_text_to_utf8(x.what())));
    } catch (...) {
        show_error(parent,
            translated(context, QT_TRANSLATE_NOOP("application", "An unexpected error occurred"),
                QT_TRANSLATE_NOOP("main_window", "An unexpected error occurred")),
            translated(context, QT_TRANSLATE_NOOP("application", "Uknown exception."),
                QT_TRANSLATE_NOOP("main_window", "Uknown exception.")));
    }
}
