/*
 * Builds the row tables for three analog output enumerations (break value, voltage range and
 * output type); each row pairs a value with a stored key and a translated caption. Each values()
 * returns the shared definitions kept by tagged_enum_traits.
 */
#include "zelta7/channels/analog_output_types.h"

#include "zelta7/unit.h"

std::vector<tagged_enum_row> break_value_definition::build()
{
    return {
        {save, "save", tr_utf8("doutput", "Save")},
        {max, "max", tr_utf8("doutput", "Max")},
        {min, "min", tr_utf8("doutput", "Min")},
    };
}

const std::vector<tagged_enum_row>& break_value_definition::values()
{
    return tagged_enum_traits<break_value_definition>::definitions();
}

std::vector<tagged_enum_row> aout_volt_calibr_definition::build()
{
    const auto r = [](std::uint32_t v, const char* key) {
        // The key doubles as the translation text under the zelta7 context.
        return tagged_enum_row {v, key, tr_utf8("zelta7", key)};
    };
    return {r(v0_10, "v0_10"), r(v2_10, "v2_10"), r(v0_5, "v0_5"), r(v1_5, "v1_5")};
}

const std::vector<tagged_enum_row>& aout_volt_calibr_definition::values()
{
    return tagged_enum_traits<aout_volt_calibr_definition>::definitions();
}

std::vector<tagged_enum_row> aout_out_type_definition::build()
{
    return {
        {curr, "curr", tr_utf8("aoutput", "Curr")},
        {volt, "volt", tr_utf8("aoutput", "Volt")},
    };
}

const std::vector<tagged_enum_row>& aout_out_type_definition::values()
{
    return tagged_enum_traits<aout_out_type_definition>::definitions();
}
