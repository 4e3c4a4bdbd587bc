// zelbus over a serial line at 38400 baud to the simulator on a socat pty pair: 16 KB written
// and read back below 0x20000 and again above it, where the protocol paces its writes. The
// ceiling is what the line rate allows for the bytes that crossed it (frames with their
// doubled 0x10 bytes, each way; ten bits a byte). A pty passes bytes as fast as they come,
// so the measured time is the protocol's own share; on a real line the transfer takes the
// line time and that share, which the printed rate assumes.
#include "bench_zsim.h"

#include "comm/serial_link.h"
#include "comm/zelbus.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t baud = 38400;
constexpr std::uint32_t payload = 16 * 1024;
constexpr std::uint32_t regions[] = {0x1000, 0x21000};

struct serial_result {
    double seconds = 0;      // measured over the pty
    std::uint64_t wire = 0;  // bytes over the line, both ways
};
serial_result measured;

void zelbus_serial_38400(benchmark::State& state)
{
    static bench::pty_pair pty;
    static bench::simulator_process sim("127.0.0.202", {"--no-tcp", "--serial", pty.device_end});
    auto* counter = new bench::counting_link(new comm::serial_link(pty.host_end, baud, 0, 0));
    comm::zelbus protocol(nullptr, counter, 1);
    std::vector<std::uint8_t> data(payload), back(payload);
    for (std::uint32_t i = 0; i < payload; ++i)
        data[i] = static_cast<std::uint8_t>(i * 31 + (i >> 9));
    std::uint64_t moved = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (std::uint32_t base : regions) {
            protocol.write_memory(base, data.data(), payload);
            protocol.read_memory(base, back.data(), payload);
            if (back != data) {
                state.SkipWithError("read back differs from what was written");
                return;
            }
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        moved += 2ull * payload * std::size(regions);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(moved));
    measured.seconds = seconds;
    measured.wire = counter->bytes_out + counter->bytes_in;
    const double line_seconds = static_cast<double>(measured.wire) * 10.0 / baud;
    state.counters["line_s"] = line_seconds;
}

BENCHMARK(zelbus_serial_38400)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (measured.seconds <= 0 || measured.wire == 0) {
        std::printf("zelbus serial 38400 baud: not measured\n");
        return 0;
    }
    const double line_seconds = static_cast<double>(measured.wire) * 10.0 / baud;
    const double share = line_seconds / (line_seconds + measured.seconds);
    std::printf("zelbus serial 38400 baud: %.1f s on the line for the frames sent, %.2f s of the protocol's "
                "own beside it: %.0f%% of what the line rate allows (writes above 0x20000 included), "
                "goal >= 90%%: %s\n",
                line_seconds, measured.seconds, 100.0 * share, share >= 0.9 ? "met" : "NOT MET");
    return 0;
}
