// The application object: names the program, makes Russian the default locale, installs the
// translations and shows any exception that escapes an event handler.
#pragma once

#include <QApplication>

#include <functional>

class application : public QApplication {
    Q_OBJECT
public:
    application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Runs one delivery; an exception that escapes it is shown in a box over the active
    // window and the event counts as not handled (false).
    static bool deliver(const std::function<bool()>& delivery);
};
