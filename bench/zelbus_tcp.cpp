// zelbus over TCP to the simulator on loopback: 400 KB written and read back per iteration.
// Reports the bytes moved per second and the commands per kilobyte, beside the least the
// 200-byte memory chunks allow.
#include "bench_zsim.h"

#include "comm/protocol_factory.h"
#include "comm/tcp_link.h"
#include "comm/zelbus.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

const char* const bench_host = "127.0.0.200";
constexpr std::uint32_t payload = 400 * 1024;
constexpr std::uint32_t chunk = 200;

void zelbus_tcp_write_read_400k(benchmark::State& state)
{
    static bench::simulator_process sim(bench_host, {"--port", std::to_string(zelbus_tcp_port)});
    auto* counter = new bench::counting_link(new comm::tcp_link(bench_host, zelbus_tcp_port));
    comm::zelbus protocol(nullptr, counter, 1);
    std::vector<std::uint8_t> data(payload), back(payload);
    for (std::uint32_t i = 0; i < payload; ++i)
        data[i] = static_cast<std::uint8_t>(i * 31 + (i >> 9));
    std::uint64_t moved = 0;
    for (auto _ : state) {
        protocol.write_memory(0x1000, data.data(), payload);
        protocol.read_memory(0x1000, back.data(), payload);
        moved += 2ull * payload;
        if (back != data) {
            state.SkipWithError("read back differs from what was written");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(moved));
    const double kilobytes = static_cast<double>(moved) / 1024.0;
    state.counters["commands_per_KiB"] = kilobytes > 0 ? static_cast<double>(counter->frames) / kilobytes : 0;
    state.counters["min_commands_per_KiB"] = 1024.0 / chunk;
}

} // namespace

// Wall time: the protocol mostly waits (on the device and on its own pacing sleeps).
BENCHMARK(zelbus_tcp_write_read_400k)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
