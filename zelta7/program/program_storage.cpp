#include "zelta7/program/program_storage.h"

#include "common/std_numbers.h"

#include <charconv>
#include <cstdlib>

namespace s11n {

std::size_t count_children(const storage& node, const std::string& key, std::size_t limit)
{
    std::size_t n = 0;
    storage::const_iterator it;
    if (limit == 0 || !node.find(key, false, it))
        return 0;
    // The later children of the name follow the first; the node's other keys stay packed.
    for (; it != node.end() && n < limit; ++it)
        if (it->name() == key)
            ++n;
    return n;
}

void put_color565(storage& node, const std::string& key, std::uint16_t colour)
{
    char text[12];
    const auto end = std::to_chars(text, text + sizeof text, static_cast<unsigned>(colour), 16).ptr;
    node.put(key, std::string(text, end), true);
}

bool get_color565(const storage& node, const std::string& key, std::uint16_t& colour)
{
    std::string text;
    if (!node.get(key, text))
        return false;
    colour = static_cast<std::uint16_t>(win_stoul(text, nullptr, 16) & 0xFFFF);
    return true;
}

void put_exact(storage& node, const std::string& key, float value)
{
    // The shortest text that reads back as the same float.
    // Written as printf's "%.*g" in the "C" locale: the file always has a point.
    char text[32];
    char* end = text;
    for (int digits = 6; digits <= 9; ++digits) {
        end = std::to_chars(text, text + sizeof text, static_cast<double>(value), std::chars_format::general, digits).ptr;
        float back = 0;
        const auto read = std::from_chars(text, end, back);
        if (read.ec == std::errc() && read.ptr == end && back == value)
            break;
    }
    node.put(key, std::string(text, end), true);
}

} // namespace s11n
