// A stage of the cyclogram. So far it carries only its identifier texts and their recognition
// pattern, which channel references and the validator need before the object itself exists.
#pragma once

#include "zelta7/unit.h"

#include <cstdint>
#include <string>

// Stages hold their parameters as children, so the base is unit itself.
class stage : public unit {
public:
    // "STG%d" with index + 1; an object outside a list (index -1)
    // is number 0. Numbers print as signed decimals.
    static std::string format_id(std::uint32_t index);
    // "([Ss][Tt][Gg])(\d+)": the prefix letters in either case and the 1-based number.
    static std::string id_pattern();
};
