#include "zelta7/program/program_storage.h"

#include "common/std_numbers.h"

#include <cstdio>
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
    std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(colour));
    node.put(key, std::string(text), true);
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
    char text[32];
    for (int digits = 6; digits <= 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
        if (std::strtof(text, nullptr) == value)
            break;
    }
    // printf follows the C locale's decimal point; the file always has a point.
    for (char* p = text; *p; ++p)
        if (*p == ',')
            *p = '.';
    node.put(key, std::string(text), true);
}

} // namespace s11n
