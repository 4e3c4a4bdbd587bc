// What the fixed-slot screen groups share in a panel image: the count byte in the panel's
// header block, the 16-bit reference words of their records, and the root their references
// resolve in.
#pragma once

#include <cstddef>
#include <cstdint>

class cnumber;
class panel;
class protocol;
class zelta7;

// Writes the low 8 bits of count at the mapped header base plus offset.
void write_screen_count(protocol& p, const panel& pn, std::uint32_t offset, std::size_t count);

// Reads the count byte at the mapped header base plus offset. A count above capacity would
// give more screens than the group and the users' rights hold, and its records would reach
// into the next area: it is a read error, raised before the caller changes anything.
std::size_t read_screen_count(protocol& p, const panel& pn, std::uint32_t offset, std::size_t capacity);

// A reference as its record word: the flat index plus 1, 0 for none.
void put_reference_word(std::uint8_t* at, const cnumber& ref);
std::uint32_t get_reference_word(const std::uint8_t* at);

// The root the protocol serves, else the panel's own.
zelta7* screen_root(const panel& pn, protocol& p);
