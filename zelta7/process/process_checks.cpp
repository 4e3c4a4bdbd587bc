/*
 * Each test asks the channel's kind by dynamic_cast, which also gives null for a null channel, so
 * any other kind or no channel answers null or false.
 */
#include "zelta7/process/process_checks.h"

#include "zelta7/channels/analog_input.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/discrete_output.h"

const scale* analog_scale(const channel* ch)
{
    if (const auto* ao = dynamic_cast<const analog_output*>(ch))
        return &ao->scale;
    if (const auto* ai = dynamic_cast<const analog_input*>(ch))
        return &ai->scale;
    return nullptr;
}

bool is_output_of_type(const channel* ch, std::uint32_t type)
{
    const auto* out = dynamic_cast<const discrete_output*>(ch);
    return out && out->type.value() == type;
}
