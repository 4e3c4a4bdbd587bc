/*
 * Turns one zelbus request into the reply content a simulated device would send. zelbus_answer
 * reads the command byte and either handles it inline or hands it to a helper in the anonymous
 * namespace. Most handlers first check the exact request length and answer a malformed request
 * with the command byte and '*'. Handlers read and change the device's memory image, clock,
 * debug_state and service_log directly, and an empty reply means the device stays silent.
 * apply_content_fault works on a finished reply afterwards, so a fault bends what the handlers
 * produced.
 */
#include "zelbus_service.h"

#include "debug_program.h"

#include "common/crc16.h"
#include "platform/little_endian.h"

#include <cstring>

namespace zsim {

namespace {

using bytes = std::vector<std::uint8_t>;

// The positive acknowledgement: the command byte followed by '!', two bytes in all.
bytes ack(std::uint8_t command) { return {command, '!'}; }

// Appends v as an n-byte field in the byte order platform::little_endian_bytes gives; used for the
// value and status fields of the debug replies.
void put_le(bytes& out, std::uint64_t v, int n)
{
    const bytes b = platform::little_endian_bytes(v, n);
    out.insert(out.end(), b.begin(), b.end());
}

// The CRC goes out high byte first, unlike the little-endian fields; write_memory checks an
// incoming chunk's CRC in the same order, so both directions agree.
void put_crc(bytes& out, const std::uint8_t* data, std::uint32_t size)
{
    const std::uint16_t crc = crc16_modbus(data, size);
    out.push_back(static_cast<std::uint8_t>(crc >> 8));
    out.push_back(static_cast<std::uint8_t>(crc & 0xFF));
}

// The request is the command, a 4-byte address and a 2-byte count, exactly 7 bytes. The reply is
// the command, count data bytes and 2 CRC bytes, so count + 3 bytes.
bytes read_memory(device& d, const std::uint8_t* req, std::uint32_t size)
{
    if (size != 7)
        return zelbus_refusal(req[0]);
    const std::uint32_t address = static_cast<std::uint32_t>(platform::little_endian(req + 1, 4));
    // Count arrives low byte first: bytes 0x10 0x00 give 16, and a 16-byte read answers with 19
    // bytes.
    const std::uint32_t count = std::uint32_t(req[5]) | std::uint32_t(req[6]) << 8;
    // count is at most 65535, so count + 3 cannot overflow; a read whose reply would exceed the
    // frame limit, or whose range the image does not hold, is refused rather than cut short.
    if (count + 3 > zelbus_reply_limit || !d.image().contains(address, count))
        return zelbus_refusal(req[0]);
    bytes reply(1 + count);
    reply[0] = req[0];
    d.image().read(address, reply.data() + 1, count);
    // The CRC covers only the data bytes, not the leading command byte.
    put_crc(reply, reply.data() + 1, count);
    return reply;
}

// The request is the command, 4-byte address, 2-byte count, count data bytes and a 2-byte CRC, so
// 9 + count bytes.
bytes write_memory(device& d, const std::uint8_t* req, std::uint32_t size)
{
    // Checking the minimum first keeps the reads of the count bytes req[5] and req[6] inside the
    // request.
    if (size < 9)
        return zelbus_refusal(req[0]);
    const std::uint32_t address = static_cast<std::uint32_t>(platform::little_endian(req + 1, 4));
    const std::uint32_t count = std::uint32_t(req[5]) | std::uint32_t(req[6]) << 8;
    // A chunk of 4 bytes must arrive as exactly 13 bytes; any other length is refused before the
    // CRC is looked at.
    if (size != 9 + count)
        return zelbus_refusal(req[0]);
    // The CRC is computed over the data bytes only, starting after the 7-byte header.
    const std::uint16_t crc = crc16_modbus(req + 7, count);
    // A chunk that did not arrive intact is not written and not answered: the host retries.
    if (req[7 + count] != (crc >> 8) || req[8 + count] != (crc & 0xFF))
        return bytes();
    // A write the image rejects is refused; only a write it accepts is acknowledged.
    if (!d.image().write(address, req + 7, count))
        return zelbus_refusal(req[0]);
    return ack(req[0]);
}

// The seven bytes after the command are laid out as read_time's reply: hour, minute, second, day,
// month counted from 0 (hence the + 1), then the year high byte first.
bytes set_time(device& d, const std::uint8_t* req, std::uint32_t size)
{
    if (size != 8)
        return zelbus_refusal(req[0]);
    d.set_clock({req[6] << 8 | req[7], req[5] + 1, req[4], req[1], req[2], req[3]});
    return ack(req[0]);
}

// A non-empty clock_override is returned exactly as stored, which lets tests fix the answer. The
// computed reply carries no command byte: hour, minute, second, day, month counted from 0, year
// high and low byte.
bytes read_time(device& d)
{
    if (!d.clock_override.empty())
        return d.clock_override;
    const auto t = d.now();
    return {static_cast<std::uint8_t>(t.hour), static_cast<std::uint8_t>(t.minute),
            static_cast<std::uint8_t>(t.second), static_cast<std::uint8_t>(t.day),
            static_cast<std::uint8_t>(t.month - 1), static_cast<std::uint8_t>(t.year >> 8),
            static_cast<std::uint8_t>(t.year & 0xFF)};
}

// Any request length is accepted here; only the device address decides whether the identity bytes
// get the two-byte prefix.
bytes read_id(device& d, const std::uint8_t* req)
{
    bytes reply;
    // Devices on the low addresses answer with their address and the command in front.
    if (d.address() < 0x20)
        reply = {d.address(), req[0]};
    const bytes id = d.id().bytes();
    reply.insert(reply.end(), id.begin(), id.end());
    return reply;
}

// The request is the command and a big-endian block number (3 bytes). The reply echoes those 3
// bytes, then 8 bytes of the value and 4 of the status, 15 bytes in all; an unknown block answers
// 0.0 with status 0 instead of a refusal.
bytes block_value(device& d, const std::uint8_t* req, std::uint32_t size)
{
    if (size != 3)
        return zelbus_refusal(req[0]);
    const std::uint16_t block = static_cast<std::uint16_t>(platform::big_endian(req + 1, 2));
    const auto it = d.debug().blocks.find(block);
    const double value = it == d.debug().blocks.end() ? 0.0 : it->second.first;
    const std::uint32_t status = it == d.debug().blocks.end() ? 0 : it->second.second;
    std::uint64_t bits = 0;
    // The double's bit pattern is what travels; copying it into an integer lets put_le send it
    // byte by byte.
    std::memcpy(&bits, &value, sizeof bits);
    bytes reply(req, req + 3);
    put_le(reply, bits, 8);
    put_le(reply, status, 4);
    return reply;
}

// Like block_value, keyed by a big-endian group and channel number pair; the reply is the 5 echoed
// bytes, 4 bytes of float bits and a 2-byte status, 11 bytes in all, and a missing entry answers
// 0.0 with status 0.
bytes channel_value(device& d, const std::uint8_t* req, std::uint32_t size)
{
    if (size != 5)
        return zelbus_refusal(req[0]);
    const auto key = std::make_pair(static_cast<std::uint16_t>(platform::big_endian(req + 1, 2)), static_cast<std::uint16_t>(platform::big_endian(req + 3, 2)));
    const auto it = d.debug().channels.find(key);
    const float value = it == d.debug().channels.end() ? 0.0f : it->second.first;
    const std::uint16_t status = it == d.debug().channels.end() ? 0 : it->second.second;
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    bytes reply(req, req + 5);
    put_le(reply, bits, 4);
    put_le(reply, status, 2);
    return reply;
}

// req[1] picks the table and req[2] to req[3] is an inclusive index range, so a range ending
// before it starts is refused. For indexes 2 to 5 the count is 4 and the reply is the 4 echoed
// bytes plus 16, 20 bytes.
bytes value_range(device& d, const std::uint8_t* req, std::uint32_t size)
{
    if (size != 4 || req[3] < req[2])
        return zelbus_refusal(req[0]);
    const std::uint32_t count = std::uint32_t(req[3] - req[2]) + 1;
    if (4 + 4 * count > zelbus_reply_limit)
        return zelbus_refusal(req[0]);
    bytes reply(req, req + 4);
    for (std::uint32_t i = 0; i < count; ++i) {
        // req[2] + i never passes req[3], so the index still fits in a byte; a word absent from
        // table_words goes out as 0.
        const auto key = std::make_pair(req[1], static_cast<std::uint8_t>(req[2] + i));
        const auto it = d.debug().table_words.find(key);
        put_le(reply, it == d.debug().table_words.end() ? 0 : it->second, 4);
    }
    return reply;
}

// regulators is read as consecutive groups of 260 bytes and req[1] picks one. Group 2 needs bytes
// 520 to 779, so regulators must hold at least 780 bytes or the request is refused; the reply is
// the 2 request bytes plus the 260 group bytes.
bytes record_group(device& d, const std::uint8_t* req, std::uint32_t size)
{
    const std::uint32_t group_bytes = 5 * 52;
    if (size != 2 || std::uint64_t(req[1] + 1) * group_bytes > d.debug().regulators.size())
        return zelbus_refusal(req[0]);
    bytes reply(req, req + 2);
    const auto begin = d.debug().regulators.begin() + req[1] * group_bytes;
    reply.insert(reply.end(), begin, begin + group_bytes);
    return reply;
}

} // namespace

bytes zelbus_refusal(std::uint8_t command) { return {command, '*'}; }

bytes zelbus_answer(device& d, const std::uint8_t* req, std::uint32_t size)
{
    // An empty request gets no reply at all, not a refusal, because there is no command byte to
    // echo.
    if (size == 0)
        return bytes();
    const std::uint8_t command = req[0];
    debug_state& debug = d.debug();
    service_log& log = d.log();
    switch (command) {
    case 0x03:
        return set_time(d, req, size);
    case 0x83:
        return size == 1 ? read_time(d) : zelbus_refusal(command);
    case 0x86:
        return read_id(d, req);
    case 0x87:
        // Sub-command 1 answers flash_kind and 2 answers flash_size, each as a three-byte reply
        // echoing the command and the sub-command.
        if (size != 2 || (req[1] != 0x01 && req[1] != 0x02))
            return zelbus_refusal(command);
        return {command, req[1], static_cast<std::uint8_t>(req[1] == 0x01 ? d.flash_kind : d.flash_size)};
    case 0x94: {
        bytes reply {command};
        reply.insert(reply.end(), d.module_stat().begin(), d.module_stat().end());
        return reply;
    }
    case 0xA8:
        return read_memory(d, req, size);
    case 0xC4:
        return write_memory(d, req, size);
    case 0xD1:
        if (size != 2)
            return zelbus_refusal(command);
        log.d1 = req[1];
        return ack(command);
    case 0xD2:
        // The rest of the request is kept as is, whatever its length, including none.
        log.cleared_trends.assign(req + 1, req + size);
        return ack(command);
    case 0xD3:
        // The counters only record how often a command came, so tests can look at them.
        ++log.d3;
        return ack(command);
    case 0xD4:
        if (size != 2)
            return zelbus_refusal(command);
        ++log.restarts;
        log.last_restart = req[1];
        return ack(command);
    case 0xE4:
        ++log.saved_modules;
        return ack(command);
    case 0xE6:
        ++log.cleared_archives;
        return ack(command);
    case 0xEB:
        log.cleared_stats.assign(req + 1, req + size);
        return ack(command);
    case 0xFF:
        return ack(command);
    case 0xB0:
        debug.running = true;
        return ack(command);
    case 0xB1:
        debug.running = false;
        return ack(command);
    case 0xB2:
        // Executes one debug step through debug_program before acknowledging.
        step_block(d);
        return ack(command);
    case 0xB3:
        debug.points.clear();
        return ack(command);
    case 0xB4:
        // req[1] and req[2] hold the big-endian block number and req[3] a count of 12-byte
        // entries; one entry makes a 17-byte request. The size < 5 test comes first so req[3] is
        // read only when it exists.
        if (size < 5 || size != 5 + 12u * req[3])
            return zelbus_refusal(command);
        // Replaces any earlier breakpoints of the block with everything from the count byte to the
        // end of the request.
        debug.points[static_cast<std::uint16_t>(platform::big_endian(req + 1, 2))].assign(req + 3, req + size);
        return ack(command);
    case 0xB5:
        return block_value(d, req, size);
    case 0xB6:
        return channel_value(d, req, size);
    case 0xB7:
        if (size != 1)
            return zelbus_refusal(command);
        // After running, the reply reports where execution stopped (position high byte first) and
        // whether it is still running.
        run_to_break(d);
        return {command, static_cast<std::uint8_t>(debug.position >> 8),
                static_cast<std::uint8_t>(debug.position & 0xFF),
                static_cast<std::uint8_t>(debug.running ? 1 : 0)};
    case 0xF5:
        return value_range(d, req, size);
    case 0xF2:
        return record_group(d, req, size);
    case 0x12:
        if (size != 6)
            return zelbus_refusal(command);
        // Sets a channel to 1.0 when req[5] is non-zero and to 0.0 otherwise, with status 0,
        // creating the entry when absent.
        debug.channels[{static_cast<std::uint16_t>(platform::big_endian(req + 1, 2)), static_cast<std::uint16_t>(platform::big_endian(req + 3, 2))}] = {req[5] ? 1.0f : 0.0f, 0};
        return ack(command);
    case 0x14: {
        if (size != 9)
            return zelbus_refusal(command);
        // The float arrives as 4 bytes decoded by platform::little_endian and is rebuilt from its
        // bit pattern, the reverse of channel_value.
        const std::uint32_t bits = static_cast<std::uint32_t>(platform::little_endian(req + 5, 4));
        float value = 0;
        std::memcpy(&value, &bits, sizeof value);
        debug.channels[{static_cast<std::uint16_t>(platform::big_endian(req + 1, 2)), static_cast<std::uint16_t>(platform::big_endian(req + 3, 2))}] = {value, 0};
        return ack(command);
    }
    default:
        return zelbus_refusal(command);
    }
}

void apply_content_fault(fault_kind fault, bytes& reply)
{
    // An empty reply means silence, so there is nothing to bend.
    if (reply.empty())
        return;
    switch (fault) {
    case fault_kind::data_crc:
        // Only a memory read reply carrying data is bent. Flipping its last byte, the CRC's low
        // byte, makes the host's CRC check fail; a 2-byte refusal of 0xA8 is left alone.
        if (reply[0] == 0xA8 && reply.size() >= 3)
            reply.back() ^= 0xFF;
        break;
    case fault_kind::foreign:
        // Flipping the lowest bit makes the first byte name another command, 0xA8 becoming 0xA9,
        // so the reply no longer matches the request.
        reply[0] ^= 0x01;
        break;
    case fault_kind::short_reply:
        // Keeps the first half rounded down: a 2-byte acknowledgement becomes 1 byte and a 1-byte
        // reply becomes empty.
        reply.resize(reply.size() / 2);
        break;
    default:
        break;
    }
}

} // namespace zsim
