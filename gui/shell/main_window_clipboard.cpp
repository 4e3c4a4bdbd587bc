// Edit > Copy and Edit > Paste: the object of the current page to and from its class's
// clipboard file (gui/shell/clipboard.h does the work on the object and the file).
#include "gui/shell/main_window.h"

#include "gui/framework/editor.h"
#include "gui/pages/devices/panel_screen_adaptation.h"
#include "gui/shell/clipboard.h"
#include "zelta7/channels/channel_group.h"
#include "zelta7/process/table.h"
#include "zelta7/program/subprogram.h"
#include "zelta7/schemes/msch_screen.h"
#include "zelta7/zelta7.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTableView>
#include <QDir>
#include <QTreeView>

#include <boost/filesystem/operations.hpp>

#include <memory>
#include <optional>

namespace {

// The class behind the window's clipboard key of a page: the class of its object under which
// the window registered the page; none for a page without an object of its own classes.
std::optional<std::type_index> clipboard_class(const main_window& w, view_editor* page)
{
    if (page == nullptr)
        return std::nullopt;
    unit* object = page->bound();
    if (object != nullptr) {
        // The channel-group page: the class of the groups of the shown group's kind, which
        // the first group of its list gives.
        if (dynamic_cast<channel_group*>(object) != nullptr && w.page_for(typeid(*object)) == page) {
            const unit* list = object->parent();
            if (list != nullptr && list->child_count() > 0)
                return std::type_index(typeid(list->child(0)));
        }
        // Otherwise the object's own class; so the one scheme page keys schemes and
        // faceplates apart, each with its own file.
        if (w.page_for(typeid(*object)) == page)
            return std::type_index(typeid(*object));
    }
    return std::nullopt;
}

// The subprogram and scheme pages copy and paste their own selection while the project tree
// does not have the focus.
bool page_copies_selection(const main_window& w, view_editor* page)
{
    if (page == nullptr || w.project_tree()->hasFocus())
        return false;
    return page == w.page_for(typeid(subprogram)) || page == w.page_for(typeid(msch_screen))
        || page == w.page_for(typeid(msch_face));
}

// The table page pastes numbers from the system clipboard while its values, or a cell editor
// open in them, have the focus.
bool page_pastes_text(const main_window& w, view_editor* page)
{
    if (page == nullptr || page != w.page_for(typeid(table)))
        return false;
    const auto* values = page->widget()->findChild<QTableView*>(QStringLiteral("values"));
    QWidget* focus = QApplication::focusWidget();
    return values != nullptr && focus != nullptr && (focus == values || values->isAncestorOf(focus));
}

bool clipboard_has_text()
{
    const QClipboard* clipboard = QApplication::clipboard();
    const QMimeData* data = clipboard != nullptr ? clipboard->mimeData() : nullptr;
    return data != nullptr && data->hasText();
}

} // namespace

void main_window::copy()
{
    idle_scope idle(*this);
    commit_editor();
    view_editor* page = current_page();
    unit* object = page ? page->bound() : nullptr;
    if (object != nullptr) {
        page->store_and_notify(*object);
        if (copy_act_->isEnabled() && page->can_copy()) {
            if (page_copies_selection(*this, page)) {
                // The page keeps its copied selection itself.
                const std::unique_ptr<unit> copied(page->copy());
            } else {
                const std::string key = clipboard_key(page);
                // A page of no class has no file to write; Paste finds nothing for it either.
                if (!key.empty())
                    copy_to_clipboard(*object, key,
                        dynamic_cast<msch_screen*>(object) != nullptr ? panel_of(object) : nullptr);
            }
        }
    }
    edit_paste_update();
}

void main_window::paste()
{
    idle_scope idle(*this);
    view_editor* page = current_page();
    unit* object = page ? page->bound() : nullptr;
    if (object != nullptr && page_pastes_text(*this, page)) {
        if (clipboard_has_text())
            page->paste(*object);
        return;
    }
    if (!paste_act_->isEnabled())
        return;
    if (object == nullptr)
        return;
    if (page_copies_selection(*this, page)) {
        page->paste(*object);
        return;
    }
    const std::optional<std::type_index> type = clipboard_class(*this, page);
    if (!type)
        return;
    // A load may replace the object's children, which the trees' models still hold: after one
    // (whole or broken) both models start afresh and the object's row becomes current again.
    const auto reset_trees = [this, object] {
        on_begin_reset_model();
        on_end_reset_model();
        const QModelIndex row = row_of(*object);
        if (row.isValid())
            project_tree_->setCurrentIndex(row);
    };
    paste_outcome outcome;
    try {
        outcome = paste_from_clipboard(*object, clipboard_class_key(*type), *type, this);
    } catch (...) {
        reset_trees();
        throw;
    }
    if (outcome.result != paste_outcome::pasted)
        return;
    reset_trees();
    if (outcome.scheme_panel != nullptr)
        adapt_panel_screens(this, *outcome.scheme_panel, outcome.source_type,
            outcome.scheme_panel->ver.modif.value(), outcome.scheme_index);
    show_current_editor();
    on_unit_changed(*object);
}

void main_window::edit_paste_update()
{
    idle_scope idle(*this);
    if (page_pastes_text(*this, current_page())) {
        paste_act_->setEnabled(clipboard_has_text());
        return;
    }
    const std::optional<std::type_index> type = clipboard_class(*this, current_page());
    const boost::filesystem::path path = type ? clipboard_path(clipboard_class_key(*type)) : boost::filesystem::path();
    boost::system::error_code error;
    paste_act_->setEnabled(!path.empty() && boost::filesystem::exists(path, error));
}

std::string main_window::clipboard_key(view_editor* page) const
{
    const std::optional<std::type_index> type = clipboard_class(*this, page);
    return type ? clipboard_class_key(*type) : std::string();
}

QString main_window::clipboard_file_path(const std::string& key)
{
    const boost::filesystem::path path = clipboard_path(key);
    return path.empty() ? QString() : QDir::toNativeSeparators(QString::fromStdString(path.string()));
}
