/*
 * Tests the dialog that picks the device for a read, write, verify or related operation, chosen by
 * a mode number from 0 to 6. It covers the form and tab order, each mode's title, button and
 * controls, and which entries for the processor and the eight panels are offered. It also covers
 * the starting selection, the soft-restart answer, the result each way of closing gives, and
 * editing exchange parameters through a nested dialog that a test runner takes over. Each test
 * starts from a fresh zelta7 root over a temporary registry. Panels join the bus as panel_1553
 * modules addressed 41 plus the panel's index.
 */
#include "gui/dialogs/read_write_dlg.h"

#include "gui/dialogs/exch_params_dlg.h"
#include "gui/framework/user_input.h"
#include "support/gui_scripted_prompt.h"
#include "support/temp_registry.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/zelta7.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTest>

#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>

namespace {

class read_write_dlg_test : public test::temp_registry {
protected:
    // A fresh root per test, so panels put on the bus and edited parameters never carry over; each
    // dialog gets the root and a device inside it.
    std::unique_ptr<zelta7> root = std::make_unique<zelta7>();

    // Removes any dialog runner and pinned modifiers a test installed before the registry base
    // cleans up, so the next test starts without them.
    void TearDown() override
    {
        install_dialog_runner(nullptr);
        unpin_keyboard_modifiers();
        test::temp_registry::TearDown();
    }

    // Panel modules on the bus at 41 + position.
    void put_panels_on_bus(std::initializer_list<int> positions)
    {
        // Each position p makes a panel_1553 module at address 41 + p. For {0, 2, 7} that gives
        // 41, 43 and 48, and the dialog then offers panels 0, 2 and 7.
        for (int position : positions)
            root->modules.make_module(device_code::panel_1553, false).address =
                static_cast<std::uint32_t>(41 + position);
    }

    template <class W>
    static W* child(read_write_dlg& dlg, const char* name)
    {
        W* w = dlg.findChild<W*>(QLatin1String(name));
        // A missing name fails the test and reports the name, but nullptr is still returned.
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    static QComboBox* modules(read_write_dlg& dlg) { return child<QComboBox>(dlg, "modules"); }

    static bool item_enabled(read_write_dlg& dlg, int i)
    {
        // An entry counts as offered only when its item in the combo's QStandardItemModel is both
        // enabled and selectable.
        auto* model = qobject_cast<QStandardItemModel*>(modules(dlg)->model());
        return model->item(i)->isEnabled() && model->item(i)->isSelectable();
    }

    // The exchange-parameter text the dialog writes into its read-only parameters line.
    static QString description(const module_unit& device) { return QString::fromStdString(device.comm.description()); }
};

TEST_F(read_write_dlg_test, form_names_texts_and_fixed_size)
{
    read_write_dlg dlg(nullptr, 1, root.get(), &root->cpu);
    EXPECT_EQ(child<QLabel>(dlg, "label_3")->text(), QStringLiteral("&Module"));
    // The labels carry & mnemonics, and each buddy is the control the mnemonic moves focus to.
    EXPECT_EQ(child<QLabel>(dlg, "label_3")->buddy(), modules(dlg));
    EXPECT_EQ(child<QLabel>(dlg, "label")->text(), QStringLiteral("&Parameters"));
    EXPECT_EQ(child<QLabel>(dlg, "label")->buddy(), child<QPushButton>(dlg, "change_parameters"));
    EXPECT_TRUE(child<QLineEdit>(dlg, "parameters")->isReadOnly());
    EXPECT_EQ(child<QPushButton>(dlg, "change_parameters")->text(), QStringLiteral("..."));
    EXPECT_EQ(child<QPushButton>(dlg, "change_parameters")->maximumWidth(), 25);
    EXPECT_EQ(child<QCheckBox>(dlg, "restart")->text(), QStringLiteral("&Soft restart after module write"));
    EXPECT_FALSE(child<QCheckBox>(dlg, "restart")->isChecked());
    EXPECT_EQ(child<QPushButton>(dlg, "debug")->text(), QStringLiteral("Debug"));
    EXPECT_TRUE(child<QPushButton>(dlg, "ok")->isDefault());
    EXPECT_EQ(child<QPushButton>(dlg, "cancel")->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(modules(dlg)->itemText(0), QStringLiteral("Processor"));

    EXPECT_TRUE(dlg.isModal());
    // Equal minimum and maximum sizes keep the dialog fixed, at no less than 399 by 125.
    EXPECT_EQ(dlg.minimumSize(), dlg.maximumSize());
    EXPECT_GE(dlg.width(), 399);
    EXPECT_GE(dlg.height(), 125);
    const Qt::WindowFlags flags = dlg.windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(flags & Qt::WindowContextHelpButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinMaxButtonsHint);
    // The wheel turns the selector only once it has the focus.
    EXPECT_EQ(modules(dlg)->focusPolicy(), Qt::StrongFocus);

    // Tab order: selector, parameters, "...", restart, the operation, Cancel.
    dlg.show();
    // Shown and made active so focusWidget follows keyboard focus inside the dialog. The loop
    // checks each name in turn, then presses Tab to move on.
    QApplication::setActiveWindow(&dlg);
    modules(dlg)->setFocus();
    const char* order[] = {"modules", "parameters", "change_parameters", "restart", "ok", "cancel"};
    for (std::size_t i = 0; i < std::size(order); ++i) {
        SCOPED_TRACE(order[i]);
        EXPECT_EQ(QApplication::focusWidget(), child<QWidget>(dlg, order[i]));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
}

TEST_F(read_write_dlg_test, each_mode_names_itself_and_shows_its_own_controls)
{
    struct mode_case {
        int mode;
        const char* title;
        bool selector_enabled;
        int items;
        bool restart_shown;
    };
    // Modes 0 to 2 enable the selector with all nine entries (processor and eight panels). Modes 3
    // and 4 disable it but keep the nine entries, and modes 5 and 6 disable it with the processor
    // alone. Restart is shown only for Write, and Debug only for mode 5 while Shift is held.
    const mode_case cases[] = {
        {0, "Read", true, 9, false},
        {1, "Write", true, 9, true},
        {2, "Verify", true, 9, false},
        {3, "Read modification", false, 9, false},
        {4, "Create modification", false, 9, false},
        {5, "Verify and debug", false, 1, false},
        {6, "Hot check", false, 1, false},
    };
    // Each mode is built twice, once with Shift pinned and once without; TearDown unpins the
    // modifiers.
    for (bool shift : {false, true}) {
        if (shift)
            pin_keyboard_modifiers(Qt::ShiftModifier);
        else
            pin_keyboard_modifiers(Qt::NoModifier);
        for (const mode_case& c : cases) {
            SCOPED_TRACE(std::string(c.title) + (shift ? " with Shift" : ""));
            read_write_dlg dlg(nullptr, c.mode, root.get(), &root->cpu);
            EXPECT_EQ(dlg.mode(), c.mode);
            EXPECT_EQ(dlg.windowTitle(), QString::fromLatin1(c.title));
            EXPECT_EQ(child<QPushButton>(dlg, "ok")->text(), QString::fromLatin1(c.title));
            EXPECT_EQ(modules(dlg)->isEnabled(), c.selector_enabled);
            EXPECT_EQ(modules(dlg)->count(), c.items);
            EXPECT_EQ(modules(dlg)->currentIndex(), 0);
            EXPECT_EQ(child<QCheckBox>(dlg, "restart")->isVisibleTo(&dlg), c.restart_shown);
            EXPECT_EQ(child<QPushButton>(dlg, "debug")->isVisibleTo(&dlg), c.mode == 5 && shift);
        }
    }
}

TEST_F(read_write_dlg_test, panels_are_offered_by_the_module_list_and_for_reads_by_the_loaded_flag)
{
    put_panels_on_bus({0, 2, 7});
    const bool on_bus[8] = {true, false, true, false, false, false, false, true};
    // Modes 1 to 3 offer exactly the panels on the bus. Mode 0 also needs root->loaded, so in mode
    // 0 with loaded 0 even panels 0, 2 and 7 are disabled. The processor entry is always offered.
    for (int mode : {1, 2, 3, 0}) {
        for (std::uint8_t loaded : {0, 1}) {
            SCOPED_TRACE("mode " + std::to_string(mode) + " loaded " + std::to_string(loaded));
            // Set before each dialog is built, since the list is read from the root when the
            // dialog is constructed.
            root->loaded = loaded;
            read_write_dlg dlg(nullptr, mode, root.get(), &root->cpu);
            ASSERT_EQ(modules(dlg)->count(), 9);
            EXPECT_TRUE(item_enabled(dlg, 0));
            for (int i = 0; i < 8; ++i) {
                EXPECT_EQ(modules(dlg)->itemText(i + 1), QString::fromStdString(root->panels[static_cast<std::size_t>(i)].display_name()));
                EXPECT_EQ(item_enabled(dlg, i + 1), on_bus[i] && (mode != 0 || loaded != 0)) << "panel " << i;
            }
        }
    }
}

TEST_F(read_write_dlg_test, starts_on_the_current_device_even_a_disabled_one)
{
    put_panels_on_bus({2});
    panel& third = root->panels[2];
    panel& fifth = root->panels[4];

    read_write_dlg on_panel(nullptr, 1, root.get(), &third);
    // Entry index is panel index plus one: the third panel, index 2, is entry 3. The parameters
    // line shows its description, and a panel has no soft-restart answer.
    EXPECT_EQ(modules(on_panel)->currentIndex(), 3);
    EXPECT_EQ(on_panel.selected_module(), &third);
    EXPECT_EQ(child<QLineEdit>(on_panel, "parameters")->text(), description(third));
    EXPECT_FALSE(on_panel.soft_restart().has_value());

    read_write_dlg on_absent(nullptr, 2, root.get(), &fifth);
    // The fifth panel is not on the bus, so entry 5 is disabled, yet it is still the starting
    // selection.
    EXPECT_EQ(modules(on_absent)->currentIndex(), 5);
    EXPECT_FALSE(item_enabled(on_absent, 5));
    EXPECT_EQ(on_absent.selected_module(), &fifth);

    // Modes 5 and 6 list only the processor, so they select it whatever device is passed in.
    for (int mode : {5, 6}) {
        read_write_dlg debug(nullptr, mode, root.get(), &third);
        EXPECT_EQ(debug.selected_module(), &root->cpu);
        EXPECT_EQ(child<QLineEdit>(debug, "parameters")->text(), description(root->cpu));
    }
}

// For the processor the answer is the box's state in every mode: false unchecked, true after a
// click.
TEST_F(read_write_dlg_test, soft_restart_follows_the_box_for_the_processor_in_every_mode)
{
    read_write_dlg write(nullptr, 1, root.get(), &root->cpu);
    ASSERT_TRUE(write.soft_restart().has_value());
    EXPECT_FALSE(*write.soft_restart());
    QTest::mouseClick(child<QCheckBox>(write, "restart"), Qt::LeftButton);
    ASSERT_TRUE(write.soft_restart().has_value());
    EXPECT_TRUE(*write.soft_restart());

    // Hidden, but still enabled for the processor.
    read_write_dlg verify(nullptr, 2, root.get(), &root->cpu);
    ASSERT_TRUE(verify.soft_restart().has_value());
    EXPECT_FALSE(*verify.soft_restart());
}

// Only panel 2 is on the bus, so Down from the processor skips entries 1 and 2 and lands on entry
// 3. The selected device and the parameters line follow, and for a panel the restart box is
// disabled with no answer.
TEST_F(read_write_dlg_test, choosing_a_device_skips_disabled_panels_and_refreshes_the_line)
{
    put_panels_on_bus({2});
    read_write_dlg dlg(nullptr, 1, root.get(), &root->cpu);
    dlg.show();
    QComboBox* selector = modules(dlg);
    selector->setFocus();
    QTest::keyClick(selector, Qt::Key_Down);
    EXPECT_EQ(selector->currentIndex(), 3);
    EXPECT_EQ(dlg.selected_module(), &root->panels[2]);
    EXPECT_EQ(child<QLineEdit>(dlg, "parameters")->text(), description(root->panels[2]));
    EXPECT_FALSE(child<QCheckBox>(dlg, "restart")->isEnabled());
    EXPECT_FALSE(dlg.soft_restart().has_value());

    // Up skips the two disabled entries back to the processor, whose line and enabled restart box
    // return.
    QTest::keyClick(selector, Qt::Key_Up);
    EXPECT_EQ(selector->currentIndex(), 0);
    EXPECT_EQ(child<QLineEdit>(dlg, "parameters")->text(), description(root->cpu));
    EXPECT_TRUE(child<QCheckBox>(dlg, "restart")->isEnabled());
}

TEST_F(read_write_dlg_test, buttons_close_with_their_results)
{
    // Shift is pinned so mode 5 shows Debug. The results are 1 for the operation button, 2 for
    // Debug and 0 for Cancel.
    pin_keyboard_modifiers(Qt::ShiftModifier);
    for (const char* button : {"ok", "debug", "cancel"}) {
        SCOPED_TRACE(button);
        read_write_dlg dlg(nullptr, 5, root.get(), &root->cpu);
        dlg.show();
        QTest::mouseClick(child<QPushButton>(dlg, button), Qt::LeftButton);
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(dlg.result(), std::string(button) == "ok" ? 1 : std::string(button) == "debug" ? 2 : 0);
    }
    read_write_dlg escaped(nullptr, 1, root.get(), &root->cpu);
    escaped.show();
    // Escape rejects like Cancel, with result 0.
    QTest::keyClick(&escaped, Qt::Key_Escape);
    EXPECT_FALSE(escaped.isVisible());
    EXPECT_EQ(escaped.result(), 0);
}

TEST_F(read_write_dlg_test, changed_exchange_parameters_go_into_the_device_and_stay_after_cancel)
{
    put_panels_on_bus({1});
    panel& second = root->panels[1];
    // With this version letter on the panel, the nested dialog offers the ethernet choice, as the
    // runner below checks.
    second.ver.modpo = 'G';
    const exch_params before = second.comm;
    int runs = 0;
    // The runner receives the nested dialog in place of running it. It checks the parent and the
    // incoming parameters, picks ethernet with a new address, clicks OK and returns that dialog's
    // result.
    install_dialog_runner([&](QDialog& d) {
        ++runs;
        auto* params = qobject_cast<exch_params_dlg*>(&d);
        EXPECT_NE(params, nullptr);
        // Any other dialog type is answered with 0, as a cancel, after the failure is recorded.
        if (!params)
            return 0;
        EXPECT_EQ(params->parent(), d.parentWidget());
        EXPECT_EQ(params->params(), second.comm);
        auto* ethernet = params->findChild<QRadioButton*>(QStringLiteral("ethernet"));
        EXPECT_TRUE(ethernet->isEnabled());
        ethernet->setChecked(true);
        auto* ip = params->findChild<QLineEdit*>(QStringLiteral("ip_address"));
        ip->setText(QStringLiteral("10.0.3.4"));
        QTest::mouseClick(params->findChild<QPushButton*>(QStringLiteral("ok")), Qt::LeftButton);
        return params->result();
    });

    read_write_dlg dlg(nullptr, 1, root.get(), &second);
    dlg.show();
    QTest::mouseClick(child<QPushButton>(dlg, "change_parameters"), Qt::LeftButton);
    EXPECT_EQ(runs, 1);
    // Accepted parameters go into the panel's comm at once and the parameters line is redrawn;
    // cancelling the outer dialog afterwards does not undo them.
    EXPECT_TRUE(second.comm.use_tcp);
    EXPECT_EQ(second.comm.tcp_host, "10.0.3.4");
    EXPECT_EQ(child<QLineEdit>(dlg, "parameters")->text(), description(second));
    EXPECT_NE(second.comm, before);
    QTest::mouseClick(child<QPushButton>(dlg, "cancel"), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), 0);
    EXPECT_EQ(second.comm.tcp_host, "10.0.3.4");

    // A cancelled parameters dialog changes nothing.
    install_dialog_runner([](QDialog& d) {
        d.findChild<QLineEdit*>(QStringLiteral("ip_address"))->setText(QStringLiteral("10.9.9.9"));
        return 0;
    });
    read_write_dlg again(nullptr, 1, root.get(), &second);
    QTest::mouseClick(child<QPushButton>(again, "change_parameters"), Qt::LeftButton);
    EXPECT_EQ(second.comm.tcp_host, "10.0.3.4");
}

TEST_F(read_write_dlg_test, the_processor_parameters_dialog_knows_it_is_the_processor)
{
    bool ethernet_enabled = false;
    // The runner only records whether the ethernet choice is enabled for the processor with
    // version letter 'A' in Read mode, then cancels.
    install_dialog_runner([&](QDialog& d) {
        ethernet_enabled = d.findChild<QRadioButton*>(QStringLiteral("ethernet"))->isEnabled();
        return 0;
    });
    root->cpu.ver.modpo = 'A';
    read_write_dlg dlg(nullptr, 0, root.get(), &root->cpu);
    QTest::mouseClick(child<QPushButton>(dlg, "change_parameters"), Qt::LeftButton);
    EXPECT_TRUE(ethernet_enabled);
}

} // namespace
