// A configuration in which every channel of every group generates blocks: limits of the
// inputs and outputs, formulas of the discrete and analog outputs, ten regulators. The
// program image and block history benchmarks build their programs on it.
#pragma once

#include "zelta7/channels/analog_input.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/channels.h"
#include "zelta7/channels/discrete_input.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/devices/module_catalogue.h"
#include "zelta7/devices/version.h"
#include "zelta7/process/regulator.h"
#include "zelta7/zelta7.h"

#include <memory>
#include <string>

namespace bench {

inline std::unique_ptr<zelta7> make_generating_config()
{
    auto root = std::make_unique<zelta7>();
    root->cpu.ver = version(module_modif(801));
    for (std::uint32_t code = 0; code < 160; ++code)
        for (std::uint32_t i = 0; i < cnumber::group_size(code); ++i) {
            channel& ch = *root->chans.find_channel(cnumber(code, i));
            ch.enabled = true;
            if (auto* di = dynamic_cast<discrete_input*>(&ch)) {
                di->limit.enabled = true;
            } else if (auto* ai = dynamic_cast<analog_input*>(&ch)) {
                ai->limits[limit_definition::L] = {true, 10.0f, true};
                ai->limits[limit_definition::H] = {true, 90.0f};
            } else if (auto* dout = dynamic_cast<discrete_output*>(&ch)) {
                dout->fml.set_str("AND(DI" + std::to_string(code - 79) + ".1; ~AI1.1H)");
            } else if (auto* ao = dynamic_cast<analog_output*>(&ch)) {
                ao->formula.text = "AI1.1 * 2 + AI1.2";
                ao->limits[limit_definition::HH] = {true, 95.0f};
            }
        }
    for (std::uint32_t n = 0; n < 10; ++n) {
        regulator r;
        r.enabled = true;
        r.output = cnumber(120 + n, 0);
        root->regs.push_back(r);
    }
    return root;
}

} // namespace bench
