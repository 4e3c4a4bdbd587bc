// The Modbus client frame by frame, against a scripted link.
#include "fake_device.h"

#include "comm/modbus.h"
#include "support/zsim_support.h"
#include "zelta7/unit.h"

#include <gtest/gtest.h>

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <memory>
#include <string>
#include <vector>

using comm::modbus;
using test::bytes;
using test::memory_device;
using test::script_link;

namespace {

struct rig {
    memory_device dev;
    // Points into the script_link that mb owns after construction, so it stays usable as long as
    // mb lives.
    script_link* link;
    // What the device answers; set_device replaces it.
    test::device_function device;
    // Only rewires the link; device keeps the original, so a test can take r.device as the inner
    // device of a wrapper it installs here.
    void set_device(test::device_function f) { test::attach(*link, f); }
    std::unique_ptr<modbus> mb;

    rig(bool tcp, std::uint8_t address = 1,
        std::function<void(bytes&, int)> mangle = nullptr)
    {
        auto l = std::make_unique<script_link>(tcp);
        link = l.get();
        // The mangle try counter lives in a shared_ptr, so copies of device, such as a wrapper's
        // inner one, count tries together.
        device = tcp ? test::tcp_device(dev, mangle) : test::rtu_device(dev, address, mangle);
        set_device(device);
        // address is the RTU slave address, and for TCP the unit byte of the header, 9 in
        // header_and_transaction_identifier.
        mb = std::make_unique<modbus>(nullptr, std::move(l), address);
        // Each byte is i*13+5 modulo 256, so neighbours differ (byte 4 holds 57, byte 5 holds 70)
        // and a write that clobbers a neighbour shows in a full memory compare.
        for (std::size_t i = 0; i < dev.mem.size(); ++i)
            dev.mem[i] = std::uint8_t(i * 13 + 5);
    }
};

// Only E is caught, so an exception of another type escapes and fails the test; the message must
// match exactly.
template <class E>
void expect_error(const std::function<void()>& f, const std::string& text)
{
    try {
        f();
        ADD_FAILURE() << "no error, expected " << text;
    } catch (const E& e) {
        EXPECT_EQ(std::string(e.what()), text);
    }
}

// Drops the address byte and the two CRC bytes of an RTU frame.
bytes pdu_of_rtu(const bytes& frame) { return bytes(frame.begin() + 1, frame.end() - 2); }

} // namespace

// false runs the RTU framing, true the TCP framing.
class modbus_both : public ::testing::TestWithParam<bool> {};
INSTANTIATE_TEST_SUITE_P(framing, modbus_both, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "tcp" : "rtu"; });

TEST_P(modbus_both, read_of_one_odd_byte_asks_for_its_register)
{
    rig r(GetParam());
    std::uint8_t b = 0;
    r.mb->read_part(5, &b, 1);
    ASSERT_EQ(r.dev.pdus.size(), 1u);
    // Byte 5 is the second half of register 4, so a single register from 4 is asked for and b gets
    // its second byte.
    EXPECT_EQ(r.dev.pdus[0], (bytes {0x03, 0x00, 0x04, 0x00, 0x01}));
    EXPECT_EQ(b, r.dev.mem[5]);
}

TEST_P(modbus_both, writes_keep_the_neighbours_of_half_used_registers)
{
    struct write_case {
        std::uint32_t address, size;
        std::vector<bytes> read_backs;  // the read requests before the write
        bytes write_head;               // function, start, quantity, byte count
    };
    // Worked case 0x1001, 200: bytes 0x1001 to 0x10C8 lie in registers 0x1000 to 0x10C8, so
    // registers 0x1000 and 0x10C8 are read back first for bytes 0x1000 and 0x10C9, and the write
    // covers 101 (0x65) registers, 202 (0xCA) bytes. An even start with an odd end, as 4 and 2,
    // needs no read-back.
    const write_case cases[] = {
        {5, 3, {{0x03, 0x00, 0x04, 0x00, 0x01}}, {0x10, 0x00, 0x04, 0x00, 0x02, 0x04}},
        {5, 2, {{0x03, 0x00, 0x04, 0x00, 0x01}, {0x03, 0x00, 0x06, 0x00, 0x01}},
         {0x10, 0x00, 0x04, 0x00, 0x02, 0x04}},
        {4, 2, {}, {0x10, 0x00, 0x04, 0x00, 0x01, 0x02}},
        {4, 3, {{0x03, 0x00, 0x06, 0x00, 0x01}}, {0x10, 0x00, 0x04, 0x00, 0x02, 0x04}},
        {0xFFFE, 2, {}, {0x10, 0xFF, 0xFE, 0x00, 0x01, 0x02}},
        {0x1001, 200, {{0x03, 0x10, 0x00, 0x00, 0x01}, {0x03, 0x10, 0xC8, 0x00, 0x01}},
         {0x10, 0x10, 0x00, 0x00, 0x65, 0xCA}},
    };
    for (const write_case& c : cases) {
        SCOPED_TRACE(c.address);
        // A fresh rig per case, so each starts from the filled memory and an empty PDU list.
        rig r(GetParam());
        const bytes before = r.dev.mem;
        bytes data(c.size);
        for (std::size_t i = 0; i < data.size(); ++i)
            data[i] = std::uint8_t(0xA0 + i);
        r.mb->write_part(c.address, data.data(), c.size);
        // Read-backs first, then exactly one write PDU.
        ASSERT_EQ(r.dev.pdus.size(), c.read_backs.size() + 1);
        for (std::size_t i = 0; i < c.read_backs.size(); ++i)
            EXPECT_EQ(r.dev.pdus[i], c.read_backs[i]);
        const bytes& w = r.dev.pdus.back();
        EXPECT_EQ(bytes(w.begin(), w.begin() + 6), c.write_head);
        // The data after the six-byte head is as long as the byte count says.
        EXPECT_EQ(w.size(), 6u + w[5]);
        bytes expected = before;
        std::copy(data.begin(), data.end(), expected.begin() + c.address);
        // Comparing the whole memory shows that only the written bytes changed.
        EXPECT_EQ(r.dev.mem, expected);
    }
}

TEST_P(modbus_both, memory_moves_in_chunks_with_progress)
{
    rig r(GetParam());
    test::recording_hook hook;
    r.mb->hook = &hook;
    bytes data(401);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = std::uint8_t(i ^ 0x5A);
    r.mb->write_memory(0x300, data.data(), std::uint32_t(data.size()));
    EXPECT_EQ(bytes(r.dev.mem.begin() + 0x300, r.dev.mem.begin() + 0x300 + 401), data);
    // Three chunks of 200, 200 and 1 bytes; the last needs its neighbour read back.
    ASSERT_EQ(r.dev.pdus.size(), 4u);
    // 0x300 + 400 = 0x490 is even, so the one-byte last chunk leaves byte 0x491 of register 0x490
    // to be read back; the two 200-byte chunks start and end on register bounds and need none.
    EXPECT_EQ(r.dev.pdus[2], (bytes {0x03, 0x04, 0x90, 0x00, 0x01}));
    // One step per transaction and a next stage after each chunk, so the last chunk, with its
    // read-back, reports two steps.
    const std::vector<std::string> expected_calls = {"stages 3", "step", "next stage", "step",
                                                     "next stage", "step", "step", "next stage"};
    EXPECT_EQ(hook.calls, expected_calls);

    hook.calls.clear();
    bytes back(401);
    r.mb->read_memory(0x300, back.data(), 401);
    EXPECT_EQ(back, data);
    EXPECT_EQ(hook.calls.front(), "stages 3");

    hook.calls.clear();
    const auto sent = r.link->writes.size();
    // A zero size announces no stages and sends nothing.
    r.mb->read_memory(0x300, back.data(), 0);
    EXPECT_EQ(hook.calls, std::vector<std::string> {"stages 0"});
    EXPECT_EQ(r.link->writes.size(), sent);
}

TEST_P(modbus_both, limits_are_checked_before_any_traffic)
{
    rig r(GetParam());
    std::uint8_t buf[300] = {};
    // Each message carries the offending address or size; for a start past 0xFFFF it is the start
    // itself.
    expect_error<modbus::address_error>([&] { r.mb->read_part(0x10000, buf, 1); },
                                        "Адрес вне допустимого интервала: 65536");
    expect_error<modbus::address_error>([&] { r.mb->write_part(0x10001, buf, 1); },
                                        "Адрес вне допустимого интервала: 65537");
    expect_error<modbus::size_error>([&] { r.mb->read_part(0, buf, 257); },
                                     "Размер пакета вне допустимого интервала: 257");
    expect_error<modbus::size_error>([&] { r.mb->read_part(1, buf, 256); },
                                     "Размер пакета вне допустимого интервала: 256");
    // A write's byte count is a single byte.
    expect_error<modbus::size_error>([&] { r.mb->write_part(0, buf, 255); },
                                     "Размер пакета вне допустимого интервала: 255");
    // The trailing read-back would leave the register range.
    expect_error<modbus::address_error>([&] { r.mb->write_part(0xFFFF, buf, 2); },
                                        "Адрес вне допустимого интервала: 65537");
    // An area that runs past the register range is refused as a whole.
    std::uint8_t big[500] = {};
    // 65680 is 0xFF00 + 400, the end of the second 200-byte chunk, the first that runs past
    // 0xFFFF; nothing is sent even for the first chunk, which would fit.
    expect_error<modbus::address_error>([&] { r.mb->write_memory(0xFF00, big, 500); },
                                        "Адрес вне допустимого интервала: 65680");
    expect_error<modbus::address_error>([&] { r.mb->read_memory(0xFF00, big, 500); },
                                        "Адрес вне допустимого интервала: 65680");
    // 0xFFFF + 2 = 65537, the end of the only chunk.
    expect_error<modbus::address_error>([&] { r.mb->write_memory(0xFFFF, buf, 2); },
                                        "Адрес вне допустимого интервала: 65537");
    // None of the refused calls reached the link.
    EXPECT_TRUE(r.link->writes.empty());
    // The top of the range itself is reachable.
    r.mb->read_part(0xFFFF, buf, 1);
    EXPECT_EQ(buf[0], r.dev.mem[0xFFFF]);
    // 0xFF38 + 199 ends at byte 0xFFFF, the second half of register 0xFFFE, so no trailing
    // read-back leaves the range and the write is sent.
    r.mb->write_memory(0xFF38, buf, 200 - 1);
    EXPECT_EQ(r.dev.pdus.back()[0], 0x10);
}

TEST_P(modbus_both, exception_reply_is_a_failure)
{
    // The device answers every read with an exception.
    rig r(GetParam());
    r.set_device([&](const bytes& frame) -> bytes {
        if (GetParam()) {
            // 0x83 with code 0x02 is a Read Holding Registers exception; TCP length 3 covers unit,
            // function and code.
            return {frame[0], frame[1], 0, 0, 0, 3, frame[6], 0x83, 0x02};
        }
        // The RTU reply has a correct CRC, so only its content fails.
        bytes reply = {1, 0x83, 0x02};
        test::append_crc(reply);
        return reply;
    });
    std::uint8_t b[2];
    expect_error<protocol::bad_cmd_format>([&] { r.mb->read_part(0, b, 2); }, "Bad command format");
    // Three tries, each followed by a reset of the link, before the exception is reported.
    EXPECT_EQ(r.link->writes.size(), 3u);
    EXPECT_EQ(r.link->resets, 3);
}

TEST_P(modbus_both, reply_checks)
{
    struct fault {
        const char* what;
        std::function<void(bytes&)> change;  // on the reply PDU
        bool write;                           // the fault concerns a write
    };
    const fault faults[] = {
        {"short but consistent read", [](bytes& p) { p.resize(p.size() - 2); p[1] -= 2; }, false},
        {"byte count disagrees", [](bytes& p) { p[1] += 2; }, false},
        {"write echo of another start", [](bytes& p) { p[2] ^= 2; }, true},
        {"write echo of another quantity", [](bytes& p) { p[4] += 1; }, true},
        {"write echo cut short", [](bytes& p) { p.resize(3); }, true},
    };
    for (const fault& f : faults) {
        SCOPED_TRACE(f.what);
        rig r(GetParam());
        auto inner = r.device;
        // Unpacks the good reply, changes the PDU only when its kind matches the fault, and
        // repacks it with a correct length or CRC, so that only the PDU content is wrong.
        r.set_device([&](const bytes& frame) -> bytes {
            bytes reply = inner(frame);
            const bool tcp = GetParam();
            bytes pdu = tcp ? bytes(reply.begin() + 7, reply.end())
                            : bytes(reply.begin() + 1, reply.end() - 2);
            // A read fault leaves write echoes alone, and a write fault leaves read replies alone.
            if ((pdu[0] == 0x10) == f.write)
                f.change(pdu);
            bytes out;
            if (tcp) {
                out = bytes(reply.begin(), reply.begin() + 7);
                // The length is recomputed since the change may resize the PDU.
                out[4] = std::uint8_t((pdu.size() + 1) >> 8);
                out[5] = std::uint8_t(pdu.size() + 1);
                out.insert(out.end(), pdu.begin(), pdu.end());
            } else {
                out = {reply[0]};
                out.insert(out.end(), pdu.begin(), pdu.end());
                test::append_crc(out);
            }
            return out;
        });
        std::uint8_t b[4] = {1, 2, 3, 4};
        // Four bytes at 0 are register aligned, so no read-back is sent and the only 0x10 reply is
        // the write's echo.
        if (f.write)
            expect_error<protocol::cmd_failed>([&] { r.mb->write_part(0, b, 4); }, "Command failed");
        else
            expect_error<protocol::cmd_failed>([&] { r.mb->read_part(0, b, 4); }, "Command failed");
        // Each fault is retried up to the three tries.
        EXPECT_EQ(r.link->writes.size(), 3u);
    }
}

TEST_P(modbus_both, silence_ends_in_a_receive_error_after_three_tries)
{
    rig r(GetParam());
    // Without a device the link answers nothing to any frame.
    r.set_device(nullptr);
    std::uint8_t b[2];
    expect_error<protocol::receive_error>([&] { r.mb->read_part(0, b, 2); }, "Receive error");
    EXPECT_EQ(r.link->writes.size(), 3u);
    EXPECT_EQ(r.link->resets, 3);
}

TEST_P(modbus_both, a_failed_try_is_retried)
{
    const bool tcp = GetParam();
    // The first two replies are spoiled and the third is good.
    rig r(tcp, 1, [tcp](bytes& frame, int attempt) {
        if (attempt < 2) {
            if (tcp)
                frame[1] ^= 0x10;  // the transaction of another request
            else
                frame.back() ^= 1;  // a wrong CRC
        }
    });
    std::uint8_t b[2];
    r.mb->read_part(0x20, b, 2);
    EXPECT_EQ(r.link->writes.size(), 3u);
    // Only the two failed tries reset the link.
    EXPECT_EQ(r.link->resets, 2);
    EXPECT_EQ(bytes(b, b + 2), bytes(r.dev.mem.begin() + 0x20, r.dev.mem.begin() + 0x22));
}

TEST_P(modbus_both, identification)
{
    rig r(GetParam());
    r.dev.identity = {0x2A, 'Z', 'E', 'L', 'T', 'A', '-', '7'};
    const bytes id = r.mb->read_id();
    // The result is the identity alone: the function, byte count and 0xFF run indicator are
    // dropped.
    EXPECT_EQ(id, (bytes {0x2A, 'Z', 'E', 'L', 'T', 'A', '-', '7'}));
    EXPECT_EQ(r.dev.pdus.back(), bytes {0x11});

    // A reply shorter than four bytes fails at once: identification has one try.
    r.set_device([&](const bytes& frame) -> bytes {
        // TCP length 4 covers the unit and the three-byte PDU.
        if (GetParam())
            return {frame[0], frame[1], 0, 0, 0, 4, frame[6], 0x11, 0x01, 0x2A};
        bytes reply = {1, 0x11, 0x01, 0x2A};
        test::append_crc(reply);
        return reply;
    });
    const auto sent = r.link->writes.size();
    expect_error<protocol::cmd_failed>([&] { r.mb->read_id(); }, "Command failed");
    // One more frame only, with no retry.
    EXPECT_EQ(r.link->writes.size(), sent + 1);
}

TEST_P(modbus_both, services_send_nothing)
{
    rig r(GetParam());
    const std::uint8_t data[2] = {1, 2};
    // These services have no Modbus request: none writes to the link, and the reads give empty,
    // not-a-date-time or -1.
    r.mb->command_d1(1);
    r.mb->restart(true);
    r.mb->save_mod();
    EXPECT_TRUE(r.mb->read_module_stat().empty());
    r.mb->write_time(boost::posix_time::ptime(boost::gregorian::date(2024, 1, 2)));
    EXPECT_TRUE(r.mb->read_time().is_not_a_date_time());
    r.mb->pulse();
    r.mb->clear_trends(data, 2);
    r.mb->command_d3();
    r.mb->clear_arch();
    r.mb->clear_stat(data, 2, 100);
    EXPECT_EQ(r.mb->read_flash_size(), -1);
    EXPECT_EQ(r.mb->read_flash_kind(), -1);
    EXPECT_TRUE(r.link->writes.empty());
}

TEST_P(modbus_both, an_interrupt_stops_before_the_first_try)
{
    rig r(GetParam());
    test::recording_hook hook;
    // The hook stops at the first step, which comes before any frame is written.
    hook.stop_at_step = 1;
    r.mb->hook = &hook;
    std::uint8_t b[2];
    EXPECT_THROW(r.mb->read_part(0, b, 2), protocol::terminated);
    EXPECT_TRUE(r.link->writes.empty());
}

TEST(modbus_rtu, frame_and_reply_around_echo_and_idle_bytes)
{
    rig r(false, 3);
    auto inner = r.device;
    r.set_device([&](const bytes& frame) -> bytes {
        // Two idle bytes and the echo of the request come before the device's reply.
        bytes out = {0xFF, 0xFF};
        out.insert(out.end(), frame.begin(), frame.end());
        const bytes reply = inner(frame);
        out.insert(out.end(), reply.begin(), reply.end());
        return out;
    });
    std::uint8_t b[3];
    r.mb->read_part(0x11, b, 3);
    const bytes& sent = r.link->writes.at(0);
    // Bytes 0x11 to 0x13 lie in registers 0x10 and 0x12, so two registers from 0x10 are asked for
    // at address 3.
    bytes expected = {0x03, 0x03, 0x00, 0x10, 0x00, 0x02};
    test::append_crc(expected);
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(bytes(b, b + 3), bytes(r.dev.mem.begin() + 0x11, r.dev.mem.begin() + 0x14));
}

TEST(modbus_rtu, crc_and_address_faults)
{
    {
        // The CRC is spoiled on every try, so all three fail.
        rig r(false, 1, [](bytes& frame, int) { frame.back() ^= 0x40; });
        std::uint8_t b[2];
        expect_error<protocol::bad_cmd_crc>([&] { r.mb->read_part(0, b, 2); }, "Bad command CRC");
        EXPECT_EQ(r.link->writes.size(), 3u);
    }
    {
        rig r(false, 1, [](bytes& frame, int) {
            // A valid frame from address 2 while the client speaks to 1.
            frame[0] = 2;
            frame.resize(frame.size() - 2);
            test::append_crc(frame);
        });
        std::uint8_t b[2];
        expect_error<protocol::bad_cmd_format>([&] { r.mb->read_part(0, b, 2); },
                                               "Bad command format");
    }
    {
        // Broadcast: a reply from any address is taken.
        rig r(false, 0, [](bytes& frame, int) {
            // rtu_device answers the broadcast address 0, and its reply is relabelled 9 with a
            // fresh CRC.
            frame[0] = 9;
            frame.resize(frame.size() - 2);
            test::append_crc(frame);
        });
        std::uint8_t b[2];
        r.mb->read_part(0, b, 2);
        EXPECT_EQ(r.link->writes.at(0).at(0), 0);
    }
    {
        // Fewer than four bytes after the echo.
        rig r(false);
        // The request's echo, then only two bytes.
        r.set_device([](const bytes& frame) -> bytes {
            bytes out = frame;
            out.push_back(1);
            out.push_back(3);
            return out;
        });
        std::uint8_t b[2];
        expect_error<protocol::bad_cmd_format>([&] { r.mb->read_part(0, b, 2); },
                                               "Bad command format");
    }
    {
        // Nothing but the echo: nothing answered.
        rig r(false);
        r.set_device([](const bytes& frame) { return frame; });
        std::uint8_t b[2];
        expect_error<protocol::receive_error>([&] { r.mb->read_part(0, b, 2); }, "Receive error");
    }
}

TEST(modbus_rtu, set_zelbus_waits_a_second_before_reading)
{
    // The wait reports its whole seconds to the hook before it sleeps them; the hook stops
    // the operation there, so the test learns the wait without spending it.
    rig r(false, 4);
    test::recording_hook hook;
    hook.interrupt_at_stage = 1;
    r.mb->set_hook(&hook);
    // Interrupted at the first stage, before the wait is slept.
    EXPECT_THROW(r.mb->set_zelbus(), unit::interrupt_exception);
    // One stage, one whole second of wait.
    EXPECT_EQ(hook.matching("stages"), std::vector<std::string> {"stages 1"});

    // The test-only divisor shortens it below a second.
    r.mb->wait_divisor = 1000;
    r.link->input.clear(); // the reply the interrupted try never read
    hook.calls.clear();
    hook.interrupt_at_stage = 0;
    r.mb->set_zelbus();
    // With divisor 1000 the wait is under a second, so no whole second is reported.
    EXPECT_EQ(hook.matching("stages"), std::vector<std::string> {"stages 0"});
}

TEST(modbus_rtu, set_zelbus_takes_the_copy_of_its_request)
{
    // A Write Single Coil reply is a copy of the request: taken with and without an echo
    // before it. The device answers at once, so the wait before reading is shortened.
    for (bool echo : {false, true}) {
        rig r(false, 4);
        r.mb->wait_divisor = 1000;
        auto inner = r.device;
        r.set_device([&, echo](const bytes& frame) -> bytes {
            // The reply follows the request's echo when echo is true.
            bytes out = echo ? frame : bytes {};
            const bytes reply = inner(frame);
            out.insert(out.end(), reply.begin(), reply.end());
            return out;
        });
        r.mb->set_zelbus();
        // Write Single Coil 0x000F with the value 0xFF00.
        EXPECT_EQ(pdu_of_rtu(r.link->writes.at(0)), (bytes {0x05, 0x00, 0x0F, 0xFF, 0x00}));
        // The copy is taken on the first try.
        EXPECT_EQ(r.link->writes.size(), 1u);
    }
}

TEST(modbus_tcp, header_and_transaction_identifier)
{
    rig r(true, 9);
    std::uint8_t b[2];
    r.mb->read_part(0, b, 2);
    r.mb->read_part(2, b, 2);
    ASSERT_EQ(r.link->writes.size(), 2u);
    // The first request carries transaction 1, protocol 0, length 6 for the unit plus the
    // five-byte PDU, and unit 9.
    EXPECT_EQ(r.link->writes[0], (bytes {0x00, 0x01, 0x00, 0x00, 0x00, 0x06, 0x09, 0x03, 0x00,
                                          0x00, 0x00, 0x01}));
    // The second request takes transaction 2.
    EXPECT_EQ(bytes(r.link->writes[1].begin(), r.link->writes[1].begin() + 7),
              (bytes {0x00, 0x02, 0x00, 0x00, 0x00, 0x06, 0x09}));
}

TEST(modbus_tcp, header_faults)
{
    struct fault {
        const char* what;
        std::function<void(bytes&)> change;
        std::uint32_t code;
    };
    // Faults in the header fields expect code 5, cut frames code 2; 0x01F5 is 501.
    const fault faults[] = {
        {"transaction of another request", [](bytes& f) { f[1] ^= 0x10; }, 5},
        {"transaction identifier 0", [](bytes& f) { f[0] = f[1] = 0; }, 5},
        {"protocol identifier", [](bytes& f) { f[3] = 1; }, 5},
        {"another unit", [](bytes& f) { f[6] = 2; }, 5},
        {"length 0", [](bytes& f) { f[4] = f[5] = 0; }, 5},
        {"length 501", [](bytes& f) { f[4] = 0x01; f[5] = 0xF5; }, 5},
        {"length 1", [](bytes& f) { f[4] = 0; f[5] = 1; }, 5},
        {"reply cut short", [](bytes& f) { f.resize(f.size() - 1); }, 2},
        {"header cut short", [](bytes& f) { f.resize(5); }, 2},
    };
    for (const fault& f : faults) {
        SCOPED_TRACE(f.what);
        // Every try is spoiled the same way.
        rig r(true, 1, [&](bytes& frame, int) { f.change(frame); });
        std::uint8_t b[2];
        try {
            r.mb->read_part(0, b, 2);
            ADD_FAILURE() << "accepted";
        } catch (const protocol::error& e) {
            EXPECT_EQ(e.code(), f.code);
        }
        // Three tries for each fault.
        EXPECT_EQ(r.link->writes.size(), 3u);
    }
}
