// One device on the controller's module bus: an I/O module, a link module or a panel slot.
//
// A module is known by its bus address and its modification (device type code). It names
// the channel groups its channels belong to, one name per channel type, of which only the
// one of the modification's channel type is live; that is how channels, the module list and
// the device image learn which module serves which group. The communication modules are
// qxc_module objects with port settings besides.
//
// The module list owns the modules and does their device work: a module itself transfers no
// records and validates nothing.
#pragma once

#include "common/exception.h"
#include "zelta7/devices/module_catalogue.h"
#include "zelta7/unit.h"

#include <boost/operators.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class module : public leaf_unit, boost::equality_comparable<module> {
public:
    // Configuration bytes that cannot be applied (there are none).
    class invalid_config : public exception {
    public:
        invalid_config();
        invalid_config(const invalid_config&) = default;
        ~invalid_config() noexcept override;
    };

    // Group names by channel type: di, ai, pi, ni, do, ao.
    using group_names = std::array<std::string, 6>;

    module() = default;
    module(const module&) = default;
    module& operator=(const module&) = default;
    ~module() override;

    // "Module %d" with the position in the list, counted from 1.
    std::string display_name() const override;
    unit* clone() const override;

    // The bytes that tell the device how the module is set up; none for a plain module.
    virtual std::vector<std::uint8_t> get_config() const;
    // Applies configuration bytes read from a device. Empty bytes: invalid_config, and the
    // module stays as it was.
    virtual void set_config(const std::vector<std::uint8_t>& config);
    // Compares this module with the same module as a device holds it, recording one message
    // per differing aspect when a store is given. True when all agree.
    virtual bool compare(validator* store, const module& other) const;

    // The group name of a channel type (channel_type_definition value); the empty text for
    // err and anything past it.
    const std::string& group(std::uint32_t type) const;
    // Sets the name of the modification's own channel type; any other type's name becomes
    // empty, and err changes nothing.
    void set_group(std::uint32_t type, const std::string& name);
    const group_names& groups() const noexcept { return groups_; }

    // The display text of the module's bus address.
    static std::string address_caption(const module& m);

    friend bool operator==(const module& a, const module& b) { return a.compare(nullptr, b); }

    std::uint32_t address = 0;
    module_modif modif;
    // What the device reported when the module status was last read.
    module_modif status_modif;
    std::uint32_t status = 0;

protected:
    // "address" and "modif", the part every module writes.
    void save_identity(s11n::storage& node) const;

    void do_save(s11n::storage& node) const override;
    void do_load(const s11n::storage& node) override;
    void do_write(protocol& p) override;
    void do_read(protocol& p) override;
    void do_verify(validator& report, protocol& p) override;
    void do_validate(validator& store) override;

private:
    group_names groups_;
};
