// Arbitrary bytes on the wire as zelbus replies: the serial frame reader and the TCP frame
// reader take them byte by byte and never read or write outside their buffers.
#include "comm/zelbus_frame.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

using namespace comm;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    zelbus_serial_parser parser;
    for (std::size_t i = 0; i < size; ++i)
        if (parser.feed(data[i]) != zelbus_serial_parser::result::more)
            parser.reset();

    std::size_t pos = 0;
    const auto read = [&](std::uint8_t* to, std::uint32_t n) {
        if (size - pos < n)
            return false;
        std::memcpy(to, data + pos, n);
        pos += n;
        return true;
    };
    std::array<std::uint8_t, zelbus_buffer_size> content {};
    std::uint8_t address = 0;
    std::uint32_t got = 0;
    const int expected = size ? data[0] % 3 == 0 ? -1 : data[0] : -1;
    while (pos < size) {
        const std::size_t before = pos;
        zelbus_tcp_read_frame(read, zelbus_tcp_reply_limit, expected, address, content.data(), got);
        if (got > content.size())
            __builtin_trap();
        if (pos == before)
            break;
    }
    return 0;
}
