/*
 * Starts and stops the child processes the device tests talk to: socat for a pair of linked ptys
 * and zsim for the simulator, both through spawn with stderr sent to /dev/null. zsim_process tries
 * loopback hosts derived from a hash of the running test's name until a child prints "zsim ready"
 * and accepts a TCP connection on the control port; control and count then exchange single lines
 * over that connection. recording_hook logs progress calls as text, and connect_zelbus builds a
 * zelbus over TCP or over the pty's host end. pattern and hex give repeatable bytes and readable
 * dumps for assertions.
 */
#include "support/zsim_support.h"

#include "support/build_paths.h"

#include "comm/serial_link.h"
#include "comm/tcp_link.h"
#include "comm/zelbus.h"
#include "zelta7/unit.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <algorithm>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <random>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace test {

namespace {

using namespace std::chrono_literals;

// Returns the child's pid, or -1 when posix_spawnp fails. The child's stdout goes to stdout_fd
// when that is not negative and to /dev/null otherwise.
int spawn(const std::vector<std::string>& args, int stdout_fd)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdout_fd >= 0)
        posix_spawn_file_actions_adddup2(&actions, stdout_fd, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// SIGTERM, then a blocking waitpid so no zombie is left; pid becomes -1, so a later call on the
// same variable, as from a destructor after end, does nothing.
void stop(int& pid)
{
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    pid = -1;
}

bool exists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// A number of this test's own, so that tests running side by side take different hosts.
unsigned test_number()
{
    // Outside a running test there is no test info, and the fixed name "none" is hashed instead.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "none";
    // The parameter text is appended, so each instance of a parameterised test gets its own
    // number.
    if (const char* p = info ? info->value_param() : nullptr)
        name += p;
    return static_cast<unsigned>(std::hash<std::string>()(name));
}

} // namespace

// socat makes its symlinks some time after spawn returns, so both paths are polled every 5 ms for
// up to 5 s before the pair counts as ready.
pty_pair::pty_pair()
{
    a_ = (dir_.path() / "device").string();
    b_ = (dir_.path() / "host").string();
    pid_ = spawn({"socat", "-d", "-d", "pty,raw,echo=0,link=" + a_, "pty,raw,echo=0,link=" + b_}, -1);
    if (pid_ < 0)
        throw std::runtime_error("socat could not be started");
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (!(exists(a_) && exists(b_))) {
        if (std::chrono::steady_clock::now() > until)
            throw std::runtime_error("socat made no ptys");
        std::this_thread::sleep_for(5ms);
    }
}

pty_pair::~pty_pair()
{
    stop(pid_);
}

constexpr std::uint16_t zsim_process::zelbus_port;
constexpr std::uint16_t zsim_process::control_port;

zsim_process::zsim_process(const std::vector<std::string>& extra, const std::string& serial)
{
    const unsigned base = test_number();
    for (unsigned i = 0; i < 40; ++i) {
        const std::string host = "127.0.0." + std::to_string(2 + (base + i * 7) % 250);
        if (start(host, extra, serial))
            return;
    }
    throw std::runtime_error("zsim could not be started");
}

bool zsim_process::start(const std::string& host, const std::vector<std::string>& extra,
                         const std::string& serial)
{
    // O_CLOEXEC keeps both pipe ends out of the child except through the dup2 onto fd 1. Closing
    // the parent's write end right after the spawn lets read see end of file as soon as the child
    // exits.
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return false;
    std::vector<std::string> args = {zsim_path(), "--host", host, "--port", std::to_string(zelbus_port),
                                     "--control-port", std::to_string(control_port)};
    if (!serial.empty()) {
        args.push_back("--serial");
        args.push_back(serial);
    }
    args.insert(args.end(), extra.begin(), extra.end());
    pid_ = spawn(args, out[1]);
    ::close(out[1]);
    std::string text;
    char c = 0;
    pollfd p {out[0], POLLIN, 0};
    // Bytes are read one at a time up to the first newline, so nothing after the ready line is
    // consumed. The loop ends on a 5 s silence, end of file or an error; a failed spawn gives end
    // of file at once.
    while (text.find('\n') == std::string::npos && ::poll(&p, 1, 5000) > 0 && ::read(out[0], &c, 1) == 1)
        text += c;
    ::close(out[0]);
    // Any other first line, such as nothing at all from a child that could not bind the host,
    // kills the child and lets the constructor try the next host.
    if (text != "zsim ready\n") {
        stop(pid_);
        return false;
    }
    host_ = host;
    control_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(control_port);
    ::inet_pton(AF_INET, host.c_str(), &addr.sin_addr);
    if (::connect(control_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(control_fd_);
        control_fd_ = -1;
        stop(pid_);
        return false;
    }
    return true;
}

zsim_process::~zsim_process()
{
    if (control_fd_ >= 0)
        ::close(control_fd_);
    stop(pid_);
}

// Unlike the destructor, the caller picks the signal and gets the wait status. The pid is reset,
// so the destructor's stop does nothing afterwards.
int zsim_process::end(int signal)
{
    if (control_fd_ >= 0)
        ::close(control_fd_);
    control_fd_ = -1;
    int status = 0;
    if (pid_ > 0) {
        ::kill(pid_, signal);
        ::waitpid(pid_, &status, 0);
    }
    pid_ = -1;
    return status;
}

// The answer is read up to its newline. For example, "ok 17" gives "17" and a bare "ok" gives an
// empty string. Any answer not starting with "ok" records a non-fatal test failure and returns an
// empty string.
std::string zsim_process::control(const std::string& line)
{
    const std::string out = line + "\n";
    if (::write(control_fd_, out.data(), out.size()) != static_cast<ssize_t>(out.size()))
        ADD_FAILURE() << "control write failed";
    std::string answer;
    char c = 0;
    while (::read(control_fd_, &c, 1) == 1 && c != '\n')
        answer += c;
    if (answer.compare(0, 2, "ok") != 0) {
        ADD_FAILURE() << "zsim control '" << line << "': " << answer;
        return std::string();
    }
    return answer.size() > 3 ? answer.substr(3) : std::string();
}

unsigned long zsim_process::count(int command)
{
    const std::string answer = control(command < 0 ? "count" : "count " + std::to_string(command));
    // An empty answer from a failed control call parses as 0.
    return std::strtoul(answer.c_str(), nullptr, 10);
}

// The counter rises before the checks, so the first call is step 1 and a setting of 0 never fires.
// With stop_at_step 3, the calls return false, false, true and then false again. The interrupt
// check comes first and fires only on its own step.
bool recording_hook::step()
{
    ++steps;
    calls.push_back("step");
    if (steps == interrupt_at_step)
        THROW_LOGGED(unit::interrupt_exception(tr_utf8("progress_dlg", "Iterrupt operation")));
    return steps == stop_at_step;
}

void recording_hook::set_title(const std::string& text) { calls.push_back("title " + text); }
void recording_hook::set_phase_range(int count) { calls.push_back("phases " + std::to_string(count)); }
void recording_hook::set_phase_text(const std::string& text) { calls.push_back("phase " + text); }
void recording_hook::next_phase() { calls.push_back("next phase"); }
void recording_hook::set_stage_range(int count) { calls.push_back("stages " + std::to_string(count)); }
void recording_hook::set_stage_text(const std::string& text) { calls.push_back("stage " + text); }

// Unlike step, this throws on every call from interrupt_at_stage onward, not just on one.
void recording_hook::next_stage()
{
    ++stages;
    calls.push_back("next stage");
    if (interrupt_at_stage > 0 && stages >= interrupt_at_stage)
        THROW_LOGGED(unit::interrupt_exception(tr_utf8("progress_dlg", "Iterrupt operation")));
}

// Always answers yes.
bool recording_hook::ask(const std::string& text, const std::string& title)
{
    calls.push_back("ask " + title + ": " + text);
    return true;
}

// This is a plain prefix test, so "phase" also picks up the "phases N" lines.
std::vector<std::string> recording_hook::matching(const std::string& prefix) const
{
    std::vector<std::string> out;
    for (const auto& c : calls)
        if (c.compare(0, prefix.size(), prefix) == 0)
            out.push_back(c);
    return out;
}

// pty is read only for the serial wire and must then be non-null.
std::unique_ptr<comm::zelbus> connect_zelbus(wire w, zsim_process& sim, const pty_pair* pty,
                                             std::uint8_t address, std::chrono::milliseconds patience)
{
    comm::link* l = nullptr;
    if (w == wire::tcp) {
        l = new comm::tcp_link(sim.host(), zsim_process::zelbus_port, patience);
    } else {
        auto* s = new comm::serial_link(pty->host_end(), 38400, 0, 0);
        const auto ms = static_cast<std::uint32_t>(patience.count());
        comm::serial_timeouts old;
        comm::serial_timeouts quick;
        // The serial time-outs scale with patience. For example, 400 ms gives a 100 ms read
        // interval and a 300 ms total constant, and 100 ms gives 25 ms and 75 ms.
        quick.read_interval = std::min<std::uint32_t>(100, ms / 4);
        quick.read_total_multiplier = 1;
        quick.read_total_constant = ms * 3 / 4;
        quick.write_total_constant = 200;
        s->set_timeouts(old, quick);
        l = s;
    }
    auto p = std::make_unique<comm::zelbus>(nullptr, l, address);
    p->wait_divisor = 100;
    return p;
}

std::vector<std::uint8_t> pattern(std::size_t n, unsigned seed)
{
    // A fixed seed gives the same mt19937 sequence on every run; each byte keeps the low eight
    // bits of one output.
    std::mt19937 gen(seed);
    std::vector<std::uint8_t> b(n);
    for (auto& x : b)
        x = std::uint8_t(gen());
    return b;
}

std::string hex(const std::uint8_t* p, std::size_t n)
{
    std::string s;
    char buf[4];
    for (std::size_t i = 0; i < n; ++i) {
        // buf holds " xx" and its terminator; only the first byte has no leading space, so {0xc4,
        // 0x01} gives "c4 01".
        std::snprintf(buf, sizeof buf, i ? " %02x" : "%02x", p[i]);
        s += buf;
    }
    return s;
}

std::string hex(const std::vector<std::uint8_t>& v) { return hex(v.data(), v.size()); }

} // namespace test
