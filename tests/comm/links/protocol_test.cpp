/*
 * Tests the protocol layer's shared pieces against recording_protocol, a fake that logs every
 * call, and test::recording_hook, which logs hook calls and can interrupt at a chosen stage. They
 * cover how check maps reply codes to error types, how protocol_wait reports whole seconds, how
 * d1_guard brackets a scope with command_d1(1) and command_d1(0), that read_memory_vector makes
 * one read, the base defaults, and the read-back rules of the fake itself.
 */
#include "comm/process_hook.h"
#include "comm/protocol.h"
#include "support/recording_protocol.h"
#include "support/zsim_support.h"
#include "zelta7/unit.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <typeinfo>

namespace {

using fake_protocol = recording_protocol;

// typeid compares exact dynamic types, so a base or sibling error fails the test. The code check
// must equal the one a default-built E carries, not the input: check(1000) must throw cmd_failed
// with cmd_failed().code(), not 1000.
template <class E>
void expect_check(std::uint32_t code, const char* message)
{
    try {
        protocol::check(code);
        FAIL() << "no exception for " << code;
    } catch (const protocol::error& e) {
        EXPECT_EQ(typeid(E), typeid(e)) << code;
        EXPECT_STREQ(message, e.what()) << code;
        EXPECT_EQ(E().code(), e.code());
    }
}

} // namespace

TEST(protocol_check, maps_every_code_to_its_error)
{
    EXPECT_NO_THROW(protocol::check(0));
    expect_check<protocol::send_error>(1, "Send error");
    expect_check<protocol::receive_error>(2, "Receive error");
    expect_check<protocol::bad_cmd_crc>(4, "Bad command CRC");
    expect_check<protocol::bad_cmd_format>(5, "Bad command format");
    expect_check<protocol::cmd_res_writing>(42, "Writing forbided");
    // Codes without an error of their own, the connection time-out included.
    for (std::uint32_t code : {3u, 6u, 43u, 63u, 1000u})
        expect_check<protocol::cmd_failed>(code, "Command failed");
}

TEST(protocol_check, errors_carry_code_and_text)
{
    const protocol::timeout_error t;
    EXPECT_EQ(3u, t.code());
    EXPECT_STREQ("Timeout error", t.what());
    // Copying into the base protocol::error must keep both the code and the text.
    const protocol::error copy = protocol::cmd_res_writing();
    EXPECT_EQ(42u, copy.code());
    EXPECT_STREQ("Writing forbided", copy.what());
    // terminated is deliberately no program or standard error.
    EXPECT_FALSE((std::is_base_of<std::exception, protocol::terminated>::value));
}

TEST(protocol_wait, reports_whole_seconds_to_the_hook)
{
    fake_protocol p;
    test::recording_hook hook;
    p.hook = &hook;

    // The hook hears about seconds as the milliseconds divided by 1000, rounded down: 0 gives no
    // calls at all, 999 gives "stages 0" and no step, and 2500 gives "stages 2" and two "next
    // stage" calls.
    protocol_wait(p, 0);
    EXPECT_TRUE(hook.calls.empty());

    protocol_wait(p, 999);
    EXPECT_EQ((std::vector<std::string> {"stages 0"}), hook.calls);

    hook.calls.clear();
    protocol_wait(p, 2500);
    EXPECT_EQ((std::vector<std::string> {"stages 2", "next stage", "next stage"}), hook.calls);

    p.hook = nullptr;
    protocol_wait(p, 5); // without a hook it just sleeps
}

TEST(protocol_wait, interrupt_ends_the_wait_at_the_next_second)
{
    fake_protocol p;
    test::recording_hook hook;
    // Interrupting at stage 1 must stop a 5000 ms wait after its first second, so the hook counts
    // exactly one stage.
    hook.interrupt_at_stage = 1;
    p.hook = &hook;
    EXPECT_THROW(protocol_wait(p, 5000), unit::interrupt_exception);
    EXPECT_EQ(1, hook.stages);
}

TEST(d1_guard, brackets_the_scope_even_when_it_fails)
{
    fake_protocol p;
    {
        d1_guard guard(p);
        EXPECT_EQ(std::vector<int> {1}, p.d1);
    }
    EXPECT_EQ((std::vector<int> {1, 0}), p.d1);

    p.d1.clear();
    // The closing command_d1(0) is made to fail while the body's exception is already unwinding;
    // the body's runtime_error must still be the one seen, and both d1 calls must be on record.
    p.fail_at = "command_d1 0";
    EXPECT_THROW(
        {
            d1_guard guard(p);
            throw std::runtime_error("password write failed");
        },
        std::runtime_error);
    EXPECT_EQ((std::vector<int> {1, 0}), p.d1);
}

TEST(read_memory_vector, reads_the_whole_vector_and_nothing_for_empty)
{
    fake_protocol p;
    std::vector<std::uint8_t> none;
    // An empty vector must not reach read_memory at all.
    read_memory_vector(p, 10, none);
    EXPECT_TRUE(p.reads.empty());

    std::vector<std::uint8_t> data(3);
    p.put(0x40, {0x40, 0x41, 0x42});
    read_memory_vector(p, 0x40, data);
    ASSERT_EQ(1u, p.reads.size());
    EXPECT_EQ(std::make_pair(0x40u, 3u), p.reads[0]);
    EXPECT_EQ((std::vector<std::uint8_t> {0x40, 0x41, 0x42}), data);
}

TEST(protocol_base, defaults)
{
    fake_protocol p;
    EXPECT_EQ(nullptr, p.hook);
    EXPECT_EQ(nullptr, p.root);
    // The base class answers -1 for the flash size and kind.
    EXPECT_EQ(-1, p.read_flash_size());
    EXPECT_EQ(-1, p.read_flash_kind());

    test::recording_hook hook;
    p.set_hook(&hook);
    EXPECT_EQ(&hook, p.hook);
    p.set_hook(nullptr);
    EXPECT_EQ(nullptr, p.hook);
}

// The shared test double: what other tests rely on when they read back what was written.
TEST(recording_protocol, writes_read_back_only_when_kept)
{
    recording_protocol p;
    // Bytes never written read back as fill.
    p.fill = 0xEE;
    p.keep_writes = false;
    const std::uint8_t data[2] = {1, 2};
    std::uint8_t back[3] = {};
    // With keep_writes off the write is logged in writes and calls but leaves memory unchanged, so
    // the read gives three fill bytes.
    p.write_memory(10, data, 2);
    p.read_memory(10, back, 3);
    EXPECT_EQ((std::vector<std::uint8_t> {0xEE, 0xEE, 0xEE}), std::vector<std::uint8_t>(back, back + 3));

    p.keep_writes = true;
    p.write_memory(10, data, 2);
    p.read_memory(10, back, 3);
    EXPECT_EQ((std::vector<std::uint8_t> {1, 2, 0xEE}), std::vector<std::uint8_t>(back, back + 3));
    ASSERT_EQ(2u, p.writes.size());
    EXPECT_EQ((std::vector<std::uint8_t> {1, 2}), p.writes[1].data);
    // calls keeps every call in order, both reads included.
    EXPECT_EQ((std::vector<std::string> {"write_memory", "read_memory", "write_memory", "read_memory"}), p.calls);
}
