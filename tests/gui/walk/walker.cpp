/*
 * Drives the real main window one randomly chosen step at a time, using the shared state's dice.
 * Each step clicks a project-tree row, works a widget of the current page, works a dock, or
 * triggers a window operation, and then settles pending events. The constructor routes the
 * program's modal dialogs and menus into run_dialog and run_menu and installs an application-wide
 * filter, so that menus shown directly are answered by keyboard; the destructor undoes all three.
 * Actions are logged with say before they are delivered, and QPointer guards follow the steps that
 * may destroy the widget in hand.
 */
#include "walker.h"

#include "gui/dialogs/watch_editor.h"
#include "gui/framework/editor.h"
#include "gui/framework/units_toolbar.h"
#include "gui/framework/user_input.h"
#include "gui/shell/main_window.h"
#include "zelta7/cnumber.h"
#include "zelta7/unit.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDockWidget>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>

#include <memory>

namespace walk {

namespace {

// Names a page by its class name for the step log; a null page gives "(none)".
QString page_name(const QWidget* page)
{
    return page ? QString::fromLatin1(page->metaObject()->className()) : QStringLiteral("(none)");
}

// Keeps only the entries a user could pick, in menu order: separators and hidden or disabled
// actions are dropped. choose_in and the shown-menu handler both choose from this list.
std::vector<QAction*> entries_of(const QMenu& menu)
{
    std::vector<QAction*> entries;
    for (QAction* a : menu.actions())
        if (!a->isSeparator() && a->isVisible() && a->isEnabled())
            entries.push_back(a);
    return entries;
}

// The window's own operations the walk takes, by the text of their action (context
// "main_window"), and how often. Operations that reach a device or start another program
// (read, write, verify, debugging, USB export, reports, help, device settings) are left to
// the tests that run a simulator. The rows of the search results and of the validation
// messages are worked by the dock step.
enum class operation { action, undo, redo, search };

// One window operation: how it is carried out, the text it is found by (the action's untranslated
// text, or the key chord for undo and redo; the search entry's text is not looked up), and its
// relative weight for weighted().
struct window_step {
    operation how;
    const char* text;
    int weight;
};

// The weights sum to 91, so for example &Copy is picked with chance 12/91 and &Generate
// configuration... with 1/91.
const window_step window_steps[] = {
    { operation::action, "&Copy", 12 },
    { operation::action, "&Paste", 12 },
    { operation::undo, "Ctrl+Z", 12 },
    { operation::redo, "Ctrl+Y", 4 },
    { operation::action, "&Validate configuration", 8 },
    { operation::search, "find", 8 },
    { operation::action, "&Save", 6 },
    { operation::action, "Save &As...", 3 },
    { operation::action, "&Open...", 4 },
    { operation::action, "&New", 2 },
    { operation::action, "&Generate configuration...", 1 },
    { operation::action, "To parent", 2 },
    { operation::action, "To first child", 2 },
    { operation::action, "To next sibling", 2 },
    { operation::action, "To previous sibling", 2 },
    { operation::action, "&Go back", 3 },
    { operation::action, "&Active", 2 },
    { operation::action, "&Assigned", 2 },
    { operation::action, "Pa&nel chan copy", 2 },
    { operation::action, "Cl&ear panel", 2 },
};

// The docks the walk works, by object name, and how often. The watch table has the most to
// do: its cells open editors, its tool bar edits the list, and channels are dropped on it.
struct dock_step {
    const char* name;
    int weight;
};

// These weights sum to 100, so each is the dock's percentage of the dock steps.
const dock_step dock_steps[] = {
    { "WatchDock", 60 },
    { "ChannelsDock", 24 },
    { "SearchDock", 8 },
    { "ValidatorDock", 8 },
};

// Picks a step with chance proportional to its weight. A roll r in [0, total) walks the table,
// subtracting each weight until r falls inside one. With weights 60, 24, 8 and 8, a roll of 70
// passes WatchDock (70 - 60 = 10) and lands on ChannelsDock. While every weight is positive the
// loop always returns, and the last line is never reached.
template <class Step, std::size_t n>
const Step& weighted(dice& roll, const Step (&steps)[n])
{
    int total = 0;
    for (const Step& s : steps)
        total += s.weight;
    int r = roll.below(total);
    for (const Step& s : steps) {
        if (r < s.weight)
            return s;
        r -= s.weight;
    }
    return steps[0];
}

// The item view of a dock the user works: the first on show that holds no other on show (the
// results and watch widgets wrap their tables); a view's headers do not count.
QAbstractItemView* inner_view(QWidget& root)
{
    // findChildren searches recursively, so a match may be a wrapper around the real table. A view
    // counts only when no visible, non-header view lies inside it.
    for (QAbstractItemView* v : root.findChildren<QAbstractItemView*>()) {
        if (!v->isVisible() || qobject_cast<QHeaderView*>(v))
            continue;
        bool wraps = false;
        for (const QAbstractItemView* inner : v->findChildren<QAbstractItemView*>())
            if (inner->isVisible() && !qobject_cast<const QHeaderView*>(inner))
                wraps = true;
        if (!wraps)
            return v;
    }
    return nullptr;
}

// The row is a channel, or leads down its first rows to one: the way to a channel.
bool leads_to_channel(const QAbstractItemModel& model, QModelIndex row)
{
    // Follows first children down to a leaf, so a group counts as leading to a channel when its
    // first leaf is one; later leaves are never looked at.
    while (model.hasChildren(row))
        row = model.index(0, 0, row);
    // A leaf whose user-role text makes cnumber::parse throw counts as no channel.
    try {
        return cnumber::parse(row.data(Qt::UserRole).toString().toStdString()).is_channel();
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

// The runners capture this, and the filter is application-wide, so all three are undone in the
// destructor. The menu runner ignores the position it is given.
walker::walker(main_window& window, state& s) : window_(&window), state_(s), user_(s)
{
    install_dialog_runner([this](QDialog& d) { return run_dialog(d); });
    install_menu_runner([this](QMenu& m, const QPoint&) { return run_menu(m); });
    qApp->installEventFilter(this);
}

// Removes the filter and clears both runners, so nothing calls into the walker once it is gone.
walker::~walker()
{
    qApp->removeEventFilter(this);
    install_menu_runner(nullptr);
    install_dialog_runner(nullptr);
}

// Closes up to eight stacked popups one at a time, processing events after each so the next
// becomes the active popup. The bound stops a popup that keeps reopening from looping for ever.
// Deferred deletes are sent explicitly because processEvents outside an event loop may leave them
// queued, and the last processEvents handles what those deletions post.
void walker::settle()
{
    QCoreApplication::processEvents();
    for (int i = 0; i < 8; ++i) {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup)
            break;
        popup->close();
        QCoreApplication::processEvents();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Splits a roll of 0..99 into four ranges: 26 % tree row (0 to 25), 47 % page widget (26 to 72),
// 12 % dock (73 to 84) and 15 % window action (85 to 99). The step number is set first so every
// heading of this step carries it. The window is made active so keys land in it even after a
// dialog took activation.
void walker::step(int n)
{
    state_.step = n;
    QApplication::setActiveWindow(window_);
    const int kind = state_.roll.below(100);
    if (kind < 26)
        tree_row();
    else if (kind < 73)
        page_widget();
    else if (kind < 85)
        dock();
    else
        window_action();
    settle();
}

void walker::tree_row()
{
    const QString heading = QStringLiteral("step %1 tree: ").arg(state_.step);
    QTreeView* tree = window_->project_tree();
    const QAbstractItemModel* model = tree->model();
    // Down from the top, one level at a time, expanding what the user opens on the way: a
    // choice among all rows on show would stay in the longest list once it is open.
    QModelIndex row;
    for (QModelIndex parent = tree->rootIndex();;) {
        std::vector<QModelIndex> children;
        for (int r = 0; r < model->rowCount(parent); ++r)
            if (!tree->isRowHidden(r, parent))
                children.push_back(model->index(r, 0, parent));
        if (children.empty())
            break;
        row = state_.roll.one_of(children);
        // Stops at a leaf, or 45 % of the time at a group so that groups get clicked too;
        // otherwise it descends into the chosen row.
        if (!model->hasChildren(row) || !state_.roll.percent(55))
            break;
        if (!tree->isExpanded(row)) {
            say(heading + QStringLiteral("expand ") + quoted(user::path_of(row)));
            deliver([&] { tree->expand(row); });
        }
        parent = row;
    }
    // The index stays invalid only when the top level has no visible rows.
    if (!row.isValid()) {
        say(heading + QStringLiteral("no rows"));
        return;
    }
    say(heading + QStringLiteral("click ") + quoted(user::path_of(row)));
    // The row is scrolled to first so visualRect gives on-screen coordinates. The intersection
    // with the viewport catches a row that is still clipped out; such a row is made current
    // instead of clicked.
    deliver([&] { tree->scrollTo(row); });
    const QRect rect = tree->visualRect(row).intersected(tree->viewport()->rect());
    if (rect.isEmpty()) {
        say(QStringLiteral("  the row is not on show; made current"));
        deliver([&] { tree->setCurrentIndex(row); });
        return;
    }
    // The index is persistent because the click may change the model. state_.boxes is sampled
    // before the click; if it rises while the current index does not move to the clicked row, that
    // is read below as the page refusing to be left.
    const QPersistentModelIndex clicked(row);
    const int boxes = state_.boxes;
    user::click(tree->viewport(), rect.center());
    settle();
    // A page refuses to be left while a field holds what it cannot store (a MAC address
    // typed half). A user would put the field right; the walk, which cannot tell which
    // field it was, mostly takes the page's edits back, or it would stay on the page for
    // the rest of the walk.
    if (state_.boxes > boxes && clicked.isValid() && tree->currentIndex() != clicked && state_.roll.percent(70)) {
        say(QStringLiteral("  the page keeps the user on it: its edits are taken back"));
        deliver([&] { window_->show_current_editor(); });
    }
}

void walker::page_widget()
{
    // The page, its root widget and its bound unit may each be null. The heading then shows
    // "(none)" or an empty quoted name.
    view_editor* page = window_->current_page();
    QWidget* root = page ? page->widget() : nullptr;
    const unit* shown = page ? page->bound() : nullptr;
    const QString heading = QStringLiteral("step %1 page %2 %3: ")
                                .arg(QString::number(state_.step), page_name(root),
                                    quoted(shown ? QString::fromStdString(shown->display_name()) : QString()));
    // With no page, or nothing to work on it, the step only logs; otherwise user_ works one target
    // picked uniformly.
    const std::vector<QWidget*> targets = root ? user::targets(root) : std::vector<QWidget*>();
    if (targets.empty()) {
        say(heading + QStringLiteral("nothing to work"));
        return;
    }
    user_.work(state_.roll.one_of(targets), heading);
}

// Finds the action by its text translated in context main_window, so the table's untranslated
// texts match in any language. Only actions whose parent is the window itself count, which leaves
// out like-named actions of docks or pages. Returns null when none matches.
QAction* walker::action(const char* text) const
{
    const QString shown = QCoreApplication::translate("main_window", text);
    for (QAction* a : window_->findChildren<QAction*>())
        if (a->parent() == window_ && a->text() == shown)
            return a;
    return nullptr;
}

void walker::window_action()
{
    const window_step* chosen = &weighted(state_.roll, window_steps);
    const QString heading = QStringLiteral("step %1 window: ").arg(state_.step);
    switch (chosen->how) {
    case operation::action: {
        QAction* a = action(chosen->text);
        // A missing or disabled action is logged and skipped rather than triggered.
        if (!a || !a->isEnabled()) {
            say(heading + quoted(QString::fromLatin1(chosen->text)) + QStringLiteral(" (disabled)"));
            return;
        }
        say(heading + quoted(QString::fromLatin1(chosen->text)));
        deliver([&] { a->trigger(); });
        return;
    }
    case operation::undo:
    case operation::redo: {
        // Undo and redo are sent as Ctrl+Z or Ctrl+Y to the focused widget, so they do whatever
        // that widget does with the chord. With no focus, or focus outside the window, the step is
        // skipped.
        QWidget* focus = QApplication::focusWidget();
        if (!focus || !window_->isAncestorOf(focus)) {
            say(heading + QString::fromLatin1(chosen->text) + QStringLiteral(" with no focus in the window"));
            return;
        }
        say(heading + QString::fromLatin1(chosen->text) + QStringLiteral(" on ") + user::name_of(focus));
        user::key(focus, chosen->how == operation::undo ? Qt::Key_Z : Qt::Key_Y, Qt::ControlModifier);
        return;
    }
    case operation::search:
        return search();
    }
}

void walker::search()
{
    const QString heading = QStringLiteral("step %1 window: find ").arg(state_.step);
    QLineEdit* field = nullptr;
    // Takes the first visible, enabled line edit found in a visible tool bar whose parent is the
    // window itself.
    for (QToolBar* bar : window_->findChildren<QToolBar*>())
        if (bar->parentWidget() == window_ && bar->isVisible())
            if (auto* f = bar->findChild<QLineEdit*>(); f && f->isVisible() && f->isEnabled()) {
                field = f;
                break;
            }
    if (!field) {
        say(heading + QStringLiteral("(no find field on show)"));
        return;
    }
    // The click, select-all, type and Return mimic a user replacing the field's text; an empty
    // text is cleared with Backspace instead of typing nothing. Each key is sent only while the
    // QPointer shows the field still exists, since any earlier key may have destroyed it.
    const QString text = state_.roll.search_text();
    say(heading + quoted(text) + QStringLiteral(" + Return"));
    QPointer<QLineEdit> alive(field);
    user::click(field, field->rect().center());
    if (alive)
        user::key(field, Qt::Key_A, Qt::ControlModifier);
    if (alive && text.isEmpty())
        user::key(field, Qt::Key_Backspace);
    if (alive)
        user::type(field, text);
    if (alive)
        user::key(field, Qt::Key_Return);
}

// ---- docks ------------------------------------------------------------------------------

void walker::dock()
{
    const dock_step& chosen = weighted(state_.roll, dock_steps);
    auto* dock = window_->findChild<QDockWidget*>(QLatin1String(chosen.name));
    const QString heading = QStringLiteral("step %1 dock %2 %3: ")
                                .arg(QString::number(state_.step), QLatin1String(chosen.name),
                                    quoted(dock ? dock->windowTitle() : QString()));
    // The step is logged and skipped when the dock is missing or hidden, or its widget is missing
    // or hidden.
    if (!dock || !dock->isVisible() || !dock->widget() || !dock->widget()->isVisible()) {
        say(heading + QStringLiteral("not on show"));
        return;
    }
    // The watch editor gets its own set of moves; every other dock has its innermost view worked
    // as a whole.
    if (auto* watches = qobject_cast<watch_editor*>(dock->widget()))
        return watch_dock(*watches, heading);
    result_row(*dock, heading);
}

void walker::result_row(QDockWidget& dock, const QString& heading)
{
    QAbstractItemView* view = inner_view(dock);
    if (!view) {
        say(heading + QStringLiteral("no view on show"));
        return;
    }
    user_.work(view, heading);
}

// Splits a roll of 0..99 into four ranges: 40 % work the table, 20 % keys in it, 25 % a tool bar
// button, 15 % a drop from the Elements tree.
void walker::watch_dock(watch_editor& watches, const QString& heading)
{
    QAbstractItemView* table = watches.table();
    const int how = state_.roll.below(100);
    if (how < 40)
        user_.work(table, heading);
    else if (how < 60)
        user_.keys_in_view(table, heading + user::name_of(table));
    else if (how < 85)
        watch_button(watches, heading);
    else
        watch_drop(watches, heading);
}

void walker::watch_button(watch_editor& watches, const QString& heading)
{
    watch_table* table = watches.table();
    QPointer<watch_table> alive(table);
    // The tool bar works on the current row: the user often picks the row first.
    if (state_.roll.percent(40)) {
        const QModelIndex cell = user_.choose_cell(table, heading);
        // show_cell is called only for a valid cell on a live table. The table is checked again
        // afterwards, and the step ends if it has gone.
        const QRect rect = cell.isValid() && alive ? user::show_cell(table, cell) : QRect();
        if (!alive)
            return;
        if (rect.isEmpty()) {
            say(heading + QStringLiteral("no row to pick"));
        } else {
            say(heading + QStringLiteral("click ") + user::cell_name(cell));
            user::click_on(table->viewport(), rect.center());
        }
        settle();
    }
    const units_toolbar* bar = watches.toolbar();
    // One of the four actions is picked uniformly. The tool bar's widget for it may be missing,
    // may not be a button, or may be hidden; each case is logged and skipped.
    const std::vector<QAction*> actions { bar->insert_action, bar->remove_action, bar->move_up_action,
        bar->move_down_action };
    QAction* a = state_.roll.one_of(actions);
    auto* button = qobject_cast<QAbstractButton*>(bar->widgetForAction(a));
    const QString name = quoted(a->text());
    if (!button || !button->isVisible()) {
        say(heading + QStringLiteral("tool bar button ") + name + QStringLiteral(" (not on show)"));
        return;
    }
    if (!button->isEnabled()) {
        say(heading + QStringLiteral("tool bar button ") + name + QStringLiteral(" (disabled)"));
        return;
    }
    user_.work(button, heading);
}

void walker::watch_drop(watch_editor& watches, const QString& heading)
{
    // The user finds the row in the Elements tree, opening its groups on the way down, and
    // drags it onto the table: mostly a channel, now and then whatever row comes.
    const bool channel = state_.roll.percent(75);
    QTreeView* tree = window_->elements_tree();
    const QAbstractItemModel* model = tree ? tree->model() : nullptr;
    if (!model || !tree->isVisible()) {
        say(heading + QStringLiteral("drop: the Elements tree is not on show"));
        return;
    }
    QModelIndex row;
    // Unlike tree_row, this descent never stops at a group. In channel mode a chosen row's first
    // child also leads to a channel, so every level has at least one candidate and the walk always
    // ends on a channel leaf.
    for (QModelIndex parent = tree->rootIndex();;) {
        std::vector<QModelIndex> children;
        for (int r = 0; r < model->rowCount(parent); ++r)
            if (!tree->isRowHidden(r, parent))
                if (const QModelIndex child = model->index(r, 0, parent); !channel || leads_to_channel(*model, child))
                    children.push_back(child);
        if (children.empty())
            break;
        row = state_.roll.one_of(children);
        if (!model->hasChildren(row))
            break;
        if (!tree->isExpanded(row)) {
            say(heading + QStringLiteral("expand ") + quoted(user::path_of(row)) + QStringLiteral(" in the Elements tree"));
            deliver([&] { tree->expand(row); });
        }
        parent = row;
    }
    if (!row.isValid()) {
        say(heading + QStringLiteral("drop: the Elements tree has no rows"));
        return;
    }
    const QString source = quoted(user::path_of(row));
    if (!(model->flags(row) & Qt::ItemIsDragEnabled)) {
        say(heading + QStringLiteral("drop: ") + source + QStringLiteral(" cannot be dragged"));
        return;
    }
    // What the tree's own drag would carry: its model's data for the row.
    const std::unique_ptr<QMimeData> data(model->mimeData({ row }));
    if (!data) {
        say(heading + QStringLiteral("drop: ") + source + QStringLiteral(" gives nothing to drag"));
        return;
    }
    watch_table* table = watches.table();
    QPointer<watch_table> alive(table);
    QModelIndex cell;
    // On a non-empty table a random row is aimed at, in the param column 75 % of the time and in
    // any column otherwise. An empty table is dropped on at the centre of its viewport.
    if (const int rows = table->rowCount(); rows > 0) {
        const int r = state_.roll.below(rows);
        const int column = state_.roll.percent(75) ? int(watch_editor::param_column) : state_.roll.below(table->columnCount());
        cell = table->model()->index(r, column);
    }
    QPoint at = table->viewport()->rect().center();
    QString target = QStringLiteral("the empty table");
    if (cell.isValid()) {
        target = user::cell_name(cell);
        const QRect rect = user::show_cell(table, cell);
        if (!alive)
            return;
        if (rect.isEmpty()) {
            say(heading + QStringLiteral("drop: ") + target + QStringLiteral(" is not on show"));
            return;
        }
        at = rect.center();
    }
    say(heading + QStringLiteral("drop %1 (text %2) from the Elements tree on %3").arg(source, quoted(data->text()), target));
    // The drop offers the model's own drag actions, as the tree's real drag would; the table's
    // answer is only logged.
    const QString answer = user::drop(table->viewport(), at, *data, model->supportedDragActions());
    say(QStringLiteral("  the table: ") + answer);
}

// ---- dialogs and menus -------------------------------------------------------------------

int walker::run_dialog(QDialog& dialog)
{
    QPointer<QDialog> alive(&dialog);
    const QString name = user::name_of(&dialog) + QLatin1Char(' ') + quoted(dialog.windowTitle());
    // A depth of 2 means two run_dialog calls are already on the stack. A third nested dialog is
    // rejected at once, which bounds chains of dialogs that open dialogs.
    if (state_.dialog_depth >= 2) {
        say(QStringLiteral("  dialog %1: reject (a dialog in a dialog in a dialog)").arg(name));
        deliver([&] { dialog.reject(); });
        return QDialog::Rejected;
    }
    // Raises dialog_depth for the rest of the call and lowers it again on every way out, including
    // an exception.
    struct depth_scope {
        int& depth;
        explicit depth_scope(int& d) : depth(d) { ++depth; }
        ~depth_scope() { --depth; }
    } nesting(state_.dialog_depth);

    // Draws 0 to 2 widget pokes and a coin for accept or reject before the dialog shows, so the
    // log line can state the plan.
    const int pokes = state_.roll.below(3);
    const bool accept = state_.roll.percent(50);
    say(QStringLiteral("  dialog %1: %2 widgets worked, then %3")
            .arg(name, QString::number(pokes), accept ? QStringLiteral("accept") : QStringLiteral("reject")));
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    QCoreApplication::processEvents();
    // Stops early once a poke has closed or destroyed the dialog, or it offers nothing to work.
    for (int i = 0; i < pokes && alive && dialog.isVisible(); ++i) {
        const std::vector<QWidget*> targets = user::targets(&dialog);
        if (targets.empty())
            break;
        user_.work(state_.roll.one_of(targets), QStringLiteral("  in the dialog: "));
        QCoreApplication::processEvents();
    }
    if (alive && dialog.isVisible()) {
        deliver([&] { accept ? dialog.accept() : dialog.reject(); });
        // If the dialog refuses an accept and stays visible, it is rejected instead.
        if (accept && alive && dialog.isVisible()) {
            say(QStringLiteral("  the dialog stays open: reject"));
            deliver([&] { dialog.reject(); });
        }
    }
    // A destroyed dialog reports Rejected. Activation goes back to the main window in every case.
    const int result = alive ? dialog.result() : QDialog::Rejected;
    if (alive)
        dialog.hide();
    QApplication::setActiveWindow(window_);
    return result;
}

// Recurses into submenus, appending each entry's text and " > " to path. At every level an empty
// menu, or a 20 % chance, gives up with null, so a choice can end in nothing after path was partly
// built.
QAction* walker::choose_in(QMenu& menu, QString& path)
{
    const std::vector<QAction*> entries = entries_of(menu);
    if (entries.empty() || state_.roll.percent(20))
        return nullptr;
    QAction* a = state_.roll.one_of(entries);
    path += a->text();
    if (QMenu* sub = a->menu()) {
        path += QStringLiteral(" > ");
        return choose_in(*sub, path);
    }
    return a;
}

// Triggers the chosen action itself and also returns it to the menu seam; returns null when the
// walk picked nothing.
QAction* walker::run_menu(QMenu& menu)
{
    QString path;
    QAction* a = choose_in(menu, path);
    say(QStringLiteral("  menu -> %1").arg(a ? quoted(path) : QStringLiteral("none")));
    if (a)
        deliver([&] { a->trigger(); });
    return a;
}

bool walker::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show)
        if (auto* menu = qobject_cast<QMenu*>(watched)) {
            QPointer<QMenu> shown(menu);
            // The choice is deferred to the next event-loop turn, which runs inside the menu's own
            // loop. The menu is the timer's context, so the timer dies with it, and the QPointer
            // covers the menu being hidden or deleted in the meantime.
            QTimer::singleShot(0, menu, [this, shown] {
                if (!shown || !shown->isVisible())
                    return;
                const std::vector<QAction*> entries = entries_of(*shown);
                if (entries.empty() || state_.roll.percent(20)) {
                    say(QStringLiteral("  shown menu -> none"));
                    user::key(shown, Qt::Key_Escape);
                    // Escape in a submenu goes back to the menu it came from, which was
                    // played already: the user who gives up closes that one too, or its
                    // loop would wait for a choice for ever.
                    for (int i = 0; i < 8; ++i) {
                        auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                        if (!open || !open->isVisible())
                            break;
                        user::key(open, Qt::Key_Escape);
                    }
                    return;
                }
                // Setting the active action and pressing Return triggers it the way a keyboard
                // user would.
                QAction* a = state_.roll.one_of(entries);
                say(QStringLiteral("  shown menu -> %1").arg(quoted(a->text())));
                shown->setActiveAction(a);
                user::key(shown, Qt::Key_Return);
            });
        }
    // The event is never consumed: Show still reaches the menu.
    return QObject::eventFilter(watched, event);
}

} // namespace walk
