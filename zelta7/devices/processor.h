// The controller's processor module: the one device that holds the whole configuration.
//
// Besides what every directly reached device has (module_unit), it carries the controller's
// network interfaces (main and reserve controller on the first LAN, the same pair on the
// second LAN of the 801, and two virtual interfaces), the redundancy switch, the time
// synchronisation settings and two switches of the controller's own behaviour.
#pragma once

#include "common/tagged_enum.h"
#include "zelta7/devices/module_unit.h"
#include "zelta7/devices/net_settings.h"

#include <boost/asio/ip/address_v4.hpp>

#include <cstdint>
#include <string>
#include <vector>

// The LAN through which something is reached.
struct ether_lan_type_definition {
    TAGGED_ENUM_NAME(ether_lan_type_definition);
    enum : std::uint32_t { lan1 = 0, lan2 = 1 };
    static std::vector<tagged_enum_row> build();
};

using ether_lan_type = tagged_enum<ether_lan_type_definition>;

class processor : public module_unit {
public:
    // The processor module 785 with the default addresses of a fresh installation.
    processor();
    processor(const processor&) = default;
    processor& operator=(const processor&) = default;
    ~processor() override;

    std::size_t child_count() const override;
    // A processor has no children: std::out_of_range "processor".
    const unit& child(std::size_t i) const override;
    unit& child(std::size_t i) override;
    std::string display_name() const override;
    unit* clone() const override;
    int phase_count(protocol& p) const override;

    // Records each difference as a message about this processor when there is a store. The
    // second LAN and the virtual interfaces count only on an 801; the serial number, the
    // exchange settings and reserve_ser never count.
    bool compare(validator* store, const processor& other) const;

    friend bool operator==(const processor& a, const processor& b) { return a.compare(nullptr, b); }
    friend bool operator!=(const processor& a, const processor& b) { return !(a == b); }

    bool blocks_enabled = true;
    bool power_check = false;
    // A reserve controller is present.
    bool reserve = false;
    net_settings net_master;
    net_settings net_reserv;
    net_settings lan2_net_master;
    net_settings lan2_net_reserv;
    // The virtual interfaces are in use.
    bool has_virt = false;
    net_settings vlan1;
    net_settings vlan2;
    // Time synchronisation by SNTP: the server, the UTC offset in hours and its LAN.
    bool use_sntp = false;
    boost::asio::ip::address_v4 sntp;
    std::int32_t zone = 3;
    ether_lan_type sntp_lan;
    std::uint32_t reserve_ser = 1;

protected:
    void do_save(s11n::storage& node) const override;
    // Every key is optional; an absent one keeps the field.
    void do_load(const s11n::storage& node) override;
    // The whole configuration of the protocol's root (this processor's own root when the
    // protocol carries none), in the device's order: the settings block, then the parts
    // (processor_image.cpp). The write checks the device's identity before anything moves,
    // ends with the program header and leaves program::header empty however it ends; a
    // failed write sends no closing command_d1(0). The read sets the root's loaded flag. The
    // verification reads the device into a fresh root that stands as zelta7::device_copy for
    // its duration, and every part compares itself with its counterpart there.
    void do_write(protocol& p) override;
    void do_read(protocol& p) override;
    void do_verify(validator& report, protocol& p) override;
    // The checks of the network interfaces, the redundancy pair, the time server, the port
    // protocol and the version record. Messages are about the configuration's module list,
    // where the editor shows the processor's settings.
    void do_validate(validator& store) override;
};
