// A main window for page and model tests without the shell: it has the receiver slots the
// editor pages and item models connect to by signature, and records every call in order.
#pragma once

#include <QMainWindow>
#include <QModelIndex>

#include <string>
#include <vector>

class unit;
class view_editor;

namespace test {

class host_window : public QMainWindow {
    Q_OBJECT
public:
    struct call {
        std::string name;
        const unit* u = nullptr;
        bool grow = false;
        int first = -1;
        int last = -1;
        std::string text;
    };

    explicit host_window(QWidget* parent = nullptr);
    // Hides the window first: the focus leaves its widgets, whose handlers may still call the
    // receivers, while the record is alive.
    ~host_window() override;

    const std::vector<call>& calls() const { return calls_; }
    // The names of the calls in order, for compact expectations.
    std::vector<std::string> call_names() const;
    void clear_calls() { calls_.clear(); }

    // Shows page with u bound and loaded, as the main window shows the page of a tree item.
    void show_page(view_editor& page, unit& u);
    // Stores the shown page into its object and announces it changed; the page's can_leave,
    // true when no page is shown. An exception from store passes on.
    bool commit();
    view_editor* page() const { return page_; }

public slots:
    void on_unit_begin_resize(bool grow, const unit& u, int first, int last);
    void on_unit_end_resize(bool grow, const unit& u);
    void on_begin_reset_model();
    void on_end_reset_model();
    void on_expand(const unit& u);
    void on_set_curr_index(const unit& u);
    void on_unit_changed(const unit& u);
    void on_unit_pasted(const unit& u);
    void navigate(const QString& text);
    // Records "activate" with the unit behind the index (an item model over the
    // configuration), as the main window would show it.
    void on_activate(const QModelIndex& index);
    // The subprogram pages' receivers: break points to send, a watch added on a schema, and
    // a symbol to show ("go_to" with the source unit and the symbol as text).
    void on_add_point();
    void on_watch_added_in_fbd();
    void on_go_to(const unit& u, const std::string& symbol, const std::string& body);

private:
    std::vector<call> calls_;
    view_editor* page_ = nullptr;
};

} // namespace test
