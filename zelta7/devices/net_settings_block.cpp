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
    put_ip(p + 8, n.not_use_gate ? boost::asio::ip::address_v4() : n.gateway);
    std::copy(n.mac.begin(), n.mac.end(), p + 12);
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

    std::vector<std::uint8_t> b(size, 0);
    if (size != 0) {
        b[0] = static_cast<std::uint8_t>((cpu.blocks_enabled ? 1 : 0) | (cpu.power_check ? 2 : 0)
                                         | (byteorder != 0 ? 8 : 0) | (cpu.reserve ? 0x20 : 0)
                                         | (cpu.use_sntp ? 0x40 : 0));
        b[1] = static_cast<std::uint8_t>(cpu.net_master.addr - 1);
        b[2] = static_cast<std::uint8_t>(cpu.net_reserv.addr - 1);
        b[3] = static_cast<std::uint8_t>((cpu.net_type.value() == protocol_type_definition::modbus ? 1 : 0)
                                         | ((baud & 15) << 1) | ((parity & 3) << 5) | ((stopbits & 1) << 7));
        put_ip(&b[4], cpu.sntp);
        put_interface(&b[8], cpu.net_master);
        b[26] = static_cast<std::uint8_t>(cpu.zone & 0xFF);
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
