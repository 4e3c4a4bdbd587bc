// The all-devices USB export dialog: its form, the rows the module list shows, the password
// limits and Password boxes per row, the targets in module-list order with the passwords of
// ticked boxes only, and the ticks and geometry kept through every way of closing it.
#include "gui/dialogs/export_usb_all_dlg.h"

#include "gui/framework/user_input.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/devices/modules.h"
#include "zelta7/panels/panel.h"
#include "zelta7/zelta7.h"

#include "device_dialog_support.h"
#include "support/gui_scripted_prompt.h"
#include "support/temp_registry.h"

#include <gtest/gtest.h>

#include <QCompleter>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QSpinBox>
#include <QTest>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using dialog_test::device_version;

// Each test gets a fresh zelta7 root, and its dialogs are built on root.get(). The fixture clears
// the dialog's settings group on both sides of each test. Without that, ticks or geometry saved by
// one test would change the defaults that the next one checks.
class export_usb_all_dlg_test : public test::temp_registry {
protected:
    std::unique_ptr<zelta7> root = std::make_unique<zelta7>();

    void SetUp() override
    {
        test::temp_registry::SetUp();
        // This runs after the base SetUp, so the removal lands in the temporary registry. The
        // default size and the unticked rows in the first test depend on that group being empty.
        QSettings(QStringLiteral("zcfg7"), QString()).remove(QStringLiteral("export_usb_all_dlg"));
    }
    void TearDown() override
    {
        // This drops any dialog runner that a dialog_script left installed, before the base
        // teardown runs.
        install_dialog_runner(nullptr);
        QSettings(QStringLiteral("zcfg7"), QString()).remove(QStringLiteral("export_usb_all_dlg"));
        test::temp_registry::TearDown();
    }

    // A module of that type at that bus address, appended to the module list.
    void add_module(std::uint32_t address, std::uint32_t type = device_code::panel_1553)
    {
        // make_module returns the new module by reference, so only its address is set here. Calls
        // append in order, and targets() later follows that order.
        root->modules.make_module(type, false).address = address;
    }
    void set_panel(int position, std::uint32_t code, char letter)
    {
        // The position is 0-based while the widget names are 1-based: position 0 is the widget row
        // "panel_1".
        root->panels[static_cast<std::size_t>(position)].set_version(device_version(code, letter));
    }

    template <class W>
    static W* child(QWidget& dlg, const QString& name)
    {
        // EXPECT_NE rather than ASSERT, so a missing widget is reported with its object name and
        // the test goes on.
        W* w = dlg.findChild<W*>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    // The widgets of panel row n (1 to 8) by their pattern, and the processor's by name.
    template <class W>
    static W* row(QWidget& dlg, const char* pattern, int n)
    {
        // The pattern's %1 takes the row number, e.g. ("panel_pass_%1", 3) gives "panel_pass_3".
        return child<W>(dlg, QString::fromLatin1(pattern).arg(n));
    }
    // group is the row's own checkable box "panel_n"; box is the Password box nested in it,
    // "panel_has_pass_n".
    static QGroupBox* group(QWidget& dlg, int n) { return row<QGroupBox>(dlg, "panel_%1", n); }
    static QGroupBox* box(QWidget& dlg, int n) { return row<QGroupBox>(dlg, "panel_has_pass_%1", n); }
    static QGroupBox* proc(QWidget& dlg) { return child<QGroupBox>(dlg, QStringLiteral("proc")); }
    static QGroupBox* proc_box(QWidget& dlg) { return child<QGroupBox>(dlg, QStringLiteral("proc_has_pass")); }
    static QLineEdit* edit(QWidget& dlg, const char* name) { return child<QLineEdit>(dlg, QLatin1String(name)); }

    // The user ticks or unticks a box with the keyboard.
    static void click_box(QGroupBox* b) { QTest::keyClick(b, Qt::Key_Space); }

    // This builds the expected password the same way the dialog does, through password_from_edit
    // on a line edit. Comparisons then need no knowledge of how password_field encodes its text.
    static password_field field_of(const version& ver, const QString& text)
    {
        QLineEdit e;
        e.setText(text);
        return password_from_edit(ver, e);
    }

    // Every key under the dialog's group is read into a sorted map, so the test can count the keys
    // and look each one up by name.
    static std::map<std::string, QVariant> stored()
    {
        std::map<std::string, QVariant> out;
        QSettings s(QStringLiteral("zcfg7"), QString());
        s.beginGroup(QStringLiteral("export_usb_all_dlg"));
        for (const QString& key : s.childKeys())
            out[key.toStdString()] = s.value(key);
        return out;
    }

    // This walks the focus chain from w and skips widgets without Tab focus or with a focus proxy.
    // It returns null if the chain comes back to w without finding a stop.
    static QWidget* next_tab_stop(QWidget* w)
    {
        for (QWidget* n = w->nextInFocusChain(); n != w; n = n->nextInFocusChain())
            if ((n->focusPolicy() & Qt::TabFocus) && n->focusProxy() == nullptr)
                return n;
        return nullptr;
    }
};

// The dialog is built with no stored settings and no modules on the bus.
TEST_F(export_usb_all_dlg_test, form_names_texts_sizes_and_defaults)
{
    export_usb_all_dlg dlg(nullptr, root.get(), QStringLiteral("/media/usb"));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Export configuration to USB"));
    // Without stored settings: the form's size, resizable.
    EXPECT_EQ(dlg.size(), QSize(644, 402));
    // The minimum and maximum sizes differ, so the window can be resized.
    EXPECT_NE(dlg.minimumSize(), dlg.maximumSize());
    EXPECT_TRUE(dlg.isModal());
    EXPECT_FALSE(dlg.windowFlags() & Qt::WindowContextHelpButtonHint);
    EXPECT_TRUE(dlg.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(dlg.windowFlags() & Qt::WindowSystemMenuHint);

    EXPECT_EQ(child<QLabel>(dlg, QStringLiteral("label"))->text(), QStringLiteral("&Directory"));
    EXPECT_EQ(child<QLabel>(dlg, QStringLiteral("label"))->buddy(), edit(dlg, "dir"));
    EXPECT_EQ(edit(dlg, "dir")->text(), QStringLiteral("/media/usb"));
    auto* browse = child<QPushButton>(dlg, QStringLiteral("browse"));
    EXPECT_EQ(browse->text(), QStringLiteral("..."));
    EXPECT_EQ(browse->minimumWidth(), 25);
    EXPECT_EQ(browse->maximumWidth(), 25);
    EXPECT_TRUE(child<QScrollArea>(dlg, QStringLiteral("scrollArea"))->widgetResizable());
    EXPECT_EQ(child<QPushButton>(dlg, QStringLiteral("ok"))->text(), QStringLiteral("OK"));
    EXPECT_TRUE(child<QPushButton>(dlg, QStringLiteral("ok"))->isDefault());
    EXPECT_EQ(child<QPushButton>(dlg, QStringLiteral("cancel"))->text(), QStringLiteral("Cancel"));
    QCompleter* completer = edit(dlg, "dir")->completer();
    ASSERT_NE(completer, nullptr);
    ASSERT_NE(qobject_cast<QFileSystemModel*>(completer->model()), nullptr);
    // The completer's file system model lists directories only, so typing in the directory field
    // offers folders and no files.
    EXPECT_EQ(qobject_cast<QFileSystemModel*>(completer->model())->filter(), QDir::Filters(QDir::AllDirs));

    // The processor row.
    EXPECT_EQ(proc(dlg)->title(), QStringLiteral("Processor"));
    EXPECT_TRUE(proc(dlg)->isCheckable());
    // The processor row starts ticked, while its Password box starts unticked.
    EXPECT_TRUE(proc(dlg)->isChecked());
    EXPECT_EQ(child<QLabel>(dlg, QStringLiteral("label_2"))->text(), QStringLiteral("&Serial number"));
    EXPECT_EQ(child<QLabel>(dlg, QStringLiteral("label_2"))->buddy(), child<QSpinBox>(dlg, QStringLiteral("proc_serial")));
    EXPECT_EQ(child<QSpinBox>(dlg, QStringLiteral("proc_serial"))->minimum(), 1);
    EXPECT_EQ(child<QSpinBox>(dlg, QStringLiteral("proc_serial"))->maximum(), 99999);
    EXPECT_EQ(proc_box(dlg)->title(), QStringLiteral("Password"));
    EXPECT_TRUE(proc_box(dlg)->isCheckable());
    EXPECT_FALSE(proc_box(dlg)->isChecked());
    EXPECT_EQ(child<QLabel>(dlg, QStringLiteral("proc_admin_pass_lb"))->text(), QStringLiteral("Admin pass"));
    for (const char* name : {"proc_pass", "proc_admin_pass"}) {
        EXPECT_EQ(edit(dlg, name)->echoMode(), QLineEdit::Password) << name;
        EXPECT_EQ(edit(dlg, name)->maxLength(), 8) << name;
        // Processor passwords are cut at 8 characters and carry no validator, so any characters
        // can be typed.
        EXPECT_EQ(edit(dlg, name)->validator(), nullptr) << name;
    }

    // The panel rows: all there, none shown or ticked without panel modules.
    for (int n = 1; n <= 8; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(group(dlg, n)->title(), QStringLiteral("Panel%1").arg(n));
        EXPECT_TRUE(group(dlg, n)->isCheckable());
        EXPECT_FALSE(group(dlg, n)->isChecked());
        // isVisibleTo(&dlg) is used because the dialog is never shown; it checks visibility
        // relative to the dialog, not on screen.
        EXPECT_FALSE(group(dlg, n)->isVisibleTo(&dlg));
        // Serial labels are numbered n + 2 because "label" and "label_2" already belong to the
        // directory and the processor: panel 1 uses "label_3".
        auto* serial_label = row<QLabel>(dlg, "label_%1", n + 2);
        EXPECT_EQ(serial_label->text(), QStringLiteral("&Serial number"));
        EXPECT_EQ(serial_label->buddy(), row<QSpinBox>(dlg, "panel_serial_%1", n));
        EXPECT_EQ(row<QSpinBox>(dlg, "panel_serial_%1", n)->maximum(), 99999);
        EXPECT_EQ(row<QSpinBox>(dlg, "panel_serial_%1", n)->minimum(), 1);
        EXPECT_EQ(box(dlg, n)->title(), QStringLiteral("Password"));
        EXPECT_TRUE(box(dlg, n)->isCheckable());
        EXPECT_FALSE(box(dlg, n)->isChecked());
        EXPECT_EQ(row<QLabel>(dlg, "panel_pass_lb_%1", n)->text(), QStringLiteral("UPass"));
        EXPECT_EQ(row<QLabel>(dlg, "panel_admin_pass_lb_%1", n)->text(), QStringLiteral("Admin pass"));
        EXPECT_EQ(row<QLineEdit>(dlg, "panel_pass_%1", n)->echoMode(), QLineEdit::Password);
        EXPECT_EQ(row<QLineEdit>(dlg, "panel_admin_pass_%1", n)->echoMode(), QLineEdit::Password);
    }

    const char* const order[] = {"dir", "browse", "ok", "cancel"};
    // The condition i + 1 < 4 pairs each of the four names with the one after it, giving three
    // checks.
    for (std::size_t i = 0; i + 1 < 4; ++i) {
        SCOPED_TRACE(order[i]);
        QWidget* w = child<QWidget>(dlg, QLatin1String(order[i]));
        ASSERT_NE(next_tab_stop(w), nullptr);
        EXPECT_EQ(next_tab_stop(w)->objectName(), QLatin1String(order[i + 1]));
    }
}

TEST_F(export_usb_all_dlg_test, rows_shown_for_the_panel_modules_only)
{
    add_module(44);
    add_module(41, device_code::panel_1601);
    // Not a panel module at a panel's address, and a panel module outside the panels' range.
    add_module(45, 273);
    add_module(49);
    add_module(40);
    export_usb_all_dlg dlg(nullptr, root.get(), QString());
    // A panel module at address 40 + n shows row n. Address 44 shows row 4 and the panel_1601
    // module at 41 shows row 1, whatever the panel type.
    const bool shown[] = {true, false, false, true, false, false, false, false};
    for (int n = 1; n <= 8; ++n)
        EXPECT_EQ(group(dlg, n)->isVisibleTo(&dlg), shown[n - 1]) << n;
}

TEST_F(export_usb_all_dlg_test, lengths_validators_and_serials_per_row)
{
    // The password rules come from each panel's version record. In the rows table, 1553 L, 1585 L,
    // 1601 M and 1585 N take 8 digits, while 1601 N, R and P take 16 free characters.
    set_panel(0, device_code::panel_1553, 'L');
    set_panel(1, device_code::panel_1585, 'L');
    set_panel(2, device_code::panel_1601, 'M');
    set_panel(3, device_code::panel_1601, 'N');
    set_panel(4, device_code::panel_1601, 'R');
    set_panel(5, device_code::panel_1601, 'P');
    set_panel(6, device_code::panel_1585, 'N');
    // A stored serial of 0 is below the spin box minimum, so it shows as 1.
    root->cpu.serial = 0;
    // These values cover the edges: 0 shows as 1, 99999 stays, and 100000 is clamped to 99999.
    const std::uint32_t serials[] = {5, 0, 99999, 100000, 1, 2, 3, 4};
    for (std::size_t i = 0; i < 8; ++i)
        root->panels[i].serial = serials[i];
    const struct {
        int length;
        bool digits;
    } rows[] = {{8, true}, {8, true}, {8, true}, {16, false}, {16, false}, {16, false}, {8, true}, {8, true}};
    // Panel 8 keeps the default 1553 record.
    export_usb_all_dlg dlg(nullptr, root.get(), QString());
    EXPECT_EQ(child<QSpinBox>(dlg, QStringLiteral("proc_serial"))->value(), 1);
    for (int n = 1; n <= 8; ++n) {
        SCOPED_TRACE(n);
        // The shown value is the stored serial clamped to 1..99999, e.g. 100000 gives 99999.
        const int shown = static_cast<int>(std::min<std::uint32_t>(std::max<std::uint32_t>(serials[n - 1], 1), 99999));
        EXPECT_EQ(row<QSpinBox>(dlg, "panel_serial_%1", n)->value(), shown);
        for (const char* pattern : {"panel_pass_%1", "panel_admin_pass_%1"}) {
            QLineEdit* e = row<QLineEdit>(dlg, pattern, n);
            EXPECT_EQ(e->maxLength(), rows[n - 1].length) << pattern;
            // qobject_cast gives null both when there is no validator and when it is of another
            // type. The digits branch therefore asserts non-null before reading its range.
            const auto* v = qobject_cast<const QIntValidator*>(e->validator());
            if (rows[n - 1].digits) {
                ASSERT_NE(v, nullptr) << pattern;
                EXPECT_EQ(v->bottom(), 0);
                // A range of 0 to 99999999 allows at most eight digits.
                EXPECT_EQ(v->top(), 99999999);
            } else {
                EXPECT_EQ(e->validator(), nullptr) << pattern;
            }
        }
    }

    // Digits only in an 8-character panel's field.
    add_module(41);
    export_usb_all_dlg typed(nullptr, root.get(), QString());
    click_box(group(typed, 1));
    click_box(box(typed, 1));
    QLineEdit* pass = row<QLineEdit>(typed, "panel_pass_%1", 1);
    ASSERT_TRUE(pass->isEnabled());
    // The validator rejects '+', 'a', ',' and the space. Of the digits 1234567890, maxLength keeps
    // only the first eight, giving 12345678.
    QTest::keyClicks(pass, QStringLiteral("+1a2,3 4567890"));
    EXPECT_EQ(pass->text(), QStringLiteral("12345678"));
}

TEST_F(export_usb_all_dlg_test, password_boxes_per_device_and_firmware)
{
    for (int a = 41; a <= 42; ++a)
        add_module(static_cast<std::uint32_t>(a));
    // Panel 1 runs firmware letter F and panel 2 letter G; further down, only G enables the admin
    // field.
    set_panel(0, device_code::panel_1601, 'F');
    set_panel(1, device_code::panel_1601, 'G');

    for (char letter : {'O', 'P'}) {
        SCOPED_TRACE(letter);
        // The processor's letter is set before each dialog is built. Here 'P' has a write password
        // and 'O' has none.
        root->cpu.ver.modpo = static_cast<std::uint8_t>(letter);
        const bool write_password = letter == 'P';
        export_usb_all_dlg dlg(nullptr, root.get(), QString());
        // With a write password the box can be ticked, the label reads "Write Password" and the
        // admin row is hidden. Without one the box stays disabled and the admin row shows.
        EXPECT_EQ(proc_box(dlg)->isEnabled(), write_password);
        EXPECT_EQ(child<QLabel>(dlg, QStringLiteral("proc_pass_lb"))->text(),
                  write_password ? QStringLiteral("Write Password") : QStringLiteral("Pass"));
        EXPECT_EQ(edit(dlg, "proc_admin_pass")->isVisibleTo(&dlg), !write_password);
        EXPECT_EQ(child<QLabel>(dlg, QStringLiteral("proc_admin_pass_lb"))->isVisibleTo(&dlg), !write_password);
        EXPECT_FALSE(edit(dlg, "proc_pass")->isEnabled());
        click_box(proc_box(dlg));
        // Ticking only enables the password field when the processor has a write password. The
        // admin field stays disabled either way.
        EXPECT_EQ(edit(dlg, "proc_pass")->isEnabled(), write_password);
        EXPECT_EQ(child<QLabel>(dlg, QStringLiteral("proc_pass_lb"))->isEnabled(), write_password);
        EXPECT_FALSE(edit(dlg, "proc_admin_pass")->isEnabled());
        // An unticked row is greyed out whole; ticking it brings the rules back.
        click_box(proc(dlg));
        EXPECT_FALSE(proc_box(dlg)->isEnabled());
        EXPECT_FALSE(edit(dlg, "proc_pass")->isEnabled());
        click_box(proc(dlg));
        EXPECT_EQ(proc_box(dlg)->isEnabled(), write_password);
        EXPECT_EQ(edit(dlg, "proc_pass")->isEnabled(), write_password);
    }

    // With the processor's letter left at 'P', the panel rows are checked one after the other in
    // the same dialog.
    export_usb_all_dlg dlg(nullptr, root.get(), QString());
    for (int n : {1, 2}) {
        SCOPED_TRACE(n);
        const bool admin_letter = n == 2;
        QLineEdit* pass = row<QLineEdit>(dlg, "panel_pass_%1", n);
        QLineEdit* admin = row<QLineEdit>(dlg, "panel_admin_pass_%1", n);
        // The Password box stays disabled until its row is ticked.
        EXPECT_FALSE(box(dlg, n)->isEnabled());
        click_box(group(dlg, n));
        EXPECT_TRUE(box(dlg, n)->isEnabled());
        EXPECT_FALSE(pass->isEnabled());
        EXPECT_FALSE(admin->isEnabled());
        click_box(box(dlg, n));
        EXPECT_TRUE(pass->isEnabled());
        EXPECT_TRUE(row<QLabel>(dlg, "panel_pass_lb_%1", n)->isEnabled());
        // Once the box is ticked, the admin field and its label are enabled only for the letter-G
        // panel.
        EXPECT_EQ(admin->isEnabled(), admin_letter);
        EXPECT_EQ(row<QLabel>(dlg, "panel_admin_pass_lb_%1", n)->isEnabled(), admin_letter);
        EXPECT_EQ(row<QLabel>(dlg, "panel_pass_lb_%1", n)->text(), QStringLiteral("UPass"));
        click_box(box(dlg, n));
        EXPECT_FALSE(pass->isEnabled());
        EXPECT_FALSE(admin->isEnabled());
    }
}

TEST_F(export_usb_all_dlg_test, targets_in_module_order_with_passwords_of_ticked_boxes)
{
    // Panel 4's module comes before panel 1's; panel 3's is not on the bus.
    add_module(44, device_code::panel_1601);
    add_module(41);
    add_module(42, device_code::panel_1601);
    set_panel(0, device_code::panel_1553, 'L');
    set_panel(1, device_code::panel_1601, 'F');
    set_panel(3, device_code::panel_1601, 'R');
    // With 'S' the processor has a write password, so its ticked box can yield one.
    root->cpu.ver.modpo = 'S';
    {
        // Saved as ticked: the panel without a module stays hidden and yields nothing.
        QSettings s(QStringLiteral("zcfg7"), QString());
        s.beginGroup(QStringLiteral("export_usb_all_dlg"));
        s.setValue(QStringLiteral("panel1"), true);
        s.setValue(QStringLiteral("panel3"), true);
        s.setValue(QStringLiteral("panel4"), true);
    }
    root->cpu.serial = 10;
    root->panels[0].serial = 11;
    root->panels[3].serial = 14;

    // The trailing space in the folder is kept as given, as the dir checks below show.
    export_usb_all_dlg dlg(nullptr, root.get(), QStringLiteral("/media/usb "));
    EXPECT_FALSE(group(dlg, 3)->isVisibleTo(&dlg));
    edit(dlg, "proc_pass")->setText(QStringLiteral("cpu-pass"));
    row<QLineEdit>(dlg, "panel_pass_%1", 1)->setText(QStringLiteral("1111"));
    row<QLineEdit>(dlg, "panel_admin_pass_%1", 1)->setText(QStringLiteral("2222"));
    row<QLineEdit>(dlg, "panel_pass_%1", 4)->setText(QStringLiteral("user4"));
    row<QLineEdit>(dlg, "panel_admin_pass_%1", 4)->setText(QStringLiteral("admin4"));

    // Nothing ticked in the Password boxes: no password leaves.
    std::vector<usb_export_target> t = dlg.targets();
    // The processor comes first, then the panels in module-list order: address 44 (panel 4) before
    // 41 (panel 1). Panel 2 is unticked and panel 3 has no module, so there are three targets.
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0].device, &root->cpu);
    EXPECT_EQ(t[1].device, &root->panels[3]);
    EXPECT_EQ(t[2].device, &root->panels[0]);
    // Without edits, the serials come from the model: processor 10, panel 4 gets 14, panel 1 gets
    // 11.
    const std::uint32_t serials[] = {10, 14, 11};
    for (std::size_t i = 0; i < t.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(t[i].serial, serials[i]);
        EXPECT_TRUE(t[i].dir == u"/media/usb ");
        EXPECT_FALSE(t[i].pass);
        EXPECT_FALSE(t[i].admin_pass);
    }
    EXPECT_TRUE(dlg.directory() == u"/media/usb ");

    click_box(proc_box(dlg));
    click_box(box(dlg, 4));
    // The target takes the spin box's value, not the model's: 444 replaces 14.
    row<QSpinBox>(dlg, "panel_serial_%1", 4)->setValue(444);
    t = dlg.targets();
    ASSERT_EQ(t.size(), 3u);
    ASSERT_TRUE(t[0].pass);
    EXPECT_TRUE(*t[0].pass == field_of(root->cpu.ver, QStringLiteral("cpu-pass")));
    // A processor with a write password hands on one password only and no admin password.
    EXPECT_FALSE(t[0].admin_pass);
    EXPECT_EQ(t[1].serial, 444u);
    ASSERT_TRUE(t[1].pass);
    // Panel 4 (1601 R) hands on both its user and its admin password once its box is ticked.
    ASSERT_TRUE(t[1].admin_pass);
    EXPECT_TRUE(*t[1].pass == field_of(root->panels[3].ver, QStringLiteral("user4")));
    EXPECT_TRUE(*t[1].admin_pass == field_of(root->panels[3].ver, QStringLiteral("admin4")));
    // Panel 1's box is still unticked, so its typed passwords stay behind.
    EXPECT_FALSE(t[2].pass);

    // A processor without a write password never hands one on.
    root->cpu.ver.modpo = 'M';
    export_usb_all_dlg old(nullptr, root.get(), QString());
    edit(old, "proc_pass")->setText(QStringLiteral("x"));
    // setChecked bypasses the disabled box directly. targets() must still drop the password.
    proc_box(old)->setChecked(true);
    ASSERT_FALSE(old.targets().empty());
    EXPECT_FALSE(old.targets()[0].pass);

    // Unticking the processor leaves the panels alone.
    click_box(proc(old));
    t = old.targets();
    // Without the processor, panels 4 and 1 remain, still in module-list order.
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].device, &root->panels[3]);
}

TEST_F(export_usb_all_dlg_test, every_way_out_keeps_ticks_and_geometry)
{
    // Modules at 41 to 43 show rows 1 to 3, so row 2 can be ticked by keyboard.
    for (int a = 41; a <= 43; ++a)
        add_module(static_cast<std::uint32_t>(a));
    enum way { by_ok, by_cancel, by_escape, by_close };
    for (way w : {by_ok, by_cancel, by_escape, by_close}) {
        SCOPED_TRACE(static_cast<int>(w));
        // Settings are cleared at the start of each way out, so the keys counted below come only
        // from this dialog.
        QSettings(QStringLiteral("zcfg7"), QString()).remove(QStringLiteral("export_usb_all_dlg"));
        {
            export_usb_all_dlg dlg(nullptr, root.get(), QString());
            // The dialog is shown so that the geometry applies to a real window and Escape or
            // close act on it.
            dlg.show();
            dlg.setGeometry(120, 130, 700, 450);
            // Space on the processor box unticks it, since it starts ticked, and ticks row 2.
            click_box(proc(dlg));
            click_box(group(dlg, 2));
            switch (w) {
            case by_ok:
                QTest::mouseClick(child<QPushButton>(dlg, QStringLiteral("ok")), Qt::LeftButton);
                break;
            case by_cancel:
                QTest::mouseClick(child<QPushButton>(dlg, QStringLiteral("cancel")), Qt::LeftButton);
                break;
            case by_escape:
                QTest::keyClick(&dlg, Qt::Key_Escape);
                break;
            case by_close:
                dlg.close();
                break;
            }
            EXPECT_FALSE(dlg.isVisible());
            // Only OK gives Accepted; Cancel, Escape and close all give Rejected.
            EXPECT_EQ(dlg.result(), w == by_ok ? QDialog::Accepted : QDialog::Rejected);
        }
        // The keys are read after the dialog has been destroyed at the end of the block above.
        const std::map<std::string, QVariant> keys = stored();
        // The 13 keys are proc, panel1 to panel8, and x, y, w, h.
        ASSERT_EQ(keys.size(), 13u);
        EXPECT_FALSE(keys.at("proc").toBool());
        for (int n = 1; n <= 8; ++n)
            EXPECT_EQ(keys.at("panel" + std::to_string(n)).toBool(), n == 2) << n;
        EXPECT_EQ(keys.at("x").toInt(), 120);
        EXPECT_EQ(keys.at("y").toInt(), 130);
        EXPECT_EQ(keys.at("w").toInt(), 700);
        EXPECT_EQ(keys.at("h").toInt(), 450);

        // A new dialog reads back the ticks and the geometry that the closed one left.
        export_usb_all_dlg again(nullptr, root.get(), QString());
        EXPECT_FALSE(proc(again)->isChecked());
        EXPECT_TRUE(group(again, 2)->isChecked());
        EXPECT_FALSE(group(again, 1)->isChecked());
        EXPECT_EQ(again.geometry(), QRect(120, 130, 700, 450));
    }
}

TEST_F(export_usb_all_dlg_test, browse_and_run)
{
    add_module(42);
    // The scripted prompt answers the directory requests in the order queued and records each
    // question asked.
    test::scripted_prompt prompt;
    {
        export_usb_all_dlg dlg(nullptr, root.get(), QStringLiteral("typed"));
        // An empty answer stands for a cancelled chooser, so the typed text must stay.
        prompt.answer_directory(QString());
        QTest::mouseClick(child<QPushButton>(dlg, QStringLiteral("browse")), Qt::LeftButton);
        EXPECT_EQ(edit(dlg, "dir")->text(), QStringLiteral("typed"));
        prompt.answer_directory(QStringLiteral("/media/stick"));
        QTest::mouseClick(child<QPushButton>(dlg, QStringLiteral("browse")), Qt::LeftButton);
        EXPECT_EQ(edit(dlg, "dir")->text(), QStringLiteral("/media/stick"));
        EXPECT_EQ(prompt.asked(), (std::vector<std::string>{"existing_directory: Select a directory",
                                                             "existing_directory: Select a directory"}));
    }

    // The script drives the dialog that run_export_usb_all_dlg opens and returns that dialog's
    // result.
    dialog_test::dialog_script script([](QDialog& d) {
        click_box(group(d, 2));
        edit(d, "dir")->setText(QStringLiteral("/media/x"));
        QTest::mouseClick(child<QPushButton>(d, QStringLiteral("ok")), Qt::LeftButton);
        return d.result();
    });
    // The run gives a choice only when the dialog is accepted; after Cancel it is empty, as
    // checked at the end.
    const std::optional<usb_export_all_choice> choice = run_export_usb_all_dlg(nullptr, root.get(), QString());
    ASSERT_TRUE(choice);
    EXPECT_TRUE(choice->dir == u"/media/x");
    // The targets are the processor, still ticked by default, and panel 2, whose module at 42 the
    // script ticked.
    ASSERT_EQ(choice->targets.size(), 2u);
    EXPECT_EQ(choice->targets[0].device, &root->cpu);
    EXPECT_EQ(choice->targets[1].device, &root->panels[1]);
    // The run stores the ticks too, so the next dialog opens with panel 2 ticked.
    EXPECT_TRUE(stored().at("panel2").toBool());

    dialog_test::dialog_script cancel([](QDialog& d) {
        QTest::mouseClick(child<QPushButton>(d, QStringLiteral("cancel")), Qt::LeftButton);
        return d.result();
    });
    EXPECT_FALSE(run_export_usb_all_dlg(nullptr, root.get(), QString()));
}

} // namespace
