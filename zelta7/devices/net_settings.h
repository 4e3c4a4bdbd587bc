// One network interface of a device: its net address, IPv4 address, gateway, mask, MAC and
// whether it uses a gateway. The processor has six of them; the panels and the Ethernet link
// module one each.
#pragma once

#include <boost/asio/ip/address_v4.hpp>

#include <array>
#include <cstdint>
#include <string>

namespace s11n {
class storage;
}
class unit;
class validator;

namespace s11n {
// Reads a dotted IPv4 address for storage::get. Any other text fails with the translated
// "%s=%s is not an IPv4 address" naming the value and its place, and leaves out unchanged.
void read_value(const storage& node, boost::asio::ip::address_v4& out);
}

using mac_address = std::array<std::uint8_t, 6>;

// Six groups of two lower-case hexadecimal digits separated by colons.
std::string format_mac(const mac_address& mac);

// The mask of the address's class: 255.0.0.0 for class A, 255.255.0.0 for B, 255.255.255.0
// for C, 255.255.255.255 for every other address.
boost::asio::ip::address_v4 classful_netmask(const boost::asio::ip::address_v4& address);

struct net_settings {
    // The device's net address (main controller 1, reserve 2).
    std::uint8_t addr = 0;
    // The interface's own address.
    boost::asio::ip::address_v4 hostname;
    boost::asio::ip::address_v4 gateway;
    boost::asio::ip::address_v4 netmask;
    mac_address mac {};
    bool not_use_gate = false;

    // "addr", "hostname", "gateway", "netmask", "mac", "not_use_gate", every one always.
    void save(s11n::storage& node) const;
    // Sets each field whose key is present; on failure nothing changes. An address text that
    // is not a dotted IPv4 address fails (s11n::read_value above); a MAC text that does not
    // parse loads as zero bytes.
    void load(const s11n::storage& node);

    // Records each differing field as a message about owner when there is a store; every
    // check is made. A panel owner with firmware letter 'F' or below keeps only the net
    // address, and the gateway counts only while neither side goes without one.
    bool compare(validator* store, const net_settings& other, const unit* owner) const;

    // The MAC rule: zero (no MAC set) or a unicast, locally administered address. Anything
    // else is an error about owner that suggests the nearest valid address.
    static bool validate(validator& store, const unit& owner, const mac_address& mac);

    friend bool operator==(const net_settings& a, const net_settings& b)
    {
        return a.compare(nullptr, b, nullptr);
    }
    friend bool operator!=(const net_settings& a, const net_settings& b) { return !(a == b); }
};
