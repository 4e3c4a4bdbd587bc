// The whole installation written into the simulated processor over zelbus TCP: the processor's
// write of the most complete configuration (every part, its reads of the device header and
// tables included), beside a raw memory write of the very bytes that write sends, address by
// address, through the same protocol. Both report their commands per KiB written; after the
// runs the time ratio of the two is printed.
#include "bench_zsim.h"

#include "comm/protocol_factory.h"
#include "comm/tcp_link.h"
#include "comm/zelbus.h"
#include "platform/registry_store.h"
#include "zelta7/zelta7.h"

#include "support/full_config.h"
#include "support/temp_dir.h"

#include "median_reporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// The simulator is started on this loopback address, and every link in this file connects to it on
// the zelbus TCP port.
const char* const bench_host = "127.0.0.204";

// One captured write_memory call: its start address and a copy of its bytes, so the record
// outlives the caller's buffer.
struct memory_write {
    std::uint32_t address;
    std::vector<std::uint8_t> data;
};

// zelbus that keeps what it writes.
class capturing_zelbus : public comm::zelbus {
public:
    using comm::zelbus::zelbus;
    // When capture is on, it copies the bytes first and then passes the call on unchanged, so the
    // record matches exactly what the base protocol sends.
    void write_memory(std::uint32_t address, const void* data, std::uint32_t size) override
    {
        if (capture) {
            const auto* p = static_cast<const std::uint8_t*>(data);
            writes.push_back({address, std::vector<std::uint8_t>(p, p + size)});
        }
        comm::zelbus::write_memory(address, data, size);
    }
    // Off by default; only installation() turns it on, so the timed runs build no copies.
    bool capture = false;
    std::vector<memory_write> writes;
};

test::temp_dir& folder()
{
    static test::temp_dir dir("zcfg7-bench-installation");
    return dir;
}

// The registry folder is set before the configuration is built, so registry use during the run
// goes into this run's folder.
zelta7& configuration()
{
    static const std::unique_ptr<zelta7> root = [] {
        platform::registry_store::set_folder(folder().path() / "registry");
        return test::make_full_config();
    }();
    return *root;
}

bench::simulator_process& simulator()
{
    // Started once, on first use, as a device named from the configuration's processor
    // modification and the third and fourth bytes of its packed version.
    static bench::simulator_process sim = [] {
        const std::vector<std::uint8_t> id = configuration().cpu.ver.pack();
        const std::string device = "1:" + std::to_string(configuration().cpu.ver.modif.value()) + ":"
            + std::to_string(id[2]) + ":" + std::to_string(id[3]);
        return bench::simulator_process(bench_host, {"--port", std::to_string(zelbus_tcp_port), "--device", device});
    }();
    return sim;
}

std::uint64_t bytes_of(const std::vector<memory_write>& writes)
{
    std::uint64_t n = 0;
    for (const memory_write& w : writes)
        n += w.data.size();
    return n;
}

// The memory writes of one installation write.
const std::vector<memory_write>& installation()
{
    // One real write with capture on, done once and kept. The simulator is started first so that
    // the link has something to connect to.
    static const std::vector<memory_write> writes = [] {
        simulator();
        zelta7& root = configuration();
        capturing_zelbus protocol(&root, new comm::tcp_link(bench_host, zelbus_tcp_port), 1);
        protocol.capture = true;
        root.cpu.write(protocol);
        return protocol.writes;
    }();
    return writes;
}

void set_counters(benchmark::State& state, const bench::counting_link& counter, std::uint64_t written)
{
    // commands_per_KiB spans all iterations, e.g. 300 frames over 150 KiB written gives 2. If
    // nothing was written it is 0, which avoids dividing by zero.
    state.SetBytesProcessed(static_cast<std::int64_t>(written));
    const double kilobytes = static_cast<double>(written) / 1024.0;
    state.counters["commands_per_KiB"] = kilobytes > 0 ? static_cast<double>(counter.frames) / kilobytes : 0;
}

void installation_write(benchmark::State& state)
{
    const std::uint64_t per_pass = bytes_of(installation());
    zelta7& root = configuration();
    // The counting link sits between the protocol and the TCP link, so its frame count after the
    // loop covers every command sent.
    auto* counter = new bench::counting_link(new comm::tcp_link(bench_host, zelbus_tcp_port));
    comm::zelbus protocol(&root, counter, 1);
    std::uint64_t written = 0;
    for (auto _ : state) {
        try {
            root.cpu.write(protocol);
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            break;
        }
        // Adds the captured byte count for each pass, on the assumption that every write sends the
        // same bytes as the captured one.
        written += per_pass;
    }
    set_counters(state, *counter, written);
}

void raw_memory_write(benchmark::State& state)
{
    const std::vector<memory_write>& writes = installation();
    const std::uint64_t per_pass = bytes_of(writes);
    auto* counter = new bench::counting_link(new comm::tcp_link(bench_host, zelbus_tcp_port));
    comm::zelbus protocol(&configuration(), counter, 1);
    std::uint64_t written = 0;
    for (auto _ : state) {
        try {
            // Replays the captured writes in their order, with the same addresses and sizes, but
            // without the header and table reads of the real write.
            for (const memory_write& w : writes)
                protocol.write_memory(w.address, w.data.data(), static_cast<std::uint32_t>(w.data.size()));
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            break;
        }
        written += per_pass;
    }
    set_counters(state, *counter, written);
}

// Wall time: the protocol mostly waits on the device and on its pacing.
BENCHMARK(installation_write)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)->Repetitions(3)->ReportAggregatesOnly(true);
// Three repetitions give the median that main reads from the reporter.
BENCHMARK(raw_memory_write)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)->Repetitions(3)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    median_reporter reporter;
    if (!run_benchmarks(argc, argv, reporter))
        return 1;
    // operator[] gives 0 for a benchmark that did not report a median, and the check below prints
    // that case as not measured.
    const double ours = reporter.median["installation_write"];
    const double raw = reporter.median["raw_memory_write"];
    const double kib = static_cast<double>(bytes_of(installation())) / 1024.0;
    // The rate ratio is raw/ours: a raw write of 200 ms against 400 ms prints 50% of the raw rate.
    if (ours > 0 && raw > 0)
        std::printf("installation write: %.0f KiB in %.0f ms, the raw memory write of the same bytes %.0f ms: "
                    "%.0f%% of the raw rate\n",
                    kib, ours, raw, 100.0 * raw / ours);
    else
        std::printf("installation write: not measured\n");
    return 0;
}
