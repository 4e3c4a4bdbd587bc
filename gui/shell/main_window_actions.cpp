// The command vocabulary of the main window: every action with its text, icon, shortcut, tip
// and slot, as one table; the menus and toolbars place them.
#include "gui/shell/main_window.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

namespace {

// Describes one action as data so that create_actions can build every QAction in a single loop.
// The member pointer names which main_window field receives the new action, so adding a command
// means adding one row here and declaring the field, not writing new construction code.
struct action_row {
    // Pointer to the main_window field that will hold the created action; the loop assigns through
    // it with this->*member, so each row must name a distinct field or a later row would overwrite
    // an earlier one.
    QAction* main_window::*member;
    // Source text marked with QT_TRANSLATE_NOOP; it is stored untranslated and passed through tr()
    // when the action is built, and the ampersand marks the mnemonic letter.
    const char* text;
    // Resource name below ":/images/"; null for none, "" for the empty icon.
    const char* icon;
    // Platform standard shortcut; the value none means no standard key, and only then is keys
    // consulted, so a row with both set uses the standard one.
    QKeySequence::StandardKey standard;
    // Portable shortcut text such as "Ctrl+Shift+Up" or "F9", parsed by QKeySequence; null leaves
    // the action without a shortcut.
    const char* keys;
    // Status tip text, also translated when the action is built.
    const char* tip;
    // Member slot connected to triggered; null means the row has no main_window slot and its
    // action is wired by hand after the loop, as quit and About Qt are.
    void (main_window::*slot)();
};

// Sentinel for "no standard key", compared against action_row::standard in the build loop.
constexpr auto none = QKeySequence::UnknownKey;


// Builds a split tool button: with MenuButtonPopup, clicking the main part triggers the default
// action and the arrow opens a menu listing entries. The menu is parented to the button, so it is
// destroyed with it. With a null default_action the button has no icon or text of its own, so the
// caller must set one, as the filter toolbar does.
QToolButton* menu_button(QWidget* parent, QAction* default_action, const QList<QAction*>& entries)
{
    auto* button = new QToolButton(parent);
    auto* menu = new QMenu(button);
    menu->addActions(entries);
    button->setMenu(menu);
    button->setPopupMode(QToolButton::MenuButtonPopup);
    // setDefaultAction also copies the action's icon, text and tip onto the button, so the button
    // shows whichever entry is the default.
    if (default_action)
        button->setDefaultAction(default_action);
    return button;
}

} // namespace

// Builds every QAction from the table and stores each in its member field. This must run before
// create_menus and create_toolbars, which only place the already stored pointers and would
// otherwise add null actions.
void main_window::create_actions()
{
    // Texts are marked for translation here and translated in context "main_window" below.
    const action_row actions[] = {
        // File
        { &main_window::new_act_, QT_TRANSLATE_NOOP("main_window", "&New"), "new.png", QKeySequence::New, nullptr,
            QT_TRANSLATE_NOOP("main_window", "Create a new configuration"), &main_window::on_new_config },
        { &main_window::open_act_, QT_TRANSLATE_NOOP("main_window", "&Open..."), "open.png", QKeySequence::Open, nullptr,
            QT_TRANSLATE_NOOP("main_window", "Open an existing configuration"), &main_window::on_open_config },
        { &main_window::save_act_, QT_TRANSLATE_NOOP("main_window", "&Save"), "save.png", QKeySequence::Save, nullptr,
            QT_TRANSLATE_NOOP("main_window", "Save the configuration"), &main_window::save_config },
        { &main_window::save_as_act_, QT_TRANSLATE_NOOP("main_window", "Save &As..."), "saveas.png", QKeySequence::SaveAs,
            nullptr, QT_TRANSLATE_NOOP("main_window", "Save the configuration with different name"),
            &main_window::save_config_as },
        { &main_window::export_usb_act_, QT_TRANSLATE_NOOP("main_window", "&Export to USB..."), "exportusb.png", none,
            nullptr, QT_TRANSLATE_NOOP("main_window", "Export the configuration to USB stick"), &main_window::on_export_usb },
        { &main_window::export_usb_all_act_, QT_TRANSLATE_NOOP("main_window", "&Export to USB all..."),
            "exportusb_all.png", none, nullptr, QT_TRANSLATE_NOOP("main_window", "Export the configuration to USB stick"),
            &main_window::on_export_usb_all },
        { &main_window::report_act_, QT_TRANSLATE_NOOP("main_window", "&Export modbus addresses..."), "", none, nullptr,
            QT_TRANSLATE_NOOP("main_window", "Create report"), &main_window::on_report },
        { &main_window::export_conf_act_, QT_TRANSLATE_NOOP("main_window", "&Export conf"), "", none, nullptr,
            QT_TRANSLATE_NOOP("main_window", "Export conf"), &main_window::on_export_conf },
        { &main_window::import_conf_act_, QT_TRANSLATE_NOOP("main_window", "&Import conf..."), "", none, nullptr,
            QT_TRANSLATE_NOOP("main_window", "Import conf"), &main_window::on_import_conf },
        { &main_window::quit_act_, QT_TRANSLATE_NOOP("main_window", "&Quit"), nullptr, QKeySequence::Quit, nullptr,
            QT_TRANSLATE_NOOP("main_window", "Quit the application"), nullptr },
        // Edit
        { &main_window::copy_act_, QT_TRANSLATE_NOOP("main_window", "&Copy"), "copy.png", QKeySequence::Copy, nullptr,
            QT_TRANSLATE_NOOP("main_window", "Copy the object to clipboard"), &main_window::copy },
        { &main_window::paste_act_, QT_TRANSLATE_NOOP("main_window", "&Paste"), "paste.png", QKeySequence::Paste, nullptr,
            QT_TRANSLATE_NOOP("main_window", "Paste the object from clipboard"), &main_window::paste },
        { &main_window::panel_chan_copy_act_, QT_TRANSLATE_NOOP("main_window", "Pa&nel chan copy"),
            "panel_chan_copy.png", none, nullptr, QT_TRANSLATE_NOOP("main_window", "Copy panel chans settings"),
            &main_window::copy_panel_chan },
        { &main_window::clear_panel_act_, QT_TRANSLATE_NOOP("main_window", "Cl&ear panel"), "clear_panel.png", none,
            nullptr, QT_TRANSLATE_NOOP("main_window", "Clear panel settings"), &main_window::clear_panel },
        // Navigation
        { &main_window::to_parent_act_, QT_TRANSLATE_NOOP("main_window", "To parent"), "jump_to_parent.png", none,
            "Ctrl+Shift+Up", QT_TRANSLATE_NOOP("main_window", "Jump to item's parent"), &main_window::jump_to_parent },
        { &main_window::to_first_child_act_, QT_TRANSLATE_NOOP("main_window", "To first child"),
            "jump_to_first_child.png", none, "Ctrl+Shift+Down",
            QT_TRANSLATE_NOOP("main_window", "Jump to item's first child"), &main_window::jump_to_first_child },
        { &main_window::to_next_sibling_act_, QT_TRANSLATE_NOOP("main_window", "To next sibling"),
            "jump_to_next_sibling.png", none, "Ctrl+Down", QT_TRANSLATE_NOOP("main_window", "Jump to item's next sibling"),
            &main_window::jump_to_next_sibling },
        { &main_window::to_prev_sibling_act_, QT_TRANSLATE_NOOP("main_window", "To previous sibling"),
            "jump_to_prev_sibling.png", none, "Ctrl+Up",
            QT_TRANSLATE_NOOP("main_window", "Jump to item's previous sibling"), &main_window::jump_to_prev_sibling },
        { &main_window::back_act_, QT_TRANSLATE_NOOP("main_window", "Back to treebox"), "back.png", none, "F11",
            QT_TRANSLATE_NOOP("main_window", "Back to treebox"), &main_window::back },
        { &main_window::go_back_act_, QT_TRANSLATE_NOOP("main_window", "&Go back"), "go_back.png", none, nullptr,
            QT_TRANSLATE_NOOP("main_window", "Go back"), &main_window::on_go_back },
        // Device
        { &main_window::read_act_, QT_TRANSLATE_NOOP("main_window", "&Read configuration..."), "read.png", none, "F9",
            QT_TRANSLATE_NOOP("main_window", "Read configuration from device"), &main_window::read },
        { &main_window::write_act_, QT_TRANSLATE_NOOP("main_window", "&Write configuration..."), "write.png", none, "F8",
            QT_TRANSLATE_NOOP("main_window", "Write configuration to device"), &main_window::write },
        { &main_window::write_all_act_, QT_TRANSLATE_NOOP("main_window", "&Write all configuration..."), "write_all.png",
            none, "F3", QT_TRANSLATE_NOOP("main_window", "Write all configurations to devices"), &main_window::write_all },
        { &main_window::read_all_act_, QT_TRANSLATE_NOOP("main_window", "&Read all devices..."), "read_all.png", none,
            "F6", QT_TRANSLATE_NOOP("main_window", "Read all configurations from devices"), &main_window::read_all },
        { &main_window::verify_act_, QT_TRANSLATE_NOOP("main_window", "&Verify configuration..."), "verify.png", none,
            "F10", QT_TRANSLATE_NOOP("main_window", "Verify configuration in device"), &main_window::verify },
        { &main_window::validate_act_, QT_TRANSLATE_NOOP("main_window", "&Validate configuration"), "check.png", none,
            "F2", QT_TRANSLATE_NOOP("main_window", "Validate configuration"), &main_window::validate },
        { &main_window::settings_act_, QT_TRANSLATE_NOOP("main_window", "&Settings..."), "device_settings.png", none,
            nullptr, QT_TRANSLATE_NOOP("main_window", "Device settings"), &main_window::settings },
        { &main_window::verify_report_act_, QT_TRANSLATE_NOOP("main_window", "&Verify report..."), "verify_rep.png",
            none, "F11", QT_TRANSLATE_NOOP("main_window", "Show verify report"), &main_window::verify_report },
        { &main_window::hot_self_act_, QT_TRANSLATE_NOOP("main_window", "&Hot blocks self check..."), "hot_self.png",
            none, "F12", QT_TRANSLATE_NOOP("main_window", "Hot blocks check self"), &main_window::on_hot_blocks_self },
        { &main_window::hot_dev_act_, QT_TRANSLATE_NOOP("main_window", "&Hot blocks dev check..."), "hot_dev.png", none,
            "F5", QT_TRANSLATE_NOOP("main_window", "Hot blocks check dev"), &main_window::on_hot_blocks_dev },
        { &main_window::gen_conf_act_, QT_TRANSLATE_NOOP("main_window", "&Generate configuration..."), "gen_conf.png",
            none, nullptr, QT_TRANSLATE_NOOP("main_window", "Generate configuration"), &main_window::on_generate_conf },
        // Debug
        { &main_window::deb_start_dev_act_, QT_TRANSLATE_NOOP("main_window", "S&tart debug device"), "deb_device.png",
            none, "D", QT_TRANSLATE_NOOP("main_window", "Start debug device"), &main_window::on_deb_start_dev },
        { &main_window::deb_start_emul_act_, QT_TRANSLATE_NOOP("main_window", "&Start debug emulator"), "deb_emul.png",
            none, "E", QT_TRANSLATE_NOOP("main_window", "Start debug emulator"), &main_window::on_deb_start_emul },
        { &main_window::deb_start_act_, QT_TRANSLATE_NOOP("main_window", "&Start/Go"), "deb_start.png", none, "R",
            QT_TRANSLATE_NOOP("main_window", "Start/Go debugger"), &main_window::on_deb_start },
        { &main_window::deb_pause_act_, QT_TRANSLATE_NOOP("main_window", "&Pause"), "deb_pause.png", none, "P",
            QT_TRANSLATE_NOOP("main_window", "Pause debugger"), &main_window::on_deb_pause },
        { &main_window::deb_stop_act_, QT_TRANSLATE_NOOP("main_window", "E&nd debug"), "deb_stop.png", none, nullptr,
            QT_TRANSLATE_NOOP("main_window", "End debug"), &main_window::on_deb_stop },
        { &main_window::deb_step_act_, QT_TRANSLATE_NOOP("main_window", "&Step"), "deb_next.png", none, "T",
            QT_TRANSLATE_NOOP("main_window", "Step debugger"), &main_window::on_deb_step },
        { &main_window::deb_nav_act_, QT_TRANSLATE_NOOP("main_window", "&Navigate"), "deb_nav.png", none, nullptr,
            QT_TRANSLATE_NOOP("main_window", "Navigate debugger"), &main_window::on_deb_nav },
        { &main_window::rem_pnts_act_, QT_TRANSLATE_NOOP("main_window", "&Remove pnts"), "folder_remove.png", none,
            nullptr, QT_TRANSLATE_NOOP("main_window", "Remove breakpoints"), &main_window::on_rem_pnts },
        // Filters
        { &main_window::active_act_, QT_TRANSLATE_NOOP("main_window", "&Active"), nullptr, none, nullptr,
            QT_TRANSLATE_NOOP("main_window", "Filter active"), &main_window::on_active_clicked },
        { &main_window::assigned_act_, QT_TRANSLATE_NOOP("main_window", "&Assigned"), nullptr, none, nullptr,
            QT_TRANSLATE_NOOP("main_window", "Filter assigned"), &main_window::on_assigned_clicked },
        // Help
        { &main_window::help_act_, QT_TRANSLATE_NOOP("main_window", "Help &content..."), nullptr, none, "F1",
            QT_TRANSLATE_NOOP("main_window", "Show the application's help"), &main_window::help },
        { &main_window::about_act_, QT_TRANSLATE_NOOP("main_window", "&About"), nullptr, none, nullptr,
            QT_TRANSLATE_NOOP("main_window", "Show the application's About box"), &main_window::about },
        { &main_window::about_qt_act_, QT_TRANSLATE_NOOP("main_window", "About &Qt"), nullptr, none, nullptr,
            QT_TRANSLATE_NOOP("main_window", "Show the Qt library's About box"), nullptr },
    };

    // Every row produces exactly one action parented to the window, so its lifetime follows the
    // window's.
    for (const action_row& row : actions) {
        QAction* a = nullptr;
        // tr() looks the marked source text up at run time; the table holds only the untranslated
        // keys.
        const QString text = tr(row.text);
        // A null icon uses the text-only constructor, an empty string passes an explicit empty
        // QIcon, and any other name is prefixed with the resource folder, so "new.png" becomes
        // ":/images/new.png".
        if (!row.icon)
            a = new QAction(text, this);
        else if (*row.icon == 0)
            a = new QAction(QIcon(), text, this);
        else
            a = new QAction(QIcon(QStringLiteral(":/images/") + QLatin1String(row.icon)), text, this);
        // Example: the New row carries QKeySequence::New, so setShortcuts installs all platform
        // bindings for it; the To parent row carries none, so its text "Ctrl+Shift+Up" is parsed
        // instead; the Settings row has neither and gets no shortcut.
        if (row.standard != none)
            a->setShortcuts(row.standard);
        else if (row.keys)
            a->setShortcut(QKeySequence(QLatin1String(row.keys)));
        // Status tips are shown in the status bar while the pointer is over the action's menu
        // entry or tool button.
        a->setStatusTip(tr(row.tip));
        // Stores the action through the member pointer before connecting, so the explicit
        // connections after the loop can read quit_act_ and about_qt_act_.
        this->*row.member = a;
        // Rows with a null slot are skipped here; connecting a null member pointer would not give
        // a usable connection.
        if (row.slot)
            connect(a, &QAction::triggered, this, row.slot);
    }
    // Quit closes the window through QWidget::close rather than a main_window slot, which is why
    // its row has no slot.
    connect(quit_act_, &QAction::triggered, this, &QWidget::close);
    // About Qt is handled by the application object, not the window, so it cannot be expressed as
    // a main_window member slot in the table.
    connect(about_qt_act_, &QAction::triggered, qApp, &QApplication::aboutQt);
    // The two filter actions act as on/off toggles; when checkable, triggered delivers the new
    // checked state each time one is chosen from the filter button's menu.
    active_act_->setCheckable(true);
    assigned_act_->setCheckable(true);
}

// Lays out the menu bar from the stored actions; its order is independent of the table order, as
// the Device menu shows by listing write before read. It also creates toolbars_menu_, which
// create_toolbars needs, so it must run between create_actions and create_toolbars.
void main_window::create_menus()
{
    file_menu_ = menuBar()->addMenu(tr("&File"));
    file_menu_->addAction(new_act_);
    file_menu_->addAction(open_act_);
    // addMenu returns the submenu, kept so rebuild_last_files_menu can refill it whenever the list
    // of recent files changes.
    last_files_menu_ = file_menu_->addMenu(tr("Last files"));
    file_menu_->addAction(save_act_);
    file_menu_->addAction(save_as_act_);
    file_menu_->addSeparator();
    file_menu_->addAction(export_usb_act_);
    file_menu_->addAction(export_usb_all_act_);
    file_menu_->addSeparator();
    file_menu_->addAction(report_act_);
    file_menu_->addSeparator();
    file_menu_->addAction(export_conf_act_);
    file_menu_->addAction(import_conf_act_);
    file_menu_->addSeparator();
    file_menu_->addAction(quit_act_);

    edit_menu_ = menuBar()->addMenu(tr("&Edit"));
    edit_menu_->addAction(copy_act_);
    edit_menu_->addAction(paste_act_);
    edit_menu_->addSeparator();
    edit_menu_->addAction(panel_chan_copy_act_);
    edit_menu_->addAction(clear_panel_act_);
    // The Edit menu ends on a separator, leaving room for entries appended after it later.
    edit_menu_->addSeparator();

    // The toolbars and docks add their show/hide entries once they exist.
    view_menu_ = menuBar()->addMenu(tr("&View"));
    // Kept as a member because add_toolbar appends each toolbar's toggle action here; it must
    // exist before create_toolbars runs.
    toolbars_menu_ = view_menu_->addMenu(tr("Toolbars"));

    device_menu_ = menuBar()->addMenu(tr("&Device"));
    device_menu_->addAction(write_act_);
    device_menu_->addAction(write_all_act_);
    device_menu_->addAction(read_act_);
    device_menu_->addAction(read_all_act_);
    device_menu_->addAction(verify_act_);
    device_menu_->addSeparator();
    device_menu_->addAction(settings_act_);
    device_menu_->addSeparator();
    device_menu_->addAction(validate_act_);
    device_menu_->addAction(verify_report_act_);
    device_menu_->addAction(hot_self_act_);
    device_menu_->addAction(hot_dev_act_);
    device_menu_->addAction(gen_conf_act_);

    debug_menu_ = menuBar()->addMenu(tr("De&bug"));
    debug_menu_->addAction(deb_start_emul_act_);
    debug_menu_->addAction(deb_start_dev_act_);
    debug_menu_->addAction(deb_start_act_);
    debug_menu_->addAction(deb_pause_act_);
    debug_menu_->addAction(deb_stop_act_);
    debug_menu_->addAction(deb_step_act_);
    debug_menu_->addAction(deb_nav_act_);
    debug_menu_->addAction(rem_pnts_act_);

    help_menu_ = menuBar()->addMenu(tr("&Help"));
    help_menu_->addAction(help_act_);
    help_menu_->addSeparator();
    help_menu_->addAction(about_act_);
    help_menu_->addAction(about_qt_act_);

    // Fills the recent-files submenu created above; it has to run after last_files_menu_ is
    // assigned.
    rebuild_last_files_menu();
}

// Creates the toolbars, each registered in toolbars_ and given a show/hide entry under View >
// Toolbars. Actions already present in menus are added again here; one QAction can appear in
// several places and stays in step everywhere.
void main_window::create_toolbars()
{
    // QMainWindow::saveState and restoreState identify toolbars by objectName, so each toolbar
    // gets a fixed, distinct name alongside its translated title.
    auto add_toolbar = [this](const QString& title, const char* name) {
        QToolBar* bar = addToolBar(title);
        bar->setObjectName(QLatin1String(name));
        toolbars_.push_back(bar);
        // toggleViewAction is a checkable action owned by the toolbar that shows or hides it, so
        // the View menu entries track the toolbars without extra slots.
        toolbars_menu_->addAction(bar->toggleViewAction());
        return bar;
    };

    QToolBar* standard = add_toolbar(tr("Standard"), "StandardToolbar");
    standard->addAction(new_act_);
    standard->addAction(open_act_);
    standard->addAction(save_act_);
    standard->addSeparator();
    standard->addAction(copy_act_);
    standard->addAction(paste_act_);
    standard->addAction(panel_chan_copy_act_);
    standard->addSeparator();
    standard->addAction(write_act_);
    standard->addAction(write_all_act_);
    standard->addAction(read_act_);
    standard->addAction(read_all_act_);
    standard->addAction(verify_act_);
    standard->addAction(validate_act_);
    standard->addSeparator();
    standard->addAction(settings_act_);
    standard->addSeparator();
    standard->addAction(verify_report_act_);
    // The button's main part runs the self check, and its arrow offers both the self and device
    // checks.
    hot_blocks_button_ = menu_button(standard, hot_self_act_, { hot_self_act_, hot_dev_act_ });
    standard->addWidget(hot_blocks_button_);

    QToolBar* navigation = add_toolbar(tr("Navigation"), "NavigationToolbar");
    navigation->addAction(to_parent_act_);
    navigation->addAction(to_first_child_act_);
    navigation->addSeparator();
    navigation->addAction(to_prev_sibling_act_);
    navigation->addAction(to_next_sibling_act_);

    QToolBar* debugger = add_toolbar(tr("Debugger"), "DebuggerToolbar");
    // Clicking the button starts the emulator by default; the arrow lists the device first and
    // then the emulator.
    deb_start_button_ = menu_button(debugger, deb_start_emul_act_, { deb_start_dev_act_, deb_start_emul_act_ });
    debugger->addWidget(deb_start_button_);
    debugger->addAction(deb_start_act_);
    debugger->addAction(deb_pause_act_);
    debugger->addAction(deb_stop_act_);
    debugger->addAction(deb_step_act_);
    debugger->addAction(deb_nav_act_);

    QToolBar* filter = add_toolbar(tr("Filter tool"), "FilterToolbar");
    // No default action here, so a click on the main part does nothing of itself and the icon is
    // set by hand on the next line; the two checkable filters are reached through the menu.
    filter_button_ = menu_button(filter, nullptr, { active_act_, assigned_act_ });
    filter_button_->setIcon(QIcon(QStringLiteral(":/images/filter.png")));
    filter->addWidget(filter_button_);

    go_back_toolbar_ = add_toolbar(tr("Go back"), "goback");
    go_back_toolbar_->addAction(go_back_act_);

    find_toolbar_ = add_toolbar(tr("Find"), "FindToolbar");
    // The line edit and loupe share one container widget so they sit together as a single toolbar
    // item; zero margins on the box, the layout and the field keep it within the toolbar's height.
    auto* box = new QWidget(find_toolbar_);
    box->setContentsMargins(0, 0, 0, 0);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    find_field_ = new QLineEdit(box);
    find_field_->setContentsMargins(0, 0, 0, 0);
    find_field_->setPlaceholderText(tr("Find"));
    // Pressing Enter in the field and pressing the loupe call the same search slot.
    connect(find_field_, &QLineEdit::returnPressed, this, &main_window::on_find_new_line);
    layout->addWidget(find_field_);
    auto* loupe = new QToolButton(box);
    loupe->setStyleSheet(QStringLiteral("border: none;"));
    loupe->setIcon(QIcon(QStringLiteral(":/images/loupe.png")));
    // pressed fires on mouse press rather than on release, unlike clicked.
    connect(loupe, &QToolButton::pressed, this, &main_window::on_find_new_line);
    layout->addWidget(loupe);
    find_toolbar_->addWidget(box);

    // Going to the next hit has no place in the toolbar; the button exists for the search.
    find_next_button_ = new QToolButton(this);
    find_next_button_->setText(QStringLiteral(">"));
    find_next_button_->hide();
    connect(find_next_button_, &QToolButton::clicked, this, &main_window::on_find_line_next);
}

// Rebuilds the recent-files submenu from last_files_, showing at most the first eight entries,
// each labelled with its stored string. With an empty list the submenu stays empty.
void main_window::rebuild_last_files_menu()
{
    // clear deletes the actions this menu created with addAction, so the old entries and their
    // connections go away before the new ones are added.
    last_files_menu_->clear();
    // Both bounds are checked, so a list of three names gives three entries and a list of twelve
    // gives eight.
    for (int i = 0; i < 8 && i < last_files_.size(); ++i) {
        QAction* a = last_files_menu_->addAction(last_files_[i]);
        // Every entry connects to the same slot; the entries differ only in their text.
        connect(a, &QAction::triggered, this, &main_window::on_last_files);
    }
}
