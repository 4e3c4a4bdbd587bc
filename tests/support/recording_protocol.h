// A protocol without a device, for tests of code that talks to one: memory writes are recorded
// in order and land in a sparse byte map, memory reads are recorded and served from that map
// (fill where nothing was put), and the identification, module status and clock replies are
// preset. Every call is also noted by name, so a test can check the order of a whole exchange.
// A write or read can be made to fail with a protocol error at a given call, any call by its
// name, and calls other than an expected one can be made test failures.
#pragma once

#include "comm/protocol.h"

#include <gtest/gtest.h>

#include <boost/date_time/posix_time/ptime.hpp>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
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
    // Answers read_id with id.
    explicit recording_protocol(bytes id, zelta7* root = nullptr) : protocol(root), id(std::move(id)) {}

    // Puts bytes into the device memory without recording a write.
    // Both walk the map along the range from one search: the tests move whole images of
    // device memory, and a search per byte made them the slowest part of the test run.
    void put(std::uint32_t address, const bytes& data)
    {
        auto it = memory.lower_bound(address);
        for (std::size_t i = 0; i < data.size(); ++i) {
            const std::uint32_t at = address + static_cast<std::uint32_t>(i);
            if (it != memory.end() && it->first == at)
                it->second = data[i];
            else
                it = memory.emplace_hint(it, at, data[i]);
            ++it;
        }
    }

    // The device memory at [address, address + size).
    bytes peek(std::uint32_t address, std::uint32_t size) const
    {
        bytes out(size, fill);
        for (auto it = memory.lower_bound(address); it != memory.end() && it->first - address < size; ++it)
            out[it->first - address] = it->second;
        return out;
    }

    void read_memory(std::uint32_t address, void* buffer, std::uint32_t size) override
    {
        reads.emplace_back(address, size);
        note("read_memory");
        if (fail_read_at == static_cast<int>(reads.size()) - 1)
            throw receive_error();
        const bytes data = peek(address, size);
        std::copy(data.begin(), data.end(), static_cast<std::uint8_t*>(buffer));
    }

    void write_memory(std::uint32_t address, const void* data, std::uint32_t size) override
    {
        const auto* p = static_cast<const std::uint8_t*>(data);
        note("write_memory");
        if (fail_write_at == static_cast<int>(writes.size()))
            throw send_error();
        writes.push_back({ address, bytes(p, p + size) });
        if (keep_writes)
            put(address, writes.back().data);
    }

    std::vector<std::uint8_t> read_id() override
    {
        ++read_id_calls;
        note("read_id");
        return id;
    }
    std::vector<std::uint8_t> read_module_stat() override
    {
        ++module_stat_calls;
        note("read_module_stat");
        return module_stat;
    }

    void command_d1(std::uint8_t b) override
    {
        d1.push_back(b);
        note("command_d1 " + std::to_string(b));
    }
    void restart(bool soft) override { note(soft ? "restart soft" : "restart cold"); }
    void save_mod() override { note("save_mod"); }
    void write_time(const boost::posix_time::ptime& local_time) override
    {
        note("write_time");
        clock = local_time;
    }
    boost::posix_time::ptime read_time() override
    {
        note("read_time");
        return clock;
    }
    void pulse() override { note("pulse"); }
    void clear_trends(const std::uint8_t*, std::uint32_t) override { note("clear_trends"); }
    void command_d3() override { note("command_d3"); }
    void clear_arch() override { note("clear_arch"); }
    void clear_stat(const std::uint8_t*, std::uint32_t, std::uint32_t) override { note("clear_stat"); }

    std::map<std::uint32_t, std::uint8_t> memory;
    // What a byte of memory that nothing was put into reads as.
    std::uint8_t fill = 0;
    // Off: writes are only recorded, and the memory stays as it was put.
    bool keep_writes = true;
    std::vector<write_op> writes;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> reads;
    bytes id;
    int read_id_calls = 0;
    bytes module_stat;
    int module_stat_calls = 0;
    // What read_time answers; write_time sets it.
    boost::posix_time::ptime clock;
    std::vector<int> d1;
    // Every call in order, by name, with the argument where it is one small number:
    // "command_d1 1", "restart soft", "read_id", "read_memory", "write_memory", ...
    std::vector<std::string> calls;

    // The index of the write (or read) call that fails; -1: none.
    int fail_write_at = -1;
    int fail_read_at = -1;
    // The call, as written in calls, that throws protocol::receive_error once noted.
    std::string fail_at;
    // When set, a call of any other name fails the test.
    std::string only;

private:
    void note(const std::string& call)
    {
        calls.push_back(call);
        if (!only.empty() && call.compare(0, call.find(' '), only) != 0)
            ADD_FAILURE() << "only " << only << " is expected, not " << call;
        if (call == fail_at)
            throw receive_error();
    }
};
