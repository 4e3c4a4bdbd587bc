// The regulator's record in the processor's regulator area: 112 bytes for the 785, 128 for
// the 801 (the same 112 bytes and 16 zero ones), little-endian.
//
// The record carries references packed (group code high, index low), the channels of a
// differential valve as numbers counted from the first channel of their kind, Tx and the
// stop time in tenths, PVmin and PVmax in a byte each, and two flag bytes; it carries no
// texts, no output reference, no signal and no panel settings.
#pragma once

#include <cstdint>

class channels;
class regulator;

namespace regulator_record {

constexpr std::uint32_t size_785 = 112;
constexpr std::uint32_t size_801 = 128;
constexpr std::uint32_t slots = 100;

// The record size of a processor type; 0 for a type without a regulator area.
std::uint32_t record_size(std::uint32_t processor_type) noexcept;

// The 801 and the letters from 'R' on keep the ramp and the dead zone.
bool has_ramp_fields(std::uint32_t processor_type, char letter) noexcept;

// What the write needs besides the regulator itself.
struct write_context {
    bool cold_restart = true;
    bool to_data_file = false;
    const channels* chans = nullptr;
};

// Packs r into record (record_size bytes, zeroed by the caller); device is what the processor
// holds for the same slot, which a hot load keeps where the project asks for it.
void pack(const regulator& r, const regulator& device, const write_context& context,
          std::uint8_t* record);

// How the reals that a project shows rounded come out of the record: trimmed to four digits
// (a read that fills a project) or rounded to five decimals (a device copy to compare with or
// to keep on a hot load).
enum class reals { trimmed, rounded };

// Unpacks a record into r, which sits in its list at its final place (the cascade rules ask
// its neighbours; its master has been unpacked already).
void unpack(const std::uint8_t* record, regulator& r, std::uint32_t processor_type, char letter,
            reals how);

// The value written in fixed notation with six decimals, cut to four digits (besides a sign
// and a decimal point), and read back; integer digits are never cut.
float four_digit_trim(float value);

// The fields whose packing would wrap: Tx over 6553.5, the stop time over 25.5, PVmin and
// PVmax over 255.
struct overflow {
    bool tx = false;
    bool stopt = false;
    bool pv_min = false;
    bool pv_max = false;
};
overflow overflows(const regulator& r);

} // namespace regulator_record
