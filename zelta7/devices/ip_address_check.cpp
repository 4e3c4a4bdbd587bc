#include "zelta7/devices/ip_address_check.h"

std::uint32_t ip_host_number(const boost::asio::ip::address_v4& address)
{
    return address.to_uint();
}

bool ip_address_check(const boost::asio::ip::address_v4& address,
                      const boost::asio::ip::address_v4& netmask)
{
    const std::uint32_t inverted = ~ip_host_number(netmask);
    const std::uint32_t host = ip_host_number(address) & inverted;
    return host != 0 && host != (inverted & 0xFFu);
}
