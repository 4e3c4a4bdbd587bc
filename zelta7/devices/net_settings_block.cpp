/*
 * Converts the processor's port, SNTP and interface settings to and from its settings block.
 * pack_net_settings looks up every enumerated value first, fills a zeroed local buffer and swaps
 * it into place. unpack_net_settings checks the length against the type before writing anything
 * back. Each interface takes 18 bytes through put_interface and get_interface: at offsets 8 and 28
 * in both layouts, and also at 48, 66, 84 and 102 in the 136-byte one.
 */
#include "zelta7/devices/net_settings_block.h"

#include "zelta7/devices/device_codes.h"
#include "zelta7/devices/processor.h"

#include <algorithm>

namespace {

void put_ip(std::uint8_t* p, const boost::asio::ip::address_v4& a)
{
    const auto bytes = a.to_bytes();
    std::copy(bytes.begin(), bytes.end(), p);
}

// Address, netmask, gateway (none without one), MAC: the netmask comes first in the block.
void put_interface(std::uint8_t* p, const net_settings& n)
{
    put_ip(p, n.hostname);
    put_ip(p + 4, n.netmask);
    // A zero gateway means there is none. get_interface reads any zero gateway back as
    // not_use_gate, even one saved with not_use_gate false.
    put_ip(p + 8, n.not_use_gate ? boost::asio::ip::address_v4() : n.gateway);
    std::copy(n.mac.begin(), n.mac.end(), p + 12);
}

boost::asio::ip::address_v4 get_ip(const std::uint8_t* p)
{
    boost::asio::ip::address_v4::bytes_type bytes;
    std::copy(p, p + 4, bytes.begin());
    return boost::asio::ip::address_v4(bytes);
}

void get_interface(const std::uint8_t* p, net_settings& n)
{
    n.hostname = get_ip(p);
    n.netmask = get_ip(p + 4);
    n.gateway = get_ip(p + 8);
    n.not_use_gate = n.gateway.to_uint() == 0;
    std::copy(p + 12, p + 18, n.mac.begin());
}

} // namespace

std::uint32_t net_settings_block_size(const processor& cpu)
{
    if (cpu.type_code() == device_code::processor_785)
        return 48;
    if (cpu.type_code() == device_code::processor_801)
        return 136;
    return 0;
}

void pack_net_settings(const processor& cpu, std::vector<std::uint8_t>& block)
{
    const std::uint32_t size = net_settings_block_size(cpu);
    // Every value is looked up before anything is written.
    const std::uint32_t baud = cpu.net_params.baud.find().value;
    const std::uint32_t parity = cpu.net_params.parity.find().value;
    const std::uint32_t stopbits = cpu.net_params.stopbits.find().value;
    const std::uint32_t byteorder = cpu.net_params.byteorder.find().value;

    // Because the buffer is built locally and swapped in at the end, block stays untouched if a
    // lookup above throws. A zero size gives an empty block.
    std::vector<std::uint8_t> b(size, 0);
    if (size != 0) {
        b[0] = static_cast<std::uint8_t>((cpu.blocks_enabled ? 1 : 0) | (cpu.power_check ? 2 : 0)
                                         | (byteorder != 0 ? 8 : 0) | (cpu.reserve ? 0x20 : 0)
                                         | (cpu.use_sntp ? 0x40 : 0));
        // Net addresses are stored minus one, so main controller 1 is written as 0 and reserve 2
        // as 1. Unpacking adds the one back.
        b[1] = static_cast<std::uint8_t>(cpu.net_master.addr - 1);
        b[2] = static_cast<std::uint8_t>(cpu.net_reserv.addr - 1);
        // Bit 0 is Modbus, bits 1 to 4 the baud code, bits 5 and 6 the parity and bit 7 the stop
        // bits. Modbus with baud 5, parity 2 and stop bits 1 gives 1 + 10 + 64 + 128 = 203.
        b[3] = static_cast<std::uint8_t>((cpu.net_type.value() == protocol_type_definition::modbus ? 1 : 0)
                                         | ((baud & 15) << 1) | ((parity & 3) << 5) | ((stopbits & 1) << 7));
        put_ip(&b[4], cpu.sntp);
        put_interface(&b[8], cpu.net_master);
        // Only the low byte of the zone is kept. Unpacking reads it as signed, so -2 goes out as
        // 0xFE and comes back as -2.
        b[26] = static_cast<std::uint8_t>(cpu.zone & 0xFF);
        // Byte 27 exists only in the longer block, and its bit 1 is set only when reserve is set
        // as well.
        if (size == 136)
            b[27] = static_cast<std::uint8_t>((cpu.sntp_lan.value() == ether_lan_type_definition::lan2 ? 1 : 0)
                                              | (cpu.reserve && cpu.has_virt ? 2 : 0));
        put_interface(&b[28], cpu.net_reserv);
        if (size == 136) {
            put_interface(&b[48], cpu.lan2_net_master);
            put_interface(&b[66], cpu.lan2_net_reserv);
            put_interface(&b[84], cpu.vlan1);
            put_interface(&b[102], cpu.vlan2);
        }
    }
    block.swap(b);
}

void unpack_net_settings(processor& cpu, const std::vector<std::uint8_t>& b)
{
    const std::uint32_t size = net_settings_block_size(cpu);
    // A block of the wrong length, or a type with no block, is ignored entirely.
    if (size == 0 || b.size() != size)
        return;
    cpu.blocks_enabled = (b[0] & 1) != 0;
    cpu.power_check = (b[0] & 2) != 0;
    cpu.reserve = (b[0] & 0x20) != 0;
    cpu.use_sntp = (b[0] & 0x40) != 0;

    cpu.net_type = (b[3] & 1) != 0 ? protocol_type_definition::modbus : protocol_type_definition::zelbus;
    cpu.net_params.baud = protocol_baud((b[3] >> 1) & 15);
    cpu.net_params.parity = protocol_parity((b[3] >> 5) & 3);
    cpu.net_params.stopbits = protocol_stopbits((b[3] >> 7) & 1);
    // The byte order sits in bit 3 of the first byte, not among the port bits of byte 3.
    cpu.net_params.byteorder = protocol_byteorder((b[0] >> 3) & 1);

    cpu.net_master.addr = static_cast<std::uint8_t>(b[1] + 1);
    cpu.net_reserv.addr = static_cast<std::uint8_t>(b[2] + 1);
    get_interface(&b[8], cpu.net_master);
    get_interface(&b[28], cpu.net_reserv);

    cpu.sntp = get_ip(&b[4]);
    cpu.zone = static_cast<std::int8_t>(b[26]);

    if (size == 136) {
        get_interface(&b[48], cpu.lan2_net_master);
        get_interface(&b[66], cpu.lan2_net_reserv);
        get_interface(&b[84], cpu.vlan1);
        get_interface(&b[102], cpu.vlan2);
        // The block holds no addresses for these interfaces, so they copy those of the first LAN's
        // interfaces.
        cpu.lan2_net_master.addr = cpu.net_master.addr;
        cpu.lan2_net_reserv.addr = cpu.net_reserv.addr;
        cpu.vlan1.addr = cpu.net_master.addr;
        cpu.vlan2.addr = cpu.net_master.addr;
        cpu.sntp_lan = ether_lan_type((b[27] & 1) != 0 ? ether_lan_type_definition::lan2 : ether_lan_type_definition::lan1);
        cpu.has_virt = (b[27] & 2) != 0;
    }
}
