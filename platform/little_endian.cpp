#include "platform/little_endian.h"

#include <algorithm>

namespace platform {

std::uint64_t little_endian(const std::vector<std::uint8_t>& data, std::size_t size)
{
    std::uint64_t v = 0;
    for (std::size_t i = std::min(size, data.size()); i-- > 0;)
        v = (v << 8) | data[i];
    return v;
}

std::vector<std::uint8_t> little_endian_bytes(std::uint64_t v, std::size_t size)
{
    std::vector<std::uint8_t> data(size);
    for (std::size_t i = 0; i < size; ++i)
        data[i] = std::uint8_t(v >> (8 * i));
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
