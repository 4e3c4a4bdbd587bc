// A regulator. So far it carries only its identifier texts and their recognition pattern,
// which channel references and the validator need before the object itself exists.
#pragma once

#include "zelta7/unit.h"

#include <cstdint>
#include <string>

class regulator : public leaf_unit {
public:
    // "REG%d" with index + 1; an object outside a list (index -1)
    // is number 0. Numbers print as signed decimals.
    static std::string format_id(std::uint32_t index);
    // "([Rr][Ee][Gg])(\d+)", followed by "(_.+)?" when with_suffix is true
    // (an identifier with a tail).
    static std::string id_pattern(bool with_suffix);
    // "Regulator" (translated) followed by " %d" with index + 1.
    static std::string default_caption(std::uint32_t index);
};
