#include "gui/shell/application.h"

#include "gui/shell/error_box.h"

application::application(int& argc, char** argv) : QApplication(argc, argv)
{
    setOrganizationName(QStringLiteral("Nordvik"));
    setApplicationName(QStringLiteral("zcfg7"));
    setApplicationVersion(QStringLiteral("1.0.0"));
}

bool application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        show_exception(activeWindow(), std::current_exception(), error_context::application);
        return false;
    }
}
