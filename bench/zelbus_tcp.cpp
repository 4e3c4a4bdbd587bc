// zelbus over TCP to the simulator on loopback: 400 KB written and read back per iteration.
// Reports the bytes moved per second and the commands per kilobyte, beside the least the
// 200-byte memory chunks allow.
#include "comm/tcp_link.h"
#include "comm/zelbus.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

const char* const bench_host = "127.0.0.200";
constexpr std::uint16_t zelbus_port = 23847;
constexpr std::uint32_t payload = 400 * 1024;
constexpr std::uint32_t chunk = 200;

// The simulator for the whole run; stopped at exit.
class simulator_process {
public:
    simulator_process()
    {
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        const std::string port = std::to_string(zelbus_port);
        std::vector<char*> argv = {const_cast<char*>(ZSIM_PATH), const_cast<char*>("--host"),
                                   const_cast<char*>(bench_host), const_cast<char*>("--port"),
                                   const_cast<char*>(port.c_str()), nullptr};
        if (::posix_spawn(&pid_, ZSIM_PATH, &actions, nullptr, argv.data(), environ) != 0)
            throw std::runtime_error("zsim could not be started");
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        std::string line;
        char c = 0;
        pollfd p {out[0], POLLIN, 0};
        while (line.find('\n') == std::string::npos && ::poll(&p, 1, 5000) > 0 && ::read(out[0], &c, 1) == 1)
            line += c;
        ::close(out[0]);
        if (line != "zsim ready\n")
            throw std::runtime_error("zsim did not come up on " + std::string(bench_host));
    }
    ~simulator_process()
    {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }

private:
    pid_t pid_ = -1;
};

// Counts the frames that go out, i.e. the commands with all their tries.
class counting_link : public comm::link {
public:
    explicit counting_link(comm::link* inner) : comm::link(inner->network()), inner_(inner) {}
    void reset() override { inner_->reset(); }
    bool write(const std::uint8_t* bytes, std::uint32_t count) override
    {
        ++frames;
        return inner_->write(bytes, count);
    }
    bool read(std::uint8_t* destination, std::uint32_t count, std::uint32_t& received) override
    {
        return inner_->read(destination, count, received);
    }
    std::uint64_t frames = 0;

private:
    std::unique_ptr<comm::link> inner_;
};

void zelbus_tcp_write_read_400k(benchmark::State& state)
{
    static simulator_process sim;
    auto* counter = new counting_link(new comm::tcp_link(bench_host, zelbus_port));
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
