// The channel group base. So far it carries only the naming of group positions, which
// channel references need before the groups themselves exist.
#pragma once

#include "zelta7/unit.h"

#include <cstdint>
#include <string>

class channel_group : public unit {
public:
    // "%s%d": the key of type in capitals and group_index + 1 (DI1 to DI40, AI1, DO7, AO40).
    // type is a channel_type_definition value; one the table does not hold raises the
    // enumeration's invalid-value error.
    static std::string name(std::uint32_t group_index, std::uint32_t type);
};
