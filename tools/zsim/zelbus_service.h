// What a device answers to each zelbus request, and how a fault bends the answer's content.
#pragma once

#include "device.h"
#include "faults.h"

#include "comm/zelbus_frame.h"

#include <cstdint>
#include <vector>

namespace zsim {

// The largest reply content a TCP frame may carry (its length field holds at most 500).
constexpr std::uint32_t zelbus_reply_limit = comm::zelbus_tcp_reply_limit - 1;

// Carries out one request on the device and returns the reply content; empty for no reply
// (a request the device cannot trust, such as a memory write whose CRC is wrong).
std::vector<std::uint8_t> zelbus_answer(device& d, const std::uint8_t* request, std::uint32_t size);

// The refusal of a command: its byte and '*'.
std::vector<std::uint8_t> zelbus_refusal(std::uint8_t command);

// Faults that change the reply's content rather than its frame (data-crc, foreign, short).
void apply_content_fault(fault_kind fault, std::vector<std::uint8_t>& reply);

} // namespace zsim
