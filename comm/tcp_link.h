// The link over a TCP connection, and the MAC address text helper of the network settings.
#pragma once

#include "comm/link.h"

#include <boost/asio/ip/tcp.hpp>

#include <array>
#include <chrono>
#include <cstdint>
#include <string>

namespace comm {

class tcp_link : public link {
public:
    // Every connect, write and read is bounded by this, so that an unreachable or silent
    // device ends in a failed try instead of a hung window.
    static constexpr std::chrono::milliseconds default_deadline {2000};

    // Connects; throws protocol::timeout_error when the connection does not come up in
    // time, the socket library's system error for any other failure. The deadline is
    // shortened only by tests.
    tcp_link(const std::string& host, std::uint16_t port,
             std::chrono::milliseconds deadline = default_deadline);
    ~tcp_link() override;

    // Stores host and port and connects to them.
    void connect(const std::string& host, std::uint16_t port);
    // Closes the connection and connects again: later bytes of a failed reply go with it.
    void reset() override;
    bool write(const std::uint8_t* bytes, std::uint32_t count) override;
    bool read(std::uint8_t* destination, std::uint32_t count, std::uint32_t& received) override;
    std::string error_text() const override;

    const std::string& host() const noexcept { return host_; }
    std::uint16_t port() const noexcept { return port_; }

private:
    bool stream_ok() const;

    boost::asio::ip::tcp::iostream stream_;
    std::string host_;
    std::uint16_t port_ = 0;
    std::chrono::milliseconds deadline_;
};

// Six bytes from "%02x:%02x:%02x:%02x:%02x:%02x"; the fields after the text stops matching
// stay zero.
std::array<std::uint8_t, 6> parse_mac(const std::string& text);

} // namespace comm
