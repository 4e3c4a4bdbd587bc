/*
 * Builds the list-editing tool bar. Each wanted action gets an icon and is connected by slot name
 * to the owner. A spacer pushes the move pair to the far end, and the bar inserts itself at the
 * top of the owner's box layout.
 */
#include "gui/framework/units_toolbar.h"

#include <QAction>
#include <QBoxLayout>
#include <QIcon>
#include <QSizePolicy>

units_toolbar::units_toolbar(QWidget* owner, bool with_move, bool with_insert_remove)
    : QToolBar(owner)
{
    // The owner's slots are found by name: a page names them, the tool bar cannot know its
    // class.
    const auto add = [&](const char* icon, const QString& text, const char* slot) {
        // The tool bar is the action's parent, so the action is deleted with the bar.
        QAction* action = new QAction(QIcon(QString::fromLatin1(icon)), text, this);
        addAction(action);
        connect(action, SIGNAL(triggered()), owner, slot);
        return action;
    };

    if (with_insert_remove) {
        insert_action = add(":/images/add.png", tr("Add"), SLOT(insert_unit_clicked()));
        remove_action = add(":/images/delete.png", tr("Remove"), SLOT(remove_unit_clicked()));
    } else {
        // Left-out actions are still created, so a page can call setEnabled on any of the four
        // without null checks.
        insert_action = new QAction(this);
        remove_action = new QAction(this);
    }

    if (with_move) {
        auto* spacer = new QWidget(this);
        // The spacer expands to take the free width, which pushes the move buttons to the end.
        spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
        addWidget(spacer);
        move_up_action = add(":/images/msch_z_up.png", tr("Move item up"), SLOT(move_up_unit_clicked()));
        move_down_action = add(":/images/msch_z_down.png", tr("Move item down"), SLOT(move_down_unit_clicked()));
    } else {
        move_up_action = new QAction(this);
        move_down_action = new QAction(this);
    }

    // Only a QBoxLayout is used: with another layout or none, the bar is not placed. Index 0 with
    // stretch 0 puts the bar ahead of the page's content.
    if (auto* box = owner ? qobject_cast<QBoxLayout*>(owner->layout()) : nullptr)
        box->insertWidget(0, this, 0);
}
