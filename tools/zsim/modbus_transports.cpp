// Modbus TCP and Modbus RTU on the simulator's devices.
#include "transports.h"

#include "modbus_service.h"
#include "zelbus_service.h"

#include "common/crc16.h"
#include "platform/fd_io.h"

#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace zsim {

namespace {

using bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t mbap_size = 7;
// The largest length an MBAP header may announce (unit identifier and a 253-byte PDU).
constexpr std::uint32_t max_mbap_length = 254;
constexpr std::size_t max_rtu_frame = 256;
// Silence that ends an RTU frame of a length the simulator cannot tell from its start.
constexpr int rtu_gap_ms = 20;

void append_crc(bytes& frame)
{
    const std::uint16_t crc = crc16_modbus(frame.data(), frame.size());
    frame.push_back(static_cast<std::uint8_t>(crc >> 8));
    frame.push_back(static_cast<std::uint8_t>(crc & 0xFF));
}

// Everything that goes back on the wire for one request, shaped by the fault the plan holds
// for its function; empty for no reply. mbap is the request's header over TCP (null on the
// serial line, where request_frame is the whole request for an echo).
bytes respond(simulator& sim, const std::uint8_t* mbap, std::uint8_t unit, const std::uint8_t* pdu,
              std::uint32_t size, const bytes& request_frame)
{
    const bool tcp = mbap != nullptr;
    // On a serial line address 0 reaches every device and none answers.
    const bool broadcast = !tcp && unit == 0;
    if (size == 0)
        return bytes();
    bytes reply;
    fault_kind fault = fault_kind::none;
    {
        std::lock_guard<std::mutex> lock(sim.lock());
        device* d = tcp && unit == 0 ? sim.first() : sim.find(unit);
        if (broadcast) {
            for (std::uint16_t a = 1; a < 256; ++a)
                if (device* each = sim.find(static_cast<std::uint8_t>(a)))
                    modbus_answer(*each, pdu, size);
            sim.note_request(pdu, size);
            return bytes();
        }
        // Another device's request on a shared line is none of ours.
        if (d == nullptr)
            return bytes();
        sim.note_request(pdu, size);
        fault = sim.faults().take(pdu[0]);
        reply = fault == fault_kind::refuse ? modbus_exception(pdu[0], modbus_device_failure)
                                            : modbus_answer(*d, pdu, size);
    }
    trace(sim, "modbus request", pdu, size);
    if (reply.empty() || fault == fault_kind::silence)
        return bytes();
    apply_content_fault(fault, reply);

    const std::uint8_t to = fault == fault_kind::other_address ? static_cast<std::uint8_t>(unit + 1) : unit;
    bytes frame;
    if (tcp) {
        const std::uint32_t length = static_cast<std::uint32_t>(reply.size()) + 1;
        frame = {mbap[0], mbap[1], 0, 0, static_cast<std::uint8_t>(length >> 8),
                 static_cast<std::uint8_t>(length), to};
        frame.insert(frame.end(), reply.begin(), reply.end());
    } else {
        frame.push_back(to);
        frame.insert(frame.end(), reply.begin(), reply.end());
        append_crc(frame);
        if (fault == fault_kind::bad_crc || fault == fault_kind::bad_sum)
            frame.back() ^= 0xFF;
    }
    bytes out;
    switch (fault) {
    case fault_kind::echo:
        if (!tcp)
            out = request_frame;
        break;
    case fault_kind::noise:
        // An idle line reads as 0xFF bytes before the reply.
        if (!tcp)
            out = bytes {0xFF, 0xFF, 0xFF};
        break;
    case fault_kind::flood:
        return bytes(1024, 0x55);
    case fault_kind::partial:
        frame.resize(frame.size() / 2);
        break;
    default:
        break;
    }
    out.insert(out.end(), frame.begin(), frame.end());
    trace(sim, "modbus reply", out.data(), out.size());
    return out;
}

void serve_tcp_connection(simulator& sim, int fd)
{
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    for (;;) {
        std::uint8_t mbap[mbap_size];
        if (!read_exact(fd, mbap, mbap_size))
            break;
        const std::uint32_t length = std::uint32_t(mbap[4]) << 8 | mbap[5];
        // A header that is not Modbus leaves no way to find the next request.
        if (mbap[2] != 0 || mbap[3] != 0 || length < 1 || length > max_mbap_length)
            break;
        bytes pdu(length - 1);
        if (!pdu.empty() && !read_exact(fd, pdu.data(), static_cast<std::uint32_t>(pdu.size())))
            break;
        const bytes out = respond(sim, mbap, mbap[6], pdu.data(), static_cast<std::uint32_t>(pdu.size()),
                                  bytes());
        if (!out.empty() && !platform::write_all(fd, out.data(), out.size()))
            break;
    }
    ::close(fd);
}

// The length of an RTU request from its first bytes; 0 while it cannot be told (or for a
// function whose length the simulator does not know: that frame ends with the line's silence).
std::size_t rtu_request_length(const bytes& frame)
{
    if (frame.size() < 2)
        return 0;
    switch (frame[1]) {
    case 0x01: case 0x02: case 0x03: case 0x04: case 0x05: case 0x06:
        return 8;
    case 0x0F: case 0x10:
        return frame.size() < 7 ? 0 : 9 + std::size_t(frame[6]);
    case 0x11:
        return 4;
    default:
        return 0;
    }
}

bool rtu_crc_ok(const std::uint8_t* p, std::size_t n)
{
    if (n < 4)
        return false;
    const std::uint16_t crc = crc16_modbus(p, n - 2);
    return p[n - 2] == static_cast<std::uint8_t>(crc >> 8) && p[n - 1] == static_cast<std::uint8_t>(crc & 0xFF);
}

void answer_rtu(simulator& sim, int fd, const bytes& request)
{
    const bytes out = respond(sim, nullptr, request[0], request.data() + 1,
                              static_cast<std::uint32_t>(request.size() - 3), request);
    if (!out.empty())
        platform::write_all(fd, out.data(), out.size());
}

void serve_serial(simulator& sim, int fd)
{
    bytes frame;
    std::uint8_t buffer[256];
    for (;;) {
        pollfd p {fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, frame.empty() ? -1 : rtu_gap_ms);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0) {
            // Silence ends the frame: one of unknown length is taken as it stands, a cut one
            // is dropped.
            if (rtu_request_length(frame) == 0 && rtu_crc_ok(frame.data(), frame.size()))
                answer_rtu(sim, fd, frame);
            frame.clear();
            continue;
        }
        const ssize_t r = read_serial_line(fd, buffer, sizeof buffer);
        if (r == 0)
            continue;
        frame.insert(frame.end(), buffer, buffer + r);
        for (;;) {
            const std::size_t n = rtu_request_length(frame);
            if (n == 0 || frame.size() < n)
                break;
            if (!rtu_crc_ok(frame.data(), n)) {
                // Not a request here: look for one a byte further on.
                frame.erase(frame.begin());
                continue;
            }
            const bytes request(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(n));
            frame.erase(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(n));
            answer_rtu(sim, fd, request);
        }
        if (frame.size() > max_rtu_frame)
            frame.clear();
    }
}

} // namespace

void start_modbus_tcp(simulator& sim, int listener)
{
    std::thread(accept_loop, listener, [&sim](int fd) { serve_tcp_connection(sim, fd); }).detach();
}

void start_modbus_serial(simulator& sim, const std::string& path)
{
    const int fd = open_serial_line(path);
    std::thread(serve_serial, std::ref(sim), fd).detach();
}

} // namespace zsim
