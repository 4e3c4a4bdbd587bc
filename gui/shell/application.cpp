#include "gui/shell/application.h"

#include "gui/shell/error_box.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QString>
#include <QTranslator>

namespace {

enum class install_rule { always, when_loaded };

// A translator that must always be installed stays installed empty when its catalogue is
// missing; a missing catalogue only means the source texts are shown.
void add_translator(QCoreApplication& app, const QString& base, const QString& folder, install_rule rule,
    bool fall_back_to_working_folder = false)
{
    auto* t = new QTranslator(&app);
    bool loaded = t->load(base, folder);
    if (!loaded && fall_back_to_working_folder)
        loaded = t->load(base);
    if (loaded || rule == install_rule::always)
        QCoreApplication::installTranslator(t);
    else
        delete t;
}

// Installed later means consulted first.
void install_translators(QCoreApplication& app, const QString& suffix)
{
    const QString qt_folder = QLibraryInfo::location(QLibraryInfo::TranslationsPath);
    const QString exe_folder = QCoreApplication::applicationDirPath();
    add_translator(app, QStringLiteral("qt_") + suffix, qt_folder, install_rule::always);
    add_translator(app, QStringLiteral("qtbase_") + suffix, qt_folder, install_rule::when_loaded);
    add_translator(app, QStringLiteral("qt_help_") + suffix, qt_folder, install_rule::when_loaded);
    add_translator(app, QCoreApplication::applicationName() + QLatin1Char('_') + suffix, exe_folder,
        install_rule::always, true);
    add_translator(app, QStringLiteral("qt_") + suffix, exe_folder, install_rule::always);
    add_translator(app, QStringLiteral("qtbase_") + suffix, exe_folder, install_rule::when_loaded);
    add_translator(app, QStringLiteral("qt_help_") + suffix, exe_folder, install_rule::when_loaded);
}

} // namespace

application::application(int& argc, char** argv) : QApplication(argc, argv)
{
    // No run markers: nothing ever looks for them, and a second copy of the program starts as
    // the first did.
    setOrganizationName(QStringLiteral("Nordvik"));
    setOrganizationDomain(QStringLiteral("nordvik.example"));
    setApplicationName(QStringLiteral("zcfg7"));
    setApplicationVersion(QStringLiteral("1.0.0"));

    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::RussianFederation));
    install_translators(*this, QLocale().name());
}

bool application::notify(QObject* receiver, QEvent* event)
{
    return deliver([&] { return QApplication::notify(receiver, event); });
}

bool application::deliver(const std::function<bool()>& delivery)
{
    try {
        return delivery();
    } catch (...) {
        show_exception(activeWindow(), std::current_exception(), error_context::application);
        return false;
    }
}
