/*
 * Serves zelbus over TCP and over a serial pty, runs the text control port, and provides the
 * socket, serial-line and read helpers that the transports share. Every listener and line runs on
 * its own detached thread, and each accepted connection gets another. Each request goes through
 * respond. Under the simulator lock it finds the device, records the request, takes the planned
 * fault for its command and builds the answer. Framing and fault shaping happen after the lock is
 * released.
 */
#include "transports.h"

#include "zelbus_service.h"

#include "comm/zelbus_frame.h"
#include "platform/fd_io.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdexcept>
#include <sys/socket.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace zsim {

// Loops over short reads until n bytes arrive. It returns false on end of stream or error, and
// bytes already read are lost to the caller.
bool read_exact(int fd, std::uint8_t* p, std::uint32_t n)
{
    while (n > 0) {
        const ssize_t r = ::read(fd, p, n);
        if (r < 0 && errno == EINTR)
            continue;
        // A zero read means the peer closed the connection.
        if (r <= 0)
            return false;
        p += r;
        n -= static_cast<std::uint32_t>(r);
    }
    return true;
}

void trace(simulator& sim, const char* what, const std::uint8_t* p, std::size_t n)
{
    if (sim.verbose)
        std::fprintf(stderr, "zsim %s %s\n", what, to_hex(p, n).c_str());
}

namespace {

using bytes = std::vector<std::uint8_t>;

// Everything that goes back on the wire for one request: the reply frame as the fault
// shapes it, with whatever comes before it; empty for silence.
bytes respond(simulator& sim, bool tcp, std::uint8_t address, const std::uint8_t* req,
              std::uint32_t size)
{
    if (size == 0)
        return bytes();
    bytes reply;
    fault_kind fault = fault_kind::none;
    {
        std::lock_guard<std::mutex> lock(sim.lock());
        // Lookup, counting, fault selection and answering share one lock hold, so concurrent
        // transports see the counts and fault plan in step.
        device* d = sim.find(address);
        // Another device's request on a shared line is none of ours.
        if (d == nullptr)
            return bytes();
        // The request is recorded before any fault, so refused and silenced requests still count.
        sim.note_request(req, size);
        fault = sim.faults().take(req[0]);
        reply = fault == fault_kind::refuse ? zelbus_refusal(req[0]) : zelbus_answer(*d, req, size);
    }
    // Tracing happens outside the lock, so printing never holds up other transports.
    trace(sim, "request", req, size);
    if (reply.empty() || fault == fault_kind::silence)
        return bytes();
    apply_content_fault(fault, reply);

    std::uint8_t frame[comm::zelbus_buffer_size];
    std::uint32_t n = 0;
    if (tcp) {
        // address + 1 is stored in a byte, so a device at 255 answers as 0.
        const std::uint8_t to = fault == fault_kind::other_address ? address + 1 : address;
        n = comm::zelbus_tcp_encode(to, reply.data(), static_cast<std::uint32_t>(reply.size()), frame,
                                    sizeof frame);
    } else {
        n = comm::zelbus_serial_encode(-1, reply.data(), static_cast<std::uint32_t>(reply.size()),
                                       frame, sizeof frame);
        // bad_sum corrupts the byte three from the end and bad_crc the last byte; XOR with 0xFF
        // always changes the byte.
        if (n >= 3 && fault == fault_kind::bad_sum)
            frame[n - 3] ^= 0xFF;
        if (n >= 3 && fault == fault_kind::bad_crc)
            frame[n - 1] ^= 0xFF;
    }
    // A frame that could not be encoded sends nothing.
    if (n == 0)
        return bytes();
    bytes out;
    switch (fault) {
    // The request is re-encoded with its own address and sent before the reply, as a line that
    // echoes the host would.
    case fault_kind::echo: {
        std::uint8_t echo[comm::zelbus_buffer_size];
        const std::uint32_t e = tcp ? comm::zelbus_tcp_encode(address, req, size, echo, sizeof echo)
                                    : comm::zelbus_serial_encode(address, req, size, echo, sizeof echo);
        out.assign(echo, echo + e);
        break;
    }
    case fault_kind::noise:
        // Stray bytes, with a DLE that starts no frame; no 'Z' that could start a TCP magic.
        out = tcp ? bytes {0x00, 0x55, 0xAA, 0xFF} : bytes {0x00, 0x55, 0x10, 0x05, 0xAA, 0xFF};
        break;
    case fault_kind::flood:
        // Flood sends only filler, 64 bytes past the serial read limit, and no reply.
        return bytes(comm::zelbus_serial_read_limit + 64, 0x55);
    case fault_kind::partial:
        // Only the first half of the frame goes out: an 11-byte frame becomes 5 bytes.
        n /= 2;
        break;
    default:
        break;
    }
    out.insert(out.end(), frame, frame + n);
    trace(sim, "reply", out.data(), out.size());
    return out;
}

void serve_tcp_connection(simulator& sim, int fd)
{
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // The frame reader pulls its bytes through read_exact.
    auto read = [fd](std::uint8_t* p, std::uint32_t n) { return read_exact(fd, p, n); };
    std::uint8_t content[comm::zelbus_buffer_size];
    for (;;) {
        std::uint8_t address = 0;
        std::uint32_t size = 0;
        const std::uint32_t result = comm::zelbus_tcp_read_frame(
            read, comm::zelbus_buffer_size + 1, -1, address, content, size);
        // Result 2 ends the connection. Any other nonzero result drops that frame and keeps
        // reading the stream.
        if (result == 2)
            break;
        if (result != 0)
            continue;
        const bytes out = respond(sim, true, address, content, size);
        if (!out.empty() && !platform::write_all(fd, out.data(), out.size()))
            break;
    }
    ::close(fd);
}

void serve_serial(simulator& sim, int fd)
{
    comm::zelbus_serial_parser parser;
    std::uint8_t buffer[256];
    for (;;) {
        const ssize_t r = read_serial_line(fd, buffer, sizeof buffer);
        if (r == 0)
            continue;
        for (ssize_t i = 0; i < r; ++i) {
            // Bytes are fed one at a time, so a frame split over reads, or several frames in one
            // read, are all found.
            if (parser.feed(buffer[i]) != comm::zelbus_serial_parser::result::frame)
                continue;
            // A damaged request is ignored: the host's try times out and it sends again.
            if (!parser.sum_ok() || !parser.crc_ok() || parser.size() < 2)
                continue;
            // The first content byte is the device address and the rest is the request.
            const bytes out = respond(sim, false, parser.content()[0], parser.content() + 1,
                                      parser.size() - 1);
            if (!out.empty())
                platform::write_all(fd, out.data(), out.size());
        }
    }
}

} // namespace

void accept_loop(int listener, std::function<void(int)> serve)
{
    for (;;) {
        const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            // Interrupted or aborted accepts are retried; any other error ends this thread and
            // leaves the listener open.
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        // Each connection runs on its own detached thread with its own copy of serve.
        std::thread(serve, fd).detach();
    }
}

int listen_on(const std::string& host, std::uint16_t port)
{
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found); rc != 0)
        throw std::runtime_error(host + ": " + ::gai_strerror(rc));
    int fd = -1;
    std::string reason;
    // Candidate addresses are tried in order until one socket binds and listens; reason keeps the
    // latest failure.
    for (addrinfo* a = found; a != nullptr && fd < 0; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0)
            continue;
        const int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (::bind(fd, a->ai_addr, a->ai_addrlen) != 0 || ::listen(fd, 16) != 0) {
            reason = std::strerror(errno);
            ::close(fd);
            fd = -1;
        }
    }
    ::freeaddrinfo(found);
    if (fd < 0)
        throw std::runtime_error(host + ":" + service + ": " + reason);
    return fd;
}

void start_zelbus_tcp(simulator& sim, int listener)
{
    std::thread(accept_loop, listener, [&sim](int fd) { serve_tcp_connection(sim, fd); }).detach();
}

// Interruption, end of file and errors all come back as 0, the latter two after a 5 ms sleep, so
// callers simply loop.
ssize_t read_serial_line(int fd, std::uint8_t* buffer, std::size_t size)
{
    const ssize_t r = ::read(fd, buffer, size);
    if (r < 0 && errno == EINTR)
        return 0;
    if (r <= 0) {
        // The other end of the pty is gone for the moment; wait for it to come back.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return 0;
    }
    return r;
}

int open_serial_line(const std::string& path)
{
    // O_NOCTTY keeps the line from becoming this process's controlling terminal.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error(path + ": " + std::strerror(errno));
    termios tio {};
    if (::tcgetattr(fd, &tio) == 0) {
        ::cfmakeraw(&tio);
        // In raw mode with VMIN 1 and VTIME 0, a read blocks until at least one byte arrives. If
        // tcgetattr fails, the line keeps its settings.
        tio.c_cc[VMIN] = 1;
        tio.c_cc[VTIME] = 0;
        ::tcsetattr(fd, TCSANOW, &tio);
    }
    return fd;
}

void start_zelbus_serial(simulator& sim, const std::string& path)
{
    const int fd = open_serial_line(path);
    std::thread(serve_serial, std::ref(sim), fd).detach();
}

void start_control(simulator& sim, int listener)
{
    std::thread(accept_loop, listener, [&sim](int fd) {
        device* selected = nullptr;
        {
            std::lock_guard<std::mutex> lock(sim.lock());
            // Each control connection starts with the device at the lowest address, read under the
            // lock.
            selected = sim.first();
        }
        std::string line;
        char c = 0;
        for (;;) {
            // The line is read one byte at a time. Carriage returns are dropped, so both CRLF and
            // LF end a command, and each command gets one newline-terminated answer.
            const ssize_t r = ::read(fd, &c, 1);
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                break;
            if (c == '\r')
                continue;
            if (c != '\n') {
                line += c;
                continue;
            }
            const std::string answer = control_command(sim, selected, line) + "\n";
            line.clear();
            if (!platform::write_all(fd, reinterpret_cast<const std::uint8_t*>(answer.data()), answer.size()))
                break;
        }
        ::close(fd);
    }).detach();
}

} // namespace zsim
