// zelbus wire formats: the serial (RS-485) and the TCP frame, their writers and readers, and
// the standard acknowledgement check. Shared by the protocol and by the device simulator,
// so both sides speak exactly the same bytes.
#pragma once

#include <cstdint>
#include <functional>

namespace comm {

// Every zelbus buffer (request, reply, frame) holds this many bytes.
constexpr std::uint32_t zelbus_buffer_size = 1024;
// The largest length field a TCP reply may carry (address and content).
constexpr std::uint32_t zelbus_tcp_reply_limit = 500;
// A serial reader gives up after this many bytes without an accepted reply.
constexpr std::uint32_t zelbus_serial_read_limit = 10000;

// The serial frame of content: preamble FF FF FF, 10 01, the address (when address is 0 to
// 255; never doubled), the content with every 0x10 doubled, 10 02, the sum byte and the
// CRC-16/MODBUS low byte first. Returns the frame length, or 0 when the frame would not fit
// capacity (nothing beyond capacity is ever written).
std::uint32_t zelbus_serial_encode(int address, const std::uint8_t* content, std::uint32_t size,
                                   std::uint8_t* frame, std::uint32_t capacity);

// The TCP frame: "ZELB", the u32 little-endian length of address and content, the address,
// the content unchanged, "ZLEB". Returns the frame length, or 0 when it would not fit.
std::uint32_t zelbus_tcp_encode(std::uint8_t address, const std::uint8_t* content,
                                std::uint32_t size, std::uint8_t* frame, std::uint32_t capacity);

// The serial frame reader's state machine, fed one byte at a time. It finds the frame start
// (10 01), undoubles the content, keeps the running sum and collects the bytes the CRC covers;
// after the sum byte and the two CRC bytes it reports the frame with the outcome of both
// checks. The caller decides what an echo or a bad check means.
class zelbus_serial_parser {
public:
    enum class result { more, frame, bad_format };

    zelbus_serial_parser() noexcept { reset(); }

    // Back to waiting for a frame start.
    void reset() noexcept;
    result feed(std::uint8_t byte) noexcept;

    // The decoded content of the last frame (or of the one being read).
    const std::uint8_t* content() const noexcept { return content_; }
    std::uint32_t size() const noexcept { return size_; }
    bool sum_ok() const noexcept { return sum_ok_; }
    bool crc_ok() const noexcept { return crc_ok_; }
    // True between the sum byte and the end of the CRC.
    bool in_crc() const noexcept { return state_ == state::crc_low || state_ == state::crc_high; }

private:
    enum class state { wait_start, start_seen, content, dle_seen, sum, crc_low, crc_high };

    bool append(std::uint8_t byte) noexcept;
    bool covered(std::uint8_t byte) noexcept;

    state state_;
    std::uint16_t sum_;
    bool sum_ok_;
    bool crc_ok_;
    std::uint8_t crc_low_;
    std::uint32_t size_;
    std::uint32_t covered_size_;
    std::uint8_t content_[zelbus_buffer_size];
    // Everything from the start DLE through the end's 0x02, as it came over the line.
    std::uint8_t covered_[2 * zelbus_buffer_size + 8];
};

// Reads one TCP frame through read (which fills exactly n bytes or fails). Bytes before the
// magic are skipped; the length must be 1 to max_length; with expected_address 0 to 255 the
// address must be that one. Returns 0, 2 (a failed read) or 5 (anything malformed).
std::uint32_t zelbus_tcp_read_frame(const std::function<bool(std::uint8_t*, std::uint32_t)>& read,
                                    std::uint32_t max_length, int expected_address,
                                    std::uint8_t& address, std::uint8_t* content,
                                    std::uint32_t& size);

// The standard acknowledgement of a command: the command byte and '!'. 2 for a reply shorter
// than two bytes, 42 for a refusal ('*' second), 63 for a reply to something else, else 0.
std::uint32_t zelbus_check_reply(std::uint8_t command, const std::uint8_t* reply,
                                 std::uint32_t size) noexcept;

} // namespace comm
