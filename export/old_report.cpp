/*
 * Each writer of an older-layout page passes its path and layout::older to write_report_file,
 * together with a callback that writes the table of its kind. The callback reports whether the
 * table listed an enabled object, and that result is what the writer returns.
 */
#include "export/old_report.h"

#include "export/old_channel_tables.h"
#include "export/old_regs_table.h"
#include "export/report_page.h"

namespace report {

bool write_old_ai_html(const analog_input_groups& groups, const std::string& path)
{
    return write_report_file(path, layout::older, [&](stream& out) { return write_old_ai_table(out, groups); });
}

bool write_old_di_html(const discrete_input_groups& groups, const std::string& path)
{
    return write_report_file(path, layout::older, [&](stream& out) { return write_old_di_table(out, groups); });
}

bool write_old_ao_html(const analog_output_groups& groups, const std::string& path)
{
    return write_report_file(path, layout::older, [&](stream& out) { return write_old_ao_table(out, groups); });
}

bool write_old_do_html(const discrete_output_groups& groups, const std::string& path)
{
    return write_report_file(path, layout::older, [&](stream& out) { return write_old_do_table(out, groups); });
}

bool write_old_regs_html(const regulator_list& regs, const std::string& path)
{
    // Regulators are read from a regulator_list instead of channel groups; the page is built the
    // same way otherwise.
    return write_report_file(path, layout::older, [&](stream& out) { return write_old_regs_table(out, regs); });
}

} // namespace report
