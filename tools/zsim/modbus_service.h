// What a device answers to each Modbus request.
//
// The device memory is addressed in bytes: a register address is the byte address and a
// register holds the two bytes there in memory order, so Modbus reaches the same image that
// zelbus reads and writes. Report Server ID gives the device identification that zelbus
// gives, its first byte as the server id and the rest as the additional data.
#pragma once

#include "device.h"

#include <cstdint>
#include <vector>

namespace zsim {

// Modbus exception codes.
constexpr std::uint8_t modbus_illegal_function = 0x01;
constexpr std::uint8_t modbus_illegal_address = 0x02;
constexpr std::uint8_t modbus_illegal_value = 0x03;
constexpr std::uint8_t modbus_device_failure = 0x04;

// Carries out one request PDU (function code and data) and returns the reply PDU: the
// answer, or an exception reply when the request is malformed or leaves the memory.
std::vector<std::uint8_t> modbus_answer(device& d, const std::uint8_t* pdu, std::uint32_t size);

// The exception reply of a function.
std::vector<std::uint8_t> modbus_exception(std::uint8_t function, std::uint8_t code);

} // namespace zsim
