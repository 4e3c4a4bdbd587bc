/*
 * Derives a group's name, kind and file key from the channel_groups list holding it and from its
 * position there, and validates only its enabled channels. Outside a list type() is err, so
 * item_key() is empty and every is_ test is false.
 */
#include "zelta7/channels/channel_group.h"

#include "common/string_case.h"
#include "zelta7/channels/channel_groups.h"
#include "zelta7/channels/channel_type_definition.h"

#include <boost/format.hpp>

std::string channel_group::name(std::uint32_t group_index, std::uint32_t type)
{
    // The key is upper-cased and the index shown 1-based: group_index 2 of type ai gives "AI3".
    return to_upper(channel_type::key(type)) + std::to_string(static_cast<std::int32_t>(group_index + 1u));
}

std::string channel_group::display_name() const
{
    const std::string group = tr_utf8("channels", "Group");
    // Without a caption no trailing " - " part is added.
    if (caption.empty())
        return (boost::format("%s %s") % group % id_text()).str();
    return (boost::format("%s %s - %s") % group % id_text() % caption).str();
}

std::string channel_group::id_text() const
{
    // index() is the group's position in its parent list, which fixes its number.
    return name(static_cast<std::uint32_t>(index()), type());
}

const channel_groups* channel_group::list() const
{
    return dynamic_cast<const channel_groups*>(parent());
}

std::uint32_t channel_group::type() const
{
    const channel_groups* l = list();
    return l ? l->channel_type() : static_cast<std::uint32_t>(channel_type_definition::err);
}

std::string channel_group::item_key() const
{
    switch (type()) {
    case channel_type_definition::di: return "dinput";
    case channel_type_definition::ai: return "ainput";
    case channel_type_definition::do_: return "doutput";
    case channel_type_definition::ao: return "aoutput";
    // err or any other type gives an empty key.
    default: return std::string();
    }
}

bool channel_group::has_enabled_channels() const
{
    for (std::size_t i = 0, n = item_count(); i < n; ++i)
        if (item(i).enabled)
            return true;
    return false;
}

bool channel_group::is_discrete() const
{
    const std::uint32_t t = type();
    return t == channel_type_definition::di || t == channel_type_definition::do_;
}

bool channel_group::is_analog() const
{
    const std::uint32_t t = type();
    return t == channel_type_definition::ai || t == channel_type_definition::ao;
}

bool channel_group::is_input() const
{
    const std::uint32_t t = type();
    return t == channel_type_definition::di || t == channel_type_definition::ai;
}

bool channel_group::is_output() const
{
    const std::uint32_t t = type();
    return t == channel_type_definition::do_ || t == channel_type_definition::ao;
}

void channel_group::do_validate(validator& store)
{
    if (!has_enabled_channels())
        return;
    // Disabled channels are skipped, so their fields are never checked.
    for (std::size_t i = 0, n = item_count(); i < n; ++i)
        if (item(i).enabled)
            item(i).validate(store);
}
