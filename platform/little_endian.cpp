#include "platform/little_endian.h"

#include <algorithm>

namespace platform {

std::uint64_t little_endian(const std::vector<std::uint8_t>& data, std::size_t size)
{
    std::uint64_t v = 0;
    for (std::size_t i = std::min(size, data.size()); i-- > 0;)
        v = (v << 8) | data[i];
    return v;
}

std::vector<std::uint8_t> little_endian_bytes(std::uint64_t v, std::size_t size)
{
    std::vector<std::uint8_t> data(size);
    for (std::size_t i = 0; i < size; ++i)
        data[i] = std::uint8_t(v >> (8 * i));
    return data;
}

} // namespace platform
