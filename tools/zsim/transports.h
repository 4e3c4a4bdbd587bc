// The wires of the simulator: zelbus over TCP, zelbus over a serial line (a pty), and the
// line-based control channel through which tests inject faults and look into the devices.
// Each runs on threads of its own and works on the simulator under its lock.
#pragma once

#include "simulator.h"

#include <cstdint>
#include <string>

namespace zsim {

// Binds a listening TCP socket; throws std::runtime_error with the reason when it cannot.
int listen_on(const std::string& host, std::uint16_t port);

// Serves zelbus frames on every connection accepted on the socket (one thread each).
void start_zelbus_tcp(simulator& sim, int listener);

// Opens the serial line (a pty path) and serves zelbus frames on it; throws
// std::runtime_error when the path cannot be opened.
void start_zelbus_serial(simulator& sim, const std::string& path);

// Serves the control channel on every connection accepted on the socket.
void start_control(simulator& sim, int listener);

// One control command line; returns the answer line ("ok ..." or "error ...").
std::string control_command(simulator& sim, device*& selected, const std::string& line);

} // namespace zsim
