#include "common/crc16.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// CRC-16/MODBUS one bit at a time, returned with its bytes exchanged as the table form does.
std::uint16_t crc_bitwise(const std::vector<std::uint8_t>& data)
{
    std::uint16_t crc = 0xFFFF;
    for (std::uint8_t b : data) {
        crc ^= b;
        for (int i = 0; i < 8; ++i)
            crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : static_cast<std::uint16_t>(crc >> 1);
    }
    return static_cast<std::uint16_t>((crc << 8) | (crc >> 8));
}

TEST(crc16_modbus, check_values)
{
    EXPECT_EQ(crc16_modbus("", 0), 0xFFFF);
    EXPECT_EQ(crc16_modbus(nullptr, 0), 0xFFFF);
    EXPECT_EQ(crc16_modbus("123456789", 9), 0x374B);
    // A Modbus RTU request (read holding registers) whose CRC goes out as 0x84 0x0A.
    const std::uint8_t frame[] = {0x01, 0x03, 0x00, 0x00, 0x00, 0x01};
    EXPECT_EQ(crc16_modbus(frame, sizeof frame), 0x840A);
}

TEST(crc16_modbus, matches_the_bitwise_form_on_random_buffers)
{
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> length(0, 600);
    for (int round = 0; round < 2000; ++round) {
        std::vector<std::uint8_t> data(static_cast<std::size_t>(length(rng)));
        for (auto& b : data)
            b = static_cast<std::uint8_t>(byte(rng));
        ASSERT_EQ(crc16_modbus(data.data(), data.size()), crc_bitwise(data)) << "length " << data.size();
    }
    // Every single byte value, which walks every table entry.
    for (int b = 0; b < 256; ++b) {
        const std::vector<std::uint8_t> one {static_cast<std::uint8_t>(b)};
        ASSERT_EQ(crc16_modbus(one.data(), 1), crc_bitwise(one)) << b;
    }
}

} // namespace
