/*
 * Builds a panel type's pairs by counting modpo through a fixed range under verpo 1; any other
 * type code returns an empty list.
 */
#include "zelta7/devices/panel_versions.h"

#include "zelta7/devices/device_codes.h"

std::vector<std::pair<std::uint8_t, std::uint8_t>> panel_versions(std::uint32_t type_code)
{
    std::vector<std::pair<std::uint8_t, std::uint8_t>> pairs;
    if (type_code == device_code::panel_1601) {
        for (std::uint8_t m = 73; m <= 80; ++m)
            pairs.emplace_back(1, m);
        // This pair follows the eight version-1 pairs, so a 1601 gets nine pairs.
        pairs.emplace_back(2, 80);
    } else if (type_code == device_code::panel_1553 || type_code == device_code::panel_1585) {
        for (std::uint8_t m = 66; m <= 76; ++m)
            pairs.emplace_back(1, m);
    }
    return pairs;
}
