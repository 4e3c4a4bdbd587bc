// The channel base. So far it carries only the naming of channel positions, which channel
// references and editors need before the channel kinds themselves exist.
#pragma once

#include "zelta7/unit.h"

#include <cstdint>
#include <string>

class channel : public leaf_unit {
public:
    // "%s.%d": the group's name (channel_group::name) and channel_index + 1, for example
    // DI1.1, AI3.8, AO40.8. type is a channel_type_definition value; one the table does not
    // hold raises the enumeration's invalid-value error.
    static std::string name(std::uint32_t group_index, std::uint32_t type,
                            std::uint32_t channel_index);

    // "([daDA][ioIO])(\d+)[.](\d+)", followed by "(_.+)?" when with_suffix is true.
    static std::string name_regex(bool with_suffix);
    // "([daDA][ioIO])(\d+)": the kind letters and the 1-based group number.
    static std::string group_name_regex();
};
