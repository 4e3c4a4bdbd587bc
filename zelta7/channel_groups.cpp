/*
 * Builds a groups list's item key: its type's key followed by "group".
 */
#include "zelta7/channel_groups.h"

std::string channel_groups::item_key() const { return type().key() + "group"; }
