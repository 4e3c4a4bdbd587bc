// Shared by the panel tests: version records, a root configured for one panel, and the trace of
// a recording protocol (every call with its address and size) to compare whole exchanges.
#pragma once

#include "comm/panel_text_codec.h"
#include "common/validator.h"
#include "support/recording_protocol.h"
#include "support/validator_texts.h"
#include "zelta7/channels/analog_input.h"
#include "zelta7/channels/channels.h"
#include "zelta7/channels/discrete_input.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/panels/panel.h"
#include "zelta7/panels/panel_image.h"
#include "zelta7/panels/panel_records.h"
#include "zelta7/panels/rig_list.h"
#include "zelta7/zelta7.h"

#include "support/full_config_process.h"
#include "support/full_config_stages.h"

#include <boost/asio/ip/address_v4.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace panel_test {

inline version panel_version(std::uint32_t modif, std::uint8_t verpo, std::uint8_t modpo)
{
    version v {module_modif(modif)};
    v.verpo = verpo;
    v.modpo = modpo;
    return v;
}

struct device_case {
    std::uint32_t modif;
    std::uint8_t verpo;
    std::uint8_t modpo;
};

inline std::string case_name(const device_case& c)
{
    return "type_" + std::to_string(c.modif) + "_v" + std::to_string(c.verpo) + "_" + std::to_string(c.modpo);
}

// Every type and version whose image layout differs.
inline std::vector<device_case> all_cases()
{
    return {{1553, 1, 67}, {1553, 1, 68}, {1553, 1, 70}, {1553, 1, 71}, {1553, 1, 75},
            {1601, 1, 73}, {1601, 1, 76}, {1601, 1, 77}, {1601, 1, 78}, {1601, 1, 80}, {1601, 2, 80}};
}

// The messages of a verification of p against the device memory that proto recorded;
// empty when p verifies clean.
inline std::vector<std::string> verify_against_written(panel& p, const recording_protocol& proto, zelta7* root)
{
    recording_protocol verifier(p.ver.pack(), root);
    verifier.memory = proto.memory;
    validator report(root);
    p.verify(report, verifier);
    return test::texts_of(report);
}

inline bool is_1601(const panel& p)
{
    return p.ver.modif.value() == device_code::panel_1601;
}

// The fixed addresses of 1601 panels from 80 and the mapped ones otherwise.
inline std::uint32_t stat_address(const panel& p)
{
    return is_1601(p) && p.ver.modpo >= 80 ? 459132 : p.image_address(254840);
}
inline std::uint32_t regulator_address(const panel& p)
{
    return is_1601(p) && p.ver.modpo >= 80 ? 447532 : p.image_address(245640);
}
inline std::uint32_t caption_address(const panel& p)
{
    return is_1601(p) && p.ver.modpo >= 80 ? 459420 : p.image_address(255128);
}

// A root whose panel `index` is configured in every field its image carries, with the panel's
// own module at bus address 41 + index, and regulators, tasks and stages that the panel shows.
inline std::unique_ptr<zelta7> configured_root(const device_case& c, std::size_t index)
{
    using boost::asio::ip::make_address_v4;
    auto root = std::make_unique<zelta7>();
    test::fill_process(*root);
    test::fill_stages(*root);
    module& m = root->modules.make_module(c.modif, false);
    m.address = static_cast<std::uint32_t>(41 + index);

    panel& p = root->panels[index];
    p.set_version(panel_version(c.modif, c.verpo, c.modpo));
    p.net_type = protocol_type(protocol_type_definition::modbus);
    p.net_params.baud = protocol_baud(6);
    p.net_params.parity = protocol_parity(2);
    p.net_params.stopbits = protocol_stopbits(1);
    p.net_params.byteorder = protocol_byteorder(1);
    panel_config& cfg = p.config;
    cfg.addr = 7;
    cfg.stat_calc = true;
    cfg.trends_thick = true;
    cfg.reg_setup = true;
    cfg.tr_real_eu = false;
    cfg.light_level = c.modif == device_code::panel_1601 ? 50 : 12;
    cfg.light_delay = c.modif == device_code::panel_1601 ? 3 : 25;
    cfg.shift_start = 80;
    cfg.shift_len = 2;
    cfg.net_settings.addr = 5;
    cfg.net_settings.hostname = make_address_v4("10.1.2.3");
    cfg.net_settings.netmask = make_address_v4("255.255.0.0");
    cfg.net_settings.gateway = make_address_v4("10.1.0.1");
    cfg.net_settings.mac = {0x02, 0x11, 0x22, 0x33, 0x44, 0x55};
    cfg.buttons[0].enabled = true;
    cfg.buttons[0].mode = button_mode_definition::custom;
    cfg.buttons[0].text = "Start";
    cfg.buttons[1].tumbler = true;
    cfg.buttons[1].text = "Pump";
    cfg.buttons[2].enabled = true;
    cfg.buttons[2].tumbler = true;
    cfg.buttons[2].text = "Stop all";
    cfg.con_type = connection_type_definition::z650;
    cfg.con_650ip = make_address_v4("10.1.9.9");
    p.big_schema = big_schema_definition::classic;

    p.trends.set_count(48);
    trend& t = p.trends[3];
    t.enabled = true;
    t.channel = cnumber(40, 2);
    t.period = trend_period_definition::p10s;
    t.length = trend_length(2);
    t.set_caption("Pressure");
    p.trends[30].enabled = true;
    p.trends[30].channel = cnumber(121, 0);
    stat_item avg;
    avg.chan = cnumber(41, 1);
    p.stat.push_back(avg);
    stat_item sum;
    sum.chan = cnumber(120, 3);
    sum.type = stat_definition::sumh;
    p.stat.push_back(sum);

    panel_settings& ai = root->chans.find_channel(cnumber(40, 2))->psettings.items[index];
    root->chans.find_channel(cnumber(40, 2))->enabled = true;
    ai.enabled = true;
    ai.set_caption("Pressure");
    ai.set_eu("bar");
    ai.alarm = true;
    ai.screen = "BAR2";
    auto* di = static_cast<discrete_input*>(root->chans.find_channel(cnumber(0, 5)));
    di->enabled = true;
    di->psettings.items[index].enabled = true;
    di->psettings.items[index].set_caption("Door");
    di->psettings.items[index].arch = true;
    di->limit.value = "1";
    channel& dout = *root->chans.find_channel(cnumber(80, 1));
    dout.enabled = true;
    dout.psettings.items[index].enabled = true;
    dout.psettings.items[index].set_caption("Fan");
    dout.psettings.items[index].screen = "MSCH3";

    for (regulator& r : root->regs)
        r.panel.panel_enabled[index] = true;
    stage_panel_settings& s = root->stages.at(0).psettings[index];
    s.enabled = true;
    s.set_caption("Heating");
    s.pause_enabled = true;
    s.confirm = true;
    return root;
}

class trace;
// The scheme area of a panel without schemes, faceplates or pictures: what its write sends and
// what its read asks for (a verification reads it twice: the schemes, then the faceplates).
void empty_schemes(trace& t, const panel& p, bool write);

// One line per call: the name, and for memory calls the address and size.
class trace {
public:
    void call(const std::string& name) { lines.push_back(name); }
    void write(std::uint32_t address, std::uint32_t size)
    {
        lines.push_back("write_memory " + std::to_string(address) + " " + std::to_string(size));
    }
    void read(std::uint32_t address, std::uint32_t size)
    {
        lines.push_back("read_memory " + std::to_string(address) + " " + std::to_string(size));
    }
    void append(const std::vector<std::string>& more) { lines.insert(lines.end(), more.begin(), more.end()); }

    std::vector<std::string> lines;
};

inline void empty_schemes(trace& t, const panel& p, bool write)
{
    const bool a = is_1601(p) && p.ver.modpo >= 80;
    const std::uint32_t count = p.image_address(2048) + 6;
    const std::uint32_t table = a ? 464520
        : is_1601(p)              ? p.image_address(260228)
        : p.ver.modpo < 68        ? 131072
        : p.ver.modpo < 71        ? 139264
                                  : 260228;
    const auto op = [&](std::uint32_t at, std::uint32_t size) { write ? t.write(at, size) : t.read(at, size); };
    if (write) {
        op(count, 1);
        if (a) {
            op(88892, 2240);
            op(91132, 326400);
        }
    } else {
        if (a) {
            op(417532, 30000);
            op(91132, 326400);
        }
        op(count, 1);
        if (a)
            op(88892, 2240);
    }
    op(table, 32);
    if (is_1601(p))
        op(p.image_address(465324), a ? 800 : 200);
    if (write && a)
        op(417532, 30000);
}

// The users' block from software version 71: one write or read of the whole block.
inline void users_block(trace& t, const panel& p, bool write)
{
    if (p.ver.modpo < 71)
        return;
    const std::uint32_t size = rig_block_size(rig_layout_of(p.ver));
    write ? t.write(rig_list::block_address(p), size) : t.read(rig_list::block_address(p), size);
}

// What the protocol was asked, in order, as trace lines.
inline std::vector<std::string> trace_of(const recording_protocol& p)
{
    std::vector<std::string> out;
    std::size_t w = 0;
    std::size_t r = 0;
    for (const std::string& c : p.calls) {
        if (c == "write_memory" && w < p.writes.size()) {
            const auto& op = p.writes[w++];
            out.push_back(c + " " + std::to_string(op.address) + " " + std::to_string(op.data.size()));
        } else if (c == "read_memory" && r < p.reads.size()) {
            const auto& op = p.reads[r++];
            out.push_back(c + " " + std::to_string(op.first) + " " + std::to_string(op.second));
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// The panel modes at every memory write.
class mode_recording_protocol : public recording_protocol {
public:
    using recording_protocol::recording_protocol;

    void write_memory(std::uint32_t address, const void* data, std::uint32_t size) override
    {
        modes.emplace_back(address, std::make_pair(panel_text_mode, panel_color_order));
        recording_protocol::write_memory(address, data, size);
    }

    std::vector<std::pair<std::uint32_t, std::pair<int, int>>> modes;
};

} // namespace panel_test
