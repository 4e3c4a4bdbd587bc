// What the module list's validation shares with its callers: who claims a channel group,
// and which Modbus address spaces fit a channel's group.
#pragma once

#include <cstdint>
#include <map>
#include <string>

class cnumber;
class module;

// Group name -> the modules naming it, in the order they were registered.
using group_users = std::multimap<std::string, const module*>;

// Registers every group name the module carries, each with the module: a plain module its
// live group name; a 1073 its 16 port names, a 1074 the compacted list of its port names, a
// 1089 its 16 link names, a 1169 its eight port names. Empty names are registered too, and a
// name the module carries twice is registered twice.
void collect_group_users(group_users& users, const module& m);

// Whether a channel's Modbus address space (a qx_addr_space_definition value) fits the
// group of ref: spaces 0 and 1 a discrete-input group, 2 and 3 an analog-input group; any
// other space fits nothing.
bool data_space_fits_group(std::uint32_t data_space, const cnumber& ref);
