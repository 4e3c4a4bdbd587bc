/*
 * Builds a test project with every part filled in and writes it out as an XML project file.
 * make_full_config creates an empty root and hands it to fill_full_config. fill_full_config runs a
 * fixed sequence of fill steps, then binds output groups to modules. save_full_config saves a
 * fresh configuration into an s11n tree and writes that tree to the file. The processor, module,
 * channel, program and node steps are defined here; the other steps come from the included
 * full_config headers.
 */
#include "support/full_config.h"

#include "common/s11n.h"
#include "common/s11n_xml.h"

#include "support/full_config_bar_info.h"
#include "support/full_config_caps.h"
#include "support/full_config_diagrams.h"
#include "support/full_config_debugger.h"
#include "support/full_config_formulas.h"
#include "support/full_config_history.h"
#include "support/full_config_outputs.h"
#include "support/full_config_panel_users.h"
#include "support/full_config_panels.h"
#include "support/full_config_process.h"
#include "support/full_config_schemes.h"
#include "support/full_config_stages.h"
#include "support/full_config_state_trend.h"
#include "support/full_config_text.h"

#include "zelta7/channels/analog_input.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/channel_group.h"
#include "zelta7/channels/channel_type_definition.h"
#include "zelta7/channels/channels.h"
#include "zelta7/channels/discrete_input.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/devices/qxc_module.h"
#include "zelta7/program/subprogram.h"
#include "zelta7/zelta7.h"

#include <boost/asio/ip/address_v4.hpp>

#include <string>

namespace test {

namespace {

using boost::asio::ip::make_address_v4;

// Texts as long as users write them, in both alphabets, with characters that need escaping.
std::string long_text(const std::string& what, std::uint32_t n)
{
    // For example, long_text("Group", 3) gives "Group 3: " followed by the mixed text. The quotes,
    // & and < in it must survive XML escaping, and the Cyrillic part checks that non-ASCII text
    // round-trips.
    return what + " " + std::to_string(n) + ": подача теплоносителя в контур \"Север\" & <резерв>, "
           + "supply line pressure after the second pump";
}

} // namespace

// Builds a new configuration on each call rather than reusing one, so every file written holds the
// same content.
void save_full_config(const boost::filesystem::path& file)
{
    s11n::storage tree;
    make_full_config()->save(tree);
    s11n::xml::write_file(file, tree);
}

// The caller owns the returned root; it holds everything fill_full_config sets.
std::unique_ptr<zelta7> make_full_config()
{
    auto root = std::make_unique<zelta7>();
    fill_full_config(*root);
    return root;
}

void fill_full_config(zelta7& root)
{
    full_config::fill_processor(root);
    full_config::fill_modules(root);
    full_config::fill_channels(root);
    full_config::fill_program(root);
    full_config::fill_nodes(root);
    fill_process(root);
    fill_stages(root);
    fill_formulas(root);
    fill_output_logic(root);
    fill_text(root);
    fill_panels(root);
    fill_state_trend(root);
    fill_panel_users(root);
    fill_bar_info(root);
    fill_schemes(root);
    fill_debugger(root);
    fill_history(root);
    fill_caps(root);
    full_config::fill_diagrams(root);
    // As the module editor leaves them: output groups served by modules drive their disabled
    // outputs physically, which loading a project file restores too.
    root.modules.bind_groups(root.chans);
}

namespace full_config {

// The two MAC addresses differ only in their last byte. The time zone is negative, and the SNTP
// server is reached through LAN2, so these fields carry values that are easy to tell apart after a
// round trip.
void fill_processor(zelta7& root)
{
    processor& cpu = root.cpu;
    cpu.ver = version(module_modif(801));
    cpu.serial = 4711;
    cpu.reserve = true;
    cpu.has_virt = true;
    cpu.power_check = true;
    cpu.use_sntp = true;
    cpu.zone = -2;
    cpu.sntp = make_address_v4("10.0.0.123");
    cpu.sntp_lan = ether_lan_type(ether_lan_type_definition::lan2);
    cpu.net_master.mac = {0x02, 0, 0, 0, 0, 0x01};
    cpu.net_reserv.mac = {0x02, 0, 0, 0, 0, 0x02};
    cpu.lan2_net_master.not_use_gate = true;
    cpu.vlan2.hostname = make_address_v4("172.16.5.6");
}

// Each make_module call adds a module by its numeric code. The dynamic_casts to a reference throw
// std::bad_cast unless codes 1073, 1074, 1089 and 1169 produce qxc_module objects.
void fill_modules(zelta7& root)
{
    module_list& modules = root.modules;
    modules.make_module(273, false).set_group(channel_type_definition::di, "DI3");
    modules.make_module(401, false).set_group(channel_type_definition::ai, "AI2");
    modules.make_module(530, false).set_group(channel_type_definition::do_, "DO1");
    modules.make_module(641, false).set_group(channel_type_definition::ao, "AO5");
    modules.make_module(1041, false);
    auto& qx310 = dynamic_cast<qxc_module&>(modules.make_module(1073, false));
    qx310.qx310.names[0] = "DI10";
    qx310.qx310.names[9] = "AI11";
    auto& qx320 = dynamic_cast<qxc_module&>(modules.make_module(1074, false));
    qx320.qx320.names[17] = "DO20";
    qx320.qx320.timeouts[2] = 1.25f;
    auto& qx410 = dynamic_cast<qxc_module&>(modules.make_module(1089, false));
    qx410.qx410.names[3] = "AO30";
    auto& rvm = dynamic_cast<qxc_module&>(modules.make_module(1169, false));
    rvm.at(1).type = rvm_module_type(rvm_module_definition::in16);
    rvm.at(1).names = {"AI20", "AI21"};
    // The module made from code 1553 gets its own address and a DI group, unlike the modules
    // above.
    module& panel = modules.make_module(1553, false);
    panel.address = 41;
    panel.set_group(channel_type_definition::di, "DI40");
}

void fill_channels(zelta7& root)
{
    // Visits every channel group code and each index inside the group. The results of find_group
    // and find_channel are dereferenced without a check, so each code and index must resolve to an
    // existing object.
    for (std::uint32_t code = 0; code < cnumber::channel_codes; ++code) {
        channel_group& group = *root.chans.find_group(cnumber::from_group(code));
        group.caption = long_text("Group", code);
        for (std::uint32_t i = 0; i < cnumber::group_size(code); ++i) {
            channel& ch = *root.chans.find_channel(cnumber(code, i));
            ch.enabled = true;
            // Descriptions are numbered code * 100 + i; for example, code 2 and channel 5 give
            // "Channel 205: ...".
            ch.set_descr(long_text("Channel", code * 100 + i));
            ch.del_on = 0.5f;
            ch.del_off = 1.25f;
            ch.arch = (i % 2) == 0;
            // Touches every third panel setting, at p = 0, 3, 6 and so on; the settings between
            // them keep their state.
            for (std::size_t p = 0; p < ch.psettings.items.size(); p += 3) {
                ch.psettings.items[p].enabled = true;
                ch.psettings.items[p].set_caption("Caption " + std::to_string(i) + " panel " + std::to_string(p));
            }
            // The first cast that matches picks the channel's kind-specific fields. A channel of
            // none of these four types gets only the common settings above.
            if (auto* ai = dynamic_cast<analog_input*>(&ch)) {
                // The upper scale bound grows with the index, so channel 4 gets 154, and each
                // channel's scale stays distinct.
                ai->scale = {-50.0f, 150.0f + static_cast<float>(i)};
                ai->limits[limit_definition::L].enabled = true;
                ai->limits[limit_definition::L].value = 10.0f;
                ai->limits[limit_definition::H].enabled = true;
                ai->limits[limit_definition::H].value = 90.5f;
                ai->m = 3;
                ai->n = -2;
                ai->hyster = true;
                ai->hyster_value = 0.25f;
            } else if (auto* ao = dynamic_cast<analog_output*>(&ch)) {
                ao->scale = {0.0f, 10.0f};
                ao->formula.text = "AI" + std::to_string(i + 1) + ".1 * 2 + AI1.2 / 3";
                ao->has_init_value = true;
                ao->init_value = 1.5f;
            } else if (auto* dout = dynamic_cast<discrete_output*>(&ch)) {
                dout->inv = (i % 3) == 0;
                dout->break_up_len = 0.75f;
            } else if (auto* din = dynamic_cast<discrete_input*>(&ch)) {
                // The contact type alternates between 0 and 1, the break flag is set on every
                // third channel and the limit is enabled on every fourth. The limit text cycles
                // from "Dry 0" to "Dry 9".
                din->contact = tagged_enum<contact_type_definition>(i % 2);
                din->break_ = (i % 3) == 0;
                din->bounce = 0.3f;
                din->limit.enabled = (i % 4) == 0;
                din->limit.type = limit_code(limit_definition::H);
                din->limit.value = "Dry " + std::to_string(i % 10);
            }
        }
    }
}

void fill_program(zelta7& root)
{
    // Adds eight subprograms, Sub0 to Sub7; every one except Sub0 is marked as called.
    for (int n = 0; n < 8; ++n) {
        subprogram sub;
        sub.set_caption("Sub" + std::to_string(n));
        sub.description = long_text("Subprogram", static_cast<std::uint32_t>(n));
        // Element texts lose their outer white space in the file, so the text ends with its
        // last line.
        std::string text;
        // Builds 40 lines such as "x5 = MUL(AI1.6; 5)". Here line % 8 + 1 cycles through inputs
        // AI1.1 to AI1.8, and the newline goes only between lines, never after the last.
        for (int line = 0; line < 40; ++line)
            text += (line ? "\n" : "") + ("x" + std::to_string(line)) + " = MUL(AI1." + std::to_string(line % 8 + 1)
                    + "; " + std::to_string(line) + ")";
        sub.set_text(text, false, false);
        sub.called = n > 0;
        root.prog.push_back(sub);
    }
    // Gives two channels program identifiers and registers a name in Sub0, so the program's name
    // tables are not empty.
    root.prog.set_prog_id(cnumber::parse("DI1.2"), "pump_on");
    root.prog.set_prog_id(cnumber::parse("AI3.4"), "pressure_after_pump");
    root.prog.register_name("level", "Sub0", false);
}

void fill_nodes(zelta7& root)
{
    for (int n = 0; n < 4; ++n) {
        node item;
        item.address = make_address_v4("192.168.0." + std::to_string(60 + n));
        item.push_back({cnumber::parse("DI" + std::to_string(n + 1)), cnumber::parse("DI" + std::to_string(n + 2))});
        item.push_back({cnumber::parse("AO" + std::to_string(n + 8)), cnumber::parse("AO1")});
        item.lan = ether_lan_type(n % 2 ? ether_lan_type_definition::lan2 : ether_lan_type_definition::lan1);
        item.config = "/projects/node " + std::to_string(n) + ".zlt7";
        root.nodes.push_back(item);
    }
}

} // namespace full_config

} // namespace test
