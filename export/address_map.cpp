/*
 * Writes the Modbus address map pages as tables: one page per kind of channel, one for the
 * regulators and one for the data tables. The four channel tables share write_map_channels. It
 * expands a short row description, plus the 8 status-bit rows where asked, into one row group per
 * enabled channel. map_cell_text fills each cell from the addresses channel_modbus_addresses
 * derives from the channel's group and index. The regulator table derives addresses from a
 * 512-register block per list position and a fixed parameter table; the tables page is constant.
 * Each write_*_html page hands its table writer to write_report_file with the current layout.
 */
#include "export/address_map.h"

#include "common/translation.h"
#include "zelta7/channels/analog_input.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/channel.h"
#include "zelta7/channels/channel_groups.h"
#include "zelta7/channels/discrete_input.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/cnumber.h"
#include "zelta7/process/regulator.h"
#include "zelta7/process/regulator_list.h"

#include <QtGlobal>

#include <array>
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace report {

namespace {

// ---- the parts every table of this layout shares --------------------------------------------

struct map_header_cell {
    // The cell's tag with its attributes, written as it stands; text is the untranslated source.
    const char* tag;
    const char* text; // translated in "exporter"
};

// A header row; one without cells is written as an empty row.
template <std::size_t N>
void write_map_header_row(stream& out, const std::array<map_header_cell, N>& cells)
{
    // Texts are translated here at write time; the tables only hold QT_TRANSLATE_NOOP marks so
    // that lupdate can find them.
    open_tag(out, "tr");
    for (const map_header_cell& cell : cells)
        write_cell(out, cell.tag, tr_utf8("exporter", cell.text));
    close_tag(out, "tr");
}

// In the callers the first row holds the spanning name heads and the Addr head, and the second row
// holds one head per address column under Addr.
template <std::size_t N1, std::size_t N2>
void write_map_header(stream& out, const std::array<map_header_cell, N1>& first,
                      const std::array<map_header_cell, N2>& second)
{
    write_map_header_row(out, first);
    write_map_header_row(out, second);
}

// The first cell of a row group: it spans the group's rows.
std::string map_group_tag(std::size_t rows)
{
    // Example: rows 9 gives "td ROWSPAN='9' VALIGN='TOP'", so a channel's name cell covers its
    // value row and 8 status rows.
    return "td ROWSPAN='" + std::to_string(rows) + "' VALIGN='TOP'";
}

std::string map_address_text(std::uint32_t address)
{
    // 16 bytes hold "0x", up to 8 hex digits and the terminator. Values below 0x1000 are padded to
    // 4 digits, e.g. 0x0110.
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", address);
    return text;
}

// ---- channels --------------------------------------------------------------------------------

// What an address cell of a channel row shows.
enum class map_source : unsigned char {
    // No address: the cell is written empty.
    empty,
    status_bit,     // the status bit base plus the row's bit offset
    input_pair,     // the input register pair
    holding_pair,   // the holding register pair
    coil,           // the coil address as an address
    coil_text,      // the coil as coil_address_text writes it
};

// One parameter row of a channel group: its label, the bit offset that status_bit cells add, and
// what each address cell shows.
struct map_channel_row {
    const char* label; // translated in "exporter"
    std::uint32_t bit;
    // Only the first addr_cells entries are read; the rest are ignored.
    std::array<map_source, 4> cells;
};

constexpr map_source map_empty = map_source::empty;

// The meaning of the 8 status bits of inputs and analog outputs, by offset.
constexpr std::array<const char*, 8> map_status_labels = {
    QT_TRANSLATE_NOOP("exporter", "Lim HH"),
    QT_TRANSLATE_NOOP("exporter", "Lim H"),
    QT_TRANSLATE_NOOP("exporter", "Lim LL"),
    QT_TRANSLATE_NOOP("exporter", "Lim L"),
    QT_TRANSLATE_NOOP("exporter", "Lim LT"),
    QT_TRANSLATE_NOOP("exporter", "Invalid/Uninited value"),
    QT_TRANSLATE_NOOP("exporter", "Chan active"),
    QT_TRANSLATE_NOOP("exporter", "Lim HT"),
};

// The rows of each channel's group in one table: its value rows, then, when it has them, the
// 8 status-bit rows with the bit in the first address column.
struct map_channel_table {
    // May be null when row_count is 0, as in the discrete-input table.
    const map_channel_row* rows;
    std::size_t row_count;
    // True for inputs and analog outputs; the discrete-output table lists its own four status rows
    // instead.
    bool status_rows;
    std::size_t addr_cells; // address cells per row
};

std::string map_cell_text(map_source source, const modbus_addresses& a, std::uint32_t bit)
{
    switch (source) {
    case map_source::empty: return {};
    // Example: status_bits 0x4008 and bit 5 give 0x400D.
    case map_source::status_bit: return map_address_text(a.status_bits + bit);
    case map_source::input_pair: return register_range_text(a.input_register, 2);
    case map_source::holding_pair: return register_range_text(a.holding_register, 2);
    case map_source::coil: return map_address_text(a.coil_address);
    case map_source::coil_text: return coil_address_text(a.group_index, a.channel_index);
    }
    // Returns an empty text for a value outside the enumerators, which the switch does not cover.
    return {};
}

bool write_map_channels(stream& out, const channel_groups& groups, const map_channel_table& table)
{
    // The rows are copied so the status rows can be appended without touching the static tables. A
    // null rows pointer with row_count 0 gives an empty vector.
    std::vector<map_channel_row> rows(table.rows, table.rows + table.row_count);
    if (table.status_rows)
        for (std::uint32_t bit = 0; bit < map_status_labels.size(); ++bit)
            rows.push_back({map_status_labels[bit], bit,
                            {map_source::status_bit, map_empty, map_empty, map_empty}});
    // Every channel has the same rows, so the spanning tag is built once; analog inputs, for
    // example, get 1 + 8 = 9 rows.
    const std::string group_tag = map_group_tag(rows.size());
    bool written = false;
    for (std::size_t g = 0; g < groups.item_count(); ++g) {
        const channel_group& group = groups.item(g);
        for (std::size_t c = 0; c < group.item_count(); ++c) {
            const channel& ch = group.item(c);
            // Disabled channels get no rows at all.
            if (!ch.enabled)
                continue;
            // With no enabled channel the table is still closed, and false tells the caller
            // nothing was listed.
            written = true;
            const modbus_addresses a = channel_modbus_addresses(ch);
            // The first row is opened here to take the spanning name cell; later rows open inside
            // the loop, so each group has exactly rows.size() rows.
            open_tag(out, "tr");
            write_cell(out, group_tag, ch.id_text());
            for (std::size_t r = 0; r < rows.size(); ++r) {
                if (r > 0)
                    open_tag(out, "tr");
                write_cell(out, "td", tr_utf8("exporter", rows[r].label));
                for (std::size_t i = 0; i < table.addr_cells; ++i)
                    write_cell(out, "td", map_cell_text(rows[r].cells[i], a, rows[r].bit));
                close_tag(out, "tr");
            }
            write_separator_row(out);
        }
    }
    // The table is closed here although the callers opened it. Each caller must therefore open it
    // and write its header before calling.
    close_tag(out, "table");
    return written;
}

// ---- regulators ------------------------------------------------------------------------------

constexpr std::uint32_t regulator_block_size = 512;

// One regulator parameter: its place in the regulator's block and which write functions reach it.
struct map_regulator_param {
    const char* label; // translated in "exporter"
    // Added to the regulator's block base; every parameter from 0x100 on is a register pair.
    std::uint32_t offset;
    std::uint32_t registers; // 1: a single register; 2: a pair, written with function 0x10
    bool single_write;       // a single register that function 0x06 writes
};

// Both the addresses of the regulator page and its row order come from this table.
constexpr std::array<map_regulator_param, 17> map_regulator_params = {{
    {QT_TRANSLATE_NOOP("exporter", "Mode"), 0x000, 1, true},
    {QT_TRANSLATE_NOOP("exporter", "Conf"), 0x001, 1, false},
    {QT_TRANSLATE_NOOP("exporter", "Active group"), 0x002, 1, true},
    {QT_TRANSLATE_NOOP("exporter", "Spec alg"), 0x003, 1, true},
    {QT_TRANSLATE_NOOP("exporter", "Task"), 0x100, 2, false},
    {QT_TRANSLATE_NOOP("exporter", "Valve open"), 0x102, 2, false},
    {QT_TRANSLATE_NOOP("exporter", "K0"), 0x104, 2, false},
    {QT_TRANSLATE_NOOP("exporter", "Kp"), 0x106, 2, false},
    {QT_TRANSLATE_NOOP("exporter", "Ti"), 0x108, 2, false},
    {QT_TRANSLATE_NOOP("exporter", "Td"), 0x10A, 2, false},
    {QT_TRANSLATE_NOOP("exporter", "Filter time"), 0x10C, 2, false},
    {QT_TRANSLATE_NOOP("exporter", "Spec K0"), 0x10E, 2, false},
    {QT_TRANSLATE_NOOP("exporter", "Spec Kp"), 0x110, 2, false},
    {QT_TRANSLATE_NOOP("exporter", "Spec Ti"), 0x112, 2, false},
    {QT_TRANSLATE_NOOP("exporter", "D1"), 0x114, 2, false},
    {QT_TRANSLATE_NOOP("exporter", "D2"), 0x116, 2, false},
    {QT_TRANSLATE_NOOP("exporter", "Valve close"), 0x118, 2, false},
}};

// An address cell of the regulator and tables pages: read addresses only in this layout.
void write_map_address_cell(stream& out, const std::string& address)
{
    write_markup_cell(out, "td", read_write_address_text(address, {}));
}

// The second header row shared by the regulator and tables pages: one head for each of the three
// address columns under Addr.
constexpr std::array<map_header_cell, 3> map_process_head2 = {{
    {"th", QT_TRANSLATE_NOOP("exporter", "Func 0x03 read")},
    {"th", QT_TRANSLATE_NOOP("exporter", "Func 0x06 write")},
    {"th", QT_TRANSLATE_NOOP("exporter", "Func 0x010 write")},
}};

// Both process pages use five columns: name, parameter and three address columns.
constexpr const char* map_table_tag_5 = "table .bord COLS = '5' BORDER='2'";

} // namespace

// ---- channels --------------------------------------------------------------------------------

modbus_addresses channel_modbus_addresses(const channel& ch)
{
    modbus_addresses a;
    // A channel whose reference does not turn out to be a channel keeps the default addresses.
    const cnumber ref = cnumber::from_channel(ch);
    if (!ref.is_channel())
        return a;
    const std::uint32_t c = ref.index;
    // Discrete inputs: 256 status bits per group and 8 per channel from 0. Group 1, channel 2
    // gives 256 + 16 = 0x0110.
    if (ref.is_di()) {
        const std::uint32_t g = ref.group;
        a.status_bits = 256 * g + 8 * c;
    } else if (ref.is_ai()) {
        // Analog input groups are numbered from 40. Group 41, channel 3 has g 1, status bits
        // 0x4000 + 256 + 24 = 0x4118, and input register pair 2 * (8 + 3) = 22.
        const std::uint32_t g = ref.group - 40;
        a.status_bits = 0x4000 + 256 * g + 8 * c;
        a.input_register = 2 * (8 * g + c);
    } else if (ref.is_do()) {
        // Discrete output groups start at 80, with 16 coils per group. Group 82, channel 5 gives
        // coil 0x1000 + 32 + 5 = 0x1025 and status bits 0x8000 + 512 + 40 = 0x8228.
        const std::uint32_t g = ref.group - 80;
        a.coil_address = 0x1000 + 16 * g + c;
        a.status_bits = 0x8000 + 256 * g + 8 * c;
        // The group and channel indexes are kept for coil_address_text in the write column.
        a.group_index = g;
        a.channel_index = c;
    } else if (ref.is_ao()) {
        // Analog output groups start at 120. Group 120, channel 1 gives status bits 0xC008,
        // holding pair 0xD002 and input pair 0x1002.
        const std::uint32_t g = ref.group - 120;
        a.status_bits = 0xC000 + 256 * g + 8 * c;
        a.holding_register = 0xD000 + 2 * (8 * g + c);
        a.input_register = 0x1000 + 2 * (8 * g + c);
    }
    return a;
}

// Analog inputs have two address columns: the status bit rows in the first, and the value's input
// register pair in the second.
bool write_ai_table(stream& out, const analog_input_groups& groups)
{
    static constexpr std::array<map_channel_row, 1> rows = {{
        {QT_TRANSLATE_NOOP("exporter", "Current value"), 0,
         {map_empty, map_source::input_pair, map_empty, map_empty}},
    }};
    open_tag(out, "table .bord COLS = '4' BORDER='2'");
    write_map_header(out,
                     std::array<map_header_cell, 3> {{
                         {"th ROWSPAN='2'", QT_TRANSLATE_NOOP("exporter", "Channel")},
                         {"th ROWSPAN='2'", QT_TRANSLATE_NOOP("exporter", "Param")},
                         {"th COLSPAN='2'", QT_TRANSLATE_NOOP("exporter", "Addr")},
                     }},
                     std::array<map_header_cell, 2> {{
                         {"th", QT_TRANSLATE_NOOP("exporter", "Func 0x02 read")},
                         {"th", QT_TRANSLATE_NOOP("exporter", "Func 0x04 read")},
                     }});
    // true appends the 8 status rows; 2 limits every row to its first two cells.
    return write_map_channels(out, groups, {rows.data(), rows.size(), true, 2});
}

// Discrete inputs have no value row: each group is just the 8 status rows in one address column.
// The second header row is written empty.
bool write_di_table(stream& out, const discrete_input_groups& groups)
{
    open_tag(out, "table .bord COLS = '3' BORDER='2'");
    write_map_header(out,
                     std::array<map_header_cell, 3> {{
                         {"th ROWSPAN='2'", QT_TRANSLATE_NOOP("exporter", "Channel")},
                         {"th ROWSPAN='2'", QT_TRANSLATE_NOOP("exporter", "Param")},
                         {"th ROWSPAN='2'", QT_TRANSLATE_NOOP("exporter", "Addr (func 0x2 read)")},
                     }},
                     std::array<map_header_cell, 0> {});
    return write_map_channels(out, groups, {nullptr, 0, true, 1});
}

bool write_ao_table(stream& out, const analog_output_groups& groups)
{
    // The value row shows the holding pair for reads with 0x03 and writes with 0x10, and the input
    // pair for reads with 0x04; the status rows use the first column.
    static constexpr std::array<map_channel_row, 1> rows = {{
        {QT_TRANSLATE_NOOP("exporter", "Current value"), 0,
         {map_empty, map_source::holding_pair, map_source::input_pair, map_source::holding_pair}},
    }};
    open_tag(out, "table .bord COLS = '6' BORDER='2'");
    write_map_header(out,
                     std::array<map_header_cell, 3> {{
                         {"th ROWSPAN='2'", QT_TRANSLATE_NOOP("exporter", "Channel")},
                         {"th ROWSPAN='2'", QT_TRANSLATE_NOOP("exporter", "Param")},
                         {"th COLSPAN='4'", QT_TRANSLATE_NOOP("exporter", "Addr")},
                     }},
                     std::array<map_header_cell, 4> {{
                         {"th", QT_TRANSLATE_NOOP("exporter", "Func 0x02 read")},
                         {"th", QT_TRANSLATE_NOOP("exporter", "Func 0x03 read")},
                         {"th", QT_TRANSLATE_NOOP("exporter", "Func 0x04 read")},
                         {"th", QT_TRANSLATE_NOOP("exporter", "Func 0x010 write")},
                     }});
    return write_map_channels(out, groups, {rows.data(), rows.size(), true, 4});
}

bool write_do_table(stream& out, const discrete_output_groups& groups)
{
    // Discrete outputs list four rows with bits 0 to 3 instead of the 8 status rows. The logic
    // state is read as a coil and as status bit 0, and written through coil_address_text; the
    // other states are only status bits.
    static constexpr std::array<map_channel_row, 4> rows = {{
        {QT_TRANSLATE_NOOP("exporter", "Logic state"), 0,
         {map_source::coil, map_source::status_bit, map_source::coil_text, map_empty}},
        {QT_TRANSLATE_NOOP("exporter", "Phys state"), 1,
         {map_empty, map_source::status_bit, map_empty, map_empty}},
        {QT_TRANSLATE_NOOP("exporter", "Invalid/Uninited value"), 2,
         {map_empty, map_source::status_bit, map_empty, map_empty}},
        {QT_TRANSLATE_NOOP("exporter", "Chan active"), 3,
         {map_empty, map_source::status_bit, map_empty, map_empty}},
    }};
    open_tag(out, "table .bord COLS = '5' BORDER='2'");
    write_map_header(out,
                     std::array<map_header_cell, 3> {{
                         {"th ROWSPAN='2'", QT_TRANSLATE_NOOP("exporter", "Channel")},
                         {"th ROWSPAN='2'", QT_TRANSLATE_NOOP("exporter", "Param")},
                         {"th COLSPAN='3'", QT_TRANSLATE_NOOP("exporter", "Addr")},
                     }},
                     std::array<map_header_cell, 3> {{
                         {"th", QT_TRANSLATE_NOOP("exporter", "Func 0x01 read")},
                         {"th", QT_TRANSLATE_NOOP("exporter", "Func 0x02 read")},
                         {"th", QT_TRANSLATE_NOOP("exporter", "Func 0x05 write")},
                     }});
    // false: the four rows above are the whole group.
    return write_map_channels(out, groups, {rows.data(), rows.size(), false, 3});
}

bool write_ai_html(const analog_input_groups& groups, const std::string& path)
{
    // groups is captured by reference, so it must live until write_report_file returns.
    return write_report_file(path, layout::current, [&](stream& out) { return write_ai_table(out, groups); });
}

bool write_di_html(const discrete_input_groups& groups, const std::string& path)
{
    return write_report_file(path, layout::current, [&](stream& out) { return write_di_table(out, groups); });
}

bool write_ao_html(const analog_output_groups& groups, const std::string& path)
{
    return write_report_file(path, layout::current, [&](stream& out) { return write_ao_table(out, groups); });
}

bool write_do_html(const discrete_output_groups& groups, const std::string& path)
{
    return write_report_file(path, layout::current, [&](stream& out) { return write_do_table(out, groups); });
}

// ---- regulators and tables -----------------------------------------------------------------

bool write_regs_table(stream& out, const regulator_list& regs)
{
    // Opened here and closed at the end of this function, unlike the channel tables, whose closing
    // is done by write_map_channels.
    open_tag(out, map_table_tag_5);
    write_map_header(out,
                     std::array<map_header_cell, 3> {{
                         {"th ROWSPAN='2'", QT_TRANSLATE_NOOP("exporter", "Regulator")},
                         {"th ROWSPAN='2'", QT_TRANSLATE_NOOP("exporter", "Param")},
                         {"th COLSPAN='3'", QT_TRANSLATE_NOOP("exporter", "Addr")},
                     }},
                     map_process_head2);
    // Each regulator group spans one row per parameter, 17 in all.
    const std::string group_tag = map_group_tag(map_regulator_params.size());
    bool written = false;
    for (std::size_t p = 0; p < regs.size(); ++p) {
        const regulator& r = regs.at(p);
        if (!r.enabled)
            continue;
        written = true;
        // Disabled regulators keep their blocks: the block follows the list position.
        const std::uint32_t base = regulator_block_size * static_cast<std::uint32_t>(p);
        open_tag(out, "tr");
        write_cell(out, group_tag, r.id_text());
        bool first = true;
        for (const map_regulator_param& param : map_regulator_params) {
            if (!first)
                open_tag(out, "tr");
            first = false;
            const std::uint32_t address = base + param.offset;
            // Pairs are shown as a range of two registers, single registers as one address.
            const std::string text = param.registers == 1 ? map_address_text(address)
                                                          : register_range_text(address, 2);
            write_cell(out, "td", tr_utf8("exporter", param.label));
            // Every parameter is readable with 0x03; the 0x06 column shows only single-write
            // registers, and the 0x10 column shows only pairs.
            write_map_address_cell(out, text);
            write_map_address_cell(out, param.single_write ? text : std::string());
            write_map_address_cell(out, param.registers == 2 ? text : std::string());
            close_tag(out, "tr");
        }
        // Disabled regulators write no separator, so only enabled groups are set apart.
        write_separator_row(out);
    }
    close_tag(out, "table");
    return written;
}

bool write_tbls_table(stream& out)
{
    open_tag(out, map_table_tag_5);
    write_map_header(out,
                     std::array<map_header_cell, 3> {{
                         {"th ROWSPAN='2'", QT_TRANSLATE_NOOP("exporter", "Table")},
                         {"th ROWSPAN='2'", QT_TRANSLATE_NOOP("exporter", "Param")},
                         {"th COLSPAN='3'", QT_TRANSLATE_NOOP("exporter", "Addr")},
                     }},
                     map_process_head2);

    // The selector: the table number, the cell number, and the selected cell's value.
    open_tag(out, "tr");
    // The selector's name cell is empty but spans three rows, so the next two rows start with
    // their label.
    write_empty_cell(out, map_group_tag(3));
    write_cell(out, "td", tr_utf8("exporter", "Tbl num (0-214), (215-255)"));
    // The table and cell numbers are single registers, read with 0x03 and written with 0x06.
    write_map_address_cell(out, map_address_text(0xE000));
    write_map_address_cell(out, map_address_text(0xE000));
    write_map_address_cell(out, {});
    close_tag(out, "tr");
    open_tag(out, "tr");
    write_cell(out, "td", tr_utf8("exporter", "Cell num in tbl(0-255)"));
    write_map_address_cell(out, map_address_text(0xE001));
    write_map_address_cell(out, map_address_text(0xE001));
    write_map_address_cell(out, {});
    close_tag(out, "tr");
    open_tag(out, "tr");
    write_cell(out, "td", tr_utf8("exporter", "Cell num value (0xE000 - 0xE001)"));
    // The selected value is a register pair, read with 0x03 and written with 0x10 but not with
    // 0x06.
    write_map_address_cell(out, register_range_text(0xE002, 2));
    write_map_address_cell(out, {});
    write_map_address_cell(out, register_range_text(0xE002, 2));
    close_tag(out, "tr");
    write_separator_row(out);

    // The 256 values of the table whose number the selector holds, two registers each.
    constexpr int values = 256;
    open_tag(out, "tr");
    // One name cell spans all 256 value rows.
    write_cell(out, map_group_tag(values), tr_utf8("exporter", "Tbl num E000"));
    for (int n = 1; n <= values; ++n) {
        if (n > 1)
            open_tag(out, "tr");
        // Value n starts at 0xEE00 + 2 * (n - 1): value 1 at 0xEE00, value 256 at 0xEFFE.
        const std::string pair = register_range_text(0xEE00 + 2 * static_cast<std::uint32_t>(n - 1), 2);
        // tr_format fills the source text instead if a translation's placeholders do not fit n.
        write_cell(out, "td", tr_format("exporter", "Value %d", n));
        write_map_address_cell(out, pair);
        write_map_address_cell(out, {});
        write_map_address_cell(out, pair);
        close_tag(out, "tr");
    }
    close_tag(out, "table");
    // The page has fixed content, so it always reports that it wrote something.
    return true;
}

bool write_regs_html(const regulator_list& regs, const std::string& path)
{
    return write_report_file(path, layout::current, [&](stream& out) { return write_regs_table(out, regs); });
}

bool write_tbls_html(const std::string& path)
{
    // The tables page needs no model data, so the lambda captures nothing.
    return write_report_file(path, layout::current, [](stream& out) { return write_tbls_table(out); });
}

} // namespace report
