// A device whose memory is one byte array, for the fuzz targets that read one area of the
// processor's image: reads beyond the array fail as a device would, a write is a fault of the
// code under test.
#pragma once

#include "comm/protocol.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace test {

class memory_device : public protocol {
public:
    explicit memory_device(zelta7* root) : protocol(root), memory(1 << 19, 0) {}

    void read_memory(std::uint32_t address, void* buffer, std::uint32_t size) override
    {
        if (std::uint64_t(address) + size > memory.size())
            throw receive_error();
        std::memcpy(buffer, memory.data() + address, size);
    }
    void write_memory(std::uint32_t, const void*, std::uint32_t) override { __builtin_trap(); }
    void command_d1(std::uint8_t) override {}
    void restart(bool) override {}
    std::vector<std::uint8_t> read_id() override { return {}; }
    void save_mod() override {}
    std::vector<std::uint8_t> read_module_stat() override { return {}; }
    void write_time(const boost::posix_time::ptime&) override {}
    boost::posix_time::ptime read_time() override { return {}; }
    void pulse() override {}
    void clear_trends(const std::uint8_t*, std::uint32_t) override {}
    void command_d3() override {}
    void clear_arch() override {}
    void clear_stat(const std::uint8_t*, std::uint32_t, std::uint32_t) override {}

    std::vector<std::uint8_t> memory;
};

} // namespace test
