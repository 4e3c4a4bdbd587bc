// What the fixed-slot screen groups share in a panel image: the 16-bit reference words of
// their records and the root their references resolve in (the count bytes are in
// panel_screen.h).
#pragma once

#include <cstdint>

class cnumber;
class panel;
class protocol;
class zelta7;

// A reference as its record word: the flat index plus 1, 0 for none.
void put_reference_word(std::uint8_t* at, const cnumber& ref);
std::uint32_t get_reference_word(const std::uint8_t* at);

// The root the protocol serves, else the panel's own.
zelta7* screen_root(const panel& pn, protocol& p);
