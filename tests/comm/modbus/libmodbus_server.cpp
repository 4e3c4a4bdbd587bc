/*
 * Runs a libmodbus server on its own thread over a byte memory that the test thread reads and
 * writes through peek and poke. Before each register request, handle copies the addressed bytes
 * into libmodbus's holding registers under guard_, lets modbus_reply answer, and after a Write
 * Multiple Registers copies the registers back into the bytes. Report Server ID is answered by
 * hand, with its own framing and CRC. tcp or rtu must build the context and mapping before the
 * thread starts, and the destructor stops and joins the thread before freeing them.
 */
#include "libmodbus_server.h"

#include <modbus/modbus.h>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace test {

namespace {

// The peer's own CRC, written from the Modbus documents.
std::uint16_t crc16(const std::uint8_t* p, std::size_t n)
{
    std::uint16_t crc = 0xFFFF;
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        // Reflected CRC-16 with polynomial 0xA001 and start value 0xFFFF; each byte is folded in
        // low bit first.
        for (int b = 0; b < 8; ++b)
            crc = (crc & 1) ? std::uint16_t((crc >> 1) ^ 0xA001) : std::uint16_t(crc >> 1);
    }
    return crc;
}

} // namespace

std::unique_ptr<libmodbus_server> libmodbus_server::tcp(const std::string& host)
{
    // The constructor is private, so make_unique cannot build the object; if a later step throws,
    // s is destroyed and the destructor frees whatever was already created.
    std::unique_ptr<libmodbus_server> s(new libmodbus_server);
    // The registers are refilled from the byte memory before every request.
    s->mapping_ = modbus_mapping_new(16, 0, 0x10000, 0);
    // Port 0 lets the system choose a free port, which getsockname then reads back into port_.
    s->ctx_ = modbus_new_tcp(host.c_str(), 0);
    if (!s->ctx_)
        throw std::runtime_error("modbus_new_tcp failed");
    s->listener_ = modbus_tcp_listen(s->ctx_, 4);
    if (s->listener_ < 0)
        throw std::runtime_error(std::string("modbus_tcp_listen: ") + modbus_strerror(errno));
    sockaddr_in a {};
    socklen_t len = sizeof a;
    ::getsockname(s->listener_, reinterpret_cast<sockaddr*>(&a), &len);
    s->port_ = ntohs(a.sin_port);
    // The thread holds a raw pointer; the destructor joins it before any member it uses is freed.
    s->thread_ = std::thread([p = s.get()] { p->serve_tcp(); });
    return s;
}

std::unique_ptr<libmodbus_server> libmodbus_server::rtu(const std::string& device, int baud,
                                                        char parity, int stop_bits, int slave)
{
    std::unique_ptr<libmodbus_server> s(new libmodbus_server);
    // 16 coils and 0x10000 holding registers, no other tables: the coil 0x000F of a Write Single
    // Coil lies inside, while a register request reaching past 0xFFFF lies outside, so libmodbus
    // answers it with an exception.
    s->mapping_ = modbus_mapping_new(16, 0, 0x10000, 0);
    s->rtu_ = true;
    s->ctx_ = modbus_new_rtu(device.c_str(), baud, parity, 8, stop_bits);
    if (!s->ctx_ || modbus_set_slave(s->ctx_, slave) != 0 || modbus_connect(s->ctx_) != 0)
        throw std::runtime_error(std::string("libmodbus RTU: ") + modbus_strerror(errno));
    s->thread_ = std::thread([p = s.get()] { p->serve_rtu(); });
    return s;
}

libmodbus_server::~libmodbus_server()
{
    // stop_ is set first: the serving loops check it between their 50 ms waits, so the join ends,
    // and only then are ctx_ and mapping_, which the thread uses, freed.
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    if (ctx_) {
        modbus_close(ctx_);
        modbus_free(ctx_);
    }
    if (listener_ >= 0)
        ::close(listener_);
    if (mapping_)
        modbus_mapping_free(mapping_);
}

std::vector<std::uint8_t> libmodbus_server::peek(std::uint32_t address, std::uint32_t count)
{
    std::lock_guard<std::mutex> lock(guard_);
    return std::vector<std::uint8_t>(memory_.begin() + address, memory_.begin() + address + count);
}

void libmodbus_server::poke(std::uint32_t address, const std::vector<std::uint8_t>& data)
{
    std::lock_guard<std::mutex> lock(guard_);
    std::copy(data.begin(), data.end(), memory_.begin() + address);
}

void libmodbus_server::serve_tcp()
{
    while (!stop_) {
        pollfd p {listener_, POLLIN, 0};
        // The 50 ms poll lets the loop re-check stop_ while no client connects.
        if (::poll(&p, 1, 50) <= 0)
            continue;
        // On success the context's socket becomes the accepted connection; a failed accept just
        // waits again.
        if (modbus_tcp_accept(ctx_, &listener_) < 0)
            continue;
        // With a 50 ms limit an idle connection makes modbus_receive return -1 with ETIMEDOUT; the
        // loop then re-checks stop_ and keeps the connection, while any other error ends it and
        // returns to accepting.
        modbus_set_indication_timeout(ctx_, 0, 50000);
        while (!stop_) {
            std::uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH];
            const int rc = modbus_receive(ctx_, query);
            if (rc > 0)
                handle(query, rc);
            else if (rc == -1 && errno != ETIMEDOUT)
                break;
        }
        // Closes the accepted connection, the socket the context now holds.
        modbus_close(ctx_);
    }
}

void libmodbus_server::serve_rtu()
{
    // The same 50 ms limit lets the RTU loop notice stop_; failed or timed-out receives are simply
    // tried again.
    modbus_set_indication_timeout(ctx_, 0, 50000);
    while (!stop_) {
        std::uint8_t query[MODBUS_RTU_MAX_ADU_LENGTH];
        const int rc = modbus_receive(ctx_, query);
        if (rc > 0)
            handle(query, rc);
    }
}

void libmodbus_server::handle(const std::uint8_t* query, int length)
{
    // The function code follows the header: one address byte for RTU, the seven-byte MBAP header
    // for TCP.
    const int off = modbus_get_header_length(ctx_);
    const std::uint8_t fc = query[off];
    // Counted before dispatch, so identification requests and refused ones count too.
    ++requests_;
    if (fc == 0x11) {
        reply_identity(query);
        return;
    }
    modbus_mapping_t* m = mapping_;
    std::lock_guard<std::mutex> lock(guard_);
    const unsigned start = query[off + 1] << 8 | query[off + 2];
    const unsigned quantity = query[off + 3] << 8 | query[off + 4];
    const bool registers = fc == 0x03 || fc == 0x10;
    if (registers) {
        // start + i stays below 0x10000, the size of the register table.
        for (unsigned i = 0; i < quantity && start + i < 0x10000u; ++i) {
            // Registers of one request hold consecutive byte pairs from the start byte: for start
            // 5 and quantity 2, register 5 gets bytes 5 and 6 and register 6 gets bytes 7 and 8.
            const unsigned at = start + 2 * i;
            if (at + 1 < memory_.size())
                m->tab_registers[start + i] = std::uint16_t(memory_[at] << 8 | memory_[at + 1]);
        }
    }
    // libmodbus checks the range against the mapping: start 0xFFFE with quantity 3 runs past the
    // last register and gets an exception.
    modbus_reply(ctx_, query, length, m);
    // A refused write left the registers as they were filled, so this changes nothing then.
    if (fc == 0x10) {
        for (unsigned i = 0; i < quantity && start + i < 0x10000u; ++i) {
            const unsigned at = start + 2 * i;
            if (at + 1 < memory_.size()) {
                memory_[at] = std::uint8_t(m->tab_registers[start + i] >> 8);
                memory_[at + 1] = std::uint8_t(m->tab_registers[start + i]);
            }
        }
    }
}

void libmodbus_server::reply_identity(const std::uint8_t* query)
{
    // The byte count covers the server id, the 0xFF run indicator and the additional data: the
    // six-byte identity gives 7.
    std::vector<std::uint8_t> pdu = {0x11, std::uint8_t(identity.size() + 1), identity.at(0), 0xFF};
    pdu.insert(pdu.end(), identity.begin() + 1, identity.end());
    std::vector<std::uint8_t> frame;
    if (rtu_) {
        if (query[0] == 0)
            return;  // nobody answers a broadcast
        frame.push_back(query[0]);
        frame.insert(frame.end(), pdu.begin(), pdu.end());
        const std::uint16_t crc = crc16(frame.data(), frame.size());
        frame.push_back(std::uint8_t(crc));
        frame.push_back(std::uint8_t(crc >> 8));
    } else {
        // TCP echoes the transaction identifier and the unit; the length counts the unit byte plus
        // the PDU, 10 for the nine-byte PDU of the six-byte identity.
        frame = {query[0], query[1], 0, 0, std::uint8_t((pdu.size() + 1) >> 8),
                 std::uint8_t(pdu.size() + 1), query[6]};
        frame.insert(frame.end(), pdu.begin(), pdu.end());
    }
    // modbus_reply is bypassed here, so the frame goes straight to the context's descriptor,
    // looping over partial writes and stopping on an error.
    const int fd = modbus_get_socket(ctx_);
    std::size_t done = 0;
    while (done < frame.size()) {
        const ssize_t n = ::write(fd, frame.data() + done, frame.size() - done);
        if (n <= 0)
            break;
        done += std::size_t(n);
    }
}

} // namespace test
