// Test support: the simulator process, a socat pty pair, the control channel, and a
// recording progress hook.
#pragma once

#include "comm/process_hook.h"
#include "comm/protocol_factory.h"
#include "support/temp_dir.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace comm {
class link;
class zelbus;
} // namespace comm

namespace test {

// A pair of connected ptys made by socat; stopped and removed with the object.
class pty_pair {
public:
    pty_pair();
    ~pty_pair();
    const std::string& device_end() const { return a_; }
    const std::string& host_end() const { return b_; }

private:
    temp_dir dir_ {"zcfg7-pty"};
    std::string a_, b_;
    int pid_ = -1;
};

// One zsim process. The TCP host is 127.0.0.N with an N of this test's own (another one
// when that address is taken); the control channel listens on the same host.
class zsim_process {
public:
    static constexpr std::uint16_t zelbus_port = zelbus_tcp_port;
    static constexpr std::uint16_t control_port = 23848;

    // extra: further command-line options; serial: a pty path for the serial line, or empty.
    explicit zsim_process(const std::vector<std::string>& extra = {}, const std::string& serial = "");
    ~zsim_process();

    const std::string& host() const { return host_; }
    // Sends one control line and returns the answer without its "ok " (fails the test on
    // an "error" answer).
    std::string control(const std::string& line);
    unsigned long count(int command = -1);

    int pid() const { return pid_; }
    // Sends the signal, waits for the process to end and returns its wait status.
    int end(int signal);

private:
    bool start(const std::string& host, const std::vector<std::string>& extra,
               const std::string& serial);
    std::string host_;
    int pid_ = -1;
    int control_fd_ = -1;
};

// Records every hook call as a line of text; can ask to stop or throw the interrupt at a
// chosen step.
class recording_hook : public process_hook {
public:
    bool step() override;
    void set_title(const std::string& text) override;
    void set_phase_range(int count) override;
    void set_phase_text(const std::string& text) override;
    void next_phase() override;
    void set_stage_range(int count) override;
    void set_stage_text(const std::string& text) override;
    void next_stage() override;
    bool ask(const std::string& text, const std::string& title) override;

    std::vector<std::string> calls;
    int steps = 0;
    // The step with this number throws unit::interrupt_exception (0: never).
    int interrupt_at_step = 0;
    // The step with this number returns true (0: never).
    int stop_at_step = 0;
    // From this many next_stage calls on, every next_stage throws the interrupt (0: never).
    int interrupt_at_stage = 0;
    int stages = 0;

    std::vector<std::string> matching(const std::string& prefix) const;
};

// The link kinds the device tests run over.
enum class wire { tcp, serial };
inline void PrintTo(wire w, std::ostream* os) { *os << (w == wire::tcp ? "tcp" : "serial"); }

// How long a try waits for a reply that is due: short enough that ten silent tries stay
// cheap, long enough that a busy machine does not miss a reply.
constexpr std::chrono::milliseconds reply_patience {400};
// For a device that is meant to stay silent (or to cut its reply): every try fails anyway,
// so a late reply changes nothing but the test's time.
constexpr std::chrono::milliseconds silence_patience {100};

// A zelbus protocol on a fresh link to the simulator, with short test time-outs: patience
// is the TCP deadline, and the serial read ends that soon after its start.
std::unique_ptr<comm::zelbus> connect_zelbus(wire w, zsim_process& sim, const pty_pair* pty,
                                             std::uint8_t address = 1,
                                             std::chrono::milliseconds patience = reply_patience);

// n bytes of a fixed pseudo-random sequence for seed: the same bytes on every run.
std::vector<std::uint8_t> pattern(std::size_t n, unsigned seed);

// Hexadecimal text of bytes ("c4 01 ...").
std::string hex(const std::uint8_t* p, std::size_t n);
std::string hex(const std::vector<std::uint8_t>& v);

} // namespace test
