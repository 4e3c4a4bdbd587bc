/*
 * Implements the base of the processor and panel objects. The constructor chooses which stored
 * exchange settings to load by whether the type code belongs to a processor. Saving and loading
 * map the version record, serial, network port and exchange settings onto the storage tree. Each
 * device write, read and verification first checks the device's version record through check_ver,
 * then passes phase_count to the protocol's hook. A write to a live device also compares a panel
 * against its entry in the configuration's module list, found by bus address through
 * find_bus_module_type.
 */
#include "zelta7/devices/module_unit.h"

#include "comm/datfile.h"
#include "comm/process_hook.h"
#include "comm/protocol.h"
#include "common/s11n.h"
#include "common/validator.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/devices/module.h"
#include "zelta7/devices/module_catalogue.h"
#include "zelta7/devices/module_config.h"
#include "zelta7/devices/modules.h"

#include <exception>

namespace {

// True when the catalogue kind of the record's modif is processor; the constructor and do_load use
// it to pick processor defaults.
bool is_processor(const version& v)
{
    return module_kind(v.modif) == module_type_definition::processor;
}

// Passes the count to the protocol's process hook when one is attached; with no hook the count is
// dropped and nothing else happens.
void announce_phases(protocol& p, int count)
{
    if (process_hook* hook = p.hook)
        hook->set_phase_range(count);
}

} // namespace

// On every false return type_code is left untouched, so callers initialise it; the first module at
// that address in the configuration's list is the one taken.
bool find_bus_module_type(const unit& u, std::uint8_t address, std::uint32_t& type_code)
{
    const module_list* modules = config_modules(u.root());
    if (modules == nullptr)
        return false;
    const module* found = modules->find_by_address(address);
    if (found == nullptr)
        return false;
    type_code = found->modif.value();
    return true;
}

// ver is built from the normalised modif before the body runs, so is_processor already sees the
// right kind when the stored settings are chosen.
module_unit::module_unit(std::uint32_t type_code)
    : ver(module_modif(type_code))
{
    // The last used connection is a convenience: settings that cannot be read (the reason is
    // in the exceptions log) must not keep a processor or panel from being made.
    try {
        comm.load_settings(is_processor(ver));
    } catch (const std::exception&) {
        // Any half-loaded state is replaced by default-constructed exchange settings.
        comm = exch_params();
    }
}

module_unit::~module_unit() = default;

void module_unit::update_version(protocol& p)
{
    // false selects the loose check; the returned record replaces ver whole, modif included.
    ver = ver.check_ver(p, false);
}

bool module_unit::compare_net_params(validator* store, const module_unit& other) const
{
    // The scope ties each failed check recorded in store to this object.
    const validator::scope s(store, this);
    const bool type_ok = s.check(net_type == other.net_type, tr_utf8("module_unit", "Net type"));
    // The version parts bypass the validator, so a version mismatch makes the result false but
    // records no message.
    const bool version_ok = ver.first_byte == other.ver.first_byte && ver.verpo == other.ver.verpo
        && ver.modpo == other.ver.modpo && ver.modif.value() == other.ver.modif.value();
    const bool params_ok = s.check(net_params == other.net_params, tr_utf8("net_params", "Net params"));
    // All three checks run before they are combined, so a failing port check is still recorded
    // after a failed type check.
    return type_ok && version_ok && params_ok;
}

void module_unit::do_save(s11n::storage& node) const
{
    ver.save(node);
    node.put("serial", serial);
    s11n::storage& net = node.add_child("net");
    net_type.put(net, "type");
    net_params.save(net.add_child("params"));
    comm.save(node.add_child("comm"));
}

void module_unit::do_load(const s11n::storage& node)
{
    // What a file without a firmware letter was made for.
    if (is_processor(ver))
        ver.modpo = 'C';
    else if (type_code() == device_code::panel_1553 || type_code() == device_code::panel_1585)
        ver.modpo = 'D';
    // The defaults above are set before ver.load so that a stored letter overrides them; only a
    // file without one keeps 'C' or 'D'.
    ver.load(node);

    node.get("serial", serial);

    s11n::storage::const_iterator net;
    // The true argument makes "net" required, unlike "params" and "comm", which are looked up with
    // false and skipped when absent.
    node.find("net", true, net);
    net->get("type", net_type);
    s11n::storage::const_iterator params;
    if (net->find("params", false, params))
        net_params.load(*params);

    s11n::storage::const_iterator exchange;
    if (node.find("comm", false, exchange))
        comm.load(*exchange);
}

void module_unit::do_write(protocol& p)
{
    // The exact check returns the device's own record, whose modif is compared with the module
    // list entry below.
    const version device = ver.check_ver(p, true);

    // A datfile protocol skips the panel comparison below; every other protocol takes it.
    const bool to_file = dynamic_cast<comm::datfile*>(&p) != nullptr;
    // A negative index skips the comparison; panel i is looked up at first_panel_address + i, so
    // index 2 gives bus address 43.
    const int position = index();
    if (!to_file && module_kind(ver.modif) == module_type_definition::panel && position >= 0) {
        // Throws only when the list has an entry at that address with a different type code; no
        // entry, or no module list, lets the write go on.
        std::uint32_t listed = 0;
        if (find_bus_module_type(*this, std::uint8_t(position + first_panel_address), listed)
            && listed != device.modif.value())
            THROW_LOGGED(version::module_modif_mismatch(listed, device.modif.value()));
    }

    announce_phases(p, phase_count(p));
}

void module_unit::do_read(protocol& p)
{
    update_version(p);
    announce_phases(p, phase_count(p));
}

void module_unit::do_verify(validator&, protocol& p)
{
    ver.check_ver(p, true);
    // Verification announces six phases more than phase_count reports for a write or read.
    announce_phases(p, phase_count(p) + 6);
}
