/*
 * These tests drive the exchange-parameters dialog, which edits an exch_params for either the
 * processor or a panel. The dialog is built from the parameters, a processor flag, the device
 * version and a fixed flag. It fills its port list from the machine's serial ports; a
 * pseudo-terminal is added to that list through the registry. The version letter and fixed mode
 * decide which controls are enabled. On OK the dialog normalises the TCP/IP address, drops an
 * unticked bus address and, unless fixed, saves the result under the processor's or the panel's
 * settings key. A bad address part is reported in a message box that the scripted prompt records.
 */
#include "gui/dialogs/exch_params_dlg.h"

#include "comm/serial_link.h"
#include "common/s11n.h"
#include "common/s11n_registry.h"
#include "support/gui_scripted_prompt.h"
#include "support/temp_registry.h"
#include "zelta7/devices/device_codes.h"

#include "support/pty_line.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>


#include <string>

namespace {

using test::pty_line;

// The panel version takes the panel module's modification and sets modpo to the given character.
// The cases below use 'F', 'G' and 'L'.
version panel_version(char letter)
{
    version v {module_modif(device_code::panel_1553)};
    v.modpo = static_cast<std::uint8_t>(letter);
    return v;
}

version processor_version()
{
    return version {module_modif(device_code::processor_785)};
}

class exch_params_dlg_test : public test::temp_registry {
protected:
    template <class W>
    static W* child(exch_params_dlg& dlg, const char* name)
    {
        W* w = dlg.findChild<W*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // Adds the pty to the machine's serial ports, so the port list is never empty.
    void list_pty()
    {
        // Without a pty name there is nothing to list, so the test stops here.
        ASSERT_FALSE(pty_.name().empty());
        s11n::storage node;
        node.put("pty", pty_.name());
        // Writing the node under the serial-ports key makes the dialog offer the pty as a port.
        s11n::registry::write(node, comm::serial_ports_key());
    }

    // tcp_host is preset to "unread" so that, if load_settings() leaves the host alone, comparing
    // against the dialog's params fails.
    static exch_params registry_copy(bool processor)
    {
        exch_params p;
        p.tcp_host = "unread";
        p.load_settings(processor);
        return p;
    }

    pty_line pty_;
    test::scripted_prompt prompt_;
};

TEST_F(exch_params_dlg_test, form_texts_and_a_fixed_size)
{
    list_pty();
    // The arguments are, in order: parent, parameters, processor flag, device version and fixed
    // mode (as at the case table).
    exch_params_dlg dlg(nullptr, exch_params(), true, processor_version(), false);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Exchange parameters"));
    EXPECT_EQ(child<QGroupBox>(dlg, "interface_box")->title(), QStringLiteral("Interface"));
    EXPECT_EQ(child<QRadioButton>(dlg, "rs485")->text(), QStringLiteral("&RS-485"));
    EXPECT_EQ(child<QRadioButton>(dlg, "ethernet")->text(), QStringLiteral("&Ethernet"));
    auto* port_label = child<QLabel>(dlg, "port_label");
    EXPECT_EQ(port_label->text(), QStringLiteral("&Port"));
    EXPECT_EQ(port_label->buddy(), child<QComboBox>(dlg, "port"));
    EXPECT_EQ(port_label->indent(), 22);
    auto* ip_label = child<QLabel>(dlg, "ip_label");
    EXPECT_EQ(ip_label->text(), QStringLiteral("&TCP/IP Address"));
    EXPECT_EQ(ip_label->buddy(), child<QLineEdit>(dlg, "ip_address"));
    EXPECT_EQ(ip_label->indent(), 22);
    // The input mask lets only digits into four dotted groups of three.
    EXPECT_EQ(child<QLineEdit>(dlg, "ip_address")->inputMask(), QStringLiteral("000.000.000.000"));
    EXPECT_EQ(child<QCheckBox>(dlg, "use_addr")->text(), QStringLiteral("&Use network address"));
    EXPECT_EQ(child<QSpinBox>(dlg, "addr")->minimum(), 0);
    EXPECT_EQ(child<QSpinBox>(dlg, "addr")->maximum(), 99);
    EXPECT_EQ(child<QPushButton>(dlg, "ok")->text(), QStringLiteral("OK"));
    EXPECT_TRUE(child<QPushButton>(dlg, "ok")->isDefault());
    EXPECT_EQ(child<QPushButton>(dlg, "cancel")->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(dlg.layout()->sizeConstraint(), QLayout::SetFixedSize);
    EXPECT_TRUE(dlg.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(dlg.windowFlags() & Qt::WindowContextHelpButtonHint);
    // The wheel turns a combo box only once it has the focus.
    EXPECT_EQ(child<QComboBox>(dlg, "port")->focusPolicy(), Qt::StrongFocus);
}

TEST_F(exch_params_dlg_test, loads_port_host_interface_and_address)
{
    list_pty();
    exch_params p;
    p.port = pty_.name();
    p.tcp_host = "10.0.0.7";
    // A non-zero address ticks "Use network address" and puts the value in the spin box. An
    // address of 0 leaves the box unticked.
    p.addr = 5;
    exch_params_dlg dlg(nullptr, p, true, processor_version(), false);
    EXPECT_EQ(child<QComboBox>(dlg, "port")->currentText(), QString::fromStdString(pty_.name()));
    EXPECT_EQ(child<QLineEdit>(dlg, "ip_address")->text(), QStringLiteral("10.0.0.7"));
    EXPECT_TRUE(child<QRadioButton>(dlg, "rs485")->isChecked());
    EXPECT_FALSE(child<QRadioButton>(dlg, "ethernet")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(dlg, "use_addr")->isChecked());
    EXPECT_EQ(child<QSpinBox>(dlg, "addr")->value(), 5);

    // A port the machine lacks selects the first one; TCP checks Ethernet; no address.
    p.port = "/dev/ttyUSB977";
    p.use_tcp = true;
    p.addr = 0;
    exch_params_dlg other(nullptr, p, true, processor_version(), false);
    EXPECT_EQ(child<QComboBox>(other, "port")->currentIndex(), 0);
    EXPECT_TRUE(child<QRadioButton>(other, "ethernet")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(other, "use_addr")->isChecked());
}

TEST_F(exch_params_dlg_test, without_serial_ports_only_ethernet_is_left)
{
    if (!comm::serial_port_names().empty())
        GTEST_SKIP() << "this machine has serial ports";
    exch_params_dlg dlg(nullptr, exch_params(), true, processor_version(), false);
    auto* port = child<QComboBox>(dlg, "port");
    ASSERT_EQ(port->count(), 1);
    EXPECT_EQ(port->itemText(0), QStringLiteral("<none>"));
    EXPECT_FALSE(child<QRadioButton>(dlg, "rs485")->isEnabled());
    EXPECT_TRUE(child<QRadioButton>(dlg, "ethernet")->isChecked());
    EXPECT_FALSE(port->isEnabled());
}

// The first five fields describe the dialog to build. The last five hold the enabled state each
// control is expected to have.
struct enabling_case {
    const char* name;
    bool processor;
    char letter;
    bool fixed;
    bool use_tcp;
    bool use_addr;
    // Expected enabled states.
    bool port;
    bool ethernet;
    bool ip;
    bool check;
    bool spin;
};

TEST_F(exch_params_dlg_test, enabled_states_by_device_interface_and_mode)
{
    list_pty();
    // In these cases the port follows serial mode and the IP field follows TCP mode. Panel 'F'
    // never enables Ethernet, while 'G', 'L' and the processor do. Fixed mode disables Ethernet,
    // the checkbox and the spin box. The spin box is enabled only when the address is ticked and
    // the dialog is not fixed.
    const enabling_case cases[] = {
        // name                 proc   letter fixed  tcp    addr   port   eth    ip     check  spin
        {"processor serial", true, 'S', false, false, false, true, true, false, true, false},
        {"processor tcp addr", true, 'S', false, true, true, false, true, true, true, true},
        {"panel F serial", false, 'F', false, false, true, true, false, false, true, true},
        {"panel F tcp", false, 'F', false, true, false, false, false, false, true, false},
        {"panel G tcp", false, 'G', false, true, false, false, true, true, true, false},
        {"panel L serial", false, 'L', false, false, false, true, true, false, true, false},
        {"fixed processor", true, 'S', true, false, true, true, false, false, false, false},
        {"fixed tcp", true, 'S', true, true, false, false, false, false, false, false},
    };
    for (const enabling_case& c : cases) {
        SCOPED_TRACE(c.name);
        exch_params p;
        p.use_tcp = c.use_tcp;
        p.tcp_host = "10.0.0.7";
        // An address of 3 stands for a ticked checkbox, and 0 for an unticked one.
        p.addr = c.use_addr ? 3 : 0;
        exch_params_dlg dlg(nullptr, p, c.processor, c.processor ? processor_version() : panel_version(c.letter),
                            c.fixed);
        EXPECT_EQ(child<QComboBox>(dlg, "port")->isEnabled(), c.port);
        EXPECT_EQ(child<QRadioButton>(dlg, "ethernet")->isEnabled(), c.ethernet);
        EXPECT_EQ(child<QLineEdit>(dlg, "ip_address")->isEnabled(), c.ip);
        EXPECT_EQ(child<QCheckBox>(dlg, "use_addr")->isEnabled(), c.check);
        EXPECT_EQ(child<QSpinBox>(dlg, "addr")->isEnabled(), c.spin);
    }
}

TEST_F(exch_params_dlg_test, toggles_follow_the_user)
{
    list_pty();
    // Default parameters on a 'G' panel start in serial mode. Each click below must move the
    // enabled states along with it.
    exch_params_dlg dlg(nullptr, exch_params(), false, panel_version('G'), false);
    auto* ethernet = child<QRadioButton>(dlg, "ethernet");
    auto* use_addr = child<QCheckBox>(dlg, "use_addr");
    QTest::mouseClick(ethernet, Qt::LeftButton);
    EXPECT_TRUE(ethernet->isChecked());
    EXPECT_TRUE(child<QLineEdit>(dlg, "ip_address")->isEnabled());
    EXPECT_FALSE(child<QComboBox>(dlg, "port")->isEnabled());
    QTest::mouseClick(use_addr, Qt::LeftButton);
    EXPECT_TRUE(child<QSpinBox>(dlg, "addr")->isEnabled());
    QTest::mouseClick(child<QRadioButton>(dlg, "rs485"), Qt::LeftButton);
    EXPECT_FALSE(child<QLineEdit>(dlg, "ip_address")->isEnabled());
    EXPECT_TRUE(child<QComboBox>(dlg, "port")->isEnabled());
    QTest::mouseClick(use_addr, Qt::LeftButton);
    EXPECT_FALSE(child<QSpinBox>(dlg, "addr")->isEnabled());
}

TEST_F(exch_params_dlg_test, ok_stores_the_serial_port_and_address_and_saves_the_panels_copy)
{
    list_pty();
    exch_params p;
    p.use_tcp = true;
    p.tcp_host = "10.0.0.7";
    // A panel dialog that starts in TCP mode is switched to RS-485. The host is kept in the params
    // even though serial mode was chosen.
    exch_params_dlg dlg(nullptr, p, false, panel_version('G'), false);
    QTest::mouseClick(child<QRadioButton>(dlg, "rs485"), Qt::LeftButton);
    child<QComboBox>(dlg, "port")->setCurrentText(QString::fromStdString(pty_.name()));
    QTest::mouseClick(child<QCheckBox>(dlg, "use_addr"), Qt::LeftButton);
    child<QSpinBox>(dlg, "addr")->setValue(42);
    QTest::mouseClick(child<QPushButton>(dlg, "ok"), Qt::LeftButton);

    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_FALSE(dlg.params().use_tcp);
    EXPECT_EQ(dlg.params().port, pty_.name());
    EXPECT_EQ(dlg.params().addr, 42);
    EXPECT_EQ(dlg.params().tcp_host, "10.0.0.7");
    EXPECT_EQ(registry_copy(false), dlg.params());
    // A panel dialog saves under the panel's key only, so the processor's key is never created.
    EXPECT_FALSE(s11n::registry::exists(exch_params::settings_key(true)));
}

TEST_F(exch_params_dlg_test, ok_normalises_the_address_and_drops_an_unticked_bus_address)
{
    exch_params p;
    p.addr = 7;
    exch_params_dlg dlg(nullptr, p, true, processor_version(), false);
    QTest::mouseClick(child<QRadioButton>(dlg, "ethernet"), Qt::LeftButton);
    auto* ip = child<QLineEdit>(dlg, "ip_address");
    // Clearing the field, focusing it and moving the cursor to 0 makes the typed digits fill the
    // mask from its first group.
    ip->clear();
    ip->setFocus();
    ip->setCursorPosition(0);
    QTest::keyClicks(ip, QStringLiteral("010.300.000.7"));
    QTest::mouseClick(child<QCheckBox>(dlg, "use_addr"), Qt::LeftButton);
    ASSERT_FALSE(child<QCheckBox>(dlg, "use_addr")->isChecked());
    QTest::mouseClick(child<QPushButton>(dlg, "ok"), Qt::LeftButton);

    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(dlg.params().use_tcp);
    EXPECT_EQ(dlg.params().tcp_host, "10.255.0.7");
    EXPECT_EQ(dlg.params().addr, 0);
    EXPECT_EQ(registry_copy(true), dlg.params());
    EXPECT_TRUE(prompt_.boxes().empty());
}

// The input mask lets only digits through, so a bad part needs the field without its mask:
// the check stands behind the mask for whatever the field may hold.
TEST_F(exch_params_dlg_test, a_bad_address_part_is_refused_and_keeps_the_dialog_open)
{
    struct bad_case {
        const char* text;
        const char* message;
    };
    const bad_case cases[] = {
        {"10.a.0.1", "Wrong token a in IP address 10.a.0.1.\nShould be in a range [0..255]"},
        {"1. .2.3", "Wrong token  in IP address 1..2.3.\nShould be in a range [0..255]"},
        {"1.2.3.4x", "Wrong token 4x in IP address 1.2.3.4x.\nShould be in a range [0..255]"},
    };
    for (const bad_case& c : cases) {
        SCOPED_TRACE(c.text);
        test::scripted_prompt prompt;
        exch_params p;
        p.use_tcp = true;
        p.addr = 4;
        exch_params_dlg dlg(nullptr, p, true, processor_version(), false);
        // The dialog is shown so that isVisible() can prove the refused OK left it open.
        dlg.show();
        auto* ip = child<QLineEdit>(dlg, "ip_address");
        ip->setInputMask(QString());
        ip->setText(QString::fromLatin1(c.text));
        QTest::mouseClick(child<QPushButton>(dlg, "ok"), Qt::LeftButton);

        ASSERT_EQ(prompt.boxes().size(), 1u);
        const prompt_box& box = prompt.boxes()[0];
        EXPECT_EQ(box.icon, QMessageBox::Critical);
        EXPECT_EQ(box.title, QStringLiteral("Error"));
        EXPECT_EQ(box.text, QString::fromLatin1(c.message));
        EXPECT_EQ(box.buttons, QStringList {QStringLiteral("OK")});
        EXPECT_EQ(prompt.parents()[0], &dlg);
        EXPECT_TRUE(dlg.isVisible());
        // The result is still 0, the value it holds before the dialog is closed. The params and
        // the registry are untouched.
        EXPECT_EQ(dlg.result(), 0);
        EXPECT_EQ(dlg.params(), p);
        EXPECT_FALSE(s11n::registry::exists(exch_params::settings_key(true)));
    }

    // An empty part between dots is no fault: it is a 0.
    exch_params p;
    p.use_tcp = true;
    p.addr = 4;
    exch_params_dlg dlg(nullptr, p, true, processor_version(), false);
    auto* ip = child<QLineEdit>(dlg, "ip_address");
    ip->setInputMask(QString());
    ip->setText(QStringLiteral("192.168..300"));
    QTest::mouseClick(child<QPushButton>(dlg, "ok"), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.params().tcp_host, "192.168.0.255");
    EXPECT_EQ(dlg.params().addr, 4);
    EXPECT_TRUE(prompt_.boxes().empty());
}

TEST_F(exch_params_dlg_test, fixed_mode_keeps_the_address_and_saves_nothing)
{
    list_pty();
    exch_params p;
    p.use_tcp = true;
    p.addr = 9;
    // In fixed mode the address 9 survives even though the address controls are disabled, and OK
    // writes nothing to the registry.
    exch_params_dlg dlg(nullptr, p, true, processor_version(), true);
    QTest::mouseClick(child<QRadioButton>(dlg, "rs485"), Qt::LeftButton);
    child<QComboBox>(dlg, "port")->setCurrentText(QString::fromStdString(pty_.name()));
    QTest::mouseClick(child<QPushButton>(dlg, "ok"), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_FALSE(dlg.params().use_tcp);
    EXPECT_EQ(dlg.params().port, pty_.name());
    EXPECT_EQ(dlg.params().addr, 9);
    EXPECT_FALSE(s11n::registry::exists(exch_params::settings_key(true)));
}

TEST_F(exch_params_dlg_test, cancel_escape_and_close_change_nothing)
{
    list_pty();
    exch_params p;
    p.tcp_host = "10.0.0.7";
    // The three closing paths are: 0 the Cancel button, 1 the Escape key, 2 close(). Ethernet is
    // clicked first so there is a change for each path to discard.
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        exch_params_dlg dlg(nullptr, p, true, processor_version(), false);
        dlg.show();
        QTest::mouseClick(child<QRadioButton>(dlg, "ethernet"), Qt::LeftButton);
        if (way == 0)
            QTest::mouseClick(child<QPushButton>(dlg, "cancel"), Qt::LeftButton);
        else if (way == 1)
            QTest::keyClick(&dlg, Qt::Key_Escape);
        else
            dlg.close();
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(dlg.params(), p);
    }
    EXPECT_FALSE(s11n::registry::exists(exch_params::settings_key(true)));
}

} // namespace
