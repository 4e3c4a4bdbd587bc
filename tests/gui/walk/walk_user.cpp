/*
 * Plays a user on the window's widgets with synthetic mouse and key events. kind_of decides how a
 * widget is worked, targets collects the workable widgets under a root in findChildren order, and
 * name_of gives each a name the walk's lines can find it by again. work dispatches on the kind to
 * a method that draws all its choices from state_.roll, writes its line with say before any event
 * is sent, and then acts. Since any event may close or destroy what it reaches, gestures hold
 * QPointers and stop once the widget is gone, and keys follow the keyboard to wherever the focus
 * moved. Item views choose a cell, scroll to it and hand an editor the gesture opened to
 * cell_editor, which reuses the in-cell variants of the field gestures.
 */
#include "walk_user.h"

#include "gui/framework/tree_box.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGraphicsView>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>
#include <iterator>

namespace walk {

namespace {

// Widgets worked as a whole: their inner parts (the line of a spin box, the viewport and the
// open editors of a table) are never targets of their own.
bool worked_as_a_whole(const QWidget* w)
{
    // A widget of one of these types is a single target; its descendants are left to it.
    return qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w)
        || qobject_cast<const TreeBox*>(w) || qobject_cast<const QAbstractItemView*>(w)
        || qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTextEdit*>(w)
        || qobject_cast<const QGraphicsView*>(w);
}

// Looks up the parents as far as root; root itself is tested before the loop stops, so a widget
// directly inside a root that is worked as a whole also counts as inside.
bool inside_a_whole(const QWidget* w, const QWidget* root)
{
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        if (worked_as_a_whole(p))
            return true;
        if (p == root)
            break;
    }
    return false;
}

// The block palette's tool buttons start a drag on a press; a drag waits for the window
// system's pointer, which a test does not have, so the user never presses them.
bool starts_a_drag(const QAbstractButton* b)
{
    // Recognised by the parent's class name through inherits, so no header of that toolbar is
    // needed.
    return b->parentWidget() && b->parentWidget()->inherits("diagram_toolbar");
}

// Line breaks become spaces; a text over 40 characters keeps 37 and gains "...", 40 in all.
QString shortened(QString text)
{
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text.size() > 40 ? text.left(37) + QStringLiteral("...") : text;
}

// Clamps a point into the area; the max keeps each range ordered for std::clamp when the rect is
// empty, e.g. a zero width where right() is left() - 1.
QPoint inside(const QRect& area, QPoint p)
{
    return QPoint(std::clamp(p.x(), area.left(), std::max(area.left(), area.right())),
        std::clamp(p.y(), area.top(), std::max(area.top(), area.bottom())));
}

} // namespace

// ---- what may be worked ------------------------------------------------------------------

kind user::kind_of(QWidget* w)
{
    // A code margin of zero width has nothing to click.
    if (w->inherits("code_margin"))
        return w->width() > 0 ? kind::margin : kind::none;
    if (qobject_cast<TreeBox*>(w))
        return kind::tree_box;
    // Read-only fields are not worked; the first test that matches decides the kind.
    if (auto* s = qobject_cast<QAbstractSpinBox*>(w))
        return s->isReadOnly() ? kind::none : kind::spin_box;
    if (qobject_cast<QComboBox*>(w))
        return kind::combo_box;
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->isReadOnly() ? kind::none : kind::line_edit;
    if (auto* e = qobject_cast<QPlainTextEdit*>(w))
        return e->isReadOnly() ? kind::none : kind::text_edit;
    if (auto* e = qobject_cast<QTextEdit*>(w))
        return e->isReadOnly() ? kind::none : kind::text_edit;
    if (qobject_cast<QAbstractItemView*>(w))
        return kind::item_view;
    if (qobject_cast<QGraphicsView*>(w) || w->inherits("msch_canvas"))
        return kind::canvas;
    // A bar with one tab has nothing to switch to.
    if (auto* t = qobject_cast<QTabBar*>(w))
        return t->count() > 1 ? kind::tab_bar : kind::none;
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        // Check and radio buttons are tested before plain buttons, as they are buttons too.
        if (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b))
            return kind::check_box;
        return starts_a_drag(b) ? kind::none : kind::button;
    }
    // Only a checkable group box has something to work.
    if (auto* g = qobject_cast<QGroupBox*>(w))
        return g->isCheckable() ? kind::group_box : kind::none;
    return kind::none;
}

std::vector<QWidget*> user::targets(QWidget* root)
{
    std::vector<QWidget*> out;
    const auto consider = [&](QWidget* w) {
        // Hidden or disabled widgets and other top-level windows are skipped; root is taken even
        // when it is a window.
        if (!w->isVisible() || !w->isEnabled() || (w != root && w->isWindow()))
            return;
        const kind k = kind_of(w);
        // Margins stay targets inside a whole, e.g. a code margin inside an editor's scroll area;
        // root is never dropped for lying inside one.
        if (k == kind::none || (k != kind::margin && w != root && inside_a_whole(w, root)))
            return;
        out.push_back(w);
    };
    // Root first, then its descendants in findChildren order, which keeps the list and so the
    // draws the same for a seed.
    consider(root);
    for (QWidget* w : root->findChildren<QWidget*>())
        consider(w);
    return out;
}

QString user::name_of(const QWidget* w)
{
    // Class name, then "#name" for a named widget, or " in #name" of the nearest named ancestor in
    // the same window, skipping Qt's internal "qt_" names.
    QString name = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty()) {
        name += QLatin1Char('#') + w->objectName();
    } else {
        // An unnamed widget is found again by its nearest named ancestor.
        for (const QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
            if (!p->objectName().isEmpty() && !p->objectName().startsWith(QLatin1String("qt_"))) {
                name += QStringLiteral(" in #") + p->objectName();
                break;
            }
    }
    QString text;
    // A button's text, else a tool button's default action text, else its tool tip; a group box's
    // title.
    if (const auto* b = qobject_cast<const QAbstractButton*>(w)) {
        text = b->text();
        if (text.isEmpty())
            if (const auto* t = qobject_cast<const QToolButton*>(w))
                if (t->defaultAction())
                    text = t->defaultAction()->text();
        if (text.isEmpty())
            text = b->toolTip();
    } else if (const auto* g = qobject_cast<const QGroupBox*>(w)) {
        text = g->title();
    }
    if (!text.isEmpty())
        name += QLatin1Char(' ') + quoted(shortened(text));
    return name;
}

// ---- gestures -------------------------------------------------------------------------------

void user::click(QWidget* w, QPoint at, int button)
{
    // Button 2 is the right button; any other value is the left one.
    QTest::mouseClick(w, button == 2 ? Qt::RightButton : Qt::LeftButton, Qt::NoModifier, at);
}

void user::double_click(QWidget* w, QPoint at)
{
    // A click and then a double-click, the order of events a real double-click gives; each later
    // event is sent only if the widget survived the one before.
    QPointer<QWidget> alive(w);
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at);
    if (alive)
        QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, at);
    if (alive)
        QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, at);
}

void user::right_click(QWidget* w, QPoint at)
{
    QPointer<QWidget> alive(w);
    // QTest's press alone sends no context menu event, so it is sent between press and release,
    // with the global position mapped from the widget.
    QTest::mousePress(w, Qt::RightButton, Qt::NoModifier, at);
    if (alive) {
        QContextMenuEvent menu(QContextMenuEvent::Mouse, at, w->mapToGlobal(at));
        QApplication::sendEvent(w, &menu);
    }
    if (alive)
        QTest::mouseRelease(w, Qt::RightButton, Qt::NoModifier, at);
}

void user::drag(QWidget* w, QPoint from, QPoint to)
{
    QPointer<QWidget> alive(w);
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, from);
    // Four moves with the left button held, at quarter steps: from (0,0) to (100,40) they reach
    // (25,10), (50,20), (75,30), (100,40); the release follows at the end point.
    for (int i = 1; i <= 4 && alive; ++i) {
        const QPoint p = from + (to - from) * i / 4;
        QMouseEvent move(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &move);
    }
    if (alive)
        QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, to);
}

// The widget a press at this point would reach: an open popup takes the pointer wherever it is,
// else the deepest child under the point, else w; at is rewritten into the target's coordinates.
QWidget* user::under_pointer(QWidget* w, QPoint& at)
{
    const QPoint global = w->mapToGlobal(at);
    if (QWidget* popup = QApplication::activePopupWidget()) {
        QWidget* target = popup->childAt(popup->mapFromGlobal(global));
        if (!target)
            target = popup;
        at = target->mapFromGlobal(global);
        return target;
    }
    if (QWidget* child = w->childAt(at)) {
        at = child->mapFromGlobal(global);
        return child;
    }
    return w;
}

void user::click_on(QWidget* w, QPoint at, int button)
{
    QWidget* target = under_pointer(w, at);
    click(target, at, button);
}

void user::double_click_on(QWidget* w, QPoint at)
{
    // The first click may close the view, so the second half is skipped when w is gone.
    QPointer<QWidget> alive(w);
    click_on(w, at);
    if (!alive)
        return;
    // The second click lands where the first left things: on an editor it opened, or in a
    // list that editor popped up.
    QWidget* target = under_pointer(w, at);
    // The release goes only to a target the double-click left alive.
    QPointer<QWidget> pressed(target);
    QTest::mouseDClick(target, Qt::LeftButton, Qt::NoModifier, at);
    if (pressed)
        QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, at);
}

void user::right_click_on(QWidget* w, QPoint at)
{
    QWidget* target = under_pointer(w, at);
    right_click(target, at);
}

QWidget* user::keyboard_for(QWidget* w)
{
    // A visible widget keeps the key; otherwise the current focus widget takes it if visible, else
    // nothing does and the key is dropped.
    if (w->isVisible())
        return w;
    QWidget* focus = QApplication::focusWidget();
    if (focus && !focus->isVisible())
        focus = nullptr;
    say(QStringLiteral("  the keyboard is no longer in %1: the key goes to %2")
            .arg(name_of(w), focus ? name_of(focus) : QStringLiteral("nothing")));
    return focus;
}

void user::key(QWidget* w, int key, int modifiers)
{
    // A widget that went out of sight meanwhile (a cell editor closed by what it stored)
    // takes no keys: the user's key goes where the keyboard is now.
    if (QWidget* target = keyboard_for(w))
        QTest::keyClick(target, static_cast<Qt::Key>(key), Qt::KeyboardModifiers(modifiers));
}

void user::type(QWidget* w, const QString& text)
{
    QPointer<QWidget> alive(w);
    // One character at a time; typing stops when the widget is gone or the keyboard is nowhere,
    // and moves on to the widget the keyboard went to.
    for (const QChar c : text) {
        if (!alive)
            return;
        QWidget* target = keyboard_for(w);
        if (!target)
            return;
        if (target != w) {
            alive = target;
            w = target;
        }
        // Qt's key codes are the characters' upper-case code points.
        const auto code = static_cast<Qt::Key>(c.toUpper().unicode());
        // The event carries the character itself, so non-Latin and punctuation characters arrive
        // as typed.
        QTest::sendKeyEvent(QTest::Click, w, code, QString(c), Qt::NoModifier);
    }
}

void user::focus_next(QWidget* w)
{
    // Follows the focus chain to the next visible, enabled widget taking Tab focus that is not
    // inside w; if the chain comes back to w, the focus is cleared instead.
    QWidget* next = w->nextInFocusChain();
    while (next && next != w
        && !(next->isVisible() && next->isEnabled() && (next->focusPolicy() & Qt::TabFocus) && !w->isAncestorOf(next)))
        next = next->nextInFocusChain();
    if (next && next != w)
        next->setFocus(Qt::TabFocusReason);
    else
        w->clearFocus();
}

QString user::drop(QWidget* target, QPoint at, const QMimeData& data, Qt::DropActions possible)
{
    QPointer<QWidget> alive(target);
    // Enter, move and drop, as a drag over the target sends them; the words returned go into the
    // walk's line.
    QDragEnterEvent enter(at, possible, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!alive || !enter.isAccepted())
        return QStringLiteral("refused");
    QDragMoveEvent move(at, possible, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    // A refused move gets a leave event, so the target drops whatever it showed for the drag.
    if (!alive || !move.isAccepted()) {
        if (alive) {
            QDragLeaveEvent leave;
            QApplication::sendEvent(target, &leave);
        }
        return QStringLiteral("refused");
    }
    QDropEvent dropped(at, possible, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropped);
    return dropped.isAccepted() ? QStringLiteral("dropped") : QStringLiteral("dropped, not taken");
}

std::vector<QModelIndex> user::shown_rows(const QTreeView& tree)
{
    std::vector<QModelIndex> rows;
    const QAbstractItemModel* model = tree.model();
    if (!model)
        return rows;
    // Depth first as drawn; a bound keeps a huge expanded model from stalling a step.
    std::vector<QModelIndex> pending { tree.rootIndex() };
    const auto visit = [&](const QModelIndex& parent, const auto& self) -> void {
        const int n = model->rowCount(parent);
        // At most 5000 rows in all: the check also ends each deeper level's loop once the bound is
        // met.
        for (int r = 0; r < n && rows.size() < 5000; ++r) {
            if (tree.isRowHidden(r, parent))
                continue;
            const QModelIndex row = model->index(r, 0, parent);
            rows.push_back(row);
            if (tree.isExpanded(row))
                self(row, self);
        }
    };
    visit(tree.rootIndex(), visit);
    return rows;
}

QString user::path_of(const QModelIndex& index)
{
    QStringList parts;
    // From column 0 of the row up through its parents, root first, e.g. "Program / Block 1 /
    // Input".
    for (QModelIndex i = index.sibling(index.row(), 0); i.isValid(); i = i.parent())
        parts.prepend(shortened(i.data().toString()));
    return parts.join(QStringLiteral(" / "));
}

int user::finishing_key(bool in_cell)
{
    // One draw: in a cell 0 to 64 give Return, 65 to 84 Tab and 85 to 99 Escape; outside a cell 65
    // to 99 give Tab.
    const int r = state_.roll.below(100);
    if (in_cell && r >= 85)
        return Qt::Key_Escape;
    return r < 65 ? Qt::Key_Return : Qt::Key_Tab;
}

QString user::key_name(int key)
{
    return QKeySequence(key).toString();
}

// ---- working one widget ------------------------------------------------------------------

void user::work(QWidget* w, const QString& heading)
{
    // Every gesture's line begins with the heading and the widget's name.
    const QString h = heading + name_of(w);
    switch (kind_of(w)) {
    case kind::line_edit:
        return line_edit(static_cast<QLineEdit*>(w), h, false);
    case kind::spin_box:
        return spin_box(static_cast<QAbstractSpinBox*>(w), h, false);
    case kind::combo_box:
        return combo_box(static_cast<QComboBox*>(w), h, false);
    case kind::check_box:
        return check_box(static_cast<QAbstractButton*>(w), h);
    case kind::button:
        return button(static_cast<QAbstractButton*>(w), h);
    case kind::tab_bar:
        return tab_bar(static_cast<QTabBar*>(w), h);
    case kind::item_view:
        return item_view(static_cast<QAbstractItemView*>(w), h);
    case kind::text_edit:
        return text_edit(w, h);
    case kind::tree_box:
        return tree_box(static_cast<TreeBox*>(w), h, false);
    case kind::canvas:
        return canvas(w, h);
    case kind::margin:
        return margin(w, h);
    case kind::group_box:
        return group_box(w, h);
    case kind::none:
        break;
    }
    say(h + QStringLiteral(": nothing to do"));
}

void user::line_edit(QLineEdit* e, const QString& heading, bool in_cell)
{
    // All choices are drawn and the line written before any event, so the draws keep their order
    // and the line is out before a crash.
    const QString text = state_.roll.text();
    const bool replace = state_.roll.percent(65);
    const int finish = finishing_key(in_cell);
    say(QStringLiteral("%1: %2 %3 + %4").arg(heading, replace ? QStringLiteral("type") : QStringLiteral("append"),
        quoted(text), key_name(finish)));
    QPointer<QLineEdit> alive(e);
    // An in-cell editor already has the keyboard; a field on a page gets it from a click.
    if (!in_cell)
        click(e, e->rect().center());
    if (!alive)
        return;
    if (replace) {
        // Ctrl+A selects the text so typing replaces it; an empty replacement needs Backspace to
        // delete the selection.
        key(e, Qt::Key_A, Qt::ControlModifier);
        if (text.isEmpty() && alive)
            key(e, Qt::Key_Backspace);
    } else {
        key(e, Qt::Key_End);
    }
    if (alive)
        type(e, text);
    if (alive)
        key(e, finish);
}

void user::spin_box(QAbstractSpinBox* s, const QString& heading, bool in_cell)
{
    QPointer<QAbstractSpinBox> alive(s);
    // Seventy in a hundred type a number with the finishing key; the rest press Up or Down one to
    // three times.
    if (state_.roll.percent(70)) {
        const QString text = state_.roll.number();
        const int finish = finishing_key(in_cell);
        say(QStringLiteral("%1: type %2 + %3").arg(heading, quoted(text), key_name(finish)));
        if (!in_cell)
            click(s, QPoint(s->width() / 3, s->height() / 2));
        if (alive)
            key(s, Qt::Key_A, Qt::ControlModifier);
        if (alive)
            type(s, text);
        if (alive)
            key(s, finish);
        return;
    }
    const bool up = state_.roll.percent(50);
    const int times = 1 + state_.roll.below(3);
    const int finish = finishing_key(in_cell);
    say(QStringLiteral("%1: %2 x%3 + %4").arg(heading, up ? QStringLiteral("Up") : QStringLiteral("Down"),
        QString::number(times), key_name(finish)));
    if (!in_cell)
        click(s, QPoint(s->width() / 3, s->height() / 2));
    for (int i = 0; i < times && alive; ++i)
        key(s, up ? Qt::Key_Up : Qt::Key_Down);
    if (alive)
        key(s, finish);
}

void user::combo_box(QComboBox* c, const QString& heading, bool in_cell)
{
    QPointer<QComboBox> alive(c);
    // One draw for the whole gesture: an editable box types for 0 to 29; 30 to 64 choose from a
    // non-empty list; the rest press arrow keys.
    const int how = state_.roll.below(100);
    if (c->isEditable() && how < 30) {
        const QString text = state_.roll.text();
        const int finish = finishing_key(in_cell);
        say(QStringLiteral("%1: type %2 + %3").arg(heading, quoted(text), key_name(finish)));
        if (!in_cell)
            click(c, QPoint(c->width() / 3, c->height() / 2));
        if (alive)
            key(c, Qt::Key_A, Qt::ControlModifier);
        if (alive)
            type(c, text);
        if (alive)
            key(c, finish);
        return;
    }
    // A finishing key only in a cell, drawn before the row; 0 stands for none.
    const int finish = in_cell ? finishing_key(true) : 0;
    const QString then = finish ? QStringLiteral(" + ") + key_name(finish) : QString();
    if (how < 65 && c->count() > 0) {
        const int row = state_.roll.below(c->count());
        say(QStringLiteral("%1: choose entry %2 %3 from the list%4")
                .arg(heading, QString::number(row), quoted(shortened(c->itemText(row))), then));
        // The popup is opened through deliver, so an exception it raises becomes the program's
        // error box; the row is then made current and Return picks it, as in the open list.
        deliver([&] { c->showPopup(); });
        // The list may not show, e.g. when the box went away meanwhile.
        QAbstractItemView* view = alive ? c->view() : nullptr;
        if (view && view->isVisible()) {
            view->setCurrentIndex(c->model()->index(row, c->modelColumn(), c->rootModelIndex()));
            key(view, Qt::Key_Return);
        }
    } else {
        const bool up = state_.roll.percent(40);
        const int times = 1 + state_.roll.below(3);
        say(QStringLiteral("%1: %2 x%3%4").arg(heading, up ? QStringLiteral("Up") : QStringLiteral("Down"),
            QString::number(times), then));
        for (int i = 0; i < times && alive; ++i)
            key(c, up ? Qt::Key_Up : Qt::Key_Down);
    }
    if (finish && alive)
        key(c, finish);
}

void user::check_box(QAbstractButton* b, const QString& heading)
{
    // The line tells the state before the click.
    say(QStringLiteral("%1: click (%2)").arg(heading, b->isChecked() ? QStringLiteral("on") : QStringLiteral("off")));
    click(b, b->rect().center());
}

void user::button(QAbstractButton* b, const QString& heading)
{
    say(heading + QStringLiteral(": click"));
    QPoint at = b->rect().center();
    // The arrow of a split button opens its menu; the user clicks the button's own part.
    if (const auto* t = qobject_cast<QToolButton*>(b))
        if (t->popupMode() == QToolButton::MenuButtonPopup)
            at.setX(std::max(1, (b->width() - 14) / 2));
    click(b, at);
}

void user::tab_bar(QTabBar* t, const QString& heading)
{
    // Only tabs the user can reach: enabled and visible.
    std::vector<int> tabs;
    for (int i = 0; i < t->count(); ++i)
        if (t->isTabEnabled(i) && t->isTabVisible(i))
            tabs.push_back(i);
    if (tabs.empty()) {
        say(heading + QStringLiteral(": no tab to click"));
        return;
    }
    const int i = state_.roll.one_of(tabs);
    say(QStringLiteral("%1: click tab %2 %3").arg(heading, QString::number(i), quoted(t->tabText(i))));
    click(t, t->tabRect(i).center());
}

QModelIndex user::choose_cell(QAbstractItemView* v, const QString& heading)
{
    QPointer<QAbstractItemView> alive(v);
    QAbstractItemModel* model = v->model();
    QModelIndex cell;
    // In a tree, 25 in 100 draws first expand a closed row that has children, then take the shown
    // rows afresh; the cell is one shown row in one column that is not hidden.
    if (auto* tree = qobject_cast<QTreeView*>(v)) {
        std::vector<QModelIndex> rows = shown_rows(*tree);
        if (state_.roll.percent(25)) {
            std::vector<QModelIndex> closed;
            for (const QModelIndex& r : rows)
                if (model->hasChildren(r) && !tree->isExpanded(r))
                    closed.push_back(r);
            if (!closed.empty()) {
                const QModelIndex row = state_.roll.one_of(closed);
                say(QStringLiteral("%1: expand %2").arg(heading, quoted(path_of(row))));
                deliver([&] { tree->expand(row); });
                if (!alive)
                    return QModelIndex();
                rows = shown_rows(*tree);
            }
        }
        if (!rows.empty()) {
            const QModelIndex row = state_.roll.one_of(rows);
            std::vector<int> columns;
            for (int c = 0; c < model->columnCount(row.parent()); ++c)
                if (!tree->isColumnHidden(c))
                    columns.push_back(c);
            if (!columns.empty())
                cell = row.sibling(row.row(), state_.roll.one_of(columns));
        }
    } else {
        // Tables and lists give the row indices not hidden under the root; a list offers only its
        // model column.
        const QModelIndex root = v->rootIndex();
        std::vector<int> rows;
        std::vector<int> columns;
        auto* table = qobject_cast<QTableView*>(v);
        auto* list = qobject_cast<QListView*>(v);
        for (int r = 0; r < model->rowCount(root); ++r)
            if (!(table && table->isRowHidden(r)) && !(list && list->isRowHidden(r)))
                rows.push_back(r);
        if (list)
            columns.push_back(list->modelColumn());
        else
            for (int c = 0; c < model->columnCount(root); ++c)
                if (!(table && table->isColumnHidden(c)))
                    columns.push_back(c);
        // An empty model, or no visible row or column, gives an invalid index: the view counts as
        // empty.
        if (!rows.empty() && !columns.empty()) {
            const int r = state_.roll.one_of(rows);
            cell = model->index(r, state_.roll.one_of(columns), root);
        }
    }
    return cell;
}

QString user::cell_name(const QModelIndex& cell)
{
    return QStringLiteral("cell (%1,%2) %3 %4")
        .arg(QString::number(cell.row()), QString::number(cell.column()), quoted(path_of(cell)),
            quoted(shortened(cell.data().toString())));
}

QRect user::show_cell(QAbstractItemView* v, const QModelIndex& cell)
{
    QPointer<QAbstractItemView> alive(v);
    // Scrolled through deliver; the rect is clipped to the viewport and is empty when the cell is
    // not on show.
    deliver([&] { v->scrollTo(cell); });
    if (!alive || !cell.isValid())
        return QRect();
    return v->visualRect(cell).intersected(v->viewport()->rect());
}

// The parent chain crosses windows, unlike the widgets' own ancestry tests, so a popup parented to
// a view counts as within it.
bool user::within(const QWidget* outer, const QWidget* w)
{
    // Across windows: the list a combo box pops up belongs to the box.
    for (; w; w = w->parentWidget())
        if (w == outer)
            return true;
    return false;
}

QWidget* user::focus_in(QAbstractItemView* v)
{
    QWidget* focus = QApplication::focusWidget();
    return focus && within(v, focus) ? focus : v;
}

// An active popup comes before the focus widget; the editor is the viewport's direct child that
// holds it, and none when the focus is on the viewport itself or outside it.
QWidget* user::open_editor(QAbstractItemView* v)
{
    QWidget* viewport = v->viewport();
    QWidget* focus = QApplication::activePopupWidget();
    if (!focus)
        focus = QApplication::focusWidget();
    if (!focus || focus == viewport || !within(viewport, focus))
        return nullptr;
    while (focus->parentWidget() != viewport)
        focus = focus->parentWidget();
    return focus;
}

bool user::editor_open(QAbstractItemView* v)
{
    return open_editor(v) != nullptr;
}

// Nullopt when the view has no model or went away; an invalid index means an empty view.
std::optional<QModelIndex> user::target_cell(QAbstractItemView* v, const QString& heading)
{
    QPointer<QAbstractItemView> alive(v);
    if (!v->model()) {
        say(heading + QStringLiteral(": no model"));
        return std::nullopt;
    }
    const QModelIndex cell = choose_cell(v, heading);
    if (!alive)
        return std::nullopt;
    return cell;
}

void user::item_view(QAbstractItemView* v, const QString& heading)
{
    QPointer<QAbstractItemView> alive(v);
    const std::optional<QModelIndex> target = target_cell(v, heading);
    if (!target)
        return;
    const QModelIndex cell = *target;
    QWidget* viewport = v->viewport();
    if (!cell.isValid()) {
        // The draw picks a click or a double-click on the middle of the empty viewport.
        const bool twice = state_.roll.percent(50);
        say(QStringLiteral("%1: %2 the empty view").arg(heading, twice ? QStringLiteral("double-click") : QStringLiteral("click")));
        twice ? double_click_on(viewport, viewport->rect().center()) : click_on(viewport, viewport->rect().center());
        return;
    }
    // Drawn before scrolling: under 30 click, 30 to 54 double-click, 55 to 61 click then F2, 62 to
    // 92 click then one of five keys, 93 to 99 right-click.
    const int gesture = state_.roll.below(100);
    const QString where = cell_name(cell);
    const QRect rect = show_cell(v, cell);
    if (!alive)
        return;
    if (rect.isEmpty()) {
        say(QStringLiteral("%1: %2 is not on show").arg(heading, where));
        return;
    }
    const QPoint at = inside(rect, rect.center());
    if (gesture < 30) {
        say(QStringLiteral("%1: click %2").arg(heading, where));
        click_on(viewport, at);
        // A view that edits on a change of the current cell opens an editor under the click:
        // the user works it or leaves it open.
        if (alive && editor_open(v) && state_.roll.percent(50))
            cell_editor(v);
    } else if (gesture < 55) {
        say(QStringLiteral("%1: double-click %2").arg(heading, where));
        double_click_on(viewport, at);
        if (alive)
            cell_editor(v);
    } else if (gesture < 62) {
        say(QStringLiteral("%1: click %2 + F2").arg(heading, where));
        click_on(viewport, at);
        if (alive)
            key(focus_in(v), Qt::Key_F2);
        if (alive)
            cell_editor(v);
    } else if (gesture < 93) {
        static const int keys[] = { Qt::Key_Delete, Qt::Key_Down, Qt::Key_Up, Qt::Key_Space, Qt::Key_Return };
        // Delete, Down, Up, Space or Return, with equal odds.
        const int k = keys[state_.roll.below(5)];
        say(QStringLiteral("%1: click %2 + %3").arg(heading, where, key_name(k)));
        click_on(viewport, at);
        // The key goes where the keyboard is: an editor the click opened, else the view.
        if (alive)
            key(focus_in(v), k);
    } else {
        say(QStringLiteral("%1: right-click %2").arg(heading, where));
        right_click_on(viewport, at);
    }
}

void user::keys_in_view(QAbstractItemView* v, const QString& heading)
{
    QPointer<QAbstractItemView> alive(v);
    const std::optional<QModelIndex> target = target_cell(v, heading);
    if (!target)
        return;
    const QModelIndex cell = *target;
    static const int keys[] = { Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right, Qt::Key_Tab, Qt::Key_Backtab,
        Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_Delete, Qt::Key_Return, Qt::Key_Escape };
    std::vector<int> pressed;
    // One to four keys, each drawn from the eleven with equal odds, all drawn before the click.
    for (int n = 1 + state_.roll.below(4); n > 0; --n)
        pressed.push_back(keys[state_.roll.below(static_cast<int>(std::size(keys)))]);
    QStringList names;
    for (const int k : pressed)
        names << key_name(k);
    QWidget* viewport = v->viewport();
    QPoint at = viewport->rect().center();
    QString where = QStringLiteral("the empty view");
    if (cell.isValid()) {
        where = cell_name(cell);
        const QRect rect = show_cell(v, cell);
        if (!alive)
            return;
        if (rect.isEmpty()) {
            say(QStringLiteral("%1: %2 is not on show").arg(heading, where));
            return;
        }
        at = inside(rect, rect.center());
    }
    say(QStringLiteral("%1: click %2, then %3").arg(heading, where, names.join(QStringLiteral(", "))));
    click_on(viewport, at);
    // Each key goes where the keyboard is then: an editor the click or the last key opened,
    // else the view; one that takes the keyboard out of the view ends the keys.
    for (const int k : pressed) {
        if (!alive)
            return;
        QWidget* focus = QApplication::focusWidget();
        // Any key that moved the keyboard out of the view ends the sequence.
        if (!focus || !within(v, focus)) {
            say(QStringLiteral("  the keyboard left the view"));
            return;
        }
        key(focus, k);
    }
}

void user::cell_editor(QAbstractItemView* v)
{
    // Editors of the four known kinds are worked in their in-cell variants; any other editor only
    // gets a finishing key.
    QWidget* editor = open_editor(v);
    if (!editor) {
        say(QStringLiteral("  no editor opened"));
        return;
    }
    const QString heading = QStringLiteral("  editor ") + name_of(editor);
    if (auto* b = qobject_cast<TreeBox*>(editor))
        return tree_box(b, heading, true);
    if (auto* s = qobject_cast<QAbstractSpinBox*>(editor))
        return spin_box(s, heading, true);
    if (auto* c = qobject_cast<QComboBox*>(editor))
        return combo_box(c, heading, true);
    if (auto* e = qobject_cast<QLineEdit*>(editor))
        return line_edit(e, heading, true);
    const int finish = finishing_key(true);
    say(QStringLiteral("%1: %2").arg(heading, key_name(finish)));
    key(focus_in(v), finish);
}

void user::text_edit(QWidget* e, const QString& heading)
{
    QPointer<QWidget> alive(e);
    auto* area = qobject_cast<QAbstractScrollArea*>(e);
    QWidget* viewport = area ? area->viewport() : e;
    // A point anywhere in the viewport, x drawn before y; a size of 0 still draws within [0, 1).
    const QPoint at(state_.roll.below(std::max(1, viewport->width())), state_.roll.below(std::max(1, viewport->height())));
    if (state_.roll.percent(15)) {
        say(QStringLiteral("%1: right-click (%2,%3)").arg(heading).arg(at.x()).arg(at.y()));
        right_click(viewport, at);
        return;
    }
    const bool all = state_.roll.percent(30);
    QStringList lines;
    for (int n = 1 + state_.roll.below(3); n > 0; --n)
        lines << state_.roll.text();
    // Twenty in a hundred draws erase one to eight characters after typing.
    const int erased = state_.roll.percent(20) ? 1 + state_.roll.below(8) : 0;
    say(QStringLiteral("%1: click (%2,%3)%4 type %5%6, Tab away")
            .arg(heading, QString::number(at.x()), QString::number(at.y()), all ? QStringLiteral(" + select all,") : QString(),
                quoted(lines.join(QLatin1Char('\n'))),
                erased ? QStringLiteral(" + Backspace x%1").arg(erased) : QString()));
    click(viewport, at);
    if (all && alive)
        key(e, Qt::Key_A, Qt::ControlModifier);
    for (int i = 0; i < lines.size() && alive; ++i) {
        // Return between lines, so n lines take n - 1 line breaks.
        if (i > 0)
            key(e, Qt::Key_Return);
        if (alive)
            type(e, lines[i]);
    }
    for (int i = 0; i < erased && alive; ++i)
        key(e, Qt::Key_Backspace);
    // Tab away ends the edit as the user leaves the field.
    if (alive)
        focus_next(e);
}

void user::tree_box(TreeBox* b, const QString& heading, bool in_cell)
{
    QPointer<TreeBox> alive(b);
    const int how = state_.roll.below(100);
    // Under 70, or whenever the clear button is hidden, a reference is typed; 70 to 84 clear when
    // the button is enabled; the rest, and a disabled clear, open the list.
    if (how < 70 || !b->clear_button()->isVisible()) {
        const QString text = state_.roll.reference();
        const int finish = finishing_key(in_cell);
        say(QStringLiteral("%1: type %2 + %3").arg(heading, quoted(text), key_name(finish)));
        QWidget* line = b->line();
        if (!in_cell)
            click(line, line->rect().center());
        if (alive)
            key(line, Qt::Key_A, Qt::ControlModifier);
        if (alive && text.isEmpty())
            key(line, Qt::Key_Backspace);
        if (alive)
            type(line, text);
        if (alive)
            key(line, finish);
    } else if (how < 85 && b->clear_button()->isEnabled()) {
        say(heading + QStringLiteral(": clear"));
        click(b->clear_button(), b->clear_button()->rect().center());
    } else {
        say(heading + QStringLiteral(": open the list"));
        click(b->tool_button(), b->tool_button()->rect().center());
        // The list may not open, or the box may be gone.
        if (!alive || !b->popup()->isVisible())
            return;
        const std::vector<QModelIndex> rows = shown_rows(*b->tree());
        if (rows.empty())
            return;
        const QModelIndex row = state_.roll.one_of(rows);
        say(QStringLiteral("  choose %1").arg(quoted(path_of(row))));
        deliver([&] { b->tree()->scrollTo(row); });
        if (!alive)
            return;
        // The row's rect after scrolling; a row still off the view gets no click.
        const QRect rect = b->tree()->visualRect(row);
        if (!rect.isEmpty())
            click(b->tree()->viewport(), rect.center());
    }
}

void user::canvas(QWidget* w, const QString& heading)
{
    auto* view = qobject_cast<QGraphicsView*>(w);
    QWidget* area = view ? view->viewport() : w;
    // Each point draws x then y; the first is drawn before the gesture, a second only for a drag.
    const auto anywhere = [&] {
        return QPoint(state_.roll.below(std::max(1, area->width())), state_.roll.below(std::max(1, area->height())));
    };
    const QPoint at = anywhere();
    const QString where = QStringLiteral("(%1,%2)").arg(at.x()).arg(at.y());
    const int gesture = state_.roll.below(100);
    QPointer<QWidget> alive(area);
    if (gesture < 30) {
        say(QStringLiteral("%1: click %2").arg(heading, where));
        click(area, at);
    } else if (gesture < 45) {
        say(QStringLiteral("%1: double-click %2").arg(heading, where));
        double_click(area, at);
    } else if (gesture < 60) {
        say(QStringLiteral("%1: right-click %2").arg(heading, where));
        right_click(area, at);
    } else if (gesture < 80) {
        const QPoint to = anywhere();
        say(QStringLiteral("%1: drag %2 to (%3,%4)").arg(heading, where).arg(to.x()).arg(to.y()));
        drag(area, at, to);
    } else {
        static const int keys[] = { Qt::Key_Delete, Qt::Key_Left, Qt::Key_Down, Qt::Key_Escape };
        const int k = keys[state_.roll.below(4)];
        say(QStringLiteral("%1: click %2 + %3").arg(heading, where, key_name(k)));
        click(area, at);
        if (alive)
            key(w, k);
    }
}

void user::margin(QWidget* m, const QString& heading)
{
    // The middle of the margin's width, at a drawn height.
    const QPoint at(m->width() / 2, state_.roll.below(std::max(1, m->height())));
    // The margins' menus (folds, break points) open on the right button.
    if (state_.roll.percent(30)) {
        say(QStringLiteral("%1: right-click (%2,%3)").arg(heading).arg(at.x()).arg(at.y()));
        right_click(m, at);
        return;
    }
    say(QStringLiteral("%1: click (%2,%3)").arg(heading).arg(at.x()).arg(at.y()));
    click(m, at);
}

void user::group_box(QWidget* g, const QString& heading)
{
    say(heading + QStringLiteral(": Space on its check"));
    // Focus first, so that Space reaches the group box and toggles its check.
    g->setFocus(Qt::TabFocusReason);
    key(g, Qt::Key_Space);
}

} // namespace walk
