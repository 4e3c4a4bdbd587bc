// The 16-bit keys that name blocks, subprograms and other program objects wherever a name
// does not fit: references, subprogram calls, the program image, the name tables of the
// project file. Names that differ only in the case of Latin letters get the same key;
// every other byte, Cyrillic letters included, counts as it is.
#pragma once

#include <cstdint>
#include <string>

// The key in use everywhere: 0 to 65535 (the upper 16 bits are always zero). Different
// names may share a key; the program's validation reports such pairs.
std::uint32_t name_hash(std::string name);

// The older CRC-based key, which loading translates into name_hash: crc16_modbus of the
// upper-cased name, bytes exchanged as crc16_modbus returns them.
std::uint16_t name_crc16(std::string name);
