/*
 * Holds a device's bytes either in a vector filled at construction or, after attach, in a datfile
 * that then serves every read and write. Both accesses pass the same range check, and a file error
 * comes back as false rather than as an exception.
 */
#include "memory.h"

#include "comm/datfile.h"

#include <cstring>
#include <exception>

namespace zsim {

namespace {

// A file that cannot give or take the bytes (a read error, a full disk) refuses the access
// like a device.
template <class F>
bool file_access(F f)
{
    try {
        f();
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

} // namespace

// size_ is kept apart from the vector because attach empties the vector while range checks still
// use the constructed size.
memory::memory(std::uint32_t size, std::uint8_t fill) : bytes_(size, fill), size_(size) {}

memory::~memory() = default;
memory::memory(memory&&) noexcept = default;
memory& memory::operator=(memory&&) noexcept = default;

void memory::attach(std::unique_ptr<comm::datfile> file)
{
    file_ = std::move(file);
    bytes_.clear();
    bytes_.shrink_to_fit();
}

bool memory::contains(std::uint32_t address, std::uint32_t count) const noexcept
{
    // Widened to 64 bits, so address 0xFFFFFFFF with count 2 gives 0x100000001 and is refused
    // instead of wrapping to 1.
    return std::uint64_t(address) + count <= size_;
}

bool memory::read(std::uint32_t address, std::uint8_t* out, std::uint32_t count) const
{
    if (!contains(address, count))
        return false;
    if (count == 0)
        return true;
    if (file_)
        return file_access([&] { file_->read_memory(address, out, count); });
    std::memcpy(out, bytes_.data() + address, count);
    return true;
}

bool memory::write(std::uint32_t address, const std::uint8_t* data, std::uint32_t count)
{
    if (!contains(address, count))
        return false;
    if (count == 0)
        return true;
    if (file_)
        return file_access([&] { file_->write_memory(address, data, count); });
    std::memcpy(bytes_.data() + address, data, count);
    return true;
}

} // namespace zsim
