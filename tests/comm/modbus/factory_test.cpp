// The protocol and link factories: what they build, and the line settings they fix.
#include "comm/datfile.h"
#include "comm/exch_params.h"
#include "comm/modbus.h"
#include "comm/protocol_factory.h"
#include "comm/serial_link.h"
#include "comm/tcp_link.h"
#include "comm/zelbus.h"
#include "support/temp_dir.h"
#include "support/zsim_support.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>
#include <boost/system/system_error.hpp>

#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace fs = boost::filesystem;

namespace {

// A listening socket on 127.0.0.N at a fixed port, N chosen by the test's name (the next
// one when that address is taken by a test running beside it).
class listener {
public:
    explicit listener(std::uint16_t port)
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        unsigned n = unsigned(std::hash<std::string>()(info->name()) % 200) + 20;
        for (int attempt = 0; attempt < 50 && fd_ < 0; ++attempt, ++n) {
            host_ = "127.0.0." + std::to_string(n % 250 + 2);
            fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in a {};
            a.sin_family = AF_INET;
            a.sin_port = htons(port);
            ::inet_pton(AF_INET, host_.c_str(), &a.sin_addr);
            if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 4) != 0) {
                ::close(fd_);
                fd_ = -1;
            }
        }
    }
    ~listener()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    const std::string& host() const { return host_; }
    // Waits up to one second for a client, accepts it and closes it at once. It returns false on a
    // timeout or a failed accept.
    bool accepted()
    {
        pollfd p {fd_, POLLIN, 0};
        if (::poll(&p, 1, 1000) != 1)
            return false;
        const int c = ::accept(fd_, nullptr, nullptr);
        if (c < 0)
            return false;
        ::close(c);
        return true;
    }
    bool ok() const { return fd_ >= 0; }

private:
    int fd_ = -1;
    std::string host_;
};

// The line settings of the open port: found through the process's own descriptor, since
// the port is opened exclusively.
bool port_settings(const std::string& path, termios& tio)
{
    char real[PATH_MAX];
    if (!::realpath(path.c_str(), real))
        return false;
    DIR* d = ::opendir("/proc/self/fd");
    bool found = false;
    for (dirent* e; d && !found && (e = ::readdir(d));) {
        // Zeroed, and readlink is held to one byte less than the buffer, so target always ends in
        // a terminator.
        char target[PATH_MAX] = {};
        const std::string link = std::string("/proc/self/fd/") + e->d_name;
        const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
        if (n > 0 && std::string(target) == real)
            found = ::tcgetattr(std::atoi(e->d_name), &tio) == 0;
    }
    if (d)
        ::closedir(d);
    return found;
}

// Only the type is set, and every other field keeps its default.
exch_params params(std::uint32_t type)
{
    exch_params p;
    p.type = type;
    return p;
}

} // namespace

// Type 4 opens a data file, so make_comm_link builds nothing. make_protocol throws until a file
// exists at p.location(). The inner scope closes the created file before it is reopened, and
// read_id then returns the {1, 2} written at creation.
TEST(factories, data_file_protocol_has_no_link)
{
    const test::temp_dir dir("zcfg7-factory");
    exch_params p = params(4);
    p.serial_number = 7;
    p.path = dir.path();
    EXPECT_EQ(make_comm_link(p), nullptr);
    EXPECT_THROW(make_protocol(nullptr, p), comm::datfile::read_error);
    { comm::datfile create(nullptr, p.location(), {1, 2}); }
    std::unique_ptr<protocol> proto = make_protocol(nullptr, p);
    ASSERT_NE(dynamic_cast<comm::datfile*>(proto.get()), nullptr);
    EXPECT_EQ(proto->hook, nullptr);
    EXPECT_EQ(proto->read_id(), (std::vector<std::uint8_t> {1, 2}));
}

TEST(factories, unknown_type_builds_nothing)
{
    // Types 0, 3 and 5 build neither a link nor a protocol.
    for (std::uint32_t type : {0u, 3u, 5u}) {
        const exch_params p = params(type);
        EXPECT_EQ(make_comm_link(p), nullptr);
        EXPECT_EQ(make_protocol(nullptr, p), nullptr);
    }
}

// Type 1 ignores the stored serial settings. The test stores 9600, even parity and two stop bits,
// and still expects 38400 8N1.
TEST(factories, zelbus_serial_line_is_always_38400_8n1)
{
    test::pty_pair pty;
    exch_params p = params(1);
    p.port = pty.host_end();
    p.serial.baud = 2;      // 9600
    p.serial.parity = 1;    // even
    p.serial.stopbits = 1;  // two
    std::unique_ptr<protocol> proto = make_protocol(nullptr, p);
    ASSERT_NE(dynamic_cast<comm::zelbus*>(proto.get()), nullptr);
    termios tio {};
    ASSERT_TRUE(port_settings(pty.host_end(), tio));
    EXPECT_EQ(::cfgetospeed(&tio), speed_t(B38400));
    // Of the parity, stop-bit and size bits, only CS8 may remain set.
    EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB | CSIZE), tcflag_t(CS8));
}

TEST(factories, modbus_serial_line_takes_the_stored_settings)
{
    struct line_case {
        std::uint32_t baud_value;
        speed_t speed;
        std::uint32_t interval_ms;
        std::uint32_t parity;
        std::uint32_t stopbits;
        tcflag_t flags;
    };
    // baud_value indexes the speeds 2400 to 115200, and the read interval falls from 140 ms to 40
    // ms as speed rises. parity 1 sets PARENB, parity 2 sets PARENB | PARODD, and stopbits 1 sets
    // CSTOPB.
    const line_case cases[] = {
        {0, B2400, 140, 0, 0, 0},
        {1, B4800, 120, 1, 0, PARENB},
        {2, B9600, 100, 2, 0, PARENB | PARODD},
        {3, B19200, 80, 0, 1, CSTOPB},
        {4, B38400, 60, 1, 1, PARENB | CSTOPB},
        {5, B57600, 50, 0, 0, 0},
        {6, B115200, 40, 2, 1, PARENB | PARODD | CSTOPB},
    };
    test::pty_pair pty;
    for (const line_case& c : cases) {
        SCOPED_TRACE(c.baud_value);
        exch_params p = params(2);
        p.port = pty.host_end();
        p.serial.baud = c.baud_value;
        p.serial.parity = c.parity;
        p.serial.stopbits = c.stopbits;
        std::unique_ptr<comm::link> link = make_comm_link(p);
        auto* serial = dynamic_cast<comm::serial_link*>(link.get());
        ASSERT_NE(serial, nullptr);
        comm::serial_timeouts now, again;
        // now receives the timeouts in force, which the checks below take as the ones the factory
        // set.
        serial->set_timeouts(now, comm::serial_timeouts());
        EXPECT_EQ(now.read_interval, c.interval_ms);
        EXPECT_EQ(now.read_total_multiplier, 10u);
        EXPECT_EQ(now.read_total_constant, 5u);
        EXPECT_EQ(now.write_total_multiplier, 5u);
        EXPECT_EQ(now.write_total_constant, 5u);
        termios tio {};
        ASSERT_TRUE(port_settings(pty.host_end(), tio));
        EXPECT_EQ(::cfgetospeed(&tio), c.speed);
        // A pseudo-terminal keeps no parity-enable bit (its driver clears it); the odd bit and
        // the stop bits stay as set.
        EXPECT_EQ(tio.c_cflag & (PARODD | CSTOPB), c.flags & (PARODD | CSTOPB));
    }
    // Type 2 over a serial port builds a Modbus protocol in RTU mode.
    exch_params p = params(2);
    p.port = pty.host_end();
    std::unique_ptr<protocol> proto = make_protocol(nullptr, p);
    auto* mb = dynamic_cast<comm::modbus*>(proto.get());
    ASSERT_NE(mb, nullptr);
    EXPECT_TRUE(mb->rtu());
}

TEST(factories, tcp_ports_are_fixed_per_protocol)
{
    struct tcp_case {
        std::uint32_t type;
        std::uint16_t port;
    };
    // Zelbus always connects to port 23847 and Modbus to 502. The listener must see the connection
    // while make_protocol runs.
    for (const tcp_case& c : {tcp_case {1, 23847}, tcp_case {2, 502}}) {
        SCOPED_TRACE(c.port);
        listener l(c.port);
        ASSERT_TRUE(l.ok());
        exch_params p = params(c.type);
        p.use_tcp = true;
        p.tcp_host = l.host();
        p.addr = 3;
        std::unique_ptr<protocol> proto = make_protocol(nullptr, p);
        ASSERT_NE(proto, nullptr);
        EXPECT_TRUE(l.accepted());
        if (c.type == 2) {
            auto* mb = dynamic_cast<comm::modbus*>(proto.get());
            ASSERT_NE(mb, nullptr);
            // Over TCP the Modbus protocol is not in RTU mode and takes its address from p.addr.
            EXPECT_FALSE(mb->rtu());
            EXPECT_EQ(mb->address(), 3);
        } else {
            EXPECT_NE(dynamic_cast<comm::zelbus*>(proto.get()), nullptr);
        }
    }
}

TEST(factories, link_failures_leave_the_factories)
{
    exch_params p = params(2);
    p.port = "/dev/zcfg7-no-such-port";
    try {
        make_protocol(nullptr, p);
        ADD_FAILURE() << "opened";
    } catch (const exception& e) {
        // rfind with position 0 only matches at the start, so this checks the message prefix.
        EXPECT_EQ(std::string(e.what()).rfind("Serial port /dev/zcfg7-no-such-port open error: ", 0),
                  0u)
            << e.what();
    }
    // Nothing listens on the Modbus port of this address: refused at once.
    p.use_tcp = true;
    p.tcp_host = "127.0.0.254";
    EXPECT_THROW(make_protocol(nullptr, p), boost::system::system_error);
}
