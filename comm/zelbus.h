// The controller family's own bus protocol over a serial line or TCP.
#pragma once

#include "comm/protocol.h"
#include "comm/zelbus_frame.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace comm {

class link;

class zelbus : public protocol {
public:
    // A reply check looks at the reply buffer and returns a protocol::error_code.
    using reply_check = std::function<std::uint32_t()>;

    // Tries per transaction.
    static constexpr int tries = 10;

    // Takes ownership of the link. A network link gets the TCP framing, a serial line the
    // serial framing.
    zelbus(zelta7* root, link* l, std::uint8_t address);
    ~zelbus() override;

    void command_d1(std::uint8_t b) override;
    void restart(bool soft) override;
    std::vector<std::uint8_t> read_id() override;
    void save_mod() override;
    std::vector<std::uint8_t> read_module_stat() override;
    void write_time(const boost::posix_time::ptime& local_time) override;
    boost::posix_time::ptime read_time() override;
    void pulse() override;
    void read_memory(std::uint32_t address, void* buffer, std::uint32_t size) override;
    void write_memory(std::uint32_t address, const void* data, std::uint32_t size) override;
    void clear_trends(const std::uint8_t* data, std::uint32_t count) override;
    void command_d3() override;
    void clear_arch() override;
    void clear_stat(const std::uint8_t* data, std::uint32_t count, std::uint32_t wait_ms) override;
    int read_flash_size() override;
    int read_flash_kind() override;

    // Debug commands.
    struct block_value {
        float value;
        std::uint32_t status;
    };
    struct channel_value {
        float value;
        std::uint16_t status;
    };
    void debug_run();
    void debug_pause();
    void debug_step();
    void debug_clear_points();
    // entries: count records of 12 bytes each.
    void write_debug_point(std::uint16_t id, std::uint8_t count, std::uint8_t join,
                           const std::uint8_t* entries);
    block_value read_block_value(std::uint16_t block);
    channel_value read_channel_value(std::uint16_t group, std::uint16_t index);
    // (position, running flag)
    std::pair<std::uint16_t, std::uint8_t> read_stop_state();
    // last - first + 1 words; none when last is below first.
    std::vector<std::uint32_t> read_value_range(std::uint8_t object, std::uint8_t first,
                                                std::uint8_t last);
    // Five 52-byte records.
    static constexpr std::uint32_t record_size = 52;
    std::vector<std::uint8_t> read_record_group(std::uint8_t group);
    // A '*' reply is the device's refusal to take a hand value (cmd_res_writing after the
    // tries); any other reply is taken.
    void write_hand_value(std::uint16_t group, std::uint16_t index, bool on);
    void write_analog_hand_value(std::uint16_t group, std::uint16_t index, float value);

    // One transaction for the request buffer: frame it, then up to ten tries of write,
    // wait, read and check, resetting the link after every failed try; the last result goes
    // through protocol::check. An empty check accepts any reply frame.
    void zelbus_transact(std::uint32_t wait_ms, const reply_check& check);

    // The frame writers and readers (chosen once by the link's kind).
    std::uint32_t zelbus_serial_frame(std::uint8_t* frame);
    std::uint32_t zelbus_serial_read();
    std::uint32_t zelbus_tcp_frame(std::uint8_t* frame);
    std::uint32_t zelbus_tcp_read();

    std::uint8_t address() const noexcept { return address_; }
    const std::uint8_t* reply() const noexcept { return reply_; }
    std::uint32_t reply_length() const noexcept { return reply_length_; }
    const std::uint8_t* request() const noexcept { return request_; }
    std::uint32_t request_length() const noexcept { return request_length_; }

    // The bytes of one memory command; 200 after construction.
    std::uint16_t chunk_size() const noexcept { return chunk_size_; }
    // From 1 to max_chunk_size: a larger chunk would not fit the frame buffer
    // (std::invalid_argument).
    void set_chunk_size(std::uint16_t size);
    static constexpr std::uint16_t max_chunk_size = zelbus_buffer_size - 16;

    // Test-only: the commands' reply waits are divided by this (1 in the program).
    std::uint32_t wait_divisor = 1;

private:
    // Sets the request buffer; refuses (bad_cmd_format) what would not fit.
    void set_request(std::initializer_list<std::uint8_t> head, const std::uint8_t* data = nullptr,
                     std::uint32_t size = 0);
    void transact_ack(std::uint8_t command, std::uint32_t wait_ms = 0);
    // A check that the reply is at least size bytes long (bad_format otherwise).
    reply_check at_least(std::uint32_t size) const;
    // A check that the reply is no refusal (refused for a '*' second byte).
    reply_check refusal_check() const;
    // One flash configuration byte; otherwise when the reply does not carry it.
    int read_flash_byte(std::uint8_t which, int otherwise);

    std::unique_ptr<link> link_;
    std::uint8_t address_;
    std::uint16_t chunk_size_ = 200;
    std::uint8_t request_[zelbus_buffer_size];
    std::uint32_t request_length_ = 0;
    std::uint8_t reply_[zelbus_buffer_size];
    std::uint32_t reply_length_ = 0;
    std::uint32_t (zelbus::*frame_writer_)(std::uint8_t*);
    std::uint32_t (zelbus::*frame_reader_)();
    zelbus_serial_parser parser_;
};

// Sets a zelbus protocol's chunk size for a scope and puts the previous one back when the
// scope ends, also by an exception; other protocols are left alone.
class chunk_size_guard {
public:
    chunk_size_guard(protocol& p, std::uint16_t size);
    chunk_size_guard(const chunk_size_guard&) = delete;
    chunk_size_guard& operator=(const chunk_size_guard&) = delete;
    ~chunk_size_guard();

private:
    zelbus* zelbus_;
    std::uint16_t previous_ = 0;
};

} // namespace comm
