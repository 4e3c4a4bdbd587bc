// The port page of the link modules on the modules page: the three layouts, the line settings
// per port and protocol, the protocol change that removes analog output groups, cleared cells,
// time-outs, what a store writes, and the qx410's refused MAC.
#include "common/exception.h"
#include "gui/framework/combo_helpers.h"
#include "gui/pages/devices/module_port_models.h"
#include "gui/pages/devices/qx310_editor.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/devices/qxc_module.h"

#include "modules_page_support.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>

#include <boost/asio/ip/address_v4.hpp>

namespace {

using boost::asio::ip::make_address_v4;
using modules_test::child;
using modules_test::same;

// Modules are added to root_ before show(). The page edits its own working list, which reaches
// root_ only through host_->commit().
class port_pages : public modules_test::page_fixture {
protected:
    // Makes a module of the type through the module list and gives it the address that the tests
    // later use to find its row.
    qxc_module& add(std::uint32_t type, std::uint32_t address)
    {
        auto& q = dynamic_cast<qxc_module&>(root_->modules.make_module(type, false));
        q.address = address;
        return q;
    }
    // Reads the page's working list at the module's row rather than root_. This lets a test prove
    // an edit has not reached it before a store.
    const qxc_module& shown_module(std::uint32_t address)
    {
        return dynamic_cast<const qxc_module&>(working().at(static_cast<std::size_t>(row_of(address))));
    }
    // isVisibleTo the page counts a widget as shown whenever it would show with the page, whatever
    // the page's own visibility.
    bool visible(const char* name) { return port<QWidget>(name)->isVisibleTo(page_); }
    // The display text of one row of a port table; the port models have a single column.
    QString cell_text(const char* table, int row)
    {
        auto* view = port<QTableView>(table);
        return view->model()->index(row, 0).data().toString();
    }
};

TEST_F(port_pages, each_model_lays_the_page_out_its_way)
{
    add(device_code::qx310, 1);
    add(device_code::qx320, 2);
    add(device_code::qx410, 3);
    show();
    const struct {
        std::uint32_t address;
        const char* title;
        bool port1_serial;
        bool timeouts;
        bool port2;
        bool ports34;
        bool network;
        int spacing;
    } layouts[] = {
        { 3, "Port settings", false, false, false, false, true, 0 },
        { 1, "Port 1 settings", true, false, true, false, false, 6 },
        { 2, "Port 1 settings", true, true, true, true, false, 6 },
        { 3, "Port settings", false, false, false, false, true, 0 },
        { 1, "Port 1 settings", true, false, true, false, false, 6 },
    };
    // Rows are visited in the order 3,1,2,3,1. Each layout is therefore also checked after a
    // different one was applied, not only on first show.
    for (const auto& l : layouts) {
        SCOPED_TRACE(l.address);
        select(row_of(l.address));
        // The qx410 has one "Port settings" group with the untitled network box, no serial fields
        // and zero spacing. The qx310 has ports 1 and 2. The qx320 has four ports and the
        // time-outs.
        EXPECT_EQ(port<QGroupBox>("protocol")->title(), QLatin1String(l.title));
        for (const char* name : { "net_type", "net_type_lb", "baud", "baud_lb", "parity", "parity_lb", "stopbits",
                 "stopbits_lb", "dev_type", "dev_type_lb" })
            EXPECT_EQ(visible(name), l.port1_serial) << name;
        for (const char* name : { "timeout", "timeout_lb", "timeout_2", "timeout_lb_2" })
            EXPECT_EQ(visible(name), l.timeouts) << name;
        EXPECT_EQ(visible("protocol_2"), l.port2);
        EXPECT_EQ(visible("protocol_3"), l.ports34);
        EXPECT_EQ(visible("protocol_4"), l.ports34);
        EXPECT_EQ(visible("net_settings"), l.network);
        if (l.network) {
            EXPECT_EQ(port<QGroupBox>("net_settings")->title(), QString());
        }
        EXPECT_EQ(qobject_cast<QFormLayout*>(port<QGroupBox>("protocol")->layout())->verticalSpacing(), l.spacing);
    }
}

TEST_F(port_pages, the_line_settings_serve_modbus_ports_the_device_kind_zelbus_ports)
{
    qxc_module& q = add(device_code::qx320, 1);
    // The four ports get types 1,2,2,1. The modbus table below expects line settings on ports 2
    // and 3 and the device kind on ports 1 and 4.
    q.qx320.protocol_types = { protocol_type(1), protocol_type(2), protocol_type(2), protocol_type(1) };
    show();
    select(1);
    const char* suffix[] = { "", "_2", "_3", "_4" };
    const bool modbus[] = { false, true, true, false };
    for (int p = 0; p < 4; ++p) {
        SCOPED_TRACE(p);
        for (const char* base : { "baud", "parity", "stopbits" })
            EXPECT_EQ(port<QWidget>((std::string(base) + suffix[p]).c_str())->isEnabled(), modbus[p]) << base;
        // The device kind is enabled on exactly the ports where the line settings are not.
        EXPECT_EQ(port<QWidget>((std::string("dev_type") + suffix[p]).c_str())->isEnabled(), !modbus[p]);
    }
    // Switching port 4 to modbus moves it to the line settings at once, with no store.
    choose(port<QComboBox>("net_type_4"), protocol_type_definition::modbus);
    EXPECT_TRUE(port<QWidget>("baud_4")->isEnabled());
    EXPECT_FALSE(port<QWidget>("dev_type_4")->isEnabled());
}

TEST_F(port_pages, zelbus_for_a_port_with_analog_output_groups_asks_to_remove_them)
{
    // Each answer runs on a fresh configuration and module, so the first run's outcome does not
    // leak into the second.
    for (const char* answer : { "Cancel", "Change" }) {
        SCOPED_TRACE(answer);
        root_ = std::make_unique<zelta7>();
        qxc_module& q = add(device_code::qx310, 1);
        q.qx310.protocol_types[1] = protocol_type(protocol_type_definition::modbus);
        // On the qx310, port 2's cells are names 8 to 15, so names[8] and names[9] are rows 0 and
        // 1 of chans_2.
        q.qx310.names[8] = "AO3";
        q.qx310.names[9] = "DI4";
        show();
        select(1);
        const std::size_t asked = prompt_.boxes().size();
        // The answer is set before the choice because the box is raised while the combo changes.
        prompt_.answer_button(QLatin1String(answer));
        choose(port<QComboBox>("net_type_2"), protocol_type_definition::zelbus);
        ASSERT_EQ(prompt_.boxes().size(), asked + 1);
        const prompt_box& box = prompt_.boxes().back();
        EXPECT_EQ(box.title, QStringLiteral("Changing type"));
        EXPECT_EQ(box.text, QStringLiteral("MODBUS port has ao groups. They will be removed"));
        EXPECT_EQ(box.buttons, (QStringList { "Change", "Cancel" }));
        EXPECT_EQ(box.default_button, 0);
        EXPECT_EQ(box.escape_button, -1);
        const bool change = QLatin1String(answer) == QLatin1String("Change");
        // Change clears only the AO cell, leaving DI4, and keeps zelbus with the line settings
        // disabled. Cancel puts the combo back to modbus and keeps the cell.
        EXPECT_EQ(cell_text("chans_2", 0), change ? QString() : QStringLiteral("AO3"));
        EXPECT_EQ(cell_text("chans_2", 1), QStringLiteral("DI4"));
        EXPECT_EQ(combo_value<protocol_type_definition>(port<QComboBox>("net_type_2")).value(),
            change ? protocol_type_definition::zelbus : protocol_type_definition::modbus);
        EXPECT_EQ(port<QWidget>("baud_2")->isEnabled(), !change);
        // The module changes only when the page stores.
        EXPECT_EQ(shown_module(1).qx310.names[8], "AO3");
        ASSERT_TRUE(host_->commit());
        EXPECT_EQ(dynamic_cast<const qxc_module&>(*root_->modules.find_by_address(1)).qx310.names[8],
            change ? "" : "AO3");
    }
}

TEST_F(port_pages, other_protocol_choices_ask_nothing)
{
    qxc_module& q = add(device_code::qx320, 1);
    // On the qx320 each port has 16 cells, so names[16] is row 0 of chans_2. Zelbus on port 1,
    // which holds only DI1, and modbus on port 2 both raise no box.
    q.qx320.names[0] = "DI1";
    q.qx320.names[16] = "AO1";
    show();
    select(1);
    choose(port<QComboBox>("net_type"), protocol_type_definition::zelbus);
    choose(port<QComboBox>("net_type_2"), protocol_type_definition::modbus);
    EXPECT_TRUE(prompt_.boxes().empty());
    EXPECT_EQ(cell_text("chans_2", 0), QStringLiteral("AO1"));
}

TEST_F(port_pages, a_ports_changed_devices_clear_the_current_cell_of_its_table_only)
{
    add(device_code::qx310, 1);
    show();
    select(1);
    auto* first = port<QTableView>("chans");
    auto* second = port<QTableView>("chans_2");
    // Both tables get a current cell before port 2's device kind changes; only port 2's cell is
    // cleared.
    first->setCurrentIndex(first->model()->index(2, 0));
    second->setCurrentIndex(second->model()->index(3, 0));
    choose(port<QComboBox>("dev_type_2"), qx_bus_dev_type_definition::controllers);
    EXPECT_FALSE(second->currentIndex().isValid());
    EXPECT_EQ(first->currentIndex().row(), 2);
}

TEST_F(port_pages, time_outs_show_at_a_tenth_and_stay_unless_edited)
{
    qxc_module& q = add(device_code::qx320, 1);
    // 0.37 shows as 0.4 and 0.1 as 0.3. An unedited store still writes back the exact floats,
    // while editing the third box stores 0.8 for that port alone.
    q.qx320.timeouts = { 0.37f, 0.1f, 2.0f, 1.25f };
    show();
    select(1);
    EXPECT_DOUBLE_EQ(port<QDoubleSpinBox>("timeout")->value(), 0.4);
    EXPECT_DOUBLE_EQ(port<QDoubleSpinBox>("timeout_2")->value(), 0.3);
    EXPECT_EQ(port<QDoubleSpinBox>("timeout")->suffix(), QStringLiteral(" c"));
    ASSERT_TRUE(host_->commit());
    const auto& stored = dynamic_cast<const qxc_module&>(*root_->modules.find_by_address(1));
    EXPECT_EQ(stored.qx320.timeouts, (std::array<float, 4> { 0.37f, 0.1f, 2.0f, 1.25f }));
    port<QDoubleSpinBox>("timeout_3")->setValue(0.8);
    ASSERT_TRUE(host_->commit());
    EXPECT_FLOAT_EQ(dynamic_cast<const qxc_module&>(*root_->modules.find_by_address(1)).qx320.timeouts[2], 0.8f);
}

TEST_F(port_pages, a_store_writes_the_groups_and_the_changed_settings)
{
    qxc_module& q = add(device_code::qx310, 1);
    // A protocol the port combos do not offer stays while the port is not edited.
    q.qx310.protocol_types[0] = protocol_type(protocol_type_definition::datfile);
    q.qx310.names[3] = "DI2";
    const qxc_module original(q);
    show();
    select(1);
    EXPECT_EQ(cell_text("chans", 3), QStringLiteral("DI2"));
    // No combo entry matches datfile, so the combo shows index -1. A store without edits still
    // leaves the module equal to its copy.
    EXPECT_EQ(port<QComboBox>("net_type")->currentIndex(), -1);
    ASSERT_TRUE(host_->commit());
    EXPECT_TRUE(same(*root_->modules.find_by_address(1), original));

    // Row 5 of chans_2 is names[8+5] = names[13]. Port 2's line settings are params[1], so baud 6
    // lands there while port 1 keeps datfile.
    auto* model = qobject_cast<qx310_module_model*>(port<QTableView>("chans_2")->model());
    ASSERT_NE(model, nullptr);
    model->setData(model->index(5, 0), QStringLiteral("DO9"));
    choose(port<QComboBox>("net_type_2"), protocol_type_definition::modbus);
    choose(port<QComboBox>("baud_2"), 6);
    ASSERT_TRUE(host_->commit());
    const auto& stored = dynamic_cast<const qxc_module&>(*root_->modules.find_by_address(1));
    EXPECT_EQ(stored.qx310.names[13], "DO9");
    EXPECT_EQ(stored.qx310.names[3], "DI2");
    EXPECT_EQ(stored.qx310.protocol_types[0].value(), protocol_type_definition::datfile);
    EXPECT_EQ(stored.qx310.protocol_types[1].value(), protocol_type_definition::modbus);
    EXPECT_EQ(stored.qx310.params[1].baud.value(), 6u);
}

TEST_F(port_pages, the_qx410_port_takes_its_addresses_and_refuses_a_broken_mac)
{
    add(device_code::qx410, 1);
    add(device_code::qx310, 2);
    show();
    select(1);
    port<QLineEdit>("hostname")->setText(QStringLiteral("010.000.000.300"));
    port<QLineEdit>("mac")->setText(QStringLiteral("02:00:00:00:00:07"));
    ASSERT_TRUE(host_->commit());
    const auto& stored = dynamic_cast<const qxc_module&>(*root_->modules.find_by_address(1));
    EXPECT_EQ(stored.qx410.net.hostname, make_address_v4("10.0.0.255"));
    EXPECT_EQ(stored.qx410.net.mac, (mac_address { 2, 0, 0, 0, 0, 7 }));

    // The AI1 cell edit and the broken MAC go to the same commit. The list copied here proves the
    // refusal keeps both out.
    const module_list before(root_->modules);
    auto* model = port<QTableView>("chans")->model();
    model->setData(model->index(0, 0), QStringLiteral("AI1"));
    port<QLineEdit>("mac")->setText(QStringLiteral("02:0"));
    try {
        // The broken MAC throws from commit with the field's path and its text. Nothing is stored,
        // not even the cell edit, and the working list keeps its empty name.
        host_->commit();
        ADD_FAILURE() << "stored";
    } catch (const exception& e) {
        EXPECT_EQ(std::string(e.what()), "Port settings / MAC address: \"" + port<QLineEdit>("mac")->text().toStdString()
                + "\" is not a MAC address");
    }
    EXPECT_TRUE(root_->modules.equals(before));
    EXPECT_EQ(shown_module(1).qx410.names[0], "");

    // Leaving the row cannot take the pane's input either: the row stays, with its input.
    select(row_of(2));
    // Leaving the row raises a critical box, and the tree, the detail pane and the typed MAC all
    // stay as they were.
    ASSERT_FALSE(prompt_.boxes().empty());
    EXPECT_EQ(prompt_.boxes().back().icon, QMessageBox::Critical);
    EXPECT_EQ(tree()->currentIndex().row(), row_of(1));
    EXPECT_EQ(detail()->objectName(), QStringLiteral("qx"));
    EXPECT_EQ(port<QLineEdit>("mac")->text().left(4), QStringLiteral("02:0"));
    EXPECT_EQ(shown_module(1).qx410.names[0], "");
}

TEST_F(port_pages, port_models_hold_their_names_in_one_column)
{
    // The qx310 has 8 rows per port under headers Port1 and Port2, the qx320 16 rows under Port,
    // and the qx410 Port settings. Item rows have no children.
    qx310_module_model two;
    EXPECT_EQ(two.rowCount(), 8);
    EXPECT_EQ(two.columnCount(), 1);
    EXPECT_EQ(two.rowCount(two.index(0, 0)), 0);
    EXPECT_EQ(two.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Port1"));
    EXPECT_EQ(two.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Port2"));
    qx320_module_model four;
    EXPECT_EQ(four.rowCount(), 16);
    EXPECT_EQ(four.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Port"));
    qx410_module_model net;
    EXPECT_EQ(net.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Port settings"));

    // EditRole and DisplayRole both write and emit dataChanged. UserRole and row 16, one past the
    // last, are refused without a signal, so row 13 stays empty.
    QSignalSpy changed(&net, &QAbstractItemModel::dataChanged);
    EXPECT_TRUE(net.setData(net.index(15, 0), QStringLiteral("AO2"), Qt::EditRole));
    EXPECT_TRUE(net.setData(net.index(14, 0), QStringLiteral("DI2"), Qt::DisplayRole));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_FALSE(net.setData(net.index(13, 0), QStringLiteral("DI3"), Qt::UserRole));
    EXPECT_FALSE(net.setData(net.index(16, 0), QStringLiteral("DI3")));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(net.groups()[15], "AO2");
    EXPECT_EQ(net.groups()[13], "");
    // Reading back with EditRole gives an empty variant even though the cell holds AO2.
    EXPECT_EQ(net.data(net.index(15, 0), Qt::EditRole), QVariant());
    EXPECT_TRUE(net.flags(net.index(3, 0)) & Qt::ItemIsEditable);
}

} // namespace
