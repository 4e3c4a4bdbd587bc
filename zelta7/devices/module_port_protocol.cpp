/*
 * Picks the protocol value for a channel's module port, falling back to the first protocol_type
 * definition when the module is not a link module or the link number fits no link.
 */
#include "zelta7/devices/device_codes.h"
#include "zelta7/devices/module_port_protocol.h"

using device_code::qx310;
using device_code::qx320;
using device_code::qx410;

std::uint32_t module_port_protocol(const std::vector<std::uint32_t>& links,
                                   const channel_port& port, std::uint32_t link_number)
{
    switch (port.module_type) {
    case qx310:
    case qx320: return port.protocol;
    case qx410:
        // link_number is 1-based: 0 and numbers past the list fall through, for example 3 with two
        // links.
        if (link_number != 0 && link_number - 1u < links.size())
            return links[link_number - 1u];
        break;
    default: break;
    }
    return protocol_type::definitions().front().value;
}
