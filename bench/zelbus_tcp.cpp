// zelbus over TCP to the simulator on loopback: 64 KB written and read back below 0x20000 and
// again above it, where the protocol paces its writes. Beside it a raw client sends the very
// frames the protocol sent, with the same pauses, on a plain socket: the ceiling of the link
// for that traffic. After the runs the ratio of the two rates is printed with its goal.
#include "bench_zsim.h"

#include "comm/protocol_factory.h"
#include "comm/tcp_link.h"
#include "comm/zelbus.h"
#include "comm/zelbus_frame.h"

#include "median_reporter.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

const char* const bench_host = "127.0.0.200";
constexpr std::uint32_t payload = 64 * 1024;
// One region the protocol writes at full speed, one above 0x20000 where it waits a
// millisecond more before each chunk.
constexpr std::uint32_t regions[] = {0x1000, 0x21000};
constexpr std::uint32_t paced_base = 0x20000;
constexpr std::uint32_t chunk = 200;

bench::simulator_process& simulator()
{
    static bench::simulator_process sim(bench_host, {"--port", std::to_string(zelbus_tcp_port)});
    return sim;
}

std::vector<std::uint8_t> data_for(std::uint32_t base)
{
    std::vector<std::uint8_t> data(payload);
    for (std::uint32_t i = 0; i < payload; ++i)
        data[i] = static_cast<std::uint8_t>(i * 31 + (i >> 9) + base);
    return data;
}

// Moves every region through the protocol; false when a read differs from the write.
bool protocol_pass(comm::zelbus& protocol, bench::counting_link& counter,
                   std::vector<std::pair<std::vector<std::uint8_t>, bool>>* frames = nullptr)
{
    for (std::uint32_t base : regions) {
        const std::vector<std::uint8_t> data = data_for(base);
        std::vector<std::uint8_t> back(payload);
        const std::size_t before = counter.kept.size();
        counter.keep = frames != nullptr;
        protocol.write_memory(base, data.data(), payload);
        const std::size_t written = counter.kept.size();
        protocol.read_memory(base, back.data(), payload);
        counter.keep = false;
        if (frames) {
            for (std::size_t i = before; i < counter.kept.size(); ++i)
                frames->emplace_back(counter.kept[i], i < written && base > paced_base);
            counter.kept.clear();
        }
        if (back != data)
            return false;
    }
    return true;
}

void zelbus_tcp_protocol(benchmark::State& state)
{
    simulator();
    auto* counter = new bench::counting_link(new comm::tcp_link(bench_host, zelbus_tcp_port));
    comm::zelbus protocol(nullptr, counter, 1);
    std::uint64_t moved = 0;
    for (auto _ : state) {
        if (!protocol_pass(protocol, *counter)) {
            state.SkipWithError("read back differs from what was written");
            break;
        }
        moved += 2ull * payload * std::size(regions);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(moved));
    const double kilobytes = static_cast<double>(moved) / 1024.0;
    state.counters["commands_per_KiB"] = kilobytes > 0 ? static_cast<double>(counter->frames) / kilobytes : 0;
    state.counters["min_commands_per_KiB"] = 1024.0 / chunk;
}

// Reads exactly n bytes through a buffer, so that a frame read a few bytes at a time costs
// one system call, as it does through the link; false on an error or the end of the stream.
class socket_reader {
public:
    explicit socket_reader(int fd) : fd_(fd) {}
    bool read_exact(std::uint8_t* p, std::uint32_t n)
    {
        while (n > 0) {
            if (at_ == end_) {
                const ssize_t got = ::recv(fd_, buffer_, sizeof buffer_, 0);
                if (got <= 0)
                    return false;
                at_ = 0;
                end_ = static_cast<std::size_t>(got);
            }
            const std::size_t take = std::min<std::size_t>(n, end_ - at_);
            std::memcpy(p, buffer_ + at_, take);
            at_ += take;
            p += take;
            n -= static_cast<std::uint32_t>(take);
        }
        return true;
    }

private:
    int fd_;
    std::uint8_t buffer_[4096];
    std::size_t at_ = 0, end_ = 0;
};

void zelbus_tcp_raw_client(benchmark::State& state)
{
    simulator();
    // The frames of one protocol pass, each with whether the protocol paced it.
    std::vector<std::pair<std::vector<std::uint8_t>, bool>> frames;
    {
        auto* counter = new bench::counting_link(new comm::tcp_link(bench_host, zelbus_tcp_port));
        comm::zelbus protocol(nullptr, counter, 1);
        if (!protocol_pass(protocol, *counter, &frames)) {
            state.SkipWithError("the protocol pass failed");
            return;
        }
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(zelbus_tcp_port);
    ::inet_pton(AF_INET, bench_host, &address.sin_addr);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        state.SkipWithError("no connection");
        if (fd >= 0)
            ::close(fd);
        return;
    }
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    socket_reader reader(fd);
    std::uint8_t reply[comm::zelbus_buffer_size];
    std::uint64_t moved = 0;
    for (auto _ : state) {
        bool ok = true;
        for (const auto& [frame, paced] : frames) {
            // The pauses the protocol makes: one before every command, one more before a
            // write chunk above 0x20000.
            if (paced)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ok = ::send(fd, frame.data(), frame.size(), 0) == static_cast<ssize_t>(frame.size());
            std::uint8_t from = 0;
            std::uint32_t size = 0;
            ok = ok && comm::zelbus_tcp_read_frame([&reader](std::uint8_t* p, std::uint32_t n) { return reader.read_exact(p, n); },
                                                   comm::zelbus_tcp_reply_limit, 1, from, reply, size) == 0;
            if (!ok)
                break;
        }
        if (!ok) {
            state.SkipWithError("the simulator did not answer a frame");
            break;
        }
        moved += 2ull * payload * std::size(regions);
    }
    ::close(fd);
    state.SetBytesProcessed(static_cast<std::int64_t>(moved));
}

// Wall time: the protocol mostly waits (on the device and on its own pacing sleeps).
BENCHMARK(zelbus_tcp_protocol)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(zelbus_tcp_raw_client)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)->Repetitions(3)->ReportAggregatesOnly(true);


} // namespace

int main(int argc, char** argv)
{
    median_reporter reporter;
    if (!run_benchmarks(argc, argv, reporter))
        return 1;
    const double ours = reporter.median["zelbus_tcp_protocol"];
    const double raw = reporter.median["zelbus_tcp_raw_client"];
    const double moved_kib = 2.0 * payload * std::size(regions) / 1024.0;
    if (ours > 0 && raw > 0)
        std::printf("zelbus TCP: %.0f KiB/s, the raw client with the same frames and pauses %.0f KiB/s: "
                    "%.0f%% of the link ceiling (writes above 0x20000 included)\n",
                    moved_kib / (ours / 1000.0), moved_kib / (raw / 1000.0), 100.0 * raw / ours);
    else
        std::printf("zelbus TCP: not measured\n");
    return 0;
}
