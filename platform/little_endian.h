// Numbers kept as little-endian bytes, as registry values, device records and frames hold
// them; and the few fields kept highest byte first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The number held by the size bytes at data, lowest first.
constexpr std::uint64_t little_endian(const std::uint8_t* data, std::size_t size)
{
    std::uint64_t v = 0;
    for (std::size_t i = size; i-- > 0;)
        v = (v << 8) | data[i];
    return v;
}

// Puts the lowest size bytes of v at data, lowest first.
constexpr void put_little_endian(std::uint8_t* data, std::uint64_t v, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i)
        data[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The number held by the size bytes at data, highest first (device type codes, Modbus fields).
constexpr std::uint64_t big_endian(const std::uint8_t* data, std::size_t size)
{
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < size; ++i)
        v = (v << 8) | data[i];
    return v;
}

// Puts the lowest size bytes of v at data, highest first.
constexpr void put_big_endian(std::uint8_t* data, std::uint64_t v, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i)
        data[i] = static_cast<std::uint8_t>(v >> (8 * (size - 1 - i)));
}

// The number held by the first size bytes of data (all of them by default); fewer bytes than
// size read as if zero-filled.
std::uint64_t little_endian(const std::vector<std::uint8_t>& data, std::size_t size = SIZE_MAX);

// The lowest size bytes of v, lowest first.
std::vector<std::uint8_t> little_endian_bytes(std::uint64_t v, std::size_t size);

// A UTF-16 text as two bytes a unit, lowest first.
std::vector<std::uint8_t> utf16_to_little_endian(const std::u16string& text);

// The UTF-16 units held by data, two bytes a unit, lowest first; an odd last byte is ignored.
std::u16string utf16_from_little_endian(const std::vector<std::uint8_t>& data);

} // namespace platform
