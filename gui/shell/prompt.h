// Every question the program asks the user (file names, colours, and with the shell its
// messages) goes through this one interface, so that tests answer them and never block on a
// modal window.
#pragma once

#include <QColor>
#include <QString>

class QWidget;
class panel;

class prompt {
public:
    virtual ~prompt();

    // The name of an existing file to open; empty when cancelled.
    virtual QString open_file_name(QWidget* parent, const QString& caption, const QString& dir,
        const QString& filter) = 0;
    // A colour; invalid when cancelled.
    virtual QColor colour(QWidget* parent, const QColor& initial, const QString& title) = 0;
    // The name of an image of the panel's library, chosen in the library dialog; empty when
    // cancelled. Until that dialog exists, every choice is cancelled.
    virtual QString library_image(QWidget* parent, const QString& current, panel* library_panel);

    // The prompt in use: the dialog prompt unless a test installed its own.
    static prompt& current();
    // Installs p (not owned); null restores the dialog prompt.
    static void install(prompt* p);
};

// The questions as Qt's standard dialogs.
class dialog_prompt : public prompt {
public:
    QString open_file_name(QWidget* parent, const QString& caption, const QString& dir,
        const QString& filter) override;
    QColor colour(QWidget* parent, const QColor& initial, const QString& title) override;
};
