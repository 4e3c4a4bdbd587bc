// The processor's page in the host window: its version list, the enabling by type, letter and
// the other fields, what a store writes, refused MACs, the reserve switch, the serial exchange,
// the version change back against the stages, and paste.
#include "gui/pages/devices/processor_editor.h"

#include "common/exception.h"
#include "gui/framework/combo_helpers.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/devices/processor.h"
#include "zelta7/process/stage.h"

#include "support/gui_host_window.h"
#include "support/gui_scripted_prompt.h"

#include "gui/pages/channels/channel_pages_support.h"
#include "gui/pages/panels/panel_pages_support.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QToolButton>

#include <boost/asio/ip/address_v4.hpp>

#include <memory>

namespace {

using boost::asio::ip::make_address_v4;
using panel_test::same;

class processor_page : public panel_test::fixture {
protected:
    // The page is built after the base set-up and destroyed before the base tear-down, so it lives
    // only inside what the base fixture provides.
    void SetUp() override
    {
        panel_test::fixture::SetUp();
        page_ = std::make_unique<test::hosted<processor_editor>>();
    }
    void TearDown() override
    {
        page_.reset();
        panel_test::fixture::TearDown();
    }

    // The configuration's processor of the type and letter, shown.
    processor& show(std::uint32_t type, char letter)
    {
        // Sets the type and letter on root_.cpu and shows it. It then clears the host's recorded
        // calls, so a test sees only the calls its own actions cause.
        root_.cpu.ver = version(module_modif(type));
        root_.cpu.ver.modpo = static_cast<std::uint8_t>(letter);
        page_->show(root_.cpu);
        page_->host().clear_calls();
        return root_.cpu;
    }
    // Finds a named child of the hosted page, cast to W.
    template <class W = QWidget>
    W* w(const char* name)
    {
        return page_->child<W>(name);
    }

    test::scripted_prompt prompt_;
    zelta7 root_;
    std::unique_ptr<test::hosted<processor_editor>> page_;
};

TEST_F(processor_page, the_versions_are_those_of_the_type)
{
    // Each type offers its own list: 785 offers 1.01 to 1.18 and 801 offers 1.00 and 1.01, and the
    // letter picks the current entry. A letter the type lacks falls back to the type's default,
    // 1.01 for 801 and 1.18 for 785.
    const struct {
        std::uint32_t type;
        char letter;
        QStringList items;
        QString current;
    } cases[] = {
        { 785, 'C', { "1.01", "1.02", "1.03", "1.04", "1.05", "1.06", "1.07", "1.08", "1.09", "1.10", "1.11", "1.12",
                        "1.13", "1.14", "1.15", "1.16", "1.17", "1.18" },
            "1.02" },
        { 801, 'R', { "1.00", "1.01" }, "1.00" },
        // A letter the type lacks shows the type's default.
        { 801, 'C', { "1.00", "1.01" }, "1.01" },
        { 785, 'A', {}, "1.18" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.letter);
        show(c.type, c.letter);
        auto* version = w<QComboBox>("version");
        QStringList expected = c.items;
        // An empty list in a case stands for 785's full list, built as 1.01 to 1.18 with two-digit
        // minors.
        if (expected.isEmpty())
            for (int i = 1; i <= 18; ++i)
                expected << QStringLiteral("1.%1").arg(i, 2, 10, QLatin1Char('0'));
        EXPECT_EQ(test::combo_texts(version), expected);
        EXPECT_EQ(version->currentText(), c.current);
    }
    // A processor of type 0 shows an empty version combo.
    root_.cpu.ver.modif = module_modif(0);
    page_->show(root_.cpu);
    EXPECT_EQ(w<QComboBox>("version")->count(), 0);
}

TEST_F(processor_page, fields_take_input_by_type_letter_and_the_other_fields)
{
    const struct {
        std::uint32_t type;
        char letter;
        bool sntp_on;
        bool reserve;
        bool use_sntp;
        bool zone;
        bool lan;
        bool lan2;
        bool reserve_lan2;
        bool virtual_group;
    } cases[] = {
        { 785, 'F', true, true, false, false, false, false, false, false },
        { 785, 'G', true, true, true, false, false, false, false, false },
        { 785, 'J', true, false, true, false, false, false, false, false },
        { 785, 'K', true, false, true, true, false, false, false, false },
        { 785, 'K', false, false, true, false, false, false, false, false },
        { 801, 'R', true, true, true, true, true, true, true, true },
        { 801, 'S', false, false, true, false, false, true, false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + c.letter + (c.sntp_on ? " sntp" : "") + (c.reserve ? " reserve" : ""));
        root_.cpu.use_sntp = c.sntp_on;
        root_.cpu.reserve = c.reserve;
        show(c.type, c.letter);
        // The two 785 K rows differ only in the sntp switch, and only the one with it on enables
        // the time zone. In each row the serial exchange follows the reserve flag, and addr_virt
        // is never editable.
        EXPECT_EQ(w("use_sntp")->isEnabled(), c.use_sntp);
        EXPECT_EQ(w("time_zone")->isEnabled(), c.zone);
        EXPECT_EQ(w("time_zone_lb")->isEnabled(), c.zone);
        EXPECT_EQ(w("sntp_lan")->isEnabled(), c.lan);
        EXPECT_EQ(w("sntp_lan_label")->isEnabled(), c.lan);
        EXPECT_EQ(w("network_2")->isEnabled(), c.lan2);
        EXPECT_EQ(w("network_res_2")->isEnabled(), c.reserve_lan2);
        EXPECT_EQ(w("has_virtual")->isEnabled(), c.virtual_group);
        EXPECT_EQ(w<QToolButton>("serial_exch")->defaultAction()->isEnabled(), c.reserve);
        EXPECT_FALSE(w("addr_virt")->isEnabled());
    }
}

TEST_F(processor_page, the_line_settings_and_set_zelbus_serve_modbus_only)
{
    root_.cpu.net_type = protocol_type(protocol_type_definition::zelbus);
    show(801, 'S');
    // Under zelbus the line settings and setzelbus are disabled; choosing modbus enables all four
    // without a store.
    for (const char* name : { "baud", "parity", "stopbits", "setzelbus" })
        EXPECT_FALSE(w(name)->isEnabled()) << name;
    page_->choose("net_type", protocol_type_definition::modbus);
    for (const char* name : { "baud", "parity", "stopbits", "setzelbus" })
        EXPECT_TRUE(w(name)->isEnabled()) << name;
}

TEST_F(processor_page, not_use_gate_disables_its_own_gateway_only)
{
    root_.cpu.reserve = true;
    root_.cpu.has_virt = true;
    show(801, 'S');
    // Only the reserve gateway is disabled. Text typed into it while disabled is still stored,
    // together with the flag.
    w<QCheckBox>("not_use_gate_res")->click();
    EXPECT_FALSE(w("gate_res")->isEnabled());
    for (const char* other : { "gate", "gate_2", "gate_res_2", "vlan_gate", "vlan_gate_2" })
        EXPECT_TRUE(w(other)->isEnabled()) << other;
    w<QLineEdit>("gate_res")->setText(QStringLiteral("10.9.8.7"));
    page_->host().commit();
    EXPECT_TRUE(root_.cpu.net_reserv.not_use_gate);
    EXPECT_EQ(root_.cpu.net_reserv.gateway, make_address_v4("10.9.8.7"));
}

TEST_F(processor_page, a_store_writes_what_was_edited_and_the_address_to_four_interfaces)
{
    // Values that the widgets cannot show, such as zone -2 and the datfile protocol, must survive
    // a store that edited nothing.
    root_.cpu.zone = -2;
    root_.cpu.net_type = protocol_type(protocol_type_definition::datfile);
    root_.cpu.lan2_net_master.addr = 9;
    root_.cpu.sntp = make_address_v4("10.0.0.1");
    root_.cpu.sntp_lan = ether_lan_type(ether_lan_type_definition::lan2);
    show(801, 'S');
    // A look writes nothing, also where the widgets cannot show the value.
    const processor before(root_.cpu);
    page_->host().commit();
    EXPECT_TRUE(same(root_.cpu, before));
    EXPECT_EQ(root_.cpu.zone, -2);

    // The address is mirrored into addr_virt at once. On store it goes to all four net settings,
    // the two LANs and the two VLANs.
    w<QSpinBox>("addr")->setValue(7);
    EXPECT_EQ(w<QSpinBox>("addr_virt")->value(), 7);
    w<QLineEdit>("vlan_hostname_2")->setText(QStringLiteral("172.016.300.6"));
    w<QLineEdit>("sntp")->setText(QString());
    w<QLineEdit>("mac_2")->setText(QStringLiteral("0a:1b:2c:3d:4e:5f"));
    page_->choose("sntp_lan", 0);
    page_->host().commit();
    processor& p = root_.cpu;
    for (const net_settings* n : { &p.net_master, &p.lan2_net_master, &p.vlan1, &p.vlan2 })
        EXPECT_EQ(n->addr, 7);
    EXPECT_EQ(p.vlan2.hostname, make_address_v4("172.16.255.6"));
    // An emptied address is 0.0.0.0, as the other address fields give it.
    EXPECT_EQ(p.sntp, make_address_v4("0.0.0.0"));
    EXPECT_EQ(p.lan2_net_master.mac, (mac_address { 0x0a, 0x1b, 0x2c, 0x3d, 0x4e, 0x5f }));
    EXPECT_EQ(p.sntp_lan.value(), 0u);
    // Fields left alone keep their values through an edited store too.
    EXPECT_EQ(p.zone, -2);
    EXPECT_EQ(p.net_type.value(), protocol_type_definition::datfile);

    // An edit taken back after a store is an edit again.
    w<QSpinBox>("addr")->setValue(before.net_master.addr);
    page_->host().commit();
    EXPECT_EQ(p.net_master.addr, before.net_master.addr);
}

TEST_F(processor_page, a_mac_that_is_no_address_refuses_the_store_naming_its_field)
{
    const struct {
        const char* field;
        const char* name;
    } cases[] = {
        { "mac", "Main / LAN1 / MAC address" },
        { "mac_2", "Main / LAN2 / MAC address" },
        { "mac_res", "Reserve / LAN1 / MAC address" },
        { "mac_res_2", "Reserve / LAN2 / MAC address" },
        { "vlan_mac", "Virtual / VLAN1 / MAC address" },
        { "vlan_mac_2", "Virtual / VLAN2 / MAC address" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        show(801, 'S');
        const processor before(root_.cpu);
        // The address edit made next to the bad MAC proves the refusal stores nothing, leaving the
        // whole processor equal to before.
        w<QSpinBox>("addr")->setValue(11);
        w<QLineEdit>(c.field)->setText(QStringLiteral("02:0"));
        try {
            page_->host().commit();
            ADD_FAILURE() << "stored";
        } catch (const exception& e) {
            EXPECT_EQ(std::string(e.what()), std::string(c.name) + ": \"" + w<QLineEdit>(c.field)->text().toStdString()
                    + "\" is not a MAC address");
        }
        EXPECT_TRUE(same(root_.cpu, before));
    }
}

TEST_F(processor_page, the_reserve_switch_stores_at_once_and_tells_before_the_controls_follow)
{
    show(801, 'S');
    // The spy counts the signals. The connected lambda records the state at the moment each signal
    // is sent.
    QSignalSpy told(&page_->page(), &processor_editor::reserve_clicked);
    bool stored_when_told = false;
    QObject::connect(&page_->page(), &processor_editor::reserve_clicked,
        [&] { stored_when_told = root_.cpu.reserve && !page_->child("has_virtual")->isEnabled(); });
    w<QGroupBox>("network_res_gr")->setChecked(false);
    w<QSpinBox>("serial")->setValue(321);
    // Emitting clicked directly lets the test set the checked state itself: the first emit comes
    // while unchecked, the second while checked.
    emit w<QGroupBox>("network_res_gr")->clicked(true);
    w<QGroupBox>("network_res_gr")->setChecked(true);
    emit w<QGroupBox>("network_res_gr")->clicked(true);
    EXPECT_EQ(told.count(), 2);
    EXPECT_TRUE(root_.cpu.reserve);
    EXPECT_TRUE(stored_when_told);
    // The serial typed before the switch is stored along with it.
    EXPECT_EQ(root_.cpu.serial, 321u);
    EXPECT_TRUE(w("has_virtual")->isEnabled());
    EXPECT_TRUE(w<QToolButton>("serial_exch")->defaultAction()->isEnabled());
}

TEST_F(processor_page, the_exchange_swaps_the_two_serials_only)
{
    root_.cpu.serial = 11;
    root_.cpu.reserve_ser = 22;
    root_.cpu.reserve = true;
    show(801, 'S');
    // The exchange swaps only the two spin boxes. root_ keeps 11 until the commit stores 22 and
    // 11.
    w<QToolButton>("serial_exch")->defaultAction()->trigger();
    EXPECT_EQ(w<QSpinBox>("serial")->value(), 22);
    EXPECT_EQ(w<QSpinBox>("reserv_serial")->value(), 11);
    EXPECT_EQ(root_.cpu.serial, 11u);
    page_->host().commit();
    EXPECT_EQ(root_.cpu.serial, 22u);
    EXPECT_EQ(root_.cpu.reserve_ser, 11u);
}

TEST_F(processor_page, going_back_from_s_is_checked_against_the_stages_regulator_actions)
{
    // The stage's first param is on a regulator and holds set_auto and enable_auto_mode points.
    // The second param, on channel 40, also holds enable_auto_mode. The expected text names only
    // the first param's enable_auto_mode.
    root_.stages.push_back(stage());
    stage& s = root_.stages.at(0);
    s.push_back(stage_param());
    s.at(0).chan = cnumber(cnumber::regulator_code, 0);
    stage_point plain;
    plain.action = tagged_enum<stage_point_action_definition>(stage_point_action_definition::set_auto);
    stage_point mode;
    mode.action = tagged_enum<stage_point_action_definition>(stage_point_action_definition::enable_auto_mode);
    s.at(0).push_back(plain);
    s.at(0).push_back(mode);
    s.push_back(stage_param());
    s.at(1).chan = cnumber(40, 0);
    s.at(1).push_back(mode);

    show(785, 'S');
    // Choosing R from S is refused with one box naming the stage, the param and the action. The
    // combo returns to S and the letter stays.
    page_->choose("version", 'R');
    ASSERT_EQ(prompt_.boxes().size(), 1u);
    EXPECT_EQ(prompt_.boxes()[0].text.toStdString(), "Can't to change to old proc version:\n - " + s.display_name() + ": "
            + s.at(0).display_name() + " action Enable auto mode not available\n");
    EXPECT_EQ(w<QComboBox>("version")->currentData().toInt(), 'S');
    EXPECT_EQ(root_.cpu.ver.modpo, 'S');

    // From 'R' any change goes through, and the links hear of it.
    show(785, 'R');
    // From R to C no box is added and the letter is stored at once. The host records one call more
    // than there are links.
    page_->choose("version", 'C');
    EXPECT_EQ(prompt_.boxes().size(), 1u);
    EXPECT_EQ(root_.cpu.ver.modpo, 'C');
    const auto& calls = page_->host().calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front().u, &root_.links);
    EXPECT_EQ(calls.size(), 1 + root_.links.size());
}

TEST_F(processor_page, paste_shows_a_record_under_the_configurations_version_and_serials)
{
    root_.cpu.serial = 5;
    root_.cpu.reserve_ser = 6;
    show(801, 'R');
    processor other;
    other.ver = version(module_modif(801));
    other.serial = 99;
    other.reserve_ser = 98;
    other.power_check = true;
    other.net_master.hostname = make_address_v4("10.1.1.1");
    // Paste accepts a processor record and refuses the module list.
    ASSERT_TRUE(page_->page().can_paste(other));
    EXPECT_FALSE(page_->page().can_paste(root_.modules));
    page_->page().paste(other);
    // The pasted record is shown under the configuration's letter R, so its version reads 1.00.
    // The configuration's serials 5 and 6 replace 99 and 98, while the power check and hostname
    // come from the record and are stored on commit.
    EXPECT_EQ(w<QComboBox>("version")->currentText(), QStringLiteral("1.00"));
    EXPECT_EQ(w<QSpinBox>("serial")->value(), 5);
    EXPECT_EQ(w<QSpinBox>("reserv_serial")->value(), 6);
    EXPECT_TRUE(w<QCheckBox>("power_check")->isChecked());
    page_->host().commit();
    EXPECT_TRUE(root_.cpu.power_check);
    EXPECT_EQ(root_.cpu.net_master.hostname, make_address_v4("10.1.1.1"));
    EXPECT_EQ(root_.cpu.serial, 5u);

    // copy builds a new processor from the page, owned here by the unique_ptr, holding the pasted
    // power check and letter R.
    const std::unique_ptr<unit> copied(page_->page().copy());
    const auto& made = dynamic_cast<const processor&>(*copied);
    EXPECT_TRUE(made.power_check);
    EXPECT_EQ(made.ver.modpo, 'R');
}

TEST_F(processor_page, validation_fields_lead_to_the_address_the_first_ip_and_the_time_server)
{
    show(801, 'S');
    // Field indexes 0 to 2 lead to the address, the first hostname and the time server; index 3
    // has no widget.
    EXPECT_EQ(page_->page().field_widget(0), w("addr"));
    EXPECT_EQ(page_->page().field_widget(1), w("hostname"));
    EXPECT_EQ(page_->page().field_widget(2), w("sntp"));
    EXPECT_EQ(page_->page().field_widget(3), nullptr);
}

} // namespace
