/*
 * Shows the link list in a table over a links model, with a units tool bar whose insert, remove
 * and move slots act on the current row. Each slot and each click on the table ends in on_clicked.
 * on_clicked re-enables the tool bar's actions from the row count, the list's capacity and the
 * current row. It also hides the table when there is no root or no link module. Row activation is
 * handed to the main window when the page sits under one.
 */
#include "gui/pages/process/links_editor.h"

#include "ui_links_editor.h"

#include "gui/framework/gui_helpers.h"
#include "gui/framework/list_pages.h"
#include "gui/framework/units_toolbar.h"
#include "gui/models/links_valves_model.h"
#include "zelta7/devices/module_catalogue.h"
#include "zelta7/process/link_list.h"
#include "zelta7/zelta7.h"

#include <QAction>
#include <QHeaderView>
#include <QMainWindow>

#include <algorithm>

links_editor::links_editor(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::links_editor>())
{
    make_emitter(this);
    ui_->setupUi(this);
    ui_->links->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    toolbar_ = new units_toolbar(this, true, false);
    if (QMainWindow* window = main_window_of(this))
        connect(ui_->links, SIGNAL(activated(const QModelIndex&)), window, SLOT(on_activate(const QModelIndex&)));
    connect(ui_->links, &QTableView::clicked, this, &links_editor::on_clicked);
}

links_editor::~links_editor() = default;

links_model* links_editor::model() const
{
    return qobject_cast<links_model*>(ui_->links->model());
}

void links_editor::load(unit& u)
{
    auto& links = dynamic_cast<link_list&>(u);
    set_view_model(ui_->links, new links_model(this, &links));
    // Refreshes once after the new model is set, so the actions and the table's visibility match
    // the new list before any click.
    on_clicked();
}

void links_editor::store(unit&)
{
    commit_open_editor(*ui_->links);
}

void links_editor::on_clicked()
{
    const links_model* m = model();
    // Without a model, the tool bar is judged as for an empty list.
    enable_list_actions(*toolbar_, m ? m->rowCount() : 0, link_list::capacity, current_row(*ui_->links));
    const zelta7* r = root();
    ui_->links->setVisible(r != nullptr && r->modules.count_of_kind(module_type_definition::link) > 0);
}

void links_editor::insert_unit_clicked()
{
    if (links_model* m = model()) {
        // A negative current row puts the new row at position 0, and the new row becomes current.
        const int row = std::max(current_row(*ui_->links), 0);
        m->insertRow(row);
        set_current_row(*ui_->links, row);
    }
    on_clicked();
}

void links_editor::remove_unit_clicked()
{
    const int row = current_row(*ui_->links);
    if (links_model* m = model(); m && row >= 0) {
        m->removeRow(row);
        // The row above the removed one becomes current. Removing row 0 keeps row 0 current, which
        // is the following link if there is one.
        set_current_row(*ui_->links, std::max(row - 1, 0));
    }
    on_clicked();
}

void links_editor::move_up_unit_clicked()
{
    if (links_model* m = model())
        move_current_row(*ui_->links, *m, -1);
    on_clicked();
}

void links_editor::move_down_unit_clicked()
{
    if (links_model* m = model())
        move_current_row(*ui_->links, *m, 1);
    on_clicked();
}
