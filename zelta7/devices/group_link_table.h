// The table that tells the controller which module serves each channel group.
//
// Four sections of 40 two-byte entries, one entry per group position: discrete inputs at 0,
// analog inputs (which also carry the pulse and network inputs) at 80, discrete outputs at
// 160, analog outputs at 240. An entry holds the bus address of the serving module (0: none)
// and the group's position on that module: 0 on a plain module, the port times 8 on a 1169,
// the index in the 16-name list times 16 on the link modules.
//
// Every configuration holds all 40 groups of each kind, so a group's entry follows from its
// name alone ("DI3" is discrete-input entry 2), and the name of the group at an entry from
// the entry's position. Names that designate no whole group are skipped.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

class module;
class qxc_module;
class channel_group;

using group_link_table = std::array<std::uint8_t, 320>;

constexpr std::size_t group_link_entries = 40;

// The offset of a section in the table, by channel type of its groups (di, ai, do, ao); the
// analog-input section also serves pi and ni. Any other type: std::out_of_range.
std::size_t group_link_section(std::uint32_t channel_type);

namespace zelta7_impl {
// The entry of a group of the configuration: its list's section plus twice its position.
// A group outside a list of one of the four kinds: std::runtime_error "unknown channel group
// type".
std::uint8_t* get_group_link(const channel_group& group, group_link_table& table);
} // namespace zelta7_impl

// Writers: the entries of the groups a module names, in the module's order; an entry that an
// earlier module wrote is overwritten. The module's address must be a bus address (1 to 63).
// A plain module: its six names; byte 1 is 0.
void write_group_links(const module& m, group_link_table& table);
// A 1169 module: the names of ports 0 to 7; byte 1 is the port times 8.
void write_rvm_links(const qxc_module& m, group_link_table& table);
// A link module's list of up to 16 names; byte 1 is the name's index times 16.
void write_name_links(const module& m, const std::string* names, std::size_t count,
                      group_link_table& table);

// Readers, over one section of 40 entries as read from a device.
// A plain module: for each entry naming the module's address, the group at that position
// in the list of the channel type becomes the module's name of that type (the last wins).
void read_group_links(module& m, std::uint32_t channel_type, const std::uint8_t* section);
// A 1169 module, over the analog-input section: the slot name of the entry's port, when the
// slot's kind carries that name; other entries change nothing.
void read_rvm_links(qxc_module& m, const std::uint8_t* section);
// A link module's 16-name list: the name at the entry's index becomes the group's name.
void read_name_links(std::uint32_t address, std::array<std::string, 16>& names,
                     std::uint32_t channel_type, const std::uint8_t* section);

// The name of the group at position index of the list serving a channel type: "AI3" for
// (pi, 2). Empty for err and for a position past the list.
std::string linked_group_name(std::uint32_t channel_type, std::size_t index);
