// The cells of the limit tables: where the editable limits of the analog channels live in
// the processor, so that the program, the panels and the device itself can change them while
// the controller runs.
//
// Every channel position (its flat index) owns 4 cells below processor letter 'C' and 6 from
// it on; the cell of a limit is position x cells + slot, counted from the first limit table
// (256 cells a table). With 6 cells the slot is the limit code; with 4 only LL, L, H and HH
// have one (slots 0 to 3). A cell holds the empty marker (the float 2^32), a reference to a
// user table cell (the marker's bit pattern plus table << 8 plus cell) or the limit's value.
#pragma once

#include <cstdint>
#include <vector>

class channel;
class channels;
class table;
class table_list;

namespace limit_cell {
constexpr std::uint32_t empty_bits = 0x4F800000u;
// The bits of a cell that refers to cell `cell` of user table `table`.
constexpr std::uint32_t reference_bits(std::uint32_t table, std::uint32_t cell) noexcept
{
    return empty_bits + ((table & 0xFFu) << 8) + (cell & 0xFFu);
}
float empty() noexcept;
float from_bits(std::uint32_t bits) noexcept;
std::uint32_t to_bits(float value) noexcept;
} // namespace limit_cell

// 4 below 'C', else 6.
std::uint32_t limit_cells_per_channel(char version_letter) noexcept;
// The slot of a limit code; false when the code has no cell under that letter.
bool limit_slot(char version_letter, std::uint32_t code, std::uint32_t& slot) noexcept;

// The table (counted from the first limit table) and the cell of a channel's limit slot.
std::uint32_t signal_address_high(const channel& ch, char version_letter, std::uint32_t slot);
std::uint32_t signal_address_low(const channel& ch, char version_letter, std::uint32_t slot);

// Fills the limit cells from the analog channels' limits. Values go in when the write is to
// a data file, the restart is cold or the channel was edited for a hot load; otherwise the
// cells keep what device_limit_tables (the limit tables last read from the device; null or
// empty: none) hold. A limit set by hand refers to its table cell from letter 'P' on.
void write_limit_cells(bool cold_restart, const channels& chans, std::vector<table>& limit_tables,
                       char version_letter, const std::vector<table>* device_limit_tables,
                       bool to_data_file);

// Sets the analog channels' editable limits back from limit tables read from the device.
void read_limit_cells(channels& chans, const std::vector<table>& limit_tables, char version_letter);
