// The protocol that a module port speaks for a channel whose group it carries: the port's
// own setting on qx310 and qx320 modules, the protocol of the link the channel's device
// address names on a qx410, zelbus everywhere else.
#pragma once

#include "comm/exch_params.h"
#include "zelta7/channels/channel_environment.h"

#include <cstdint>
#include <vector>

// links: the protocol type (ptype) of each link of the configuration, in order; port: the
// module port of the channel's group (no module: none); link_number: the channel's device
// address, the 1-based number of a link. Returns a protocol_type_definition value.
std::uint32_t module_port_protocol(const std::vector<std::uint32_t>& links,
                                   const channel_port& port, std::uint32_t link_number);
