// One debugger tick on the emulator: the poll and a full watch list of every kind, with a
// program image at the block limit, against zsim running as the emulator. Beside it as many
// bare stop-state transactions (B7) as the tick sends: the cost of the wire alone.
#include "bench_zsim.h"

#include "comm/datfile.h"
#include "comm/debugger/debug_session.h"
#include "comm/protocol_factory.h"
#include "comm/tcp_link.h"
#include "comm/zelbus.h"
#include "zelta7/image/program_header.h"
#include "zelta7/image/program_impl.h"
#include "zelta7/zelta7.h"

#include <benchmark/benchmark.h>

#include <boost/filesystem.hpp>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

const char* const bench_host = "127.0.0.201";
// The most blocks a program of processor 785 may have, the generated ones included.
constexpr int block_limit = 4000;

struct emulator_rig {
    boost::filesystem::path dir;
    zelta7 root;
    std::unique_ptr<bench::simulator_process> sim;

    emulator_rig()
    {
        char pattern[] = "/tmp/zcfg7-bench-emulator-XXXXXX";
        if (::mkdtemp(pattern) == nullptr)
            throw std::runtime_error("no folder for the data file");
        dir = pattern;
        while (!root.prog.empty())
            root.prog.remove(0);
        root.prog.push_back(subprogram());
        subprogram& s = root.prog.at(0);
        s.set_caption("S");
        for (int i = 0; i < block_limit - 2; ++i)
            s.add_block(OP_ADD).name = "b" + std::to_string(i);
        std::string file;
        {
            comm::datfile data(&root, comm::datfile_location {1, dir}, root.cpu.ver.pack());
            root.prog.header = std::make_shared<program_header>(root.cpu.type_code());
            root.prog.write(data);
            root.prog.header->write(data);
            root.prog.header.reset();
            file = data.file_path().string();
        }
        // Its own run marker folder: no other emulator of this user is disturbed.
        ::setenv("TMPDIR", dir.c_str(), 1);
        sim = std::make_unique<bench::simulator_process>(
            bench_host, std::vector<std::string> {"--auto", "--cpu", file, "--port", std::to_string(zelbus_tcp_port)});

        // A full watch list of every kind.
        root.debug.watches.clear();
        for (int i = 0; i < 100; ++i) {
            watch w;
            switch (i % 5) {
            case 0:
                w.str_f = "AI" + std::to_string(1 + i % 40) + ".1";
                break;
            case 1:
                w.type_s = 3000;
                w.str_f = "b" + std::to_string(i * 37);
                break;
            case 2:
                w.type_s = 1000 + i % 100;
                w.str_s = i % 16;
                break;
            case 3:
                w.type_s = 5000 + i % 40;
                w.str_f = std::to_string(1 + i);
                break;
            default:
                w.str_f = "REG" + std::to_string(1 + i % 100);
                break;
            }
            root.debug.watches.push_back(w);
        }
        root.debug.target = debug_data::target_emulator;
    }
    ~emulator_rig()
    {
        sim.reset();
        boost::system::error_code ec;
        boost::filesystem::remove_all(dir, ec);
    }
};

emulator_rig& rig()
{
    static emulator_rig r;
    return r;
}

// The transactions one tick sends, for the baseline.
std::uint64_t tick_frames = 0;

void emulator_tick(benchmark::State& state)
{
    emulator_rig& r = rig();
    bench::counting_link* counter = nullptr;
    debug_session session(r.root, [&counter](zelta7& root) {
        counter = new bench::counting_link(new comm::tcp_link(bench_host, zelbus_tcp_port));
        return std::make_unique<comm::zelbus>(&root, counter, 0);
    });
    session.start(true);
    std::uint64_t ticks = 0;
    const std::uint64_t before = counter->frames;
    for (auto _ : state) {
        const debug_session::tick_result result = session.tick();
        if (result.ended || !result.watches_read) {
            state.SkipWithError("the tick did not read the watches");
            break;
        }
        ++ticks;
    }
    if (ticks > 0)
        tick_frames = (counter->frames - before) / ticks;
    state.counters["transactions_per_tick"] = ticks > 0 ? static_cast<double>(tick_frames) : 0;
}

void bare_stop_state(benchmark::State& state)
{
    rig();
    comm::zelbus z(nullptr, new comm::tcp_link(bench_host, zelbus_tcp_port), 0);
    const std::uint64_t n = tick_frames > 0 ? tick_frames : 1;
    for (auto _ : state)
        for (std::uint64_t i = 0; i < n; ++i)
            benchmark::DoNotOptimize(z.read_stop_state());
    state.counters["transactions_per_iteration"] = static_cast<double>(n);
}

} // namespace

BENCHMARK(emulator_tick)->Unit(benchmark::kMillisecond);
BENCHMARK(bare_stop_state)->Unit(benchmark::kMillisecond);
