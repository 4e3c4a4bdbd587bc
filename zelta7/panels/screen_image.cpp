/*
 * Writes and reads the two-byte little-endian reference words of screen records and picks the root
 * in which those references resolve.
 */
#include "zelta7/panels/screen_image.h"

#include "comm/protocol.h"
#include "zelta7/cnumber.h"
#include "zelta7/panels/panel.h"

void put_reference_word(std::uint8_t* at, const cnumber& ref)
{
    const std::uint32_t word = static_cast<std::uint32_t>(ref.flat_index() + 1);
    at[0] = static_cast<std::uint8_t>(word);
    at[1] = static_cast<std::uint8_t>(word >> 8);
}

std::uint32_t get_reference_word(const std::uint8_t* at)
{
    // Only the low 16 bits come back; the caller undoes the plus-one.
    return static_cast<std::uint32_t>(at[0]) | (static_cast<std::uint32_t>(at[1]) << 8);
}

zelta7* screen_root(const panel& pn, protocol& p)
{
    return p.root != nullptr ? p.root : pn.root();
}
