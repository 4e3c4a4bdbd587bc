/*
 * Supplies the columns that the older layout's channel tables share. These are the old Modbus
 * address scheme derived from a channel number, the common columns, the network parameter columns
 * and the operator panel columns, plus small text helpers. Each header writer has a matching cell
 * writer that emits the same number of cells in the same order. The panel pair both take their
 * panel list from old_present_panels, so a header and its rows agree when both are given the same
 * root.
 */
#include "export/old_report_columns.h"

#include "comm/exch_params.h"
#include "common/format_float.h"
#include "common/translation.h"
#include "zelta7/channels/channel.h"
#include "zelta7/channels/channel_environment.h"
#include "zelta7/channels/channel_limits.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/channels/net_par.h"
#include "zelta7/channels/panel_settings.h"
#include "zelta7/cnumber.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/devices/modules.h"
#include "zelta7/devices/module_port_protocol.h"
#include "zelta7/devices/scale.h"
#include "zelta7/program/program.h"
#include "zelta7/zelta7.h"

#include <vector>

namespace report {

namespace {

// Operator panel n (1 to 8) sits at bus address 40 + n.
constexpr std::uint32_t old_panel_base_address = 40;

std::string old_range_or_placeholder(std::uint32_t start, std::uint32_t count)
{
    // An address left as none shows the placeholder instead of a range.
    if (start == old_modbus_addresses::none)
        return std::string(old_placeholder);
    return register_range_text(start, count);
}

// The panels (1 to 8) whose bus address holds a module of root.
std::vector<std::size_t> old_present_panels(const zelta7* root)
{
    std::vector<std::size_t> panels;
    // A null root yields no panels, so the panel columns are left out entirely.
    if (!root)
        return panels;
    for (std::size_t n = 1; n <= panel_settings::panel_count; ++n)
        if (root->modules.find_by_address(old_panel_base_address + static_cast<std::uint32_t>(n)))
            panels.push_back(n);
    return panels;
}

} // namespace

old_modbus_addresses old_channel_modbus_addresses(const channel& ch)
{
    old_modbus_addresses a;
    const cnumber ref = cnumber::from_channel(ch);
    // A number that is not a channel returns the address set untouched.
    if (!ref.is_channel())
        return a;
    const std::uint32_t g = ref.group_index();
    const std::uint32_t c = ref.index;
    // Example: group 1, channel 2 gives bits 256 + 16 = 272 and pair 2 * (8 + 2) = 20. An analog
    // input then gets status bits 0x4000 + 272 and input register 20.
    const std::uint32_t bits = 256u * g + 8u * c;
    const std::uint32_t pair = 2u * (8u * g + c);
    if (ref.is_di()) {
        a.status_bits = bits;
    } else if (ref.is_ai()) {
        a.status_bits = 0x4000u + bits;
        a.input_register = pair;
    } else if (ref.is_do()) {
        a.status_bits = 0x8000u + bits;
        // A coil is marked present rather than numbered; its text comes from the group and channel
        // indices.
        a.coil = 1;
        a.group_index = g;
        a.channel_index = c;
    } else if (ref.is_ao()) {
        a.status_bits = 0xC000u + bits;
        // Holding and write registers carry the same number for analog outputs.
        a.holding_register = 0xD000u + pair;
        a.input_register = 0x1000u + pair;
        a.write_register = 0xD000u + pair;
    }
    return a;
}

std::string enab_text(bool flag)
{
    return flag ? tr_utf8("exporter", "Enab") : std::string(old_placeholder);
}

std::string number_text(std::uint32_t value)
{
    return std::to_string(value);
}

std::string signed_number_text(std::int32_t value)
{
    return std::to_string(value);
}

void write_common_header(stream& out)
{
    write_cell(out, "th", tr_utf8("exporter", "Name"));
    write_cell(out, "th", tr_utf8("exporter", "Modbus 0x2"));
    write_cell(out, "th", tr_utf8("exporter", "Modbus 0x3"));
    write_cell(out, "th", tr_utf8("exporter", "Modbus 0x4"));
    write_cell(out, "th", tr_utf8("exporter", "Modbus 0x5"));
    write_cell(out, "th", tr_utf8("exporter", "Modbus 0x6, 0x10"));
    write_cell(out, "th", tr_utf8("exporter", "Id"));
    write_cell(out, "th", tr_utf8("exporter", "Descr"));
    write_cell(out, "th", tr_utf8("exporter", "Del_on"));
    write_cell(out, "th", tr_utf8("exporter", "Del_off"));
    write_cell(out, "th", tr_utf8("exporter", "Arch"));
}

void write_common_cells(stream& out, const channel& ch, bool delays_shown, const old_modbus_addresses& addresses)
{
    write_cell(out, "td", ch.display_name());
    // Status bits span 8 addresses, each register column a pair of registers.
    write_cell(out, "td", old_range_or_placeholder(addresses.status_bits, 8));
    write_cell(out, "td", old_range_or_placeholder(addresses.holding_register, 2));
    write_cell(out, "td", old_range_or_placeholder(addresses.input_register, 2));
    write_cell(out, "td",
               addresses.coil == old_modbus_addresses::none
                   ? std::string(old_placeholder)
                   : coil_address_text(addresses.group_index, addresses.channel_index));
    write_cell(out, "td", old_range_or_placeholder(addresses.write_register, 2));

    std::string id;
    // The Id comes from the channel's configuration program; with no program, or an empty id, the
    // cell shows the placeholder.
    if (const program* prog = channel_environment::current().configuration_program(ch))
        id = prog->get_prog_id(cnumber::from_channel(ch), false).id;
    write_cell(out, "td", id.empty() ? std::string(old_placeholder) : id);

    write_cell(out, "td", ch.descr);
    write_cell(out, "td", delays_shown ? format_float(ch.del_on) : std::string(old_placeholder));
    write_cell(out, "td", delays_shown ? format_float(ch.del_off) : std::string(old_placeholder));
    write_cell(out, "td", enab_text(ch.arch));
}

void write_net_header(stream& out)
{
    write_cell(out, "th", tr_utf8("exporter", "Dev addr"));
    write_cell(out, "th", tr_utf8("exporter", "Addr space"));
    write_cell(out, "th", tr_utf8("exporter", "Data size"));
    write_cell(out, "th", tr_utf8("exporter", "Single poll"));
    write_cell(out, "th", tr_utf8("exporter", "Reverse analog"));
    write_cell(out, "th", tr_utf8("exporter", "Par addr"));
}

void write_net_cells(stream& out, const net_par& par, const channel& ch)
{
    const channel_environment& env = channel_environment::current();
    // A group that no module port carries travels, if at all, through a network node, which
    // the program treats as served by an Ethernet link module.
    channel_port port = channel_port_of(ch);
    if (!port)
        port.module_type = device_code::qx410;
    const std::uint32_t type = port.module_type;
    const bool modbus = module_port_protocol(env.link_protocols(ch), port, par.dev_addr)
        == protocol_type_definition::modbus;
    const bool qx_module = type == device_code::qx310 || type == device_code::qx320 || type == device_code::qx410;
    // For a qx410 a device address of 0 or 0xFFFFFFFF is not valid; the other module types accept
    // any address.
    const bool valid_address = type != device_code::qx410 || (par.dev_addr != 0 && par.dev_addr != 0xFFFFFFFFu);
    const bool all_given = qx_module && valid_address && modbus;
    const cnumber ref = cnumber::from_channel(ch);
    // Discrete channels under Modbus leave data size, single poll and reverse analog as
    // placeholders.
    const bool discrete = modbus && (ref.is_di() || ref.is_do());
    const bool input = ref.is_di() || ref.is_ai();
    const std::string none(old_placeholder);

    write_cell(out, "td",
               type == device_code::qx310 || type == device_code::qx320 ? number_text(par.dev_addr) : none);
    write_cell(out, "td", all_given && input ? par.data_space.caption() : none);
    write_cell(out, "td", all_given && !discrete ? par.data_size.caption() : none);
    // Single poll is also hidden for analog outputs.
    write_cell(out, "td", all_given && !discrete && !ref.is_ao() ? enab_text(par.single_poll) : none);
    write_cell(out, "td", all_given && !discrete ? par.reverse_analog.caption() : none);
    write_cell(out, "td", all_given ? number_text(par.par_addr) : none);
}

void write_panel_header(stream& out, const zelta7* root)
{
    for (const std::size_t n : old_present_panels(root)) {
        // Six header columns for each present panel, the first naming the panel's number.
        write_cell(out, "th", tr_utf8("exporter", "Panel") + std::to_string(n) + tr_utf8("exporter", " Enabled"));
        write_cell(out, "th", tr_utf8("exporter", "Caption"));
        write_cell(out, "th", tr_utf8("exporter", "Eu"));
        write_cell(out, "th", tr_utf8("exporter", "Alarm"));
        write_cell(out, "th", tr_utf8("exporter", "Arch"));
        write_cell(out, "th", tr_utf8("exporter", "Screen"));
    }
}

void write_panel_cells(stream& out, const panels_settings& settings, const channel& ch)
{
    std::size_t first_enabled = 0; // 1-based; 0 none
    // Finds the first enabled panel entry, counted from 1.
    for (std::size_t i = 0; i < settings.items.size() && first_enabled == 0; ++i)
        if (settings.items[i].enabled)
            first_enabled = i + 1;

    bool pulse_output = false;
    // PWM and rim discrete outputs hide the alarm and archive flags on every panel.
    if (const auto* out_ch = dynamic_cast<const discrete_output*>(&ch))
        pulse_output = out_ch->type == out_type_definition::pwm || out_ch->type == out_type_definition::rim;

    const std::string none(old_placeholder);
    for (const std::size_t n : old_present_panels(ch.root())) {
        const panel_settings& r = settings.items[n - 1];
        // With name_eq only the first enabled panel shows caption and units. Example: panels 2 and
        // 3 enabled gives texts on panel 2 only.
        const bool texts = r.enabled && (!settings.name_eq || n == first_enabled);
        const bool flags = r.enabled && !pulse_output;
        write_cell(out, "td", enab_text(r.enabled));
        write_cell(out, "td", texts ? r.caption : none);
        write_cell(out, "td", texts ? r.eu : none);
        write_cell(out, "td", flags ? enab_text(r.alarm) : none);
        write_cell(out, "td", flags ? enab_text(r.arch) : none);
        // The screen is shown whenever the panel is enabled.
        write_cell(out, "td", r.enabled ? r.screen : none);
    }
}

void write_low_high_header(stream& out, const std::string& prefix)
{
    write_cell(out, "th", prefix + tr_utf8("exporter", " low"));
    write_cell(out, "th", prefix + tr_utf8("exporter", " high"));
}

void write_low_high_cells(stream& out, const scale& range, bool shown)
{
    write_cell(out, "td", shown ? format_float(range.low) : std::string(old_placeholder));
    write_cell(out, "td", shown ? format_float(range.high) : std::string(old_placeholder));
}

void write_limits_header(stream& out)
{
    // Headers follow the order of limit_definition::values(); write_limits_cells walks the same
    // list, so each cell sits under its header.
    for (const tagged_enum_row& row : limit_definition::values())
        write_cell(out, "th", row.caption);
}

void write_limits_cells(stream& out, const analog_limits& limits)
{
    for (const tagged_enum_row& row : limit_definition::values()) {
        const limit_param& limit = limits.at(row.value);
        std::string text = limit.enabled ? format_float(limit.value) : std::string(old_placeholder);
        // An editable limit gets " Edit" appended even when the limit is disabled, giving the
        // placeholder followed by " Edit".
        if (limit.editable)
            text += tr_utf8("exporter", " Edit");
        write_cell(out, "td", text);
    }
}

} // namespace report
