/*
 * Writes the regulator table of the older report layout. Under a header of eighteen columns, each
 * enabled regulator gets an address row and a values row of eighteen cells each. Two closing rows
 * follow, the last naming the Modbus functions. The register addresses come from the regulator's
 * position in its list, counted over all regulators.
 */
#include "export/old_regs_table.h"

#include "common/format_float.h"
#include "common/translation.h"
#include "export/old_report_columns.h"
#include "zelta7/process/regulator.h"
#include "zelta7/process/regulator_list.h"

#include <cstdint>
#include <string>

namespace report {

namespace {

// Registers per regulator block; the regulator at position p starts at 512 * p, so position 3
// starts at 1536.
constexpr std::uint32_t old_regulator_block = 512;

// The cell of one register (count 0) or of a register pair (count 2) at block + offset.
void write_old_register_cell(stream& out, std::uint32_t block, std::uint32_t offset, std::uint32_t count)
{
    // count goes to register_range_text as given; the second argument of read_write_address_text
    // is left empty.
    write_markup_cell(out, "td", read_write_address_text(register_range_text(block + offset, count), {}));
}

} // namespace

void write_old_regs_header(stream& out)
{
    write_cell(out, "th", tr_utf8("exporter", "Name"));
    write_cell(out, "th", tr_utf8("exporter", "Mode"));
    write_cell(out, "th", tr_utf8("exporter", "Conf"));
    write_cell(out, "th", tr_utf8("exporter", "Active group"));
    write_cell(out, "th", tr_utf8("exporter", "Spec alg"));
    write_cell(out, "th", tr_utf8("exporter", "Task"));
    write_cell(out, "th", tr_utf8("exporter", "Valve open"));
    write_cell(out, "th", tr_utf8("exporter", "K0"));
    write_cell(out, "th", tr_utf8("exporter", "Kp"));
    write_cell(out, "th", tr_utf8("exporter", "Ti"));
    write_cell(out, "th", tr_utf8("exporter", "Td"));
    write_cell(out, "th", tr_utf8("exporter", "Filter time"));
    write_cell(out, "th", tr_utf8("exporter", "Spec K0"));
    write_cell(out, "th", tr_utf8("exporter", "Spec Kp"));
    write_cell(out, "th", tr_utf8("exporter", "Spec Ti"));
    write_cell(out, "th", tr_utf8("exporter", "D1"));
    write_cell(out, "th", tr_utf8("exporter", "D2"));
    write_cell(out, "th", tr_utf8("exporter", "Valve close"));
}

void write_old_regs_address_row(stream& out, const regulator& reg, std::uint32_t position)
{
    const std::uint32_t b = old_regulator_block * position;
    write_cell(out, "td", reg.display_name() + tr_utf8("exporter", " Address"));
    // Example: at position 1 these four cells cover registers 512 to 515.
    for (std::uint32_t single = 0; single < 4; ++single) // Mode, Conf, Active group, Spec alg
        write_old_register_cell(out, b, single, 0);
    // Thirteen pairs from 0x100 to 0x118 in steps of 2, one pair per remaining column. At position
    // 1 the Task pair starts at 512 + 256 = 768.
    for (std::uint32_t pair = 0x100; pair <= 0x118; pair += 2) // Task to Valve close
        write_old_register_cell(out, b, pair, 2);
}

void write_old_regs_values_row(stream& out, const regulator& reg)
{
    const std::string none(old_placeholder);
    // Any algorithm other than none fills the special-algorithm cells.
    const bool special = reg.alg.value() != regulator_alg_definition::none;
    // The index comes from a file or a device byte; one that names no group shows no
    // coefficients rather than reading past the two groups.
    const coeff_group* active = reg.cgroup_idx < reg.cgroup.size() ? &reg.cgroup[reg.cgroup_idx] : nullptr;
    // The pointer to member picks one field of the active group; without an active group the cell
    // shows the placeholder.
    const auto coefficient = [&](float coeff_group::*member) {
        return active ? format_float(active->*member) : none;
    };

    // The padding lines the values up under the name, counted in bytes as the name is stored.
    write_cell(out, "td", std::string(reg.display_name().size(), ' ') + tr_utf8("exporter", " Values"));
    write_cell(out, "td", none);
    write_cell(out, "td", none);
    // The active group is shown 1-based, so cgroup_idx 0 prints 1. This happens even when the
    // index names no group.
    write_cell(out, "td", number_text(reg.cgroup_idx + 1u));
    write_cell(out, "td", special ? reg.alg.caption() : none);
    write_cell(out, "td", none);
    write_cell(out, "td", none);
    write_cell(out, "td", coefficient(&coeff_group::Ko));
    write_cell(out, "td", coefficient(&coeff_group::Kp));
    write_cell(out, "td", coefficient(&coeff_group::Ti));
    write_cell(out, "td", coefficient(&coeff_group::Td));
    // Tf is converted to float for format_float.
    write_cell(out, "td", format_float(static_cast<float>(reg.Tf)));
    write_cell(out, "td", special ? format_float(reg.alg_coeff.Ko) : none);
    write_cell(out, "td", special ? format_float(reg.alg_coeff.Kp) : none);
    write_cell(out, "td", special ? format_float(reg.alg_coeff.Ti) : none);
    write_cell(out, "td", special ? format_float(reg.alg_coeff.D1) : none);
    write_cell(out, "td", special ? format_float(reg.alg_coeff.D2) : none);
    write_cell(out, "td", none);
}

bool write_old_regs_table(stream& out, const regulator_list& regs)
{
    bool any = false;
    open_tag(out, "table .bord");
    open_tag(out, "tr");
    write_old_regs_header(out);
    close_tag(out, "tr");
    std::uint32_t position = 0;
    // position advances for every regulator, enabled or not, so a regulator's block does not
    // depend on which others are enabled.
    for (const regulator& reg : regs) {
        if (reg.enabled) {
            any = true;
            open_tag(out, "tr");
            write_old_regs_address_row(out, reg, position);
            close_tag(out, "tr");
            open_tag(out, "tr");
            write_old_regs_values_row(out, reg);
            close_tag(out, "tr");
        }
        ++position;
    }
    // The closing rows, an empty header cell and then the function list, are written even when no
    // regulator is enabled.
    open_tag(out, "tr");
    write_empty_cell(out, "th");
    close_tag(out, "tr");
    open_tag(out, "tr");
    write_cell(out, "th", "Modbus 0x3, 0x6, 0x10");
    close_tag(out, "tr");
    close_tag(out, "table");
    return any;
}

} // namespace report
