// The column groups that the four channel tables of the older report layout share: the Modbus
// addresses and common properties of a channel, its network parameters, its operator panel
// settings, and the low/high and limit columns of analog channels.
//
// A header function writes "th" cells, a cells function the "td" cells of one channel under
// the same columns; every cell goes through write_cell, so its text is escaped. A cell
// without a value holds old_placeholder.
#pragma once

#include "export/report_page.h"
#include "zelta7/channels/analog_checks.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class channel;
class net_par;
class panels_settings;
struct scale;
class zelta7;

namespace report {

// The text of a cell that has no value.
constexpr std::string_view old_placeholder = "-";

// The Modbus addresses of one channel; a member is all ones where the channel has no such
// address. The coil, group and channel members are set for discrete outputs only.
struct old_modbus_addresses {
    static constexpr std::uint32_t none = 0xFFFFFFFFu;

    std::uint32_t status_bits = none;      // first of the eight 0x2 input bits
    std::uint32_t holding_register = none; // first of the two 0x3 registers
    std::uint32_t input_register = none;   // first of the two 0x4 registers
    std::uint32_t coil = none;             // a 0x5 coil exists
    std::uint32_t write_register = none;   // first of the two 0x6 and 0x10 registers
    std::uint32_t group_index = none;
    std::uint32_t channel_index = none;
};

old_modbus_addresses old_channel_modbus_addresses(const channel& ch);

// "Enab" (translated) when set, else the placeholder.
std::string enab_text(bool flag);
// The plain decimal text of the value.
std::string number_text(std::uint32_t value);
// The same for the signed corrections m and n, which may be negative.
std::string signed_number_text(std::int32_t value);

// The eleven common columns: name, the five Modbus functions, identifier, description, the
// two delays (placeholders unless shown) and the archive flag.
void write_common_header(stream& out);
void write_common_cells(stream& out, const channel& ch, bool delays_shown, const old_modbus_addresses& addresses);

// The six network parameter columns.
void write_net_header(stream& out);
void write_net_cells(stream& out, const net_par& par, const channel& ch);

// Six columns for every operator panel that root holds (module addresses 41 to 48); none
// without a root.
void write_panel_header(stream& out, const zelta7* root);
void write_panel_cells(stream& out, const panels_settings& settings, const channel& ch);

// prefix + " low" and prefix + " high"; the float texts of the range, or two placeholders.
void write_low_high_header(stream& out, const std::string& prefix);
void write_low_high_cells(stream& out, const scale& range, bool shown);

// LL to HH; per limit its value (or the placeholder when disabled), followed by " Edit"
// when the limit is editable.
void write_limits_header(stream& out);
void write_limits_cells(stream& out, const analog_limits& limits);

} // namespace report
