// Numbers kept as little-endian bytes, as registry values hold them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// The number held by the first size bytes of data (all of them by default); fewer bytes than
// size read as if zero-filled.
std::uint64_t little_endian(const std::vector<std::uint8_t>& data, std::size_t size = SIZE_MAX);

// The lowest size bytes of v, lowest first.
std::vector<std::uint8_t> little_endian_bytes(std::uint64_t v, std::size_t size);

} // namespace platform
