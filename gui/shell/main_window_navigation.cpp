// Moving through the project tree: the four jumps of the Navigation toolbar, going to an
// object with its text (search, program symbols, Go back), the Back target, the navigation
// history, and the Active and Assigned filters of both trees.
#include "gui/shell/main_window.h"

#include "common/validator.h"
#include "gui/framework/editor.h"
#include "gui/models/proxy_model.h"
#include "gui/shell/validator_editor.h"
#include "zelta7/program/name_hash.h"
#include "zelta7/zelta7.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QTreeView>

#include <typeinfo>

namespace {

// What a page is handed when the user goes to an object: no item, so that a subprogram page
// looks for the text rather than showing its first block, and the text to look for.
validator_message go_to_request(const unit& u, const std::string& text)
{
    validator_message m;
    m.kind = validator::error;
    m.object = &u;
    m.field = -1;
    m.symbol = text;
    return m;
}

enum class jump_kind { parent, first_child, next_sibling, prev_sibling };

QModelIndex jump_target(const QModelIndex& from, jump_kind kind)
{
    switch (kind) {
    case jump_kind::parent:
        return from.parent();
    case jump_kind::first_child:
        return from.model()->index(0, 0, from);
    case jump_kind::next_sibling:
        return from.sibling(from.row() + 1, from.column());
    case jump_kind::prev_sibling:
        return from.row() > 0 ? from.sibling(from.row() - 1, from.column()) : QModelIndex();
    }
    return QModelIndex();
}

void jump_in_tree(QTreeView* tree, jump_kind kind)
{
    QItemSelectionModel* selection = tree ? tree->selectionModel() : nullptr;
    if (!selection)
        return;
    const QModelIndexList selected = selection->selectedIndexes();
    if (selected.size() != 1)
        return;
    const QModelIndex from = selected.front();
    if (!from.model())
        return;
    const QModelIndex target = jump_target(from, kind);
    if (target.isValid())
        tree->setCurrentIndex(target);
}

} // namespace

void main_window::jump_to_parent()
{
    idle_scope idle(*this);
    jump_in_tree(project_tree_, jump_kind::parent);
}

void main_window::jump_to_first_child()
{
    idle_scope idle(*this);
    jump_in_tree(project_tree_, jump_kind::first_child);
}

void main_window::jump_to_next_sibling()
{
    idle_scope idle(*this);
    jump_in_tree(project_tree_, jump_kind::next_sibling);
}

void main_window::jump_to_prev_sibling()
{
    idle_scope idle(*this);
    jump_in_tree(project_tree_, jump_kind::prev_sibling);
}

void main_window::back()
{
    idle_scope idle(*this);
    unit* target = back_target_.get();
    if (target && project_proxy_) {
        const QModelIndex row = project_proxy_->index_of(target);
        if (row.isValid())
            project_tree_->setCurrentIndex(row);
    }
    back_target_ = unit_ref();
    update_actions();
}

void main_window::on_go_back()
{
    forget_gone_objects();
    if (history_.empty())
        return;
    const std::pair<unit_ref, QString> entry = history_.back();
    history_.pop_back();
    if (unit* u = entry.first.get())
        on_navigate(*u, entry.second.toStdString(), false);
    update_actions();
}

std::vector<std::pair<unit*, QString>> main_window::navigation_history() const
{
    std::vector<std::pair<unit*, QString>> out;
    for (const auto& entry : history_)
        if (unit* u = entry.first.get())
            out.emplace_back(u, entry.second);
    return out;
}

void main_window::on_navigate(const unit& u, const std::string& text, bool remember)
{
    idle_scope idle(*this);
    if (project_proxy_ && root_) {
        // Leaving the current page stores it, which may change the configuration: both
        // objects are asked for again afterwards.
        auto go = [&](const QModelIndex& row, const unit& shown, const std::type_info& page_class) {
            const unit_ref before(current_unit());
            const unit_ref target(&shown);
            project_tree_->setCurrentIndex(row);
            view_editor* page = page_for(page_class);
            if (page && target.get())
                page->focus_field(go_to_request(*target.get(), text));
            if (remember)
                remember_in_history(before.get(), QString());
        };
        const QModelIndex row = project_proxy_->index_of(&u);
        if (row.isValid()) {
            go(row, u, typeid(u));
        } else if (const auto* s = dynamic_cast<const subprogram*>(&u)) {
            // A subprogram called from a group has no row of its own: its call block stands
            // for it, and the block's page is told about the subprogram.
            if (const block* call = root_->prog.group_member_block(name_hash(s->caption()))) {
                const QModelIndex call_row = project_proxy_->index_of(call);
                if (call_row.isValid())
                    go(call_row, u, typeid(block));
            }
        }
    }
    update_actions();
}

void main_window::on_active_clicked()
{
    idle_scope idle(*this);
    proxy_model::active = active_act_->isChecked();
    if (project_proxy_)
        project_proxy_->invalidate();
    proxy_model::active = active_act_->isChecked();
    if (elements_proxy_)
        elements_proxy_->invalidate();
}

void main_window::on_assigned_clicked()
{
    idle_scope idle(*this);
    proxy_model::assigned = assigned_act_->isChecked();
    if (project_proxy_)
        project_proxy_->invalidate();
    proxy_model::assigned = assigned_act_->isChecked();
    if (elements_proxy_)
        elements_proxy_->invalidate();
}

void main_window::remember_in_history(unit* u, const QString& text)
{
    if (!u)
        return;
    if (!history_.empty() && history_.back().first == u)
        return;
    history_.emplace_back(unit_ref(u), text);
}
