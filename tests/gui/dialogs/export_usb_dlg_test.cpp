// The one-device USB export dialog: its form, which rows can be chosen and which is chosen at
// the start, the password limits of each device, the Password box per device and firmware,
// which passwords leave the dialog, the folder and serial number as typed, and the folder
// chooser through the prompt.
#include "gui/dialogs/export_usb_dlg.h"

#include "gui/framework/user_input.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/devices/modules.h"
#include "zelta7/panels/panel.h"
#include "zelta7/zelta7.h"

#include "device_dialog_support.h"
#include "support/gui_scripted_prompt.h"
#include "support/temp_registry.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCompleter>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTest>

#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using dialog_test::device_version;

// Each test gets a fresh zelta7 root. TearDown drops any dialog runner a dialog_script installed
// before the base teardown runs.
class export_usb_dlg_test : public test::temp_registry {
protected:
    std::unique_ptr<zelta7> root = std::make_unique<zelta7>();

    void TearDown() override
    {
        install_dialog_runner(nullptr);
        test::temp_registry::TearDown();
    }

    // A panel module on the bus for each panel position given.
    void place_panels(std::initializer_list<int> positions)
    {
        // Position p gets a panel_1553 module at address 41 + p, so position 0 maps to combo row
        // 1.
        for (int p : positions)
            root->modules.make_module(device_code::panel_1553, false).address = static_cast<std::uint32_t>(41 + p);
    }
    void set_panel(int position, std::uint32_t code, char letter)
    {
        root->panels[static_cast<std::size_t>(position)].set_version(device_version(code, letter));
    }

    template <class W>
    static W* child(QWidget& dlg, const char* name)
    {
        // This delegates the lookup by object name to the shared dlg_child helper.
        return dialog_test::dlg_child<W>(dlg, name);
    }
    static QLineEdit* edit(QWidget& dlg, const char* name) { return child<QLineEdit>(dlg, name); }
    // Combo row 0 is the processor; rows 1 to 8 are panels 1 to 8, i.e. panel positions 0 to 7.
    static QComboBox* modules(QWidget& dlg) { return child<QComboBox>(dlg, "modules"); }
    static QGroupBox* has_pass(QWidget& dlg) { return child<QGroupBox>(dlg, "has_pass"); }

    // The user ticks or unticks the Password box (Space on it, as the keyboard does).
    static void click_box(QGroupBox* box) { QTest::keyClick(box, Qt::Key_Space); }

    // The user picks the row with the keyboard, one step at a time, as far as enabled rows go.
    static void choose_row(QWidget& dlg, int row)
    {
        QComboBox* box = modules(dlg);
        // Disabled rows are skipped by the keyboard, so a row that cannot be reached could loop
        // forever. The guard stops after 20 steps and the ASSERT then fails; it ends only this
        // helper.
        for (int guard = 0; guard < 20 && box->currentIndex() != row; ++guard)
            QTest::keyClick(box, box->currentIndex() < row ? Qt::Key_Down : Qt::Key_Up);
        ASSERT_EQ(box->currentIndex(), row);
    }

    // What password_from_edit makes of a text for a version record.
    static password_field field_of(const version& ver, const QString& text)
    {
        QLineEdit e;
        e.setText(text);
        return password_from_edit(ver, e);
    }

    // The next widget the Tab key reaches after w.
    static QWidget* next_tab_stop(QWidget* w)
    {
        for (QWidget* n = w->nextInFocusChain(); n != w; n = n->nextInFocusChain())
            if ((n->focusPolicy() & Qt::TabFocus) && n->focusProxy() == nullptr)
                return n;
        return nullptr;
    }
};

TEST_F(export_usb_dlg_test, form_names_texts_sizes_and_tab_order)
{
    export_usb_dlg dlg(nullptr, root.get(), &root->cpu, QString());
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Export configuration to USB"));
    // The form's size, grown only where this desktop's fonts need more room.
    EXPECT_EQ(dlg.size(), QSize(452, 229).expandedTo(dlg.minimumSizeHint()));
    // Equal minimum and maximum sizes make the dialog fixed-size.
    EXPECT_EQ(dlg.minimumSize(), dlg.maximumSize());
    EXPECT_TRUE(dlg.isModal());
    EXPECT_FALSE(dlg.windowFlags() & Qt::WindowContextHelpButtonHint);
    EXPECT_TRUE(dlg.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(dlg.windowFlags() & Qt::MSWindowsFixedSizeDialogHint);

    const struct {
        const char* label;
        const char* text;
        const char* buddy;
    } labels[] = {{"label_3", "&Module", "modules"}, {"label_2", "&Serial number", "serial"}, {"label", "&Directory", "dir"}};
    for (const auto& l : labels) {
        SCOPED_TRACE(l.label);
        QLabel* label = child<QLabel>(dlg, l.label);
        EXPECT_EQ(label->text(), QString::fromUtf8(l.text));
        ASSERT_NE(label->buddy(), nullptr);
        EXPECT_EQ(label->buddy()->objectName(), QLatin1String(l.buddy));
    }
    EXPECT_EQ(child<QLabel>(dlg, "admin_pass_lb")->text(), QStringLiteral("Admin pass"));
    EXPECT_EQ(has_pass(dlg)->title(), QStringLiteral("Password"));
    EXPECT_TRUE(has_pass(dlg)->isCheckable());
    EXPECT_FALSE(has_pass(dlg)->isChecked());
    auto* browse = child<QPushButton>(dlg, "browse");
    EXPECT_EQ(browse->text(), QStringLiteral("..."));
    EXPECT_EQ(browse->minimumWidth(), 25);
    EXPECT_EQ(browse->maximumWidth(), 25);
    EXPECT_EQ(child<QPushButton>(dlg, "ok")->text(), QStringLiteral("OK"));
    EXPECT_TRUE(child<QPushButton>(dlg, "ok")->isDefault());
    EXPECT_EQ(child<QPushButton>(dlg, "cancel")->text(), QStringLiteral("Cancel"));
    EXPECT_TRUE(edit(dlg, "dir")->isEnabled());
    EXPECT_FALSE(edit(dlg, "dir")->isReadOnly());
    // Passwords never show on the screen.
    EXPECT_EQ(edit(dlg, "pass")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(edit(dlg, "admin_pass")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(child<QSpinBox>(dlg, "serial")->minimum(), 1);
    EXPECT_EQ(child<QSpinBox>(dlg, "serial")->maximum(), 99999);

    // Nine rows: the processor plus eight panels, whether or not a panel is on the bus.
    ASSERT_EQ(modules(dlg)->count(), 9);
    EXPECT_EQ(modules(dlg)->itemText(0), QStringLiteral("Processor"));
    for (int i = 1; i <= 8; ++i)
        EXPECT_EQ(modules(dlg)->itemText(i), QStringLiteral("Panel %1").arg(i));

    // Unlike the all-devices dialog, the tab chain here starts at the module combo and the serial
    // spin box.
    const char* const order[] = {"modules", "serial", "dir", "browse", "ok", "cancel"};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
        SCOPED_TRACE(order[i]);
        QWidget* w = child<QWidget>(dlg, order[i]);
        ASSERT_NE(next_tab_stop(w), nullptr);
        EXPECT_EQ(next_tab_stop(w)->objectName(), QLatin1String(order[i + 1]));
    }

    // The directory field completes folders only.
    QCompleter* completer = edit(dlg, "dir")->completer();
    ASSERT_NE(completer, nullptr);
    auto* fs = qobject_cast<QFileSystemModel*>(completer->model());
    ASSERT_NE(fs, nullptr);
    EXPECT_EQ(fs->filter(), QDir::Filters(QDir::AllDirs));
}

TEST_F(export_usb_dlg_test, panel_rows_follow_the_module_list_and_the_start_row)
{
    place_panels({0, 3});
    // A row that cannot be chosen has its item flags cleared to Qt::NoItemFlags in the combo's
    // standard item model.
    const auto row_enabled = [](export_usb_dlg& dlg, int row) {
        auto* model = qobject_cast<QStandardItemModel*>(modules(dlg)->model());
        return model->item(row)->flags() != Qt::NoItemFlags;
    };
    {
        export_usb_dlg dlg(nullptr, root.get(), &root->cpu, QString());
        // Positions 0 and 3 are on the bus, so only rows 0 (processor), 1 and 4 are enabled.
        const bool expected[] = {true, true, false, false, true, false, false, false, false};
        for (int row = 0; row < 9; ++row)
            EXPECT_EQ(row_enabled(dlg, row), expected[row]) << row;
    }

    const struct {
        module_unit* current;
        int row;
    } cases[] = {
        {&root->cpu, 0},
        {&root->panels[0], 1},
        {&root->panels[3], 4},
        // Not on the bus: never offered at the start.
        {&root->panels[2], 0},
        {nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        export_usb_dlg dlg(nullptr, root.get(), c.current, QString());
        EXPECT_EQ(modules(dlg)->currentIndex(), c.row);
        // module() maps row 0 to the processor and row r to panel r - 1.
        EXPECT_EQ(dlg.module(), c.row == 0 ? static_cast<module_unit*>(&root->cpu) : &root->panels[static_cast<std::size_t>(c.row - 1)]);
    }

    // The keyboard walks over the rows that cannot be chosen.
    export_usb_dlg dlg(nullptr, root.get(), &root->cpu, QString());
    QTest::keyClick(modules(dlg), Qt::Key_Down);
    EXPECT_EQ(modules(dlg)->currentIndex(), 1);
    QTest::keyClick(modules(dlg), Qt::Key_Down);
    // From row 1, Down skips disabled rows 2 and 3 and lands on row 4, panel position 3.
    EXPECT_EQ(modules(dlg)->currentIndex(), 4);
    EXPECT_EQ(dlg.module(), &root->panels[3]);
}

TEST_F(export_usb_dlg_test, password_lengths_and_validators_per_device)
{
    place_panels({0, 1, 2, 3});
    set_panel(0, device_code::panel_1553, 'L');
    set_panel(1, device_code::panel_1601, 'M');
    set_panel(2, device_code::panel_1601, 'P');
    set_panel(3, device_code::panel_1585, 'L');

    const struct {
        int row;
        int length;
        bool digits;
    } cases[] = {{0, 8, false}, {1, 8, true}, {2, 8, true}, {3, 16, false}, {4, 8, true}};
    export_usb_dlg dlg(nullptr, root.get(), &root->cpu, QString());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        // One dialog is reused, so the length and validator must follow each change of row.
        choose_row(dlg, c.row);
        for (const char* name : {"pass", "admin_pass"}) {
            SCOPED_TRACE(name);
            QLineEdit* e = edit(dlg, name);
            EXPECT_EQ(e->maxLength(), c.length);
            const auto* v = qobject_cast<const QIntValidator*>(e->validator());
            if (!c.digits) {
                EXPECT_EQ(e->validator(), nullptr);
                continue;
            }
            ASSERT_NE(v, nullptr);
            EXPECT_EQ(v->bottom(), 0);
            EXPECT_EQ(v->top(), 99999999);
        }
    }

    // Typing into an 8-character panel's field: digits only, at most eight.
    choose_row(dlg, 1);
    click_box(has_pass(dlg));
    ASSERT_TRUE(edit(dlg, "pass")->isEnabled());
    const struct {
        const char* typed;
        const char* kept;
    } typing[] = {{"12a4", "124"}, {"+5", "5"}, {"-7", "7"}, {"1,234", "1234"}, {"1 2", "12"}, {"123456789", "12345678"}, {"007", "007"}};
    for (const auto& t : typing) {
        SCOPED_TRACE(t.typed);
        edit(dlg, "pass")->clear();
        QTest::keyClicks(edit(dlg, "pass"), QString::fromLatin1(t.typed));
        EXPECT_EQ(edit(dlg, "pass")->text(), QString::fromLatin1(t.kept));
    }

    // A 16-character panel takes any characters; going back to 8 cuts the longer text.
    choose_row(dlg, 3);
    edit(dlg, "pass")->clear();
    QTest::keyClicks(edit(dlg, "pass"), QStringLiteral("abcdefghij+-1234"));
    EXPECT_EQ(edit(dlg, "pass")->text(), QStringLiteral("abcdefghij+-1234"));
    edit(dlg, "admin_pass")->setText(QStringLiteral("0123456789"));
    // Moving to an 8-character row cuts both fields to their first eight characters, letters
    // included: "abcdefghij+-1234" becomes "abcdefgh".
    choose_row(dlg, 2);
    EXPECT_EQ(edit(dlg, "pass")->text(), QStringLiteral("abcdefgh"));
    EXPECT_EQ(edit(dlg, "admin_pass")->text(), QStringLiteral("01234567"));
    choose_row(dlg, 0);
    // The processor row removes the digits validator again.
    EXPECT_EQ(edit(dlg, "pass")->validator(), nullptr);
}

TEST_F(export_usb_dlg_test, password_box_per_device_and_firmware)
{
    place_panels({0, 1});
    set_panel(0, device_code::panel_1601, 'F');
    set_panel(1, device_code::panel_1601, 'G');

    struct expectation {
        bool box_enabled;
        const char* label;
        bool admin_shown;
        bool pass_enabled;
        bool admin_enabled;
    };
    // check compares the Password box, both labels and both fields against one expectation.
    const auto check = [](export_usb_dlg& dlg, const expectation& e) {
        EXPECT_EQ(has_pass(dlg)->isEnabled(), e.box_enabled);
        EXPECT_EQ(child<QLabel>(dlg, "pass_lb")->text(), QString::fromLatin1(e.label));
        EXPECT_EQ(child<QLabel>(dlg, "admin_pass_lb")->isVisibleTo(&dlg), e.admin_shown);
        EXPECT_EQ(edit(dlg, "admin_pass")->isVisibleTo(&dlg), e.admin_shown);
        EXPECT_EQ(child<QLabel>(dlg, "pass_lb")->isEnabled(), e.pass_enabled);
        EXPECT_EQ(edit(dlg, "pass")->isEnabled(), e.pass_enabled);
        EXPECT_EQ(child<QLabel>(dlg, "admin_pass_lb")->isEnabled(), e.admin_enabled);
        EXPECT_EQ(edit(dlg, "admin_pass")->isEnabled(), e.admin_enabled);
    };

    // Processors with 'P' or 'S' have a write password and hide the admin row; 'O' disables the
    // box. Panel F enables only the user field when ticked, while panel G enables both.
    const struct {
        const char* name;
        char cpu_letter;
        module_unit* current;
        expectation unchecked;
        expectation checked;
    } cases[] = {
        {"processor P", 'P', &root->cpu, {true, "Write Password", false, false, false},
         {true, "Write Password", false, true, false}},
        {"processor S", 'S', &root->cpu, {true, "Write Password", false, false, false},
         {true, "Write Password", false, true, false}},
        {"processor O", 'O', &root->cpu, {false, "Pass", true, false, false}, {false, "Pass", true, false, false}},
        {"panel F", 'S', &root->panels[0], {true, "Pass", true, false, false}, {true, "Pass", true, true, false}},
        {"panel G", 'S', &root->panels[1], {true, "Pass", true, false, false}, {true, "Pass", true, true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The processor's letter is set before each dialog is built; the panel cases leave it at
        // 'S'.
        root->cpu.ver.modpo = static_cast<std::uint8_t>(c.cpu_letter);
        export_usb_dlg dlg(nullptr, root.get(), c.current, QString());
        check(dlg, c.unchecked);
        click_box(has_pass(dlg));
        check(dlg, c.checked);
        // Unticking returns each case to its unticked state.
        click_box(has_pass(dlg));
        check(dlg, c.unchecked);
    }

    // Going from a panel to a processor with a write password hides the admin row; back, it
    // shows again with the panel's label.
    root->cpu.ver.modpo = 'S';
    export_usb_dlg dlg(nullptr, root.get(), &root->panels[1], QString());
    // The tick stays when the row changes, so the enabled fields follow the new device.
    click_box(has_pass(dlg));
    choose_row(dlg, 0);
    check(dlg, {true, "Write Password", false, true, false});
    choose_row(dlg, 2);
    check(dlg, {true, "Pass", true, true, true});
}

TEST_F(export_usb_dlg_test, passwords_leave_only_from_an_enabled_ticked_box)
{
    place_panels({0, 1});
    set_panel(0, device_code::panel_1601, 'F');
    set_panel(1, device_code::panel_1601, 'R');
    const QString user = QStringLiteral("12345");
    const QString admin = QStringLiteral("777");

    const auto fill = [&](export_usb_dlg& dlg) {
        edit(dlg, "pass")->setText(user);
        edit(dlg, "admin_pass")->setText(admin);
    };

    {
        SCOPED_TRACE("processor with a write password");
        root->cpu.ver.modpo = 'S';
        export_usb_dlg dlg(nullptr, root.get(), &root->cpu, QString());
        fill(dlg);
        // With the box unticked, nothing is handed on for either question, even with text in both
        // fields.
        EXPECT_FALSE(dlg.passwords(false));
        EXPECT_FALSE(dlg.passwords(true));
        click_box(has_pass(dlg));
        // The processor's single password comes from the "pass" field; the admin text is not used.
        const password_field expected = field_of(root->cpu.ver, user);
        ASSERT_TRUE(dlg.passwords(false));
        EXPECT_TRUE(*dlg.passwords(false) == expected);
        // One password: the same for both questions.
        ASSERT_TRUE(dlg.passwords(true));
        EXPECT_TRUE(*dlg.passwords(true) == expected);
    }
    {
        SCOPED_TRACE("processor without one");
        root->cpu.ver.modpo = 'M';
        export_usb_dlg dlg(nullptr, root.get(), &root->cpu, QString());
        fill(dlg);
        // Even a tick the user could not have set changes nothing.
        has_pass(dlg)->setChecked(true);
        EXPECT_FALSE(dlg.passwords(false));
        EXPECT_FALSE(dlg.passwords(true));
    }
    for (int position : {0, 1}) {
        SCOPED_TRACE(position);
        const panel& p = root->panels[static_cast<std::size_t>(position)];
        export_usb_dlg dlg(nullptr, root.get(), &root->panels[static_cast<std::size_t>(position)], QString());
        fill(dlg);
        EXPECT_FALSE(dlg.passwords(false));
        EXPECT_FALSE(dlg.passwords(true));
        click_box(has_pass(dlg));
        ASSERT_TRUE(dlg.passwords(false));
        ASSERT_TRUE(dlg.passwords(true));
        EXPECT_TRUE(*dlg.passwords(false) == field_of(p.ver, user));
        // Also when the admin field is greyed out below letter 'G'.
        EXPECT_TRUE(*dlg.passwords(true) == field_of(p.ver, admin));
        // For panels, the user and admin answers come from their own fields, so they differ.
        EXPECT_FALSE(*dlg.passwords(false) == *dlg.passwords(true));
    }
    {
        SCOPED_TRACE("empty fields");
        export_usb_dlg dlg(nullptr, root.get(), &root->panels[1], QString());
        click_box(has_pass(dlg));
        ASSERT_TRUE(dlg.passwords(false));
        // A ticked box with empty fields still yields a password, built from the empty text.
        EXPECT_TRUE(*dlg.passwords(false) == field_of(root->panels[1].ver, QString()));
    }
}

TEST_F(export_usb_dlg_test, folder_and_serial_as_typed)
{
    place_panels({0});
    const struct {
        std::uint32_t stored;
        int shown;
    } serials[] = {{0, 1}, {1, 1}, {4321, 4321}, {99999, 99999}, {100000, 99999}, {0xFFFFFFFFu, 99999}};
    for (const auto& s : serials) {
        SCOPED_TRACE(s.stored);
        root->cpu.serial = s.stored;
        root->panels[0].serial = s.stored;
        // The folder, with its spaces and backslash, comes back from directory() exactly as given.
        export_usb_dlg dlg(nullptr, root.get(), &root->cpu, QStringLiteral(" /media/usb\\x/ "));
        EXPECT_EQ(child<QSpinBox>(dlg, "serial")->value(), s.shown);
        EXPECT_EQ(dlg.directory().serial, static_cast<std::uint32_t>(s.shown));
        // Row 1 is panel position 0, which has the same stored serial here, so the shown value
        // does not change.
        choose_row(dlg, 1);
        EXPECT_EQ(dlg.directory().serial, static_cast<std::uint32_t>(s.shown));
        EXPECT_TRUE(dlg.directory().dir == u" /media/usb\\x/ ");
    }

    root->cpu.serial = 7;
    root->panels[0].serial = 12;
    export_usb_dlg dlg(nullptr, root.get(), &root->cpu, QString());
    EXPECT_TRUE(dlg.directory().dir.empty());
    auto* serial = child<QSpinBox>(dlg, "serial");
    // The typed 54321 is lost once the row changes. Each row shows its own device's stored serial.
    serial->setValue(54321);
    choose_row(dlg, 1);
    // Each device shows its own serial number.
    EXPECT_EQ(serial->value(), 12);
    choose_row(dlg, 0);
    EXPECT_EQ(serial->value(), 7);
    // The model is not changed by the dialog.
    EXPECT_EQ(root->cpu.serial, 7u);
}

TEST_F(export_usb_dlg_test, browse_asks_for_a_folder_and_keeps_the_text_when_cancelled)
{
    test::scripted_prompt prompt;
    export_usb_dlg dlg(nullptr, root.get(), &root->cpu, QStringLiteral("typed"));
    // An empty answer stands for a cancelled chooser, so the typed text is kept.
    prompt.answer_directory(QString());
    QTest::mouseClick(child<QPushButton>(dlg, "browse"), Qt::LeftButton);
    EXPECT_EQ(edit(dlg, "dir")->text(), QStringLiteral("typed"));
    prompt.answer_directory(QStringLiteral("/media/usb stick"));
    QTest::mouseClick(child<QPushButton>(dlg, "browse"), Qt::LeftButton);
    EXPECT_EQ(edit(dlg, "dir")->text(), QStringLiteral("/media/usb stick"));
    ASSERT_EQ(prompt.asked().size(), 2u);
    EXPECT_EQ(prompt.asked()[0], "existing_directory: Select a directory");
}

TEST_F(export_usb_dlg_test, run_reads_the_choice_only_when_accepted)
{
    // Only position 2 is on the bus. One Down from the processor row skips rows 1 and 2 and lands
    // on row 3, i.e. panels[2].
    place_panels({2});
    set_panel(2, device_code::panel_1601, 'R');
    // The spin box shows 321 once row 3 is chosen, so dest.serial reads 321.
    root->panels[2].serial = 321;
    dialog_test::dialog_script script([](QDialog& d) {
        QTest::keyClick(modules(d), Qt::Key_Down);
        click_box(has_pass(d));
        edit(d, "pass")->setText(QStringLiteral("user"));
        edit(d, "admin_pass")->setText(QStringLiteral("admin"));
        edit(d, "dir")->setText(QStringLiteral("/media/x"));
        QTest::mouseClick(child<QPushButton>(d, "ok"), Qt::LeftButton);
        return d.result();
    });
    const std::optional<usb_export_choice> choice = run_export_usb_dlg(nullptr, root.get(), &root->cpu, QString());
    ASSERT_TRUE(choice);
    // script.titles lists the title of each dialog the script drove: exactly one here.
    EXPECT_EQ(script.titles, std::vector<std::string>{"Export configuration to USB"});
    EXPECT_EQ(choice->module, &root->panels[2]);
    EXPECT_EQ(choice->dest.serial, 321u);
    EXPECT_TRUE(choice->dest.dir == u"/media/x");
    ASSERT_TRUE(choice->pass);
    ASSERT_TRUE(choice->admin_pass);
    EXPECT_TRUE(*choice->pass == field_of(root->panels[2].ver, QStringLiteral("user")));
    EXPECT_TRUE(*choice->admin_pass == field_of(root->panels[2].ver, QStringLiteral("admin")));

    // An empty button name means closing with Escape instead of a click.
    for (const char* button : {"cancel", ""}) {
        SCOPED_TRACE(button);
        dialog_test::dialog_script cancel([button](QDialog& d) {
            // The dialog is shown so that the Escape key reaches it.
            d.show();
            if (*button)
                QTest::mouseClick(child<QPushButton>(d, button), Qt::LeftButton);
            else
                QTest::keyClick(&d, Qt::Key_Escape);
            return d.result();
        });
        // A rejected dialog gives no choice at all.
        EXPECT_FALSE(run_export_usb_dlg(nullptr, root.get(), &root->cpu, QString()));
    }
}

} // namespace
