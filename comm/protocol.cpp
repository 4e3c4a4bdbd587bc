/*
 * Implements the parts that all protocols share: the error classes and the mapping of transaction
 * codes to them, and the interruption check through the hook. It also provides the helpers for
 * waits that report progress, for reads into vectors and for the bracketed panel password write.
 */
#include "comm/protocol.h"

#include "comm/process_hook.h"
#include "common/translation.h"

#include <chrono>
#include <thread>

namespace {

void sleep_ms(std::uint32_t ms)
{
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace

protocol::error::error(std::uint32_t code, const std::string& message)
    : exception(message), code_(code)
{
}

protocol::send_error::send_error() : error(send_failed, tr_utf8("comm", "Send error")) {}
protocol::receive_error::receive_error() : error(receive_failed, tr_utf8("comm", "Receive error")) {}
protocol::timeout_error::timeout_error() : error(timed_out, tr_utf8("comm", "Timeout error")) {}
protocol::bad_cmd_crc::bad_cmd_crc() : error(bad_crc, tr_utf8("comm", "Bad command CRC")) {}
protocol::bad_cmd_format::bad_cmd_format() : error(bad_format, tr_utf8("comm", "Bad command format")) {}
protocol::cmd_res_writing::cmd_res_writing() : error(refused, tr_utf8("comm", "Writing forbided")) {}
protocol::cmd_failed::cmd_failed() : error(failed, tr_utf8("comm", "Command failed")) {}

protocol::protocol(zelta7* root) : root(root), hook(nullptr) {}

protocol::~protocol() = default;

void protocol::check_step()
{
    // Without a hook, nothing can stop the operation at this point.
    if (hook && hook->step())
        throw terminated();
}

int protocol::read_flash_size() { return -1; }

int protocol::read_flash_kind() { return -1; }

void protocol::check(std::uint32_t code)
{
    // timed_out has no case of its own and ends in cmd_failed.
    switch (code) {
    case ok:
        return;
    case send_failed:
        THROW_LOGGED(send_error());
    case receive_failed:
        THROW_LOGGED(receive_error());
    case bad_crc:
        THROW_LOGGED(bad_cmd_crc());
    case bad_format:
        THROW_LOGGED(bad_cmd_format());
    case refused:
        THROW_LOGGED(cmd_res_writing());
    default:
        THROW_LOGGED(cmd_failed());
    }
}

void protocol_wait(protocol& p, std::uint32_t ms)
{
    if (ms == 0)
        return;
    // For example, 2500 ms gives a stage range of 2 and two one-second sleeps, each preceded by
    // next_stage, then a 500 ms sleep. Under 1000 ms only the remainder is slept and no stage
    // advances.
    const std::uint32_t seconds = ms / 1000;
    if (p.hook)
        p.hook->set_stage_range(static_cast<int>(seconds));
    for (std::uint32_t i = 0; i < seconds; ++i) {
        if (p.hook)
            p.hook->next_stage();
        sleep_ms(1000);
    }
    sleep_ms(ms % 1000);
}

void read_memory_vector(protocol& p, std::uint32_t address, std::vector<std::uint8_t>& data)
{
    // Skips the call for an empty vector, whose data() may be null.
    if (!data.empty())
        p.read_memory(address, data.data(), static_cast<std::uint32_t>(data.size()));
}

d1_guard::d1_guard(protocol& p) : p_(p) { p_.command_d1(1); }

d1_guard::~d1_guard()
{
    // A destructor that throws while an exception unwinds ends the program, so the closing
    // command's error is dropped.
    try {
        p_.command_d1(0);
    } catch (...) {
    }
}
