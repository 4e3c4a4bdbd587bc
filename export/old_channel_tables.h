// The four channel tables of the older report layout: one row per enabled channel, the common
// columns first, then the columns of the channel kind, the network parameter columns when any
// enabled channel of the list travels over a module port or a network node, and the operator
// panel columns last.
//
// Every row of a table has the cells of its header: the conditions that add column groups
// hold for the whole table.
#pragma once

#include "export/old_report_columns.h"
#include "export/report_page.h"

class analog_input;
class analog_input_groups;
class analog_output;
class analog_output_groups;
class discrete_input;
class discrete_input_groups;
class discrete_output;
class discrete_output_groups;
struct pulse_par;
class zelta7;

namespace report {

// Each writes the whole table and returns whether the list holds an enabled channel.
bool write_old_ai_table(stream& out, const analog_input_groups& groups);
bool write_old_di_table(stream& out, const discrete_input_groups& groups);
bool write_old_ao_table(stream& out, const analog_output_groups& groups);
bool write_old_do_table(stream& out, const discrete_output_groups& groups);

// net: the network parameter columns; pulse: the pulse columns of analog inputs.
void write_old_ai_header(stream& out, const zelta7* root, bool net, bool pulse);
void write_old_di_header(stream& out, const zelta7* root, bool net);
void write_old_ao_header(stream& out, const zelta7* root, bool net);
void write_old_do_header(stream& out, const zelta7* root, bool net);

void write_old_ai_row(stream& out, const analog_input& ch, bool net, bool pulse, const old_modbus_addresses& addresses);
void write_old_di_row(stream& out, const discrete_input& ch, bool net, const old_modbus_addresses& addresses);
void write_old_ao_row(stream& out, const analog_output& ch, bool net, const old_modbus_addresses& addresses);
void write_old_do_row(stream& out, const discrete_output& ch, bool net, const old_modbus_addresses& addresses);

// Frequency, pulse type and pulse limit, each shown only on the pulse modules that have it;
// module_type is the type code of the module holding the input's group.
void write_pulse_header(stream& out);
void write_pulse_cells(stream& out, const pulse_par& pulse, std::uint32_t module_type);

} // namespace report
