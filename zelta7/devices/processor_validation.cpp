// The processor's checks before a configuration goes into the controller.
#include "zelta7/devices/device_codes.h"
#include "zelta7/devices/processor.h"

#include "common/translation.h"
#include "common/validator.h"
#include "zelta7/devices/ip_address_check.h"
#include "zelta7/devices/module_catalogue.h"
#include "zelta7/devices/processor_versions.h"
#include "zelta7/zelta7.h"

#include <algorithm>

namespace {

bool is_empty(const boost::asio::ip::address_v4& a)
{
    return a.to_uint() == 0;
}

// An all-zero MAC counts as unset, which lets a zero main MAC pass check_pair even when the
// reserve's MAC is also zero.
bool is_zero(const mac_address& mac)
{
    return std::all_of(mac.begin(), mac.end(), [](std::uint8_t b) { return b == 0; });
}

// The checks every interface gets: an address, a valid host address under its own mask,
// and a gateway unless it goes without one. The texts name the interface.
struct interface_texts {
    // The translation context and text for the empty-address message, then the same for the
    // empty-gateway message.
    const char* empty_context;
    const char* empty_text;
    const char* gateway_context;
    const char* gateway_text;
};

// The validity check runs whatever the emptiness check gives, and the gateway check is skipped
// when not_use_gate is set.
void check_addresses(validator& store, const unit& owner, const net_settings& ns,
                     const interface_texts& t)
{
    store.add(!is_empty(ns.hostname), tr_utf8(t.empty_context, t.empty_text), &owner, 1);
    store.add(ip_address_check(ns.hostname, ns.netmask),
              tr_format("node", "IP address %s is not valid", ns.hostname.to_string()), &owner, 1);
    if (!ns.not_use_gate)
        store.add(!is_empty(ns.gateway), tr_utf8(t.gateway_context, t.gateway_text), &owner, 1);
}

// The main and the reserve controller of one LAN must differ in net address and in MAC.
void check_pair(validator& store, const unit& owner, const net_settings& master,
                const net_settings& reserve)
{
    // Equal net addresses only warn. The MAC comparison runs only when both hostnames are set, so
    // a side without an address never triggers it.
    store.add(master.addr != reserve.addr,
              tr_utf8("processor", "Main and reserve controller net addresses are equal. "
                                   "Devices won't be function properly in same net."),
              &owner, 0, validator::warning);
    if (!is_empty(master.hostname) && !is_empty(reserve.hostname))
        store.add(master.mac != reserve.mac || is_zero(master.mac),
                  tr_utf8("processor", "Main and reserve controller MAC addresses are equal"),
                  &owner, 1);
}

} // namespace

void processor::do_validate(validator& store)
{
    // The editor of these settings is reached through the module list; a processor outside
    // a configuration names itself.
    const unit& owner = store.root != nullptr ? static_cast<const unit&>(store.root->modules)
                                              : static_cast<const unit&>(*this);
    // Only an 801 gets the LAN 2 checks.
    const bool wide = type_code() == device_code::processor_801;

    check_addresses(store, owner, net_master,
                    { "node", "IP address is empty", "node", "gateway IP address is empty" });
    net_settings::validate(store, owner, net_master.mac);

    if (wide) {
        check_addresses(store, owner, lan2_net_master,
                        { "node", "IP address is empty", "node", "gateway lan2 IP address is empty" });
        net_settings::validate(store, owner, lan2_net_master.mac);
    }

    // The virtual interfaces are checked only inside this branch, so with reserve clear, has_virt
    // adds no message.
    if (reserve) {
        check_addresses(store, owner, net_reserv,
                        { "processor", "reserve IP address is empty", "processor",
                          "gateway reserve IP address is empty" });
        check_pair(store, owner, net_master, net_reserv);
        net_settings::validate(store, owner, net_reserv.mac);

        // The LAN 2 reserve checks need both a reserve controller and an 801.
        if (wide) {
            check_addresses(store, owner, lan2_net_reserv,
                            { "processor", "reserve lan2 IP address is empty", "processor",
                              "gateway lan2 reserve IP address is empty" });
            check_pair(store, owner, lan2_net_master, lan2_net_reserv);
            net_settings::validate(store, owner, lan2_net_reserv.mac);
        }

        if (has_virt) {
            check_addresses(store, owner, vlan1,
                            { "processor", "vlan1 IP address is empty", "processor",
                              "gateway vlan1 IP address is empty" });
            net_settings::validate(store, owner, vlan1.mac);
            check_addresses(store, owner, vlan2,
                            { "processor", "vlan2 IP address is empty", "processor",
                              "gateway vlan2 IP address is empty" });
            net_settings::validate(store, owner, vlan2.mac);
        }
    }

    if (use_sntp)
        store.add(!is_empty(sntp), tr_utf8("node", "sntp IP address is empty"), &owner, 2);

    // The Modbus warning applies only when the firmware's modif reads as a processor kind of
    // module.
    if (module_kind(ver.modif) == module_type_definition::processor)
        store.add(net_type.value() != protocol_type_definition::modbus,
                  tr_utf8("processor", "Modbus protocol in use"), &owner, 0, validator::warning);

    // A zero type code fails here and also leaves processor_versions empty, so the letter check
    // below fails as well.
    store.add(type_code() != 0, tr_utf8("processor", "Processor modif invalid"), &owner, 0);
    // For example, an 801 with modpo 'Q' gets only 'R' and 'S' here and fails, while a 785 with
    // 'Q' passes.
    const std::vector<char> letters = processor_versions(type_code());
    store.add(std::find(letters.begin(), letters.end(), static_cast<char>(ver.modpo)) != letters.end(),
              tr_utf8("processor", "Processor modpo invalid"), &owner, 0);
}
