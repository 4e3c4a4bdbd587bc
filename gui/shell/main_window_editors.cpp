/*
 * Keeps the project tree, the elements tree and the stack of editor pages in step with the
 * configuration. When a tree row is selected, commit_editor stores the page being left, and
 * show_current_editor then binds and loads the page registered for the new row's object type. The
 * unit change, resize and reset callbacks repaint rows, announce row changes to the proxy and
 * rebuild the elements model. The flags follow_ and page_leads_, together with the
 * leaving_tree_item depth, decide whether a current-item change reloads a page, puts the old row
 * back or defers work. update_actions derives the actions' enabled state from the debug state, the
 * processor settings and the current page.
 */
#include "gui/shell/main_window.h"

#include "common/exception.h"
#include "common/validator.h"
#include "gui/framework/editor.h"
#include "gui/framework/empty_editor.h"
#include "gui/framework/gui_helpers.h"
#include "gui/framework/user_input.h"
#include "gui/models/project_model.h"
#include "gui/models/proxy_model.h"
#include "gui/pages/panels/panel_chan_copy_dlg.h"
#include "gui/pages/process/process_list_editors.h"
#include "gui/pages/program/subprogram_editor.h"
#include "gui/pages/program/subprogram_group_editor.h"
#include "gui/shell/editor_registry.h"
#include "gui/shell/prompt.h"
#include "gui/shell/validator_editor.h"
#include "zelta7/channels/channel.h"
#include "zelta7/devices/module_catalogue.h"
#include "zelta7/image/program_impl.h"
#include "zelta7/process/prog_task.h"
#include "zelta7/process/regulator_list.h"
#include "zelta7/process/stage.h"
#include "zelta7/process/table.h"
#include "zelta7/zelta7.h"

#include <QAction>
#include <QApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <typeinfo>

namespace {

// The first version letter whose processors can be debugged.
constexpr std::uint8_t editors_debug_letter = 'I';

// Repaints the row and its parent row, if there is one, and emits dataChanged for each so that
// attached views read them again. An invalid row, as for an object the tree does not show, is
// skipped.
void repaint_tree_row(QTreeView* view, QAbstractItemModel* model, const QModelIndex& row)
{
    if (!row.isValid())
        return;
    view->update(row);
    emit model->dataChanged(row, row);
    const QModelIndex parent = row.parent();
    if (parent.isValid()) {
        view->update(parent);
        emit model->dataChanged(parent, parent);
    }
}

// While the tree's current item changes, the page being left is stored. The tree must not be
// refiltered inside that change: the view and the selection model go on using the new
// current index after the signal, and a refilter frees the proxy mapping it points into.
class leaving_tree_item {
public:
    // Guards nest. Each guard adds one to the shared depth, so active() stays true until the
    // outermost guard is destroyed.
    leaving_tree_item() { ++depth_; }
    ~leaving_tree_item() { --depth_; }
    leaving_tree_item(const leaving_tree_item&) = delete;
    leaving_tree_item& operator=(const leaving_tree_item&) = delete;
    // on_unit_changed reads this to put off work that could refilter the tree until the
    // current-item change has finished.
    static bool active() { return depth_ > 0; }

private:
    // Shared by every guard. It counts the guards alive at once and is zero outside any
    // current-item change.
    static int depth_;
};

int leaving_tree_item::depth_ = 0;

} // namespace

// For a channel, regulator or stage, the current page is stored before the dialog runs and loaded
// again afterwards, so that it shows what the copy changed. Any other page is neither stored nor
// reloaded.
void main_window::copy_panel_chan()
{
    idle_scope idle(*this);
    // Taken before the dialog runs, so the store uses the row that was current when the copy
    // began.
    const QModelIndex current = project_tree_ ? project_tree_->currentIndex() : QModelIndex();
    const unit* u = current_unit();
    // A stage's page holds the stage's panel records, which the copy may change: left after
    // the copy without a reload, it would write the old records back.
    const bool stored = u
        && (dynamic_cast<const channel*>(u) || dynamic_cast<const regulator*>(u) || dynamic_cast<const stage*>(u));
    if (stored)
        commit_editor(current);
    run_panel_chan_copy();
    if (stored)
        show_current_editor();
}

// Does nothing unless the panel page is on show and bound to a panel. The bound panel is then
// replaced by a default one that keeps only its version.
void main_window::clear_panel()
{
    idle_scope idle(*this);
    if (!panel_page_visible())
        return;
    auto* target = dynamic_cast<panel*>(current_page()->bound());
    if (!target)
        return;
    const unit* list = target->parent();
    // The position in the parent list is kept because the reset below invalidates model indexes.
    // Afterwards the child at that position is looked up again; for example, a panel at position 2
    // of five becomes row_of(list->child(2)).
    const int position = target->index();

    panel fresh;
    fresh.set_version(target->ver);
    // Both trees are reset: the Elements model walks the same objects, and the panel's
    // screens are replaced by copies.
    unbind_pages();
    on_begin_reset_model();
    *target = fresh;
    on_end_reset_model();

    // A position of -1, or one past the list's end, leaves the current row where the reset put it.
    if (list && position >= 0 && static_cast<std::size_t>(position) < list->child_count())
        project_tree_->setCurrentIndex(row_of(list->child(static_cast<std::size_t>(position))));
    // The tree reloads the page when its current row moved; otherwise it is loaded here.
    if (current_page()->bound() == nullptr)
        show_current_editor();
}

// Called on every current-row change. When page_leads_ is set by on_set_curr_index, only the
// actions are refreshed and no page is reloaded. Otherwise the page left behind is stored; if
// storing throws, the old row is made current again and the new page is not shown.
void main_window::project_tree_item_changed(const QModelIndex& current, const QModelIndex& previous)
{
    idle_scope idle(*this);
    if (page_leads_) {
        update_actions(current);
        return;
    }
    try {
        if (previous.isValid() && follow_) {
            // While the guard lives, the notify inside commit_editor reaches on_unit_changed,
            // which then queues on_assigned_clicked instead of running it in the middle of this
            // change.
            const leaving_tree_item leaving;
            commit_editor(previous);
        }
    } catch (const exception& e) {
        // Cleared first so that the nested call made by setCurrentIndex below neither stores nor
        // loads a page.
        follow_ = false;
        show_error(QApplication::activeWindow(), tr("An error occurred"), QString::fromUtf8(e.what()));
        QItemSelectionModel* selection = project_tree_->selectionModel();
        // Calls this slot once more, which does nothing while the flag is clear.
        selection->setCurrentIndex(previous, QItemSelectionModel::NoUpdate);
        // A click changes the selection after the current item, and the selection slot puts
        // it back; the keyboard moves the selection first, so it is put back here, or the
        // old item would stay current under another item's highlight.
        if (!selection->isSelected(previous)) {
            // Set before the select, so the selection slot finds nothing to undo. This also ends
            // the blocked state that began with the error.
            follow_ = true;
            selection->select(previous, QItemSelectionModel::ClearAndSelect);
        }
        return;
    }
    // Reached only after a successful store. With follow_ clear, the row moves but its page is not
    // loaded.
    if (follow_ && current.isValid())
        show_current_editor(current);
}

// Acts only after a failed store, while follow_ is still clear. It selects the rows the click just
// deselected, which is the previous item, and sets follow_ first so the nested selection change
// passes through untouched.
void main_window::project_tree_selected_changed(const QItemSelection& selected, const QItemSelection& deselected)
{
    idle_scope idle(*this);
    (void)selected;
    if (!follow_ && !deselected.isEmpty()) {
        follow_ = true;
        project_tree_->selectionModel()->select(deselected, QItemSelectionModel::ClearAndSelect);
    }
}

// Takes the index's internal pointer as the unit to go to, and an invalid index as the source
// model's root. Setting the current row runs project_tree_item_changed, so the page being left is
// stored first.
void main_window::on_activate(const QModelIndex& index)
{
    idle_scope idle(*this);
    auto* source = project_proxy_ ? qobject_cast<project_model*>(project_proxy_->sourceModel()) : nullptr;
    if (!source)
        return;
    const unit* target = index.isValid() ? static_cast<const unit*>(index.internalPointer()) : source->root();
    if (!target)
        return;
    project_tree_->setCurrentIndex(row_of(*target));
}

namespace {

// Rows are announced under the object's row; an object the tree does not show (filtered
// out, or not in this configuration) has no rows there to change, except the tree's root.
bool announces_rows_in(const proxy_model* proxy, const unit& u, const QModelIndex& row)
{
    // A valid row always carries rows. An invalid index is the tree's root, so it qualifies only
    // when u is the object the proxy puts at the root.
    if (row.isValid())
        return true;
    return proxy && proxy->unit_at(QModelIndex()) == &u;
}

} // namespace

// Opens the proxy's insert or remove for rows first to last of u; on_unit_end_resize closes it
// after the same check. The row is collapsed while its children change and is expanded again at
// the end.
void main_window::on_unit_begin_resize(bool grow, const unit& u, int first, int last)
{
    idle_scope idle(*this);
    const QModelIndex row = row_of(u);
    if (!announces_rows_in(project_proxy_, u, row))
        return;
    project_tree_->collapse(row);
    if (grow)
        project_proxy_->begin_insert_rows(row, first, last);
    else
        project_proxy_->begin_remove_rows(row, first, last);
}

void main_window::on_unit_end_resize(bool grow, const unit& u)
{
    idle_scope idle(*this);
    const QModelIndex row = row_of(u);
    if (announces_rows_in(project_proxy_, u, row)) {
        if (grow)
            project_proxy_->end_insert_rows();
        else
            project_proxy_->end_remove_rows();
        // The row is looked up again now that the rows have changed.
        project_tree_->expand(row_of(u));
    }
    // Objects of these lists also appear in the elements tree. That model is rebuilt rather than
    // updated, and the changed object is expanded in the new one.
    if (dynamic_cast<const regulator_list*>(&u) || dynamic_cast<const prog_tasks_list*>(&u)
        || dynamic_cast<const program*>(&u) || dynamic_cast<const table_list*>(&u)) {
        elements_proxy_ = make_elements_model();
        elements_tree_->expand(elements_proxy_->index_of(&u));
    }
    update_memory_status();
    // Removed rows may have taken objects with them. History entries and search hits that refer to
    // them are dropped, and validation and verification run again.
    forget_gone_objects();
}

void main_window::on_expand(const unit& u)
{
    idle_scope idle(*this);
    // Expands every ancestor of u that the tree shows, and u itself, stopping below the root.
    // Ancestors that are filtered out are passed over.
    for (const unit* up = &u; up && up != root_.get(); up = up->parent()) {
        const QModelIndex row = row_of(*up);
        if (row.isValid())
            project_tree_->expand(row);
    }
    update_memory_status();
}

void main_window::on_set_curr_index(const unit& u)
{
    const QModelIndex row = row_of(u);
    if (!row.isValid())
        return;
    // A page asking the tree to follow the object it shows (moved, or its rows rebuilt) is
    // not reloaded: a reload would drop the edits it has not stored yet.
    const view_editor* page = current_page();
    page_leads_ = page != nullptr && page->bound() == &u;
    project_tree_->setCurrentIndex(row);
    // The slot runs inside setCurrentIndex, so the flag covers only this one change.
    page_leads_ = false;
}

void main_window::forget_gone_objects()
{
    // An entry whose reference no longer yields an object is removed. The order of the remaining
    // entries is kept.
    history_.erase(std::remove_if(history_.begin(), history_.end(), [](const auto& entry) { return !entry.first.get(); }),
        history_.end());
    // The hit list is redrawn only when refresh reports that it changed.
    if (hit_objects_.refresh(hits_) != kept_objects::change::none)
        show_search_hits();
    validation();
    verification();
}

void main_window::on_begin_reset_model()
{
    idle_scope idle(*this);
    // Only a tree whose model is a proxy_model over a unit_model is told. A missing tree, or any
    // other model, is skipped. Each begin_reset must be paired with the end_reset in
    // on_end_reset_model.
    for (QTreeView* tree : { project_tree_, elements_tree_ }) {
        auto* proxy = tree ? qobject_cast<proxy_model*>(tree->model()) : nullptr;
        if (auto* source = proxy ? qobject_cast<unit_model*>(proxy->sourceModel()) : nullptr)
            source->begin_reset();
    }
}

void main_window::on_end_reset_model()
{
    idle_scope idle(*this);
    for (QTreeView* tree : { project_tree_, elements_tree_ }) {
        auto* proxy = tree ? qobject_cast<proxy_model*>(tree->model()) : nullptr;
        if (auto* source = proxy ? qobject_cast<unit_model*>(proxy->sourceModel()) : nullptr)
            source->end_reset();
    }
    // The reset may have removed objects that history, search hits or the validator still name.
    forget_gone_objects();
}

void main_window::on_watch_added_in_fbd()
{
    idle_scope idle(*this);
    refill_watches();
}

// Refreshes everything that shows u: its tree row, the assignment view for modules, programs and
// subprograms, the watches, its row in the elements tree and the actions. Changes to the
// processor's settings are left for the next update.
void main_window::on_unit_changed(const unit& u)
{
    idle_scope idle(*this);
    // The processor's settings change the actions only at the next update (the lamps too).
    if (dynamic_cast<const processor*>(&u))
        return;
    const QModelIndex row = row_of(u);
    if (project_proxy_)
        repaint_tree_row(project_tree_, project_proxy_, row);
    if (dynamic_cast<const module*>(&u) || dynamic_cast<const program*>(&u) || dynamic_cast<const subprogram*>(&u)
        || dynamic_cast<const module_list*>(&u)) {
        if (leaving_tree_item::active())
            QTimer::singleShot(0, this, &main_window::on_assigned_clicked);
        else
            on_assigned_clicked();
    }
    if (dynamic_cast<const program*>(&u))
        project_tree_->expand(row_of(u));
    refill_watches();
    if (elements_proxy_) {
        const QModelIndex element = elements_proxy_->index_of(&u);
        // An element is repainted only if it is visible: top-level elements and those under a
        // collapsed parent are skipped.
        if (element.isValid() && element.parent().isValid() && elements_tree_->isExpanded(element.parent())) {
            elements_tree_->update(element);
            emit elements_proxy_->dataChanged(element, element);
        }
    }
    // If u has no row in the tree, update_actions falls back to the current row.
    update_actions(row_of(u));
}

// Shows the page for the pasted object without changing the current row. The row is collapsed so
// its new children start out hidden.
void main_window::on_unit_pasted(const unit& u)
{
    idle_scope idle(*this);
    const QModelIndex row = row_of(u);
    project_tree_->collapse(row);
    show_current_editor(row);
}

void main_window::on_insert_element(const QModelIndex& index)
{
    idle_scope idle(*this);
    // Nothing is inserted unless the tree has a current row.
    if (!project_tree_->currentIndex().isValid())
        return;
    // Only the subprogram page takes elements, at its text's cursor.
    if (auto* page = dynamic_cast<subprogram_editor*>(current_page()))
        page->insert_element(index);
}

// Places the page stack inside a resizable, frameless scroll area. The empty page is added first;
// it is shown for any object type without a registered page, and current_page falls back to it.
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
    empty_page_->make_emitter(editor_stack_);
}

// Can run again on pages that already exist. The old widgets are taken out of the stack and
// deleted later, since one of them may still be on the call stack.
void main_window::create_editors()
{
    for (view_editor* page : pages_) {
        editor_stack_->removeWidget(page->widget());
        page->widget()->deleteLater();
    }
    // Cleared so that no type is left mapped to a deleted page.
    editors_.clear();
    pages_.clear();

    // Each registry row makes one page and lists the types that page edits. A row that makes no
    // page is skipped, and a type listed again maps to the later page.
    for (const editor_row& row : editor_registry()) {
        view_editor* page = row.make(editor_stack_);
        if (!page)
            continue;
        pages_.push_back(page);
        for (const std::type_index& type : row.classes)
            editors_[type] = page;
        // The stack sits in this window, so the emitter reaches on_unit_changed and
        // on_unit_pasted.
        page->make_emitter(editor_stack_);
    }
    connect_subprogram_pages();
    for (view_editor* page : pages_)
        editor_stack_->addWidget(page->widget());
    for (view_editor* page : pages_)
        install_wheel_filters(page->widget());
}

// Subprogram pages and the pages inside group pages are collected alike, so each one receives the
// debug link source. Only standalone subprogram pages are wired to the breakpoint, watch and
// highlight signals.
void main_window::connect_subprogram_pages()
{
    std::vector<subprogram_editor*> scenes_pages;
    for (view_editor* page : pages_) {
        if (auto* sub = dynamic_cast<subprogram_editor*>(page)) {
            connect(sub, &subprogram_editor::breakpoint_added, this, &main_window::on_add_point);
            connect(sub, &subprogram_editor::watch_added, this, &main_window::on_watch_added_in_fbd);
            connect(this, &main_window::breakpoint_rem, sub, &subprogram_editor::on_rem_points);
            connect(this, &main_window::clear_highlight, sub, &subprogram_editor::clear_highlight);
            connect(sub, &subprogram_editor::go_to, this, &main_window::on_go_to);
            scenes_pages.push_back(sub);
        } else if (auto* group = dynamic_cast<subprogram_group_editor*>(page)) {
            connect(group, &subprogram_group_editor::go_to, this, &main_window::on_go_to);
            // The member's page announces its edits to this window as its owner does.
            group->page.make_emitter(editor_stack_);
            scenes_pages.push_back(&group->page);
        }
    }
    for (subprogram_editor* sub : scenes_pages)
        sub->set_link_source(debug_link_source());
}

void main_window::run_panel_chan_copy()
{
    // Without a configuration, no dialog is opened.
    if (!root_)
        return;
    panel_chan_copy_dlg dialog(this, root_.get());
    run_dialog(dialog);
}

// An invalid index means the current row. The page is chosen by the object's dynamic type, with
// the empty page as the fallback. The page is bound and then loaded, brought to the front, and the
// watches and actions are refreshed.
void main_window::show_current_editor(const QModelIndex& index)
{
    const QModelIndex row = index.isValid() ? index : project_tree_->currentIndex();
    if (!row.isValid() || !project_proxy_)
        return;
    // The parent row is repainted as well as the row itself.
    if (row.parent().isValid())
        project_tree_->update(row.parent());
    unit* u = project_proxy_->unit_at(row);
    if (!u)
        return;
    view_editor* page = page_for(typeid(*u));
    if (!page)
        page = empty_page_;
    // Only the page on show holds an object: a page out of sight could not tell when its
    // object goes.
    if (view_editor* left = current_page(); left != page)
        left->unbind();
    page->bind(u);
    page->load(*u);
    editor_stack_->setCurrentWidget(page->widget());
    // Only the page on show uses Expanding. The hidden pages use Ignored, so their size hints do
    // not enlarge the stack beyond what the visible page needs.
    for (int i = 0; i < editor_stack_->count(); ++i) {
        QWidget* w = editor_stack_->widget(i);
        if (w == page->widget())
            w->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        else
            w->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    }
    refill_watches();
    update_actions(row);
}

// Writes the current page into the object at the row (the current row when none is given) and
// announces the change. The page must be the one that shows that object. Returns true when there
// is no row or no object; otherwise it returns the page's can_leave.
bool main_window::commit_editor(const QModelIndex& index)
{
    const QModelIndex row = index.isValid() ? index : project_tree_->currentIndex();
    if (!row.isValid() || !project_proxy_)
        return true;
    unit* u = project_proxy_->unit_at(row);
    if (!u)
        return true;
    view_editor* page = current_page();
    page->store(*u);
    // The emitter reaches on_unit_changed, which repaints the object's rows and refills the
    // watches.
    page->emitter().notify(*u, 1);
    read_back_watches();
    return page->can_leave();
}

// The copy, paste and clear-panel actions are updated only when there is a row. Everything else
// needs a configuration. For example, with a processor version letter below 'I', every debug
// action is disabled whatever the run state.
void main_window::update_actions(const QModelIndex& index)
{
    const QModelIndex row = index.isValid() ? index : (project_tree_ ? project_tree_->currentIndex() : QModelIndex());
    if (row.isValid()) {
        copy_act_->setEnabled(current_page()->can_copy());
        edit_paste_update();
        clear_panel_act_->setEnabled(panel_page_visible());
    }
    if (!root_)
        return;
    forget_gone_objects();

    update_memory_status();
    update_scheme_background_label();
    update_scheme_elements_label();

    const processor& cpu = root_->cpu;
    // Status labels 3 to 5 light up with the processor's reserve, blocks_enabled and power_check
    // settings.
    status_labels_[3]->setEnabled(cpu.reserve);
    status_labels_[4]->setEnabled(cpu.blocks_enabled);
    status_labels_[5]->setEnabled(cpu.power_check);

    verify_report_act_->setEnabled(verification_ && !verification_->empty());

    const debug_data& debug = root_->debug;
    // Idle means no debug run and no device operation. The file and device actions need this
    // state.
    const bool idle = debug.run_state == debug_data::not_running && !device_operation_;
    const bool running = debug.run_state == debug_data::running;
    const bool stopped = debug.run_state == debug_data::stopped;
    const bool emulator = debug.target == debug_data::target_emulator;
    const bool capable = cpu.ver.modpo >= editors_debug_letter;
    const bool has_panel = root_->modules.count_of_kind(module_type_definition::panel) > 0;

    for (QAction* a : { new_act_, open_act_, save_act_, save_as_act_, export_usb_act_, read_act_, write_act_,
             verify_act_, validate_act_ })
        a->setEnabled(idle);
    for (QAction* a : { export_usb_all_act_, write_all_act_, read_all_act_ })
        a->setEnabled(idle && has_panel);
    // Starting again needs a stopped emulator run and at least one packed block.
    deb_start_act_->setEnabled(emulator && capable && stopped && !packed_blocks().empty());
    deb_pause_act_->setEnabled(emulator && capable && running);
    deb_start_emul_act_->setEnabled(idle && capable);
    deb_stop_act_->setEnabled(capable && (running || stopped));
    deb_step_act_->setEnabled(emulator && capable && stopped);
    deb_nav_act_->setEnabled(emulator && capable && stopped);
    deb_start_dev_act_->setEnabled(idle && capable);
    rem_pnts_act_->setEnabled(emulator && capable && idle && !debug.break_points.empty());
    last_files_menu_->setEnabled(!last_files_.isEmpty());
    go_back_act_->setEnabled(!history_.empty());
    const unit* back = back_target_.get();
    back_act_->setEnabled(back != nullptr);

    // With no back target, the action's text and status tip are empty.
    const QString back_text = back ? tr("Back to %1").arg(QString::fromStdString(back->display_name())) : QString();
    back_act_->setText(back_text);
    back_act_->setStatusTip(back_text);
}

// Walks from the current object up through its parents to the first module_unit. With no current
// object, or no module above it, the processor is returned; without a configuration the result is
// null.
module_unit* main_window::current_module() const
{
    for (unit* u = current_unit(); u; u = u->parent())
        if (auto* m = dynamic_cast<module_unit*>(u))
            return m;
    return root_ ? &root_->cpu : nullptr;
}

void main_window::rebuild_models()
{
    // New models mean a new or refilled root: nothing that pointed into the old one may stay
    // reachable, the validation messages in the dock included.
    clear_search();
    history_.clear();
    // The undo rings of the schemas hold snapshots of the subprograms of the old root.
    for (view_editor* page : pages_) {
        if (auto* sub = dynamic_cast<subprogram_editor*>(page))
            sub->clear_histories();
        else if (auto* group = dynamic_cast<subprogram_group_editor*>(page))
            group->page.clear_histories();
    }
    back_target_ = unit_ref();
    forget_last_moved_captions();
    if (validator_view_)
        validator_view_->clear();
    // Built only after everything that pointed into the old root has been cleared above.
    project_proxy_ = make_project_tree_proxy(this, root_.get());
    active_act_->setChecked(proxy_model::active);
    assigned_act_->setChecked(proxy_model::assigned);
    set_view_model(project_tree_, project_proxy_);
    QItemSelectionModel* selection = project_tree_->selectionModel();
    // The slots are connected to the selection model the tree has after set_view_model.
    connect(selection, &QItemSelectionModel::currentChanged, this, &main_window::project_tree_item_changed);
    connect(selection, &QItemSelectionModel::selectionChanged, this, &main_window::project_tree_selected_changed);
    elements_proxy_ = make_elements_model();
    // UniqueConnection stops repeated rebuilds from adding a second expand on click.
    connect(project_tree_, &QTreeView::clicked, project_tree_, &QTreeView::expand, Qt::UniqueConnection);
    refill_watches();
}

proxy_model* main_window::make_elements_model()
{
    // The caller keeps the returned proxy in elements_proxy_.
    proxy_model* proxy = make_elements_proxy(this, root_.get());
    set_view_model(elements_tree_, proxy);
    return proxy;
}

void main_window::unbind_pages()
{
    // The empty page is unbound along with the registered pages.
    empty_page_->unbind();
    for (view_editor* page : pages_)
        page->unbind();
}

void main_window::release_configuration()
{
    // The pages, watches, search and validator let go first. Then the timers are stopped and only
    // after that is the debugger's link released.
    unbind_pages();
    if (watch_view_)
        watch_view_->let_go();
    clear_search();
    if (validator_view_)
        validator_view_->clear();
    // The session keeps the configuration it debugs; a new one is made for the next.
    deb_timer_.stop();
    terminate_timer_.stop();
    if (debugger_) {
        debugger_->release_link();
        debugger_.reset();
    }
}

view_editor* main_window::current_page() const
{
    // Maps the widget on show back to its page. The empty page is returned when nothing matches or
    // when the stack does not exist yet.
    QWidget* top = editor_stack_ ? editor_stack_->currentWidget() : nullptr;
    for (view_editor* page : pages_)
        if (page->widget() == top)
            return page;
    return empty_page_;
}

view_editor* main_window::page_for(const std::type_info& type) const
{
    // The lookup uses the exact dynamic type, so a derived type gets a page only if the registry
    // lists it.
    const auto found = editors_.find(std::type_index(type));
    return found == editors_.end() ? nullptr : found->second;
}

bool main_window::panel_page_visible() const
{
    // True only while the page registered for panels is the one on show.
    const view_editor* page = page_for(typeid(panel));
    return page && current_page() == page;
}

unit* main_window::current_unit() const
{
    // Null when either the tree or its proxy is missing, or when there is no current row.
    if (!project_tree_ || !project_proxy_)
        return nullptr;
    const QModelIndex current = project_tree_->currentIndex();
    return current.isValid() ? project_proxy_->unit_at(current) : nullptr;
}

QModelIndex main_window::row_of(const unit& u) const
{
    // Invalid when there is no proxy or when the proxy does not show u.
    return project_proxy_ ? project_proxy_->index_of(&u) : QModelIndex();
}
