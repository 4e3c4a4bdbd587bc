// From a channel to the module that serves it.
//
// Channels do not point to their modules; modules name the groups they serve. These
// lookups go the other way: on which link module and port a channel's group travels, how
// that port is set up, and which kind of module serves the group. A channel's group name is
// the identifier of its group ("DI1"); names compare exactly, case included.
//
// The channel forms find the module list of the configuration the channel sits in; a
// channel outside a configuration finds nothing. The forms over a module list and a group
// name do the work.
#pragma once

#include <cstdint>
#include <string>

class channel;
class module;
class module_list;

struct module_port {
    const ::module* module = nullptr; // null: nothing found
    std::uint32_t port = 0;          // 0-1 on a 1073, 0-3 on a 1074, 0 on a 1089

    explicit operator bool() const noexcept { return module != nullptr; }
};

// The first 1073 module naming the group; port = index of the first matching name / 8.
module_port find_qx310_port(const module_list& modules, const std::string& group_name);
// The first 1074 module, and its first port, naming the group.
module_port find_qx320_port(const module_list& modules, const std::string& group_name);
// The first 1089 module naming the group; port 0.
module_port find_module_port(const module_list& modules, const std::string& group_name);
// 1073, else 1074, else 1089.
module_port find_channel_port(const module_list& modules, const std::string& group_name);
// 1073, else 1074.
module_port find_qx_port(const module_list& modules, const std::string& group_name);

// The settings of the RS-485 link port (1073 or 1074) carrying the group; false when none.
bool qx_port_mode_is_1(const module_list& modules, const std::string& group_name);       // zelbus to controllers
bool qx_port_mode_1_0(const module_list& modules, const std::string& group_name);        // zelbus to converters
bool qx_port_mode_is_2(const module_list& modules, const std::string& group_name);       // Modbus
bool qx_port_mode_is_1_first(const module_list& modules, const std::string& group_name); // zelbus

// The type code of the first module serving the group: plain modules first, then the
// communication modules; 0 when none.
std::uint32_t find_group_module(const module_list& modules, const std::string& group_name);

// The channel forms.
module_port find_qx310_port(const channel& ch);
module_port find_qx320_port(const channel& ch);
module_port find_module_port(const channel& ch);
module_port find_channel_port(const channel& ch);
module_port find_qx_port(const channel& ch);
bool qx_port_mode_is_1(const channel& ch);
bool qx_port_mode_1_0(const channel& ch);
bool qx_port_mode_is_2(const channel& ch);
bool qx_port_mode_is_1_first(const channel& ch);
std::uint32_t find_group_module(const channel& ch);
