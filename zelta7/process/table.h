// A value table. So far it carries only its identifier texts and their recognition pattern,
// which channel references and the validator need before the object itself exists.
#pragma once

#include "zelta7/unit.h"

#include <cstdint>
#include <string>

class table : public leaf_unit {
public:
    // "TBL%d" with index + 1; an object outside a list (index -1)
    // is number 0. Numbers print as signed decimals.
    static std::string format_id(std::uint32_t index);
    // "([Tt][Bb][Ll])(\d+)", followed by "(_.+)?" when with_suffix is true
    // (an identifier with a tail).
    static std::string id_pattern(bool with_suffix);
    // "Table" (translated) followed by " %d" with index + 1.
    static std::string default_caption(std::uint32_t index);
};
