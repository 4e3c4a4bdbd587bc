#include "gui/shell/main_window.h"

#include "gui/framework/editor.h"
#include "gui/framework/empty_editor.h"
#include "gui/models/project_model.h"
#include "gui/models/proxy_model.h"
#include "gui/shell/editor_registry.h"
#include "zelta7/zelta7.h"

#include <QScrollArea>
#include <QStackedWidget>
#include <QTreeView>

void main_window::copy_panel_chan()
{
    idle_scope idle(*this);
}

void main_window::clear_panel()
{
    idle_scope idle(*this);
}

void main_window::project_tree_item_changed(const QModelIndex& current, const QModelIndex& previous)
{
    idle_scope idle(*this);
}

void main_window::project_tree_selected_changed(const QItemSelection& selected, const QItemSelection& deselected)
{
    idle_scope idle(*this);
}

void main_window::on_activate(const QModelIndex& index)
{
    idle_scope idle(*this);
}

void main_window::on_unit_begin_resize(bool grow, const unit& u, int first, int last)
{
    idle_scope idle(*this);
}

void main_window::on_unit_end_resize(bool grow, const unit& u)
{
    idle_scope idle(*this);
}

void main_window::on_expand(const unit& u)
{
    idle_scope idle(*this);
}

void main_window::on_set_curr_index(const unit& u)
{
    idle_scope idle(*this);
}

void main_window::on_begin_reset_model()
{
    idle_scope idle(*this);
}

void main_window::on_end_reset_model()
{
    idle_scope idle(*this);
}

void main_window::on_watch_added_in_fbd()
{
    idle_scope idle(*this);
}

void main_window::on_unit_changed(const unit& u)
{
    idle_scope idle(*this);
}

void main_window::on_unit_pasted(const unit& u)
{
    idle_scope idle(*this);
}

void main_window::on_insert_element(const QModelIndex& index)
{
    idle_scope idle(*this);
}

void main_window::create_central_area()
{
    central_area_ = new QScrollArea(this);
    central_area_->setFrameShape(QFrame::NoFrame);
    central_area_->setWidgetResizable(true);
    editor_stack_ = new QStackedWidget(central_area_);
    editor_stack_->setFrameShape(QFrame::NoFrame);
    auto* empty = new empty_editor(editor_stack_);
    empty_page_ = empty;
    editor_stack_->addWidget(empty);
    central_area_->setWidget(editor_stack_);
    setCentralWidget(central_area_);
}

void main_window::create_editors() {}

void main_window::show_current_editor(const QModelIndex& index) {}

bool main_window::commit_editor(const QModelIndex& index)
{
    return true;
}

void main_window::update_actions(const QModelIndex& index) {}

module_unit* main_window::current_module() const
{
    return root_ ? &root_->cpu : nullptr;
}

void main_window::rebuild_models()
{
    project_proxy_ = make_project_tree_proxy(this, root_.get());
    project_tree_->setModel(project_proxy_);
    elements_proxy_ = make_elements_model();
}

proxy_model* main_window::make_elements_model()
{
    proxy_model* p = make_elements_proxy(this, root_.get());
    elements_tree_->setModel(p);
    return p;
}

view_editor* main_window::current_page() const
{
    return empty_page_;
}

view_editor* main_window::page_for(const std::type_info& type) const
{
    const auto found = editors_.find(std::type_index(type));
    return found == editors_.end() ? nullptr : found->second;
}

QModelIndex main_window::row_of(const unit& u) const
{
    return QModelIndex();
}
