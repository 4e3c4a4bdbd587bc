// The processor's part of a device write: getting the device's program header ready for a
// hot write, and the device's access password.
#pragma once

#include <array>
#include <cstdint>

class protocol;
class zelta7;

// Before a hot write (root's cold_restart clear): the device's program header stays when its
// areas are plausible and fit into 180000 bytes, for both processor types; otherwise a fresh
// header (all areas empty, the tables area one byte) is written back. Then the device's
// tables are read into the program's device_tables. An offset beyond the processor's memory
// fails with program_header::size_error before anything is written. A cold write does nothing.
void prepare_hot_write(protocol& p, zelta7& root);

using device_password = std::array<std::uint8_t, 16>;

// The password's length in the device: 8 or 16 bytes, by the type code of the processor of
// the protocol's configuration (8 for the processors themselves).
std::uint32_t device_password_size(const protocol& p);
// The password's device address: 219532, 407596 for the 801.
std::uint32_t device_password_address(const protocol& p);

// Writes the first device_password_size bytes of password into the device, framed by
// command_d1, then restarts the device softly. The device must identify as the configuration's
// processor (the exact check of a device write); any other device gets nothing.
void write_device_password(protocol& p, const device_password& password);
// The device's password in the first 8 or 16 bytes, the rest zero.
device_password read_device_password(protocol& p);
