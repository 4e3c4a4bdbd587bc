/*
 * Prints a group's name: its channel type's key in capitals, then its number counted from 1.
 */
#include "zelta7/channel_group.h"

#include "common/string_case.h"
#include "zelta7/channel_type_definition.h"

#include <boost/format.hpp>

std::string channel_group::name(std::uint32_t group_index, std::uint32_t type)
{
    return (boost::format("%s%d") % to_upper(channel_type::key(type))
               % static_cast<std::int32_t>(group_index + 1u))
        .str();
}
