// The module list: every device on the controller's module bus, the processor included.
//
// The configuration root's first child. It owns the modules, keeps the processor module at
// bus address 0, saves and loads the modules, and is the one object that writes the module
// area of the processor image, reads it back, reads the module status from a device and
// verifies the modules against a device copy. Bus addresses: 0 the processor, 1 to 31
// modules on the bus (63 fit in the module records), 41 to 48 the panels.
//
// Device data is outside input: records, counts and positions from a device are bounded
// before use, and an entry that fits nowhere is skipped and noted in the exceptions log.
#pragma once

#include "common/ptr_array.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/devices/module.h"
#include "zelta7/unit_list.h"

#include <boost/range/iterator_range.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class channel_group;
class channels;
class module_list;
class version;

// Operator panel i of the configuration (0 to 7) answers at bus address first_panel_address + i.
constexpr std::uint32_t first_panel_address = 41;

// What the module area's records depend on besides the modules. Device operations take it
// from the configuration that the protocol serves (of); tests and tools may set it directly.
struct module_area_context {
    std::uint32_t processor_type = device_code::processor_785;
    std::uint8_t processor_modpo = 'S';
    // The configuration's module list as it was before a read; a panel module new on the bus
    // resets its panel's version record. Null: every panel module is new.
    const module_list* previous = nullptr;
    // Gives panel slot (0 to 7) the default version of the panel module found on the bus.
    std::function<void(std::uint32_t slot, const version& v)> set_panel_version;

    static module_area_context of(zelta7* root);
};

class module_list : public unit_array<module, 63, unit, ptr_array> {
public:
    using base_type = unit_array<module, 63, unit, ptr_array>;

    // The processor module, type 785, at address 0.
    module_list();
    // Clones every module, then sorts by address.
    module_list(const module_list& other);
    module_list& operator=(const module_list& other) { return assign(other); }
    ~module_list() override;

    std::string display_name() const override;
    unit* clone() const override;

    module_list& assign(const module_list& other);

    // ---- elements ------------------------------------------------------------------------
    bool full() const noexcept { return items_.full(); }

    // Appends a module for the type code (normalised through the catalogue first when asked)
    // at address = its position: a qxc_module for 1073, 1074, 1089 and 1169, a plain module
    // otherwise. A full list refuses with std::out_of_range, unchanged.
    module& make_module(std::uint32_t type, bool normalise);
    void erase(std::size_t i);
    // The first module in slot order at that address; null when none.
    module* find_by_address(std::uint32_t address);
    const module* find_by_address(std::uint32_t address) const;
    // The number of modules of a module kind (module_type_definition value).
    std::uint32_t count_of_kind(std::uint32_t kind) const;
    // Input, output and link modules.
    std::uint32_t count_io_modules() const;
    // Ascending bus address; modules sharing an address keep their order.
    void sort_by_address();
    // Same number of modules, each with its own counterpart in the other list that compares
    // equal; the order does not matter.
    bool equals(const module_list& other) const;

    // ---- queries -------------------------------------------------------------------------
    // Sets use_phys of the disabled channels of every output group a module serves.
    void bind_groups(channels& chans) const;
    // Every group name the modules carry (empty ones included): one per plain module, then
    // 16 per link module and 8 per 1169 module, in list order.
    std::vector<std::string> group_bindings() const;
    // The modification of the first module serving the group of that name and kind (a
    // channel_type_definition value, 0, 1, 4 or 5); 0 when none does.
    std::uint32_t output_module_type(const std::string& group_name, std::uint32_t kind) const;
    // The same for a group of the configuration.
    std::uint32_t output_module_type(const channel_group& group) const;

    // ---- device --------------------------------------------------------------------------
    // Reads the module status from the device. With keep, only modules already in the list
    // take their status; without, a module is made for every reported one that is missing.
    void read_info(protocol& p, bool keep);
    void write_area(protocol& p, const module_area_context& context);
    void read_area(protocol& p, const module_area_context& context);
    // Compares the modules (those of type other than 0) with those of a device copy.
    void verify_against(validator& report, const module_list& device) const;

protected:
    void do_save(s11n::storage& node) const override;
    void do_load(const s11n::storage& node) override;
    void do_write(protocol& p) override;
    void do_read(protocol& p) override;
    void do_verify(validator& report, protocol& p) override;
    void do_validate(validator& store) override;

private:
    // Makes a module for a device entry when the list has room; notes the entry otherwise.
    module* make_device_module(std::uint32_t type, bool normalise, std::uint32_t address);
};

// The display text of a bus address: empty for 0, the number for 1 to 31, "Panel %d" for
// 41 to 49, empty for every other address.
std::string device_address_caption(std::uint32_t address);

// "Errors: " and the errors a module's status reports; empty without errors. A processor
// reports in the high bits of its status word, any other module in the low byte.
std::string module_status_text(std::uint32_t status_modif, std::uint32_t status);

using module_modif_rows = boost::iterator_range<std::vector<module_modif_record>::const_iterator>;

// The modifications a module of a kind may take: 1073, 1074 and 1089 for links, for every
// other kind the catalogue's run of rows of that kind.
module_modif_rows module_modifs_for_type(std::uint32_t kind);
// The rows against which a panel module's caption is looked up: for a 1553 or 1585 from
// letter 'E' on, the catalogue with panel rows of 9, 9 and 4 discrete inputs; otherwise the
// catalogue.
const std::vector<module_modif_record>& module_modif_text(const version& v);
