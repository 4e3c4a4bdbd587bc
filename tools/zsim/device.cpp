/*
 * Builds the device's identification bytes and keeps its clock as an offset from the host's UTC
 * time: set_clock stores only the difference, and now adds it back to the current time.
 */
#include "device.h"

#include <ctime>

namespace zsim {

std::vector<std::uint8_t> identity::bytes() const
{
    // The type is split with its high byte second and its low byte last, so type 785 (0x0311)
    // gives 0x03 in byte 1 and 0x11 in byte 5.
    return {first, static_cast<std::uint8_t>(type >> 8), version, letter, spare,
            static_cast<std::uint8_t>(type & 0xFF)};
}

device::device(std::uint8_t address, const identity& id, std::uint32_t memory_size)
    : address_(address), id_(id), memory_(memory_size), module_stat_(1 + 64 * 3 + 4, 0)
{
    module_stat_[0] = 64;
}

device::clock_fields device::now() const
{
    const std::time_t t = std::time(nullptr) + clock_offset_.count();
    std::tm tm {};
    ::gmtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

void device::set_clock(const clock_fields& f)
{
    std::tm tm {};
    tm.tm_year = f.year - 1900;
    tm.tm_mon = f.month - 1;
    tm.tm_mday = f.day;
    tm.tm_hour = f.hour;
    tm.tm_min = f.minute;
    tm.tm_sec = f.second;
    const std::time_t wanted = ::timegm(&tm);
    clock_offset_ = std::chrono::seconds(wanted - std::time(nullptr));
}

} // namespace zsim
