// The key filter of the program's plain-text views: the find commands (Ctrl+F, F3), the block
// help key (Ctrl+F1), and copy and paste taken away from the main window's shortcuts while a
// code editor has the focus.
//
// Until the code editor brings those commands the filter lets every event pass.
#pragma once

#include <QObject>
#include <QString>

class QEvent;
class QLabel;

class KeyPressEater : public QObject {
    Q_OBJECT
public:
    // status: the label that reports a search that found nothing (not owned).
    KeyPressEater(QObject* parent, QLabel* status);

    bool eventFilter(QObject* watched, QEvent* event) override;

    // The last search text; empty at first.
    QString search_text;
    QLabel* const status;

signals:
    // The key of the block algorithm whose help the user asked for.
    void show_block_help(QString block);
};
