#include "zelta7/panels/screen_image.h"

#include "comm/protocol.h"
#include "common/exception.h"
#include "common/translation.h"
#include "zelta7/cnumber.h"
#include "zelta7/panels/panel.h"
#include "zelta7/panels/panel_image.h"

void write_screen_count(protocol& p, const panel& pn, std::uint32_t offset, std::size_t count)
{
    const std::uint8_t byte = static_cast<std::uint8_t>(count & 0xFF);
    p.write_memory(pn.image_address(panel_header_base) + offset, &byte, 1);
}

std::size_t read_screen_count(protocol& p, const panel& pn, std::uint32_t offset, std::size_t capacity)
{
    std::uint8_t byte = 0;
    p.read_memory(pn.image_address(panel_header_base) + offset, &byte, 1);
    if (byte > capacity)
        THROW_LOGGED(exception(tr_format("panel_screens", "Screen count %d exceeds the limit %d",
                                         static_cast<int>(byte), static_cast<int>(capacity))));
    return byte;
}

void put_reference_word(std::uint8_t* at, const cnumber& ref)
{
    const std::uint32_t word = static_cast<std::uint32_t>(ref.flat_index() + 1);
    at[0] = static_cast<std::uint8_t>(word);
    at[1] = static_cast<std::uint8_t>(word >> 8);
}

std::uint32_t get_reference_word(const std::uint8_t* at)
{
    return static_cast<std::uint32_t>(at[0]) | (static_cast<std::uint32_t>(at[1]) << 8);
}

zelta7* screen_root(const panel& pn, protocol& p)
{
    return p.root != nullptr ? p.root : pn.root();
}
