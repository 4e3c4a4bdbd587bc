/*
 * Checks IPv4 host addresses against a netmask and writes addresses as dotted text.
 */
#include "zelta7/devices/ip_address_check.h"

#include <charconv>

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

std::string ip_text(const boost::asio::ip::address_v4& address)
{
    const auto octets = address.to_bytes();
    char text[16];
    char* out = text;
    for (std::size_t i = 0; i < octets.size(); ++i) {
        if (i != 0)
            *out++ = '.';
        out = std::to_chars(out, text + sizeof text, static_cast<unsigned>(octets[i])).ptr;
    }
    return std::string(text, static_cast<std::size_t>(out - text));
}
