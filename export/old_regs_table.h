// The regulator table of the older report layout: per enabled regulator a row of the Modbus
// register addresses of its parameters and, under the same columns, a row of their values,
// and a closing row naming the Modbus functions that serve those registers.
//
// Each regulator owns a block of 512 registers numbered by its position in the list, so a
// disabled regulator leaves no rows but keeps its block.
#pragma once

#include "export/report_page.h"

class regulator;
class regulator_list;

namespace report {

// Returns whether the list holds an enabled regulator; the closing rows are written either way.
bool write_old_regs_table(stream& out, const regulator_list& regs);

void write_old_regs_header(stream& out);
// position: the regulator's place in its list, which gives its register block.
void write_old_regs_address_row(stream& out, const regulator& reg, std::uint32_t position);
void write_old_regs_values_row(stream& out, const regulator& reg);

} // namespace report
