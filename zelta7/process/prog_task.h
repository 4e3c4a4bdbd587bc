// A programmed task. So far it carries only its identifier texts and their recognition
// pattern, which channel references and the validator need before the object itself exists.
#pragma once

#include "zelta7/unit.h"

#include <cstdint>
#include <string>

class prog_task : public leaf_unit {
public:
    // "TSK%d" with index + 1; an object outside a list (index -1)
    // is number 0. Numbers print as signed decimals.
    static std::string format_id(std::uint32_t index);
    // "([Tt][Ss][Kk])(\d+)": the prefix letters in either case and the 1-based number.
    static std::string id_pattern();
    // "Prog task" (translated) followed by " %d" with index + 1.
    static std::string default_caption(std::uint32_t index);
};
