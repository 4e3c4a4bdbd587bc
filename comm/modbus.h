// Modbus RTU over a serial line and Modbus TCP over a network connection.
//
// The device's memory is addressed in bytes while a Modbus register holds two: the register
// address field carries the even byte address itself (not halved), the quantity counts
// two-byte registers, and the data bytes travel in memory order. Reads and writes that start
// or end inside a register read the neighbouring byte first so that it is written back
// unchanged. Of the device services only the identification and the switch to zelbus
// exist; the others do nothing.
#pragma once

#include "comm/link.h"
#include "comm/protocol.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace comm {

class modbus : public protocol {
public:
    // "Адрес вне допустимого интервала: %1%": the register address would not fit 16 bits.
    class address_error : public exception {
    public:
        explicit address_error(std::uint32_t address);
    };
    // "Размер пакета вне допустимого интервала: %1%": more bytes than one request carries.
    class size_error : public exception {
    public:
        explicit size_error(std::uint32_t size);
    };

    // Memory moves in requests of this many bytes.
    static const std::uint32_t chunk_size = 200;

    // The framing follows the link: RTU on a serial line, Modbus TCP on a network link.
    // address is the RTU slave address and the TCP unit identifier; 0 broadcasts.
    modbus(zelta7* root, std::unique_ptr<link> l, std::uint8_t address);
    ~modbus() override;

    void command_d1(std::uint8_t b) override;
    void restart(bool soft) override;
    // Report Server ID (0x11): the server id byte followed by the additional data.
    std::vector<std::uint8_t> read_id() override;
    void save_mod() override;
    std::vector<std::uint8_t> read_module_stat() override;
    void write_time(const boost::posix_time::ptime& local_time) override;
    boost::posix_time::ptime read_time() override;
    void pulse() override;
    void read_memory(std::uint32_t address, void* buffer, std::uint32_t size) override;
    void write_memory(std::uint32_t address, const void* data, std::uint32_t size) override;
    void clear_trends(const std::uint8_t* data, std::uint32_t count) override;
    void command_d3() override;
    void clear_arch() override;
    void clear_stat(const std::uint8_t* data, std::uint32_t count, std::uint32_t wait_ms) override;

    // One Read Holding Registers (0x03) request for size bytes at a byte address.
    void read_part(std::uint32_t address, void* buffer, std::uint32_t size);
    // One Write Multiple Registers (0x10) request, after the read-backs of a half-used
    // register at either end.
    void write_part(std::uint32_t address, const void* data, std::uint32_t size);
    // Makes a processor switch its protocol to zelbus (Write Single Coil 15 ON).
    void set_zelbus();

    // Runs one transaction for the PDU in the request buffer: frames it once, then up to
    // tries times writes it, waits wait_ms, reads a reply and runs the check (which may be
    // empty); the last result goes through protocol::check.
    void modbus_transact(unsigned tries, std::uint32_t wait_ms,
                         const std::function<std::uint32_t()>& check);

    // Puts a PDU (function code and data) into the request buffer.
    void set_request(const std::uint8_t* pdu, std::uint32_t length);
    // The request buffer: the PDU before a transaction, the sent frame after it.
    const std::uint8_t* request() const { return request_.data(); }
    std::uint32_t request_length() const { return request_length_; }
    // The reply PDU of the last transaction (function code and data).
    const std::uint8_t* reply() const { return reply_.data(); }
    std::uint32_t reply_length() const { return reply_length_; }

    // Test-only: the commands' waits before reading a reply are divided by this (1 in the
    // program).
    std::uint32_t wait_divisor = 1;

    bool rtu() const { return !tcp_; }
    std::uint8_t address() const { return address_; }
    comm::link& get_link() { return *link_; }

private:
    void modbus_rtu_frame();
    std::uint32_t modbus_rtu_read();
    void modbus_tcp_frame();
    std::uint32_t modbus_tcp_read();
    void frame();
    std::uint32_t read_reply();
    // The request's PDU inside the framed request buffer.
    const std::uint8_t* request_pdu() const { return request_.data() + pdu_offset_; }
    std::uint32_t request_pdu_length() const;

    std::unique_ptr<link> link_;
    std::uint8_t address_;
    bool tcp_;
    std::array<std::uint8_t, 1024> request_ {};
    std::uint32_t request_length_ = 0;
    std::array<std::uint8_t, 1024> reply_ {};
    std::uint32_t reply_length_ = 0;
    std::uint32_t pdu_offset_ = 0;
    // The reply must echo it, so a late answer to an earlier request is never taken.
    std::uint16_t transaction_id_ = 0;
};

} // namespace comm
