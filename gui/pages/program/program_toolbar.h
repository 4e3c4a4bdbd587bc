// The program page's tool bar: adding and removing subprograms, turning one into a group and
// back, switching its view, and moving it within the program.
#pragma once

#include <QToolBar>

class QAction;

class program_toolbar : public QToolBar {
    Q_OBJECT
public:
    // Puts itself at the top of the page's box layout and triggers the page's slots.
    explicit program_toolbar(QWidget* page);

    QAction* add = nullptr;
    QAction* remove = nullptr;
    QAction* set_group = nullptr;
    QAction* set_simple = nullptr;
    QAction* set_text = nullptr;
    QAction* set_schema = nullptr;
    QAction* move_up = nullptr;
    QAction* move_down = nullptr;
};
