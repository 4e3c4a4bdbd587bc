#include "zelta7/program/name_hash.h"

#include "common/crc16.h"
#include "common/string_case.h"

// Both keys upper-case only a to z (to_upper works in the "C" locale): the keys must not
// depend on the locale the program runs in, and a UTF-8 name keeps its other bytes as
// they are.

std::uint32_t name_hash(std::string name)
{
    const std::string upper = to_upper(name);
    std::uint32_t h = 0;
    std::uint32_t a = 63689;
    for (char c : upper) {
        // The byte counts as a signed number: 0x80 to 0xFF add c - 256.
        const auto s = static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int8_t>(c)));
        h = h * a + s;
        a *= 378551;
    }
    h &= 0x7FFFFFFF;
    return (h >> 16) ^ (h & 0xFFFF);
}

std::uint16_t name_crc16(std::string name)
{
    const std::string upper = to_upper(name);
    return crc16_modbus(upper.data(), upper.size());
}
