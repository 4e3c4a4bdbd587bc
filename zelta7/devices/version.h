// The version record of a device the tool writes directly (the processor and the panels):
// which modification the configuration was made for and which firmware it expects.
//
// The record travels in three forms: saved under "ver" in the project file (verpo, modpo
// letter code, modification key), as the six identification bytes of the device (and of
// device image files), and as the "%d.%02d" text shown to the user. Before every device
// write, read and verification the device's record is read and checked against the
// configured one; a device of another kind or modification, or with other or newer
// firmware, stops the operation with one of the errors below.
//
// Six-byte device form: first byte, type code high byte, verpo, modpo less the letter
// offset, spare, type code low byte. The letter offset depends on the type code and verpo:
// 1601 with verpo 1 sends the letter less 8, with verpo 2 less 15; 801 sends it less 17.
#pragma once

#include "common/exception.h"
#include "zelta7/devices/module_catalogue.h"

#include <cstdint>
#include <string>
#include <vector>

namespace s11n {
class storage;
}
class protocol;

class version {
public:
    // The identification reply is not six bytes long.
    class invalid_mod : public exception {
    public:
        invalid_mod();
        invalid_mod(const invalid_mod&) = default;
        ~invalid_mod() noexcept override;
    };

    // Another first byte or software version number.
    class unknown_mod : public exception {
    public:
        unknown_mod();
        unknown_mod(const unknown_mod&) = default;
        ~unknown_mod() noexcept override;
    };

    // Another module kind (module_type_definition values).
    class module_type_mismatch : public exception {
    public:
        module_type_mismatch(std::uint32_t expected, std::uint32_t actual);
        module_type_mismatch(const module_type_mismatch&) = default;
        ~module_type_mismatch() noexcept override;
        std::uint32_t expected;
        std::uint32_t actual;
    };

    // Same kind, another modification (device type codes). The text is that of the kind
    // mismatch, with the modifications' captions.
    class module_modif_mismatch : public exception {
    public:
        module_modif_mismatch(std::uint32_t expected, std::uint32_t actual);
        module_modif_mismatch(const module_modif_mismatch&) = default;
        ~module_modif_mismatch() noexcept override;
        std::uint32_t expected;
        std::uint32_t actual;
    };

    // Another (or, in the loose check, a newer) firmware letter. The indices are the
    // letters' positions less the letter offset of the configured record, shown with the
    // configured verpo.
    class module_modpo_mismatch : public exception {
    public:
        module_modpo_mismatch(int verpo, int expected, int actual);
        module_modpo_mismatch(const module_modpo_mismatch&) = default;
        ~module_modpo_mismatch() noexcept override;
        int expected;
        int actual;
    };

    // The default record of a type code: 'q', verpo 2 and 'P' for 1601; 'q', 1 and 'L' for
    // 1553 and 1585; 'q', 1 and 'S' for every other code. Its letter is also the newest one
    // the program accepts from such a device in the loose check.
    explicit version(module_modif type = module_modif());

    // "%d.%02d" of verpo and the letter's position (modpo - 'A'), without any offset.
    std::string to_string() const;

    // Appends "ver" with "verpo", "modpo" (the letter's code) and "modif" (the key).
    void save(s11n::storage& node) const;
    // Without "ver" nothing changes; an absent value keeps its field, so an owner can
    // preset defaults. A failure (a value that is not a number, an unknown key) changes
    // nothing.
    void load(const s11n::storage& node);

    // The six-byte device form.
    std::vector<std::uint8_t> pack() const;
    // Fills the record from the device's identification reply (invalid_mod unless it is
    // six bytes long). A type code missing from the catalogue reads as 0.
    void read(protocol& p);
    // Reads the device's record and checks it against this one: kind, then first byte and
    // verpo, then modification, then the letter (exact: equal; otherwise not newer than the
    // default record's letter of this type). Returns the device's record; the caller
    // decides whether to keep it.
    version check_ver(protocol& p, bool exact) const;

    // What the device form subtracts from the letter.
    static std::uint8_t letter_offset(std::uint32_t type_code, std::uint8_t verpo);

    std::uint8_t first_byte;
    std::uint8_t verpo;
    std::uint8_t modpo;
    // Carried between the device form and the record; neither saved nor compared.
    std::uint8_t spare;
    module_modif modif;
};
