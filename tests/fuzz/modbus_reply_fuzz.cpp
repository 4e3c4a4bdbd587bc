// Arbitrary bytes as a device's Modbus replies, over RTU and TCP framing (the first byte
// chooses): every read ends in data or a protocol error, never a crash, and never fills more
// than it asked for.
#include "comm/modbus.h"
#include "support/script_link.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const bool tcp = data[0] & 1;
    auto link = std::make_unique<test::script_link>(tcp);
    link->answer = [&](const std::vector<std::uint8_t>&, std::deque<std::uint8_t>& input) {
        input.assign(data + 1, data + size);
    };
    comm::modbus device(nullptr, std::move(link), 1);
    device.wait_divisor = 1000000;
    std::array<std::uint8_t, 512 + 16> buffer {};
    const std::uint32_t length = 1 + data[1] % 255;
    try {
        device.read_memory(0x100 + (data[0] >> 1), buffer.data(), length);
    } catch (const std::exception&) {
    }
    for (std::size_t i = length; i < buffer.size(); ++i)
        if (buffer[i] != 0)
            __builtin_trap();
    try {
        device.read_id();
    } catch (const std::exception&) {
    }
    return 0;
}
