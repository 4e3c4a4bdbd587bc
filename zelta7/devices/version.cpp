/*
 * Builds, converts and checks the version record of a directly written device. The constructor
 * picks the default verpo and letter for each type code, and letter_offset gives the shift that
 * pack and read apply in opposite directions around the six identification bytes. check_ver reads
 * a fresh record through read and compares it with this one field by field, throwing at the first
 * mismatch it finds.
 */
#include "zelta7/devices/version.h"

#include "comm/protocol.h"
#include "common/s11n.h"
#include "common/translation.h"
#include "zelta7/devices/device_codes.h"

#include <boost/format.hpp>

namespace {

std::string version_text(int verpo, int index)
{
    // The index is printed with two digits: verpo 1 and index 18 give "1.18".
    return (boost::format("%d.%02d") % verpo % index).str();
}

} // namespace

// ---- errors ---------------------------------------------------------------------------------

version::invalid_mod::invalid_mod()
    : exception(tr_utf8("module", "Invalid module modification"))
{
}

version::invalid_mod::~invalid_mod() noexcept = default;

version::unknown_mod::unknown_mod()
    : exception(tr_utf8("module", "Unknown module modification"))
{
}

version::unknown_mod::~unknown_mod() noexcept = default;

version::module_type_mismatch::module_type_mismatch(std::uint32_t expected, std::uint32_t actual)
    : exception(tr_format("module", "Module type mismatch: expected %s, actual %s",
        module_type(expected).caption(), module_type(actual).caption()))
    , expected(expected)
    , actual(actual)
{
}

version::module_type_mismatch::~module_type_mismatch() noexcept = default;

version::module_modif_mismatch::module_modif_mismatch(std::uint32_t expected, std::uint32_t actual)
    : exception(tr_format("module", "Module type mismatch: expected %s, actual %s",
        module_modif(expected).caption(), module_modif(actual).caption()))
    , expected(expected)
    , actual(actual)
{
}

version::module_modif_mismatch::~module_modif_mismatch() noexcept = default;

version::module_modpo_mismatch::module_modpo_mismatch(int verpo, int expected, int actual)
    : exception(tr_format("module", "Module modpo mismatch: expected %s, actual %s",
        version_text(verpo, expected), version_text(verpo, actual)))
    , expected(expected)
    , actual(actual)
{
}

version::module_modpo_mismatch::~module_modpo_mismatch() noexcept = default;

// ---- the record -----------------------------------------------------------------------------

version::version(module_modif type)
    : first_byte('q')
    , verpo(1)
    , modpo('S')
    , spare(0)
    , modif(type)
{
    switch (type.value()) {
    case device_code::panel_1601:
        verpo = 2;
        modpo = 'P';
        break;
    case device_code::panel_1553:
    case 1585:
        modpo = 'L';
        break;
    default:
        break;
    }
}

std::uint8_t version::letter_offset(std::uint32_t type_code, std::uint8_t verpo)
{
    // Codes other than 1601 and 801 have no offset, and neither has 1601 with a verpo other than 1
    // or 2.
    if (type_code == device_code::panel_1601)
        return verpo == 1 ? 8 : verpo == 2 ? 15 : 0;
    return type_code == device_code::processor_801 ? 17 : 0;
}

std::string version::to_string() const
{
    // The letter's position without any offset: 'S' gives 18, so the default record prints "1.18".
    return version_text(verpo, int(modpo) - 'A');
}

void version::save(s11n::storage& node) const
{
    s11n::storage& ver = node.add_child("ver");
    ver.put("verpo", verpo);
    ver.put("modpo", modpo);
    ver.put("modif", modif.key(), true);
}

void version::load(const s11n::storage& node)
{
    s11n::storage::const_iterator it;
    if (!node.find("ver", false, it))
        return;
    // Works on a copy that is assigned only at the end, which is how a failing get leaves the
    // record unchanged.
    version loaded(*this);
    it->get("verpo", loaded.verpo);
    it->get("modpo", loaded.modpo);
    it->get("modif", loaded.modif);
    *this = loaded;
}

std::vector<std::uint8_t> version::pack() const
{
    // The code comes from modif's catalogue entry. The letter goes out less its offset, so 'P' on
    // a 1601 with verpo 2 is sent as 'P' - 15 = 'A'.
    const std::uint32_t code = modif.find().value;
    return {
        first_byte,
        std::uint8_t(code >> 8),
        verpo,
        std::uint8_t(modpo - letter_offset(code, verpo)),
        spare,
        std::uint8_t(code),
    };
}

void version::read(protocol& p)
{
    const std::vector<std::uint8_t> id = p.read_id();
    if (id.size() != 6)
        THROW_LOGGED(invalid_mod());
    first_byte = id[0];
    verpo = id[2];
    spare = id[4];
    // The type code is rebuilt before modpo because the offset depends on it.
    modif = module_modif((std::uint32_t(id[1]) << 8) | id[5]);
    modpo = std::uint8_t(id[3] + letter_offset(modif.value(), verpo));
}

version version::check_ver(protocol& p, bool exact) const
{
    // A blank record, which read then fills from the device.
    version device(module_modif(0));
    device.read(p);

    // The kind is compared first, so a device of another kind reports that rather than a
    // modification mismatch.
    const std::uint32_t expected_kind = module_kind(modif);
    const std::uint32_t actual_kind = module_kind(device.modif);
    if (expected_kind != actual_kind)
        THROW_LOGGED(module_type_mismatch(expected_kind, actual_kind));
    // The first byte and verpo must match exactly in both the exact and the loose check.
    if (device.first_byte != first_byte || device.verpo != verpo)
        THROW_LOGGED(unknown_mod());
    if (device.modif.value() != modif.value())
        THROW_LOGGED(module_modif_mismatch(modif.value(), device.modif.value()));

    // The loose check compares against the default letter of the configured type, not this
    // record's own letter, so any letter up to that default passes.
    const bool letter_ok = exact ? device.modpo == modpo : device.modpo <= version(modif).modpo;
    if (!letter_ok) {
        // The configured code's offset is applied to both letters: with an 801, verpo 1 and 'S',
        // the expected index reads 18 - 17 = 1.
        const int offset = letter_offset(modif.value(), verpo);
        THROW_LOGGED(module_modpo_mismatch(verpo, int(modpo) - 'A' - offset, int(device.modpo) - 'A' - offset));
    }
    // The device's record is returned without being applied; this record stays unchanged.
    return device;
}
