/*
 * Builds the program page's tool bar. Each command is an action whose triggered signal is
 * connected by name to a slot of the page, so the page must offer slots with exactly those
 * signatures. Disabled blank actions split the commands into groups, and an expanding spacer
 * pushes the move commands to the far end.
 */
#include "gui/pages/program/program_toolbar.h"

#include <QAction>
#include <QBoxLayout>
#include <QIcon>
#include <QSizePolicy>

namespace {

// An empty gap between the groups of commands.
void add_gap(QToolBar* bar)
{
    // A disabled action with no icon or text takes a button's room and does nothing.
    auto* gap = new QAction(bar);
    gap->setEnabled(false);
    bar->addAction(gap);
}

} // namespace

program_toolbar::program_toolbar(QWidget* page) : QToolBar(page)
{
    auto make = [this, page](const char* icon, const QString& text, const char* slot) {
        QAction* a = addAction(QIcon(QString::fromLatin1(icon)), text);
        connect(a, SIGNAL(triggered()), page, slot);
        return a;
    };
    add = make(":/images/add.png", tr("Add"), SLOT(on_insert_unit_clicked()));
    remove = make(":/images/delete.png", tr("Remove"), SLOT(on_remove_unit_clicked()));
    add_gap(this);
    set_group = make(":/images/folder_add.png", tr("Set Group"), SLOT(on_set_group_clicked()));
    set_simple = make(":/images/folder_remove.png", tr("Set Simple"), SLOT(on_reset_group_clicked()));
    add_gap(this);
    set_text = make(":/images/set_text.png", tr("Set text"), SLOT(on_set_text_clicked()));
    set_schema = make(":/images/set_schema.png", tr("Set schema"), SLOT(on_set_schema_clicked()));
    // The spacer takes up all spare width, so the actions added after it sit at the far end.
    auto* spacer = new QWidget(this);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    addWidget(spacer);
    move_up = make(":/images/msch_z_up.png", tr("Move item up"), SLOT(on_move_up_unit_clicked()));
    move_down = make(":/images/msch_z_down.png", tr("Move item down"), SLOT(on_move_down_unit_clicked()));
    // Only a box layout gets the bar at its top; under any other layout the bar is not placed.
    if (auto* box = qobject_cast<QBoxLayout*>(page->layout()))
        box->insertWidget(0, this);
}
