// What the checks of regulators and stages ask of the channels they reference.
#pragma once

#include <cstdint>

class channel;
struct scale;

// The scale of an analog output or an analog input; null for any other channel and for null.
const scale* analog_scale(const channel* ch);

// The channel is a discrete output of that output type (an out_type_definition value).
bool is_output_of_type(const channel* ch, std::uint32_t type);
