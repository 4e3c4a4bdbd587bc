#include "zelta7/devices/module_port_protocol.h"

namespace {

constexpr std::uint32_t qx310 = 1073;
constexpr std::uint32_t qx320 = 1074;
constexpr std::uint32_t qx410 = 1089;

} // namespace

std::uint32_t module_port_protocol(const std::vector<std::uint32_t>& links,
                                   const channel_port& port, std::uint32_t link_number)
{
    switch (port.module_type) {
    case qx310:
    case qx320: return port.protocol;
    case qx410:
        if (link_number != 0 && link_number - 1u < links.size())
            return links[link_number - 1u];
        break;
    default: break;
    }
    return protocol_type::definitions().front().value;
}
