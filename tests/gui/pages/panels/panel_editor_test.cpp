// The panel page in the host window: which fields show and take input by type, version and
// the other fields, edits written into the panel, refused addresses, the button texts, the
// shift and backlight lists, visiting without edits, the flash size check and the users and
// library buttons.
#include "gui/pages/panels/panel_editor.h"

#include "comm/protocol.h"
#include "comm/zelbus.h"
#include "common/exception.h"
#include "gui/dialogs/device_protocol.h"
#include "gui/framework/combo_helpers.h"
#include "gui/framework/multi_line_edit.h"
#include "gui/pages/panels/rigs_dlg.h"
#include "zelta7/devices/device_codes.h"

#include "support/full_config.h"
#include "support/zsim_support.h"
#include "support/gui_host_window.h"
#include "support/gui_scripted_prompt.h"

#include "panel_pages_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStringList>
#include <QTest>

#include <boost/asio/ip/address_v4.hpp>

#include <memory>
#include <sstream>
#include <string>

namespace {

using boost::asio::ip::make_address_v4;
using panel_test::child;
using panel_test::same;
using panel_test::set_panel;

class panel_page : public panel_test::page_fixture<panel_editor> {
protected:
    // A button letter gives the name of its text field; 'B' gives "buttonB_text".
    MultiLineEdit* text_of(char button) { return w<MultiLineEdit>((std::string("button") + button + "_text").c_str()); }
};

// ---- which fields show and take input --------------------------------------------------------

struct gating_case {
    const char* name;
    std::uint32_t code;
    // Whether the module matching the code is also added; without it the type is not taken from
    // the code.
    bool module;
    // verpo and modpo are the two version numbers given to set_panel; 1 and 70 are shown in the
    // case names as 1.70.
    std::uint8_t verpo;
    std::uint8_t modpo;
    std::uint32_t protocol;
    // Set as the "no gateway" box before the page loads.
    bool not_use_gate;
    std::uint32_t con_type;
    // The watched widgets that are disabled, and those hidden; all others enabled and shown.
    const char* disabled;
    // Names are space-separated and matched as whole words by listed.
    const char* hidden;
    // Whether the light level spin box's text field is read-only.
    bool level_read_only;
};

// Every case checks each of these names for hidden and, when shown, for enabled.
const char* const watched[] = { "net_type", "baud", "parity", "stopbits", "hostname", "mask", "gate", "mac",
    "not_use_gate", "address", "byteorder", "reg_setup", "use_rights", "flash_size_gr", "buttons", "light_delay",
    "label_delay", "light_delay_big", "label_delay_big", "big_schema", "label_schema", "lib", "con_grp",
    "hostname_650", "hostname_650lb" };

// The fields hidden for the 1553 and 1585 cases and for the 1601 version without its module.
const char* const big_panel_fields = "light_delay_big label_delay_big big_schema label_schema lib";
// The fields hidden for a 1601 with its module.
const char* const small_panel_fields = "buttons flash_size_gr light_delay label_delay";

// The 1.70 case also hides use_rights and disables the network fields, which the 1.71 and later
// cases show.
const gating_case gating_cases[] = {
    { "1553 at 1.70", device_code::panel_1553, true, 1, 70, protocol_type_definition::zelbus, false,
        connection_type_definition::direct,
        "net_type baud parity stopbits hostname mask gate mac not_use_gate flash_size_gr con_grp hostname_650 hostname_650lb",
        "use_rights light_delay_big label_delay_big big_schema label_schema lib", false },
    { "1553 at 1.71 over Modbus without a gateway", device_code::panel_1553, true, 1, 71, protocol_type_definition::modbus,
        true, connection_type_definition::z650, "gate con_grp hostname_650 hostname_650lb", big_panel_fields, false },
    { "1585 at 1.75 over zelbus", device_code::panel_1585, true, 1, 75, protocol_type_definition::zelbus, false,
        connection_type_definition::direct, "baud parity stopbits reg_setup con_grp hostname_650 hostname_650lb",
        big_panel_fields, false },
    { "1601 at 2.80 through a converter 650", device_code::panel_1601, true, 2, 80, protocol_type_definition::modbus,
        false, connection_type_definition::z650, "", small_panel_fields, true },
    { "1601 at 2.80 direct", device_code::panel_1601, true, 2, 80, protocol_type_definition::modbus, false,
        connection_type_definition::direct, "hostname_650 hostname_650lb", small_panel_fields, true },
    // The module list decides the type: a 1601 version record without its module is shown as
    // a panel of the other family.
    { "1601 version without its module", device_code::panel_1601, false, 2, 80, protocol_type_definition::modbus, false,
        connection_type_definition::z650, "", big_panel_fields, false },
};

// Splits the list on white space and matches whole words, so "hostname" does not match
// "hostname_650"; an empty list matches nothing.
bool listed(const char* list, const char* name)
{
    std::istringstream in(list);
    std::string word;
    while (in >> word)
        if (word == name)
            return true;
    return false;
}

TEST_F(panel_page, fields_follow_the_type_the_version_and_the_other_fields)
{
    for (const gating_case& c : gating_cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a new configuration, so no panel or module from an earlier case
        // remains.
        root_ = std::make_unique<zelta7>();
        panel& p = set_panel(*root_, 2, c.code, c.verpo, c.modpo, c.module);
        p.net_type = protocol_type(c.protocol);
        p.config.net_settings.not_use_gate = c.not_use_gate;
        p.config.con_type = tagged_enum<connection_type_definition>(c.con_type);
        show(p);
        for (const char* name : watched) {
            QWidget* widget = w<QWidget>(name);
            ASSERT_NE(widget, nullptr);
            EXPECT_EQ(widget->isHidden(), listed(c.hidden, name)) << name;
            // Enabled is checked only on shown widgets; a hidden widget's enabled state is left
            // unchecked.
            if (!widget->isHidden()) {
                EXPECT_EQ(widget->isEnabled(), !listed(c.disabled, name)) << name;
            }
        }
        // The read-only state sits on the spin box's inner line edit, not on the spin box.
        EXPECT_EQ(w<QSpinBox>("light_level")->findChild<QLineEdit*>()->isReadOnly(), c.level_read_only);
    }
}

TEST_F(panel_page, the_protocol_and_the_gateway_box_enable_their_fields_at_once)
{
    panel& p = set_panel(*root_, 0, device_code::panel_1553, 1, 71);
    show(p);
    auto* net_type = w<QComboBox>("net_type");
    ASSERT_EQ(net_type->currentText(), QStringLiteral("ZELBUS"));
    EXPECT_FALSE(w<QComboBox>("baud")->isEnabled());
    net_type->setFocus();
    // A key press changes the choice as a user would; Down moves from ZELBUS to the next item,
    // MODBUS.
    QTest::keyClick(net_type, Qt::Key_Down);
    // MODBUS enables the serial settings at once, with no store in between, and Up back to ZELBUS
    // disables them again.
    EXPECT_EQ(net_type->currentText(), QStringLiteral("MODBUS"));
    for (const char* name : { "baud", "parity", "stopbits" })
        EXPECT_TRUE(w<QComboBox>(name)->isEnabled()) << name;
    QTest::keyClick(net_type, Qt::Key_Up);
    for (const char* name : { "baud", "parity", "stopbits" })
        EXPECT_FALSE(w<QComboBox>(name)->isEnabled()) << name;

    EXPECT_TRUE(w<QLineEdit>("gate")->isEnabled());
    // Checking "no gateway" disables the gateway field at once.
    w<QCheckBox>("not_use_gate")->click();
    EXPECT_FALSE(w<QLineEdit>("gate")->isEnabled());
}

// ---- edits ------------------------------------------------------------------------------------

TEST_F(panel_page, edits_reach_the_panel_and_nothing_else_changes)
{
    panel& p = set_panel(*root_, 0, device_code::panel_1553, 1, 71);
    // Trends and the button text are set but never edited, so they must come through the commit
    // unchanged.
    p.trends.set_count(24);
    p.rigs.enabled = true;
    p.config.buttons[1].text = "Old";
    // The expected panel is copied before the page is shown; only the edits below are applied to
    // it.
    panel expected(p);
    show(p);

    w<QSpinBox>("address")->setValue(7);
    auto* net_type = w<QComboBox>("net_type");
    net_type->setFocus();
    QTest::keyClick(net_type, Qt::Key_Down);
    w<QComboBox>("baud")->setCurrentIndex(2);
    w<QComboBox>("byteorder")->setCurrentIndex(1);
    // Leading zeros are read as decimal: "010.020" becomes 10.20.
    w<QLineEdit>("hostname")->setText(QStringLiteral("192.168.010.020"));
    w<QLineEdit>("mask")->setText(QStringLiteral("255.255.255.0"));
    // An octet above 255 is expected to land as 255, giving 255.1.2.3.
    w<QLineEdit>("gate")->setText(QStringLiteral("300.1.2.3"));
    w<QLineEdit>("mac")->setText(QStringLiteral("02:00:5e:10:20:3a"));
    w<QCheckBox>("not_use_gate")->click();
    w<QCheckBox>("stat_recalc")->click();
    w<QCheckBox>("reg_setup")->click();
    w<QSpinBox>("light_level")->setValue(9);
    w<QSpinBox>("light_delay")->setValue(25);
    // The shift lists store the chosen index itself: index 80 becomes shift_start 80 and index 2
    // becomes shift_len 2.
    w<QComboBox>("shift_begin")->setCurrentIndex(80);
    w<QComboBox>("shift_length")->setCurrentIndex(2);
    w<QCheckBox>("buttonB_enabled")->click();
    text_of('B')->line(0)->setText(QStringLiteral("Пуск"));
    text_of('B')->line(1)->setText(QStringLiteral("\u20ac1"));
    // Unchecking the users group turns the panel's users setting off.
    w<QGroupBox>("use_rights")->setChecked(false);

    ASSERT_TRUE(host_->commit());
    panel_config& c = expected.config;
    c.addr = 7;
    expected.net_type = protocol_type(protocol_type_definition::modbus);
    // The expected baud is read from the combo, so the test does not depend on which rate index 2
    // holds.
    expected.net_params.baud = combo_value<protocol_baud_definition>(w<QComboBox>("baud"));
    expected.net_params.byteorder = protocol_byteorder(1);
    c.net_settings.hostname = make_address_v4("192.168.10.20");
    c.net_settings.netmask = make_address_v4("255.255.255.0");
    // In the expected text the first line keeps "Пуск", the second line's euro becomes a blank
    // before the 1, and blanks pad the rest: 4 + 2 + 18 = 24 characters, six lines of four.
    c.net_settings.gateway = make_address_v4("255.1.2.3");
    c.net_settings.mac = { 0x02, 0x00, 0x5e, 0x10, 0x20, 0x3a };
    c.net_settings.not_use_gate = true;
    c.stat_calc = true;
    c.reg_setup = true;
    c.light_level = 9;
    c.light_delay = 25;
    c.shift_start = 80;
    c.shift_len = 2;
    c.buttons[1].enabled = true;
    // The panel has no euro sign: it keeps a blank in its place.
    panel_text_field::assign(c.buttons[1].text, "Пуск" " 1" + std::string(18, ' '));
    expected.rigs.enabled = false;
    EXPECT_TRUE(same(p, expected));
    // No UTF-8 euro bytes remain anywhere in the stored text.
    EXPECT_EQ(p.config.buttons[1].text.find("\xe2\x82\xac"), std::string::npos);
    // The host got exactly one change notice for the whole commit.
    EXPECT_EQ(host_->call_names(), (std::vector<std::string> { "unit_changed" }));
}

struct refusal_case {
    const char* field;
    const char* text;
    // The expected exception text; empty means the text is accepted.
    const char* message;
};

// The MAC field's mask fills in the empty groups, so "0a:1b" is reported as "0a:1b::::". A short
// last group, as in the last case, is accepted.
const refusal_case refusals[] = {
    { "hostname", "host", "IP address: \"host\" is not an IP address" },
    { "mask", "255.255", "Network mask: \"255.255\" is not an IP address" },
    { "gate", "1.2.3.4.5", "Default gateway: \"1.2.3.4.5\" is not an IP address" },
    { "hostname_650", "x", "IP - adress 650: \"x\" is not an IP address" },
    { "mac", "0a:1b", "MAC address: \"0a:1b::::\" is not a MAC address" },
    { "mac", "0a:1b:2c:3d:4e:5", "" },
};

TEST_F(panel_page, a_field_that_holds_no_address_refuses_the_store_and_names_itself)
{
    for (const refusal_case& r : refusals) {
        SCOPED_TRACE(r.text);
        root_ = std::make_unique<zelta7>();
        // A 1601 at 2.80 connected through a converter 650, so the hostname_650 field is shown.
        panel& p = set_panel(*root_, 1, device_code::panel_1601, 2, 80);
        p.config.con_type = connection_type_definition::z650;
        const panel before(p);
        show(p);
        // Fields before and after the bad one are edited too: none of them may land.
        w<QSpinBox>("address")->setValue(9);
        w<QLineEdit>("hostname")->setText(QStringLiteral("10.0.0.2"));
        w<QCheckBox>("tr_real_eu")->click();
        auto* field = w<QLineEdit>(r.field);
        // The input masks let no such text through; a field without one shows the check.
        if (std::string(r.field) != "mac")
            field->setInputMask(QString());
        field->setText(QString::fromUtf8(r.text));
        // The accepted case: the short last group "5" is read as the byte 5.
        if (*r.message == '\0') {
            EXPECT_NO_THROW(page_->store(p));
            EXPECT_EQ(p.config.net_settings.mac[5], 5u);
            continue;
        }
        try {
            page_->store(p);
            ADD_FAILURE() << "stored";
        } catch (const exception& e) {
            // The message names the field by its caption and quotes the text.
            EXPECT_EQ(std::string(e.what()), r.message);
        }
        // The refused store left every field of the panel as it was, including the address and the
        // check box edited above.
        EXPECT_TRUE(same(p, before));
    }
}

TEST_F(panel_page, an_empty_mac_field_means_no_mac)
{
    panel& p = set_panel(*root_, 0, device_code::panel_1553, 1, 71);
    // A non-default MAC, so clearing the field shows as a change.
    p.config.net_settings.mac = { 2, 0, 0, 0, 0, 9 };
    show(p);
    w<QLineEdit>("mac")->clear();
    page_->store(p);
    // An empty field stores the default MAC value.
    EXPECT_EQ(p.config.net_settings.mac, mac_address {});
}

// ---- buttons --------------------------------------------------------------------------------

TEST_F(panel_page, the_tumbler_cuts_a_button_text_to_four_lines)
{
    panel& p = set_panel(*root_, 0, device_code::panel_1553, 1, 71);
    panel_button& a = p.config.buttons[0];
    a.enabled = true;
    a.mode = button_mode_definition::custom;
    // 24 characters fill six lines of four.
    a.text = "ABCDEFGHIJKLMNOPQRSTUVWX";
    show(p);
    MultiLineEdit* text = text_of('A');
    EXPECT_EQ(text->text(), QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWX"));
    EXPECT_EQ(text->enabled_lines(), 6);

    // The tumbler allows four lines, so the text is cut to its first 16 characters.
    w<QCheckBox>("buttonA_tumbler")->click();
    EXPECT_EQ(text->text(), QStringLiteral("ABCDEFGHIJKLMNOP"));
    EXPECT_EQ(text->enabled_lines(), 4);
    w<QCheckBox>("buttonA_tumbler")->click();
    EXPECT_EQ(text->enabled_lines(), 6);
    // Turning the tumbler off brings back six lines, but the cut part does not come back: the last
    // two lines are blank.
    EXPECT_EQ(text->text(), QStringLiteral("ABCDEFGHIJKLMNOP        "));

    page_->store(p);
    EXPECT_FALSE(a.tumbler);
    // The stored text keeps the 16 characters and not the blanks, and the tumbler is off.
    EXPECT_EQ(a.text, "ABCDEFGHIJKLMNOP");
}

TEST_F(panel_page, a_stored_text_longer_than_the_tumbler_allows_stays_until_edited)
{
    panel& p = set_panel(*root_, 0, device_code::panel_1553, 1, 71);
    panel_button& b = p.config.buttons[1];
    b.enabled = true;
    b.tumbler = true;
    b.text = "ABCDEFGHIJKLMNOPQRSTUVWX";
    show(p);
    // With the tumbler on, the page shows only the first 16 of 24 characters.
    EXPECT_EQ(text_of('B')->text(), QStringLiteral("ABCDEFGHIJKLMNOP"));
    page_->store(p);
    // A store without edits keeps the 24 stored characters rather than the 16 shown.
    EXPECT_EQ(b.text, "ABCDEFGHIJKLMNOPQRSTUVWX");

    text_of('B')->line(0)->setText(QStringLiteral("abcd"));
    page_->store(p);
    EXPECT_EQ(b.text, "abcdEFGHIJKLMNOP");
}

TEST_F(panel_page, double_screen_mode_takes_button_a_out_of_use_alone)
{
    panel& p = set_panel(*root_, 0, device_code::panel_1553, 1, 71);
    for (panel_button& b : p.config.buttons)
        b.enabled = true;
    // Custom mode on button A, so that Down in its mode list reaches "Double screen".
    p.config.buttons[0].mode = button_mode_definition::custom;
    show(p);
    EXPECT_TRUE(w<QCheckBox>("buttonA_tumbler")->isEnabled());
    auto* mode = w<QComboBox>("buttonA_mode");
    mode->setFocus();
    QTest::keyClick(mode, Qt::Key_Down);
    ASSERT_EQ(mode->currentText(), QStringLiteral("Double screen"));
    // Double screen disables A's tumbler and text but leaves its mode list usable.
    EXPECT_FALSE(w<QCheckBox>("buttonA_tumbler")->isEnabled());
    EXPECT_FALSE(text_of('A')->isEnabled());
    EXPECT_TRUE(mode->isEnabled());
    EXPECT_TRUE(w<QCheckBox>("buttonB_tumbler")->isEnabled());
    // Buttons B and V keep their fields, so the mode takes only button A out of use.
    EXPECT_TRUE(text_of('V')->isEnabled());
    // Unchecking A's enabled box also disables its mode list.
    w<QCheckBox>("buttonA_enabled")->click();
    EXPECT_FALSE(mode->isEnabled());
    page_->store(p);
    // The double screen mode is stored together with the disabled button.
    EXPECT_EQ(p.config.buttons[0].mode.value(), button_mode_definition::dscreen);
    EXPECT_FALSE(p.config.buttons[0].enabled);
}

// ---- lists and ranges ------------------------------------------------------------------------

TEST_F(panel_page, shift_begins_run_in_ten_minute_steps_around_the_zero_item)
{
    panel& p = set_panel(*root_, 0, device_code::panel_1553, 1, 71);
    show(p);
    auto* begin = w<QComboBox>("shift_begin");
    // From -12:00 to +12:00 in ten-minute steps gives 24 × 6 + 1 = 145 items, with 00:00 at 12 × 6
    // = 72.
    ASSERT_EQ(begin->count(), 145);
    EXPECT_EQ(begin->itemText(0), QStringLiteral("-12:00"));
    // The zero item has a leading blank in place of the sign.
    EXPECT_EQ(begin->itemText(72), QStringLiteral(" 00:00"));
    EXPECT_EQ(begin->itemText(144), QStringLiteral("+12:00"));
    const int eleven = begin->findText(QStringLiteral("-11:00"));
    // Steps run through the minutes: -11:00 is followed by -10:50.
    EXPECT_EQ(begin->itemText(eleven + 1), QStringLiteral("-10:50"));
    // Minutes carry into the hour: +00:50 is followed by +01:00.
    EXPECT_EQ(begin->itemText(begin->findText(QStringLiteral("+00:50")) + 1), QStringLiteral("+01:00"));
    // A default panel starts at the zero item with the 8-hour length.
    EXPECT_EQ(begin->currentIndex(), 72);
    EXPECT_EQ(w<QComboBox>("shift_length")->currentText(), QStringLiteral("8 hours"));
}

TEST_F(panel_page, the_light_delay_is_a_position_on_a_1601_and_seconds_elsewhere)
{
    panel& big = set_panel(*root_, 1, device_code::panel_1601, 2, 80);
    big.config.light_delay = 3;
    big.config.light_level = 70;
    show(big);
    // On a 1601, the stored light_delay 3 selects the item "30", whose data is 30.
    EXPECT_EQ(w<QComboBox>("light_delay_big")->currentText(), QStringLiteral("30"));
    EXPECT_EQ(w<QComboBox>("light_delay_big")->currentData().toInt(), 30);
    auto* level = w<QSpinBox>("light_level");
    EXPECT_EQ(level->minimum(), 10);
    EXPECT_EQ(level->maximum(), 100);
    EXPECT_EQ(level->singleStep(), 10);
    EXPECT_EQ(level->value(), 70);
    // The stored value is the position in the list, so index 4 stores 4.
    w<QComboBox>("light_delay_big")->setCurrentIndex(4);
    page_->store(big);
    EXPECT_EQ(big.config.light_delay, 4u);

    // The second panel reuses the same page, so level below is the same spin box, now reconfigured
    // for a 1553.
    panel& small = set_panel(*root_, 0, device_code::panel_1553, 1, 71);
    small.config.light_delay = 3;
    show(small);
    // On a 1553 the delay is a spin box in seconds, stepping by 5 up to 1275; the stored 3 shows
    // as 3.
    auto* delay = w<QSpinBox>("light_delay");
    EXPECT_EQ(delay->value(), 3);
    EXPECT_EQ(delay->singleStep(), 5);
    EXPECT_EQ(delay->maximum(), 1275);
    // The same light level box now ends at 15.
    EXPECT_EQ(level->maximum(), 15);
    // Zero shows as "No", and one step up shows "5 s" and stores 5.
    delay->setValue(0);
    EXPECT_EQ(delay->text(), QStringLiteral("No"));
    delay->stepUp();
    EXPECT_EQ(delay->text(), QStringLiteral("5 s"));
    page_->store(small);
    EXPECT_EQ(small.config.light_delay, 5u);
}

TEST_F(panel_page, a_1585_keeps_no_regulator_setting_once_its_page_is_edited)
{
    panel& p = set_panel(*root_, 0, device_code::panel_1585, 1, 75);
    p.config.reg_setup = true;
    show(p);
    auto* setup = w<QCheckBox>("reg_setup");
    // A 1585 shows the regulator setting disabled and unchecked even though the panel has it set.
    EXPECT_FALSE(setup->isEnabled());
    EXPECT_FALSE(setup->isChecked());
    // A look changes nothing.
    page_->store(p);
    // A store without edits keeps the setting.
    EXPECT_TRUE(p.config.reg_setup);
    // Any edit makes the store write the unchecked box, so reg_setup goes off together with the
    // trends edit.
    w<QCheckBox>("thick_trends")->click();
    page_->store(p);
    EXPECT_FALSE(p.config.reg_setup);
    EXPECT_TRUE(p.config.trends_thick);
}

TEST_F(panel_page, values_the_fields_cannot_show_stay_until_edited)
{
    panel& p = set_panel(*root_, 0, device_code::panel_1553, 1, 71);
    panel_config& c = p.config;
    // Each value is outside what its field can show: the combos below end up with no current item.
    c.addr = 200;
    c.light_level = 90;
    c.light_delay = 7;
    c.shift_start = 300;
    c.shift_len = 9;
    p.net_type = protocol_type(protocol_type_definition::datfile);
    const panel before(p);
    show(p);
    EXPECT_EQ(w<QComboBox>("shift_begin")->currentIndex(), -1);
    EXPECT_EQ(w<QComboBox>("net_type")->currentIndex(), -1);
    // A commit without edits keeps every such value.
    ASSERT_TRUE(host_->commit());
    EXPECT_TRUE(same(p, before));

    // Once the page is edited, only the edited field is written; the other out-of-range values
    // stay.
    w<QSpinBox>("light_level")->setValue(4);
    ASSERT_TRUE(host_->commit());
    EXPECT_EQ(c.light_level, 4u);
    EXPECT_EQ(c.addr, 200u);
    EXPECT_EQ(c.shift_start, 300u);
}

TEST_F(panel_page, visiting_every_panel_of_the_full_configuration_changes_nothing)
{
    // The full configuration, visited as built and again with every panel on the bus.
    root_ = test::make_full_config();
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "as configured" : "every panel on the bus");
        if (pass == 1) {
            // Every panel on the bus with its own type; the panel at 42 takes a free module.
            module* spare = root_->modules.find_by_address(1);
            ASSERT_NE(spare, nullptr);
            spare->address = 42;
            // Modules at 42 to 48 get the type codes of panels 1 to 7, so each panel is shown as
            // its own type.
            for (std::size_t i = 1; i < 8; ++i) {
                module* m = root_->modules.find_by_address(static_cast<std::uint32_t>(41 + i));
                ASSERT_NE(m, nullptr);
                m->modif = root_->panels[i].type_code();
                m->status_modif = m->modif;
            }
            // Sorted again, since an address was changed.
            root_->modules.sort_by_address();
        }
        // The first save of a new configuration fills in texts that its formulas keep from
        // then on; the comparison starts after it.
        panel_test::saved(*root_);
        // The reference is taken after the first save, which the existing comment says fills in
        // texts.
        const s11n::storage before = panel_test::saved(*root_);
        for (std::size_t i = 0; i < 8; ++i) {
            show(root_->panels[i]);
            // Each visit may be left and committed, and together they leave the saved
            // configuration unchanged.
            EXPECT_TRUE(page_->can_leave());
            ASSERT_TRUE(host_->commit());
        }
        EXPECT_TRUE(panel_test::saved(*root_).same_as(before));
    }
    // After all visits the page can still copy.
    EXPECT_TRUE(page_->can_copy());
}

// ---- flash size -------------------------------------------------------------------------------

// 24 trends of which four take 100.05 (fits) or 100.2 percent (too much) of a "48" flash:
// the other twenty keep the default period and length.
void fill_trends(panel& p, bool too_much)
{
    p.trends.set_count(24);
    struct setting {
        std::uint32_t period, length;
    };
    // Each pair is period then length, given to the last four trends; the label above gives the
    // percent each table reaches.
    const setting fits[4] = { { 5, 5 }, { 3, 9 }, { 0, 7 }, { 2, 10 } };
    const setting over[4] = { { 2, 2 }, { 4, 10 }, { 0, 7 }, { 2, 10 } };
    // Only trends 20 to 23 are changed; the first twenty keep their defaults.
    for (std::size_t i = 0; i < 4; ++i) {
        const setting& s = (too_much ? over : fits)[i];
        p.trends[20 + i].period = trend_period(s.period);
        p.trends[20 + i].length = trend_length(s.length);
    }
}

TEST_F(panel_page, a_flash_size_under_which_the_trends_do_not_fit_is_refused)
{
    // The prompt records every message box shown for both passes; the count is checked at the end.
    test::scripted_prompt prompt;
    for (bool too_much : { false, true }) {
        SCOPED_TRACE(too_much ? "100.2 percent" : "100.05 percent");
        root_ = std::make_unique<zelta7>();
        panel& p = set_panel(*root_, 0, device_code::panel_1553, 1, 71);
        fill_trends(p, too_much);
        // Flash size 1 is shown as "64".
        p.flash_size = 1;
        {
            // A copy with flash size 0 shows what the smaller flash would hold, without touching
            // the panel.
            panel trial(p);
            trial.flash_size = 0;
            EXPECT_NEAR(trial.trends.memory_percent(trial.ver), too_much ? 100.2 : 100.05, 0.01);
        }
        show(p);
        auto* size = w<QComboBox>("flash_size");
        ASSERT_EQ(size->currentText(), QStringLiteral("64"));
        size->setFocus();
        // Up picks the smaller size, the one the copy above measured.
        QTest::keyClick(size, Qt::Key_Up);
        if (too_much) {
            ASSERT_EQ(prompt.boxes().size(), 1u);
            EXPECT_EQ(prompt.boxes()[0].text, QStringLiteral("Memory of trends exceeded"));
            // Over the limit, the box is shown, the choice goes back to "64", the panel keeps size
            // 1 and the host gets no call.
            EXPECT_EQ(size->currentText(), QStringLiteral("64"));
            EXPECT_EQ(p.flash_size.value(), 1u);
            EXPECT_TRUE(host_->calls().empty());
        } else {
            EXPECT_TRUE(prompt.boxes().empty());
            // Within the limit, the smaller size is written at once and the host gets one change
            // notice.
            EXPECT_EQ(p.flash_size.value(), 0u);
            EXPECT_EQ(host_->call_names(), (std::vector<std::string> { "unit_changed" }));
        }
        // A larger flash always holds what a smaller one held.
        size->setCurrentIndex(0);
        // End picks the last, largest size, whatever was chosen before; no box appears for it, as
        // the final count shows.
        QTest::keyClick(size, Qt::Key_End);
        EXPECT_EQ(p.flash_size.value(), 2u);
        ASSERT_TRUE(host_->commit());
        EXPECT_EQ(p.flash_size.value(), 2u);
    }
    // Only the over-limit pass showed a box.
    EXPECT_EQ(prompt.boxes().size(), 1u);
}

TEST_F(panel_page, below_version_71_get_reads_nothing)
{
    // Version 1.70, below the 71 the test name gives.
    panel& p = set_panel(*root_, 0, device_code::panel_1553, 1, 70);
    const panel before(p);
    // Any attempt to make a protocol fails the test, so reaching the device is caught.
    install_protocol_maker([](zelta7*, const exch_params&) -> std::unique_ptr<protocol> {
        ADD_FAILURE() << "the device was reached";
        return nullptr;
    });
    show(p);
    w<QSpinBox>("address")->setValue(3);
    // Reading the flash size does nothing here: not even the edited address is stored, unlike the
    // device test below.
    page_->on_read_flash_size(false);
    install_protocol_maker(nullptr);
    EXPECT_TRUE(same(p, before));
    EXPECT_TRUE(host_->calls().empty());
    // The flash size group is disabled at this version.
    EXPECT_FALSE(w<QGroupBox>("flash_size_gr")->isEnabled());
}

// ---- users and library ----------------------------------------------------------------------

TEST_F(panel_page, the_users_dialog_replaces_the_users_only_when_accepted)
{
    panel& p = set_panel(*root_, 0, device_code::panel_1553, 1, 75);
    p.rigs.enabled = true;
    show(p);
    const rig_list before = p.rigs;
    for (bool accept : { false, true }) {
        // The script edits row 2, then presses OK or Cancel depending on the pass; its result is
        // the dialog's result.
        panel_test::dialog_script script([accept](QDialog& d) {
            auto* users = d.findChild<QListWidget*>(QStringLiteral("users"));
            users->setCurrentRow(2);
            d.findChild<QLineEdit*>(QStringLiteral("caption"))->setText(QStringLiteral("Operator"));
            d.findChild<QGroupBox*>(QStringLiteral("groupBox"))->setChecked(true);
            auto* button = d.findChild<QPushButton*>(QLatin1String(accept ? "ok" : "cancel"));
            button->click();
            return d.result();
        });
        w<QPushButton>("rigs")->click();
        // The dialog title ends with a blank.
        EXPECT_EQ(script.titles, (std::vector<std::string> { "Rights settings " }));
        if (!accept) {
            // Cancel leaves the users as they were.
            EXPECT_TRUE(p.rigs == before);
            continue;
        }
        EXPECT_EQ(p.rigs.at(2).caption(), "Operator");
        EXPECT_TRUE(p.rigs.at(2).enabled);
        // The users accepted from the dialog belong to this panel.
        EXPECT_EQ(p.rigs.owner(), &p);
    }
}

TEST_F(panel_page, the_library_button_opens_the_panel_library)
{
    panel& p = set_panel(*root_, 1, device_code::panel_1601, 2, 80);
    test::scripted_prompt prompt;
    show(p);
    w<QPushButton>("lib")->click();
    // The library is asked for by the panel's display name; index 1 is "Panel 2".
    EXPECT_EQ(prompt.asked(), (std::vector<std::string> { "manage_library: Panel 2" }));
}

// ---- reading the flash size ---------------------------------------------------------------

// The page against the simulator as the panel's device.
class panel_page_device : public panel_page {
protected:
    void TearDown() override
    {
        // The protocol maker is removed, so later tests do not reach a simulator that has already
        // gone.
        install_protocol_maker(nullptr);
        panel_page::TearDown();
    }

    // The simulator's panel at zelbus address 1 with the identification of v.
    static std::vector<std::string> device_of(const version& v, const std::string& size, const std::string& kind)
    {
        // The device's modification code and bytes 2 and 3 of the packed version make up the
        // simulator's identification.
        const std::vector<std::uint8_t> id = v.pack();
        return { "--device", "1:" + std::to_string(v.modif.value()) + ":" + std::to_string(id[2]) + ":" + std::to_string(id[3]),
            "--flash-size", size, "--flash-kind", kind };
    }
    // The panel reaches sim over TCP; the window's protocols do with short time-outs.
    void reach(test::zsim_process& sim, panel& p)
    {
        // Zelbus over TCP to the simulator's host at address 1.
        p.comm.type = protocol_type_definition::zelbus;
        p.comm.use_tcp = true;
        p.comm.tcp_host = sim.host();
        p.comm.addr = 1;
        // Every protocol the window makes connects to this simulator over TCP at the requested
        // address, with the window's root attached.
        install_protocol_maker([&sim](zelta7* r, const exch_params& params) -> std::unique_ptr<protocol> {
            std::unique_ptr<comm::zelbus> link = test::connect_zelbus(test::wire::tcp, sim, nullptr, params.addr);
            link->root = r;
            return link;
        });
    }
};

TEST_F(panel_page_device, get_stores_the_page_then_takes_the_size_of_a_device_of_the_same_version)
{
    // Flash size 0 at the start, so reading it shows a change.
    panel& p = set_panel(*root_, 0, device_code::panel_1553, 1, 71);
    p.flash_size = 0;
    // Size 4 of kind 2 is the "64" flash.
    test::zsim_process sim(device_of(p.ver, "4", "2"));
    reach(sim, p);
    show(p);
    // The address is edited but not committed; the click must store it before reading.
    w<QSpinBox>("address")->setValue(12);
    w<QPushButton>("get_flash_size")->click();
    // The device's flash is read back as size 1, shown as "64".
    EXPECT_EQ(p.flash_size.value(), 1u);
    EXPECT_EQ(p.config.addr, 12u);
    EXPECT_EQ(w<QComboBox>("flash_size")->currentText(), QStringLiteral("64"));
    // The store and the size change together give the host a single notice.
    EXPECT_EQ(host_->call_names(), (std::vector<std::string> { "unit_changed" }));
    // The simulator received at least one request.
    EXPECT_GT(sim.count(), 0u);

    // A device one software version on: the exact check refuses it before the size is read,
    // after the page was stored.
    version newer = p.ver;
    // A minor version one above the panel's 71.
    newer.modpo = 72;
    test::zsim_process other(device_of(newer, "3", "3"));
    reach(other, p);
    show(p);
    w<QCheckBox>("stat_recalc")->click();
    // The check throws before the size is read.
    EXPECT_THROW(page_->on_read_flash_size(false), version::module_modpo_mismatch);
    EXPECT_EQ(p.flash_size.value(), 1u);
    // The page was already stored when the check threw: the statistics box is on and the flash
    // size is unchanged.
    EXPECT_TRUE(p.config.stat_calc);
    // The host got no call.
    EXPECT_TRUE(host_->calls().empty());
}

} // namespace
