// What the window's device-operation tests share: a small installation (the processor and
// panels on the bus), a simulator holding its devices, the window's protocols reaching that
// simulator with short time-outs, and the device dialogs answered by the test.
#pragma once

#include "gui/shell/main_window.h"

#include "comm/zelbus.h"
#include "gui/dialogs/device_protocol.h"
#include "gui/framework/user_input.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/history/block_store.h"
#include "zelta7/image/program_impl.h"
#include "zelta7/program/program_records.h"
#include "zelta7/zelta7.h"

#include "support/device_lists_keeper.h"
#include "support/gui_scripted_prompt.h"
#include "support/temp_registry.h"
#include "support/zsim_support.h"

#include <gtest/gtest.h>

#include <boost/asio/ip/address_v4.hpp>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>

#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace device_fixture {

// Zelbus addresses: the processor's and those of the panels at positions 2 and 3.
constexpr std::uint8_t cpu_address = 1;
constexpr std::size_t panel_a = 2;
constexpr std::size_t panel_b = 3;
constexpr std::uint8_t address_of_panel(std::size_t position) { return static_cast<std::uint8_t>(41 + position); }

// A panel whose blank memory holds no password (from letter 'N' on, an empty password is
// zeros), so that the password check of a write asks nothing of a fresh simulator.
inline version panel_version()
{
    version v {module_modif(device_code::panel_1601)};
    v.verpo = 1;
    v.modpo = 'N';
    return v;
}

// The simulator's device for a processor or a panel: its identification at an address.
inline std::string device_option(std::uint8_t address, const module_unit& m)
{
    const std::vector<std::uint8_t> id = m.ver.pack();
    return std::to_string(address) + ":" + std::to_string(m.ver.modif.value()) + ":" + std::to_string(id[2]) + ":"
        + std::to_string(id[3]);
}

// The default processor with two regulators, a table and two subprograms of text, and the
// panels at positions 2 and 3 on the bus.
inline std::unique_ptr<zelta7> installation()
{
    auto root = std::make_unique<zelta7>();
    root->set_cold_restart(true);
    root->regs.resize(2);
    root->tables.resize(1);
    root->prog.resize(2);
    root->prog.at(0).set_text("x = NOT(1)\n", false, true);
    root->prog.at(1).set_text("y = NOT(0)\n", false, true);
    for (std::size_t position : {panel_a, panel_b})
        root->modules.make_module(device_code::panel_1601, false).address = address_of_panel(position);
    for (std::size_t position : {panel_a, panel_b}) {
        panel& p = root->panels[position];
        p.set_version(panel_version());
        p.config.buttons[0].enabled = true;
        p.config.buttons[0].text = "Start";
        p.config.light_level = 40;
        p.config.net_settings.hostname = boost::asio::ip::make_address_v4("192.168.0." + std::to_string(position));
        p.config.net_settings.gateway = boost::asio::ip::make_address_v4("192.168.0.254");
    }
    return root;
}

// The questions of the checks before a write ("Writing", the panel's flash size, its
// trends) are answered so that the write goes on, and not recorded: these tests are about the
// operations around the checks.
class writing_prompt : public test::scripted_prompt {
public:
    int message(QWidget* parent, const prompt_box& box) override
    {
        const std::string title = box.title.toStdString();
        for (const char* go_on : {"Yes to All", "Yes"})
            if (title == "Writing" || title == "Panel settings" || title == "Trend changed") {
                const int i = box.buttons.indexOf(QString::fromUtf8(go_on));
                if (i >= 0)
                    return i;
            }
        return test::scripted_prompt::message(parent, box);
    }
};

// The window's protocols reach the test's simulator; every exchange setting is that of the
// device, whose address picks the simulated device. Addresses in `silent` have no device:
// their tries give up quickly.
class window_test : public test::temp_registry {
protected:
    void SetUp() override
    {
        test::temp_registry::SetUp();
        install_dialog_runner([this](QDialog& d) { return run(d); });
        install_protocol_maker([this](zelta7* root, const exch_params& params) { return connect(root, params); });
    }

    void TearDown() override
    {
        install_protocol_maker(nullptr);
        install_dialog_runner(nullptr);
        unpin_keyboard_modifiers();
        packed_blocks().clear();
        EXPECT_TRUE(dialogs_.empty()) << "dialog answers left unused";
        test::temp_registry::TearDown();
    }

    // Starts the simulator with the devices of the root at their addresses (all but those in
    // silent), over TCP or the serial pty, and points the devices' exchange settings at it.
    void start(zelta7& root, test::wire w = test::wire::tcp)
    {
        wire_ = w;
        std::vector<std::string> options;
        if (!silent_.count(cpu_address)) {
            options.push_back("--device");
            options.push_back(device_option(cpu_address, root.cpu));
        }
        for (std::size_t position : {panel_a, panel_b})
            if (!silent_.count(address_of_panel(position))) {
                options.push_back("--device");
                options.push_back(device_option(address_of_panel(position), root.panels[position]));
            }
        if (w == test::wire::serial)
            pty_ = std::make_unique<test::pty_pair>();
        sim_ = std::make_unique<test::zsim_process>(options, pty_ ? pty_->device_end() : std::string());
        point_at_simulator(root);
    }

    void point_at_simulator(zelta7& root)
    {
        auto set = [this](module_unit& m, std::uint8_t address) {
            m.comm.type = protocol_type_definition::zelbus;
            m.comm.addr = address;
            m.comm.use_tcp = wire_ == test::wire::tcp;
            m.comm.tcp_host = sim_->host();
            m.comm.port = pty_ ? pty_->host_end() : std::string();
        };
        set(root.cpu, cpu_address);
        for (std::size_t position : {panel_a, panel_b})
            set(root.panels[position], address_of_panel(position));
    }

    // A link of the test's own to a simulated device.
    std::unique_ptr<comm::zelbus> link_to(std::uint8_t address, zelta7* root)
    {
        auto p = test::connect_zelbus(wire_, *sim_, pty_.get(), address);
        p->root = root;
        return p;
    }

    std::unique_ptr<protocol> connect(zelta7* root, const exch_params& params)
    {
        ++protocols_made_;
        const auto patience = silent_.count(params.addr) ? test::silence_patience : test::reply_patience;
        std::unique_ptr<protocol> p = test::connect_zelbus(wire_, *sim_, pty_.get(), params.addr, patience);
        p->root = root;
        return p;
    }

    int run(QDialog& d)
    {
        dialogs_run_.push_back(d.metaObject()->className());
        dialog_titles_.push_back(d.windowTitle().toStdString());
        if (dialogs_.empty()) {
            ADD_FAILURE() << "unexpected dialog " << d.metaObject()->className();
            return QDialog::Rejected;
        }
        auto answer = std::move(dialogs_.front());
        dialogs_.pop_front();
        return answer(d);
    }

    // The device dialog's answer: the device at index of its combo (0 the processor, i the
    // panel i - 1), the soft-restart box as given, then the result.
    void choose(int index, bool soft = false, int result = QDialog::Accepted)
    {
        dialogs_.push_back([=](QDialog& d) {
            auto* modules = d.findChild<QComboBox*>(QStringLiteral("modules"));
            EXPECT_NE(modules, nullptr);
            if (modules) {
                modules->setCurrentIndex(index);
                emit modules->activated(index);
            }
            if (auto* restart = d.findChild<QCheckBox*>(QStringLiteral("restart")))
                restart->setChecked(soft);
            return result;
        });
    }

    // The whole-installation dialog's answer: the processor and the panels at the positions
    // ticked.
    void tick(bool processor, std::vector<std::size_t> panels, bool soft = false)
    {
        dialogs_.push_back([=](QDialog& d) {
            d.findChild<QCheckBox*>(QStringLiteral("is_proc"))->setChecked(processor);
            for (std::size_t position = 0; position < panel_list::panel_count; ++position)
                if (auto* box = d.findChild<QCheckBox*>(QStringLiteral("is_panel_%1").arg(position + 1)))
                    box->setChecked(false);
            for (std::size_t position : panels)
                d.findChild<QCheckBox*>(QStringLiteral("is_panel_%1").arg(position + 1))->setChecked(true);
            d.findChild<QCheckBox*>(QStringLiteral("proc_restart"))->setChecked(soft);
            return int(QDialog::Accepted);
        });
    }

    void answer_dialog(int result)
    {
        dialogs_.push_back([result](QDialog&) { return result; });
    }

    static QAction* action(main_window& w, const char* text)
    {
        for (QAction* a : w.findChildren<QAction*>())
            if (a->text() == QString::fromUtf8(text))
                return a;
        ADD_FAILURE() << "no action " << text;
        return nullptr;
    }

    writing_prompt prompt_;
    std::set<std::uint8_t> silent_;
    test::wire wire_ = test::wire::tcp;
    std::unique_ptr<test::pty_pair> pty_;
    std::unique_ptr<test::zsim_process> sim_;
    std::deque<std::function<int(QDialog&)>> dialogs_;
    std::vector<std::string> dialogs_run_;
    std::vector<std::string> dialog_titles_;
    int protocols_made_ = 0;

private:
    test::device_lists_keeper kept_;
};

} // namespace device_fixture
