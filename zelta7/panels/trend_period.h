// The sampling periods of the panels' trends. A regulator's panel settings name the period of
// its trend ("trend_dsc"); the trends of the panels take theirs from the same table.
#pragma once

#include "common/tagged_enum.h"

#include <cstdint>
#include <vector>

struct trend_period_definition {
    TAGGED_ENUM_NAME(trend_period_definition);
    enum : std::uint32_t { p500ms = 0, p1s = 1, p2s = 2, p5s = 3, p10s = 4, p30s = 5, p1m = 6, p5m = 7 };
    struct row : tagged_enum_row {
        double seconds;
        // The longest recording lengths (trend_length_definition values) a trend of this
        // period may have, in three memory classes of the panels.
        std::uint32_t a;
        std::uint32_t b;
        std::uint32_t c;
    };
    static std::vector<row> build();
    static const std::vector<row>& values();
};

using trend_period = tagged_enum<trend_period_definition>;
