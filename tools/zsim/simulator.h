// The simulated installation: its devices, the fault plan, and the record of what the host
// sent. Every transport thread works on it under its lock.
#pragma once

#include "device.h"
#include "faults.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace zsim {

class simulator {
public:
    void add_device(std::unique_ptr<device> d);
    // The device at a bus address; null when there is none.
    device* find(std::uint8_t address);
    device* first();

    // Records one request as received (before any fault is applied).
    void note_request(const std::uint8_t* request, std::uint32_t size);
    std::uint64_t request_count() const { return total_; }
    std::uint64_t request_count(std::uint8_t command) const { return per_command_[command]; }
    const std::vector<std::uint8_t>& last_request() const { return last_; }
    void clear_counts();

    fault_plan& faults() noexcept { return faults_; }
    std::mutex& lock() noexcept { return lock_; }

    // Test-only verbosity: every request and reply is printed to standard error.
    bool verbose = false;

private:
    std::mutex lock_;
    std::map<std::uint8_t, std::unique_ptr<device>> devices_;
    fault_plan faults_;
    std::uint64_t total_ = 0;
    std::array<std::uint64_t, 256> per_command_ {};
    std::vector<std::uint8_t> last_;
};

} // namespace zsim
