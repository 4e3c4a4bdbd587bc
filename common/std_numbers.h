// Number parsing with the sizes and error texts of the Windows C++ library, where long is
// 32 bits wide. Project files and channel references were written against those rules, so
// the limits and messages must not follow the host's library: std::stoul here would accept
// 64-bit values and libstdc++ words its errors differently.
//
// Both parse as strtol does: leading white space, an optional sign, an optional "0x" prefix
// in base 16 (base 0 picks 16, 8 or 10 from the prefix), then digits; the rest is ignored
// and its position stored in *idx when idx is given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// std::invalid_argument "invalid stoi argument" when no digit is found, std::out_of_range
// "stoi argument out of range" beyond the signed 32-bit range.
std::int32_t win_stoi(const std::string& text, std::size_t* idx = nullptr, int base = 10);

// std::invalid_argument "invalid stoul argument" when no digit is found, std::out_of_range
// "stoul argument out of range" when the magnitude exceeds 32 bits. A minus sign negates
// modulo 2^32, so "-1" gives 4294967295.
std::uint32_t win_stoul(const std::string& text, std::size_t* idx = nullptr, int base = 10);
