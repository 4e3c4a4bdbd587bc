/*
 * Builds the rows of the channel kinds, each with its value, key and translated caption. They are
 * served through the tagged-enum registry, and err is dropped from the list of valid kinds.
 */
#include "zelta7/channels/channel_type_definition.h"

#include "zelta7/unit.h"

std::vector<tagged_enum_row> channel_type_definition::build()
{
    return {
        {di, "di", tr_utf8("channel", "Discrete input")},
        {ai, "ai", tr_utf8("channel", "Analog input")},
        {pi, "pi", tr_utf8("channel", "Pulse input")},
        {ni, "ni", tr_utf8("channel", "Network input")},
        {do_, "do", tr_utf8("channel", "Discrete output")},
        {ao, "ao", tr_utf8("channel", "Current output")},
        {err, "err", tr_utf8("channel", "Error")},
    };
}

const std::vector<tagged_enum_row>& channel_type_definition::values()
{
    return tagged_enum_traits<channel_type_definition>::definitions();
}

const std::vector<tagged_enum_row>& channel_type_definition::valid_values()
{
    // This drops the last row, which build lists as err. The copy is built once, on the first
    // call.
    static const std::vector<tagged_enum_row> rows(values().begin(), values().end() - 1);
    return rows;
}
