// Little-endian fields of the channel records in the processor's device image.
#pragma once

#include "common/basic_real.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace channel_record {

// A real rounded to five decimals, as an IEEE single.
inline void put_real(std::uint8_t* at, float v)
{
    const float r = basic_real<float, 5>::round(v);
    std::uint32_t bits;
    std::memcpy(&bits, &r, 4);
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

inline float get_real(const std::uint8_t* at)
{
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= static_cast<std::uint32_t>(at[i]) << (8 * i);
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}

// A correction of -99..99 kept as value + 99; values outside are clamped, not wrapped.
inline std::uint8_t put_correction(std::int32_t v)
{
    const std::int64_t x = static_cast<std::int64_t>(v) + 99;
    return static_cast<std::uint8_t>(std::clamp<std::int64_t>(x, 0, 198));
}

inline std::int32_t get_correction(std::uint8_t b)
{
    return std::clamp<std::int32_t>(static_cast<std::int32_t>(b) - 99, -99, 99);
}

inline void set_bit(std::uint8_t& byte, int bit, bool on)
{
    if (on)
        byte = static_cast<std::uint8_t>(byte | (1u << bit));
    else
        byte = static_cast<std::uint8_t>(byte & ~(1u << bit));
}

} // namespace channel_record
