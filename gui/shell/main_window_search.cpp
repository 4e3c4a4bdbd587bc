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

namespace {

class search_wait_cursor {
public:
    search_wait_cursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~search_wait_cursor() { QApplication::restoreOverrideCursor(); }
    search_wait_cursor(const search_wait_cursor&) = delete;
    search_wait_cursor& operator=(const search_wait_cursor&) = delete;
};

// What a page is handed when the user goes to an object: no item (so a subprogram page
// looks for the text rather than showing its first block) and the text to look for.
validator_message navigation_request(const unit& u, const std::string& text)
{
    validator_message m;
    m.kind = 1;
    m.object = &u;
    m.field = -1;
    m.symbol = text;
    return m;
}

} // namespace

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
    const search_wait_cursor cursor;
    const QString text = find_field_->text();
    if (text.isEmpty() || !root_)
        return;
    search_text_ = to_std_string(text);
    hits_.clear();
    hits_ = collect_search_hits(*root_, search_text_);
    search_model_ = project_proxy_;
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
    if (search_outdated())
        clear_search();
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
    if (search_outdated()) {
        clear_search();
        return;
    }
    if (position >= hits_.size())
        return;
    // A copy: going to the object may run code that starts another search.
    const search_hit hit = hits_[position];
    on_navigate(*hit.object, hit.text, true);
    if (search_view_ != nullptr)
        search_view_->select_row(static_cast<int>(position));
}

void main_window::on_navigate(const unit& u, const std::string& text, bool remember)
{
    idle_scope idle(*this);
    if (project_proxy_ != nullptr && root_) {
        auto current_object = [this]() -> unit* {
            const QModelIndex current = project_tree_->currentIndex();
            return current.isValid() ? project_proxy_->unit_at(current) : nullptr;
        };
        auto go = [&](const QModelIndex& index, const unit& shown, const std::type_info& page_class) {
            unit* before = current_object();
            project_tree_->setCurrentIndex(index);
            if (view_editor* page = page_for(page_class))
                page->focus_field(navigation_request(shown, text));
            if (remember && before != nullptr && (history_.empty() || history_.back().first != before))
                history_.emplace_back(before, QString());
        };
        const QModelIndex index = project_proxy_->index_of(&u);
        if (index.isValid()) {
            go(index, u, typeid(u));
        } else if (const auto* sub = dynamic_cast<const subprogram*>(&u)) {
            // A subprogram called from a group has no row of its own: its call block stands
            // for it.
            if (const block* call = root_->prog.group_member_block(name_hash(sub->caption()))) {
                const QModelIndex block_index = project_proxy_->index_of(call);
                if (block_index.isValid())
                    go(block_index, u, typeid(block));
            }
        }
    }
    update_actions();
}

void main_window::clear_search()
{
    hits_.clear();
    hit_ = 0;
    search_text_.clear();
    search_model_.clear();
    if (search_view_ != nullptr)
        search_view_->set_results(root_.get(), hits_);
    if (search_dock_ != nullptr)
        search_dock_->setWindowTitle(tr("Search results"));
}

bool main_window::search_outdated() const
{
    return !search_text_.empty()
        && (search_model_.isNull() || search_model_.data() != static_cast<QObject*>(project_proxy_));
}
