/*
 * Gives the groups' file key and finds the same-type reference list through the environment in
 * use.
 */
#include "zelta7/channels/channel_groups.h"

#include "zelta7/channels/channel_environment.h"

std::string channel_groups::item_key() const { return type().key() + "group"; }

const channel_groups* channel_groups::reference_list() const
{
    return channel_environment::current().reference_groups(channel_type());
}
