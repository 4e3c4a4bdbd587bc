// Every zelbus command and every injected fault against the simulator, over TCP on loopback
// and over a socat pty pair.
#include "comm/zelbus.h"
#include "support/eventually.h"
#include "support/zsim_support.h"
#include "zelta7/unit.h"

#include <gtest/gtest.h>


#include <boost/date_time/posix_time/posix_time.hpp>

#include <chrono>

#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>

namespace {

using bytes = std::vector<std::uint8_t>;
using test::hex;
using test::wire;

std::string plain_hex(const bytes& b)
{
    std::string s = hex(b);
    s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
    return s;
}

class zelbus_device : public ::testing::TestWithParam<wire> {
protected:
    void start(const std::vector<std::string>& extra = {})
    {
        if (GetParam() == wire::serial)
            pty_ = std::make_unique<test::pty_pair>();
        sim_ = std::make_unique<test::zsim_process>(extra, pty_ ? pty_->device_end() : std::string());
        p_ = test::connect_zelbus(GetParam(), *sim_, pty_.get());
    }
    void SetUp() override { start(); }

    bool tcp() const { return GetParam() == wire::tcp; }
    test::zsim_process& sim() { return *sim_; }
    comm::zelbus& p() { return *p_; }

    std::unique_ptr<test::pty_pair> pty_;
    std::unique_ptr<test::zsim_process> sim_;
    std::unique_ptr<comm::zelbus> p_;
};

std::string name_of(const ::testing::TestParamInfo<wire>& info)
{
    return info.param == wire::tcp ? "tcp" : "serial";
}

} // namespace

TEST_P(zelbus_device, memory_write_read_back_verify)
{
    bytes data(1000);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i * 7 + (i >> 8));
    data[5] = 0x10; // a DLE in the data travels doubled over the serial line
    test::recording_hook hook;
    p().hook = &hook;
    p().write_memory(0x20010, data.data(), static_cast<std::uint32_t>(data.size()));
    EXPECT_EQ(std::vector<std::string> {"stages 5"}, hook.matching("stages"));
    EXPECT_EQ(5u, sim().count(0xC4));
    EXPECT_EQ(plain_hex(bytes(data.begin(), data.begin() + 300)), sim().control("peek 0x20010 300"));

    bytes back(data.size());
    p().read_memory(0x20010, back.data(), static_cast<std::uint32_t>(back.size()));
    EXPECT_EQ(data, back);
    EXPECT_EQ(5u, sim().count(0xA8));

    std::vector<std::uint8_t> small(3);
    read_memory_vector(p(), 0x20010 + 5, small);
    EXPECT_EQ((bytes {data[5], data[6], data[7]}), small);
}

TEST_P(zelbus_device, identification_and_configuration_bytes)
{
    // Address 1 answers with its address and the command in front, which the protocol drops.
    EXPECT_EQ("71 03 01 53 00 11", hex(p().read_id()));
    sim().control("id 113 801 1 66");
    EXPECT_EQ("71 03 01 42 00 21", hex(p().read_id()));
    sim().control("flash 3 2");
    EXPECT_EQ(3, p().read_flash_size());
    EXPECT_EQ(2, p().read_flash_kind());
    const bytes stat = p().read_module_stat();
    ASSERT_EQ(197u, stat.size());
    EXPECT_EQ(64, stat[0]);
    sim().control("modstat 0102");
    EXPECT_TRUE(p().read_module_stat().empty()); // four bytes or fewer mean no block
}

TEST_P(zelbus_device, devices_answer_their_own_address_only)
{
    p_.reset();
    sim_.reset();
    pty_.reset();
    start({"--device", "1", "--device", "41:1553:1:L"});
    // A panel's address is above the range that prefixes the identification.
    auto panel = test::connect_zelbus(GetParam(), *sim_, pty_.get(), 41);
    EXPECT_EQ("71 06 01 4c 00 11", hex(panel->read_id()));
    panel.reset();
    EXPECT_EQ("71 03 01 53 00 11", hex(p().read_id()));
    // Nobody answers an address without a device.
    auto nobody = test::connect_zelbus(GetParam(), *sim_, pty_.get(), 5, test::silence_patience);
    EXPECT_THROW(nobody->save_mod(), protocol::receive_error);
    EXPECT_EQ(2u, sim().count());
}

TEST_P(zelbus_device, faults_from_the_command_line)
{
    p_.reset();
    sim_.reset();
    pty_.reset();
    start({"--fault", "refuse:2:e4", "--fault", "silence:1:e6"});
    p().save_mod(); // two refusals, then served
    EXPECT_EQ(3u, sim().count(0xE4));
    p().clear_arch(); // one silent try, then served
    EXPECT_EQ(2u, sim().count(0xE6));
}

TEST_P(zelbus_device, service_commands)
{
    p().command_d1(1);
    p().command_d1(0);
    p().restart(true);
    EXPECT_EQ("restarts=1 last_restart=255 d1=0 d3=0 saved=0 archives=0 trends= stats=",
              sim().control("log"));
    p().restart(false);
    p().save_mod();
    p().command_d3();
    p().clear_arch();
    const bytes nine(9, 0xFF);
    p().clear_trends(nine.data(), 9);
    p().clear_stat(nine.data(), 9, 3000);
    EXPECT_EQ("restarts=2 last_restart=0 d1=0 d3=1 saved=1 archives=1 trends=ffffffffffffffffff "
              "stats=ffffffffffffffffff",
              sim().control("log"));
    {
        d1_guard guard(p());
        EXPECT_NE(std::string::npos, sim().control("log").find("d1=1"));
    }
    EXPECT_NE(std::string::npos, sim().control("log").find("d1=0"));

    p().pulse();
    // Only a network link needs the keep-alive.
    EXPECT_EQ(tcp() ? 1u : 0u, sim().count(0xFF));
}

TEST_P(zelbus_device, clock_write_and_read_back)
{
    const auto t = boost::posix_time::time_from_string("2031-02-28 23:59:30");
    p().write_time(t);
    const auto back = p().read_time();
    EXPECT_LE((back - t).total_seconds(), 5);
    EXPECT_GE((back - t).total_seconds(), 0);

    sim().control("rawclock 0102030405" + std::string("07cf")); // year 1999
    EXPECT_EQ(boost::posix_time::time_from_string("2000-06-04 01:02:03"), p().read_time());
    sim().control("rawclock 0102030000" + std::string("07e8")); // day 0
    EXPECT_EQ(boost::posix_time::time_from_string("2024-01-01 01:02:03"), p().read_time());
    sim().control("rawclock 010203010c07e8"); // month byte 12
    EXPECT_THROW(p().read_time(), std::out_of_range);
    sim().control("rawclock 010203010b07e8");
    EXPECT_NO_THROW(p().read_time());
    // A reply of the wrong length is no clock.
    sim().control("rawclock 0102030405");
    EXPECT_THROW(p().read_time(), protocol::cmd_failed);
}

TEST_P(zelbus_device, debug_commands)
{
    p().debug_pause();
    sim().control("stop 513 0");
    EXPECT_EQ(std::make_pair(std::uint16_t(513), std::uint8_t(0)), p().read_stop_state());
    p().debug_step();
    EXPECT_EQ(std::make_pair(std::uint16_t(514), std::uint8_t(0)), p().read_stop_state());
    p().debug_run();
    EXPECT_EQ(1, p().read_stop_state().second);

    const bytes entries(24, 0x10);
    p().write_debug_point(0x0203, 2, 1, entries.data());
    EXPECT_NE(std::string::npos, sim().control("debug").find("points=1 point515=0201" + plain_hex(entries)));
    p().debug_clear_points();
    EXPECT_NE(std::string::npos, sim().control("debug").find("points=0"));

    sim().control("block 300 -2.5 7");
    const auto block = p().read_block_value(300);
    EXPECT_FLOAT_EQ(-2.5f, block.value);
    EXPECT_EQ(7u, block.status);

    p().write_hand_value(80, 3, true);
    auto channel = p().read_channel_value(80, 3);
    EXPECT_FLOAT_EQ(1.0f, channel.value);
    EXPECT_EQ(0, channel.status); // a hand value's status is normal
    p().write_analog_hand_value(121, 4, 12.75f);
    channel = p().read_channel_value(121, 4);
    EXPECT_FLOAT_EQ(12.75f, channel.value);
    sim().control("channel 40 2 3.5 17");
    channel = p().read_channel_value(40, 2);
    EXPECT_FLOAT_EQ(3.5f, channel.value);
    EXPECT_EQ(17, channel.status);

    sim().control("table 5 2 305419896");
    sim().control("table 5 4 7");
    EXPECT_EQ((std::vector<std::uint32_t> {0x12345678, 0, 7}), p().read_value_range(5, 2, 4));

    bytes records(260);
    for (std::size_t i = 0; i < records.size(); ++i)
        records[i] = static_cast<std::uint8_t>(i);
    sim().control("regulators 260 " + plain_hex(records));
    EXPECT_EQ(records, p().read_record_group(1));
    EXPECT_EQ(bytes(260, 0), p().read_record_group(0));
}

namespace {

struct fault_case {
    const char* name;
    const char* fault;           // zsim control fault spec
    std::function<void(comm::zelbus&)> call;
    std::uint32_t code;          // 0: the call succeeds
    unsigned long requests;      // requests the simulator saw
};

void save_mod(comm::zelbus& p) { p.save_mod(); }
void read_chunk(comm::zelbus& p)
{
    bytes b(16);
    p.read_memory(0x100, b.data(), 16);
}

// On a loaded machine a try may give up on its reply before the simulator has even read the
// request; the simulator counts it a moment later, and it must not spill into the next case.
unsigned long settled_count(test::zsim_process& sim, unsigned long expected)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    unsigned long n = sim.count();
    while (n < expected && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        n = sim.count();
    }
    return n;
}

void run_faults(test::zsim_process& sim, comm::zelbus& p, const std::vector<fault_case>& cases)
{
    for (const auto& c : cases) {
        sim.control("clear");
        sim.control(std::string("fault ") + c.fault);
        std::uint32_t code = 0;
        try {
            c.call(p);
        } catch (const protocol::error& e) {
            code = e.code();
        }
        EXPECT_EQ(c.code, code) << c.name;
        EXPECT_EQ(c.requests, settled_count(sim, c.requests)) << c.name;
    }
    sim.control("clear");
}

} // namespace

TEST_P(zelbus_device, faults_end_in_the_error_after_ten_tries)
{
    std::vector<fault_case> cases = {
        {"refusal", "refuse always", save_mod, 42, 10},
        {"foreign command byte", "foreign always", save_mod, 63, 10},
        {"short acknowledgement", "short always", save_mod, 2, 10},
        {"short memory reply", "short always", read_chunk, 5, 10},
        {"memory data crc", "data-crc always", read_chunk, 4, 10},
        {"refused memory read", "refuse always", read_chunk, 5, 10},
        {"recovers after three refusals", "refuse 3", save_mod, 0, 4},
        {"noise before the reply", "noise always", save_mod, 0, 1},
    };
    if (tcp()) {
        cases.push_back({"reply for another address", "other-address always", save_mod, 5, 10});
        // Over TCP the echo is taken for the reply, found wanting, and the next try succeeds.
        cases.push_back({"echo", "echo 1", save_mod, 0, 2});
    } else {
        cases.push_back({"wrong sum", "sum always", save_mod, 4, 10});
        cases.push_back({"wrong crc", "crc always", save_mod, 4, 10});
        cases.push_back({"line echo", "echo always", read_chunk, 0, 1});
    }
    run_faults(sim(), p(), cases);

    // After all that the device still serves normally.
    bytes b(4, 0xAB);
    p().write_memory(0x40, b.data(), 4);
    bytes back(4);
    p().read_memory(0x40, back.data(), 4);
    EXPECT_EQ(b, back);
}

// Faults where every try waits out the link's time-out: the link gets a short one.
TEST_P(zelbus_device, a_silent_or_cut_reply_ends_in_the_receive_error_after_ten_tries)
{
    std::vector<fault_case> cases = {
        {"silence", "silence always", save_mod, 2, 10},
        {"partial reply", "partial always", save_mod, 2, 10},
    };
    if (!tcp())
        cases.push_back({"endless noise", "flood always", save_mod, 5, 10});
    p_.reset();
    auto impatient = test::connect_zelbus(GetParam(), sim(), pty_.get(), 1, test::silence_patience);
    run_faults(sim(), *impatient, cases);
    impatient.reset();

    p_ = test::connect_zelbus(GetParam(), sim(), pty_.get());
    bytes b(4, 0xCD);
    p().write_memory(0x40, b.data(), 4);
    bytes back(4);
    p().read_memory(0x40, back.data(), 4);
    EXPECT_EQ(b, back);
}

TEST_P(zelbus_device, stale_bytes_are_never_values)
{
    sim().control("block 9 1.25 3");
    EXPECT_FLOAT_EQ(1.25f, p().read_block_value(9).value);
    sim().control("fault short always");
    EXPECT_THROW(p().read_block_value(9), protocol::bad_cmd_format);
    EXPECT_EQ(4, p().read_flash_kind()); // a short answer is no flash kind
    EXPECT_EQ(-1, p().read_flash_size());
    sim().control("clear");
}

TEST_P(zelbus_device, interrupt_unwinds_with_the_interrupt_exception)
{
    test::recording_hook hook;
    hook.interrupt_at_step = 3;
    p().hook = &hook;
    sim().control("fault silence always");
    EXPECT_THROW(p().save_mod(), unit::interrupt_exception);
    // Two tries went out; the third was stopped before it was sent. The simulator counts a
    // frame once it has read it, which on a busy machine can come after the exception; a
    // third frame would have arrived by the time a moment has passed after the second.
    EXPECT_TRUE(test::eventually([&] { return sim().count() >= 2u; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(2u, sim().count());
    EXPECT_EQ((std::vector<std::string> {"stage Try #1", "stage Try #2", "stage Try #3"}),
              hook.matching("stage Try"));

    // A hook that asks to stop ends the transaction with protocol::terminated.
    sim().control("clear");
    test::recording_hook stopper;
    stopper.stop_at_step = 1;
    p().hook = &stopper;
    EXPECT_THROW(p().save_mod(), protocol::terminated);
    EXPECT_EQ(0u, sim().count());

    // An interrupt between memory chunks.
    test::recording_hook chunker;
    chunker.interrupt_at_stage = 2;
    p().hook = &chunker;
    sim().control("clear");
    bytes big(1000);
    EXPECT_THROW(p().read_memory(0, big.data(), 1000), unit::interrupt_exception);
    EXPECT_EQ(2u, sim().count(0xA8));

    // An interrupt during a reply wait ends it at the next second.
    test::recording_hook waiter;
    waiter.interrupt_at_stage = 1;
    p().hook = &waiter;
    p().wait_divisor = 1;
    const bytes nine(9, 0xFF);
    EXPECT_THROW(p().clear_stat(nine.data(), 9, 3000), unit::interrupt_exception);
    EXPECT_EQ(std::vector<std::string> {"stages 3"}, waiter.matching("stages"));
    // (Its reply may still be on the line; this is the last command of the test.)
}

INSTANTIATE_TEST_SUITE_P(wires, zelbus_device, ::testing::Values(wire::tcp, wire::serial), name_of);
