// The walk's user: works one widget the way a person at the keyboard and mouse would, with
// real key and mouse events through the application object, and says what it did.
#pragma once

#include "walk_state.h"

#include <QModelIndex>
#include <QPoint>
#include <QString>

#include <vector>

class QAbstractButton;
class QAbstractItemView;
class QAbstractSpinBox;
class QComboBox;
class QLineEdit;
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

    // Low-level gestures, every event through the application object.
    static void click(QWidget* w, QPoint at, int button = 1);
    static void double_click(QWidget* w, QPoint at);
    // Press, the context-menu event the window system sends with it, and release.
    static void right_click(QWidget* w, QPoint at);
    static void drag(QWidget* w, QPoint from, QPoint to);
    static void key(QWidget* w, int key, int modifiers = 0);
    // Each character as a key press with its text, as a keyboard layout would type it.
    static void type(QWidget* w, const QString& text);
    // Tab's move of the focus to the next widget that takes it.
    static void focus_next(QWidget* w);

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
    // How a field is left: Return, Tab, or (in a cell) Escape.
    int finishing_key(bool in_cell);
    static QString key_name(int key);

    state& state_;
};

} // namespace walk
