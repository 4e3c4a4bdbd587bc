// The walk's user: works one widget the way a person at the keyboard and mouse would, with
// real key and mouse events through the application object, and says what it did.
#pragma once

#include "walk_state.h"

#include <QModelIndex>
#include <QPoint>
#include <QRect>
#include <QString>

#include <optional>
#include <vector>

class QAbstractButton;
class QAbstractItemView;
class QAbstractSpinBox;
class QComboBox;
class QLineEdit;
class QMimeData;
class QTabBar;
class QTreeView;
class QWidget;
class TreeBox;

namespace walk {

// The kinds of widget the user works, each in its own way.
enum class kind {
    none,
    line_edit,
    spin_box,
    combo_box,
    check_box,
    button,
    tab_bar,
    item_view,
    text_edit,
    tree_box,
    canvas,
    margin,
    group_box,
};

class user {
public:
    explicit user(state& s) : state_(s) {}

    // The widgets below root (root included) that a user could work now: on show, enabled,
    // of a kind above, and not a part of a larger widget that is worked as a whole (the line
    // of a spin box, the editor inside a table). In findChildren order.
    static std::vector<QWidget*> targets(QWidget* root);
    static kind kind_of(QWidget* w);
    // "class#objectName 'text'" of a widget, for the step lines.
    static QString name_of(const QWidget* w);

    // Works w; the first line says what, prefixed with heading.
    void work(QWidget* w, const QString& heading);
    // Clicks a cell of v, then presses one to four keys (arrows, Tab, pages, Delete, Return,
    // Escape), each where the keyboard is at the time: in an editor the click or a key opened,
    // or in the view.
    void keys_in_view(QAbstractItemView* v, const QString& heading);

    // A cell of v on show or among the rows a tree shows, as the user picks one (a tree may
    // have a row expanded on the way, said with heading); invalid for an empty view.
    QModelIndex choose_cell(QAbstractItemView* v, const QString& heading);
    // The cell a gesture on v starts from, as choose_cell picks it; none when v has no model
    // (said with heading) or went on the way.
    std::optional<QModelIndex> target_cell(QAbstractItemView* v, const QString& heading);
    // "cell (row,column) 'path' 'text'", for the step lines.
    static QString cell_name(const QModelIndex& cell);
    // Scrolls v to the cell as the user would; the part of it on show, empty when none is.
    static QRect show_cell(QAbstractItemView* v, const QModelIndex& cell);

    // Low-level gestures, every event through the application object.
    static void click(QWidget* w, QPoint at, int button = 1);
    static void double_click(QWidget* w, QPoint at);
    // Press, the context-menu event the window system sends with it, and release.
    static void right_click(QWidget* w, QPoint at);
    static void drag(QWidget* w, QPoint from, QPoint to);
    // A click, double-click or right-click delivered where the window system delivers a
    // press at `at` in w: to an open popup, which takes every press, else to the deepest
    // widget of w under the point (an editor open over a cell of a view's viewport).
    static void click_on(QWidget* w, QPoint at, int button = 1);
    static void double_click_on(QWidget* w, QPoint at);
    static void right_click_on(QWidget* w, QPoint at);
    static QWidget* under_pointer(QWidget* w, QPoint& at);
    // Where a key meant for w goes: w while it is on show, else the widget that has the
    // keyboard now (said below the step), or none.
    static QWidget* keyboard_for(QWidget* w);
    static void key(QWidget* w, int key, int modifiers = 0);
    // Each character as a key press with its text, as a keyboard layout would type it.
    static void type(QWidget* w, const QString& text);
    // Tab's move of the focus to the next widget that takes it.
    static void focus_next(QWidget* w);
    // What a drag of data from another view delivers when it ends over at in target: the
    // drag entering, moving and (when the target took the move) dropping, with the actions
    // the source allows. The walk cannot run the window system's own drag loop. Says how the
    // target answered: "refused" on entry or on the move, else "dropped" or "dropped, not
    // taken".
    static QString drop(QWidget* target, QPoint at, const QMimeData& data, Qt::DropActions possible);

    // The rows of a tree view on show: those under expanded rows, in the order drawn.
    static std::vector<QModelIndex> shown_rows(const QTreeView& tree);
    // "parent / child / row" of an index's first column.
    static QString path_of(const QModelIndex& index);

private:
    void line_edit(QLineEdit* e, const QString& heading, bool in_cell);
    void spin_box(QAbstractSpinBox* s, const QString& heading, bool in_cell);
    void combo_box(QComboBox* c, const QString& heading, bool in_cell);
    void check_box(QAbstractButton* b, const QString& heading);
    void button(QAbstractButton* b, const QString& heading);
    void tab_bar(QTabBar* t, const QString& heading);
    void item_view(QAbstractItemView* v, const QString& heading);
    void text_edit(QWidget* e, const QString& heading);
    void tree_box(TreeBox* b, const QString& heading, bool in_cell);
    void canvas(QWidget* area, const QString& heading);
    void margin(QWidget* m, const QString& heading);
    void group_box(QWidget* g, const QString& heading);
    // Works the editor a cell opened, then closes it the way chosen.
    void cell_editor(QAbstractItemView* v);
    // w is outer or inside it, across windows (the list a combo box pops up is the box's).
    static bool within(const QWidget* outer, const QWidget* w);
    // The widget that has the keyboard when it is v or inside it (an open cell editor, or the
    // list it popped up); else v.
    static QWidget* focus_in(QAbstractItemView* v);
    // The cell editor of v that has the keyboard or whose list is popped up; null for none.
    static QWidget* open_editor(QAbstractItemView* v);
    static bool editor_open(QAbstractItemView* v);
    // How a field is left: Return, Tab, or (in a cell) Escape.
    int finishing_key(bool in_cell);
    static QString key_name(int key);

    state& state_;
};

} // namespace walk
