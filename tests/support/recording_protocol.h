// A protocol without a device for tests of device records: memory writes are recorded in
// order and land in a sparse byte map, memory reads are served from that map (0 where
// nothing was put), and the identification and module status replies are preset.
// A write or read can be made to fail with a protocol error at a given call.
#pragma once

#include "comm/protocol.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

class recording_protocol : public protocol {
public:
    using bytes = std::vector<std::uint8_t>;

    struct write_op {
        std::uint32_t address;
        bytes data;
    };

    explicit recording_protocol(zelta7* root = nullptr) : protocol(root) {}

    // Puts bytes into the device memory without recording a write.
    void put(std::uint32_t address, const bytes& data)
    {
        for (std::size_t i = 0; i < data.size(); ++i)
            memory[address + static_cast<std::uint32_t>(i)] = data[i];
    }

    // The device memory at [address, address + size).
    bytes peek(std::uint32_t address, std::uint32_t size) const
    {
        bytes out(size, 0);
        for (std::uint32_t i = 0; i < size; ++i) {
            const auto it = memory.find(address + i);
            if (it != memory.end())
                out[i] = it->second;
        }
        return out;
    }

    void read_memory(std::uint32_t address, void* buffer, std::uint32_t size) override
    {
        reads.emplace_back(address, size);
        if (fail_read_at == static_cast<int>(reads.size()) - 1)
            throw receive_error();
        const bytes data = peek(address, size);
        std::copy(data.begin(), data.end(), static_cast<std::uint8_t*>(buffer));
    }

    void write_memory(std::uint32_t address, const void* data, std::uint32_t size) override
    {
        const auto* p = static_cast<const std::uint8_t*>(data);
        if (fail_write_at == static_cast<int>(writes.size()))
            throw send_error();
        writes.push_back({ address, bytes(p, p + size) });
        put(address, writes.back().data);
    }

    std::vector<std::uint8_t> read_id() override { return id; }
    std::vector<std::uint8_t> read_module_stat() override
    {
        ++module_stat_calls;
        return module_stat;
    }

    void command_d1(std::uint8_t b) override { d1.push_back(b); }
    void restart(bool) override {}
    void save_mod() override {}
    void write_time(const boost::posix_time::ptime&) override {}
    boost::posix_time::ptime read_time() override { return {}; }
    void pulse() override {}
    void clear_trends(const std::uint8_t*, std::uint32_t) override {}
    void command_d3() override {}
    void clear_arch() override {}
    void clear_stat(const std::uint8_t*, std::uint32_t, std::uint32_t) override {}

    std::map<std::uint32_t, std::uint8_t> memory;
    std::vector<write_op> writes;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> reads;
    bytes id;
    bytes module_stat;
    int module_stat_calls = 0;
    std::vector<int> d1;
    // The index of the write (or read) call that fails; -1: none.
    int fail_write_at = -1;
    int fail_read_at = -1;
};
