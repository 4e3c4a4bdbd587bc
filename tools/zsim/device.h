// One simulated device: its address, identity, memory image, clock and debugger state.
// The protocol services work on it under the simulator's lock.
#pragma once

#include "memory.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace zsim {

// What the device answers to the identification request: the first byte, the device type
// code (high byte second, low byte last), the version number and the version letter byte.
struct identity {
    std::uint8_t first = 'q';
    std::uint16_t type = 785;
    std::uint8_t version = 1;
    std::uint8_t letter = 'S';
    std::uint8_t spare = 0;

    std::vector<std::uint8_t> bytes() const;
};

struct debug_state {
    bool running = true;
    std::uint16_t position = 0;
    std::uint32_t steps = 0;
    // The block records of the program the device holds (0: none known, positions do not
    // wrap).
    std::uint32_t block_count = 0;
    // Break points as the host wrote them: id -> count, join, entries.
    std::map<std::uint16_t, std::vector<std::uint8_t>> points;
    std::map<std::uint16_t, std::pair<double, std::uint32_t>> blocks;
    std::map<std::pair<std::uint16_t, std::uint16_t>, std::pair<float, std::uint16_t>> channels;
    std::map<std::pair<std::uint8_t, std::uint8_t>, std::uint32_t> table_words;
    // Five 52-byte regulator records per group, 20 groups.
    std::vector<std::uint8_t> regulators = std::vector<std::uint8_t>(20 * 5 * 52, 0);
};

// Service commands the host sent, for tests and logs.
struct service_log {
    int restarts = 0;
    int last_restart = -1; // 0xFF soft, 0x00 cold
    int d1 = -1;
    int d3 = 0;
    int saved_modules = 0;
    int cleared_archives = 0;
    std::vector<std::uint8_t> cleared_trends;
    std::vector<std::uint8_t> cleared_stats;
};

class device {
public:
    device(std::uint8_t address, const identity& id, std::uint32_t memory_size);

    std::uint8_t address() const noexcept { return address_; }
    zsim::identity& id() noexcept { return id_; }
    zsim::memory& image() noexcept { return memory_; }
    debug_state& debug() noexcept { return debug_; }
    const debug_state& debug() const noexcept { return debug_; }
    service_log& log() noexcept { return log_; }

    // The module status block: the number of bus addresses, then modification code (high,
    // low) and status per address, then four spare bytes.
    std::vector<std::uint8_t>& module_stat() noexcept { return module_stat_; }

    // When set, the clock reads these seven bytes whatever they say (tests of odd dates).
    std::vector<std::uint8_t> clock_override;

    int flash_size = 3;
    int flash_kind = 2;

    // The device clock runs at the host's pace from wherever it was last set.
    struct clock_fields {
        int year, month, day, hour, minute, second;
    };
    clock_fields now() const;
    void set_clock(const clock_fields& f);

private:
    std::uint8_t address_;
    zsim::identity id_;
    zsim::memory memory_;
    debug_state debug_;
    service_log log_;
    std::vector<std::uint8_t> module_stat_;
    std::chrono::seconds clock_offset_ {0};
};

} // namespace zsim
