// Helpers of the device dialog tests: the simulator reached through the window's protocol
// seam with short time-outs, a scripted user of modal dialogs, and the simulator's device
// options for a configured device.
#pragma once

#include "comm/protocol.h"
#include "comm/zelbus.h"
#include "gui/dialogs/device_protocol.h"
#include "gui/framework/user_input.h"
#include "zelta7/devices/module_unit.h"

#include "support/zsim_support.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QWidget>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace dialog_test {

// A version record of a type code with a firmware letter.
inline version device_version(std::uint32_t code, char letter)
{
    version v {module_modif(code)};
    v.modpo = static_cast<std::uint8_t>(letter);
    return v;
}

// A widget of the dialog by its object name (a test failure when there is none).
template <class W>
W* dlg_child(QWidget& parent, const char* name)
{
    W* w = parent.findChild<W*>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// An eight-digit password as a numeric panel stores it: two digits a byte, the first in the
// low half.
inline std::string packed_digits(const std::string& digits)
{
    std::string out;
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
        out += static_cast<char>((digits[i] - '0') | ((digits[i + 1] - '0') << 4));
    return out;
}

// Every device operation reaches sim at the bus address of the device's exchange settings.
class sim_protocols {
public:
    explicit sim_protocols(test::zsim_process& sim)
    {
        install_protocol_maker([&sim](zelta7* root, const exch_params& params) -> std::unique_ptr<protocol> {
            std::unique_ptr<comm::zelbus> p = test::connect_zelbus(test::wire::tcp, sim, nullptr, params.addr);
            p->root = root;
            return p;
        });
    }
    ~sim_protocols() { install_protocol_maker(nullptr); }
    sim_protocols(const sim_protocols&) = delete;
    sim_protocols& operator=(const sim_protocols&) = delete;
};

// Plays the user of every modal dialog run through run_dialog while it lives.
class dialog_script {
public:
    explicit dialog_script(std::function<int(QDialog&)> answer)
    {
        install_dialog_runner([this, answer](QDialog& d) {
            titles.push_back(d.windowTitle().toStdString());
            return answer(d);
        });
    }
    ~dialog_script() { install_dialog_runner(nullptr); }
    dialog_script(const dialog_script&) = delete;
    dialog_script& operator=(const dialog_script&) = delete;

    std::vector<std::string> titles;
};

// The simulator's device at a bus address with the identification of a configured device.
inline std::vector<std::string> device_option(const module_unit& m, int address)
{
    const std::vector<std::uint8_t> id = m.ver.pack();
    return {"--device", std::to_string(address) + ":" + std::to_string(m.ver.modif.value()) + ":"
                            + std::to_string(id[2]) + ":" + std::to_string(id[3])};
}

inline std::string hex_of(const std::uint8_t* p, std::size_t n)
{
    std::string s;
    char b[3];
    for (std::size_t i = 0; i < n; ++i) {
        std::snprintf(b, sizeof b, "%02x", p[i]);
        s += b;
    }
    return s;
}

inline std::string hex_of(const std::string& text)
{
    return hex_of(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

} // namespace dialog_test
