/*
 * Keeps the devices by bus address and tallies every request received. The transports call these
 * methods while holding the simulator's lock.
 */
#include "simulator.h"

namespace zsim {

void simulator::add_device(std::unique_ptr<device> d)
{
    const std::uint8_t address = d->address();
    // A second device at the same address replaces the first.
    devices_[address] = std::move(d);
}

device* simulator::find(std::uint8_t address)
{
    const auto it = devices_.find(address);
    return it == devices_.end() ? nullptr : it->second.get();
}

// The map is ordered, so this is the device at the lowest address.
device* simulator::first() { return devices_.empty() ? nullptr : devices_.begin()->second.get(); }

void simulator::note_request(const std::uint8_t* request, std::uint32_t size)
{
    ++total_;
    if (size > 0)
        ++per_command_[request[0]];
    last_.assign(request, request + size);
}

void simulator::clear_counts()
{
    total_ = 0;
    per_command_.fill(0);
    last_.clear();
}

} // namespace zsim
