/*
 * Lists the panels of a panel list in a view and passes each activated row to the main window's
 * on_activate.
 */
#include "gui/pages/panels/panels_editor.h"

#include "ui_panels_editor.h"

#include "gui/framework/gui_helpers.h"
#include "gui/models/nodes_model.h"
#include "zelta7/panels/panel_list.h"

#include <QMainWindow>

panels_editor::panels_editor(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::panels_editor>())
{
    make_emitter(this);
    ui_->setupUi(this);
    if (QMainWindow* window = main_window_of(this))
        connect(ui_->panels, SIGNAL(activated(const QModelIndex&)), window, SLOT(on_activate(const QModelIndex&)));
}

panels_editor::~panels_editor() = default;

void panels_editor::load(unit& u)
{
    auto& panels = dynamic_cast<panel_list&>(u);
    // Each load builds a new panels_model over the list for the view.
    set_view_model(ui_->panels, new panels_model(this, &panels));
}
