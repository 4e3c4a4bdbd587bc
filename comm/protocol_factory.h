// Building the link and the protocol of a device from its exchange parameters.
//
// The line settings a protocol needs are fixed here whatever the stored parameters say:
// zelbus always runs at 38400 baud 8N1 or on TCP port 23847; Modbus takes the stored line
// settings with read time-outs chosen by the baud rate, or TCP port 502.
#pragma once

#include "comm/link.h"
#include "comm/protocol.h"

#include <cstdint>
#include <memory>

class exch_params;
class zelta7;

namespace comm {
struct serial_timeouts;
}

const std::uint16_t zelbus_tcp_port = 23847;
const std::uint16_t modbus_tcp_port = 502;

// The serial time-outs of Modbus RTU at a baud rate: the read interval shrinks as the line
// gets faster, so that the end of a reply is seen soon after its last byte.
comm::serial_timeouts modbus_serial_timeouts(std::uint32_t baud);

// A new link owned by the caller, or null for a protocol type without a link. A link that
// cannot be opened throws the link's error.
std::unique_ptr<comm::link> make_comm_link(const exch_params& params);

// The protocol of the parameters' type on a new link (none for a data file), or null for a
// type it does not know. The protocol's hook is null.
std::unique_ptr<protocol> make_protocol(zelta7* root, const exch_params& params);
