/*
 * Builds and reads the zelbus wire frames. zelbus_serial_encode and zelbus_tcp_encode wrap request
 * content in a serial or TCP frame. zelbus_serial_parser takes serial bytes one at a time through
 * feed, undoubling DLEs and collecting what the sum and CRC cover. zelbus_tcp_read_frame pulls one
 * whole TCP frame through a caller's read callback, and zelbus_check_reply judges the decoded
 * reply against the command byte. The parser keeps its state across feed calls; after
 * result::frame or result::bad_format it is back to waiting for a frame start.
 */
#include "comm/zelbus_frame.h"

#include "common/crc16.h"
#include "platform/little_endian.h"

#include <cstring>

namespace comm {

namespace {

constexpr std::uint8_t dle = 0x10;
constexpr std::uint8_t frame_start = 0x01;
constexpr std::uint8_t frame_end = 0x02;
const std::uint8_t tcp_head[4] = {'Z', 'E', 'L', 'B'};
const std::uint8_t tcp_tail[4] = {'Z', 'L', 'E', 'B'};

// Adds the high and low bytes of the 16-bit sum and keeps 8 bits: 0x0312 gives 0x15, and 0x01FF
// gives 0x00.
std::uint8_t fold(std::uint16_t sum) { return static_cast<std::uint8_t>((sum >> 8) + (sum & 0xFF)); }

} // namespace

std::uint32_t zelbus_serial_encode(int address, const std::uint8_t* content, std::uint32_t size,
                                   std::uint8_t* frame, std::uint32_t capacity)
{
    std::uint32_t n = 0;
    // Once one put fails, the && chains below skip every later put, so nothing is written past
    // capacity.
    auto put = [&](std::uint8_t b) {
        if (n >= capacity)
            return false;
        frame[n++] = b;
        return true;
    };
    bool fits = put(0xFF) && put(0xFF) && put(0xFF) && put(dle) && put(frame_start);
    // An address outside 0 to 255 (such as -1) writes no address byte. The address is never
    // doubled, which the parser's dle_seen case accepts for address 0x10.
    if (fits && address >= 0 && address <= 0xFF)
        fits = put(static_cast<std::uint8_t>(address));
    for (std::uint32_t i = 0; fits && i < size; ++i) {
        fits = put(content[i]);
        if (fits && content[i] == dle)
            fits = put(dle);
    }
    fits = fits && put(dle) && put(frame_end);
    if (!fits)
        return 0;
    // The sum and the CRC cover everything after the FF preamble, from the start DLE through the
    // end's 0x02, with the doubled bytes as sent. This matches what the parser collects in
    // covered_.
    const std::uint8_t* covered = frame + 3;
    const std::uint32_t covered_size = n - 3;
    std::uint16_t sum = 0;
    for (std::uint32_t i = 0; i < covered_size; ++i)
        sum = static_cast<std::uint16_t>(sum + covered[i]);
    const std::uint16_t crc = crc16_modbus(covered, covered_size);
    // crc16_modbus returns its bytes swapped, so crc >> 8 is the CRC's low byte, and that byte
    // goes first.
    if (!(put(fold(sum)) && put(static_cast<std::uint8_t>(crc >> 8))
          && put(static_cast<std::uint8_t>(crc & 0xFF))))
        return 0;
    return n;
}

std::uint32_t zelbus_tcp_encode(std::uint8_t address, const std::uint8_t* content,
                                std::uint32_t size, std::uint8_t* frame, std::uint32_t capacity)
{
    // 13 is the 4-byte head, the 4-byte length, the address and the 4-byte tail. Writing the test
    // as size > capacity - 13 keeps size + 13 from overflowing.
    if (capacity < 13 || size > capacity - 13)
        return 0;
    std::memcpy(frame, tcp_head, 4);
    // The length counts the address as well as the content. A size of 3 is sent as 04 00 00 00.
    const std::uint32_t length = size + 1;
    for (int i = 0; i < 4; ++i)
        frame[4 + i] = static_cast<std::uint8_t>(length >> (8 * i));
    frame[8] = address;
    if (size > 0)
        std::memcpy(frame + 9, content, size);
    std::memcpy(frame + 9 + size, tcp_tail, 4);
    return size + 13;
}

void zelbus_serial_parser::reset() noexcept
{
    state_ = state::wait_start;
    sum_ = 0;
    sum_ok_ = false;
    crc_ok_ = false;
    crc_low_ = 0;
    size_ = 0;
    covered_size_ = 0;
}

bool zelbus_serial_parser::append(std::uint8_t byte) noexcept
{
    // A false return makes feed end in bad_format instead of writing past the buffer.
    if (size_ >= zelbus_buffer_size)
        return false;
    content_[size_++] = byte;
    return true;
}

bool zelbus_serial_parser::covered(std::uint8_t byte) noexcept
{
    if (covered_size_ >= sizeof covered_)
        return false;
    covered_[covered_size_++] = byte;
    return true;
}

zelbus_serial_parser::result zelbus_serial_parser::feed(std::uint8_t byte) noexcept
{
    switch (state_) {
    case state::wait_start:
        // Bytes before a DLE, the FF preamble among them, are dropped. The sum starts with the DLE
        // itself.
        if (byte == dle) {
            sum_ = dle;
            covered_size_ = 0;
            covered(byte);
            state_ = state::start_seen;
        }
        return result::more;
    case state::start_seen:
        sum_ = static_cast<std::uint16_t>(sum_ + byte);
        if (byte == frame_start) {
            covered(byte);
            size_ = 0;
            // The check flags are cleared so that a frame cut short does not show the previous
            // frame's results.
            sum_ok_ = crc_ok_ = false;
            state_ = state::content;
        } else {
            state_ = state::wait_start;
        }
        return result::more;
    case state::content:
        sum_ = static_cast<std::uint16_t>(sum_ + byte);
        if (!covered(byte))
            break;
        if (byte == dle)
            state_ = state::dle_seen;
        else if (!append(byte))
            break;
        return result::more;
    case state::dle_seen:
        sum_ = static_cast<std::uint16_t>(sum_ + byte);
        if (!covered(byte))
            break;
        if (byte == dle) {
            if (!append(dle))
                break;
            state_ = state::content;
        } else if (byte == frame_end) {
            state_ = state::sum;
        } else if (size_ == 0) {
            // An undoubled DLE first in the content: the address 0x10 of a request frame.
            if (!append(dle) || !append(byte))
                break;
            state_ = state::content;
        } else {
            break;
        }
        return result::more;
    case state::sum:
        sum_ok_ = byte == fold(sum_);
        sum_ = static_cast<std::uint16_t>(sum_ + byte);
        state_ = state::crc_low;
        return result::more;
    case state::crc_low:
        crc_low_ = byte;
        state_ = state::crc_high;
        return result::more;
    case state::crc_high: {
        // crc_low_ came first on the line, so it must equal the high byte of crc16_modbus's
        // swapped result.
        const std::uint16_t crc = crc16_modbus(covered_, covered_size_);
        crc_ok_ = crc_low_ == static_cast<std::uint8_t>(crc >> 8)
            && byte == static_cast<std::uint8_t>(crc & 0xFF);
        state_ = state::wait_start;
        return result::frame;
    }
    }
    // The breaks land here: a full buffer, or a DLE followed by something other than DLE, 02 or a
    // leading address.
    state_ = state::wait_start;
    return result::bad_format;
}

std::uint32_t zelbus_tcp_read_frame(const std::function<bool(std::uint8_t*, std::uint32_t)>& read,
                                    std::uint32_t max_length, int expected_address,
                                    std::uint8_t& address, std::uint8_t* content,
                                    std::uint32_t& size)
{
    size = 0;
    std::uint32_t matched = 0;
    // Bytes before the first 'Z' are skipped. A partial match that then breaks is malformed (5)
    // and is not scanned again, so "ZZELB" fails.
    while (matched < 4) {
        std::uint8_t b = 0;
        if (!read(&b, 1))
            return 2;
        if (b == tcp_head[matched])
            ++matched;
        else if (matched > 0)
            return 5;
    }
    std::uint8_t field[4];
    if (!read(field, 4))
        return 2;
    const auto length = static_cast<std::uint32_t>(platform::little_endian(field, 4));
    // The length must cover the address byte, and the content must fit zelbus_buffer_size.
    if (length < 1 || length > max_length || length - 1 > zelbus_buffer_size)
        return 5;
    if (!read(&address, 1))
        return 2;
    // A negative expected_address accepts any address.
    if (expected_address >= 0 && address != expected_address)
        return 5;
    if (length > 1) {
        if (!read(content, length - 1))
            return 2;
    }
    if (!read(field, 4))
        return 2;
    if (std::memcmp(field, tcp_tail, 4) != 0)
        return 5;
    size = length - 1;
    return 0;
}

std::uint32_t zelbus_check_reply(std::uint8_t command, const std::uint8_t* reply,
                                 std::uint32_t size) noexcept
{
    if (size < 2)
        return 2;
    // A refusal is tested before the command byte, so a '*' gives 42 whatever the first byte is.
    if (reply[1] == '*')
        return 42;
    if (reply[0] != command || reply[1] != '!')
        return 63;
    return 0;
}

} // namespace comm
