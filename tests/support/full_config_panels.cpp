/*
 * All eight panels are configured from a fixed table that pairs a device type with a software
 * version. Each panel is then given its serial, network, configuration, buttons, trends,
 * statistics and screens. Nearly every value is worked out from the panel index i through a
 * modulus or an offset, so neighbouring panels differ and the enumerations take several values.
 * The two device types use different ranges for the display light, and the panel version is set
 * before any other field.
 */
#include "support/full_config_panels.h"

#include "zelta7/devices/device_codes.h"
#include "zelta7/panels/panel.h"
#include "zelta7/zelta7.h"

#include <boost/asio/ip/address_v4.hpp>

#include <string>

namespace test {

namespace {

using boost::asio::ip::make_address_v4;

// A device code and its verpo/modpo software version pair; the table gives one to each panel
// index.
struct panel_kind {
    std::uint32_t modif;
    std::uint8_t verpo;
    std::uint8_t modpo;
};

// Old and new layouts of both types.
constexpr panel_kind kinds[8] = {
    {device_code::panel_1553, 1, 71}, {device_code::panel_1601, 2, 80}, {device_code::panel_1553, 1, 67},
    {device_code::panel_1601, 1, 78}, {device_code::panel_1553, 1, 70}, {device_code::panel_1601, 1, 76},
    {device_code::panel_1553, 1, 75}, {device_code::panel_1601, 1, 73},
};

} // namespace

void fill_panels(zelta7& root)
{
    for (std::size_t i = 0; i < 8; ++i) {
        panel& p = root.panels[i];
        const panel_kind& k = kinds[i];
        const bool is_1601 = k.modif == device_code::panel_1601;
        const std::string n = std::to_string(i + 1);
        // The version is built from the module code, and the table's verpo and modpo replace its
        // own; it is applied through set_version rather than written straight into p.ver.
        version v {module_modif(k.modif)};
        v.verpo = k.verpo;
        v.modpo = k.modpo;
        p.set_version(v);
        p.serial = static_cast<std::uint32_t>(5000 + i);
        // Odd panels use modbus and even panels zelbus; the baud index cycles from 0 to 7 and the
        // parity from 0 to 2.
        p.net_type = protocol_type(i % 2 ? protocol_type_definition::modbus : protocol_type_definition::zelbus);
        p.net_params.baud = protocol_baud(static_cast<std::uint32_t>(i % 8));
        p.net_params.parity = protocol_parity(static_cast<std::uint32_t>(i % 3));

        panel_config& c = p.config;
        c.addr = static_cast<std::uint8_t>(20 + i);
        c.stat_calc = i % 2 == 0;
        c.trends_thick = i % 3 == 0;
        c.reg_setup = true;
        c.tr_real_eu = i % 2 == 1;
        // 1601 panels get 30 + 10·(i % 5), so index 7 gives 50; 1553 panels get i+3, which runs
        // from 3 to 9.
        c.light_level = is_1601 ? 30 + 10 * static_cast<std::uint32_t>(i % 5) : static_cast<std::uint32_t>(i + 3);
        // 1601 panels get a delay of i % 4; 1553 panels get 5·(i+1), so index 6 gives 35.
        c.light_delay = is_1601 ? static_cast<std::uint32_t>(i % 4) : 5 * static_cast<std::uint32_t>(i + 1);
        c.shift_start = 60 + static_cast<std::uint32_t>(i);
        c.shift_len = static_cast<std::uint32_t>(i % 3);
        c.net_settings.addr = static_cast<std::uint32_t>(i + 1);
        c.net_settings.gateway = make_address_v4("192.168.0.254");
        c.net_settings.mac = {0x02, 0x00, 0x5e, 0x10, 0x20, static_cast<std::uint8_t>(i)};
        // Only the panel at index 5 sets not_use_gate.
        c.net_settings.not_use_gate = i == 5;
        c.buttons[0].enabled = true;
        c.buttons[0].text = "Насос " + n;
        c.buttons[1].enabled = i % 2 == 0;
        c.buttons[1].tumbler = true;
        c.buttons[1].mode = button_mode_definition::dscreen;
        // The second button's text has a run of spaces, and the third below has '&', '<' and '>'
        // with the panel number.
        c.buttons[1].text = "Alarm    reset";
        c.buttons[2].text = "Stop & <hold> " + n;
        c.con_type = i % 2 ? connection_type_definition::z650 : connection_type_definition::direct;
        c.con_650ip = make_address_v4("192.168.0." + std::to_string(100 + i));
        p.flash_size = static_cast<std::uint32_t>(i % 3);
        p.big_schema = i % 2 ? big_schema_definition::classic : big_schema_definition::modern;

        // Odd panels get 72 trends and even panels 48. Only every fifth trend is filled, which
        // gives 15 and 10 trends.
        p.trends.set_count(i % 2 ? 72 : 48);
        for (std::size_t t = 0; t < p.trends.get_count(); t += 5) {
            trend& tr = p.trends[t];
            tr.enabled = true;
            tr.set_caption("Давление контура " + std::to_string(t));
            // The trend channel is 40 + t % 40 in group t % 8; for example, t=45 gives channel 45
            // in group 5.
            tr.channel = cnumber(40 + static_cast<std::uint32_t>(t % 40), static_cast<std::uint32_t>(t % 8));
            tr.scale = {-10.0f, 250.5f};
            tr.period = trend_period(static_cast<std::uint32_t>(t % 8));
            tr.length = trend_length(static_cast<std::uint32_t>(t % 5));
            tr.store = trend_store(static_cast<std::uint32_t>(t % 3));
            tr.sample = trend_sample(static_cast<std::uint32_t>(t % 4));
            // What the trend page cannot show as it is: more digits than its scale fields
            // keep, and below software version 71 a length beyond what the period allows.
            if (t == 10) {
                // Only trend 10 gets these: a high scale of 12345.5 and a length index of 8, past
                // the five lengths the t % 5 cycle uses.
                tr.scale.high = 12345.5f;
                tr.length = trend_length(8);
            }
        }
        // Every third s below 72 is used, which gives 24 statistics items.
        for (std::uint32_t s = 0; s < 72; s += 3) {
            stat_item item;
            // Odd s takes channel 120 + s % 40 and even s takes 40 + s % 40; for example, s=21
            // gives channel 141 in group 5.
            item.chan = cnumber(s % 2 ? 120 + s % 40 : 40 + s % 40, s % 8);
            // The kind is 1 + s % 5, so it covers 1 to 5 and never 0.
            item.type = stat_kind(1 + s % 5);
            p.stat.push_back(item);
        }

        // Panel i gets 3+i bar screens, from 3 up to 10.
        for (std::size_t b = 0; b < 3 + i; ++b) {
            bar_screen bar;
            bar.set_caption("Bars " + std::to_string(b) + " of panel " + n);
            // Only the even slots 0 to 10 are filled, each with channel 40+slot in group b % 8.
            for (std::uint32_t slot = 0; slot < 12; slot += 2)
                bar.items[slot] = cnumber(40 + slot, static_cast<std::uint32_t>(b % 8));
            p.screens.bars().push_back(bar);
        }
        info_screen info;
        // The cells used are 0, 7, …, 42, so seven cells; cell 21 gets channel 21 in group 5.
        for (std::uint32_t cell = 0; cell < 48; cell += 7)
            info.items[cell] = cnumber(cell, cell % 16);
        p.screens.infos().push_back(info);
        // A second info screen is left at its defaults.
        p.screens.infos().push_back(info_screen());
        state_screen state;
        state.set_caption("State of panel " + n);
        // Items 0, 37, …, 370 are filled, eleven in all; for example, item 74 gets channel 114 in
        // group 4.
        for (std::uint32_t item = 0; item < 400; item += 37)
            state.items[item] = cnumber(80 + item % 40, item % 10);
        p.screens.states().push_back(state);
        // A single trend screen is added and left at its defaults.
        p.screens.trends().push_back(trend_screen());
    }
}

} // namespace test
