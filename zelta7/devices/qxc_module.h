// The communication modules: the RS-485 link modules 1073 (two ports) and 1074 (four
// ports), the Ethernet link module 1089 and the 1169 module with four sub-module slots.
//
// Besides the plain module data they carry the group names and the settings of their ports.
// Every object holds the parts of all four kinds; only the part of its own type code is
// saved, loaded, packed and compared, so that changing the type in the editor loses nothing
// until the project is saved. The plain group names of a communication module are neither
// saved nor loaded.
#pragma once

#include "comm/exch_params.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/devices/module.h"
#include "zelta7/devices/net_settings.h"
#include "zelta7/item_list.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// One sub-module slot of a 1169 module: its kind and the names of its one or two groups of
// eight analog inputs (only as many names count as the kind carries groups).
struct rvm_module {
    rvm_module_type type;
    std::array<std::string, 2> names;

    // The number of group names the slot's kind carries: none 0, in8 1, in16 2.
    std::uint32_t group_count() const { return type.definition().groups; }

    friend bool operator==(const rvm_module& a, const rvm_module& b)
    {
        return a.type == b.type && a.names == b.names;
    }
    friend bool operator!=(const rvm_module& a, const rvm_module& b) { return !(a == b); }
};

// 1073: names 0 to 7 are port 0's groups, 8 to 15 port 1's.
struct qx310_settings {
    std::array<std::string, 16> names;
    std::array<serial_params, 2> params;
    std::array<protocol_type, 2> protocol_types;
    std::array<qx_bus_dev_type, 2> bus_dev_types;
};

// 1074: block p of 16 names (names 16p to 16p + 15) belongs to port p.
struct qx320_settings {
    qx320_settings() { timeouts.fill(0.3f); }

    std::array<std::string, 64> names;
    std::array<serial_params, 4> params;
    std::array<protocol_type, 4> protocol_types;
    std::array<qx_bus_dev_type, 4> bus_dev_types;
    // Reply time-out of each port, in seconds.
    std::array<float, 4> timeouts;
};

// 1089: the groups that travel over the link, and the module's own network interface.
struct qx410_settings {
    // Net address 1, 192.168.0.220 behind the gateway 192.168.0.1 with that gateway's class
    // mask, no MAC, with a gateway.
    qx410_settings();

    std::array<std::string, 16> names;
    net_settings net;
};

// A port of a 1073 or 1074 module, as the port mode byte describes it.
struct port_mode {
    serial_params params;
    protocol_type protocol;
    qx_bus_dev_type bus_dev_type;
};

class qxc_module : public module, public item_array<rvm_module, 4, std::array> {
public:
    using slots_type = item_array<rvm_module, 4, std::array>;

    using unit::verify;
    using slots_type::verify;

    qxc_module();
    qxc_module(const qxc_module&) = default;
    qxc_module& operator=(const qxc_module&) = default;
    ~qxc_module() override;

    unit* clone() const override;

    std::vector<std::uint8_t> get_config() const override;
    void set_config(const std::vector<std::uint8_t>& config) override;
    bool compare(validator* store, const module& other) const override;

    // The name of port p (0 to 7) of a 1169 module: group p & 1 of slot p >> 1, when that
    // slot's kind carries it; the empty text otherwise.
    std::string port_name(std::uint32_t port) const;

    // The names of a 1074 module's ports 0 to 3 with the empty ones left out: the list the
    // device knows (at most 16 names; later ones are dropped).
    std::vector<std::string> compacted_port_names() const;

    // The names a link module shows the device: the 16 names of a 1073 or a 1089, the
    // compacted list of a 1074; none for any other type code.
    std::vector<std::string> link_names() const;
    // The names the module carries, as the module list and the group lookups see them: the
    // eight port names of a 1169, otherwise the link names padded to 16.
    std::vector<std::string> carried_names() const;

    // The port mode of port p of a 1073 (p 0 or 1) or 1074 (p 0 to 3) module.
    port_mode qx310_port(std::uint32_t port) const;
    port_mode qx320_port(std::uint32_t port) const;

    // The module comparison, not the slot list's.
    friend bool operator==(const qxc_module& a, const qxc_module& b) { return a.compare(nullptr, b); }
    friend bool operator!=(const qxc_module& a, const qxc_module& b) { return !(a == b); }

    qx310_settings qx310;
    qx320_settings qx320;
    qx410_settings qx410;

protected:
    void do_save(s11n::storage& node) const override;
    void do_load(const s11n::storage& node) override;
};

// True for the type codes that make a qxc_module.
constexpr bool is_qxc_type(std::uint32_t type_code) noexcept
{
    return type_code == device_code::qx310 || type_code == device_code::qx320 || type_code == device_code::qx410 || type_code == device_code::comm_module;
}

// The display address of port p of a 1169 module: slot and group, "1.1" to "4.2".
std::string rvm_address_text(std::uint32_t port);

// The kind of group (0 discrete inputs, 1 analog inputs, 2 discrete outputs, 3 analog
// outputs) that a name designates as a channel reference; 0 for anything else.
std::uint32_t group_kind(const std::string& name);

// Block p (0 to 3) of a 1074 name table: port p's 16 names.
std::array<std::string, 16> port_groups16(const std::array<std::string, 64>& names, std::uint32_t port);
void set_port_groups16(std::array<std::string, 64>& names, std::uint32_t port,
                       const std::array<std::string, 16>& port_names);
// Port p's (0 or 1) eight names of a 1073 name table.
std::array<std::string, 8> port_groups8(const std::array<std::string, 16>& names, std::uint32_t port);

// The non-empty group names a module binds, in order: its six channel-type names, then, for a
// communication module, the names of the part of its own type code: the slots' groups of a
// 1169 (as far as each slot's kind carries them), all 16 names of a 1073 or 1089, all 64 of a
// 1074 (also those past the 16 its device record can carry).
std::vector<std::string> module_group_names(const module& m);
