// The Find toolbar and the "Search results" dock: a new search, the next hit, going to a hit,
// and going to an object with its text, which the search shares with the other ways of
// moving through the project tree.
#include "gui/shell/main_window.h"

#include "common/validator.h"
#include "gui/framework/editor.h"
#include "gui/framework/gui_helpers.h"
#include "gui/models/proxy_model.h"
#include "gui/shell/search_editor.h"
#include "zelta7/program/name_hash.h"
#include "zelta7/zelta7.h"

#include <QApplication>
#include <QDockWidget>
#include <QLineEdit>
#include <QTreeView>

#include <typeinfo>

void main_window::install_search_editor()
{
    if (search_view_ != nullptr || search_dock_ == nullptr)
        return;
    search_view_ = new search_editor(search_dock_);
    search_view_->setObjectName(QStringLiteral("search_editor"));
    QWidget* placeholder = search_dock_->widget();
    search_dock_->setWidget(search_view_);
    delete placeholder;
    connect(search_view_, &search_editor::selected, this, qOverload<int, int>(&main_window::on_navigate));
}

void main_window::on_find_new_line()
{
    idle_scope idle(*this);
    commit_editor();
    const busy_cursor cursor;
    const QString text = find_field_->text();
    if (text.isEmpty() || !root_)
        return;
    search_text_ = to_std_string(text);
    hits_.clear();
    hits_ = collect_search_hits(*root_, search_text_);
    hit_objects_.keep(hits_);
    search_dock_->setWindowTitle(tr("Search results for '%1'").arg(text));
    if (search_view_ != nullptr)
        search_view_->set_results(root_.get(), hits_);
    hit_ = 0;
    on_navigate(hit_);
    if (search_view_ != nullptr)
        search_view_->select_row(0);
    search_dock_->show();
}

void main_window::on_find_line_next()
{
    idle_scope idle(*this);
    const QString text = find_field_->text();
    if (text.isEmpty())
        return;
    if (to_std_string(text) != search_text_) {
        on_find_new_line();
        return;
    }
    if (hits_.empty())
        return;
    if (++hit_ >= hits_.size())
        hit_ = 0;
    on_navigate(hit_);
}

void main_window::on_navigate(int row, int)
{
    idle_scope idle(*this);
    if (row < 0)
        return;
    hit_ = static_cast<std::uint32_t>(row);
    on_navigate(hit_);
}

void main_window::on_navigate(std::uint32_t position)
{
    idle_scope idle(*this);
    // A hit whose object went since the search is no longer in the list; the row chosen may
    // have been such a one.
    const kept_objects::change change = hit_objects_.refresh(hits_);
    if (change != kept_objects::change::none)
        show_search_hits();
    if (change == kept_objects::change::removed)
        return;
    if (position >= hits_.size() || !hits_[position].object)
        return;
    // A copy: going to the object may run code that starts another search.
    const search_hit hit = hits_[position];
    on_navigate(*hit.object, hit.text, true);
    if (search_view_ != nullptr)
        search_view_->select_row(static_cast<int>(position));
}

const std::vector<search_hit>& main_window::search_hits()
{
    if (hit_objects_.refresh(hits_) != kept_objects::change::none)
        show_search_hits();
    return hits_;
}

void main_window::show_search_hits()
{
    if (hit_ >= hits_.size())
        hit_ = 0;
    if (search_view_ != nullptr)
        search_view_->set_results(root_.get(), hits_);
}

void main_window::clear_search()
{
    hits_.clear();
    hit_objects_.keep(hits_);
    hit_ = 0;
    search_text_.clear();
    if (search_view_ != nullptr)
        search_view_->set_results(root_.get(), hits_);
    if (search_dock_ != nullptr)
        search_dock_->setWindowTitle(tr("Search results"));
}
