// Reading what the tests made the program write to its exceptions log.
#pragma once

#include "platform/private_temp.h"

#include <cstddef>
#include <fstream>
#include <sstream>
#include <string>

namespace test {

// The whole exceptions log as it is on disk (CR LF line ends); empty when there is none.
inline std::string read_log()
{
    const auto p = platform::private_temp_dir() / "zcfg7_exceptions.txt";
    std::ifstream in(p.string(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// How often needle stands in hay, overlapping places counted.
inline std::size_t count(const std::string& hay, const std::string& needle)
{
    std::size_t n = 0;
    for (std::size_t p = hay.find(needle); p != std::string::npos; p = hay.find(needle, p + 1))
        ++n;
    return n;
}

} // namespace test
