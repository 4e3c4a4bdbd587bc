/*
 * Tests the Zelbus serial and TCP framing byte for byte, including the size limits and the serial
 * parser. It then runs a comm::zelbus over a test::script_link whose answer callback queues
 * incoming bytes for each written frame, checking readers, request layouts, chunked memory
 * transfers and retries. serial_frame and tcp_frame build expected frames. read_id_over and
 * requests_of drive one operation and report what was read or written. A good exchange takes one
 * write, and a failed one takes ten.
 */
#include "comm/zelbus.h"
#include "comm/zelbus_frame.h"
#include "common/crc16.h"
#include "support/script_link.h"
#include "support/zsim_support.h"

#include <gtest/gtest.h>

#include <boost/date_time/posix_time/posix_time.hpp>

namespace {

using bytes = std::vector<std::uint8_t>;
using test::hex;

// Encodes into a stack buffer of the library's frame size and keeps the first n bytes, so a frame
// the encoder refuses (n is 0) comes back empty.
bytes serial_frame(int address, const bytes& content)
{
    std::uint8_t frame[comm::zelbus_buffer_size];
    const auto n = comm::zelbus_serial_encode(address, content.data(), static_cast<std::uint32_t>(content.size()),
                                              frame, sizeof frame);
    return bytes(frame, frame + n);
}

bytes tcp_frame(std::uint8_t address, const bytes& content)
{
    std::uint8_t frame[comm::zelbus_buffer_size];
    const auto n = comm::zelbus_tcp_encode(address, content.data(), static_cast<std::uint32_t>(content.size()),
                                           frame, sizeof frame);
    return bytes(frame, frame + n);
}

// Joins the parts in the order given, so cat({a, b}) is a's bytes followed by b's.
bytes cat(std::initializer_list<bytes> parts)
{
    bytes out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Takes the characters of s without its terminating zero, as used for the TCP magic and tail.
bytes text(const char* s) { return bytes(s, s + std::strlen(s)); }

} // namespace

// Serial layout as the rows show it: three ff bytes, then 10 01, address, content, 10 02, a sum
// byte and a two-byte CRC. Row one sums 10+01+01+86+10+02 to 0xaa.
TEST(zelbus_frame, serial_frames_are_byte_exact)
{
    struct row {
        int address;
        bytes request;
        const char* frame;
    } rows[] = {
        {1, {0x86}, "ff ff ff 10 01 01 86 10 02 aa 53 5f"},
        {1, {0xE4}, "ff ff ff 10 01 01 e4 10 02 09 f2 81"},
        {3, {0xD2, 0x10, 0xFF}, "ff ff ff 10 01 03 d2 10 10 ff 10 02 19 5e bc"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(r.frame, hex(serial_frame(r.address, r.request)));

    // The address is never doubled, a content DLE always is, and both copies count in the sum.
    const bytes f = serial_frame(0x10, {0x10});
    EXPECT_EQ("ff ff ff 10 01 10 10 10 10 02", hex(bytes(f.begin(), f.begin() + 10)));
    EXPECT_EQ(0x10 + 0x01 + 0x10 + 0x10 + 0x10 + 0x10 + 0x02, f[10]);
    // The CRC covers the seven bytes from the 10 01 start through 10 02 and excludes the ff
    // preamble. The high byte is sent first.
    const std::uint16_t crc = crc16_modbus(f.data() + 3, 7);
    EXPECT_EQ(crc >> 8, f[11]);
    EXPECT_EQ(crc & 0xFF, f[12]);
}

TEST(zelbus_frame, tcp_frames_are_byte_exact)
{
    // TCP layout: "ZELB", a four-byte little-endian length counting the address plus the content
    // (2 here, 1 for the empty frame), the address, the content, then "ZLEB".
    EXPECT_EQ("5a 45 4c 42 02 00 00 00 01 86 5a 4c 45 42", hex(tcp_frame(1, {0x86})));
    EXPECT_EQ("5a 45 4c 42 01 00 00 00 2a 5a 4c 45 42", hex(tcp_frame(42, {})));
}

TEST(zelbus_frame, frames_that_would_not_fit_are_refused)
{
    std::uint8_t frame[comm::zelbus_buffer_size];
    // Serial overhead is 11 bytes (3 preamble, 10 01, address, 10 02, sum, 2 CRC). 507 doubled
    // DLEs give 1025 bytes and are refused, while 506 give 1023 bytes.
    const bytes dles(507, 0x10); // doubled: 11 + 1014 bytes
    EXPECT_EQ(0u, comm::zelbus_serial_encode(1, dles.data(), 507, frame, sizeof frame));
    EXPECT_EQ(1024u, comm::zelbus_serial_encode(1, dles.data(), 506, frame, sizeof frame) + 1);
    const bytes big(1012, 0);
    // TCP overhead is 13 bytes, so 1011 content bytes make exactly 1024 and 1012 make 1025, which
    // is refused with 0.
    EXPECT_EQ(0u, comm::zelbus_tcp_encode(1, big.data(), 1012, frame, sizeof frame));
    EXPECT_EQ(1024u, comm::zelbus_tcp_encode(1, big.data(), 1011, frame, sizeof frame));
}

TEST(zelbus_frame, parser_round_trips_requests)
{
    // 0x10 as the address checks that an undoubled address DLE still parses. The request itself
    // holds 10 02 and 10 01 pairs that must not end or restart the frame.
    for (int address : {1, 0x10, 0x29}) {
        const bytes request = {0xC4, 0x10, 0x02, 0x10, 0x01, 0x00};
        comm::zelbus_serial_parser parser;
        comm::zelbus_serial_parser::result last = comm::zelbus_serial_parser::result::more;
        for (std::uint8_t b : serial_frame(address, request))
            last = parser.feed(b);
        ASSERT_EQ(comm::zelbus_serial_parser::result::frame, last) << address;
        EXPECT_TRUE(parser.sum_ok());
        EXPECT_TRUE(parser.crc_ok());
        // The parser's content is the address byte followed by the request, unescaped.
        EXPECT_EQ(hex(cat({{static_cast<std::uint8_t>(address)}, request})),
                  hex(parser.content(), parser.size()));
    }
}

// With command 0xC4, an echoed command plus '!' gives 0 even with extra bytes after it. '*' gives
// 42 whatever the first byte is. A wrong command byte or any other mark gives 63, and fewer than
// two bytes give 2.
TEST(zelbus_frame, check_reply_table)
{
    struct row {
        bytes reply;
        std::uint32_t code;
    } rows[] = {
        {{0xC4, '!'}, 0},        {{0xC4, '!', 1, 2}, 0}, {{0x00, '*'}, 42}, {{0xC4, '*'}, 42},
        {{0xC5, '!'}, 63},       {{0xC4, '?'}, 63},      {{0xC4}, 2},       {{}, 2},
    };
    for (const auto& r : rows)
        EXPECT_EQ(r.code, comm::zelbus_check_reply(0xC4, r.reply.data(), static_cast<std::uint32_t>(r.reply.size())))
            << hex(r.reply);
}

namespace {

// Runs read_id over a scripted serial line that answers every frame with line; returns the
// identification, or the error code after the tries.
struct outcome {
    std::string reply;
    std::uint32_t code = 0;
    std::size_t writes = 0;
};

// With acknowledged set, save_mod runs instead of read_id and reply stays empty. Only the error
// code and the write count matter then.
outcome read_id_over(bool network, const bytes& line, bool acknowledged = false)
{
    auto* l = new test::script_link(network);
    // Each frame written is answered with the same line, so every retry sees identical input.
    l->answer = [line](const bytes&, std::deque<std::uint8_t>& in) { in.insert(in.end(), line.begin(), line.end()); };
    comm::zelbus p(nullptr, l, 1);
    outcome o;
    try {
        if (acknowledged)
            p.save_mod();
        else
            o.reply = hex(p.read_id());
    } catch (const protocol::error& e) {
        o.code = e.code();
    }
    // The write count is taken after success or failure alike, so it shows how many tries were
    // used.
    o.writes = l->writes.size();
    return o;
}

// A line given to a reader, and the identification or error code it should come to.
struct reader_row {
    const char* name;
    bytes line;
    std::string reply;
    std::uint32_t code;
};

// A good line is read with one request; a bad one uses up all the tries.
template <std::size_t N>
void expect_reads(bool network, const reader_row (&rows)[N])
{
    for (const auto& r : rows) {
        const outcome o = read_id_over(network, r.line);
        EXPECT_EQ(r.code, o.code) << r.name;
        EXPECT_EQ(r.reply, o.reply) << r.name;
        // One write for a good line and ten for a failed one, matching the retry count tested in
        // tries_ten_times_with_try_texts_and_resets.
        EXPECT_EQ(r.code == 0 ? 1u : 10u, o.writes) << r.name;
    }
}

} // namespace

TEST(zelbus_serial_reader, state_machine_table)
{
    const bytes request_frame = serial_frame(1, {0x86});
    const bytes reply = serial_frame(-1, {0x71, 0x03, 0x01});
    bytes bad_sum = reply;
    // Flips the low bit of the sum byte, which sits third from the end before the two CRC bytes.
    bad_sum[bad_sum.size() - 3] ^= 1;
    bytes bad_crc = reply;
    bad_crc.back() ^= 1;
    bytes echo_bad_sum = request_frame;
    // The echo of the request is checked as well, so a bad sum there fails the read (code 4) even
    // though a good reply follows it.
    echo_bad_sum[echo_bad_sum.size() - 3] ^= 1;
    // A DLE followed by another byte, first in the content and later in it.
    const bytes dle_first = {0x10, 0x01, 0x10, 0x05, 0x33, 0x10, 0x02};
    const bytes dle_later = {0x10, 0x01, 0x33, 0x10, 0x05, 0x10, 0x02};
    // Appends the folded sum byte and the big-endian CRC16-Modbus over the bytes given, so
    // hand-made frames, which carry no ff preamble, pass both checks.
    auto finish = [](bytes covered) {
        std::uint16_t sum = 0;
        for (auto b : covered)
            sum = static_cast<std::uint16_t>(sum + b);
        const std::uint16_t crc = crc16_modbus(covered.data(), covered.size());
        covered.push_back(static_cast<std::uint8_t>((sum >> 8) + (sum & 0xFF)));
        covered.push_back(static_cast<std::uint8_t>(crc >> 8));
        covered.push_back(static_cast<std::uint8_t>(crc & 0xFF));
        return covered;
    };

    // Read the codes from the rows: a frame error is 4, an unusable frame or too much noise is 5,
    // and running out of input (silence, a cut frame) is 2. The 10001-byte noise line yields 5
    // rather than 2.
    const reader_row rows[] = {
        {"plain reply", reply, "71 03 01", 0},
        {"echo skipped", cat({request_frame, reply}), "71 03 01", 0},
        {"empty frame skipped", cat({finish({0x10, 0x01, 0x10, 0x02}), reply}), "71 03 01", 0},
        {"noise skipped", cat({{0x00, 0x10, 0x05, 0x55}, reply}), "71 03 01", 0},
        {"wrong sum", bad_sum, "", 4},
        {"wrong sum on the echo", cat({echo_bad_sum, reply}), "", 4},
        {"wrong reply crc", bad_crc, "", 4},
        {"dle first in content", finish(dle_first), "10 05 33", 0},
        {"dle later in content", finish(dle_later), "", 5},
        {"silence", {}, "", 2},
        {"cut frame", bytes(reply.begin(), reply.begin() + 6), "", 2},
        {"endless noise", bytes(10001, 0x55), "", 5},
    };
    expect_reads(false, rows);
}

// After save_mod, request() holds the address followed by the command ("07 e4"), the same content
// that an echoed frame is compared against.
TEST(zelbus_serial_reader, keeps_the_echo_request_for_comparison)
{
    auto* l = new test::script_link(false);
    comm::zelbus p(nullptr, l, 7);
    l->answer = [](const bytes&, std::deque<std::uint8_t>& in) {
        const bytes r = serial_frame(-1, {0xE4, '!'});
        in.insert(in.end(), r.begin(), r.end());
    };
    p.save_mod();
    EXPECT_EQ("07 e4", hex(p.request(), p.request_length()));
}

TEST(zelbus_tcp_reader, table)
{
    // Builds a TCP frame with a length field and tail chosen freely, so the length can disagree
    // with the content or the tail can be wrong.
    auto raw = [](std::uint32_t length, std::uint8_t address, const bytes& content, const char* tail) {
        bytes f = text("ZELB");
        for (int i = 0; i < 4; ++i)
            f.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
        f.push_back(address);
        f.insert(f.end(), content.begin(), content.end());
        const bytes t = text(tail);
        f.insert(f.end(), t.begin(), t.end());
        return f;
    };
    // Length 500 (address plus 499 bytes) is the largest accepted, and 501 is refused. A frame
    // from address 2 is refused when the protocol is at address 1.
    const reader_row rows[] = {
        {"plain reply", tcp_frame(1, {0x71, 0x03}), "71 03", 0},
        {"bytes before the magic", cat({{0x00, 0x45, 0xFF}, tcp_frame(1, {0x71})}), "71", 0},
        {"broken magic", cat({text("ZELX"), tcp_frame(1, {0x71})}), "", 5},
        {"length 0", raw(0, 1, {}, "ZLEB"), "", 5},
        {"length 501", raw(501, 1, bytes(500, 0), "ZLEB"), "", 5},
        {"length 500", raw(500, 1, bytes(499, 7), "ZLEB"), hex(bytes(499, 7)), 0},
        {"another address", tcp_frame(2, {0x71}), "", 5},
        {"bad tail", raw(2, 1, {0x71}, "ZLEX"), "", 5},
        {"cut frame", raw(5, 1, {0x71}, ""), "", 2},
    };
    expect_reads(true, rows);
    // Length 1: an empty reply, which the acknowledgement check takes for a receive error.
    EXPECT_EQ(2u, read_id_over(true, raw(1, 1, {}, "ZLEB"), true).code);
}

namespace {

// Runs one operation on a scripted TCP link that acknowledges everything and returns what
// was sent, as request contents.
std::vector<std::string> requests_of(const std::function<void(comm::zelbus&)>& operation,
                                     test::recording_hook* hook = nullptr)
{
    auto* l = new test::script_link(true);
    l->answer = [](const bytes& frame, std::deque<std::uint8_t>& in) {
        // Byte 9 is the first content byte, after the 4-byte magic, the 4-byte length and the
        // address.
        const std::uint8_t command = frame[9];
        bytes reply = {command, '!'};
        if (command == 0xA8) {
            // A memory read carries a four-byte little-endian address at 10–13 and a little-endian
            // count at 14–15. It is answered with 0xA8, count bytes of 0x5A and a big-endian CRC16
            // over those data bytes.
            const std::uint32_t count = frame[14] | frame[15] << 8;
            reply = bytes(1 + count, 0x5A);
            reply[0] = 0xA8;
            const std::uint16_t crc = crc16_modbus(reply.data() + 1, count);
            reply.push_back(static_cast<std::uint8_t>(crc >> 8));
            reply.push_back(static_cast<std::uint8_t>(crc & 0xFF));
        }
        const bytes f = tcp_frame(1, reply);
        in.insert(in.end(), f.begin(), f.end());
    };
    comm::zelbus p(nullptr, l, 1);
    p.wait_divisor = 1000;
    p.hook = hook;
    operation(p);
    std::vector<std::string> out;
    for (const auto& w : l->writes)
        out.push_back(hex(bytes(w.begin() + 9, w.end() - 4)));
    return out;
}

} // namespace

TEST(zelbus_requests, are_byte_exact)
{
    using v = std::vector<std::string>;
    EXPECT_EQ(v {"d4 ff"}, requests_of([](comm::zelbus& p) { p.restart(true); }));
    EXPECT_EQ(v {"d4 00"}, requests_of([](comm::zelbus& p) { p.restart(false); }));
    EXPECT_EQ(v {"d1 01"}, requests_of([](comm::zelbus& p) { p.command_d1(1); }));
    EXPECT_EQ(v {"ff"}, requests_of([](comm::zelbus& p) { p.pulse(); }));
    EXPECT_EQ(v {"d2 ff ff ff"}, requests_of([](comm::zelbus& p) {
                  const std::uint8_t all[] = {0xFF, 0xFF, 0xFF};
                  p.clear_trends(all, 3);
              }));
    EXPECT_EQ(v {"03 0d 05 3b 1f 0b 07 e8"}, requests_of([](comm::zelbus& p) {
                  p.write_time(boost::posix_time::time_from_string("2024-12-31 13:05:59"));
              }));
    EXPECT_EQ(v {"c4 00 01 00 00 03 00 01 10 02 ac 01"}, requests_of([](comm::zelbus& p) {
                  const std::uint8_t data[] = {0x01, 0x10, 0x02};
                  p.write_memory(0x100, data, 3);
              }));
    // The debug point number 0x0102 goes high byte first, then the entry count and the 0 byte,
    // then 12 bytes per entry.
    EXPECT_EQ(v {"b4 01 02 01 00 " + hex(bytes(12, 0xEE))}, requests_of([](comm::zelbus& p) {
                  const bytes entry(12, 0xEE);
                  p.write_debug_point(0x0102, 1, 0, entry.data());
              }));
    // The point number 120 and channel 3 go high byte first as 00 78 and 00 03, while the float
    // 1.5 goes little-endian as 00 00 c0 3f.
    EXPECT_EQ(v {"14 00 78 00 03 00 00 c0 3f"},
              requests_of([](comm::zelbus& p) { p.write_analog_hand_value(120, 3, 1.5f); }));
    EXPECT_EQ(v {"12 00 50 00 09 01"}, requests_of([](comm::zelbus& p) { p.write_hand_value(80, 9, true); }));
}

TEST(zelbus_requests, memory_goes_in_200_byte_chunks)
{
    using v = std::vector<std::string>;
    test::recording_hook hook;
    bytes buffer(401);
    // A zero-length read sends nothing and reports no stages to the hook.
    EXPECT_EQ(v {}, requests_of([&](comm::zelbus& p) { p.read_memory(0x10, buffer.data(), 0); }, &hook));
    EXPECT_TRUE(hook.calls.empty());

    EXPECT_EQ(v {"a8 78 56 34 12 c8 00"},
              requests_of([&](comm::zelbus& p) { p.read_memory(0x12345678, buffer.data(), 200); }, &hook));
    EXPECT_TRUE(hook.matching("stages").empty());

    hook.calls.clear();
    // 201 bytes split into 200 plus 1. The second chunk starts at 0x12345678 + 200 = 0x12345740,
    // which is sent as 40 57 34 12.
    EXPECT_EQ((v {"a8 78 56 34 12 c8 00", "a8 40 57 34 12 01 00"}),
              requests_of([&](comm::zelbus& p) { p.read_memory(0x12345678, buffer.data(), 201); }, &hook));
    EXPECT_EQ(v {"stages 2"}, hook.matching("stages"));
    EXPECT_EQ(2u, hook.matching("next stage").size());
    EXPECT_EQ(bytes(201, 0x5A), bytes(buffer.begin(), buffer.begin() + 201));

    hook.calls.clear();
    // 401 bytes give chunks at 0x20001, 0x200c9 and 0x20191 of 200, 200 and 1 bytes. substr(0, 20)
    // keeps the seven header bytes in their text form.
    const auto writes = requests_of([&](comm::zelbus& p) { p.write_memory(0x20001, buffer.data(), 401); }, &hook);
    ASSERT_EQ(3u, writes.size());
    EXPECT_EQ("c4 01 00 02 00 c8 00", writes[0].substr(0, 20));
    EXPECT_EQ("c4 c9 00 02 00 c8 00", writes[1].substr(0, 20));
    EXPECT_EQ("c4 91 01 02 00 01 00", writes[2].substr(0, 20));
    EXPECT_EQ(v {"stages 3"}, hook.matching("stages"));
}

TEST(zelbus_requests, oversized_requests_are_refused_unsent)
{
    // 85 entries of 12 bytes give 1020 bytes of entry data alone.
    const bytes entries(12 * 85, 0);
    for (bool network : {true, false}) {
        auto* l = new test::script_link(network);
        comm::zelbus p(nullptr, l, 1);
        // 85 entries overflow the request buffer itself.
        EXPECT_THROW(p.write_debug_point(1, 85, 0, entries.data()), protocol::bad_cmd_format);
        // 84 entries fill the request buffer; over TCP the frame would not fit.
        if (network) {
            // 84 entries plus the 5-byte header make 1013 content bytes, and with 13 bytes of TCP
            // overhead that is 1026.
            EXPECT_THROW(p.write_debug_point(1, 84, 0, entries.data()), protocol::bad_cmd_format);
        }
        EXPECT_TRUE(l->writes.empty());
    }
    // A serial frame of doubled bytes that would pass the frame buffer.
    auto* l = new test::script_link(false);
    comm::zelbus p(nullptr, l, 1);
    // All 43 entries and the 0x1010 and 0x10 header bytes are DLEs. That makes 519 of the 521
    // content bytes doubled, 1040 bytes in all, plus 11 overhead for 1051.
    const bytes dles(12 * 43, 0x10);
    EXPECT_THROW(p.write_debug_point(0x1010, 43, 0x10, dles.data()), protocol::bad_cmd_format);
    EXPECT_TRUE(l->writes.empty());
}

TEST(zelbus_transaction, tries_ten_times_with_try_texts_and_resets)
{
    // No answer is set, so every try times out. Each try resets the link and reports one "Try #n"
    // stage and one step.
    auto* l = new test::script_link(true);
    comm::zelbus p(nullptr, l, 1);
    test::recording_hook hook;
    p.hook = &hook;
    EXPECT_THROW(p.save_mod(), protocol::receive_error);
    EXPECT_EQ(10u, l->writes.size());
    EXPECT_EQ(10, l->resets);
    const auto tries = hook.matching("stage Try");
    ASSERT_EQ(10u, tries.size());
    EXPECT_EQ("stage Try #1", tries.front());
    EXPECT_EQ("stage Try #10", tries.back());
    EXPECT_EQ(10, hook.steps);
}

TEST(zelbus_transaction, short_replies_are_never_decoded)
{
    // Replies that answer the command but are too short for their fixed fields.
    struct row {
        const char* name;
        std::function<void(comm::zelbus&)> call;
        bytes reply;
    } rows[] = {
        {"block value", [](comm::zelbus& p) { p.read_block_value(1); }, bytes(14, 0xB5)},
        {"channel value", [](comm::zelbus& p) { p.read_channel_value(1, 2); }, bytes(10, 0xB6)},
        {"stop state", [](comm::zelbus& p) { p.read_stop_state(); }, {0xB7, 0, 1}},
        {"value range", [](comm::zelbus& p) { p.read_value_range(1, 0, 1); }, bytes(11, 0xF5)},
        {"record group", [](comm::zelbus& p) { p.read_record_group(0); }, bytes(261, 0xF2)},
    };
    // Each reply starts with the right command byte but lacks its fixed fields. The protocol
    // counts it as a failed try and retries up to ten writes before throwing bad_cmd_format.
    for (const auto& r : rows) {
        auto* l = new test::script_link(true);
        const bytes reply = r.reply;
        l->answer = [reply](const bytes&, std::deque<std::uint8_t>& in) {
            const bytes f = tcp_frame(1, reply);
            in.insert(in.end(), f.begin(), f.end());
        };
        comm::zelbus p(nullptr, l, 1);
        EXPECT_THROW(r.call(p), protocol::bad_cmd_format) << r.name;
        EXPECT_EQ(10u, l->writes.size()) << r.name;
    }
}
