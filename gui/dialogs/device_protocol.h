// The protocol of a device operation started from the window or a device dialog. Every such
// operation builds its protocol here, so that tests can reach the simulator with short
// time-outs while the program keeps the link settings of make_protocol.
#pragma once

#include <functional>
#include <memory>

class exch_params;
class protocol;
class zelta7;

using protocol_maker = std::function<std::unique_ptr<protocol>(zelta7* root, const exch_params& params)>;

// make_protocol, or the maker a test installed. A protocol type without a protocol is the
// program's exception "Unknown protocol type": a device operation never goes on without one.
std::unique_ptr<protocol> make_device_protocol(zelta7* root, const exch_params& params);
// Installs a maker (null restores make_protocol).
void install_protocol_maker(protocol_maker maker);
