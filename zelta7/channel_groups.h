// The base of the four lists of channel groups (discrete inputs, analog inputs, discrete
// outputs, analog outputs). A group learns its channel kind from the list that holds it.
#pragma once

#include "zelta7/unit.h"

#include <cstdint>

class channel_groups : public unit {
public:
    // The channel_type_definition value of the list's groups: 0, 1, 4 or 5.
    virtual std::uint32_t channel_type() const = 0;
};
