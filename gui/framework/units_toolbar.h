// The tool bar of the pages that edit a list of elements: Add and Remove on the left, Move
// item up and Move item down pushed to the far end. The page keeps the four actions' states
// itself; the tool bar only connects them to the page's slots.
#pragma once

#include <QToolBar>

class QAction;

class units_toolbar : public QToolBar {
    Q_OBJECT
public:
    // owner becomes the parent and must declare the slots insert_unit_clicked(),
    // remove_unit_clicked(), move_up_unit_clicked() and move_down_unit_clicked(); the tool
    // bar puts itself first into owner's box layout. The actions a flag leaves out exist
    // with empty texts, neither shown nor connected, so a page may still switch them.
    units_toolbar(QWidget* owner, bool with_move, bool with_insert_remove);

    QAction* insert_action = nullptr;
    QAction* remove_action = nullptr;
    QAction* move_up_action = nullptr;
    QAction* move_down_action = nullptr;
};
