// An independent Modbus peer: a libmodbus server whose registers are the device's byte
// memory (the register address is the byte address, a register holds the two bytes at it in
// memory order), answering Report Server ID with a ZELTA-7 identity.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct _modbus;
struct _modbus_mapping_t;

namespace test {

class libmodbus_server {
public:
    // Modbus TCP on host at an ephemeral port (see port()).
    static std::unique_ptr<libmodbus_server> tcp(const std::string& host);
    // Modbus RTU on a serial line (a pty path) for one slave address.
    static std::unique_ptr<libmodbus_server> rtu(const std::string& device, int baud, char parity, int stop_bits,
                                 int slave);
    ~libmodbus_server();

    int port() const { return port_; }
    // The identification: server id, then the additional data (six bytes in all: first
    // byte, type high, version, letter, spare, type low).
    std::vector<std::uint8_t> identity = {'q', 0x03, 1, 'S', 0, 0x11};

    std::vector<std::uint8_t> peek(std::uint32_t address, std::uint32_t count);
    void poke(std::uint32_t address, const std::vector<std::uint8_t>& data);
    // Requests answered so far.
    int requests() const { return requests_; }

private:
    libmodbus_server() = default;
    void serve_tcp();
    void serve_rtu();
    void handle(const std::uint8_t* query, int length);
    void reply_identity(const std::uint8_t* query);

    _modbus* ctx_ = nullptr;
    _modbus_mapping_t* mapping_ = nullptr;
    int listener_ = -1;
    int port_ = 0;
    bool rtu_ = false;
    std::mutex guard_;
    std::vector<std::uint8_t> memory_ = std::vector<std::uint8_t>(0x10000 + 512, 0);
    std::atomic<bool> stop_ {false};
    std::atomic<int> requests_ {0};
    std::thread thread_;
};

} // namespace test
