// The kinds of channels. Channel references, group lists, modules and the module catalogue
// index their per-kind data by these values.
#pragma once

#include "common/tagged_enum.h"

#include <vector>

struct channel_type_definition {
    TAGGED_ENUM_NAME(channel_type_definition);

    // "do" is a keyword, hence the trailing underscore on that one name.
    enum : std::uint32_t { di = 0, ai = 1, pi = 2, ni = 3, do_ = 4, ao = 5, err = 6 };

    static std::vector<tagged_enum_row> build();
    // All seven rows, err last.
    static const std::vector<tagged_enum_row>& values();
    // The six kinds a channel can be, without err.
    static const std::vector<tagged_enum_row>& valid_values();
};

using channel_type = tagged_enum<channel_type_definition>;
