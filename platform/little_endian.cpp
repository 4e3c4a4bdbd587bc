/*
 * Vector and text wrappers around the byte-order helpers: numbers to and from little-endian byte
 * vectors, and UTF-16 text to and from two bytes a unit.
 */
#include "platform/little_endian.h"

#include <algorithm>

namespace platform {

std::uint64_t little_endian(const std::vector<std::uint8_t>& data, std::size_t size)
{
    // Clamping size to the vector's length is what makes a short vector read as zero-filled: bytes
    // {0x34, 0x12} with size 4 give 0x1234.
    return little_endian(data.data(), std::min(size, data.size()));
}

std::vector<std::uint8_t> little_endian_bytes(std::uint64_t v, std::size_t size)
{
    std::vector<std::uint8_t> data(size);
    put_little_endian(data.data(), v, size);
    return data;
}

std::vector<std::uint8_t> utf16_to_little_endian(const std::u16string& text)
{
    std::vector<std::uint8_t> data;
    data.reserve(text.size() * 2);
    for (char16_t c : text) {
        data.push_back(std::uint8_t(c & 0xFF));
        data.push_back(std::uint8_t(c >> 8));
    }
    return data;
}

std::u16string utf16_from_little_endian(const std::vector<std::uint8_t>& data)
{
    std::u16string text;
    text.reserve(data.size() / 2);
    for (std::size_t i = 0; i + 1 < data.size(); i += 2)
        text.push_back(char16_t(data[i] | (data[i + 1] << 8)));
    return text;
}

} // namespace platform
