// The key filter of the program's plain-text views: the find commands (Ctrl+F, F3), the block
// help key (Ctrl+F1), and copy and paste taken away from the main window's shortcuts while a
// code editor has the focus.
#pragma once

#include <QObject>
#include <QString>

class QEvent;
class QKeyEvent;
class QLabel;
class QPlainTextEdit;

class KeyPressEater : public QObject {
    Q_OBJECT
public:
    // status: the label that reports a search that found nothing (not owned).
    KeyPressEater(QObject* parent, QLabel* status);

    bool eventFilter(QObject* watched, QEvent* event) override;

    // The status label reads "'%1' not found" when the search text occurs nowhere in text
    // (ignoring case), and is emptied otherwise.
    void show_not_found(const QString& text);

    // The last search text; empty at first.
    QString search_text;
    QLabel* const status;

signals:
    // The key of the block algorithm whose help the user asked for.
    void show_block_help(QString block);

private:
    bool shortcut_override(QObject* watched, QKeyEvent* key);
    // Marks every match of a text asked for; true when the key is used.
    bool find_all(QPlainTextEdit* editor);
    bool find_again(QPlainTextEdit* editor, bool backwards);
};

// Reports the focus entering and leaving the object it watches.
class FocusWatcher : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void focusChanged(QObject* watched, bool in);
};
