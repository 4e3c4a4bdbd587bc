/*
 * Exercises the TCP and serial links against real peers: a loopback listener and raw sockets on
 * one side, and a pseudo-terminal pair standing in for the serial port. The TCP tests tell a
 * refused connection, a boost system_error, from one that goes unanswered, the protocol timeout
 * error. They also check that a short read fails at the deadline and that reset opens a new
 * connection. The serial tests fix the name order of serial_port_less, the open error text, the
 * exchange of time-outs, the purge of stale bytes on write and partial reads; parse_mac is checked
 * on short and empty texts.
 */
#include "comm/protocol.h"
#include "comm/serial_link.h"
#include "comm/tcp_link.h"
#include "support/zsim_support.h"

#include <gtest/gtest.h>

#include <boost/system/system_error.hpp>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// A listening socket on a loopback address of this test; closed with the object.
struct listener {
    // Binds port 0 so the system picks a free port, then reads that port back with getsockname;
    // SO_REUSEADDR lets the address be bound again soon after a close.
    explicit listener(const char* host, int backlog = 4)
    {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        ::inet_pton(AF_INET, host, &a.sin_addr);
        a.sin_port = 0;
        // A bind or listen failure throws, so no test runs against an unbound socket.
        if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, backlog) != 0)
            throw std::runtime_error("listen failed");
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~listener() { ::close(fd); }
    int fd = -1;
    std::uint16_t port = 0;
};

// Starts a connection and returns the socket without checking the connect result; a non-blocking
// socket returns at once instead of waiting for the handshake.
int raw_connect(const char* host, std::uint16_t port, bool blocking)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | (blocking ? 0 : SOCK_NONBLOCK), 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    ::inet_pton(AF_INET, host, &a.sin_addr);
    a.sin_port = htons(port);
    ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    return fd;
}

} // namespace

TEST(tcp_link, refused_connection_is_a_system_error_not_a_timeout)
{
    std::uint16_t port = 0;
    {
        listener l("127.0.0.1");
        port = l.port;
    }
    try {
        comm::tcp_link link("127.0.0.1", port, 1000ms);
        FAIL() << "connected to a closed port";
    } catch (const protocol::timeout_error&) {
        FAIL() << "a refusal is no timeout";
    } catch (const boost::system::system_error& e) {
        // The refusal arrives as asio's connection_refused code, not as the protocol timeout.
        EXPECT_EQ(boost::asio::error::connection_refused, e.code());
    }
}

TEST(tcp_link, unanswered_connection_is_the_timeout_error)
{
    // A listener whose accept queue is full drops new connection requests unanswered.
    listener l("127.0.0.1", 0);
    // The filler sockets stay open until the end of the test, so the accept queue stays full.
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i)
        fillers.push_back(raw_connect("127.0.0.1", l.port, false));
    // Gives the filler connections time to reach the queue before the link connects.
    std::this_thread::sleep_for(50ms);
    try {
        comm::tcp_link link("127.0.0.1", l.port, 300ms);
        ADD_FAILURE() << "connected to a full listener";
    } catch (const protocol::timeout_error& e) {
        // The 300 ms connect deadline ends in the protocol timeout error, whose text is "Timeout
        // error".
        EXPECT_STREQ("Timeout error", e.what());
    }
    for (int fd : fillers)
        ::close(fd);
}

TEST(tcp_link, short_data_fails_the_read_after_the_deadline_and_reset_reconnects)
{
    listener l("127.0.0.1");
    comm::tcp_link link("127.0.0.1", l.port, 200ms);
    EXPECT_TRUE(link.network());
    int peer = ::accept(l.fd, nullptr, nullptr);
    const std::uint8_t five[] = {1, 2, 3, 4, 5};
    ASSERT_EQ(5, ::write(peer, five, 5));
    std::uint8_t in[8] = {};
    std::uint32_t received = 0;
    const auto start = std::chrono::steady_clock::now();
    // Five of eight bytes arrive, so the read fails only after the 200 ms deadline, checked
    // against a 150 ms lower bound; received counts the five partial bytes and an error text is
    // set.
    EXPECT_FALSE(link.read(in, 8, received));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 150ms);
    EXPECT_EQ(5u, received);
    EXPECT_FALSE(link.error_text().empty());

    // A reset opens a new connection, on which the link works again.
    link.reset();
    ::close(peer);
    // The reset connected again before the old peer was closed, so this accept takes the new
    // connection.
    peer = ::accept(l.fd, nullptr, nullptr);
    const std::uint8_t hello[] = {'h', 'i'};
    EXPECT_TRUE(link.write(hello, 2));
    std::uint8_t got[2] = {};
    ASSERT_EQ(2, ::read(peer, got, 2));
    EXPECT_EQ('h', got[0]);
    ASSERT_EQ(2, ::write(peer, hello, 2));
    // Two bytes written by the peer complete a two-byte read on the new connection.
    EXPECT_TRUE(link.read(in, 2, received));
    // The device closing the connection fails the next read.
    ::close(peer);
    EXPECT_FALSE(link.read(in, 1, received));
}

TEST(tcp_link, parse_mac)
{
    using mac = std::array<std::uint8_t, 6>;
    EXPECT_EQ((mac {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}), comm::parse_mac("00:1a:2b:3c:4d:5e"));
    // Bytes are hex pairs split by colons, and any pairs not given stay 0.
    EXPECT_EQ((mac {0x00, 0x1A, 0, 0, 0, 0}), comm::parse_mac("00:1a"));
    EXPECT_EQ((mac {}), comm::parse_mac(""));
    // With a dash between them, only the first pair of "ab-cd" is read.
    EXPECT_EQ((mac {0xAB, 0, 0, 0, 0, 0}), comm::parse_mac("ab-cd"));
}

TEST(serial_link, port_names_sort_by_com_number)
{
    std::vector<std::string> names = {"COM2", "COM10", "COM1", "ttyUSB0", "COM0", "COMx", "/dev/ttyS1"};
    std::sort(names.begin(), names.end(), comm::serial_port_less);
    // COM0 and COMx have no usable number, so they sort as text among the others.
    EXPECT_TRUE(comm::serial_port_less("COM2", "COM10"));
    EXPECT_FALSE(comm::serial_port_less("COM10", "COM2"));
    EXPECT_TRUE(comm::serial_port_less("COM0", "COM1"));
    EXPECT_TRUE(comm::serial_port_less("COM10", "COMx"));
    EXPECT_TRUE(comm::serial_port_less("COM10", "ttyUSB0"));
    const auto pos = [&](const char* n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
    EXPECT_LT(pos("COM1"), pos("COM2"));
    EXPECT_LT(pos("COM2"), pos("COM10"));
    // A path sorts before a COM name as their bytes do, with '/' before 'C'.
    EXPECT_LT(pos("/dev/ttyS1"), pos("COM1"));
    const auto ports = comm::serial_port_names();
    // The enumerated ports come back already in this order.
    EXPECT_TRUE(std::is_sorted(ports.begin(), ports.end(), comm::serial_port_less));
}

TEST(serial_link, device_paths_sort_by_text_then_trailing_number)
{
    struct pair_case {
        const char* first;
        const char* second;
    };
    // Each first name sorts before its second, and never the other way round.
    const pair_case cases[] = {
        {"/dev/ttyS2", "/dev/ttyS10"},
        {"/dev/ttyS9", "/dev/ttyS10"},
        {"/dev/ttyUSB2", "/dev/ttyUSB10"},
        {"/dev/ttyACM10", "/dev/ttyS2"},    // the text first
        {"/dev/ttyS10", "/dev/ttyUSB2"},
        {"/dev/pts/3", "/dev/pts/12"},
        {"/dev/ttyS", "/dev/ttyS0"},        // no number before any number
        {"/dev/ttyS0", "/dev/ttyS1"},
        {"/dev/ttyS01", "/dev/ttyS1"},      // equal numbers: by text
        {"/dev/ttyS1", "/dev/ttyS002"},
        {"/dev/ttyS99999999999999999998", "/dev/ttyS99999999999999999999"},
        {"/dev/ttyS9", "/dev/ttyS100000000000000000000"},
        {"COM2", "COM10"},                   // the COM rule stays
        {"COM0", "COM1"},
        {"COM10", "COMx"},
        {"/dev/ttyS10", "COM1"},             // a path and a name: bytes
        {"COM10", "ttyUSB0"},
        {"ttyUSB10", "ttyUSB2"},             // not paths: bytes
    };
    // Each pair is checked in both directions, so the comparator must be strict and consistent.
    for (const pair_case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " < " + c.second);
        // The 20-digit numbers exceed the 64-bit range, yet they still order by value, and 9 sorts
        // before the 21-digit number.
        EXPECT_TRUE(comm::serial_port_less(c.first, c.second));
        EXPECT_FALSE(comm::serial_port_less(c.second, c.first));
    }
    // A name is not less than itself, as std::sort requires of a strict weak order.
    EXPECT_FALSE(comm::serial_port_less("/dev/ttyS2", "/dev/ttyS2"));

    std::vector<std::string> names = {"/dev/ttyUSB10", "/dev/ttyS10", "COM10", "/dev/ttyS2",
                                      "/dev/ttyUSB2",  "/dev/ttyS1",  "COM2",  "/dev/ttyACM0"};
    std::sort(names.begin(), names.end(), comm::serial_port_less);
    // Paths sort among themselves by text and then number, and the COM names follow by number.
    EXPECT_EQ(names, (std::vector<std::string> {"/dev/ttyACM0", "/dev/ttyS1", "/dev/ttyS2",
                                                "/dev/ttyS10", "/dev/ttyUSB2", "/dev/ttyUSB10",
                                                "COM2", "COM10"}));
}

TEST(serial_link, open_failure_names_the_port)
{
    try {
        // The message names the port and carries the system's error text.
        comm::serial_link link("/nonexistent/ttyZ9", 38400, 0, 0);
        FAIL() << "opened a missing port";
    } catch (const protocol::error&) {
        FAIL() << "an open failure is the program's own exception";
    } catch (const exception& e) {
        EXPECT_EQ(std::string("Serial port /nonexistent/ttyZ9 open error: No such file or directory"), e.what());
    }
    try {
        test::pty_pair pty;
        // The pty exists, but the unsupported baud 12345 still fails the open.
        comm::serial_link link(pty.host_end(), 12345, 0, 0);
        FAIL() << "opened with an impossible baud";
    } catch (const exception& e) {
        EXPECT_NE(std::string::npos, std::string(e.what()).find("open error"));
    }
}

TEST(serial_link, time_outs_purge_and_partial_reads)
{
    test::pty_pair pty;
    comm::serial_link link(pty.host_end(), 38400, 2, 2);
    // A serial link reports itself as not networked.
    EXPECT_FALSE(link.network());
    comm::serial_timeouts old;
    comm::serial_timeouts quick;
    quick.read_interval = 50;
    quick.read_total_multiplier = 1;
    quick.read_total_constant = 150;
    // set_timeouts fills old with the values in force, 500, 10 and 500 here, and applies quick.
    link.set_timeouts(old, quick);
    EXPECT_EQ(500u, old.read_interval);
    EXPECT_EQ(10u, old.read_total_multiplier);
    EXPECT_EQ(500u, old.read_total_constant);

    // O_NOCTTY keeps the pty from becoming the test's controlling terminal.
    const int device = ::open(pty.device_end().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(device, 0);

    // A read that times out after 3 of 8 bytes.
    const std::uint8_t three[] = {7, 8, 9};
    ASSERT_EQ(3, ::write(device, three, 3));
    std::uint8_t in[8] = {};
    std::uint32_t received = 0;
    // Under the quick time-outs, the read of 8 bytes gives up holding the 3 that came, in order.
    EXPECT_FALSE(link.read(in, 8, received));
    EXPECT_EQ(3u, received);
    EXPECT_EQ(9, in[2]);

    // Bytes that arrived before a write (a late reply) are gone after it.
    ASSERT_EQ(3, ::write(device, three, 3));
    // The pause lets the three bytes reach the host end before the write, so they are stale when
    // the write purges.
    std::this_thread::sleep_for(100ms);
    const std::uint8_t request[] = {0x55, 0x66};
    EXPECT_TRUE(link.write(request, 2));
    std::uint8_t got[2] = {};
    std::uint32_t n = 0;
    // A pty read may return fewer bytes than asked for, so the loop runs until both bytes are in.
    while (n < 2) {
        const ssize_t r = ::read(device, got + n, 2 - n);
        ASSERT_GT(r, 0);
        n += static_cast<std::uint32_t>(r);
    }
    EXPECT_EQ(0x66, got[1]);
    // The write purged the stale bytes, so nothing is left to read.
    EXPECT_FALSE(link.read(in, 1, received));
    EXPECT_EQ(0u, received);

    // A complete read.
    ASSERT_EQ(3, ::write(device, three, 3));
    EXPECT_TRUE(link.read(in, 3, received));
    link.reset(); // a pty refuses modem control; the link carries on
    ::close(device);
}
