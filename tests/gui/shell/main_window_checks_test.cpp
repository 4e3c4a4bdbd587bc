// The checks before a device write, run by the window against the simulator: the network
// address, the module lists, the panel's flash size and trends, the cold restart, the exact
// version, and their order in check_module. Every question is answered through the scripted
// prompt; every protocol comes from the test's maker with short time-outs.
#include "gui/shell/main_window.h"

#include "comm/datfile.h"
#include "comm/zelbus.h"
#include "gui/dialogs/device_protocol.h"
#include "gui/dialogs/input_pass_dlg.h"
#include "gui/framework/user_input.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/devices/version.h"
#include "zelta7/history/block_store.h"
#include "zelta7/program/program_records.h"
#include "zelta7/zelta7.h"

#include "support/device_lists_keeper.h"
#include "support/error_text.h"
#include "support/exceptions_log.h"
#include "support/gui_scripted_prompt.h"
#include "support/temp_dir.h"
#include "support/temp_registry.h"
#include "support/zsim_support.h"

#include <gtest/gtest.h>

#include <QLineEdit>

#include <boost/asio/ip/address_v4.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using boost::asio::ip::make_address_v4;

// Index of the panel these tests use; its module goes on the bus at 41 plus the slot, which is 44
// here.
constexpr std::size_t checks_panel_slot = 3;

// The window flags every box of these checks must carry.
const Qt::WindowFlags checks_fixed_flags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint;

// The simulator's device for a version record, at zelbus address 1.
std::vector<std::string> checks_device_of(const version& v, std::vector<std::string> extra = {})
{
    // pack gives the version's identity bytes, of which bytes 2 and 3 go into the simulator's
    // device option next to the modification.
    const std::vector<std::uint8_t> id = v.pack();
    // The device option is inserted in front of any extra arguments, giving "--device",
    // "1:<modif>:<id[2]>:<id[3]>", then for example "--flash-size", "3".
    extra.insert(extra.begin(), {"--device", "1:" + std::to_string(v.modif.value()) + ":" + std::to_string(id[2]) + ":"
                                                 + std::to_string(id[3])});
    return extra;
}

// Software 1 of a 1553 panel with a chosen letter. The default 71 is compared; 70 is used for
// software the flash check skips, and 72 for a letter the exact version check refuses.
version checks_panel_version(std::uint8_t letter = 71)
{
    version v {module_modif(device_code::panel_1553)};
    v.verpo = 1;
    v.modpo = letter;
    return v;
}

// Each test gets a temporary registry, a fresh window and a scripted prompt. The prompt answers
// boxes from the queue of answers the test sets and records every box it shows.
class window_checks : public test::temp_registry {
protected:
    void SetUp() override
    {
        // The base SetUp runs first so the window is built over the temporary registry.
        test::temp_registry::SetUp();
        window_ = std::make_unique<main_window>();
        prompt_ = std::make_unique<test::scripted_prompt>();
    }
    void TearDown() override
    {
        // Both hooks are removed, because installed makers and runners capture the test's
        // simulator and locals by reference. The prompt and window go next, before the registry's
        // own teardown.
        install_protocol_maker(nullptr);
        install_dialog_runner(nullptr);
        prompt_.reset();
        window_.reset();
        test::temp_registry::TearDown();
    }

    // The fixture's window, which holds the project reached through root().
    main_window& w() { return *window_; }
    zelta7& root() { return *window_->root(); }
    test::scripted_prompt& prompt() { return *prompt_; }

    // The window's protocols reach the simulator: TCP at its host, or the serial line of the
    // pty pair; zelbus at the device's address.
    void reach(test::zsim_process& sim, const test::pty_pair* pty = nullptr)
    {
        // Every protocol the window makes goes through this maker. The wire follows
        // params.use_tcp, the pty matters only for the serial wire, and the zelbus address comes
        // from params.addr.
        install_protocol_maker([&sim, pty](zelta7* r, const exch_params& params) -> std::unique_ptr<protocol> {
            auto p = test::connect_zelbus(params.use_tcp ? test::wire::tcp : test::wire::serial, sim, pty,
                                          params.addr);
            // The protocol reads and writes into the project the window hands over, not into the
            // simulator's own copy.
            p->root = r;
            return p;
        });
    }

    // The processor reached over TCP at host, at its first interface's address.
    void processor_over_tcp(const std::string& host)
    {
        // TCP to the simulator host at zelbus address 1.
        root().cpu.comm.use_tcp = true;
        root().cpu.comm.tcp_host = host;
        root().cpu.comm.addr = 1;
        // The first interface's hostname equals the link host, so the address question stays
        // silent.
        root().cpu.net_master.hostname = make_address_v4(host);
    }

    // A 1553 panel at checks_panel_slot with its module on the bus, reached over TCP at host.
    panel& panel_over_tcp(const std::string& host, std::uint8_t letter = 71)
    {
        // The panel's module enters the project's module list at 41 plus the slot, so the
        // processor's list holds it.
        root().modules.make_module(device_code::panel_1553, false).address =
            static_cast<std::uint32_t>(41 + checks_panel_slot);
        panel& p = root().panels[checks_panel_slot];
        p.set_version(checks_panel_version(letter));
        p.comm.use_tcp = true;
        p.comm.tcp_host = host;
        p.comm.addr = 1;
        // The panel's own network address equals its link host, so the address check asks nothing
        // for it either.
        p.config.net_settings.hostname = make_address_v4(host);
        return p;
    }

    // The project panel's trends into the simulated panel, so that only what a test changes
    // differs.
    void store_trends(test::zsim_process& sim, panel& p)
    {
        // A direct link, not one made by the window, writes the project's trends into the
        // simulator, so later comparisons start from equal lists.
        auto link = test::connect_zelbus(test::wire::tcp, sim, nullptr);
        link->root = &root();
        p.trends.write(*link);
    }

    // Titles of every recorded box, in the order the boxes came.
    std::vector<std::string> titles() const
    {
        std::vector<std::string> out;
        for (const prompt_box& b : prompt_->boxes())
            out.push_back(b.title.toStdString());
        return out;
    }

private:
    // Constructed before the window and destroyed after it.
    test::device_lists_keeper kept_;
    std::unique_ptr<main_window> window_;
    std::unique_ptr<test::scripted_prompt> prompt_;
};

} // namespace

// Cases are run twice, once answering Yes and once No. A case that must ask nothing has to pass
// both ways without showing a box.
TEST_F(window_checks, the_address_question_comes_only_when_no_configured_address_is_the_host)
{
    // Each case gives a name, a change to the project, whether the panel or the processor is
    // checked, and whether the question must come.
    struct address_case {
        const char* name;
        std::function<void(zelta7&)> set_up;
        bool panel;
        bool asked;
    };
    // The link host of both processor and panel. A case asks nothing when an interface that counts
    // for the checked device has this address.
    const std::string host = "10.1.2.3";
    const auto at = [](const char* text) { return make_address_v4(text); };
    // Traced from the cases: LAN 2 counts only on an 801 processor, virtual interfaces count only
    // when reserve and has_virt are both set, a changed last byte asks, and a serial link asks
    // nothing whatever the address.
    const address_case cases[] = {
        {"processor LAN 1", [&](zelta7& r) { r.cpu.net_master.hostname = at("10.1.2.3"); }, false, false},
        {"LAN 2 of a 785 does not count",
         [&](zelta7& r) { r.cpu.lan2_net_master.hostname = at("10.1.2.3"); }, false, true},
        {"LAN 2 of an 801",
         [&](zelta7& r) {
             r.cpu.ver = version(module_modif(device_code::processor_801));
             r.cpu.lan2_net_master.hostname = at("10.1.2.3");
         },
         false, false},
        {"virtual interface 1 with reserve and virtual interfaces",
         [&](zelta7& r) {
             r.cpu.ver = version(module_modif(device_code::processor_801));
             r.cpu.reserve = true;
             r.cpu.has_virt = true;
             r.cpu.vlan1.hostname = at("10.1.2.3");
         },
         false, false},
        {"virtual interface 2 with reserve and virtual interfaces",
         [&](zelta7& r) {
             r.cpu.ver = version(module_modif(device_code::processor_801));
             r.cpu.reserve = true;
             r.cpu.has_virt = true;
             r.cpu.vlan2.hostname = at("10.1.2.3");
         },
         false, false},
        {"virtual interface without the reserve",
         [&](zelta7& r) {
             r.cpu.ver = version(module_modif(device_code::processor_801));
             r.cpu.has_virt = true;
             r.cpu.vlan1.hostname = at("10.1.2.3");
         },
         false, true},
        {"the processor's address changes", [&](zelta7& r) { r.cpu.net_master.hostname = at("10.1.2.4"); }, false,
         true},
        {"panel", [&](zelta7& r) { r.panels[checks_panel_slot].config.net_settings.hostname = at("10.1.2.3"); }, true,
         false},
        {"the panel's address changes",
         [&](zelta7& r) { r.panels[checks_panel_slot].config.net_settings.hostname = at("10.1.2.33"); }, true, true},
        {"a serial link asks nothing",
         [&](zelta7& r) {
             r.cpu.comm.use_tcp = false;
             r.cpu.net_master.hostname = at("10.9.9.9");
         },
         false, false},
    };
    for (const address_case& c : cases) {
        for (const char* answer : {"Yes", "No"}) {
            // A window and a prompt per round, so boxes from one round are never counted in the
            // next and the fixture's window stays untouched.
            main_window window;
            test::scripted_prompt script;
            zelta7& r = *window.root();
            // Both devices are set to TCP at the host before the case's change, so only set_up
            // decides the outcome; the serial case turns TCP off again.
            r.cpu.comm.use_tcp = true;
            r.cpu.comm.tcp_host = host;
            r.panels[checks_panel_slot].comm.use_tcp = true;
            r.panels[checks_panel_slot].comm.tcp_host = host;
            c.set_up(r);
            // The cast gives both branches of the conditional the common module_unit type.
            module_unit* device = c.panel ? static_cast<module_unit*>(&r.panels[checks_panel_slot]) : &r.cpu;
            // An answer is queued only for cases that must ask.
            if (c.asked)
                script.answer_button(QString::fromLatin1(answer));
            const bool go_on = window.check_ip_addr_changed(device);
            // True unless the question came and was answered No.
            EXPECT_EQ(go_on, !c.asked || std::string(answer) == "Yes") << c.name << " / " << answer;
            ASSERT_EQ(script.boxes().size(), c.asked ? 1u : 0u) << c.name;
            if (c.asked) {
                const prompt_box& box = script.boxes().front();
                EXPECT_EQ(box.icon, QMessageBox::Warning);
                EXPECT_EQ(box.title.toStdString(), "Writing");
                // The text starts with the device's display name and ". ", e.g. "<name>. Ip
                // address will be changed. Continue?".
                EXPECT_EQ(box.text.toStdString(), device->display_name() + ". Ip address will be changed. Continue?");
                EXPECT_EQ(box.buttons, (QStringList {"Yes", "No"}));
                EXPECT_EQ(box.flags, checks_fixed_flags);
                // The address box has no parent, unlike the trend box, whose parent is the window.
                EXPECT_EQ(script.parents().front(), nullptr);
            }
            // The window must report idle after every round.
            EXPECT_TRUE(window.idle());
        }
    }
}

TEST_F(window_checks, the_cold_restart_question_comes_unless_soft_restart_was_chosen)
{
    // true means a soft restart was chosen: no box, and the write may go on.
    EXPECT_TRUE(w().check_is_do_cold_restart(true));
    EXPECT_TRUE(prompt().boxes().empty());

    // Answers are used in the order queued: No, then Yes, then a close without a button.
    prompt().answer_button("No");
    EXPECT_FALSE(w().check_is_do_cold_restart(false));
    prompt().answer_button("Yes");
    EXPECT_TRUE(w().check_is_do_cold_restart(false));
    // Closed without a button: only No stops the write.
    prompt().answer_button(QString());
    // Only an explicit No returns false, so a box closed without a button lets the write go on.
    EXPECT_TRUE(w().check_is_do_cold_restart(false));
    // One box for each of the three calls with false; the first call asked none.
    ASSERT_EQ(prompt().boxes().size(), 3u);
    const prompt_box& box = prompt().boxes().front();
    EXPECT_EQ(box.icon, QMessageBox::Warning);
    EXPECT_EQ(box.title.toStdString(), "Writing");
    EXPECT_EQ(box.text.toStdString(), "Will be done cold restart. Continue?");
    EXPECT_EQ(box.buttons, (QStringList {"Yes", "No"}));
    // The escape button is index 1 of the listed buttons, "No".
    EXPECT_EQ(box.escape_button, 1);
    EXPECT_EQ(box.flags, checks_fixed_flags);
}

TEST_F(window_checks, module_lists_match_both_ways_by_address_and_type)
{
    struct module_case {
        const char* name;
        // The project's list and the device's list get these modules (type, address, status).
        std::vector<std::array<std::uint32_t, 3>> project;
        std::vector<std::array<std::uint32_t, 3>> device;
        bool match;
    };
    // Matching runs in both directions. Status bit 5 takes a project entry out of the comparison:
    // 32 and 33 (32 + 1) both have it, while 16 does not.
    const module_case cases[] = {
        {"equal lists", {{273, 1, 0}, {274, 2, 0}}, {{273, 1, 0}, {274, 2, 0}}, true},
        {"another type at an address", {{273, 1, 0}, {274, 2, 0}}, {{273, 1, 0}, {273, 2, 0}}, false},
        {"an extra entry of the project", {{273, 1, 0}, {274, 2, 0}}, {{273, 1, 0}}, false},
        {"an extra entry of the device", {{273, 1, 0}}, {{273, 1, 0}, {274, 5, 0}}, false},
        {"entries with status bit 5 do not count", {{273, 1, 0}, {274, 2, 32}, {275, 9, 33}}, {{273, 1, 0}}, true},
        {"other status bits count", {{273, 1, 0}, {274, 2, 16}}, {{273, 1, 0}}, false},
        {"the same type twice at one address", {{273, 1, 0}, {273, 1, 0}}, {{273, 1, 0}}, true},
        {"the last entry at an address decides", {{274, 1, 0}, {273, 1, 0}}, {{273, 1, 0}}, false},
        {"a later excluded entry leaves the earlier one", {{273, 1, 0}, {274, 1, 32}}, {{273, 1, 0}}, true},
    };
    // One simulator serves all cases; each case writes its device list into it before the check.
    test::zsim_process sim;
    for (const module_case& c : cases) {
        main_window window;
        test::scripted_prompt script;
        // The maker is installed afresh for each case's window, and the fixture's TearDown removes
        // it at the end.
        reach(sim);
        zelta7& r = *window.root();
        r.cpu.comm.use_tcp = true;
        r.cpu.comm.tcp_host = sim.host();
        r.cpu.comm.addr = 1;
        for (const auto& m : c.project) {
            module& added = r.modules.make_module(m[0], false);
            added.address = m[1];
            added.status = m[2];
        }
        // A separate project stands for the device; a direct link writes its module list into the
        // simulator.
        zelta7 device;
        for (const auto& m : c.device)
            device.modules.make_module(m[0], false).address = m[1];
        auto link = test::connect_zelbus(test::wire::tcp, sim, nullptr);
        link->root = &device;
        device.modules.write(*link);

        // The copy shows afterwards that the check only reads the device and never changes the
        // project.
        const zelta7 before(r);
        // On a mismatch the first call is answered No and must return false; a second call
        // answered Yes must return true.
        if (!c.match)
            script.answer_button("No");
        EXPECT_EQ(window.check_proc_module_list_changed(&r.cpu), c.match) << c.name;
        ASSERT_EQ(script.boxes().size(), c.match ? 0u : 1u) << c.name;
        if (!c.match) {
            const prompt_box& box = script.boxes().front();
            EXPECT_EQ(box.icon, QMessageBox::Warning);
            EXPECT_EQ(box.title.toStdString(), "Writing");
            EXPECT_EQ(box.text.toStdString(), r.cpu.display_name() + ". Module configuration dont match. Continue?");
            EXPECT_EQ(box.flags, checks_fixed_flags);
            script.answer_button("Yes");
            // The second call asks again, so a mismatch can be accepted with Yes.
            EXPECT_TRUE(window.check_proc_module_list_changed(&r.cpu)) << c.name;
        }
        // The project keeps its own list and statuses.
        EXPECT_TRUE(r == before) << c.name;
        // The list size is compared as well as the whole project.
        EXPECT_EQ(r.modules.size(), before.modules.size());
        EXPECT_TRUE(window.idle());
    }
}

TEST_F(window_checks, a_version_mismatch_throws_out_of_the_check)
{
    // One more than the project's modpo, so only that part of the version differs from the device.
    version newer = root().cpu.ver;
    newer.modpo = static_cast<std::uint8_t>(newer.modpo + 1);
    test::zsim_process sim(checks_device_of(newer));
    reach(sim);
    processor_over_tcp(sim.host());
    // The mismatch escapes as version::module_modpo_mismatch from both the list check and
    // check_module, with no box shown.
    EXPECT_THROW(w().check_proc_module_list_changed(&root().cpu), version::module_modpo_mismatch);
    // Soft restart is chosen, so no cold restart question is asked before the version is compared.
    EXPECT_THROW(w().check_module(&root().cpu, true), version::module_modpo_mismatch);
    EXPECT_TRUE(prompt().boxes().empty());
    EXPECT_TRUE(w().idle());

    // A panel of another letter: the exact check refuses it too.
    main_window window;
    // A second window. The maker installed above still leads its protocols to the same simulator,
    // which answers for the processor's version.
    test::scripted_prompt script;
    zelta7& r = *window.root();
    r.modules.make_module(device_code::panel_1553, false).address = static_cast<std::uint32_t>(41 + checks_panel_slot);
    panel& p = r.panels[checks_panel_slot];
    p.set_version(checks_panel_version(72));
    p.comm.use_tcp = true;
    p.comm.tcp_host = sim.host();
    p.comm.addr = 1;
    p.config.net_settings.hostname = make_address_v4(sim.host());
    // EXPECT_ANY_THROW accepts whatever exception check_module raises for the panel with letter
    // 72; nullopt is passed for the restart choice.
    EXPECT_ANY_THROW(window.check_module(&p, std::nullopt));
}

TEST_F(window_checks, check_module_runs_the_checks_in_order_and_stops_at_the_first_refusal)
{
    // The simulator gets the project's own processor version, so the version check passes.
    test::zsim_process sim(checks_device_of(root().cpu.ver));
    reach(sim);
    processor_over_tcp(sim.host());
    // The project's load is cold, so with soft restart false the cold restart question comes
    // first.
    ASSERT_TRUE(root().cold_restart());

    // No to the cold restart: nothing else is asked and nothing is exchanged.
    sim.control("clear");
    // The counter is cleared just above, so sim.count() covers only this call's exchanges.
    prompt().answer_button("No");
    // No at the first question returns false before any exchange with the device.
    EXPECT_FALSE(w().check_module(&root().cpu, false));
    EXPECT_EQ(titles(), (std::vector<std::string> {"Writing"}));
    EXPECT_EQ(sim.count(), 0u);

    // Yes: the address matches, the lists match, the load is cold, the version is the
    // device's; the write may go on.
    prompt().answer_button("Yes");
    // Yes to that question: no other box comes, and the checks do reach the device.
    EXPECT_TRUE(w().check_module(&root().cpu, false));
    EXPECT_EQ(titles(), (std::vector<std::string> {"Writing", "Writing"}));
    EXPECT_GT(sim.count(), 0u);

    // Soft restart: no question at all; the address question comes next and stops it.
    root().cpu.net_master.hostname = make_address_v4("10.0.0.1");
    // The processor's first interface now differs from the host, so the address question must
    // come.
    sim.control("clear");
    prompt().answer_button("No");
    // With soft restart there is no restart question, so the third box is the address one; the No
    // stops the call before any exchange.
    EXPECT_FALSE(w().check_module(&root().cpu, true));
    ASSERT_EQ(prompt().boxes().size(), 3u);
    EXPECT_NE(prompt().boxes().back().text.toStdString().find("Ip address will be changed"), std::string::npos);
    EXPECT_EQ(sim.count(), 0u);

    // A module of the project the device lacks: the module question after the address one.
    root().cpu.net_master.hostname = make_address_v4(sim.host());
    // A module at address 4 only in the project. The hostname is restored, so the address check
    // passes silently and the fourth box is the module question.
    root().modules.make_module(273, false).address = 4;
    prompt().answer_button("No");
    EXPECT_FALSE(w().check_module(&root().cpu, true));
    ASSERT_EQ(prompt().boxes().size(), 4u);
    // Reaching the module question shows the address check runs before the module lists are
    // compared.
    EXPECT_NE(prompt().boxes().back().text.toStdString().find("Module configuration dont match"), std::string::npos);
    EXPECT_TRUE(w().idle());
}

TEST_F(window_checks, the_panel_flash_size_question_takes_the_device_code_or_stops)
{
    // The simulator reports flash size 3, kind 2: "48".
    test::zsim_process sim(checks_device_of(checks_panel_version(), {"--flash-size", "3", "--flash-kind", "2"}));
    reach(sim);
    panel& p = panel_over_tcp(sim.host());
    // The project's flash code 1 differs from the code the simulator's arguments give; the Yes
    // branch below shows that code is 0.
    p.flash_size = tagged_enum<flash_size_definition>(1);
    // The trends are stored equal, so only the flash question can come.
    store_trends(sim, p);
    // A protocol made through the installed maker, as the window makes its own.
    auto link = make_device_protocol(&root(), p.comm);

    prompt().answer_button("Cancel");
    // Cancel returns false, and the project keeps code 1.
    EXPECT_FALSE(w().check_panel_trend_changed(*link, &p, &p));
    EXPECT_EQ(p.flash_size.value(), 1u);
    ASSERT_EQ(prompt().boxes().size(), 1u);
    const prompt_box& box = prompt().boxes().front();
    EXPECT_EQ(box.icon, QMessageBox::Question);
    EXPECT_EQ(box.title.toStdString(), "Panel settings");
    EXPECT_EQ(box.text.toStdString(), p.display_name() + ". Flash size don't match to device. Change?");
    EXPECT_EQ(box.buttons, (QStringList {"Yes", "Cancel"}));
    EXPECT_EQ(box.flags, checks_fixed_flags);

    // Closed without an answer: the check goes on with the project's code.
    prompt().answer_button(QString());
    // A close without an answer returns true and keeps code 1.
    EXPECT_TRUE(w().check_panel_trend_changed(*link, &p, &p));
    EXPECT_EQ(p.flash_size.value(), 1u);

    prompt().answer_button("Yes");
    // Yes takes the device's code 0 into the project.
    EXPECT_TRUE(w().check_panel_trend_changed(*link, &p, &p));
    EXPECT_EQ(p.flash_size.value(), 0u);
    // The codes agree now.
    EXPECT_TRUE(w().check_panel_trend_changed(*link, &p, &p));
    // The fourth call showed no box, leaving three boxes in all.
    EXPECT_EQ(prompt().boxes().size(), 3u);

    // Software below 71 is not compared.
    main_window window;
    test::scripted_prompt script;
    zelta7& r = *window.root();
    // Slot 0 of a fresh window, with letter 70 and flash code 2 against the device's 0. Its trends
    // are written straight to the simulator, so only the flash code could differ, and no box
    // comes.
    panel& old = r.panels[0];
    old.set_version(checks_panel_version(70));
    old.flash_size = tagged_enum<flash_size_definition>(2);
    auto link2 = test::connect_zelbus(test::wire::tcp, sim, nullptr);
    link2->root = &r;
    old.trends.write(*link2);
    // A link built here rather than by the maker, with the new window's project as root.
    EXPECT_TRUE(window.check_panel_trend_changed(*link2, &old, &old));
    EXPECT_TRUE(script.boxes().empty());
}

TEST_F(window_checks, a_data_file_protocol_is_not_asked_about_the_flash_size)
{
    // The data file is written into a temporary directory.
    test::temp_dir dir {"zcfg7-checks"};
    panel& p = root().panels[0];
    p.set_version(checks_panel_version());
    p.flash_size = tagged_enum<flash_size_definition>(2);
    // A file whose header names another flash ("48"), with the panel's trends in it.
    {
        // The writing datfile takes the panel's packed version and the same flash pair, 3 and 2,
        // that the simulator gets elsewhere. It is destroyed at the end of the block, before the
        // file is opened again for reading.
        comm::datfile file(&root(), comm::datfile_location {5, dir.path()}, p.ver.pack(), 3, 2);
        p.trends.write(file);
    }
    comm::datfile file(&root(), comm::datfile_location {5, dir.path()});
    // The header gives code 0 against the project's 2, yet the check below asks nothing over a
    // data file.
    EXPECT_EQ(p.read_flash_size(file).value(), 0u);
    EXPECT_TRUE(w().check_panel_trend_changed(file, &p, &p));
    EXPECT_TRUE(prompt().boxes().empty());
}

namespace {

// A trend list of count trends whose trend i has its own scale, period and length.
void set_trends(trend_list& trends, std::uint32_t count)
{
    // The count is set first so that indexes 0 to count-1 exist.
    trends.set_count(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        trend& t = trends[i];
        t.enabled = true;
        // The upper scale bound is 100 plus the index, e.g. trend 3 spans 0 to 103, so every trend
        // differs from its neighbours.
        t.scale = scale {0.0f, 100.0f + static_cast<float>(i)};
        t.period = trend_period(trend_period_definition::p1m);
        // Every trend has the same period and a length of 0.
        t.length = trend_length(0);
    }
}

} // namespace

TEST_F(window_checks, trend_differences_are_asked_in_order_with_yes_yes_to_all_and_no)
{
    test::zsim_process sim(checks_device_of(checks_panel_version()));
    reach(sim);
    panel& p = panel_over_tcp(sim.host());
    // Flash codes agree: only the trends ask.
    p.flash_size = tagged_enum<flash_size_definition>(0);
    // 48 trends on both sides, since the device's project is copied from this one.
    set_trends(p.trends, 48);

    // The device holds the trends with trend 0's scale, trend 2's period and trend 5's
    // length changed.
    zelta7 device(root());
    // A copy of the project, so the device differs only by the three changes below.
    panel& dp = device.panels[checks_panel_slot];
    dp.trends[0].scale = scale {0.0f, 55.0f};
    dp.trends[2].period = trend_period(trend_period_definition::p1m + 1);
    dp.trends[5].length = trend_length(1);
    auto writer = test::connect_zelbus(test::wire::tcp, sim, nullptr);
    writer->root = &device;
    dp.trends.write(*writer);

    auto link = make_device_protocol(&root(), p.comm);
    const std::string name = p.display_name() + ". ";
    // The expected texts in trend order: a scale change warns about the current trend's data,
    // while period and length changes warn about current and next.
    const std::vector<std::string> all = {
        name + p.trends[0].display_name() + ": Sc changed. Data current tr will be deleted. Continue?",
        name + p.trends[2].display_name() + ": Period changed. Data current and next will be deleted. Continue?",
        name + p.trends[5].display_name() + ": Length changed. Data current and next will be deleted. Continue?",
    };
    // Texts of the boxes recorded from index from onward, so each step checks only its own
    // questions.
    const auto texts = [&](std::size_t from) {
        std::vector<std::string> out;
        for (std::size_t i = from; i < prompt().boxes().size(); ++i)
            out.push_back(prompt().boxes()[i].text.toStdString());
        return out;
    };

    // Yes to every question: all three are asked, the write may go on.
    for (int i = 0; i < 3; ++i)
        prompt().answer_button("Yes");
    // Three Yes answers: all three questions are asked, in trend order, and the call returns true.
    EXPECT_TRUE(w().check_panel_trend_changed(*link, &p, &p));
    EXPECT_EQ(texts(0), all);
    const prompt_box& box = prompt().boxes().front();
    EXPECT_EQ(box.icon, QMessageBox::Question);
    EXPECT_EQ(box.title.toStdString(), "Trend changed");
    EXPECT_EQ(box.buttons, (QStringList {"Yes", "Yes to All", "No"}));
    // The trend box has the window as its parent.
    EXPECT_EQ(prompt().parents().front(), &w());

    // Yes to All at the first: nothing further is compared.
    std::size_t from = prompt().boxes().size();
    // Yes to All at the first question returns true after a single box.
    prompt().answer_button("Yes to All");
    EXPECT_TRUE(w().check_panel_trend_changed(*link, &p, &p));
    EXPECT_EQ(texts(from), std::vector<std::string>(all.begin(), all.begin() + 1));

    // Yes, then No: stops at the second.
    from = prompt().boxes().size();
    prompt().answer_button("Yes");
    prompt().answer_button("No");
    // Yes, then No: false after the second box.
    EXPECT_FALSE(w().check_panel_trend_changed(*link, &p, &p));
    EXPECT_EQ(texts(from), std::vector<std::string>(all.begin(), all.begin() + 2));

    // Escape presses No.
    from = prompt().boxes().size();
    prompt().answer_button(QString());
    // A close without a button returns false after the first box.
    EXPECT_FALSE(w().check_panel_trend_changed(*link, &p, &p));
    EXPECT_EQ(texts(from).size(), 1u);
    EXPECT_TRUE(w().idle());
}

TEST_F(window_checks, only_the_trends_both_sides_hold_are_compared)
{
    test::zsim_process sim(checks_device_of(checks_panel_version()));
    reach(sim);
    panel& p = panel_over_tcp(sim.host());
    p.flash_size = tagged_enum<flash_size_definition>(0);
    // The writer's root is set to each case's device project below.
    auto writer = test::connect_zelbus(test::wire::tcp, sim, nullptr);
    auto link = make_device_protocol(&root(), p.comm);

    struct count_case {
        std::uint32_t project;
        std::uint32_t device;
    };
    // Both directions are tried: the project longer than the device, then the device longer.
    for (const count_case c : {count_case {48, 24}, count_case {24, 48}}) {
        set_trends(p.trends, c.project);
        // A copy of the project whose trend list is then resized to the device's count.
        zelta7 device(root());
        panel& dp = device.panels[checks_panel_slot];
        set_trends(dp.trends, c.device);
        // A difference past the shorter list only, then one inside it.
        dp.trends[30].scale = scale {1.0f, 2.0f};
        writer->root = &device;
        dp.trends.write(*writer);
        const std::size_t before = prompt().boxes().size();
        // A difference at an index only one side holds asks nothing, and the call returns true.
        EXPECT_TRUE(w().check_panel_trend_changed(*link, &p, &p)) << c.project << "/" << c.device;
        EXPECT_EQ(prompt().boxes().size(), before) << c.project << "/" << c.device;

        // Trend 23 is the last index both lists hold, 24 entries being 0 to 23, so a period change
        // there is asked.
        dp.trends[23].period = trend_period(trend_period_definition::p1m + 1);
        dp.trends.write(*writer);
        prompt().answer_button("No");
        EXPECT_FALSE(w().check_panel_trend_changed(*link, &p, &p));
        // Exactly one new box, naming trend 23's period change.
        ASSERT_EQ(prompt().boxes().size(), before + 1);
        EXPECT_NE(prompt().boxes().back().text.toStdString().find(p.trends[23].display_name() + ": Period changed"),
                  std::string::npos);
    }
}

TEST_F(window_checks, a_panel_over_a_serial_link_is_asked_neither_address_nor_password)
{
    test::pty_pair pty;
    test::zsim_process sim(checks_device_of(checks_panel_version()), pty.device_end());
    reach(sim, &pty);
    panel& p = panel_over_tcp(sim.host());
    // The panel goes serial, and its network address no longer equals the host; over serial no
    // address question may come.
    p.comm.use_tcp = false;
    p.config.net_settings.hostname = make_address_v4("10.20.30.40");
    // The device's flash ("48") differs; zelbus over the serial line still compares it.
    p.flash_size = tagged_enum<flash_size_definition>(1);
    // Trends are stored equal through a TCP link, so only the flash code differs.
    store_trends(sim, p);
    // Any dialog, the password entry included, fails the test.
    install_dialog_runner([](QDialog& d) {
        ADD_FAILURE() << "unexpected dialog " << d.metaObject()->className();
        return 0;
    });
    // One Yes, for the flash question.
    prompt().answer_button("Yes");
    EXPECT_TRUE(w().check_module(&p, std::nullopt));
    // The flash question is the only box: no address question and no password dialog.
    EXPECT_EQ(titles(), (std::vector<std::string> {"Panel settings"}));
    // Yes took the device's code 0.
    EXPECT_EQ(p.flash_size.value(), 0u);
    EXPECT_TRUE(w().idle());
}

TEST_F(window_checks, the_hot_check_of_a_cold_load_asks_nothing_and_exchanges_nothing)
{
    test::zsim_process sim(checks_device_of(root().cpu.ver));
    reach(sim);
    processor_over_tcp(sim.host());
    // A cold load for the hot-block check below.
    root().set_cold_restart(true);
    // The counter is cleared so the count below covers only the hot-block check.
    sim.control("clear");
    int dialogs = 0;
    install_dialog_runner([&](QDialog&) {
        ++dialogs;
        return 0;
    });
    // True with no exchange, no dialog and no box.
    EXPECT_TRUE(w().check_proc_hot_blocks(&root().cpu));
    EXPECT_EQ(sim.count(), 0u);
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(prompt().boxes().empty());
}

namespace {

// The processor's device password area (785) and a password in it.
constexpr std::uint32_t checks_password_address = 219532;
// The password the test pokes into that area, written there as hex by checks_hex.
const std::string checks_password = "24681357";

// Each byte becomes two lower-case hex digits, so the result is twice the input's length; for
// example 'a' becomes "61".
std::string checks_hex(const std::string& text)
{
    std::string out;
    // Two digits plus the terminator snprintf writes.
    char b[3];
    for (unsigned char c : text) {
        std::snprintf(b, sizeof b, "%02x", c);
        out += b;
    }
    return out;
}

} // namespace

TEST_F(window_checks, the_password_is_asked_over_tcp_only_when_the_device_holds_one)
{
    test::zsim_process sim(checks_device_of(root().cpu.ver));
    reach(sim);
    processor_over_tcp(sim.host());
    int entries = 0;
    std::optional<QString> typed;
    // The runner stands in for every dialog the window runs, and only the password dialog is
    // expected. An empty typed means cancel: 0 is returned without touching the dialog. Otherwise
    // the "pass" field is filled, on_check runs, and the dialog's result is returned.
    install_dialog_runner([&](QDialog& d) {
        auto* dlg = qobject_cast<input_pass_dlg*>(&d);
        if (dlg == nullptr) {
            ADD_FAILURE() << "unexpected dialog " << d.metaObject()->className();
            return 0;
        }
        ++entries;
        if (!typed)
            return 0;
        dlg->findChild<QLineEdit*>(QStringLiteral("pass"))->setText(*typed);
        dlg->on_check();
        return dlg->result();
    });

    // No password in the device: nothing is asked.
    EXPECT_TRUE(w().check_module(&root().cpu, true));
    // With the device holding no password, no entry dialog is run.
    EXPECT_EQ(entries, 0);

    // The password's hex bytes go into the simulated device's password area.
    sim.control("poke " + std::to_string(checks_password_address) + " " + checks_hex(checks_password));
    // The log's length before the password checks, so only what they add is searched at the end.
    const std::size_t log_before = test::read_log().size();

    // The right password lets the write go on.
    typed = QString::fromStdString(checks_password);
    EXPECT_TRUE(w().check_module(&root().cpu, true));
    // The correct password: one entry dialog, no box, and the write may go on.
    EXPECT_EQ(entries, 1);
    EXPECT_TRUE(prompt().boxes().empty());

    // A wrong one stops it with the box of the check.
    typed = QStringLiteral("13572468");
    EXPECT_FALSE(w().check_module(&root().cpu, true));
    // The wrong password: a second entry, false, and one box from the check.
    EXPECT_EQ(entries, 2);
    ASSERT_EQ(prompt().boxes().size(), 1u);
    EXPECT_NE(prompt().boxes().front().text.toStdString().find("Password don't match"), std::string::npos);

    // Cancelled: stopped without a further box.
    typed.reset();
    EXPECT_FALSE(w().check_module(&root().cpu, true));
    // Cancelled: a third entry, false, and still only the one box.
    EXPECT_EQ(entries, 3);
    EXPECT_EQ(prompt().boxes().size(), 1u);

    // Over the serial line nobody is asked, though the device holds a password.
    test::pty_pair pty;
    // A second simulator on the pty's device end, holding the same password.
    test::zsim_process serial_sim(checks_device_of(root().cpu.ver), pty.device_end());
    serial_sim.control("poke " + std::to_string(checks_password_address) + " " + checks_hex(checks_password));
    reach(serial_sim, &pty);
    // The processor goes serial, so the new maker leads it over the pty.
    root().cpu.comm.use_tcp = false;
    EXPECT_TRUE(w().check_module(&root().cpu, true));
    // Still three entries: no password dialog over serial.
    EXPECT_EQ(entries, 3);

    // Neither the device's password nor the one typed reached the exceptions log.
    const std::string log = test::read_log();
    // Only the part appended since log_before, or nothing if the log did not grow.
    const std::string added = log.size() > log_before ? log.substr(log_before) : std::string();
    // Neither the device's password nor the wrong one typed may appear in what the checks added.
    EXPECT_EQ(test::count(added, checks_password), 0u);
    EXPECT_EQ(test::count(added, "13572468"), 0u);
    EXPECT_TRUE(w().idle());
}
