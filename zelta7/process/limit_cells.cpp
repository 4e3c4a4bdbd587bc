/*
 * Maps the editable limits of analog channels onto cells of the limit tables and copies values in
 * both directions. A cell's place is the channel's flat index times the cells per channel for the
 * processor letter, plus the limit's slot. The bits above the low byte give the table and the low
 * byte gives the cell. for_each_limit_cell walks every position, picks out analog inputs and
 * outputs, and hands each slotted limit to the callbacks of write_limit_cells and
 * read_limit_cells, together with its hot-edit flag and its table and cell.
 */
#include "zelta7/process/limit_cells.h"

#include "common/basic_real.h"
#include "zelta7/channels/analog_input.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/channels.h"
#include "zelta7/cnumber.h"
#include "zelta7/process/table.h"

#include <cstring>

namespace limit_cell {

float from_bits(std::uint32_t bits) noexcept
{
    float v;
    // memcpy reinterprets the 4 bytes without breaking aliasing rules; float and uint32_t are both
    // taken as 4 bytes wide.
    std::memcpy(&v, &bits, 4);
    return v;
}

std::uint32_t to_bits(float value) noexcept
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

float empty() noexcept { return from_bits(empty_bits); }

} // namespace limit_cell

namespace {

// The analog channels own limit cells; 1680 positions cover every channel kind.
constexpr std::uint32_t positions = cnumber::regulator_base;

analog_limits* limits_of(channel* ch, bool*& edited_hot)
{
    // Only analog inputs and outputs carry limits; any other channel gives null and leaves
    // edited_hot unset.
    if (auto* ai = dynamic_cast<analog_input*>(ch)) {
        edited_hot = &ai->edited_hot;
        return &ai->limits;
    }
    if (auto* ao = dynamic_cast<analog_output*>(ch)) {
        edited_hot = &ao->edited_hot;
        return &ao->limits;
    }
    return nullptr;
}

std::uint32_t cell_address(const cnumber& ref, char letter, std::uint32_t slot)
{
    // Example: flat index 10 under letter 'C' (6 cells) with slot 2 gives 62, which is table 0,
    // cell 62. Under letter 'A' (4 cells) it gives 42. An address of 300 would be table 1, cell
    // 44.
    return static_cast<std::uint32_t>(ref.flat_index()) * limit_cells_per_channel(letter) + slot;
}

} // namespace

std::uint32_t limit_cells_per_channel(char version_letter) noexcept
{
    // Letters compare by character code, so 'A' and 'B' give 4, and 'C' and every later letter
    // give 6.
    return version_letter < 'C' ? 4 : 6;
}

bool limit_slot(char version_letter, std::uint32_t code, std::uint32_t& slot) noexcept
{
    // Codes above HH never have a cell under any letter.
    if (code > limit_definition::HH)
        return false;
    if (limit_cells_per_channel(version_letter) == 6) {
        // With 6 cells the code is the slot itself, for example code 3 goes to slot 3.
        slot = code;
        return true;
    }
    // With 4 cells only the four listed codes map; any other code returns false and leaves slot
    // unchanged.
    switch (code) {
    case limit_definition::LL: slot = 0; return true;
    case limit_definition::L: slot = 1; return true;
    case limit_definition::H: slot = 2; return true;
    case limit_definition::HH: slot = 3; return true;
    default: return false;
    }
}

std::uint32_t signal_address_high(const channel& ch, char version_letter, std::uint32_t slot)
{
    // Shifting by 8 gives the table because each table has 256 cells; the low function gives the
    // cell within that table.
    return cell_address(cnumber::from_channel(ch), version_letter, slot) >> 8;
}

std::uint32_t signal_address_low(const channel& ch, char version_letter, std::uint32_t slot)
{
    return cell_address(cnumber::from_channel(ch), version_letter, slot) & 0xFFu;
}

namespace {

// Walks every limit cell the channels own for the version letter: the channel's limits, its
// hot-edit flag, the limit code, and the table and cell the letter places it in. Reading
// fills the limits, so the walk hands them out writable.
template <class Fn>
void for_each_limit_cell(const channels& chans, char version_letter, Fn fn)
{
    for (std::uint32_t flat = 0; flat < positions; ++flat) {
        // Positions that hold no channel are skipped.
        channel* ch = const_cast<channel*>(chans.find_channel(cnumber::from_flat_index(flat)));
        bool* edited_hot = nullptr;
        analog_limits* limits = ch ? limits_of(ch, edited_hot) : nullptr;
        if (!limits)
            continue;
        // All six codes are tried, and limit_slot drops those that have no cell under a 4-cell
        // letter.
        for (std::uint32_t code = 0; code < 6; ++code) {
            std::uint32_t slot;
            if (!limit_slot(version_letter, code, slot))
                continue;
            const std::uint32_t address = cell_address(cnumber::from_channel(*ch), version_letter, slot);
            fn((*limits)[code], *edited_hot, address >> 8, address & 0xFFu);
        }
    }
}

} // namespace

void write_limit_cells(bool cold_restart, const channels& chans, std::vector<table>& limit_tables,
                       char version_letter, const std::vector<table>* device_limit_tables,
                       bool to_data_file)
{
    for_each_limit_cell(chans, version_letter, [&](const limit_param& lim, bool edited_hot, std::uint32_t t,
                                                   std::uint32_t c) {
        // Cells outside the given tables, and limits that are not editable, are left untouched.
        if (t >= limit_tables.size() || c >= limit_tables[t].count() || !lim.editable)
            return;
        table& target = limit_tables[t];
        if (to_data_file || cold_restart || edited_hot) {
            // A hand-set limit below letter 'P' writes nothing in this branch, so its cell keeps
            // what it had.
            if (!lim.is_hand)
                target.set_value(c, lim.value);
            else if (version_letter >= 'P')
                target.set_value(c, limit_cell::from_bits(limit_cell::reference_bits(lim.tbl_num, lim.cell_num)));
        } else if (device_limit_tables && t < device_limit_tables->size()
                   && c < (*device_limit_tables)[t].count()) {
            // Otherwise the cell takes the value last read from the device, so a hot load keeps
            // the value the device holds.
            target.set_value(c, (*device_limit_tables)[t].value(c));
        }
    });
}

void read_limit_cells(channels& chans, const std::vector<table>& limit_tables, char version_letter)
{
    for_each_limit_cell(chans, version_letter, [&](limit_param& lim, bool, std::uint32_t t, std::uint32_t c) {
        // A cell past its table's count reads as 0.
        float v = 0.0f;
        if (t < limit_tables.size() && c < limit_tables[t].count())
            v = limit_tables[t].value(c);
        // Rounding to 5 digits happens before the bit tests, so the marker and reference checks
        // see the rounded value.
        v = basic_real<float, 5>::round(v);
        const std::uint32_t bits = limit_cell::to_bits(v);
        // An empty cell leaves the limit as it was.
        if (bits == limit_cell::empty_bits)
            return;
        // The same upper 16 bits as the empty marker mark a reference. For example,
        // reference_bits(3, 7) adds 0x307 to the marker, which reads back as tbl_num 3 and
        // cell_num 7.
        if (((bits ^ limit_cell::empty_bits) & 0xFFFF0000u) == 0) {
            lim.editable = true;
            lim.is_hand = true;
            lim.tbl_num = (bits >> 8) & 0xFFu;
            lim.cell_num = bits & 0xFFu;
        } else {
            // Any other bit pattern is taken as a plain limit value.
            lim.editable = true;
            lim.value = v;
        }
    });
}
