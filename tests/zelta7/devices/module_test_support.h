// Modules made in one call for the module tests: standing alone, or added to a list.
#pragma once

#include "zelta7/devices/modules.h"
#include "zelta7/devices/qxc_module.h"

#include <cstdint>

// A communication module of that type code at the address, its status matching its type.
inline qxc_module make_qxc(std::uint32_t type, std::uint32_t address = 3)
{
    qxc_module q;
    q.modif = type;
    q.status_modif = type;
    q.address = address;
    return q;
}

// A module of the type code made by the list, then moved to the address.
inline module& add(module_list& list, std::uint32_t type, std::uint32_t address)
{
    module& m = list.make_module(type, true);
    m.address = address;
    return m;
}

// The same for a type code that makes a communication module.
inline qxc_module& add_qxc(module_list& list, std::uint32_t type, std::uint32_t address)
{
    return dynamic_cast<qxc_module&>(add(list, type, address));
}
