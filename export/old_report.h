// The older layout of the Modbus address-map report: one page per channel kind and one for the
// regulators (old_ai.html, old_di.html, old_ao.html, old_do.html, old_regs.html), each a single
// wide table that puts a channel's Modbus addresses beside its configuration, one property per
// column.
//
// Each writer builds the whole page and replaces the file at path (UTF-8) with it. It returns
// whether the table lists at least one enabled object; a page without rows is written all the
// same. A file that can't be written throws the program's exception naming the path.
#pragma once

#include <string>

class analog_input_groups;
class analog_output_groups;
class discrete_input_groups;
class discrete_output_groups;
class regulator_list;

namespace report {

bool write_old_ai_html(const analog_input_groups& groups, const std::string& path);
bool write_old_di_html(const discrete_input_groups& groups, const std::string& path);
bool write_old_ao_html(const analog_output_groups& groups, const std::string& path);
bool write_old_do_html(const discrete_output_groups& groups, const std::string& path);
bool write_old_regs_html(const regulator_list& regs, const std::string& path);

} // namespace report
