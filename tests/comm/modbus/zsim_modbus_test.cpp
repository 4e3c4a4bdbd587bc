// Modbus against the simulator: our client over TCP and a pty pair, zelbus and Modbus on
// the same byte memory, faults, a device backed by a data file, and libmodbus as the client.
#include "comm/datfile.h"
#include "comm/exch_params.h"
#include "comm/modbus.h"
#include "comm/protocol_factory.h"
#include "comm/serial_link.h"
#include "comm/tcp_link.h"
#include "comm/zelbus.h"
#include "support/temp_dir.h"
#include "support/zsim_support.h"
#include "zelta7/devices/version.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <modbus/modbus.h>

#include <chrono>
#include <memory>

namespace fs = boost::filesystem;
using namespace std::chrono_literals;
using bytes = std::vector<std::uint8_t>;
using comm::modbus;

using test::pattern;

namespace {

// The identification the simulator's default device gives: 'q', type 785, version 1, 'S'.
const bytes default_identity = {'q', 0x03, 1, 'S', 0, 0x11};

// Starts the simulator with its Modbus listener either on TCP port 502 or on the device end of a
// pty pair, and builds clients for the other end. pty is declared before sim, so sim is destroyed
// first and the simulator goes away before its pty is closed.
struct rig {
    std::unique_ptr<test::pty_pair> pty;
    std::unique_ptr<test::zsim_process> sim;

    // extra is taken by value, so the options appended here never reach the caller's vector.
    explicit rig(bool tcp, std::vector<std::string> extra = {})
    {
        if (tcp) {
            extra.insert(extra.end(), {"--modbus-port", "502"});
        } else {
            // The pty must exist before the simulator starts, because its device path goes on the
            // simulator's command line.
            pty = std::make_unique<test::pty_pair>();
            extra.insert(extra.end(), {"--modbus-serial", pty->device_end()});
        }
        sim = std::make_unique<test::zsim_process>(extra);
    }

    // Our client on a fresh link, with short time-outs for silent devices. An impatient one
    // is for a device that is meant to stay silent or cut its reply: every try fails anyway.
    std::unique_ptr<modbus> client(std::uint8_t address = 1, bool impatient = false)
    {
        std::unique_ptr<comm::link> l;
        // A rig without a pty is a TCP rig, so the wire is chosen here from pty alone.
        if (!pty) {
            l = std::make_unique<comm::tcp_link>(sim->host(), modbus_tcp_port,
                                                 impatient ? 100ms : 500ms);
        } else {
            auto s = std::make_unique<comm::serial_link>(pty->host_end(), 19200, 0, 0);
            // The timeouts start from the Modbus defaults for 19200 baud, and only the three read
            // fields below are changed.
            comm::serial_timeouts t = modbus_serial_timeouts(19200), old;
            // The pty delivers every reply in one piece: a short silence ends it.
            t.read_interval = 20;
            // An impatient client drops the multiplier and keeps only the constant of 100 below.
            t.read_total_multiplier = impatient ? 0 : 1;
            t.read_total_constant = 100;
            s->set_timeouts(old, t);
            l = std::move(s);
        }
        // address is the Modbus unit address the client sends to, 1 for the simulator's default
        // device.
        return std::make_unique<modbus>(nullptr, std::move(l), address);
    }

    // Reads device memory directly through the simulator's control channel, bypassing Modbus, so
    // the tests can check what a write really stored.
    bytes peek(std::uint32_t address, std::uint32_t count)
    {
        const std::string hex = sim->control("peek " + std::to_string(address) + " " + std::to_string(count));
        bytes out;
        // The reply is parsed as unseparated hex pairs, e.g. "0a1f" gives {0x0A, 0x1F}; a trailing
        // odd digit is dropped by the i + 1 bound.
        for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
            out.push_back(std::uint8_t(std::stoul(hex.substr(i, 2), nullptr, 16)));
        return out;
    }
};

// test::hex gives pairs separated by blanks, e.g. "11 22 33", unlike the packed text that peek
// parses.
std::string hex_of(const bytes& b) { return test::hex(b); }

// The link settings of Modbus TCP to the simulator's device at address 1.
exch_params modbus_params(const test::zsim_process& sim)
{
    exch_params p;
    p.use_tcp = true;
    p.tcp_host = sim.host();
    p.addr = 1;
    // In these tests type 2 builds the Modbus client and type 1 the zelbus one on the same host.
    p.type = 2;
    return p;
}

} // namespace

// The parameter is true for Modbus TCP and false for RTU over the pty; the name generator turns it
// into the tcp and rtu suffixes.
class zsim_modbus : public ::testing::TestWithParam<bool> {};
INSTANTIATE_TEST_SUITE_P(wire, zsim_modbus, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "tcp" : "rtu"; });

TEST_P(zsim_modbus, memory_is_the_devices_byte_memory)
{
    rig r(GetParam());
    auto mb = r.client();
    struct area {
        std::uint32_t address, size;
    };
    unsigned seed = 3;
    // The areas cover a single byte, an odd start, an odd start with an odd length of 401, and an
    // area whose last byte is 0xFFFF. Registers are byte-addressed, so odd bounds force the client
    // to handle half-used registers. seed++ gives each area its own pattern.
    for (const area& a : {area {0, 1}, area {7, 2}, area {0x101, 401}, area {0xFF01, 0xFF}}) {
        SCOPED_TRACE(a.address);
        const bytes data = pattern(a.size, seed++);
        mb->write_memory(a.address, data.data(), a.size);
        EXPECT_EQ(r.peek(a.address, a.size), data);
        bytes back(a.size);
        mb->read_memory(a.address, back.data(), a.size);
        EXPECT_EQ(back, data);
    }

    // What zelbus writes, Modbus reads; and the other way round.
    auto zb = test::connect_zelbus(test::wire::tcp, *r.sim, nullptr);
    const bytes z = pattern(333, 77);
    zb->write_memory(0x4001, z.data(), 333);
    bytes back(333);
    mb->read_memory(0x4001, back.data(), 333);
    EXPECT_EQ(back, z);
    const bytes m = pattern(250, 78);
    mb->write_memory(0x5003, m.data(), 250);
    back.assign(250, 0);
    zb->read_memory(0x5003, back.data(), 250);
    EXPECT_EQ(back, m);
}

TEST_P(zsim_modbus, identification_matches_zelbus)
{
    rig r(GetParam());
    auto mb = r.client();
    EXPECT_EQ(mb->read_id(), default_identity);
    auto zb = test::connect_zelbus(test::wire::tcp, *r.sim, nullptr);
    EXPECT_EQ(zb->read_id(), default_identity);
    // The version check of a write passes over Modbus as over zelbus.
    const version processor(module_modif(785));
    // The check runs over the Modbus client, so it relies on read_id answering as zelbus does.
    EXPECT_NO_THROW(processor.check_ver(*mb, true));
}

TEST_P(zsim_modbus, set_zelbus_is_answered)
{
    rig r(GetParam());
    auto mb = r.client();
    mb->wait_divisor = 100; // the simulator answers at once
    mb->set_zelbus();
    // The request is function 5, write single coil, to coil 0x000F with the on value 0xFF00. It
    // must arrive exactly once.
    EXPECT_EQ(r.sim->count(5), 1u);
    EXPECT_EQ(r.sim->control("last"), "05000fff00");
}

TEST_P(zsim_modbus, memory_end_is_an_exception_reply)
{
    // 32768 bytes end at 0x7FFF, so 4 bytes from 0x7FFC fit exactly. 4 bytes from 0x7FFE would
    // reach 0x8001, and both the read and the write get an exception reply, seen as
    // bad_cmd_format.
    rig r(GetParam(), {"--memory-size", "32768"});
    auto mb = r.client();
    std::uint8_t b[4] = {};
    mb->read_part(0x7FFC, b, 4);
    EXPECT_THROW(mb->read_part(0x7FFE, b, 4), protocol::bad_cmd_format);
    EXPECT_THROW(mb->write_part(0x7FFE, b, 4), protocol::bad_cmd_format);
}

TEST_P(zsim_modbus, faults)
{
    const bool tcp = GetParam();
    struct fault_case {
        const char* fault;
        bool rtu_only;
        std::uint32_t code;  // 0: the read succeeds
        unsigned requests;   // what the device saw
        bool silent;         // every try waits out the link's time-out
    };
    // code 0xFFFF stands for a partial reply, which may fail with either 2 or 4. Failing cases
    // expect three requests, and the :2 cases also see three but still succeed. Echo and noise
    // succeed on the first request.
    const fault_case cases[] = {
        {"silence:always", false, 2, 3, true},
        {"refuse:always", false, 5, 3, false},
        {"foreign:always", false, 5, 3, false},
        {"other-address:always", false, 5, 3, false},
        {"short:always", false, 63, 3, false},
        {"partial:always", false, 0xFFFF, 3, true},
        {"crc:always", true, 4, 3, false},
        {"echo:always", true, 0, 1, false},
        {"noise:always", true, 0, 1, false},
        {"silence:2", false, 0, 3, false},
        {"crc:2", true, 0, 3, false},
    };
    rig r(tcp);
    const bytes data = pattern(64, 5);
    // The data is written once, with a default client, before any fault is set.
    r.client()->write_memory(0x100, data.data(), 64);
    for (const fault_case& c : cases) {
        // CRC, echo and noise faults only make sense in RTU framing, since Modbus TCP frames carry
        // no CRC.
        if (c.rtu_only && tcp)
            continue;
        SCOPED_TRACE(c.fault);
        // Each case gets a new client, impatient only where every try is expected to time out.
        auto mb = r.client(1, c.silent);
        // Counts are cleared first so that count() at the end sees only this case's requests.
        r.sim->control("clear");
        r.sim->control(std::string("fault ") + c.fault);
        bytes back(64);
        try {
            mb->read_memory(0x100, back.data(), 64);
            // A read that succeeds must be one the table expects to succeed, and it must return
            // the data written earlier.
            EXPECT_EQ(c.code, 0u);
            EXPECT_EQ(back, data);
        } catch (const protocol::error& e) {
            if (c.code == 0xFFFF)
                EXPECT_TRUE(e.code() == 2 || e.code() == 4) << e.code();
            else
                EXPECT_EQ(e.code(), c.code) << e.what();
        }
        EXPECT_EQ(r.sim->count(), c.requests);
    }
}

// Modbus listens on 502 and zelbus on its own port, and both are built by make_protocol from one
// set of parameters that differ only in type.
TEST(zsim_modbus_factories, both_protocols_on_their_fixed_ports)
{
    test::zsim_process sim({"--modbus-port", "502"});
    exch_params p = modbus_params(sim);
    std::unique_ptr<protocol> mb = make_protocol(nullptr, p);
    p.type = 1;
    std::unique_ptr<protocol> zb = make_protocol(nullptr, p);
    const bytes data = pattern(500, 9);
    mb->write_memory(0x1235, data.data(), 500);
    bytes back(500);
    zb->read_memory(0x1235, back.data(), 500);
    EXPECT_EQ(back, data);
    EXPECT_EQ(mb->read_id(), zb->read_id());
}

TEST(zsim_modbus_datfile, device_memory_lives_in_the_data_file)
{
    const test::temp_dir temp("zcfg7-zsimdat");
    const fs::path& dir = temp.path();
    const comm::datfile_location loc {7, dir};
    const bytes id = {'q', 0x03, 2, 'T', 0, 0x21};
    {
        // Writes 4 bytes into a new data file for the identity id; the scope closes the file
        // before the simulator opens it.
        comm::datfile f(nullptr, loc, id, 5, 6);
        const bytes before = {1, 2, 3, 4};
        f.write_memory(0x10, before.data(), 4);
    }
    const bytes data = pattern(300, 11);
    {
        // The simulator is pointed at the same folder and the 7 of loc. Its scope ends before the
        // file is reopened below, so the simulator is gone first.
        test::zsim_process sim({"--modbus-port", "502", "--data-file", "1:7:" + dir.string()});
        exch_params p = modbus_params(sim);
        std::unique_ptr<protocol> mb = make_protocol(nullptr, p);
        EXPECT_EQ(mb->read_id(), id);
        std::uint8_t four[4] = {};
        mb->read_memory(0x10, four, 4);
        EXPECT_EQ(bytes(four, four + 4), (bytes {1, 2, 3, 4}));
        mb->write_memory(0x2001, data.data(), 300);

        p.type = 1;
        std::unique_ptr<protocol> zb = make_protocol(nullptr, p);
        // The 5 given to the datfile constructor comes back as the flash size over zelbus.
        EXPECT_EQ(zb->read_flash_size(), 5);
        EXPECT_EQ(zb->read_id(), id);
    }
    comm::datfile f(nullptr, loc);
    bytes back(300);
    f.read_memory(0x2001, back.data(), 300);
    EXPECT_EQ(back, data);
    // The last register also holds the byte after the area, read back and written again.
    EXPECT_EQ(fs::file_size(f.file_path()), 512u + 0x2001 + 300 + 1);
}

TEST(zsim_modbus_datfile, a_bad_data_file_is_refused_at_start)
{
    const test::temp_dir temp("zcfg7-zsimdat");
    const fs::path& dir = temp.path();
    // The folder holds no data file, so the simulator fails at start and zsim_process throws.
    EXPECT_THROW(test::zsim_process({"--data-file", "1:7:" + dir.string()}), std::runtime_error);
}

class libmodbus_client_on_zsim : public ::testing::TestWithParam<bool> {};
INSTANTIATE_TEST_SUITE_P(wire, libmodbus_client_on_zsim, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "tcp" : "rtu"; });

TEST_P(libmodbus_client_on_zsim, registers_are_byte_addressed)
{
    rig r(GetParam(), {"--memory-size", "65536"});
    // RTU uses the pty's host end at 19200 baud, 8N1, the same rate the rig's own client uses.
    modbus_t* ctx = GetParam() ? modbus_new_tcp(r.sim->host().c_str(), 502)
                               : modbus_new_rtu(r.pty->host_end().c_str(), 19200, 'N', 8, 1);
    ASSERT_NE(ctx, nullptr);
    ASSERT_EQ(modbus_set_slave(ctx, 1), 0);
    ASSERT_EQ(modbus_connect(ctx), 0) << modbus_strerror(errno);

    // Register 0x100 holds the bytes at 0x100 and 0x101; register 0x102 those at 0x102 ...
    const std::uint16_t regs[3] = {0x1122, 0x3344, 0x5566};
    ASSERT_EQ(modbus_write_registers(ctx, 0x100, 3, regs), 3) << modbus_strerror(errno);
    EXPECT_EQ(hex_of(r.peek(0x100, 6)), "11 22 33 44 55 66");

    std::uint16_t back[2] = {};
    // Reading from the odd register 0x101 gives overlapping byte pairs, 0x22 0x33 and 0x44 0x55,
    // which shows that each register address is a byte address.
    ASSERT_EQ(modbus_read_registers(ctx, 0x101, 2, back), 2) << modbus_strerror(errno);
    EXPECT_EQ(back[0], 0x2233);
    EXPECT_EQ(back[1], 0x4455);

    std::uint8_t id[32] = {};
    const int n = modbus_report_slave_id(ctx, sizeof id, id);
    // Server id, run indicator, then the rest of the identification.
    ASSERT_EQ(n, 7);
    // The first identity byte serves as the server id, 0xFF follows as the run indicator, then
    // come the remaining five bytes of default_identity.
    EXPECT_EQ(bytes(id, id + 7), (bytes {'q', 0xFF, 0x03, 1, 'S', 0, 0x11}));

    // This is the same coil 15 that set_zelbus writes.
    EXPECT_EQ(modbus_write_bit(ctx, 15, 1), 1) << modbus_strerror(errno);

    // Past the memory's end, and a function the device does not have: exception replies.
    std::uint16_t far[2];
    // Two registers from 0xFFFF need bytes up to 0x10000, past 65536 bytes of memory.
    EXPECT_EQ(modbus_read_registers(ctx, 0xFFFF, 2, far), -1);
    EXPECT_EQ(errno, EMBXILADD);
    std::uint16_t inputs[1];
    // Function 4, read input registers, is not implemented by the device.
    EXPECT_EQ(modbus_read_input_registers(ctx, 0, 1, inputs), -1);
    EXPECT_EQ(errno, EMBXILFUN);

    modbus_close(ctx);
    modbus_free(ctx);
}
