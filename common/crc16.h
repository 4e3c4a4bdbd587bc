// The Modbus CRC-16 (reflected polynomial 0xA001, initial value 0xFFFF, no final xor).
#pragma once

#include <cstddef>
#include <cstdint>

// Returns the CRC with its two bytes exchanged: the high byte of the result is the CRC's
// low byte, the one that goes first on the wire. So "123456789" gives 0x374B, and an empty
// input 0xFFFF.
std::uint16_t crc16_modbus(const void* data, std::size_t length) noexcept;
