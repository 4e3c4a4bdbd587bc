// The current layout of the Modbus address map: one page per channel kind ("ai.html",
// "di.html", "ao.html", "do.html"), one for the regulators ("regs.html") and one for the value
// tables' register window ("tbls.html").
//
// The map is fixed by positions alone: a channel's addresses follow from its kind, its group's
// position in the list and its position in the group, a regulator's from its position in the
// list (disabled ones keep their block). Only enabled objects get rows, and nothing is read
// from the modules or the channels' settings, so the page holds what a device of any
// configuration answers at those addresses.
//
// Each writer builds its page through the frame of report_page.h and answers whether its table
// holds at least one row group; a page without rows is written all the same. A page that can't
// be written throws the program's exception naming its path.
#pragma once

#include "export/report_page.h"

#include <cstdint>
#include <string>

class analog_input_groups;
class analog_output_groups;
class channel;
class discrete_input_groups;
class discrete_output_groups;
class regulator_list;

namespace report {

// The Modbus addresses of one channel; a member its kind lacks holds `none`.
struct modbus_addresses {
    static constexpr std::uint32_t none = 0xFFFFFFFFu;

    std::uint32_t coil_address = none;     // discrete outputs: 0x1000 + 16g + c
    std::uint32_t status_bits = none;      // the first of the channel's 8 bits (function 0x02)
    std::uint32_t holding_register = none; // analog outputs: the first of the value's pair
    std::uint32_t input_register = none;   // analog inputs and outputs: the first of the pair
    std::uint32_t group_index = none;      // discrete outputs: g, for the coil text
    std::uint32_t channel_index = none;    // discrete outputs: c
};

// The addresses of a channel, its kind taken from its reference's group code; a channel
// outside a group list gets none at all.
modbus_addresses channel_modbus_addresses(const channel& ch);

// The tables: header rows, then per enabled channel its row group and an empty row. True when
// a channel was written.
bool write_ai_table(stream& out, const analog_input_groups& groups);
bool write_di_table(stream& out, const discrete_input_groups& groups);
bool write_ao_table(stream& out, const analog_output_groups& groups);
bool write_do_table(stream& out, const discrete_output_groups& groups);
// Per enabled regulator its 17 parameter rows and an empty row. True when one was written.
bool write_regs_table(stream& out, const regulator_list& regs);
// The table selector and the 256 value registers; always true.
bool write_tbls_table(stream& out);

// The pages, each with its table function's result.
bool write_ai_html(const analog_input_groups& groups, const std::string& path);
bool write_di_html(const discrete_input_groups& groups, const std::string& path);
bool write_ao_html(const analog_output_groups& groups, const std::string& path);
bool write_do_html(const discrete_output_groups& groups, const std::string& path);
bool write_regs_html(const regulator_list& regs, const std::string& path);
// The window writes it only for a configuration that has a table: it describes a fixed
// register window whatever the tables hold.
bool write_tbls_html(const std::string& path);

} // namespace report
