// The link over a serial line (RS-485 through a serial port or adapter).
#pragma once

#include "comm/link.h"

#include <cstdint>
#include <deque>
#include <string>

namespace comm {

// Time-outs of a serial port in milliseconds, with the meaning of the serial time-out record
// the devices' tools have always used: a read of n bytes ends after at most
// read_total_constant + read_total_multiplier * n, or earlier when the line stays silent for
// more than read_interval after a byte. A zero field switches its limit off.
struct serial_timeouts {
    std::uint32_t read_interval = 500;
    std::uint32_t read_total_multiplier = 10;
    std::uint32_t read_total_constant = 500;
    std::uint32_t write_total_multiplier = 500;
    std::uint32_t write_total_constant = 500;
};

class serial_link : public link {
public:
    // Opens and configures the port: baud, 8 data bits, parity (0 none, 1 odd, 2 even),
    // stop bits (0 one, 1 one and a half, 2 two), DTR and RTS on, the default time-outs.
    // Throws the program's exception "Serial port %s open error: %s"; nothing stays open.
    serial_link(const std::string& port, std::uint32_t baud, std::uint8_t parity,
                std::uint8_t stopbits);
    ~serial_link() override;

    // Puts the current time-outs into old, then applies the new ones; returns old.
    serial_timeouts set_timeouts(serial_timeouts& old, const serial_timeouts& timeouts);

    // Purges both directions and clears RTS.
    void reset() override;
    // Purges first (a late reply of an earlier try must not be taken for the next one), then
    // writes and waits until everything has left.
    bool write(const std::uint8_t* bytes, std::uint32_t count) override;
    bool read(std::uint8_t* destination, std::uint32_t count, std::uint32_t& received) override;

    const std::string& port() const noexcept { return port_; }

private:
    void purge();
    void clear_rts();

    std::string port_;
    int fd_ = -1;
    serial_timeouts timeouts_;
};

// Orders port names: two "COM" names whose numbers are both at least 1 by number; two
// device paths (starting with '/') by their text without the trailing number, then by that
// number ("/dev/ttyS2" before "/dev/ttyS10", a path without a number before the same path
// with one); every other pair as byte strings.
bool serial_port_less(const std::string& a, const std::string& b);

// The machine's serial ports, sorted with serial_port_less: the device paths of the ttys
// that have a device behind them (USB and modem adapters, and the UART ports whose UART the
// kernel found: the fixed ttyS nodes of absent UARTs are left out), then every port that a
// value of serial_ports_key() names and is_allowed_serial_port accepts (a pseudo-terminal
// line, for example).
std::deque<std::string> serial_port_names();

// The program's own registry key whose values name further ports for the list.
std::string serial_ports_key();

// True when port may be opened as a serial line: an absolute path that resolves to a
// character device under /dev that is a serial port, a USB serial adapter or a
// pseudo-terminal line. Consoles, the controlling terminal, the pseudo-terminal multiplexer,
// other devices, plain files and Windows port names ("COM1") are refused. Every port of
// serial_port_names() passes. serial_link checks it before it opens anything.
bool is_allowed_serial_port(const std::string& port);

} // namespace comm
