// Every question the program asks the user (file names, colours, and with the shell its
// messages) goes through this one interface, so that tests answer them and never block on a
// modal window.
#pragma once

#include <QColor>
#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;
class panel;

// A message box or question as the user sees it: its icon, title, text and the labels of its
// buttons from left to right. The answer is the index of the pressed button, or -1 when the
// box was closed without one (Escape, the close box).
struct prompt_box {
    QMessageBox::Icon icon = QMessageBox::Information;
    QString title;
    QString text;
    QStringList buttons;
    // Index of the button that Enter presses and of the one that Escape presses; -1 for none.
    int default_button = -1;
    int escape_button = -1;
    // Window flags of the box; 0 keeps the standard ones.
    Qt::WindowFlags flags = Qt::WindowFlags();
    // Indexes of buttons shown but not enabled.
    QList<int> disabled_buttons;
};

class prompt {
public:
    virtual ~prompt();

    virtual int message(QWidget* parent, const prompt_box& box) = 0;
    // The name of a file to write; empty when cancelled. A typed name without an extension
    // gets the chosen filter's, and the question before replacing an existing file is asked
    // about that final name.
    virtual QString save_file_name(QWidget* parent, const QString& caption, const QString& dir,
        const QString& filter) = 0;
    // An existing folder; empty when cancelled.
    virtual QString existing_directory(QWidget* parent, const QString& caption, const QString& dir) = 0;

    // The name of an existing file to open; empty when cancelled.
    virtual QString open_file_name(QWidget* parent, const QString& caption, const QString& dir,
        const QString& filter) = 0;
    // The names of existing files to open, in the order chosen; empty when cancelled.
    virtual QStringList open_file_names(QWidget* parent, const QString& caption, const QString& dir,
        const QString& filter) = 0;
    // A colour; invalid when cancelled.
    virtual QColor colour(QWidget* parent, const QColor& initial, const QString& title) = 0;
    // The name of an image of the panel's library, chosen in the library dialog (run through
    // run_dialog) with current preselected; empty when cancelled or without a panel.
    virtual QString library_image(QWidget* parent, const QString& current, panel* library_panel);
    // The panel's image library dialog in management mode, to add, replace, remove and save
    // its images; nothing without a panel.
    virtual void manage_library(QWidget* parent, panel* library_panel);
    // One line of text, asked in a box titled title with the label and the initial text;
    // nothing when cancelled. The base cancels every such question.
    virtual std::optional<QString> text_question(QWidget* parent, const QString& title, const QString& label,
        const QString& initial);

    // The prompt in use: the dialog prompt unless a test installed its own.
    static prompt& current();
    // Installs p (not owned); null restores the dialog prompt.
    static void install(prompt* p);
};

// The questions as Qt's standard dialogs.
class dialog_prompt : public prompt {
public:
    int message(QWidget* parent, const prompt_box& box) override;
    QString save_file_name(QWidget* parent, const QString& caption, const QString& dir,
        const QString& filter) override;
    QString existing_directory(QWidget* parent, const QString& caption, const QString& dir) override;
    QString open_file_name(QWidget* parent, const QString& caption, const QString& dir,
        const QString& filter) override;
    QStringList open_file_names(QWidget* parent, const QString& caption, const QString& dir,
        const QString& filter) override;
    QColor colour(QWidget* parent, const QColor& initial, const QString& title) override;
    std::optional<QString> text_question(QWidget* parent, const QString& title, const QString& label,
        const QString& initial) override;
};

// The name a save question gives back: name with the extension of the chosen filter (the
// first "*.ext" pattern inside its parentheses) appended when name has none; name itself
// for a filter without one ("*", "*.*") or an empty filter.
QString name_with_filter_extension(const QString& name, const QString& selected_filter);

// The common boxes, each through prompt::current().
// An information box with the one button "Close" (context "main_window").
void inform(QWidget* parent, const QString& title, const QString& text);
// A critical box with the one button "OK".
void show_error(QWidget* parent, const QString& title, const QString& text);
// A box of the given buttons (labels as shown); the answer as prompt::message gives it.
int ask(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
    const QStringList& buttons, int default_button = -1, int escape_button = -1);
