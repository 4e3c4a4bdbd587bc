#include "comm/modbus.h"

#include "comm/process_hook.h"
#include "common/crc16.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/format.hpp>

#include <algorithm>
#include <cstring>

namespace comm {

namespace {

const std::uint8_t fc_read_holding = 0x03;
const std::uint8_t fc_write_coil = 0x05;
const std::uint8_t fc_write_multiple = 0x10;
const std::uint8_t fc_report_id = 0x11;

const std::uint32_t max_start = 0xFFFF;
const std::uint32_t max_total = 256;
// The byte count of a write request is one byte.
const std::uint32_t max_write_total = 254;

const std::uint32_t rtu_overhead = 3;  // address before, CRC after the PDU
const std::uint32_t tcp_header = 7;
const std::uint32_t rtu_read_extra = 256;
const std::uint32_t max_tcp_length = 500;

const std::uint32_t tries_read_id = 1;
const std::uint32_t tries_memory = 3;
const std::uint32_t tries_set_zelbus = 3;
const std::uint32_t wait_set_zelbus_ms = 1000;

std::uint32_t even_start(std::uint32_t address) { return address & ~std::uint32_t(1); }

// The register span of size bytes at address: the even start and the even byte total.
std::uint32_t even_total(std::uint32_t address, std::uint32_t size)
{
    const std::uint64_t total = std::uint64_t(address & 1) + size;
    return std::uint32_t(std::min<std::uint64_t>(total + (total & 1), 0xFFFFFFFFu));
}

void check_start(std::uint32_t address)
{
    if (even_start(address) > max_start)
        THROW_LOGGED(modbus::address_error(address));
}

std::uint32_t chunk_count(std::uint32_t size)
{
    return size / modbus::chunk_size + (size % modbus::chunk_size ? 1 : 0);
}

// The start of the last chunk of size bytes at address must be a register address.
void check_last_chunk(std::uint32_t address, std::uint32_t size)
{
    const std::uint32_t chunks = chunk_count(size);
    if (chunks > 0)
        check_start(std::uint32_t(std::min<std::uint64_t>(
            std::uint64_t(address) + std::uint64_t(modbus::chunk_size) * (chunks - 1),
            0xFFFFFFFFu)));
}

// Moves size bytes in chunks: each(offset, count) moves one, and every chunk is a stage of
// the hook.
template <class Move>
void in_chunks(process_hook* hook, std::uint32_t size, Move each)
{
    const std::uint32_t chunk = modbus::chunk_size;
    const std::uint32_t chunks = chunk_count(size);
    if (hook)
        hook->set_stage_range(int(chunks));
    for (std::uint32_t i = 0; i < chunks; ++i) {
        each(chunk * i, std::min(chunk, size - chunk * i));
        if (hook)
            hook->next_stage();
    }
}

} // namespace

modbus::address_error::address_error(std::uint32_t address)
    : exception(boost::format("Адрес вне допустимого интервала: %1%") % address)
{
}

modbus::size_error::size_error(std::uint32_t size)
    : exception(boost::format("Размер пакета вне допустимого интервала: %1%") % size)
{
}

modbus::modbus(zelta7* root, std::unique_ptr<link> l, std::uint8_t address)
    : protocol(root), link_(std::move(l)), address_(address), tcp_(link_ && link_->network())
{
}

modbus::~modbus() = default;

void modbus::set_request(const std::uint8_t* pdu, std::uint32_t length)
{
    length = std::min<std::uint32_t>(length, std::uint32_t(request_.size()) - tcp_header);
    std::memcpy(request_.data(), pdu, length);
    request_length_ = length;
    pdu_offset_ = 0;
}

std::uint32_t modbus::request_pdu_length() const
{
    return request_length_ - pdu_offset_ - (tcp_ ? 0 : 2);
}

void modbus::frame()
{
    if (tcp_)
        modbus_tcp_frame();
    else
        modbus_rtu_frame();
}

std::uint32_t modbus::read_reply() { return tcp_ ? modbus_tcp_read() : modbus_rtu_read(); }

void modbus::modbus_rtu_frame()
{
    const std::uint32_t n = request_length_;
    std::memmove(request_.data() + 1, request_.data(), n);
    request_[0] = address_;
    const std::uint16_t crc = crc16_modbus(request_.data(), n + 1);
    request_[n + 1] = std::uint8_t(crc >> 8);
    request_[n + 2] = std::uint8_t(crc);
    request_length_ = n + rtu_overhead;
    pdu_offset_ = 1;
}

std::uint32_t modbus::modbus_rtu_read()
{
    reply_length_ = 0;
    std::array<std::uint8_t, 1024> in;
    const std::uint32_t want = std::min<std::uint32_t>(request_length_ + rtu_read_extra,
                                                       std::uint32_t(in.size()));
    std::uint32_t received = 0;
    // An RTU reply ends with the line's silence, so the read asks for more than any reply
    // and takes what arrived; its own result says nothing.
    link_->read(in.data(), want, received);
    const std::uint32_t n = std::min<std::uint32_t>(received, want);

    std::uint32_t pos = 0;
    while (pos < n && in[pos] == 0xFF)
        ++pos;
    if (pos == n)
        return receive_failed;

    // On a two-wire line the request comes back first. A Write Single Coil reply is a copy
    // of its request, so an exact copy and nothing more is the reply itself.
    if (n - pos >= request_length_
        && std::memcmp(in.data() + pos, request_.data(), request_length_) == 0) {
        const bool is_reply = n - pos == request_length_ && address_ != 0
            && request_[1] == fc_write_coil;
        if (!is_reply)
            pos += request_length_;
        if (pos == n)
            return receive_failed;
    }

    if (n - pos < 4)
        return bad_format;
    if (address_ != 0 && in[pos] != address_)
        return bad_format;
    if (in[pos + 1] != request_[1])
        return bad_format;
    const std::uint16_t crc = crc16_modbus(in.data() + pos, n - pos - 2);
    if (in[n - 2] != std::uint8_t(crc >> 8) || in[n - 1] != std::uint8_t(crc))
        return bad_crc;

    reply_length_ = n - pos - 3;
    std::memcpy(reply_.data(), in.data() + pos + 1, reply_length_);
    return ok;
}

void modbus::modbus_tcp_frame()
{
    const std::uint32_t n = request_length_;
    std::memmove(request_.data() + tcp_header, request_.data(), n);
    ++transaction_id_;
    request_[0] = std::uint8_t(transaction_id_ >> 8);
    request_[1] = std::uint8_t(transaction_id_);
    request_[2] = 0;
    request_[3] = 0;
    request_[4] = std::uint8_t((n + 1) >> 8);
    request_[5] = std::uint8_t(n + 1);
    request_[6] = address_;
    request_length_ = n + tcp_header;
    pdu_offset_ = tcp_header;
}

std::uint32_t modbus::modbus_tcp_read()
{
    reply_length_ = 0;
    std::uint8_t h[tcp_header];
    std::uint32_t received = 0;
    if (!link_->read(h, tcp_header, received))
        return receive_failed;
    if (h[0] != request_[0] || h[1] != request_[1] || h[2] != 0 || h[3] != 0 || h[6] != address_)
        return bad_format;
    const std::uint32_t length = std::uint32_t(h[4]) << 8 | h[5];
    if (length < 1 || length > max_tcp_length)
        return bad_format;
    if (length > 1) {
        if (!link_->read(reply_.data(), length - 1, received))
            return receive_failed;
    }
    reply_length_ = length - 1;
    // As on the serial line: an exception reply (function code with 0x80) is a failure.
    if (reply_length_ < 1 || reply_[0] != request_pdu()[0])
        return bad_format;
    return ok;
}

void modbus::modbus_transact(unsigned tries, std::uint32_t wait_ms,
                             const std::function<std::uint32_t()>& check)
{
    frame();
    std::uint32_t result = failed;
    for (unsigned attempt = 0; attempt < tries; ++attempt) {
        check_step();
        if (!link_->write(request_.data(), request_length_)) {
            result = send_failed;
        } else {
            protocol_wait(*this, wait_divisor > 1 ? wait_ms / wait_divisor : wait_ms);
            result = read_reply();
            if (result == ok && check)
                result = check();
        }
        if (result == ok)
            break;
        link_->reset();
    }
    protocol::check(result);
}

void modbus::read_part(std::uint32_t address, void* buffer, std::uint32_t size)
{
    const std::uint32_t odd = address & 1;
    const std::uint32_t start = even_start(address);
    const std::uint32_t total = even_total(address, size);
    check_start(address);
    if (total > max_total)
        THROW_LOGGED(size_error(size));
    if (size == 0)
        return;

    const std::uint32_t quantity = total / 2;
    const std::uint8_t pdu[] = {fc_read_holding, std::uint8_t(start >> 8), std::uint8_t(start),
                                std::uint8_t(quantity >> 8), std::uint8_t(quantity)};
    set_request(pdu, sizeof pdu);
    // The byte count must agree with the reply's length and with what was asked: a shorter
    // consistent reply would leave part of the destination unfilled.
    modbus_transact(tries_memory, 0, [this, total]() -> std::uint32_t {
        if (reply_length_ < 2 || reply_[1] != reply_length_ - 2 || reply_[1] != total)
            return failed;
        return ok;
    });
    std::memcpy(buffer, reply_.data() + 2 + odd, size);
}

void modbus::write_part(std::uint32_t address, const void* data, std::uint32_t size)
{
    const std::uint32_t odd = address & 1;
    const std::uint32_t start = even_start(address);
    const std::uint32_t total = even_total(address, size);
    check_start(address);
    if (total > max_total || total > max_write_total)
        THROW_LOGGED(size_error(size));
    if (size == 0)
        return;
    const bool trailing = ((odd + size) & 1) != 0;
    // The trailing read-back must be possible too before anything goes out.
    if (trailing)
        check_start(address + size);

    std::array<std::uint8_t, 6 + max_write_total> pdu;
    std::uint8_t* body = pdu.data() + 6;
    if (odd)
        read_part(start, body, 1);
    std::memcpy(body + odd, data, size);
    if (trailing)
        read_part(address + size, body + odd + size, 1);

    const std::uint32_t quantity = total / 2;
    pdu[0] = fc_write_multiple;
    pdu[1] = std::uint8_t(start >> 8);
    pdu[2] = std::uint8_t(start);
    pdu[3] = std::uint8_t(quantity >> 8);
    pdu[4] = std::uint8_t(quantity);
    pdu[5] = std::uint8_t(total);
    set_request(pdu.data(), 6 + total);
    // The reply repeats start and quantity; anything else did not write this range.
    modbus_transact(tries_memory, 0, [this, start, quantity]() -> std::uint32_t {
        if (reply_length_ < 5 || reply_[1] != std::uint8_t(start >> 8)
            || reply_[2] != std::uint8_t(start) || reply_[3] != std::uint8_t(quantity >> 8)
            || reply_[4] != std::uint8_t(quantity))
            return failed;
        return ok;
    });
}

void modbus::read_memory(std::uint32_t address, void* buffer, std::uint32_t size)
{
    // The whole range is checked first, so that an area running past the 16-bit register
    // addresses fails before its first request.
    check_last_chunk(address, size);
    auto* out = static_cast<std::uint8_t*>(buffer);
    in_chunks(hook, size, [&](std::uint32_t offset, std::uint32_t count) {
        read_part(address + offset, out + offset, count);
    });
}

void modbus::write_memory(std::uint32_t address, const void* data, std::uint32_t size)
{
    // Checked as a whole before the first request: a device must not be left with the first
    // part of an area that cannot be written to its end.
    check_last_chunk(address, size);
    const std::uint64_t end = std::uint64_t(address) + size;
    if (size > 0 && (end & 1) && end <= 0xFFFFFFFFu)
        check_start(std::uint32_t(end));
    const auto* in = static_cast<const std::uint8_t*>(data);
    in_chunks(hook, size, [&](std::uint32_t offset, std::uint32_t count) {
        write_part(address + offset, in + offset, count);
    });
}

std::vector<std::uint8_t> modbus::read_id()
{
    const std::uint8_t pdu[] = {fc_report_id};
    set_request(pdu, sizeof pdu);
    modbus_transact(tries_read_id, 0,
                    [this]() -> std::uint32_t { return reply_length_ < 4 ? failed : ok; });
    std::vector<std::uint8_t> id(reply_length_ - 3);
    id[0] = reply_[2];
    std::copy(reply_.begin() + 4, reply_.begin() + reply_length_, id.begin() + 1);
    return id;
}

void modbus::set_zelbus()
{
    const std::uint8_t pdu[] = {fc_write_coil, 0x00, 0x0F, 0xFF, 0x00};
    set_request(pdu, sizeof pdu);
    modbus_transact(tries_set_zelbus, wait_set_zelbus_ms, [this]() -> std::uint32_t {
        const std::uint32_t n = request_pdu_length();
        if (reply_length_ > n || std::memcmp(reply_.data(), request_pdu(), reply_length_) != 0)
            return failed;
        return ok;
    });
}

void modbus::command_d1(std::uint8_t) {}
void modbus::restart(bool) {}
void modbus::save_mod() {}
std::vector<std::uint8_t> modbus::read_module_stat() { return {}; }
void modbus::write_time(const boost::posix_time::ptime&) {}
boost::posix_time::ptime modbus::read_time() { return boost::posix_time::not_a_date_time; }
void modbus::pulse() {}
void modbus::clear_trends(const std::uint8_t*, std::uint32_t) {}
void modbus::command_d3() {}
void modbus::clear_arch() {}
void modbus::clear_stat(const std::uint8_t*, std::uint32_t, std::uint32_t) {}

} // namespace comm
