// The base of the configuration objects that are devices the tool talks to directly: the
// processor and the operator panels.
//
// Each such device has its version record, a serial number, the protocol and serial line
// settings of its own network port, and the exchange settings through which the tool reaches
// it. Before every device write, read and verification the device's identity is checked, so
// that a configuration never goes into a device of another kind, modification or firmware.
#pragma once

#include "comm/exch_params.h"
#include "zelta7/devices/version.h"
#include "zelta7/unit.h"

#include <cstdint>

class module_unit : public unit {
public:
    // The version record of the type code, serial 1, the first protocol, default port
    // settings, and the exchange settings last stored for processors (when the type code is
    // a processor's) or for panels.
    explicit module_unit(std::uint32_t type_code);
    module_unit(const module_unit&) = default;
    module_unit& operator=(const module_unit&) = default;
    ~module_unit() override;

    // The device type code: the modif of the version record.
    std::uint32_t type_code() const { return ver.modif.value(); }

    // The progress phases that a device write or read of this object announces.
    virtual int phase_count(protocol& p) const = 0;

    // Reads the device's version record under the loose check (newer firmware letters than
    // the default record's still fail) and takes it over whole.
    void update_version(protocol& p);

    // Protocol type, version record (first byte, verpo, letter, type code; without a
    // message) and port settings; serial number and exchange settings do not count.
    bool compare_net_params(validator* store, const module_unit& other) const;

    version ver;
    std::uint32_t serial = 1;
    // What the device speaks on its own network port, and that port's line settings.
    protocol_type net_type;
    serial_params net_params;
    // How the tool reaches the device.
    exch_params comm;

protected:
    // "ver", "serial", "net" with "type" and "params", "comm".
    void do_save(s11n::storage& node) const override;
    // "net" is required; everything else keeps its value when absent. Files without a
    // firmware letter load as 'C' for a processor and 'D' for the panels 1553 and 1585.
    void do_load(const s11n::storage& node) override;
    // Identity check (exact) and, for a panel, its entry in the module list; then the
    // phase range. No device memory moves here.
    void do_write(protocol& p) override;
    // update_version, then the phase range.
    void do_read(protocol& p) override;
    // Identity check (exact), then the phase range with six phases more than a write.
    void do_verify(validator& report, protocol& p) override;
};

// The device type code of the module at the bus address in the module list of the
// configuration above u; false when u is in no configuration or there is no such module.
bool find_bus_module_type(const unit& u, std::uint8_t address, std::uint32_t& type_code);
