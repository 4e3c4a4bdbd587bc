#include "walker.h"

#include "gui/framework/editor.h"
#include "gui/framework/user_input.h"
#include "gui/shell/main_window.h"
#include "zelta7/unit.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDockWidget>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>

namespace walk {

namespace {

QString page_name(const QWidget* page)
{
    return page ? QString::fromLatin1(page->metaObject()->className()) : QStringLiteral("(none)");
}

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
// the tests that run a simulator.
enum class operation { action, undo, redo, search, messages, hits };

struct window_step {
    operation how;
    const char* text;
    int weight;
};

const window_step window_steps[] = {
    { operation::action, "&Copy", 12 },
    { operation::action, "&Paste", 12 },
    { operation::undo, "Ctrl+Z", 12 },
    { operation::redo, "Ctrl+Y", 4 },
    { operation::action, "&Validate configuration", 8 },
    { operation::messages, "ValidatorDock", 6 },
    { operation::search, "find", 8 },
    { operation::hits, "SearchDock", 4 },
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

} // namespace

walker::walker(main_window& window, state& s) : window_(&window), state_(s), user_(s)
{
    install_dialog_runner([this](QDialog& d) { return run_dialog(d); });
    install_menu_runner([this](QMenu& m, const QPoint&) { return run_menu(m); });
    qApp->installEventFilter(this);
}

walker::~walker()
{
    qApp->removeEventFilter(this);
    install_menu_runner(nullptr);
    install_dialog_runner(nullptr);
}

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

void walker::step(int n)
{
    state_.step = n;
    QApplication::setActiveWindow(window_);
    const int kind = state_.roll.below(100);
    if (kind < 30)
        tree_row();
    else if (kind < 85)
        page_widget();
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
        if (!model->hasChildren(row) || !state_.roll.percent(55))
            break;
        if (!tree->isExpanded(row)) {
            say(heading + QStringLiteral("expand ") + quoted(user::path_of(row)));
            deliver([&] { tree->expand(row); });
        }
        parent = row;
    }
    if (!row.isValid()) {
        say(heading + QStringLiteral("no rows"));
        return;
    }
    say(heading + QStringLiteral("click ") + quoted(user::path_of(row)));
    deliver([&] { tree->scrollTo(row); });
    const QRect rect = tree->visualRect(row).intersected(tree->viewport()->rect());
    if (rect.isEmpty()) {
        say(QStringLiteral("  the row is not on show; made current"));
        deliver([&] { tree->setCurrentIndex(row); });
        return;
    }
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
    view_editor* page = window_->current_page();
    QWidget* root = page ? page->widget() : nullptr;
    const unit* shown = page ? page->bound() : nullptr;
    const QString heading = QStringLiteral("step %1 page %2 %3: ")
                                .arg(QString::number(state_.step), page_name(root),
                                    quoted(shown ? QString::fromStdString(shown->display_name()) : QString()));
    const std::vector<QWidget*> targets = root ? user::targets(root) : std::vector<QWidget*>();
    if (targets.empty()) {
        say(heading + QStringLiteral("nothing to work"));
        return;
    }
    user_.work(state_.roll.one_of(targets), heading);
}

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
    int total = 0;
    for (const window_step& s : window_steps)
        total += s.weight;
    int r = state_.roll.below(total);
    const window_step* chosen = &window_steps[0];
    for (const window_step& s : window_steps) {
        if (r < s.weight) {
            chosen = &s;
            break;
        }
        r -= s.weight;
    }
    const QString heading = QStringLiteral("step %1 window: ").arg(state_.step);
    switch (chosen->how) {
    case operation::action: {
        QAction* a = action(chosen->text);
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
    case operation::messages:
        return result_row(chosen->text, heading + QStringLiteral("validation messages: "));
    case operation::hits:
        return result_row(chosen->text, heading + QStringLiteral("search results: "));
    }
}

void walker::search()
{
    const QString heading = QStringLiteral("step %1 window: find ").arg(state_.step);
    QLineEdit* field = nullptr;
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

void walker::result_row(const char* dock_name, const QString& heading)
{
    auto* dock = window_->findChild<QDockWidget*>(QLatin1String(dock_name));
    QAbstractItemView* view = dock && dock->isVisible() ? dock->findChild<QAbstractItemView*>() : nullptr;
    if (!view || !view->isVisible()) {
        say(heading + QStringLiteral("not on show"));
        return;
    }
    user_.work(view, heading);
}

// ---- dialogs and menus -------------------------------------------------------------------

int walker::run_dialog(QDialog& dialog)
{
    QPointer<QDialog> alive(&dialog);
    const QString name = user::name_of(&dialog) + QLatin1Char(' ') + quoted(dialog.windowTitle());
    if (state_.dialog_depth >= 2) {
        say(QStringLiteral("  dialog %1: reject (a dialog in a dialog in a dialog)").arg(name));
        deliver([&] { dialog.reject(); });
        return QDialog::Rejected;
    }
    struct depth_scope {
        int& depth;
        explicit depth_scope(int& d) : depth(d) { ++depth; }
        ~depth_scope() { --depth; }
    } nesting(state_.dialog_depth);

    const int pokes = state_.roll.below(3);
    const bool accept = state_.roll.percent(50);
    say(QStringLiteral("  dialog %1: %2 widgets worked, then %3")
            .arg(name, QString::number(pokes), accept ? QStringLiteral("accept") : QStringLiteral("reject")));
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    QCoreApplication::processEvents();
    for (int i = 0; i < pokes && alive && dialog.isVisible(); ++i) {
        const std::vector<QWidget*> targets = user::targets(&dialog);
        if (targets.empty())
            break;
        user_.work(state_.roll.one_of(targets), QStringLiteral("  in the dialog: "));
        QCoreApplication::processEvents();
    }
    if (alive && dialog.isVisible()) {
        deliver([&] { accept ? dialog.accept() : dialog.reject(); });
        if (accept && alive && dialog.isVisible()) {
            say(QStringLiteral("  the dialog stays open: reject"));
            deliver([&] { dialog.reject(); });
        }
    }
    const int result = alive ? dialog.result() : QDialog::Rejected;
    if (alive)
        dialog.hide();
    QApplication::setActiveWindow(window_);
    return result;
}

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
            QTimer::singleShot(0, menu, [this, shown] {
                if (!shown || !shown->isVisible())
                    return;
                const std::vector<QAction*> entries = entries_of(*shown);
                if (entries.empty() || state_.roll.percent(20)) {
                    say(QStringLiteral("  shown menu -> none"));
                    user::key(shown, Qt::Key_Escape);
                    return;
                }
                QAction* a = state_.roll.one_of(entries);
                say(QStringLiteral("  shown menu -> %1").arg(quoted(a->text())));
                shown->setActiveAction(a);
                user::key(shown, Qt::Key_Return);
            });
        }
    return QObject::eventFilter(watched, event);
}

} // namespace walk
