// The wires of the simulator: zelbus and Modbus over TCP and over a serial line (a pty), and the
// line-based control channel through which tests inject faults and look into the devices.
// Each runs on threads of its own and works on the simulator under its lock.
#pragma once

#include "simulator.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>

namespace zsim {

// Binds a listening TCP socket; throws std::runtime_error with the reason when it cannot.
int listen_on(const std::string& host, std::uint16_t port);

// Serves zelbus frames on every connection accepted on the socket (one thread each).
void start_zelbus_tcp(simulator& sim, int listener);

// Opens the serial line (a pty path) and serves zelbus frames on it; throws
// std::runtime_error when the path cannot be opened.
void start_zelbus_serial(simulator& sim, const std::string& path);

// Opens the serial line (a pty path) and serves Modbus RTU on it; throws std::runtime_error
// when the path cannot be opened.
void start_modbus_serial(simulator& sim, const std::string& path);

// Serves Modbus TCP on every connection accepted on the socket (one thread each).
void start_modbus_tcp(simulator& sim, int listener);

// Serves the control channel on every connection accepted on the socket.
void start_control(simulator& sim, int listener);

// One control command line; returns the answer line ("ok ..." or "error ...").
std::string control_command(simulator& sim, device*& selected, const std::string& line);

// The pieces the transports share (writes go through platform::write_all).
bool read_exact(int fd, std::uint8_t* p, std::uint32_t n);
// Bytes as lower-case hexadecimal digits without separators.
std::string to_hex(const std::uint8_t* p, std::size_t n);
// Prints a request or reply when the simulator is verbose.
void trace(simulator& sim, const char* what, const std::uint8_t* p, std::size_t n);
// Opens a serial line (a pty path) in raw mode; throws std::runtime_error when it cannot.
int open_serial_line(const std::string& path);
// Reads what the serial line has, at most size bytes; 0 when nothing came (an interrupted
// read, or a short wait while the other end of the pty is gone).
ssize_t read_serial_line(int fd, std::uint8_t* buffer, std::size_t size);
// Accepts connections for ever and serves each on a thread of its own.
void accept_loop(int listener, std::function<void(int)> serve);

} // namespace zsim
