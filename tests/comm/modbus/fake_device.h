// A small byte-memory Modbus device behind the scripted link, for frame-exact tests.
// The device side is written from the Modbus documents alone (its own CRC routine too), so
// it checks the client rather than repeating it.
#pragma once

#include "support/script_link.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace test {

using bytes = std::vector<std::uint8_t>;

inline std::uint16_t crc_modbus_reference(const std::uint8_t* p, std::size_t n)
{
    std::uint16_t crc = 0xFFFF;
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int b = 0; b < 8; ++b)
            crc = (crc & 1) ? std::uint16_t((crc >> 1) ^ 0xA001) : std::uint16_t(crc >> 1);
    }
    return crc;  // low byte goes first on the wire
}

inline void append_crc(bytes& frame)
{
    const std::uint16_t crc = crc_modbus_reference(frame.data(), frame.size());
    frame.push_back(std::uint8_t(crc));
    frame.push_back(std::uint8_t(crc >> 8));
}

// Byte memory: the register address is the byte address, registers hold two bytes in
// memory order.
struct memory_device {
    bytes mem = bytes(0x10200, 0);
    bytes identity = {0x07, 'Z', '7', 'P'};  // server id, then additional data
    std::vector<bytes> pdus;                 // every request PDU seen

    bytes answer(const bytes& pdu)
    {
        pdus.push_back(pdu);
        const std::uint8_t fc = pdu.at(0);
        if (fc == 0x03) {
            const unsigned start = pdu[1] << 8 | pdu[2], qty = pdu[3] << 8 | pdu[4];
            bytes r = {0x03, std::uint8_t(2 * qty)};
            r.insert(r.end(), mem.begin() + start, mem.begin() + start + 2 * qty);
            return r;
        }
        if (fc == 0x10) {
            const unsigned start = pdu[1] << 8 | pdu[2];
            std::copy(pdu.begin() + 6, pdu.begin() + 6 + pdu[5], mem.begin() + start);
            return bytes(pdu.begin(), pdu.begin() + 5);
        }
        if (fc == 0x05)
            return pdu;
        if (fc == 0x11) {
            bytes r = {0x11, std::uint8_t(identity.size() + 1), identity.at(0), 0xFF};
            r.insert(r.end(), identity.begin() + 1, identity.end());
            return r;
        }
        return {std::uint8_t(fc | 0x80), 0x01};
    }
};

// The device side of a scripted link: the bytes that come back for a written frame (empty
// for silence).
using device_function = std::function<bytes(const bytes&)>;

inline void attach(script_link& link, device_function device)
{
    if (!device) {
        link.answer = nullptr;
        return;
    }
    link.answer = [device](const bytes& frame, std::deque<std::uint8_t>& input) {
        const bytes out = device(frame);
        input.insert(input.end(), out.begin(), out.end());
    };
}

// The RTU side of a memory device: checks the request's CRC and address, answers with the
// reply frame. mangle may change the reply frame of a try (the try's number from 0).
inline std::function<bytes(const bytes&)>
rtu_device(memory_device& dev, std::uint8_t address,
           std::function<void(bytes&, int)> mangle = nullptr)
{
    auto tries = std::make_shared<int>(0);
    return [&dev, address, mangle, tries](const bytes& frame) -> bytes {
        if (frame.size() < 4)
            return {};
        const std::uint16_t crc = crc_modbus_reference(frame.data(), frame.size() - 2);
        if (frame[frame.size() - 2] != std::uint8_t(crc) || frame.back() != std::uint8_t(crc >> 8))
            return {};
        if (frame[0] != address && frame[0] != 0)
            return {};
        bytes reply = {address};
        const bytes r = dev.answer(bytes(frame.begin() + 1, frame.end() - 2));
        reply.insert(reply.end(), r.begin(), r.end());
        append_crc(reply);
        if (mangle)
            mangle(reply, (*tries)++);
        return reply;
    };
}

// The TCP side: echoes the transaction identifier and the unit.
inline std::function<bytes(const bytes&)>
tcp_device(memory_device& dev, std::function<void(bytes&, int)> mangle = nullptr)
{
    auto tries = std::make_shared<int>(0);
    return [&dev, mangle, tries](const bytes& frame) -> bytes {
        if (frame.size() < 8)
            return {};
        const bytes r = dev.answer(bytes(frame.begin() + 7, frame.end()));
        bytes reply = {frame[0], frame[1], 0, 0, std::uint8_t((r.size() + 1) >> 8),
                       std::uint8_t(r.size() + 1), frame[6]};
        reply.insert(reply.end(), r.begin(), r.end());
        if (mangle)
            mangle(reply, (*tries)++);
        return reply;
    };
}

} // namespace test
