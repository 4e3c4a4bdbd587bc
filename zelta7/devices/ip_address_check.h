// The IPv4 host-address rule shared by the validation of the processor, the network nodes,
// the module list and the panels, and the addresses' text in the project file.
#pragma once

#include <boost/asio/ip/address_v4.hpp>

#include <cstdint>
#include <string>

// The address as a number whose most significant byte is the first octet.
std::uint32_t ip_host_number(const boost::asio::ip::address_v4& address);

// False when the host part of the address under the mask is all zeros, or equals the low
// eight bits of the inverted mask. The controllers compare with those eight bits only, so
// under a mask wider than one octet an address such as 10.1.0.255 counts as a broadcast
// address while 10.1.255.255 does not; the devices must keep accepting what they accept.
bool ip_address_check(const boost::asio::ip::address_v4& address,
                      const boost::asio::ip::address_v4& netmask);

// The dotted decimal text address_v4::to_string gives ("10.0.0.9"), made without the C
// library's formatted printing: a project file holds thousands of them.
std::string ip_text(const boost::asio::ip::address_v4& address);
