// The modules page and the processor's page against the simulator: the module list read from
// a device and cloned from what it reports on its bus, and the switch of a processor's RS-485
// port back to zelbus.
#include "comm/modbus.h"
#include "comm/protocol_factory.h"
#include "comm/tcp_link.h"
#include "comm/zelbus.h"
#include "gui/dialogs/device_protocol.h"
#include "zelta7/channels/channel_type_definition.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/devices/qxc_module.h"

#include "support/zsim_support.h"

#include "modules_page_support.h"

#include <QPushButton>

#include <chrono>

namespace {

using modules_test::same;
using modules_test::set_panel;
using ct = channel_type_definition;

// TearDown clears the installed protocol maker before the base teardown. The maker's lambda holds
// a reference to a simulator that lives only inside the test.
class modules_device : public modules_test::page_fixture {
protected:
    void TearDown() override
    {
        install_protocol_maker(nullptr);
        modules_test::page_fixture::TearDown();
    }

    // The processor reaches sim over TCP, with short time-outs.
    void reach(test::zsim_process& sim)
    {
        // The processor talks zelbus over TCP to the simulator at address 1. The maker builds each
        // link with the address from the asked parameters and binds it to the project it is given.
        exch_params& comm = root_->cpu.comm;
        comm.type = protocol_type_definition::zelbus;
        comm.use_tcp = true;
        comm.tcp_host = sim.host();
        comm.addr = 1;
        install_protocol_maker([&sim](zelta7* r, const exch_params& params) -> std::unique_ptr<protocol> {
            std::unique_ptr<comm::zelbus> link = test::connect_zelbus(test::wire::tcp, sim, nullptr, params.addr);
            link->root = r;
            return link;
        });
    }

    // Writes the module area of a list into the simulator's processor.
    static void give_device(test::zsim_process& sim, const module_list& list)
    {
        // A separate project holds the list and writes its module area through its own zelbus link
        // at address 1, so the page's project is untouched.
        zelta7 device_config;
        device_config.modules.assign(list);
        std::unique_ptr<comm::zelbus> link = test::connect_zelbus(test::wire::tcp, sim, nullptr, 1);
        link->root = &device_config;
        device_config.modules.write(*link);
    }

    // The module status block: each bus address with its type code and status byte.
    static std::string module_stat(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& modules)
    {
        // Byte 0 is fixed at 64. Address a takes the type's high byte at 1 + 3a and its low byte
        // at 2 + 3a, and the status byte after them stays 0. For example, 1601 at address 41 gives
        // 6 at byte 124 and 65 at byte 125.
        std::vector<std::uint8_t> block(197, 0);
        block[0] = 64;
        for (const auto& m : modules) {
            block[1 + 3 * m.first] = static_cast<std::uint8_t>(m.second >> 8);
            block[2 + 3 * m.first] = static_cast<std::uint8_t>(m.second);
        }
        // Each byte becomes two lowercase hex digits, high nibble first.
        std::string hex;
        for (std::uint8_t b : block) {
            static const char digits[] = "0123456789abcdef";
            hex += digits[b >> 4];
            hex += digits[b & 15];
        }
        return hex;
    }

    // Accepts (or cancels) every device dialog.
    static int press(QDialog& d, const char* button)
    {
        // The named button must exist in the dialog, since the pointer is used unchecked. The
        // dialog's result is what the script returns.
        d.findChild<QPushButton*>(QLatin1String(button))->click();
        return d.result();
    }
};

TEST_F(modules_device, read_from_device_replaces_the_list_with_the_devices)
{
    test::zsim_process sim;
    module_list on_device;
    on_device.make_module(273, false).set_group(ct::di, "DI3");
    auto& qx = dynamic_cast<qxc_module&>(on_device.make_module(device_code::qx310, false));
    qx.qx310.names[1] = "AI4";
    give_device(sim, on_device);
    // The count is cleared so that sim.count() below sees only the page's requests.
    sim.control("clear");

    root_->modules.make_module(530, false).address = 9;
    reach(sim);
    show();
    {
        // Cancelling "Read modification" leaves the list as it was and sends nothing to the
        // device.
        panel_test::dialog_script cancel([](QDialog& d) { return press(d, "cancel"); });
        const module_list before(root_->modules);
        action("&Read from device")->trigger();
        EXPECT_TRUE(root_->modules.equals(before));
        EXPECT_EQ(cancel.titles, (std::vector<std::string> { "Read modification" }));
    }
    EXPECT_EQ(sim.count(), 0u);

    panel_test::dialog_script accept([](QDialog& d) { return press(d, "ok"); });
    action("&Read from device")->trigger();
    // The device's list replaces the local one: the processor plus its two modules. The local 530
    // at address 9 is gone.
    ASSERT_EQ(root_->modules.size(), 3u);
    EXPECT_EQ(root_->modules.find_by_address(9), nullptr);
    EXPECT_EQ(root_->modules.find_by_address(1)->group(ct::di), "DI3");
    EXPECT_EQ(dynamic_cast<const qxc_module&>(*root_->modules.find_by_address(2)).qx310.names[1], "AI4");
    EXPECT_TRUE(working().equals(root_->modules));
    // After reading, the tree selects row 0 and the detail pane shows the processor page.
    EXPECT_EQ(tree()->currentIndex().row(), 0);
    EXPECT_EQ(detail(), page_->processor_page());
}

TEST_F(modules_device, a_device_of_another_type_fails_before_the_list_changes)
{
    // The simulator is started as a device of another type than the project's processor.
    test::zsim_process sim({ "--device", "1:801:1:18" });
    root_->modules.make_module(530, false).address = 9;
    reach(sim);
    show();
    const module_list before(root_->modules);
    panel_test::dialog_script accept([](QDialog& d) { return press(d, "ok"); });
    // Reading throws, and both the project's list and the working list stay as they were.
    EXPECT_THROW(action("&Read from device")->trigger(), exception);
    EXPECT_TRUE(root_->modules.equals(before));
    EXPECT_TRUE(working().equals(before));
}

TEST_F(modules_device, clone_from_info_takes_the_reported_modules_keeping_matching_groups)
{
    test::zsim_process sim;
    // The reported bus holds 273 at 1, 530 at 2, and three panels at 41 to 43.
    sim.control("modstat " + module_stat({ { 1, 273 }, { 2, 530 }, { 41, 1601 }, { 42, 1553 }, { 43, 1585 } }));
    root_->modules.make_module(273, false).set_group(ct::di, "DI3");
    module& other = root_->modules.make_module(401, false);
    other.address = 2;
    other.set_group(ct::ai, "AI2");
    panel& big = root_->panels[0];
    // Panel slot 1 is set to a 1553 at version 1.70.
    panel& small = set_panel(*root_, 1, device_code::panel_1553, 1, 70, false);
    small.config.light_level = 9;
    panel& kvr = root_->panels[2];
    big.config.light_level = 9;
    reach(sim);
    show();

    panel_test::dialog_script accept([](QDialog& d) { return press(d, "ok"); });
    action("&Clone from info")->trigger();
    EXPECT_EQ(accept.titles, (std::vector<std::string> { "Create modification" }));
    const module_list& list = root_->modules;
    // The list becomes the processor, two modules and three panels. Module 273 matches its old
    // entry, so it keeps DI3. The 530 replaces the 401 at address 2, so AI2 is not carried over.
    ASSERT_EQ(list.size(), 6u);
    EXPECT_EQ(list.at(0).modif.value(), 785u);
    EXPECT_EQ(list.find_by_address(1)->modif.value(), 273u);
    EXPECT_EQ(list.find_by_address(1)->group(ct::di), "DI3");
    EXPECT_EQ(list.find_by_address(2)->modif.value(), 530u);
    EXPECT_EQ(list.find_by_address(2)->group(ct::ai), "");
    // A panel becoming a 1601 takes 2.80 and backlight 100. The reported 1553 keeps its backlight
    // 9 and moves from 1.70 to 1.76.
    EXPECT_EQ(big.type_code(), device_code::panel_1601);
    EXPECT_EQ(big.ver.verpo, 2);
    EXPECT_EQ(big.ver.modpo, 80);
    EXPECT_EQ(big.config.light_level, 100u);
    EXPECT_EQ(small.ver.verpo, 1);
    EXPECT_EQ(small.ver.modpo, 76);
    EXPECT_EQ(small.config.light_level, 9u);
    EXPECT_EQ(kvr.type_code(), device_code::panel_1585);
    EXPECT_EQ(kvr.config.light_level, 100u);
    EXPECT_TRUE(working().equals(list));
}

TEST_F(modules_device, set_zelbus_sends_the_coil_and_changes_nothing_on_the_page)
{
    test::zsim_process sim({ "--modbus-port", "502" });
    root_->cpu.net_type = protocol_type(protocol_type_definition::modbus);
    show();
    exch_params asked;
    // The maker records the parameters it was asked for and answers with Modbus over TCP to the
    // simulator's port.
    install_protocol_maker([&sim, &asked](zelta7*, const exch_params& params) -> std::unique_ptr<protocol> {
        asked = params;
        return std::make_unique<comm::modbus>(nullptr,
            std::make_unique<comm::tcp_link>(sim.host(), modbus_tcp_port, std::chrono::milliseconds(500)), params.addr);
    });
    const processor before(root_->cpu);
    {
        // Cancelling the dialog sends nothing and shows no box.
        panel_test::dialog_script cancel([](QDialog& d) { return press(d, "cancel"); });
        cpu<QPushButton>("setzelbus")->click();
    }
    EXPECT_EQ(sim.count(), 0u);
    EXPECT_TRUE(prompt_.boxes().empty());

    // Processor address 1 is set on the page before the switch.
    cpu<QSpinBox>("addr")->setValue(1);
    panel_test::dialog_script accept([](QDialog& d) { return press(d, "ok"); });
    cpu<QPushButton>("setzelbus")->click();
    EXPECT_EQ(accept.titles.size(), 1u);
    // The link is asked for Modbus at address 1 and not over TCP.
    EXPECT_EQ(asked.type, protocol_type_definition::modbus);
    EXPECT_FALSE(asked.use_tcp);
    EXPECT_EQ(asked.addr, 1);
    // Exactly one request with Modbus function 5 (write single coil) reaches the simulator.
    EXPECT_EQ(sim.count(5), 1u);
    EXPECT_EQ(sim.control("last"), "05000fff00");
    ASSERT_EQ(prompt_.boxes().size(), 1u);
    EXPECT_EQ(prompt_.boxes()[0].text, QStringLiteral("Zelbus has been set."));
    // The processor object compares equal to its copy from before the switch.
    EXPECT_TRUE(same(root_->cpu, before));
}

} // namespace
