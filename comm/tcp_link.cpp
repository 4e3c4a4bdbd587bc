#include "comm/tcp_link.h"

#include "comm/protocol.h"

#include <boost/asio/error.hpp>
#include <boost/system/system_error.hpp>

#include <cstdio>

namespace comm {

constexpr std::chrono::milliseconds tcp_link::default_deadline;

tcp_link::tcp_link(const std::string& host, std::uint16_t port, std::chrono::milliseconds deadline)
    : link(true), deadline_(deadline)
{
    connect(host, port);
}

tcp_link::~tcp_link()
{
    stream_.clear();
    stream_.close();
}

void tcp_link::connect(const std::string& host, std::uint16_t port)
{
    host_ = host;
    port_ = port;
    stream_.clear();
    stream_.expires_after(deadline_);
    stream_.connect(host_, std::to_string(port_));
    boost::system::error_code ec = stream_.error();
    if (!ec) {
        // Boost 1.74 reports a connect whose wait ran out as a success on a socket that is
        // still connecting; only a peer address proves the connection.
        boost::system::error_code peer;
        stream_.socket().remote_endpoint(peer);
        if (!peer)
            return;
        stream_.close();
        ec = boost::asio::error::timed_out;
    }
    // An expired deadline shows as operation_aborted on some systems and as timed_out on
    // others; both mean the device did not answer in time.
    if (ec == boost::asio::error::operation_aborted || ec == boost::asio::error::timed_out)
        THROW_LOGGED(protocol::timeout_error());
    THROW_LOGGED(boost::system::system_error(ec));
}

void tcp_link::reset()
{
    stream_.clear();
    stream_.close();
    connect(host_, port_);
}

bool tcp_link::stream_ok() const { return !stream_.fail() && !stream_.eof(); }

bool tcp_link::write(const std::uint8_t* bytes, std::uint32_t count)
{
    stream_.expires_after(deadline_);
    stream_.write(reinterpret_cast<const char*>(bytes), count);
    stream_.flush();
    return stream_ok();
}

bool tcp_link::read(std::uint8_t* destination, std::uint32_t count, std::uint32_t& received)
{
    stream_.expires_after(deadline_);
    stream_.read(reinterpret_cast<char*>(destination), count);
    received = static_cast<std::uint32_t>(stream_.gcount());
    return stream_ok();
}

std::string tcp_link::error_text() const { return stream_.error().message(); }

std::array<std::uint8_t, 6> parse_mac(const std::string& text)
{
    std::array<std::uint8_t, 6> mac {};
    unsigned v[6] = {};
    const int n = std::sscanf(text.c_str(), "%02x:%02x:%02x:%02x:%02x:%02x", &v[0], &v[1], &v[2],
                              &v[3], &v[4], &v[5]);
    for (int i = 0; i < n && i < 6; ++i)
        mac[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v[i]);
    return mac;
}

} // namespace comm
