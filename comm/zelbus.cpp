/*
 * Sends this device protocol's commands over a link and checks their replies. Each command first
 * fills request_ through set_request, then runs zelbus_transact. That call frames the request with
 * the writer the constructor chose for the link, writes the frame, waits, and reads the reply into
 * reply_ with the matching reader. It runs an optional reply check and makes up to tries attempts,
 * resetting the link after each failed one. reply_ and request_ are shared by every command and
 * hold only the latest transaction. Memory transfers are split by in_chunks into pieces of
 * chunk_size_, and the hook sees each piece as a stage.
 */
#include "comm/zelbus.h"

#include "comm/link.h"
#include "comm/process_hook.h"
#include "common/crc16.h"
#include "common/translation.h"
#include "platform/little_endian.h"

#include <boost/date_time/gregorian/gregorian.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace comm {

namespace {

// Command bytes that open each request; several reply checks below compare the reply's first byte
// with the same value.
constexpr std::uint8_t cmd_set_time = 0x03;
constexpr std::uint8_t cmd_hand_value = 0x12;
constexpr std::uint8_t cmd_analog_hand_value = 0x14;
constexpr std::uint8_t cmd_read_time = 0x83;
constexpr std::uint8_t cmd_read_id = 0x86;
constexpr std::uint8_t cmd_flash = 0x87;
constexpr std::uint8_t cmd_module_stat = 0x94;
constexpr std::uint8_t cmd_read_memory = 0xA8;
constexpr std::uint8_t cmd_debug_run = 0xB0;
constexpr std::uint8_t cmd_debug_pause = 0xB1;
constexpr std::uint8_t cmd_debug_step = 0xB2;
constexpr std::uint8_t cmd_debug_clear = 0xB3;
constexpr std::uint8_t cmd_debug_point = 0xB4;
constexpr std::uint8_t cmd_block_value = 0xB5;
constexpr std::uint8_t cmd_channel_value = 0xB6;
constexpr std::uint8_t cmd_stop_state = 0xB7;
constexpr std::uint8_t cmd_write_memory = 0xC4;
constexpr std::uint8_t cmd_d1 = 0xD1;
constexpr std::uint8_t cmd_clear_trends = 0xD2;
constexpr std::uint8_t cmd_d3 = 0xD3;
constexpr std::uint8_t cmd_restart = 0xD4;
constexpr std::uint8_t cmd_save_mod = 0xE4;
constexpr std::uint8_t cmd_clear_arch = 0xE6;
constexpr std::uint8_t cmd_clear_stat = 0xEB;
constexpr std::uint8_t cmd_record_group = 0xF2;
constexpr std::uint8_t cmd_value_range = 0xF5;
constexpr std::uint8_t cmd_pulse = 0xFF;

// Above this base address the device needs a short pause before each written chunk.
constexpr std::uint32_t paced_write_base = 0x20000;

// Called once before the first try of every transaction, and before each chunk of a paced memory
// write.
void sleep_1ms() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

// 16-bit request fields (group, index, block, id) and the CRC of memory transfers go high byte
// first.
std::uint8_t hi(std::uint16_t v) { return static_cast<std::uint8_t>(v >> 8); }
std::uint8_t lo(std::uint16_t v) { return static_cast<std::uint8_t>(v & 0xFF); }

// Moves size bytes in chunks of at most chunk bytes: each(offset, count) moves one. More than
// one chunk is shown to the hook as stages.
template <class Move>
void in_chunks(process_hook* hook, std::uint32_t size, std::uint32_t chunk, Move each)
{
    // Rounds up, so chunk must not be zero; set_chunk_size refuses zero. For example, size 1000
    // with chunk 256 gives 4 chunks, and the last one moves 1000 - 768 = 232 bytes.
    const std::uint32_t chunks = size / chunk + (size % chunk ? 1 : 0);
    // A transfer of one chunk leaves the hook's stages alone.
    const bool staged = hook && chunks > 1;
    if (staged)
        hook->set_stage_range(static_cast<int>(chunks));
    for (std::uint32_t i = 0; i < chunks; ++i) {
        each(chunk * i, std::min(chunk, size - chunk * i));
        if (staged)
            hook->next_stage();
    }
}

} // namespace

// Out-of-class definitions of the static constexpr members, for the places that odr-use them.
constexpr int zelbus::tries;
constexpr std::uint32_t zelbus::record_size;

// The framing and reading pair is chosen once from the link's kind, so l must point to a live link
// when the object is built and for every later call.
zelbus::zelbus(zelta7* root, link* l, std::uint8_t address)
    : protocol(root), link_(l), address_(address)
{
    if (link_->network()) {
        frame_writer_ = &zelbus::zelbus_tcp_frame;
        frame_reader_ = &zelbus::zelbus_tcp_read;
    } else {
        frame_writer_ = &zelbus::zelbus_serial_frame;
        frame_reader_ = &zelbus::zelbus_serial_read;
    }
}

zelbus::~zelbus() = default;

void zelbus::set_request(std::initializer_list<std::uint8_t> head, const std::uint8_t* data,
                         std::uint32_t size)
{
    // The sum is taken in 64 bits, so a size near the 32-bit limit cannot wrap around and pass. On
    // failure bad_cmd_format is thrown before request_ changes.
    if (head.size() + std::uint64_t(size) > zelbus_buffer_size)
        THROW_LOGGED(bad_cmd_format());
    request_length_ = 0;
    for (std::uint8_t b : head)
        request_[request_length_++] = b;
    if (size > 0) {
        std::memcpy(request_ + request_length_, data, size);
        request_length_ += size;
    }
}

// Returns 0 when encoding fails; zelbus_transact then throws. Once encoding succeeds, request_ is
// rebuilt as address plus request, the form the echo comparison in zelbus_serial_read expects.
// zelbus_transact calls this once per transaction and reuses the frame on every try, so the
// address is put in front only once.
std::uint32_t zelbus::zelbus_serial_frame(std::uint8_t* frame)
{
    const std::uint32_t n =
        zelbus_serial_encode(address_, request_, request_length_, frame, zelbus_buffer_size);
    if (n == 0)
        return 0;
    // The reader recognises the line echo of this frame by comparing with it.
    std::memmove(request_ + 1, request_, request_length_);
    request_[0] = address_;
    ++request_length_;
    return n;
}

std::uint32_t zelbus::zelbus_tcp_frame(std::uint8_t* frame)
{
    return zelbus_tcp_encode(address_, request_, request_length_, frame, zelbus_buffer_size);
}

// Feeds the parser one byte per read, for at most zelbus_serial_read_limit bytes, and returns
// bad_format when the limit runs out. When a read fails partway through the checksum part and the
// sum is already wrong, the result is bad_crc; any other read failure gives receive_failed.
std::uint32_t zelbus::zelbus_serial_read()
{
    reply_length_ = 0;
    parser_.reset();
    for (std::uint32_t count = 0; count < zelbus_serial_read_limit; ++count) {
        std::uint8_t byte = 0;
        std::uint32_t received = 0;
        if (!link_->read(&byte, 1, received))
            return parser_.in_crc() && !parser_.sum_ok() ? bad_crc : receive_failed;
        switch (parser_.feed(byte)) {
        case zelbus_serial_parser::result::more:
            continue;
        case zelbus_serial_parser::result::bad_format:
            return bad_format;
        case zelbus_serial_parser::result::frame:
            break;
        }
        // The sum is checked before the echo comparison. The CRC is checked only for a frame that
        // is not our own echo.
        if (!parser_.sum_ok())
            return bad_crc;
        const std::uint32_t n = parser_.size();
        // Our own frame coming back on the half-duplex line: keep looking for the reply.
        if (n <= request_length_ && std::memcmp(parser_.content(), request_, n) == 0)
            continue;
        if (!parser_.crc_ok())
            return bad_crc;
        std::memcpy(reply_, parser_.content(), n);
        reply_length_ = n;
        return ok;
    }
    return bad_format;
}

// The frame layout is left to zelbus_tcp_read_frame. Each of its reads only reports the link's
// success flag, and the address it returns is not used here.
std::uint32_t zelbus::zelbus_tcp_read()
{
    reply_length_ = 0;
    std::uint8_t address = 0;
    std::uint32_t size = 0;
    const std::uint32_t result = zelbus_tcp_read_frame(
        [this](std::uint8_t* p, std::uint32_t n) {
            std::uint32_t received = 0;
            return link_->read(p, n, received);
        },
        zelbus_tcp_reply_limit, address_, address, reply_, size);
    if (result == ok)
        reply_length_ = size;
    return result;
}

// A failed write records send_failed and skips the read. A reply that fails to read or fails check
// also leads to a reset and another try. The link is not reset after a try that succeeds. When all
// tries fail, the last result is handed to protocol::check.
void zelbus::zelbus_transact(std::uint32_t wait_ms, const reply_check& check)
{
    std::uint8_t frame[zelbus_buffer_size];
    const std::uint32_t frame_length = (this->*frame_writer_)(frame);
    if (frame_length == 0)
        THROW_LOGGED(bad_cmd_format());
    sleep_1ms();
    std::uint32_t result = ok;
    for (int attempt = 1; attempt <= tries; ++attempt) {
        if (hook)
            hook->set_stage_text(
                boost::str(boost::format(tr_utf8("comm", "Try #%d")) % attempt));
        check_step();
        if (!link_->write(frame, frame_length)) {
            result = send_failed;
        } else {
            try {
                // With a wait_divisor above 1, the wait is shortened: 5000 ms with a divisor of 4
                // waits 1250 ms.
                protocol_wait(*this, wait_divisor > 1 ? wait_ms / wait_divisor : wait_ms);
            } catch (...) {
                // The reply is still on its way; a later transaction on this link must not
                // take it for its own.
                try {
                    // A failure of the reset itself is swallowed, so the exception from the wait
                    // is the one that leaves.
                    link_->reset();
                } catch (...) {
                }
                throw;
            }
            result = (this->*frame_reader_)();
            if (result == ok && check)
                result = check();
            if (result == ok)
                break;
        }
        link_->reset();
    }
    protocol::check(result);
}

void zelbus::transact_ack(std::uint8_t command, std::uint32_t wait_ms)
{
    zelbus_transact(wait_ms,
                    [this, command] { return zelbus_check_reply(command, reply_, reply_length_); });
}

// Checks only the reply's length; the caller reads the fields at fixed offsets afterwards.
zelbus::reply_check zelbus::at_least(std::uint32_t size) const
{
    return [this, size]() -> std::uint32_t { return reply_length_ >= size ? ok : bad_format; };
}

// A '*' as the second byte marks a refused command. Replies shorter than two bytes count as
// accepted.
zelbus::reply_check zelbus::refusal_check() const
{
    return [this]() -> std::uint32_t { return reply_length_ >= 2 && reply_[1] == '*' ? refused : ok; };
}

void zelbus::command_d1(std::uint8_t b)
{
    set_request({cmd_d1, b});
    transact_ack(cmd_d1);
}

void zelbus::restart(bool soft)
{
    // 0xFF asks for a soft restart, 0x00 for a hard one.
    set_request({cmd_restart, static_cast<std::uint8_t>(soft ? 0xFF : 0x00)});
    transact_ack(cmd_restart);
}

std::vector<std::uint8_t> zelbus::read_id()
{
    set_request({cmd_read_id});
    zelbus_transact(0, reply_check());
    const std::uint8_t* begin = reply_;
    std::uint32_t n = reply_length_;
    // Some devices put their address and the command byte in front of the identification.
    if (n > 2 && reply_[0] < 0x20 && reply_[1] == cmd_read_id) {
        begin += 2;
        n -= 2;
    }
    return std::vector<std::uint8_t>(begin, begin + n);
}

void zelbus::save_mod()
{
    set_request({cmd_save_mod});
    transact_ack(cmd_save_mod);
}

std::vector<std::uint8_t> zelbus::read_module_stat()
{
    set_request({cmd_module_stat});
    zelbus_transact(0, [this]() -> std::uint32_t {
        return reply_length_ > 0 && reply_[0] == cmd_module_stat ? ok : bad_format;
    });
    // The command byte is dropped from the result. A reply of 4 bytes or fewer yields an empty
    // vector.
    if (reply_length_ > 4)
        return std::vector<std::uint8_t>(reply_ + 1, reply_ + reply_length_);
    return std::vector<std::uint8_t>();
}

void zelbus::write_time(const boost::posix_time::ptime& local_time)
{
    const auto date = local_time.date();
    const auto time = local_time.time_of_day();
    const unsigned year = date.year();
    // Layout: hours, minutes, seconds, day, month counted from 0, then the year high byte first.
    // The wait is 5000 ms, longer than the default 0.
    set_request({cmd_set_time, static_cast<std::uint8_t>(time.hours()),
                 static_cast<std::uint8_t>(time.minutes()), static_cast<std::uint8_t>(time.seconds()),
                 static_cast<std::uint8_t>(date.day()), static_cast<std::uint8_t>(date.month() - 1),
                 static_cast<std::uint8_t>(year >> 8), static_cast<std::uint8_t>(year & 0xFF)});
    transact_ack(cmd_set_time, 5000);
}

boost::posix_time::ptime zelbus::read_time()
{
    set_request({cmd_read_time});
    // A reply must be exactly 7 bytes, in the same field order as write_time minus its command
    // byte.
    zelbus_transact(0, [this]() -> std::uint32_t { return reply_length_ == 7 ? ok : failed; });
    auto year = static_cast<unsigned>(platform::big_endian(reply_ + 5, 2));
    // A year below 2000 is raised to 2000, a day of 0 becomes 1, and the month is shifted from
    // 0-based back to 1-based.
    if (year < 2000)
        year = 2000;
    const unsigned day = reply_[3] == 0 ? 1 : reply_[3];
    const unsigned month = unsigned(reply_[4]) + 1;
    // An impossible date raises the date library's own out-of-range error.
    const boost::gregorian::date date(static_cast<unsigned short>(std::min(year, 65535u)),
                                      static_cast<unsigned short>(month),
                                      static_cast<unsigned short>(day));
    return boost::posix_time::ptime(date, boost::posix_time::hours(reply_[0])
                                              + boost::posix_time::minutes(reply_[1])
                                              + boost::posix_time::seconds(reply_[2]));
}

void zelbus::pulse()
{
    // Only a network connection needs keeping alive.
    if (!link_->network())
        return;
    set_request({cmd_pulse});
    zelbus_transact(0, reply_check());
}

void zelbus::set_chunk_size(std::uint16_t size)
{
    // Accepts 1 to max_chunk_size; anything else throws std::invalid_argument and keeps the old
    // size.
    if (size == 0 || size > max_chunk_size)
        THROW_LOGGED(std::invalid_argument("zelbus::set_chunk_size"));
    chunk_size_ = size;
}

// Changes the size only when p is a zelbus and restores the previous size when destroyed; for any
// other protocol it does nothing.
chunk_size_guard::chunk_size_guard(protocol& p, std::uint16_t size) : zelbus_(dynamic_cast<zelbus*>(&p))
{
    if (zelbus_ != nullptr) {
        previous_ = zelbus_->chunk_size();
        zelbus_->set_chunk_size(size);
    }
}

chunk_size_guard::~chunk_size_guard()
{
    if (zelbus_ != nullptr)
        zelbus_->set_chunk_size(previous_);
}

void zelbus::read_memory(std::uint32_t address, void* buffer, std::uint32_t size)
{
    if (size == 0)
        return;
    auto* out = static_cast<std::uint8_t*>(buffer);
    in_chunks(hook, size, chunk_size_, [&](std::uint32_t offset, std::uint32_t count) {
        const std::uint32_t at = address + offset;
        // Request: command byte, then the address in 4 bytes and the count in 2 bytes, both low
        // byte first.
        set_request({cmd_read_memory, static_cast<std::uint8_t>(at), static_cast<std::uint8_t>(at >> 8),
                     static_cast<std::uint8_t>(at >> 16), static_cast<std::uint8_t>(at >> 24),
                     static_cast<std::uint8_t>(count), static_cast<std::uint8_t>(count >> 8)});
        zelbus_transact(0, [this, count]() -> std::uint32_t {
            // The reply is the command byte, count data bytes, and a CRC-16/MODBUS of the data,
            // high byte first. A 256-byte chunk therefore needs a reply of exactly 259 bytes.
            if (reply_length_ != count + 3 || reply_[0] != cmd_read_memory)
                return bad_format;
            const std::uint16_t crc = crc16_modbus(reply_ + 1, count);
            if (reply_[count + 1] != hi(crc) || reply_[count + 2] != lo(crc))
                return bad_crc;
            return ok;
        });
        // The data is copied only after zelbus_transact has returned.
        std::memcpy(out + offset, reply_ + 1, count);
    });
}

void zelbus::write_memory(std::uint32_t address, const void* data, std::uint32_t size)
{
    if (size == 0)
        return;
    const auto* in = static_cast<const std::uint8_t*>(data);
    in_chunks(hook, size, chunk_size_, [&](std::uint32_t offset, std::uint32_t count) {
        const std::uint32_t at = address + offset;
        // The comparison uses the base address, not the chunk's address, so either every chunk is
        // paced or none is.
        if (address > paced_write_base)
            sleep_1ms();
        // Body: address (4 bytes, low first), count (2 bytes, low first), data, then the data's
        // CRC high byte first, count + 8 bytes in all. set_request refuses a body that does not
        // fit.
        std::uint8_t body[4 + 2 + zelbus_buffer_size];
        platform::put_little_endian(body, at, 4);
        platform::put_little_endian(body + 4, count, 2);
        std::memcpy(body + 6, in + offset, count);
        const std::uint16_t crc = crc16_modbus(in + offset, count);
        body[6 + count] = hi(crc);
        body[7 + count] = lo(crc);
        set_request({cmd_write_memory}, body, count + 8);
        transact_ack(cmd_write_memory);
    });
}

void zelbus::clear_trends(const std::uint8_t* data, std::uint32_t count)
{
    set_request({cmd_clear_trends}, data, count);
    transact_ack(cmd_clear_trends);
}

void zelbus::command_d3()
{
    set_request({cmd_d3});
    zelbus_transact(0, reply_check());
}

void zelbus::clear_arch()
{
    set_request({cmd_clear_arch});
    transact_ack(cmd_clear_arch);
}

void zelbus::clear_stat(const std::uint8_t* data, std::uint32_t count, std::uint32_t wait_ms)
{
    set_request({cmd_clear_stat}, data, count);
    transact_ack(cmd_clear_stat, wait_ms);
}

int zelbus::read_flash_byte(std::uint8_t which, int otherwise)
{
    set_request({cmd_flash, which});
    zelbus_transact(0, reply_check());
    // Only an exact three-byte echo of command and selector counts; any other reply returns
    // otherwise. The size defaults to -1 and the kind to 4.
    if (reply_length_ == 3 && reply_[0] == cmd_flash && reply_[1] == which)
        return reply_[2];
    return otherwise;
}

int zelbus::read_flash_size() { return read_flash_byte(0x02, -1); }

int zelbus::read_flash_kind() { return read_flash_byte(0x01, 4); }

void zelbus::debug_run()
{
    set_request({cmd_debug_run});
    transact_ack(cmd_debug_run);
}

void zelbus::debug_pause()
{
    set_request({cmd_debug_pause});
    transact_ack(cmd_debug_pause);
}

void zelbus::debug_step()
{
    set_request({cmd_debug_step});
    transact_ack(cmd_debug_step);
}

void zelbus::debug_clear_points()
{
    set_request({cmd_debug_clear});
    transact_ack(cmd_debug_clear);
}

void zelbus::write_debug_point(std::uint16_t id, std::uint8_t count, std::uint8_t join,
                               const std::uint8_t* entries)
{
    // Each entry takes 12 bytes; a count of 0 sends the head alone.
    set_request({cmd_debug_point, hi(id), lo(id), count, join}, entries, 12u * count);
    transact_ack(cmd_debug_point);
}

zelbus::block_value zelbus::read_block_value(std::uint16_t block)
{
    set_request({cmd_block_value, hi(block), lo(block)});
    zelbus_transact(0, at_least(15));
    // An 8-byte double, low byte first, starts at offset 3 and is narrowed to float; the 4-byte
    // field follows at offset 11, which is why 15 bytes are required.
    const std::uint64_t bits = platform::little_endian(reply_ + 3, 8);
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return block_value {static_cast<float>(value), static_cast<std::uint32_t>(platform::little_endian(reply_ + 11, 4))};
}

zelbus::channel_value zelbus::read_channel_value(std::uint16_t group, std::uint16_t index)
{
    set_request({cmd_channel_value, hi(group), lo(group), hi(index), lo(index)});
    zelbus_transact(0, at_least(11));
    // A 4-byte float, low byte first, is at offset 5 and a 2-byte field at offset 9, which needs
    // 11 bytes.
    const std::uint32_t bits = static_cast<std::uint32_t>(platform::little_endian(reply_ + 5, 4));
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return channel_value {value, static_cast<std::uint16_t>(platform::little_endian(reply_ + 9, 2))};
}

std::pair<std::uint16_t, std::uint8_t> zelbus::read_stop_state()
{
    set_request({cmd_stop_state});
    zelbus_transact(0, at_least(4));
    // Bytes 1 and 2 form a 16-bit value high byte first; byte 3 is returned as it stands.
    return {static_cast<std::uint16_t>(reply_[1] * 256 + reply_[2]), reply_[3]};
}

std::vector<std::uint32_t> zelbus::read_value_range(std::uint8_t object, std::uint8_t first,
                                                    std::uint8_t last)
{
    set_request({cmd_value_range, object, first, last});
    // first 2 and last 5 ask for 4 values, so the reply needs 4 + 16 = 20 bytes. When last is
    // below first, the count is 0 and the result is empty.
    const std::uint32_t count = last >= first ? std::uint32_t(last - first) + 1 : 0;
    zelbus_transact(0, at_least(4 + 4 * count));
    std::vector<std::uint32_t> values(count);
    for (std::uint32_t i = 0; i < count; ++i)
        values[i] = static_cast<std::uint32_t>(platform::little_endian(reply_ + 4 + 4 * i, 4));
    return values;
}

std::vector<std::uint8_t> zelbus::read_record_group(std::uint8_t group)
{
    set_request({cmd_record_group, group});
    // Returns five records of record_size bytes, starting after a 2-byte header.
    zelbus_transact(0, at_least(2 + 5 * record_size));
    return std::vector<std::uint8_t>(reply_ + 2, reply_ + 2 + 5 * record_size);
}

void zelbus::write_hand_value(std::uint16_t group, std::uint16_t index, bool on)
{
    // on is sent as 1, off as 0; the device's refusal turns into the refused result.
    set_request({cmd_hand_value, hi(group), lo(group), hi(index), lo(index),
                 static_cast<std::uint8_t>(on ? 1 : 0)});
    zelbus_transact(0, refusal_check());
}

void zelbus::write_analog_hand_value(std::uint16_t group, std::uint16_t index, float value)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    // The float's bits go low byte first, while group and index go high byte first.
    set_request({cmd_analog_hand_value, hi(group), lo(group), hi(index), lo(index),
                 static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
                 static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)});
    zelbus_transact(0, refusal_check());
}

} // namespace comm
