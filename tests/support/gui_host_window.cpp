/*
 * Implements the test host window: show_page binds and loads a page into the central widget,
 * commit stores it back, and each receiver slot appends a call record whose unused fields keep -1,
 * null or empty.
 */
#include "support/gui_host_window.h"

#include "gui/framework/editor.h"

#include <QSizePolicy>
#include <QWidget>

namespace test {

host_window::host_window(QWidget* parent) : QMainWindow(parent) {}

host_window::~host_window()
{
    hide();
}

void host_window::show_page(view_editor& page, unit& u)
{
    page_ = &page;
    page.bind(&u);
    page.load(u);
    QWidget* w = page.widget();
    // The previous page's widget is taken out and unparented before the swap, so that
    // setCentralWidget does not delete it.
    if (centralWidget() != w) {
        if (centralWidget())
            takeCentralWidget()->setParent(nullptr);
        setCentralWidget(w);
    }
    w->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

bool host_window::commit()
{
    if (!page_ || !page_->bound())
        return true;
    unit& u = *page_->bound();
    page_->store(u);
    // The change is announced before can_leave is asked, so it goes out even when the page then
    // refuses to be left.
    page_->emitter().notify(u, 1);
    return page_->can_leave();
}

std::vector<std::string> host_window::call_names() const
{
    std::vector<std::string> names;
    for (const call& c : calls_)
        names.push_back(c.name);
    return names;
}

// Only resize records carry grow and the row range.
void host_window::on_unit_begin_resize(bool grow, const unit& u, int first, int last)
{
    calls_.push_back({ "begin_resize", &u, grow, first, last, {} });
}

void host_window::on_unit_end_resize(bool grow, const unit& u)
{
    calls_.push_back({ "end_resize", &u, grow, -1, -1, {} });
}

void host_window::on_begin_reset_model()
{
    calls_.push_back({ "begin_reset", nullptr, false, -1, -1, {} });
}

void host_window::on_end_reset_model()
{
    calls_.push_back({ "end_reset", nullptr, false, -1, -1, {} });
}

void host_window::on_expand(const unit& u)
{
    calls_.push_back({ "expand", &u, false, -1, -1, {} });
}

void host_window::on_set_curr_index(const unit& u)
{
    calls_.push_back({ "set_curr_index", &u, false, -1, -1, {} });
}

void host_window::on_unit_changed(const unit& u)
{
    calls_.push_back({ "unit_changed", &u, false, -1, -1, {} });
}

void host_window::on_unit_pasted(const unit& u)
{
    calls_.push_back({ "unit_pasted", &u, false, -1, -1, {} });
}

void host_window::navigate(const QString& text)
{
    calls_.push_back({ "navigate", nullptr, false, -1, -1, text.toStdString() });
}

void host_window::on_activate(const QModelIndex& index)
{
    // The row and column go into first and last; the unit is read from the index's internal
    // pointer.
    calls_.push_back({ "activate", static_cast<const unit*>(index.internalPointer()), false, index.row(), index.column(), {} });
}

void host_window::on_add_point()
{
    calls_.push_back({ "add_point", nullptr, false, -1, -1, {} });
}

void host_window::on_watch_added_in_fbd()
{
    calls_.push_back({ "watch_added", nullptr, false, -1, -1, {} });
}

void host_window::on_go_to(const unit& u, const std::string& symbol, const std::string& body)
{
    // Symbol and body are joined by a bar into the text field.
    calls_.push_back({ "go_to", &u, false, -1, -1, symbol + "|" + body });
}

} // namespace test
