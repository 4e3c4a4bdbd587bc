/*
 * Prints channel position names and the regular expressions that match them, with the group part
 * built by channel_group::name.
 */
#include "zelta7/channel.h"

#include "zelta7/channel_group.h"

#include <boost/format.hpp>

std::string channel::name(std::uint32_t group_index, std::uint32_t type,
                          std::uint32_t channel_index)
{
    // Numbers print as signed decimals.
    return (boost::format("%s.%d") % channel_group::name(group_index, type)
               % static_cast<std::int32_t>(channel_index + 1u))
        .str();
}

std::string channel::name_regex(bool with_suffix)
{
    // The group captures come first, so the channel number is the third capture and the optional
    // suffix the fourth.
    std::string re = group_name_regex() + "[.](\\d+)";
    if (with_suffix)
        re += "(_.+)?";
    return re;
}

std::string channel::group_name_regex() { return "([daDA][ioIO])(\\d+)"; }
