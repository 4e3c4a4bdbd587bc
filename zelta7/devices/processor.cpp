/*
 * Gives the processor module its defaults, copies, comparison and project-file form. The
 * constructor fills each interface through default_interface. compare runs every setting through
 * one validator::scope, and do_save and do_load use the same key names, with each interface as a
 * child node after the base module's keys. A processor has no children, so any child index throws.
 */
#include "zelta7/devices/processor.h"

#include "common/s11n.h"
#include "common/validator.h"
#include "zelta7/devices/device_codes.h"

#include <stdexcept>

namespace {

using boost::asio::ip::address_v4;
using boost::asio::ip::make_address_v4;

// An interface of a fresh installation: the address and host given, the default gateway
// with its class's mask.
net_settings default_interface(std::uint8_t addr, const char* hostname)
{
    // Only the net address and host differ per interface; the gateway, and so the mask derived
    // from it, is the same for all six.
    net_settings n;
    n.addr = addr;
    n.hostname = make_address_v4(hostname);
    n.gateway = make_address_v4("192.168.0.1");
    n.netmask = classful_netmask(n.gateway);
    return n;
}

// The constructor's type; the 801 code below turns on the LAN 2 and virtual interface comparisons
// in compare.
constexpr std::uint32_t processor_type_code = device_code::processor_785;
constexpr std::uint32_t processor_520_type_code = device_code::processor_801;

// An absent child leaves out as it was, so a project file without an interface keeps the
// constructor's default for it.
void load_interface(const s11n::storage& node, const char* name, net_settings& out)
{
    s11n::storage::const_iterator it;
    if (node.find(name, false, it))
        out.load(*it);
}

} // namespace

std::vector<tagged_enum_row> ether_lan_type_definition::build()
{
    return {
        {lan1, "lan1", "LAN1"},
        {lan2, "lan2", "LAN2"},
    };
}

// Both LAN 2 interfaces start with net address 0, while the first LAN's pair starts with 1 and 2,
// so a fresh reserve pair passes the equal-address warning of validation.
processor::processor()
    : module_unit(processor_type_code)
    , net_master(default_interface(1, "192.168.0.200"))
    , net_reserv(default_interface(2, "192.168.0.201"))
    , lan2_net_master(default_interface(0, "192.168.0.202"))
    , lan2_net_reserv(default_interface(0, "192.168.0.203"))
    , vlan1(default_interface(1, "192.168.0.205"))
    , vlan2(default_interface(1, "192.168.0.206"))
    , sntp(make_address_v4("192.168.0.222"))
{
}

processor::~processor() = default;

std::size_t processor::child_count() const
{
    return 0;
}

const unit& processor::child(std::size_t) const
{
    THROW_LOGGED(std::out_of_range("processor"));
}

unit& processor::child(std::size_t)
{
    THROW_LOGGED(std::out_of_range("processor"));
}

std::string processor::display_name() const
{
    return tr_utf8("zelta7", "Processor");
}

unit* processor::clone() const
{
    return new processor(*this);
}

int processor::phase_count(protocol&) const
{
    // A fixed 12 phases, whatever the protocol.
    return 12;
}

bool processor::compare(validator* store, const processor& other) const
{
    const validator::scope s(store, this);
    // Each check is evaluated before "&& ok", so a failing one does not stop later checks and
    // every difference reaches the store.
    bool ok = compare_net_params(store, other);
    ok = s.check(blocks_enabled == other.blocks_enabled, tr_utf8("processor", "Blocks enabled")) && ok;
    ok = s.check(power_check == other.power_check, tr_utf8("processor", "Power check")) && ok;
    ok = s.check(reserve == other.reserve, tr_utf8("processor", "Has res")) && ok;
    ok = s.check(use_sntp == other.use_sntp, tr_utf8("processor", "Use sntp")) && ok;
    // The SNTP details count only when both sides use SNTP; a mismatch in use_sntp itself is
    // already reported just above.
    if (use_sntp && other.use_sntp) {
        ok = s.check(sntp == other.sntp, tr_utf8("processor", "Address sntp")) && ok;
        ok = s.check(zone == other.zone, tr_utf8("processor", "Time zone")) && ok;
        ok = s.check(sntp_lan == other.sntp_lan, tr_utf8("processor", "Sntp lan num")) && ok;
    }
    ok = net_master.compare(store, other.net_master, this) && ok;
    ok = net_reserv.compare(store, other.net_reserv, this) && ok;
    // Decided by this processor's type, not by the other's.
    if (type_code() == processor_520_type_code) {
        ok = lan2_net_master.compare(store, other.lan2_net_master, this) && ok;
        ok = lan2_net_reserv.compare(store, other.lan2_net_reserv, this) && ok;
        ok = s.check(has_virt == other.has_virt, tr_utf8("processor", "Has virtual")) && ok;
        if (has_virt && other.has_virt) {
            const bool first = vlan1.compare(store, other.vlan1, this);
            ok = first && vlan2.compare(store, other.vlan2, this) && ok;
        }
    }
    return ok;
}

void processor::do_save(s11n::storage& node) const
{
    // The base module's keys go first, and do_load reads them first as well.
    module_unit::do_save(node);
    node.put("blocks_enabled", blocks_enabled);
    node.put("power_check", power_check);
    node.put("reserve", reserve);
    node.put("use_sntp", use_sntp);
    // The zone's 32 bits as an unsigned number, as project files have always held it.
    node.put("zone", static_cast<std::uint32_t>(zone));
    node.put("sntp", sntp.to_string());
    sntp_lan.put(node, "sntp_lan");
    net_master.save(node.add_child("net_master"));
    net_reserv.save(node.add_child("net_reserv"));
    lan2_net_master.save(node.add_child("lan2_net_master"));
    lan2_net_reserv.save(node.add_child("lan2_net_reserv"));
    node.put("has_virt", has_virt);
    vlan1.save(node.add_child("vlan1"));
    vlan2.save(node.add_child("vlan2"));
    node.put("reserve_ser", reserve_ser);
}

void processor::do_load(const s11n::storage& node)
{
    module_unit::do_load(node);
    node.get("blocks_enabled", blocks_enabled);
    node.get("power_check", power_check);
    node.get("reserve", reserve);
    node.get("use_sntp", use_sntp);
    // The zone is read as unsigned and reinterpreted, so a stored 4294967293 becomes -3. A missing
    // key keeps the current zone, which is 3 by default.
    std::uint32_t zone_bits = 0;
    if (node.get("zone", zone_bits))
        zone = static_cast<std::int32_t>(zone_bits);
    // Held in the file as the dotted text that to_string gives in do_save.
    node.get("sntp", sntp);
    node.get("sntp_lan", sntp_lan);
    load_interface(node, "net_master", net_master);
    load_interface(node, "net_reserv", net_reserv);
    load_interface(node, "lan2_net_master", lan2_net_master);
    load_interface(node, "lan2_net_reserv", lan2_net_reserv);
    node.get("has_virt", has_virt);
    load_interface(node, "vlan1", vlan1);
    load_interface(node, "vlan2", vlan2);
    node.get("reserve_ser", reserve_ser);
}
