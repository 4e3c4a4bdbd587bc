// Numbers kept as little-endian bytes, as registry values hold them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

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
