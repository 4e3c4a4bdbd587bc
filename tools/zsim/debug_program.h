// The emulator's model of the running control program, enough for the debugger to work on:
// the program is its records in the program area of the device image, and running means
// going from one break point whose conditions hold to the next.
#pragma once

#include "device.h"

#include <cstdint>
#include <vector>

namespace zsim {

// The number of block records in the program area of the device image (the header's first
// two offsets bound it); 0 when the header or a record does not make sense.
std::uint32_t count_program_records(const memory& image, std::uint16_t processor_type);

// Whether a break point's conditions hold on the device's own values: count, join, then
// 12-byte entries (op, kind, sub-kind, 0, object reference, value). No condition holds
// always; join 1 needs every condition, any other join one of them.
bool point_holds(const device& d, const std::vector<std::uint8_t>& point);

// One look at a running program: it stops at the next break point after its position
// (wrapping round) whose conditions hold. Returns whether it stopped.
bool run_to_break(device& d);

// B2: one block on, wrapping at the program's end, and stop.
void step_block(device& d);

} // namespace zsim
