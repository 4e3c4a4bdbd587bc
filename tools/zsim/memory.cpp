#include "memory.h"

#include <cstring>

namespace zsim {

memory::memory(std::uint32_t size, std::uint8_t fill) : bytes_(size, fill) {}

bool memory::contains(std::uint32_t address, std::uint32_t count) const noexcept
{
    return std::uint64_t(address) + count <= bytes_.size();
}

bool memory::read(std::uint32_t address, std::uint8_t* out, std::uint32_t count) const
{
    if (!contains(address, count))
        return false;
    if (count > 0)
        std::memcpy(out, bytes_.data() + address, count);
    return true;
}

bool memory::write(std::uint32_t address, const std::uint8_t* data, std::uint32_t count)
{
    if (!contains(address, count))
        return false;
    if (count > 0)
        std::memcpy(bytes_.data() + address, data, count);
    return true;
}

} // namespace zsim
