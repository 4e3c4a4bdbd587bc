// Small tests on block arguments that the recognisers share. Every test is false for an
// argument that is not there, so a short block is declined rather than read past its end.
#pragma once

#include "zelta7/cnumber.h"
#include "zelta7/program/block.h"

#include <cstddef>
#include <cstdint>

namespace recognize {

bool ref_at(const block& b, std::size_t i);
bool number_at(const block& b, std::size_t i);
// Argument i is a number exactly equal to v.
bool number_is(const block& b, std::size_t i, float v);
// x truncated to an integer; all bits set when x is no such integer.
std::uint32_t truncated(float x);
// A time of the image (tenths of a second) in seconds.
float seconds(float tenths);
// A single channel: index set, group code below 160.
bool is_channel_ref(const cnumber& ref);

} // namespace recognize
