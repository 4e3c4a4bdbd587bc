/*
 * Defines the rows of the three enumerations that a channel's network parameters use, and the
 * parameters' storage, comparison and 4-byte device record. save and load keep the same six keys.
 * check picks its fields by the port's protocol and by the channel's kind. to_device and
 * from_device share one layout: byte 0 is the device address, and byte 1 holds the address space
 * in bits 0–1, the byte order in bits 2–3, the data type in bit 5 and polling in bit 6. Bytes 2–3
 * hold the parameter address, little-endian.
 */
#include "zelta7/channels/net_par.h"

#include "common/validator.h"
#include "platform/little_endian.h"
#include "zelta7/channels/channel.h"
#include "zelta7/channels/channel_environment.h"
#include "zelta7/cnumber.h"
#include "zelta7/unit.h"

std::vector<tagged_enum_row> qx_addr_space_definition::build()
{
    return {
        {0, "0x1", "0x1"},
        {1, "0x2", "0x2"},
        {2, "0x3", "0x3"},
        {3, "0x4", "0x4"},
    };
}

const std::vector<tagged_enum_row>& qx_addr_space_definition::values()
{
    return tagged_enum_traits<qx_addr_space_definition>::definitions();
}

const std::vector<tagged_enum_row>& qx_addr_space_definition::discrete_values()
{
    // Copied from the full table once, on the first call. It relies on build listing the two
    // discrete spaces first.
    static const std::vector<tagged_enum_row> rows(values().begin(), values().begin() + 2);
    return rows;
}

const std::vector<tagged_enum_row>& qx_addr_space_definition::analog_values()
{
    // Every row from the third on, copied once on the first call.
    static const std::vector<tagged_enum_row> rows(values().begin() + 2, values().end());
    return rows;
}

std::vector<tagged_enum_row> qx_data_size_definition::build()
{
    return {
        {real, "REAL", tr_utf8("zelta7", "REAL")},
        {int_, "INT", tr_utf8("zelta7", "INT")},
    };
}

const std::vector<tagged_enum_row>& qx_data_size_definition::values()
{
    return tagged_enum_traits<qx_data_size_definition>::definitions();
}

std::vector<tagged_enum_row> qx_reverse_analog_definition::build()
{
    return {
        {0, "Order1", "1-0-3-2"},
        {1, "Order2", "3-2-1-0"},
        {2, "Order3", "0-1-2-3"},
        {3, "Order4", "2-3-0-1"},
    };
}

const std::vector<tagged_enum_row>& qx_reverse_analog_definition::values()
{
    return tagged_enum_traits<qx_reverse_analog_definition>::definitions();
}

void net_par::save(s11n::storage& node) const
{
    node.put("dev_addr", dev_addr);
    node.put("data_space", data_space);
    node.put("data_size", data_size);
    node.put("single_poll", single_poll);
    node.put("reverse_analog", reverse_analog);
    node.put("par_addr", par_addr);
}

void net_par::load(const s11n::storage& node)
{
    node.get("dev_addr", dev_addr);
    node.get("data_space", data_space);
    node.get("data_size", data_size);
    node.get("single_poll", single_poll);
    node.get("reverse_analog", reverse_analog);
    node.get("par_addr", par_addr);
}

bool net_par::check(validator* store, const net_par& other, const channel& ch) const
{
    const validator::scope s(store, &ch);
    auto step = [&](bool same, const char* text) {
        return s.check(same, tr_utf8("net_par", text));
    };
    const channel_port port = qx_port_of(ch);
    // On a port with protocol 1 only the device and parameter addresses are compared. The address
    // space, data type, polling and byte order are not looked at there.
    if (port && port.protocol == 1)
        return step(dev_addr == other.dev_addr, "dev addr")
            && step(par_addr == other.par_addr, "Par addr");

    // Each step stops the comparison at its first difference, so at most one error per call
    // reaches store.
    if (!step(dev_addr == other.dev_addr, "Dev addr")
        || !step(data_space.value() == other.data_space.value(), "Addr space"))
        return false;
    // A channel that sits outside a group list gives the empty reference, which is neither analog
    // kind. Such a channel skips the three analog steps.
    const cnumber ref = cnumber::from_channel(ch);
    if (ref.is_ai() || ref.is_ao()) {
        if (!step(data_size.value() == other.data_size.value(), "Data size")
            || !step(single_poll == other.single_poll, "Poll")
            || !step(reverse_analog.value() == other.reverse_analog.value(), "Reverse"))
            return false;
    }
    return step(par_addr == other.par_addr, "Par addr");
}

void net_par::to_device(std::uint8_t* bytes, bool modbus) const
{
    // Only values the tables hold can be packed into two bits.
    const std::uint32_t space = data_space.find().value;
    // The codes of the rows found; the masks below keep two bits of each.
    const std::uint32_t order = reverse_analog.find().value;

    bytes[0] = static_cast<std::uint8_t>(dev_addr);
    // Starts from the byte as it is, so bits 4 and 7 keep what the record already held.
    std::uint8_t b = bytes[1];
    b = static_cast<std::uint8_t>((b & ~0x03u) | (space & 0x03u));
    b = static_cast<std::uint8_t>((b & ~0x0Cu) | ((order & 0x03u) << 2));
    // Bit 5 is set only for the int data type and cleared for real.
    b = static_cast<std::uint8_t>(data_size.value() == qx_data_size_definition::int_ ? b | 0x20u
                                                                                     : b & ~0x20u);
    b = static_cast<std::uint8_t>(single_poll ? b | 0x40u : b & ~0x40u);
    bytes[1] = b;
    // The subtraction is unsigned, then truncated to 16 bits. Without modbus, a shown address of 1
    // travels as 0, and a shown address of 0 wraps to 0xFFFF. With modbus, a value of 70000
    // travels as 4464.
    const std::uint16_t address = static_cast<std::uint16_t>(modbus ? par_addr : par_addr - 1u);
    platform::put_little_endian(bytes + 2, address, 2);
}

void net_par::from_device(const std::uint8_t* bytes, bool modbus)
{
    dev_addr = bytes[0];
    // Two bits give 0 to 3, and the address-space table has rows for all four.
    data_space = tagged_enum<qx_addr_space_definition>(bytes[1] & 0x03u);
    reverse_analog = tagged_enum<qx_reverse_analog_definition>((bytes[1] >> 2) & 0x03u);
    // Only bit 5 is read: 0 gives real and 1 gives int, matching what to_device writes.
    data_size = tagged_enum<qx_data_size_definition>((bytes[1] >> 5) & 0x01u);
    single_poll = (bytes[1] & 0x40u) != 0;
    const auto address = static_cast<std::uint32_t>(platform::little_endian(bytes + 2, 2));
    // Undoes to_device: a read 0 becomes 1 without modbus.
    par_addr = modbus ? address : address + 1u;
}

// Loads in place, so keys the child lacks leave the fields of out as they were.
void read_value(const s11n::storage& node, net_par& out) { out.load(node); }
