/*
 * Describes one bus module by its address, its modification (device type code) and six
 * channel-group names, one per channel type. Only the name for the modification's own channel type
 * is ever kept. Saving and loading go through s11n, with the names under a "groups" child.
 * compare() records each differing aspect in a validator. The device hooks (write, read, verify,
 * validate) do nothing here, so any device work happens outside this class.
 */
#include "zelta7/devices/module.h"

#include "common/s11n.h"
#include "common/translation.h"
#include "common/validator.h"
#include "zelta7/channels/channel_type_definition.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/devices/modules.h"

#include <QtGlobal>

namespace {

// group() returns a reference, so an out-of-range type needs an empty string that outlives the
// call; a function-local static serves that purpose.
const std::string& no_name()
{
    static const std::string empty;
    return empty;
}

// This count is also the size of group_names. Every index below it is a valid slot of groups_.
constexpr std::uint32_t channel_kinds = 6; // di, ai, pi, ni, do, ao

} // namespace

module::invalid_config::invalid_config()
    : exception(tr_utf8("module", QT_TRANSLATE_NOOP("module", "Invalid module configuration")))
{
}

module::invalid_config::~invalid_config() noexcept = default;

module::~module() = default;

std::string module::display_name() const
{
    // The position is counted from 1: the module at index() 2 shows as "Module 3".
    return tr_format("zelta7", QT_TRANSLATE_NOOP("zelta7", "Module %d"), index() + 1);
}

unit* module::clone() const
{
    return new module(*this);
}

std::vector<std::uint8_t> module::get_config() const
{
    return {};
}

void module::set_config(const std::vector<std::uint8_t>&)
{
}

const std::string& module::group(std::uint32_t type) const
{
    // The err type (6) and anything above it get the shared empty string rather than an
    // out-of-range read.
    return type < channel_kinds ? groups_[type] : no_name();
}

void module::set_group(std::uint32_t type, const std::string& name)
{
    if (type >= channel_kinds)
        return;
    // Only the slot that module_type_group_slot picks for modif takes the name; any other in-range
    // slot is cleared. For a 289 (ai, slot 1), set_group(1, "x") stores "x" and set_group(0, "x")
    // empties slot 0. For "none" the slot is err, so every call stores an empty name.
    groups_[type] = type == module_type_group_slot(modif) ? name : std::string();
}

std::string module::address_caption(const module& m)
{
    return device_address_caption(m.address);
}

bool module::compare(validator* store, const module& other) const
{
    // Panel modules are known to the user by their panel number, not by their bus address.
    const std::string prefix = modif == device_code::panel_1553 || modif == device_code::panel_1585
        ? device_address_caption(address)
        : tr_format("zelta7", "Module %d", address);
    // Every check below is recorded under this prefix and this module.
    const validator::scope s(store, this, prefix);
    bool ok = s.check(address == other.address, tr_utf8("verify", QT_TRANSLATE_NOOP("verify", "Address")));
    // The check comes before "&& ok" so that it still runs after an earlier failure, and every
    // differing aspect gets its own message.
    ok = s.check(modif == other.modif, tr_utf8("verify", QT_TRANSLATE_NOOP("verify", "Modif"))) && ok;
    ok = s.check(groups_ == other.groups_, tr_utf8("verify", QT_TRANSLATE_NOOP("verify", "Group names")))
        && ok;
    return ok;
}

void module::save_identity(s11n::storage& node) const
{
    node.put("address", address);
    modif.put(node, "modif");
}

void module::do_save(s11n::storage& node) const
{
    save_identity(node);
    // One entry per channel kind, keyed by channel_type::key, including the empty names of the
    // other kinds.
    s11n::storage& names = node.add_child("groups");
    for (std::uint32_t type = 0; type < channel_kinds; ++type)
        names.put(channel_type::key(type), groups_[type], false);
}

void module::do_load(const s11n::storage& node)
{
    node.get("address", address);
    // modif must be loaded before the group loop, because set_group filters names by the new
    // modification.
    node.get("modif", modif);
    // A freshly loaded module carries no read status, so the reported modif mirrors the stored one
    // and the status is zeroed.
    status_modif = modif;
    status = 0;
    const s11n::storage& names = node.get_child("groups");
    for (std::uint32_t type = 0; type < channel_kinds; ++type) {
        s11n::storage::const_iterator it;
        // A missing key leaves that slot as it was. A stored name for a type other than the
        // modification's is blanked by set_group.
        if (names.find(channel_type::key(type), false, it))
            set_group(type, it->value());
    }
}

void module::do_write(protocol&)
{
}

void module::do_read(protocol&)
{
}

void module::do_verify(validator&, protocol&)
{
}

void module::do_validate(validator&)
{
}
