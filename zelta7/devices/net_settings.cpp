/*
 * Reads, writes, prints and checks one interface's network settings. load fills a copy and assigns
 * it only at the end. compare passes each field through a validator scope. validate applies the
 * MAC rule by itself, and the free helpers read IPv4 text, print a MAC and derive a classful mask.
 */
#include "zelta7/devices/net_settings.h"

#include "comm/tcp_link.h"
#include "common/s11n.h"
#include "common/translation.h"
#include "common/validator.h"
#include "zelta7/devices/module_catalogue.h"
#include "zelta7/devices/module_unit.h"

#include <cstdio>

namespace {

// Panels before firmware 'G' keep only their net address for the tool to compare.
bool compares_address_only(const unit* owner)
{
    // Any owner that is not a module_unit, null included, gets the full comparison.
    const auto* device = dynamic_cast<const module_unit*>(owner);
    return device != nullptr && module_kind(device->ver.modif) == module_type_definition::panel
        && device->ver.modpo <= 'F';
}

} // namespace

void s11n::read_value(const storage& node, boost::asio::ip::address_v4& out)
{
    boost::system::error_code ec;
    const auto address = boost::asio::ip::make_address_v4(node.value(), ec);
    // The error_code overload is used so that the failure can name the key and its value.
    if (ec)
        THROW_LOGGED(::exception(tr_format("net_settings", "%s=%s is not an IPv4 address",
                                           storage::qualified_name(node.parent(), node.name()),
                                           node.value())));
    out = address;
}

std::string format_mac(const mac_address& mac)
{
    // Six pairs of digits and five colons make 17 characters, plus the terminator.
    char text[18];
    std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", mac[0], mac[1], mac[2],
                  mac[3], mac[4], mac[5]);
    return text;
}

boost::asio::ip::address_v4 classful_netmask(const boost::asio::ip::address_v4& address)
{
    const std::uint32_t bits = address.to_uint();
    if ((bits & 0x80000000u) == 0)
        return boost::asio::ip::address_v4(0xFF000000u);
    if ((bits & 0xC0000000u) == 0x80000000u)
        return boost::asio::ip::address_v4(0xFFFF0000u);
    if ((bits & 0xE0000000u) == 0xC0000000u)
        return boost::asio::ip::address_v4(0xFFFFFF00u);
    return boost::asio::ip::address_v4(0xFFFFFFFFu);
}

void net_settings::save(s11n::storage& node) const
{
    // Stored as int so that the field is written as a number, not as a character.
    node.put("addr", int(addr));
    node.put("hostname", hostname.to_string());
    node.put("gateway", gateway.to_string());
    node.put("netmask", netmask.to_string());
    node.put("mac", format_mac(mac));
    node.put("not_use_gate", not_use_gate);
}

void net_settings::load(const s11n::storage& node)
{
    // Because the work is done on a copy, a get that throws, such as one given a bad address text,
    // leaves this object as it was.
    net_settings loaded(*this);
    node.get("addr", loaded.addr);
    node.get("hostname", loaded.hostname);
    node.get("gateway", loaded.gateway);
    node.get("netmask", loaded.netmask);
    std::string text;
    if (node.get("mac", text))
        loaded.mac = comm::parse_mac(text);
    node.get("not_use_gate", loaded.not_use_gate);
    *this = loaded;
}

bool net_settings::compare(validator* store, const net_settings& other, const unit* owner) const
{
    const validator::scope s(store, owner);
    // Each later check puts ok after &&, so a failed check does not skip the rest and every
    // difference is recorded.
    bool ok = s.check(addr == other.addr, tr_utf8("net_settings", "Addr"));
    if (compares_address_only(owner))
        return ok;
    ok = s.check(hostname == other.hostname, tr_utf8("net_settings", "Hostname")) && ok;
    ok = s.check(not_use_gate == other.not_use_gate, tr_utf8("net_settings", "Not use gate")) && ok;
    // When either side goes without a gateway, the stored gateway is not used and its value is
    // ignored.
    if (!not_use_gate && !other.not_use_gate)
        ok = s.check(gateway == other.gateway, tr_utf8("net_settings", "Gateway")) && ok;
    ok = s.check(netmask == other.netmask, tr_utf8("net_settings", "Netmask")) && ok;
    ok = s.check(mac == other.mac, tr_utf8("net_settings", "Mac")) && ok;
    return ok;
}

bool net_settings::validate(validator& store, const unit& owner, const mac_address& mac)
{
    if (mac == mac_address {})
        return true;
    const bool unicast = (mac[0] & 0x01) == 0;
    const bool local = (mac[0] & 0x02) != 0;
    if (unicast && local)
        return true;
    mac_address suggested = mac;
    // Clears the group bit and sets the local bit of the first byte, so 01:00:5e:00:00:01 suggests
    // 02:00:5e:00:00:01.
    suggested[0] = std::uint8_t((suggested[0] & ~0x01) | 0x02);
    store.add(false, tr_format("net_settings", "Mac address is not valid. Try %s", format_mac(suggested)),
              &owner, 0, validator::error);
    return false;
}
