/*
 * Checks the main window's actions against expectation tables: each action's text, icon,
 * shortcuts, status tip, checkability and slot connection. It then checks how the menu bar, the
 * six toolbars, their menu tool buttons and the find field present those actions. The helpers at
 * the top find a window-owned action by text, compare icons with resource pictures, and flatten a
 * menu or toolbar into strings so a whole layout compares in one EXPECT_EQ. Each test gets a fresh
 * window built after the settings store is cleared. Tests that trigger toggles or send keys first
 * show the window and wait until it is exposed.
 */
#include "gui/shell/main_window.h"

#include "support/gui_scripted_prompt.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

#include <memory>

namespace {

using slot = void (main_window::*)();

// The Back action's creation text, used by action_of as a key rather than as a label to match,
// because the window relabels that action later.
const QString back_label_source = QStringLiteral("Back to treebox");

// The action of the window with this text; actions of menus, toolbars and docks are not the
// window's own children. "Back to treebox" is relabelled after the object to go back to
// (empty without one, text and tip alike), so it is found as the other F11 action.
QAction* action_of(const main_window& w, const QString& text)
{
    // Only direct children are searched, so an action created under a nested widget with the same
    // text cannot shadow the window's own one.
    const QList<QAction*> own = w.findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly);
    // The first match wins. For the Back key the rule is any F11 action whose text is not the
    // verify report's. The first test proves that exactly these two window actions carry F11, so
    // only one candidate remains.
    for (QAction* a : own)
        if (text == back_label_source ? a->shortcut() == QKeySequence(Qt::Key_F11) && a->text() != QLatin1String("&Verify report...")
                              : a->text() == text)
            return a;
    // Null when nothing matches, for example after an action's text is changed in the window.
    return nullptr;
}

// The Back action's label as the action rules leave it: the creation text, or "Back to" and
// the target, or nothing while there is no target.
bool is_back_label(const QString& label)
{
    // An empty label passes because without a target both text and tip are cleared. Any other
    // label needs the prefix with its trailing space, so "Back to" alone fails while "Back to
    // treebox" passes.
    return label.isEmpty() || label.startsWith(QStringLiteral("Back to "));
}

// The pictures come as resources drawn apart; once a picture exists the icon shows it. An
// action without an icon, or with the empty one, shows none.
void expect_icon(const QIcon& icon, const char* name)
{
    // A null name means the action must have no icon at all. It is handled before the path is
    // built, so a null pointer never reaches QLatin1String.
    if (!name) {
        EXPECT_TRUE(icon.isNull());
        return;
    }
    // For example "new.png" becomes ":/images/new.png".
    const QString path = QStringLiteral(":/images/") + QLatin1String(name);
    // An empty name stands for the empty icon, which QIcon also reports as null, so both null and
    // "" expect isNull.
    if (!*name) {
        EXPECT_TRUE(icon.isNull());
        return;
    }
    // When the picture is not among the resources there is nothing to compare, and the check
    // passes without looking at the icon.
    if (!QFile::exists(path))
        return;
    // ASSERT leaves only this helper, not the calling test, so the pixmap comparison below never
    // runs on a null icon.
    ASSERT_FALSE(icon.isNull()) << path.toStdString();
    // Icons are compared by their 16-pixel rendering, so any QIcon built from the same picture
    // matches, whatever object holds it.
    EXPECT_TRUE(icon.pixmap(16).toImage() == QIcon(path).pixmap(16).toImage()) << path.toStdString();
}

// A menu or toolbar as texts: "—" for a separator, a submenu by its title, a tool button by
// "[" its default action "]".
QStringList entry_texts(const QList<QAction*>& actions, const QWidget* owner = nullptr)
{
    QStringList out;
    for (QAction* a : actions) {
        // The separator mark is the same em dash the tests keep in sep.
        if (a->isSeparator()) {
            out << QStringLiteral("—");
        } else if (auto* w = qobject_cast<QWidgetAction*>(a)) {
            Q_UNUSED(w);
            // A widget entry can be resolved to its tool button only through a toolbar. With no
            // owner, or an owner that is not a QToolBar, it reads "[widget]".
            auto* bar = qobject_cast<const QToolBar*>(owner);
            // widgetForAction gives the widget the toolbar shows for that entry. Only a
            // QToolButton yields the bracketed form, and a button without a default action gives
            // "[]", as the filter button does.
            auto* button = bar ? qobject_cast<QToolButton*>(bar->widgetForAction(a)) : nullptr;
            if (button)
                out << QStringLiteral("[") + (button->defaultAction() ? button->defaultAction()->text() : QString())
                        + QStringLiteral("]");
            else
                out << QStringLiteral("[widget]");
        } else {
            // Plain actions and submenus both appear by text; a submenu's menu action carries the
            // menu's title, which is how "Last files" and "Toolbars" show up.
            out << a->text();
        }
    }
    return out;
}

// Each test starts from a cleared settings store and a new main_window, so toolbar visibility or
// other stored state left by an earlier test cannot change what is found.
class actions : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The store is cleared before the window is built, so whatever the window reads while it
        // is constructed comes from an empty store.
        QSettings(QStringLiteral("zcfg7"), QString()).clear();
        window_ = std::make_unique<main_window>();
    }

    // Searches all descendants by object name and returns null when none matches; every caller
    // asserts on the result.
    QToolBar* toolbar(const char* name) const { return window_->findChild<QToolBar*>(QLatin1String(name)); }

    // Declared before window_, so it is constructed before the window and destroyed after it.
    test::scripted_prompt prompt_;
    // Held by pointer so SetUp can build the window only after the settings are cleared.
    std::unique_ptr<main_window> window_;
};

// The count check catches actions missing from the table; each row is then located by text and
// compared field by field.
TEST_F(actions, every_action_has_its_text_icon_shortcut_tip_and_slot)
{
    struct row {
        const char* text;
        const char* icon; // null: none; "": the empty icon
        QList<QKeySequence> keys;
        const char* tip;
        // The two null targets are Quit, whose connection to QWidget::close is checked after the
        // loop, and About Qt, whose effect the next test checks.
        slot target; // null: checked apart
        bool checkable;
    };
    // keyBindings returns the platform's whole list for a standard key, so an action set from a
    // StandardKey compares equal even where several sequences are bound.
    auto standard = [](QKeySequence::StandardKey k) { return QKeySequence::keyBindings(k); };
    // A single sequence parsed from its portable text, e.g. "Ctrl+Shift+Up".
    auto key = [](const char* k) { return QList<QKeySequence> { QKeySequence(QLatin1String(k)) }; };
    const QList<QKeySequence> none;
    // Lookup is by text, so the order of rows does not matter. The texts are all distinct, and
    // Back is found through its F11 key instead of its text.
    const row expected[] = {
        { "&New", "new.png", standard(QKeySequence::New), "Create a new configuration", &main_window::on_new_config, false },
        { "&Open...", "open.png", standard(QKeySequence::Open), "Open an existing configuration", &main_window::on_open_config, false },
        { "&Save", "save.png", standard(QKeySequence::Save), "Save the configuration", &main_window::save_config, false },
        { "Save &As...", "saveas.png", standard(QKeySequence::SaveAs), "Save the configuration with different name", &main_window::save_config_as, false },
        { "&Export to USB...", "exportusb.png", none, "Export the configuration to USB stick", &main_window::on_export_usb, false },
        { "&Export to USB all...", "exportusb_all.png", none, "Export the configuration to USB stick", &main_window::on_export_usb_all, false },
        { "&Export modbus addresses...", "", none, "Create report", &main_window::on_report, false },
        { "&Export conf", "", none, "Export conf", &main_window::on_export_conf, false },
        { "&Import conf...", "", none, "Import conf", &main_window::on_import_conf, false },
        { "&Quit", nullptr, standard(QKeySequence::Quit), "Quit the application", nullptr, false },
        { "&Copy", "copy.png", standard(QKeySequence::Copy), "Copy the object to clipboard", &main_window::copy, false },
        { "&Paste", "paste.png", standard(QKeySequence::Paste), "Paste the object from clipboard", &main_window::paste, false },
        { "Pa&nel chan copy", "panel_chan_copy.png", none, "Copy panel chans settings", &main_window::copy_panel_chan, false },
        { "Cl&ear panel", "clear_panel.png", none, "Clear panel settings", &main_window::clear_panel, false },
        { "To parent", "jump_to_parent.png", key("Ctrl+Shift+Up"), "Jump to item's parent", &main_window::jump_to_parent, false },
        { "To first child", "jump_to_first_child.png", key("Ctrl+Shift+Down"), "Jump to item's first child", &main_window::jump_to_first_child, false },
        { "To next sibling", "jump_to_next_sibling.png", key("Ctrl+Down"), "Jump to item's next sibling", &main_window::jump_to_next_sibling, false },
        { "To previous sibling", "jump_to_prev_sibling.png", key("Ctrl+Up"), "Jump to item's previous sibling", &main_window::jump_to_prev_sibling, false },
        { "Back to treebox", "back.png", key("F11"), "Back to treebox", &main_window::back, false },
        { "&Go back", "go_back.png", none, "Go back", &main_window::on_go_back, false },
        { "&Read configuration...", "read.png", key("F9"), "Read configuration from device", &main_window::read, false },
        { "&Write configuration...", "write.png", key("F8"), "Write configuration to device", &main_window::write, false },
        { "&Write all configuration...", "write_all.png", key("F3"), "Write all configurations to devices", &main_window::write_all, false },
        { "&Read all devices...", "read_all.png", key("F6"), "Read all configurations from devices", &main_window::read_all, false },
        { "&Verify configuration...", "verify.png", key("F10"), "Verify configuration in device", &main_window::verify, false },
        { "&Validate configuration", "check.png", key("F2"), "Validate configuration", &main_window::validate, false },
        { "&Settings...", "device_settings.png", none, "Device settings", &main_window::settings, false },
        { "&Verify report...", "verify_rep.png", key("F11"), "Show verify report", &main_window::verify_report, false },
        { "&Hot blocks self check...", "hot_self.png", key("F12"), "Hot blocks check self", &main_window::on_hot_blocks_self, false },
        { "&Hot blocks dev check...", "hot_dev.png", key("F5"), "Hot blocks check dev", &main_window::on_hot_blocks_dev, false },
        { "&Generate configuration...", "gen_conf.png", none, "Generate configuration", &main_window::on_generate_conf, false },
        { "S&tart debug device", "deb_device.png", key("D"), "Start debug device", &main_window::on_deb_start_dev, false },
        { "&Start debug emulator", "deb_emul.png", key("E"), "Start debug emulator", &main_window::on_deb_start_emul, false },
        { "&Start/Go", "deb_start.png", key("R"), "Start/Go debugger", &main_window::on_deb_start, false },
        { "&Pause", "deb_pause.png", key("P"), "Pause debugger", &main_window::on_deb_pause, false },
        { "E&nd debug", "deb_stop.png", none, "End debug", &main_window::on_deb_stop, false },
        { "&Step", "deb_next.png", key("T"), "Step debugger", &main_window::on_deb_step, false },
        { "&Navigate", "deb_nav.png", none, "Navigate debugger", &main_window::on_deb_nav, false },
        { "&Remove pnts", "folder_remove.png", none, "Remove breakpoints", &main_window::on_rem_pnts, false },
        { "&Active", nullptr, none, "Filter active", &main_window::on_active_clicked, true },
        { "&Assigned", nullptr, none, "Filter assigned", &main_window::on_assigned_clicked, true },
        { "Help &content...", nullptr, key("F1"), "Show the application's help", &main_window::help, false },
        { "&About", nullptr, none, "Show the application's About box", &main_window::about, false },
        { "About &Qt", nullptr, none, "Show the Qt library's About box", nullptr, false },
    };
    // The window holds no action of its own beyond the table.
    const QList<QAction*> own = window_->findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly);
    // Equal counts, together with a distinct action found for every row, leave no unlisted action
    // owned by the window.
    EXPECT_EQ(own.size(), static_cast<int>(std::size(expected)));

    for (const row& r : expected) {
        // Every failure inside this iteration is labelled with the row's text.
        SCOPED_TRACE(r.text);
        QAction* a = action_of(*window_, QLatin1String(r.text));
        ASSERT_NE(a, nullptr);
        expect_icon(a->icon(), r.icon);
        // shortcuts() compares the full list, so an extra alternate binding fails as well as a
        // wrong primary one.
        EXPECT_EQ(a->shortcuts(), r.keys);
        // Back's text and tip follow the navigation target, so only their shape is checked.
        if (QLatin1String(r.text) == back_label_source) {
            EXPECT_TRUE(is_back_label(a->text()) && is_back_label(a->statusTip())) << a->text().toStdString();
        } else {
            EXPECT_EQ(a->statusTip(), QLatin1String(r.tip));
        }
        // Only the two filter rows expect a checkable action.
        EXPECT_EQ(a->isCheckable(), r.checkable);
        // Disconnecting succeeds only for the connection that exists.
        if (r.target) {
            // The matching connection is removed as a side effect, so nothing later in this test
            // may expect the slot to run; the next test builds a new window.
            EXPECT_TRUE(QObject::disconnect(a, &QAction::triggered, window_.get(), r.target));
        }
    }
    // Quit has no main_window slot of its own; it must be wired straight to the window's
    // QWidget::close.
    EXPECT_TRUE(QObject::disconnect(action_of(*window_, QStringLiteral("&Quit")), &QAction::triggered, window_.get(),
        &QWidget::close));
}

TEST_F(actions, quit_closes_the_window_and_about_qt_shows_the_library_box)
{
    // Shown first, so that close has something to hide and isVisible can turn false.
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    // The connection is in the same thread, so close runs before trigger returns.
    action_of(*window_, QStringLiteral("&Quit"))->trigger();
    EXPECT_FALSE(window_->isVisible());

    // The test expects a modal box that blocks trigger. A zero-delay timer queued beforehand runs
    // inside the box's event loop, reads the title and closes the box so that trigger can return.
    QString shown;
    QTimer::singleShot(0, [&shown] {
        // With no modal widget up, nothing is closed and shown stays empty, failing the title
        // check below.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = box->windowTitle();
            box->close();
        }
    });
    action_of(*window_, QStringLiteral("About &Qt"))->trigger();
    EXPECT_EQ(shown, QStringLiteral("About Qt"));
}

TEST_F(actions, menus_hold_their_entries_with_separators)
{
    // The same em dash that entry_texts writes for a separator.
    const QString sep = QStringLiteral("—");
    struct menu_row {
        QString title;
        QStringList entries;
    };
    // One row per top-level menu, in bar order. Nested submenus appear only by title, and the Edit
    // menu's trailing separator is part of the expectation.
    const menu_row expected[] = {
        { "&File", { "&New", "&Open...", "Last files", "&Save", "Save &As...", sep, "&Export to USB...",
                       "&Export to USB all...", sep, "&Export modbus addresses...", sep, "&Export conf",
                       "&Import conf...", sep, "&Quit" } },
        { "&Edit", { "&Copy", "&Paste", sep, "Pa&nel chan copy", "Cl&ear panel", sep } },
        { "&View", { "Toolbars", "Project", "Elements", "Parameters states and values", "Search results",
                       "Validator errors" } },
        { "&Device", { "&Write configuration...", "&Write all configuration...", "&Read configuration...",
                         "&Read all devices...", "&Verify configuration...", sep, "&Settings...", sep,
                         "&Validate configuration", "&Verify report...", "&Hot blocks self check...",
                         "&Hot blocks dev check...", "&Generate configuration..." } },
        { "De&bug", { "&Start debug emulator", "S&tart debug device", "&Start/Go", "&Pause", "E&nd debug", "&Step",
                        "&Navigate", "&Remove pnts" } },
        { "&Help", { "Help &content...", sep, "&About", "About &Qt" } },
    };
    const QList<QAction*> bar = window_->menuBar()->actions();
    // ASSERT because the loop indexes expected by the bar's positions.
    ASSERT_EQ(bar.size(), static_cast<int>(std::size(expected)));
    for (int i = 0; i < bar.size(); ++i) {
        SCOPED_TRACE(expected[i].title.toStdString());
        EXPECT_EQ(bar[i]->text(), expected[i].title);
        // Checked before the menu is dereferenced on the next line.
        ASSERT_NE(bar[i]->menu(), nullptr);
        // No owner is passed, so a widget entry inside a menu would read "[widget]".
        EXPECT_EQ(entry_texts(bar[i]->menu()->actions()), expected[i].entries);
    }

    // The Toolbars submenu lists exactly the six toolbars; each entry hides and shows its bar.
    QMenu* view = bar[2]->menu();
    // bar[2] is View, as the table orders it; its first entry is the Toolbars submenu and the
    // entries after it are the dock toggles.
    QMenu* toolbars = view->actions().first()->menu();
    ASSERT_NE(toolbars, nullptr);
    // The same titles, in the same order, as the toolbar table of the next test.
    EXPECT_EQ(entry_texts(toolbars->actions()),
        (QStringList { "Standard", "Navigation", "Debugger", "Filter tool", "Go back", "Find" }));
    // Shown first so that the bars and docks really change visibility when their entries are
    // triggered.
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    // Every Toolbars entry plus every View entry after the submenu.
    for (QAction* a : toolbars->actions() + view->actions().mid(1)) {
        SCOPED_TRACE(a->text().toStdString());
        EXPECT_TRUE(a->isCheckable());
        // The starting state comes from the window itself, so each entry is flipped from whatever
        // it is and then back, with no assumption that it starts checked.
        const bool shown = a->isChecked();
        a->trigger();
        EXPECT_NE(a->isChecked(), shown);
        a->trigger();
        // Two triggers restore the starting state, so the next entry is tried on an unchanged
        // window.
        EXPECT_EQ(a->isChecked(), shown);
    }
}

TEST_F(actions, toolbars_hold_their_contents_under_their_names)
{
    const QString sep = QStringLiteral("—");
    struct bar_row {
        const char* name;
        QString title;
        QStringList entries;
    };
    // name is the object name searched by toolbar(); title is the window title shown in the
    // Toolbars submenu. The filter bar is one button without a default action, hence "[]". The
    // find bar is one widget that is not a tool button, hence "[widget]".
    const bar_row expected[] = {
        { "StandardToolbar", "Standard",
            { "&New", "&Open...", "&Save", sep, "&Copy", "&Paste", "Pa&nel chan copy", sep, "&Write configuration...",
                "&Write all configuration...", "&Read configuration...", "&Read all devices...",
                "&Verify configuration...", "&Validate configuration", sep, "&Settings...", sep, "&Verify report...",
                "[&Hot blocks self check...]" } },
        { "NavigationToolbar", "Navigation", { "To parent", "To first child", sep, "To previous sibling", "To next sibling" } },
        { "DebuggerToolbar", "Debugger",
            { "[&Start debug emulator]", "&Start/Go", "&Pause", "E&nd debug", "&Step", "&Navigate" } },
        { "FilterToolbar", "Filter tool", { "[]" } },
        { "goback", "Go back", { "&Go back" } },
        { "FindToolbar", "Find", { "[widget]" } },
    };
    // The window's own toolbars; the docks' tables bring tool bars of their own.
    const QList<QToolBar*> bars = window_->findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly);
    // An equal count, with every name found below, leaves no unexpected bar directly under the
    // window.
    EXPECT_EQ(bars.size(), static_cast<int>(std::size(expected)));
    for (const bar_row& r : expected) {
        SCOPED_TRACE(r.name);
        QToolBar* bar = toolbar(r.name);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->windowTitle(), r.title);
        // All six bars sit in the top area.
        EXPECT_EQ(window_->toolBarArea(bar), Qt::TopToolBarArea);
        // The bar is passed as owner so its tool buttons read as their default actions.
        EXPECT_EQ(entry_texts(bar->actions(), bar), r.entries);
    }
    // "Back to treebox" stands nowhere, so its F11 never competes with the verify report's.
    QAction* back = action_of(*window_, back_label_source);
    ASSERT_NE(back, nullptr);
    // No menu or toolbar lists the action.
    EXPECT_TRUE(back->associatedWidgets().isEmpty());
}

TEST_F(actions, tool_buttons_open_their_menus_from_the_arrow)
{
    struct button_row {
        const char* toolbar;
        const char* default_action;
        QStringList menu;
    };
    // Each row gives the toolbar's object name, the text of the button's default action (null for
    // none) and the button menu's entries in order. The debugger button lists the device start
    // first although its default is the emulator.
    const button_row expected[] = {
        { "StandardToolbar", "&Hot blocks self check...", { "&Hot blocks self check...", "&Hot blocks dev check..." } },
        { "DebuggerToolbar", "&Start debug emulator", { "S&tart debug device", "&Start debug emulator" } },
        { "FilterToolbar", nullptr, { "&Active", "&Assigned" } },
    };
    for (const button_row& r : expected) {
        SCOPED_TRACE(r.toolbar);
        QToolBar* bar = toolbar(r.toolbar);
        ASSERT_NE(bar, nullptr);
        QToolButton* button = nullptr;
        // The bar's last widget entry is kept; the previous test shows each of these bars has
        // exactly one.
        for (QAction* a : bar->actions())
            if (qobject_cast<QWidgetAction*>(a))
                button = qobject_cast<QToolButton*>(bar->widgetForAction(a));
        ASSERT_NE(button, nullptr);
        // With MenuButtonPopup the main part of the button fires the default action and the arrow
        // opens the menu.
        EXPECT_EQ(button->popupMode(), QToolButton::MenuButtonPopup);
        if (r.default_action) {
            ASSERT_NE(button->defaultAction(), nullptr);
            EXPECT_EQ(button->defaultAction()->text(), QLatin1String(r.default_action));
        } else {
            // The filter button fires nothing itself and carries the filter picture as its own
            // icon instead.
            EXPECT_EQ(button->defaultAction(), nullptr);
            expect_icon(button->icon(), "filter.png");
        }
        // Asserted before the menu's actions are read.
        ASSERT_NE(button->menu(), nullptr);
        EXPECT_EQ(entry_texts(button->menu()->actions()), r.menu);
    }
}

TEST_F(actions, the_find_toolbar_holds_the_field_and_the_loupe)
{
    QToolBar* bar = toolbar("FindToolbar");
    ASSERT_NE(bar, nullptr);
    // The whole find bar is a single widget entry.
    ASSERT_EQ(bar->actions().size(), 1);
    // The widget for that entry is the container holding the field and the loupe button.
    QWidget* box = bar->widgetForAction(bar->actions().first());
    ASSERT_NE(box, nullptr);
    // Zero margins are expected on the container, its layout and the field alike.
    EXPECT_EQ(box->contentsMargins(), QMargins());
    auto* layout = qobject_cast<QHBoxLayout*>(box->layout());
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->contentsMargins(), QMargins());
    // Exactly two items: the field first, then the loupe.
    ASSERT_EQ(layout->count(), 2);
    auto* field = qobject_cast<QLineEdit*>(layout->itemAt(0)->widget());
    auto* loupe = qobject_cast<QToolButton*>(layout->itemAt(1)->widget());
    ASSERT_NE(field, nullptr);
    ASSERT_NE(loupe, nullptr);
    EXPECT_EQ(field->placeholderText(), QStringLiteral("Find"));
    EXPECT_EQ(field->contentsMargins(), QMargins());
    // Compared as the exact style sheet string.
    EXPECT_EQ(loupe->styleSheet(), QStringLiteral("border: none;"));
    expect_icon(loupe->icon(), "loupe.png");
    // Return in the field and a press on the loupe start the same search slot. Each disconnect is
    // true only if that connection existed.
    EXPECT_TRUE(QObject::disconnect(field, &QLineEdit::returnPressed, window_.get(), &main_window::on_find_new_line));
    EXPECT_TRUE(QObject::disconnect(loupe, &QToolButton::pressed, window_.get(), &main_window::on_find_new_line));
}

TEST_F(actions, f11_reaches_the_verify_report_and_letters_stay_in_a_text_field)
{
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    // Window-context shortcuts fire only in the active window, so activation is forced and then
    // asserted.
    QApplication::setActiveWindow(window_.get());
    ASSERT_TRUE(window_->isActiveWindow());

    // Which actions are enabled is the action rules' matter; here all three could fire.
    QAction* report_action = action_of(*window_, QStringLiteral("&Verify report..."));
    QAction* back_action = action_of(*window_, back_label_source);
    QAction* emulator_action = action_of(*window_, QStringLiteral("&Start debug emulator"));
    ASSERT_TRUE(report_action && back_action && emulator_action);
    // With all three enabled, which action fires depends only on how the shortcut is dispatched.
    for (QAction* a : { report_action, back_action, emulator_action })
        a->setEnabled(true);
    QSignalSpy report(report_action, &QAction::triggered);
    QSignalSpy back(back_action, &QAction::triggered);
    // Both actions hold F11. One report trigger and no Back trigger shows only the report's F11 is
    // live; two live matching shortcuts would be ambiguous and fire neither.
    QTest::keyClick(window_.get(), Qt::Key_F11);
    EXPECT_EQ(report.count(), 1);
    EXPECT_EQ(back.count(), 0);

    // Only the shortcut is looked at here: the start itself (validation, the emulator
    // dialog) is the debugger tests' matter.
    QObject::disconnect(emulator_action, &QAction::triggered, window_.get(), nullptr);
    QSignalSpy emulator(emulator_action, &QAction::triggered);
    // A bare letter sent to the window reaches the action's shortcut.
    QTest::keyClick(window_.get(), Qt::Key_E);
    EXPECT_EQ(emulator.count(), 1);
    auto* field = toolbar("FindToolbar")->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    // With the field focused, QLineEdit claims printable keys before shortcuts see them, so the
    // same E types a letter.
    field->setFocus();
    QTest::keyClick(field, Qt::Key_E);
    // Still the one trigger from the press on the window.
    EXPECT_EQ(emulator.count(), 1);
    // A click without modifiers types the lower-case letter.
    EXPECT_EQ(field->text(), QStringLiteral("e"));
}

} // namespace
