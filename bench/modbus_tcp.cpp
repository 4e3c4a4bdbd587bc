// Modbus TCP to the simulator on loopback: the 64 KB window that 16-bit register addresses
// reach, written and read back per iteration, by our client and by libmodbus's own client on
// the same server. Reports the bytes moved per second and the requests per kilobyte.
#include "bench_zsim.h"

#include "comm/modbus.h"
#include "comm/protocol_factory.h"
#include "comm/tcp_link.h"

#include <benchmark/benchmark.h>

#include <modbus/modbus.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>
#include <vector>

namespace {

const char* const bench_host = "127.0.0.201";
// The simulator and both clients use this loopback host.
constexpr std::uint32_t window = 0x10000;
constexpr std::uint32_t chunk = comm::modbus::chunk_size;

// The function-local static starts the simulator on the first call only, so both benchmarks share
// one server process.
bench::simulator_process& simulator()
{
    static bench::simulator_process sim(bench_host, {"--no-tcp", "--modbus-port", std::to_string(modbus_tcp_port)});
    return sim;
}

std::vector<std::uint8_t> window_data()
{
    std::vector<std::uint8_t> data(window);
    for (std::uint32_t i = 0; i < window; ++i)
        data[i] = static_cast<std::uint8_t>(i * 31 + (i >> 9));
    return data;
}

void modbus_tcp_window_64k(benchmark::State& state)
{
    simulator();
    // The protocol takes ownership of the counting link, so the raw counter pointer stays valid
    // while the protocol lives and its frames give the request count.
    auto* counter = new bench::counting_link(new comm::tcp_link(bench_host, modbus_tcp_port));
    comm::modbus protocol(nullptr, std::unique_ptr<comm::link>(counter), 1);
    const std::vector<std::uint8_t> data = window_data();
    std::vector<std::uint8_t> back(window);
    std::uint64_t moved = 0;
    for (auto _ : state) {
        protocol.write_memory(0, data.data(), window);
        protocol.read_memory(0, back.data(), window);
        // Both directions count, so each iteration adds 128 KiB.
        moved += 2ull * window;
        // A mismatch ends the loop at once, so no throughput is reported for corrupted transfers.
        if (back != data) {
            state.SkipWithError("read back differs from what was written");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(moved));
    const double kilobytes = static_cast<double>(moved) / 1024.0;
    // The guard keeps the division defined when no iteration ran.
    state.counters["requests_per_KiB"] = kilobytes > 0 ? static_cast<double>(counter->frames) / kilobytes : 0;
    // Each request carries at most chunk bytes, so this is the fewest requests per KiB possible.
    state.counters["min_requests_per_KiB"] = 1024.0 / chunk;
}

// libmodbus moving the same window in requests of the same size, the register addresses
// being byte addresses; its registers are host-order words of two memory bytes.
void libmodbus_tcp_window_64k(benchmark::State& state)
{
    simulator();
    modbus_t* ctx = modbus_new_tcp(bench_host, modbus_tcp_port);
    if (ctx == nullptr || modbus_set_slave(ctx, 1) != 0 || modbus_connect(ctx) != 0) {
        state.SkipWithError("libmodbus could not connect");
        // Freeing here releases a context that was created but could not connect.
        if (ctx)
            modbus_free(ctx);
        return;
    }
    const std::vector<std::uint8_t> data = window_data();
    std::vector<std::uint16_t> words(window / 2), back(window / 2);
    for (std::uint32_t i = 0; i < window / 2; ++i)
        words[i] = static_cast<std::uint16_t>(data[2 * i] << 8 | data[2 * i + 1]);
    std::uint64_t moved = 0;
    std::uint64_t requests = 0;
    for (auto _ : state) {
        bool ok = true;
        // The offset is in bytes and is used directly as the register address, while the word
        // index is half of it; a failed request stops the remaining chunks.
        for (std::uint32_t at = 0; at < window && ok; at += chunk) {
            // A window that is not a whole number of chunks gets a shorter last request.
            const int n = static_cast<int>(std::min(chunk, window - at) / 2);
            ok = modbus_write_registers(ctx, static_cast<int>(at), n, &words[at / 2]) == n;
            ++requests;
        }
        for (std::uint32_t at = 0; at < window && ok; at += chunk) {
            const int n = static_cast<int>(std::min(chunk, window - at) / 2);
            ok = modbus_read_registers(ctx, static_cast<int>(at), n, &back[at / 2]) == n;
            ++requests;
        }
        moved += 2ull * window;
        if (!ok || back != words) {
            // After a failed call, errno holds libmodbus's error code.
            state.SkipWithError(ok ? "read back differs from what was written" : modbus_strerror(errno));
            break;
        }
    }
    modbus_close(ctx);
    modbus_free(ctx);
    state.SetBytesProcessed(static_cast<std::int64_t>(moved));
    const double kilobytes = static_cast<double>(moved) / 1024.0;
    state.counters["requests_per_KiB"] = kilobytes > 0 ? static_cast<double>(requests) / kilobytes : 0;
    state.counters["min_requests_per_KiB"] = 1024.0 / chunk;
}

} // namespace

// Real time is used because most of the time is spent waiting on the socket, not on the CPU.
BENCHMARK(modbus_tcp_window_64k)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(libmodbus_tcp_window_64k)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
