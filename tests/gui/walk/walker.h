// The seeded walk over the real main window: each step clicks a row of the project tree,
// works a widget of the page on show, works one of the window's docks (the watch table, the
// Elements tree, the search results, the validation messages), or takes one of the window's
// own actions, as chosen by the walk's generator. Modal dialogs and popup menus are played through the program's user
// input seam while the walker lives.
#pragma once

#include "walk_state.h"
#include "walk_user.h"

#include <QObject>

class QAbstractItemView;
class QDialog;
class QDockWidget;
class QMenu;
class QPoint;
class QAction;
class main_window;
class watch_editor;

namespace walk {

class walker : public QObject {
public:
    walker(main_window& window, state& s);
    ~walker() override;
    walker(const walker&) = delete;
    walker& operator=(const walker&) = delete;

    // Takes step n and lets the program settle.
    void step(int n);

    // Processes what the step left pending: posted events, deferred deletes, popups a click
    // elsewhere would close.
    static void settle();

    // The window may be replaced between steps (never during one).
    void set_window(main_window& window) { window_ = &window; }

protected:
    // Menus that open outside the menu seam (QMenu::exec called directly) are played by
    // keyboard once they show, so that they never wait for a pointer.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void tree_row();
    void page_widget();
    void window_action();
    void dock();
    // The watch table: its cells, the keyboard in it, its tool bar's buttons, and channels
    // dropped on it from the Elements tree.
    void watch_dock(watch_editor& watches, const QString& heading);
    void watch_button(watch_editor& watches, const QString& heading);
    void watch_drop(watch_editor& watches, const QString& heading);
    // A row of one of the window's result views: the validation messages or the search hits.
    void result_row(QDockWidget& dock, const QString& heading);
    void search();
    QAction* action(const char* text) const;

    int run_dialog(QDialog& dialog);
    QAction* run_menu(QMenu& menu);
    // A random enabled entry of the menu, into submenus; null for none.
    QAction* choose_in(QMenu& menu, QString& path);

    main_window* window_;
    state& state_;
    user user_;
};

} // namespace walk
