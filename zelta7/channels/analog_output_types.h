// The enumerations of an analog output: what it does on a break, its voltage ranges and
// whether it drives a current or a voltage.
#pragma once

#include "common/tagged_enum.h"

#include <cstdint>
#include <vector>

// The table keeps max before min; the device form sets one bit for "not save" and another
// for max.
struct break_value_definition {
    TAGGED_ENUM_NAME(break_value_definition);
    enum : std::uint32_t { save = 0, min = 1, max = 2 };
    static std::vector<tagged_enum_row> build();
    static const std::vector<tagged_enum_row>& values();
};

struct aout_volt_calibr_definition {
    TAGGED_ENUM_NAME(aout_volt_calibr_definition);
    enum : std::uint32_t { v0_10 = 0, v2_10 = 1, v0_5 = 2, v1_5 = 3 };
    static std::vector<tagged_enum_row> build();
    static const std::vector<tagged_enum_row>& values();
};

struct aout_out_type_definition {
    TAGGED_ENUM_NAME(aout_out_type_definition);
    enum : std::uint32_t { curr = 0, volt = 1 };
    static std::vector<tagged_enum_row> build();
    static const std::vector<tagged_enum_row>& values();
};

using break_value = tagged_enum<break_value_definition>;
using aout_volt_calibr = tagged_enum<aout_volt_calibr_definition>;
using aout_out_type = tagged_enum<aout_out_type_definition>;
