/*
 * Maps channel groups to their two-byte entries in the 320-byte group link table and back. Writers
 * turn each group name a module holds into its entry through entry_of and store the module's bus
 * address and the group's position there. Readers scan one 40-entry section and turn the index of
 * each entry that holds the module's address back into a name with linked_group_name.
 */
#include "zelta7/devices/group_link_table.h"

#include "common/exception.h"
#include "zelta7/channels/channel_group.h"
#include "zelta7/channels/channel_groups.h"
#include "zelta7/channels/channel_type_definition.h"
#include "zelta7/cnumber.h"
#include "zelta7/devices/module.h"
#include "zelta7/devices/qxc_module.h"

#include <stdexcept>

namespace {

using ct = channel_type_definition;

// The kind of group list that serves a channel type; err for err and unknown types.
std::uint32_t list_kind(std::uint32_t channel_type)
{
    // Pulse and network inputs share the analog-input list, so (pi, 2) and (ai, 2) reach the same
    // entry; any other type becomes err, which callers treat as having no section.
    switch (channel_type) {
    case ct::di: return ct::di;
    case ct::ai:
    case ct::pi:
    case ct::ni: return ct::ai;
    case ct::do_: return ct::do_;
    case ct::ao: return ct::ao;
    default: return ct::err;
    }
}

// The entry of the group that a name designates; null when it designates no whole group.
std::uint8_t* entry_of(const std::string& name, group_link_table& table)
{
    // Empty names, unparsable names and names that are not whole groups give null, so link writes
    // nothing for them.
    if (name.empty())
        return nullptr;
    cnumber ref;
    try {
        ref = cnumber::parse(name);
    } catch (const std::out_of_range&) {
        return nullptr; // a number beyond 32 bits names no group
    }
    if (!ref.is_group())
        return nullptr;
    // Each entry takes two bytes: entry 2 of the discrete-input section (DI3 in the header's
    // example) lies at bytes 4 and 5.
    return table.data() + group_link_section(cnumber::channel_kind(ref.group))
        + 2 * ref.group_index();
}

void link(const std::string& name, std::uint32_t address, std::uint32_t position,
          group_link_table& table)
{
    if (std::uint8_t* entry = entry_of(name, table)) {
        // Only the low byte of each value is kept; write_rvm_links passes at most 56 and
        // write_name_links at most 240, and both fit.
        entry[0] = static_cast<std::uint8_t>(address);
        entry[1] = static_cast<std::uint8_t>(position);
    }
}

} // namespace

std::size_t group_link_section(std::uint32_t channel_type)
{
    switch (list_kind(channel_type)) {
    case ct::di: return 0;
    case ct::ai: return 80;
    case ct::do_: return 160;
    case ct::ao: return 240;
    default: THROW_LOGGED(std::out_of_range("group_link_section"));
    }
}

std::uint8_t* zelta7_impl::get_group_link(const channel_group& group, group_link_table& table)
{
    // The type comes from the list that owns the group; a group with no owner, or whose owner is
    // not a channel_groups, gets err and so throws.
    const auto* list = dynamic_cast<const channel_groups*>(group.parent());
    const std::uint32_t type = list != nullptr ? list->channel_type() : std::uint32_t(ct::err);
    if (type != ct::di && type != ct::ai && type != ct::do_ && type != ct::ao)
        THROW_LOGGED(std::runtime_error("unknown channel group type"));
    const int index = group.index();
    if (index < 0 || static_cast<std::size_t>(index) >= group_link_entries)
        THROW_LOGGED(std::out_of_range("get_group_link"));
    return table.data() + group_link_section(type) + 2 * static_cast<std::size_t>(index);
}

std::string linked_group_name(std::uint32_t channel_type, std::size_t index)
{
    const std::uint32_t kind = list_kind(channel_type);
    if (kind == ct::err || index >= group_link_entries)
        return std::string();
    return channel_group::name(static_cast<std::uint32_t>(index), kind);
}

void write_group_links(const module& m, group_link_table& table)
{
    // Walks every type code from di through ao, and each name lands in the section its type
    // selects.
    for (std::uint32_t type = ct::di; type <= ct::ao; ++type)
        link(m.group(type), m.address, 0, table);
}

void write_rvm_links(const qxc_module& m, group_link_table& table)
{
    for (std::uint32_t port = 0; port < 8; ++port)
        link(m.port_name(port), m.address, port * 8, table);
}

void write_name_links(const module& m, const std::string* names, std::size_t count,
                      group_link_table& table)
{
    // The cap of 16 keeps the position j * 16 within one byte.
    for (std::size_t j = 0; j < count && j < 16; ++j)
        link(names[j], m.address, static_cast<std::uint32_t>(j * 16), table);
}

void read_group_links(module& m, std::uint32_t channel_type, const std::uint8_t* section)
{
    // Entries are scanned in rising order, so when several hold the module's address the highest
    // index sets the name; the position byte is ignored.
    for (std::size_t i = 0; i < group_link_entries; ++i)
        if (section[2 * i] == m.address)
            m.set_group(channel_type, linked_group_name(channel_type, i));
}

void read_rvm_links(qxc_module& m, const std::uint8_t* section)
{
    for (std::size_t i = 0; i < group_link_entries; ++i) {
        if (section[2 * i] != m.address)
            continue;
        // Device data: a position past the eight ports names no slot.
        const std::uint32_t port = section[2 * i + 1] / 8u;
        if (port >= 8)
            continue;
        rvm_module& slot = m.at(port >> 1);
        const std::uint32_t g = port & 1u;
        if (slot.type.value() != rvm_module_definition::none && g < slot.group_count())
            slot.names[g] = linked_group_name(ct::ai, i);
    }
}

void read_name_links(std::uint32_t address, std::array<std::string, 16>& names,
                     std::uint32_t channel_type, const std::uint8_t* section)
{
    for (std::size_t i = 0; i < group_link_entries; ++i)
        if (section[2 * i] == address)
            names[section[2 * i + 1] / 16u] = linked_group_name(channel_type, i);
}
