// The application object: names the program, makes Russian the default locale, installs the
// translations and shows any exception that escapes an event handler.
#pragma once

#include <QApplication>

class application : public QApplication {
    Q_OBJECT
public:
    application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};
