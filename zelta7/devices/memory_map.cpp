/*
 * Finds the processor image areas in one table indexed by image_area. It gives each area's base
 * and size for either layout and translates first-layout area starts into the wide layout.
 * Per-module record addresses are the area base plus the record size times (bus address - 1),
 * computed after the address range has been checked.
 */
#include "zelta7/devices/memory_map.h"

#include "common/exception.h"
#include "zelta7/devices/processor.h"

#include <iterator>
#include <stdexcept>

namespace {

// Indexed by image_area.
const image_area_layout layouts[] = {
    { 0, 0, 1088, 1088 },
    { 1088, 1088, 320, 320 },
    { 1408, 1408, 48, 136 },
    { 1456, 1544, 5120, 5120 },
    { 6576, 6664, 7680, 10240 },
    { 14256, 16904, 4800, 4800 },
    { 19056, 21704, 7680, 10240 },
    { 26736, 31944, 32, 32 },
    { 26768, 31976, 180000, 360000 },
    { 206796, 392076, 4, 4 },
    { 206800, 392080, 11200, 12800 },
    { 218000, 404880, 656, 1344 },
    { 218656, 406224, 256, 256 },
    { 218912, 406480, 620, 620 },
    { 219532, 407596, 8, 8 },
    { 407100, 407100, 16, 16 },
};

// The table must hold one row per enumerator in enum order, because image_area_info indexes it by
// the enumerator's value.
static_assert(std::size(layouts) == static_cast<std::size_t>(image_area::link_port_records) + 1,
              "one layout per area");

} // namespace

const image_area_layout& image_area_info(image_area area)
{
    const auto i = static_cast<std::size_t>(area);
    if (i >= std::size(layouts))
        THROW_LOGGED(std::out_of_range("image_area"));
    return layouts[i];
}

std::uint32_t image_area_base(image_area area, std::uint32_t processor_type)
{
    const image_area_layout& l = image_area_info(area);
    return is_wide_layout(processor_type) ? l.base_801 : l.base_785;
}

std::uint32_t image_area_size(image_area area, std::uint32_t processor_type)
{
    const image_area_layout& l = image_area_info(area);
    return is_wide_layout(processor_type) ? l.size_801 : l.size_785;
}

std::uint32_t processor_image_address(std::uint32_t address_785, std::uint32_t processor_type)
{
    if (!is_wide_layout(processor_type))
        return address_785;
    // Only exact area starts are translated: for an 801, 1456 (discrete inputs) becomes 1544,
    // while an address inside an area comes back unchanged.
    for (const image_area_layout& l : layouts)
        if (l.base_785 == address_785)
            return l.base_801;
    return address_785;
}

std::uint32_t processor_image_address(std::uint32_t address_785, const processor& proc)
{
    return processor_image_address(address_785, proc.type_code());
}

bool clears_module_net_area(std::uint32_t processor_type, std::uint8_t modpo) noexcept
{
    // The firmware letter is compared by character code, so any letter from 'D' onward counts.
    return is_wide_layout(processor_type) || modpo >= 'D';
}

std::uint32_t module_net_record_address(std::uint32_t bus_address, std::uint32_t processor_type)
{
    if (bus_address < 1 || bus_address > last_linked_module_address)
        THROW_LOGGED(std::out_of_range("module_net_record_address"));
    // For a 785, bus address 31 gives 218912 + 20 * 30 = 219512, and that record ends at 219532,
    // where the password begins.
    return image_area_base(image_area::module_net_records, processor_type)
        + module_net_record_size * (bus_address - 1);
}

std::uint32_t link_port_record_address(std::uint32_t bus_address)
{
    if (bus_address < 1 || bus_address > last_linked_module_address)
        THROW_LOGGED(std::out_of_range("link_port_record_address"));
    // The 785 base is used for every processor type, because both layouts put this area at 407100.
    return image_area_base(image_area::link_port_records, 785)
        + link_port_record_size * (bus_address - 1);
}
