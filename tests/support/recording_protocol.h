// A protocol with no device behind it, for tests of code that talks to one: it records every
// call and every memory write, serves memory reads from a byte map, and answers read_id with
// preset bytes. Any call can be made to fail, and calls other than one expected can be made
// test failures.
#pragma once

#include "comm/protocol.h"

#include <gtest/gtest.h>

#include <boost/date_time/posix_time/ptime.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace test {

class recording_protocol : public protocol {
public:
    using bytes = std::vector<std::uint8_t>;

    struct memory_write {
        std::uint32_t address;
        bytes data;
    };

    explicit recording_protocol(bytes id = {}, zelta7* root = nullptr) : protocol(root), id(std::move(id)) {}

    // What read_id and read_module_stat answer.
    bytes id;
    bytes module_stat;
    // What read_time answers; write_time sets it.
    boost::posix_time::ptime clock;
    // What read_memory serves: a byte missing from the map reads as fill.
    std::map<std::uint32_t, std::uint8_t> memory;
    std::uint8_t fill = 0;
    // When set, memory writes also land in memory, so that what was written reads back.
    bool keep_writes = false;

    // Every call in order, by name, with the argument where it is one small number:
    // "command_d1 1", "restart soft", "read_id", "read_memory", "write_memory", ...
    std::vector<std::string> calls;
    std::vector<int> d1;                                        // command_d1's arguments
    std::vector<std::pair<std::uint32_t, std::uint32_t>> reads; // read_memory's address, size
    std::vector<memory_write> writes;
    int read_id_calls = 0;

    // The call (as written in calls) that throws protocol::receive_error once recorded.
    std::string fail_at;
    // When set, a call of any other name fails the test.
    std::string only;

    // Puts data into memory from address on.
    void load(std::uint32_t address, const bytes& data)
    {
        for (std::size_t i = 0; i < data.size(); ++i)
            memory[address + std::uint32_t(i)] = data[i];
    }

    void command_d1(std::uint8_t b) override
    {
        d1.push_back(b);
        note("command_d1 " + std::to_string(b));
    }
    void restart(bool soft) override { note(soft ? "restart soft" : "restart cold"); }
    std::vector<std::uint8_t> read_id() override
    {
        ++read_id_calls;
        note("read_id");
        return id;
    }
    void save_mod() override { note("save_mod"); }
    std::vector<std::uint8_t> read_module_stat() override
    {
        note("read_module_stat");
        return module_stat;
    }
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
    void read_memory(std::uint32_t address, void* buffer, std::uint32_t size) override
    {
        reads.emplace_back(address, size);
        note("read_memory");
        auto* out = static_cast<std::uint8_t*>(buffer);
        for (std::uint32_t i = 0; i < size; ++i) {
            const auto at = memory.find(address + i);
            out[i] = at == memory.end() ? fill : at->second;
        }
    }
    void write_memory(std::uint32_t address, const void* data, std::uint32_t size) override
    {
        const auto* in = static_cast<const std::uint8_t*>(data);
        writes.push_back({address, bytes(in, in + size)});
        note("write_memory");
        if (keep_writes)
            load(address, writes.back().data);
    }
    void clear_trends(const std::uint8_t*, std::uint32_t) override { note("clear_trends"); }
    void command_d3() override { note("command_d3"); }
    void clear_arch() override { note("clear_arch"); }
    void clear_stat(const std::uint8_t*, std::uint32_t, std::uint32_t) override { note("clear_stat"); }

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

} // namespace test
