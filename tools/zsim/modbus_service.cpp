/*
 * Turns one Modbus request PDU into its reply PDU against a device's byte image. modbus_answer
 * picks a handler by function code. Each handler checks length and quantity first (illegal value),
 * then the range in the image (illegal address), and only then touches memory, reporting a failed
 * access as device failure. Coil writes touch no memory and are answered with the request's own
 * bytes.
 */
#include "modbus_service.h"

#include "platform/little_endian.h"

namespace zsim {

namespace {

using bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t fc_read_holding = 0x03;
constexpr std::uint8_t fc_write_coil = 0x05;
constexpr std::uint8_t fc_write_multiple = 0x10;
constexpr std::uint8_t fc_report_id = 0x11;

// The quantities one request may carry.
constexpr unsigned max_read_registers = 125;
constexpr unsigned max_write_registers = 123;

bytes read_holding(device& d, const std::uint8_t* pdu, std::uint32_t size)
{
    // Function code, two-byte start and two-byte quantity make exactly five bytes.
    if (size != 5)
        return modbus_exception(pdu[0], modbus_illegal_value);
    const unsigned start = static_cast<unsigned>(platform::big_endian(pdu + 1, 2));
    const unsigned quantity = static_cast<unsigned>(platform::big_endian(pdu + 3, 2));
    if (quantity < 1 || quantity > max_read_registers)
        return modbus_exception(pdu[0], modbus_illegal_value);
    // Registers are two bytes at byte addresses: start 10 with quantity 3 covers bytes 10 to 15.
    if (!d.image().contains(start, 2 * quantity))
        return modbus_exception(pdu[0], modbus_illegal_address);
    bytes reply(2 + 2 * quantity);
    reply[0] = pdu[0];
    // Capping a read at 125 registers keeps the byte count at 250 or less, so it fits its one
    // byte.
    reply[1] = static_cast<std::uint8_t>(2 * quantity);
    if (!d.image().read(start, reply.data() + 2, 2 * quantity))
        return modbus_exception(pdu[0], modbus_device_failure);
    return reply;
}

bytes write_multiple(device& d, const std::uint8_t* pdu, std::uint32_t size)
{
    if (size < 6)
        return modbus_exception(pdu[0], modbus_illegal_value);
    const unsigned start = static_cast<unsigned>(platform::big_endian(pdu + 1, 2));
    const unsigned quantity = static_cast<unsigned>(platform::big_endian(pdu + 3, 2));
    const unsigned count = pdu[5];
    // The byte count must match both the quantity and the data present: quantity 2 needs count 4
    // and a PDU of 10 bytes.
    if (quantity < 1 || quantity > max_write_registers || count != 2 * quantity || size != 6 + count)
        return modbus_exception(pdu[0], modbus_illegal_value);
    if (!d.image().contains(start, count))
        return modbus_exception(pdu[0], modbus_illegal_address);
    if (!d.image().write(start, pdu + 6, count))
        return modbus_exception(pdu[0], modbus_device_failure);
    // The reply repeats the function, start and quantity.
    return bytes(pdu, pdu + 5);
}

// Coil 15 switched on is the processor's switch to zelbus; any coil write is answered with a
// copy of the request.
bytes write_coil(const std::uint8_t* pdu, std::uint32_t size)
{
    if (size != 5)
        return modbus_exception(pdu[0], modbus_illegal_value);
    const unsigned value = static_cast<unsigned>(platform::big_endian(pdu + 3, 2));
    if (value != 0xFF00 && value != 0x0000)
        return modbus_exception(pdu[0], modbus_illegal_value);
    return bytes(pdu, pdu + 5);
}

bytes report_id(device& d, std::uint32_t size)
{
    if (size != 1)
        return modbus_exception(fc_report_id, modbus_illegal_value);
    const bytes id = d.id().bytes();
    // The byte count includes the 0xFF run indicator placed after the server id: a four-byte id
    // gives count 5 and a seven-byte reply.
    bytes reply = {fc_report_id, static_cast<std::uint8_t>(id.size() + 1), id.at(0), 0xFF};
    reply.insert(reply.end(), id.begin() + 1, id.end());
    return reply;
}

} // namespace

bytes modbus_exception(std::uint8_t function, std::uint8_t code)
{
    // Function 0x03 gives 0x83.
    return {static_cast<std::uint8_t>(function | 0x80), code};
}

bytes modbus_answer(device& d, const std::uint8_t* pdu, std::uint32_t size)
{
    if (size == 0)
        return bytes();
    switch (pdu[0]) {
    case fc_read_holding:
        return read_holding(d, pdu, size);
    case fc_write_multiple:
        return write_multiple(d, pdu, size);
    case fc_write_coil:
        return write_coil(pdu, size);
    case fc_report_id:
        return report_id(d, size);
    default:
        return modbus_exception(pdu[0], modbus_illegal_function);
    }
}

} // namespace zsim
