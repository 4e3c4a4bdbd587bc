// The byte records through which the module list writes its modules into the processor
// image and reads them back: the 17-byte module record, the port mode byte and the 16-byte
// port record of the RS-485 link modules, and the 20-byte network record of the Ethernet
// link module. Bytes that no rule sets are 0.
//
// Readers take device data as it comes and never fail on its content: values outside a
// table become the table's first value.
#pragma once

#include "zelta7/devices/module_catalogue.h"
#include "zelta7/devices/qxc_module.h"

#include <array>
#include <cstdint>
#include <vector>

class module;

// By bus address: the channels the modification brings (di, ai, pi, ni, do, ao), the type
// code high byte first, the configuration length (at most 8) and up to 8 configuration
// bytes. The RS-485 and Ethernet link modules mark themselves with 255 at offset 3 instead of
// channel counts.
using module_record = std::array<std::uint8_t, 17>;

// The record of a module; a type code missing from the catalogue raises the catalogue's
// out-of-range error.
module_record pack_module_record(const module& m);
// The type code of a record; a code missing from the catalogue gives 0 (no module).
module_modif module_record_type(const module_record& record);
// The configuration bytes of a record: as many as byte 8 announces, but never more than the
// record holds.
std::vector<std::uint8_t> module_record_config(const module_record& record);

// One port's mode byte: bit 0 Modbus, bits 1-4 baud, bits 5-6 parity, bit 7 the bus device
// kind for a zelbus port and the stop bits for any other.
std::uint8_t pack_port_mode(const port_mode& port);
// From the defaults (zelbus, converters, 38400 baud, no parity, one stop bit, first byte
// order): the byte's settings, the bus device kind from bit 7 for a zelbus port.
port_mode unpack_port_mode(std::uint8_t mode);

// Mode bytes of ports 0 to 3 at 0, their reply time-outs in tenths of a second at 8.
using qx320_port_record = std::array<std::uint8_t, 16>;

qx320_port_record pack_qx320_ports(const qx320_settings& settings);
// Every port's line settings, protocol and bus device kind are replaced (the byte order goes
// back to its default); the names stay.
void unpack_qx320_ports(const qx320_port_record& record, qx320_settings& settings);

// Interface address, mask, gateway (each first octet first) and MAC of a 1089 module.
using qx410_net_record = std::array<std::uint8_t, 20>;

qx410_net_record pack_qx410_net(const qx410_settings& settings);
// The four fields of the record; the net address and the gateway switch stay.
void unpack_qx410_net(const qx410_net_record& record, qx410_settings& settings);

// A time-out as the port record holds it: tenths of a second, kept to 8 bits.
std::uint8_t pack_timeout(float seconds);
