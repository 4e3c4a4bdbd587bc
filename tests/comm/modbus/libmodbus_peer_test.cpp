// Our Modbus client against libmodbus as the device, over TCP and over a pty pair.
#include "libmodbus_server.h"

#include "comm/modbus.h"
#include "comm/protocol_factory.h"
#include "comm/serial_link.h"
#include "comm/tcp_link.h"
#include "support/zsim_support.h"

#include <gtest/gtest.h>

#include <memory>

using comm::modbus;
using bytes = std::vector<std::uint8_t>;

using test::pattern;

namespace {

struct peer {
    std::unique_ptr<test::pty_pair> pty;
    std::unique_ptr<test::libmodbus_server> server;
    std::unique_ptr<modbus> client;
};

// The device at unit address 1 (RTU: device_unit); RTU at 19200 baud, even parity.
peer make_peer(bool tcp, int device_unit = 1)
{
    peer p;
    if (tcp) {
        p.server = test::libmodbus_server::tcp("127.0.0.1");
        auto link = std::make_unique<comm::tcp_link>("127.0.0.1", std::uint16_t(p.server->port()));
        p.client = std::make_unique<modbus>(nullptr, std::move(link), 1);
    } else {
        p.pty = std::make_unique<test::pty_pair>();
        p.server = test::libmodbus_server::rtu(p.pty->device_end(), 19200, 'E', 1, device_unit);
        auto link = std::make_unique<comm::serial_link>(p.pty->host_end(), 19200, 2, 0);
        comm::serial_timeouts old;
        comm::serial_timeouts t = modbus_serial_timeouts(19200);
        // A reply ends with the line's silence; the pty delivers every reply in one piece, so
        // a short silence is enough and keeps the many transactions cheap.
        t.read_interval = 20;
        link->set_timeouts(old, t);
        p.client = std::make_unique<modbus>(nullptr, std::move(link), 1);
    }
    return p;
}

} // namespace

class libmodbus_peer : public ::testing::TestWithParam<bool> {};
INSTANTIATE_TEST_SUITE_P(wire, libmodbus_peer, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "tcp" : "rtu"; });

TEST_P(libmodbus_peer, memory_round_trips_at_byte_addresses)
{
    peer p = make_peer(GetParam());
    struct area {
        std::uint32_t address, size;
    };
    const area areas[] = {{0, 1},      {1, 1},     {5, 3},      {5, 2},        {4, 2},
                          {0x101, 401}, {0x800, 200}, {0x1000, 999}, {0xFF00, 0x100}, {0xFFFF, 1}};
    unsigned seed = 1;
    for (const area& a : areas) {
        SCOPED_TRACE(a.address);
        const bytes around_before = p.server->peek(a.address == 0 ? 0 : a.address - 1, a.size + 2);
        const bytes data = pattern(a.size, seed++);
        p.client->write_memory(a.address, data.data(), a.size);
        EXPECT_EQ(p.server->peek(a.address, a.size), data);
        // The bytes that share a register with the ends are written back unchanged.
        bytes around = p.server->peek(a.address == 0 ? 0 : a.address - 1, a.size + 2);
        if (a.address > 0) {
            EXPECT_EQ(around.front(), around_before.front());
        }
        EXPECT_EQ(around.back(), around_before.back());

        bytes back(a.size);
        p.client->read_memory(a.address, back.data(), a.size);
        EXPECT_EQ(back, data);
    }
}

TEST_P(libmodbus_peer, reads_what_the_device_holds)
{
    peer p = make_peer(GetParam());
    const bytes data = pattern(600, 99);
    p.server->poke(0x2001, data);
    bytes back(600);
    p.client->read_memory(0x2001, back.data(), 600);
    EXPECT_EQ(back, data);
}

TEST_P(libmodbus_peer, identification)
{
    peer p = make_peer(GetParam());
    EXPECT_EQ(p.client->read_id(), p.server->identity);
}

TEST_P(libmodbus_peer, exception_replies_are_failures)
{
    peer p = make_peer(GetParam());
    // Registers past the device's last one: libmodbus answers "illegal data address".
    std::uint8_t b[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_THROW(p.client->read_part(0xFFFE, b, 6), protocol::bad_cmd_format);
    const int after_read = p.server->requests();
    EXPECT_THROW(p.client->write_part(0xFFFE, b, 6), protocol::bad_cmd_format);
    EXPECT_EQ(p.server->requests() - after_read, 3);
    EXPECT_EQ(p.server->peek(0xFFFE, 2), bytes(2, 0));
}

TEST(libmodbus_peer_rtu, set_zelbus)
{
    peer p = make_peer(false);
    p.client->wait_divisor = 100; // the device answers at once
    p.client->set_zelbus();
    EXPECT_EQ(p.server->requests(), 1);
}

TEST(libmodbus_peer_tcp, set_zelbus)
{
    peer p = make_peer(true);
    p.client->wait_divisor = 100; // the device answers at once
    p.client->set_zelbus();
    EXPECT_EQ(p.server->requests(), 1);
}

TEST(libmodbus_peer_rtu, other_units_stay_silent)
{
    peer p = make_peer(false, 2);
    // A silent line costs the whole read time-out per try; shortened here.
    comm::serial_timeouts t = modbus_serial_timeouts(19200), old;
    t.read_total_multiplier = 1;
    dynamic_cast<comm::serial_link&>(p.client->get_link()).set_timeouts(old, t);
    std::uint8_t b[2];
    EXPECT_THROW(p.client->read_part(0, b, 2), protocol::receive_error);
    EXPECT_THROW(p.client->read_id(), protocol::receive_error);
    EXPECT_EQ(p.server->requests(), 0);
}
