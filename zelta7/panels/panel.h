// One operator panel of the installation: its own settings, trends, statistics, screens and
// users, and its device part (version record, exchange settings, serial number). Panel i of
// the panel list answers at bus address 41 + i.
#pragma once

#include "common/tagged_enum.h"
#include "zelta7/devices/module_unit.h"
#include "zelta7/devices/net_settings.h"
#include "zelta7/panels/panel_screens.h"
#include "zelta7/panels/rig_list.h"
#include "zelta7/panels/statistica.h"
#include "zelta7/panels/trend.h"

#include <boost/asio/ip/address_v4.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct button_mode_definition {
    TAGGED_ENUM_NAME(button_mode_definition);
    enum : std::uint32_t { dscreen = 0, custom = 1 };
    static std::vector<tagged_enum_row> build();
};
struct big_schema_definition {
    TAGGED_ENUM_NAME(big_schema_definition);
    enum : std::uint32_t { modern = 0, classic = 1 };
    static std::vector<tagged_enum_row> build();
};
struct connection_type_definition {
    TAGGED_ENUM_NAME(connection_type_definition);
    enum : std::uint32_t { direct = 0, z650 = 1 };
    static std::vector<tagged_enum_row> build();
};

// A text the panel shows on a button. Every way a button text enters a panel (the panel page,
// the device-image readers) goes through assign, so the panel never holds a character it
// cannot draw and what is saved is what the panel shows.
struct panel_text_field {
    static void assign(std::string& field, const std::string& text);
};

// One custom function button (A, B, V).
struct panel_button {
    bool enabled = false;
    tagged_enum<button_mode_definition> mode { button_mode_definition::custom };
    bool tumbler = false;
    // Set through panel_text_field::assign.
    std::string text;
};

struct panel_config {
    std::uint8_t addr = 1;
    bool stat_calc = false;
    bool trends_thick = false;
    bool reg_setup = false;
    bool tr_real_eu = true;
    std::uint32_t light_level = 15;
    std::uint32_t light_delay = 0;
    // Index into -12:00 .. +12:00 in steps of 10 minutes; 72 is 00:00.
    std::uint32_t shift_start = 72;
    // 0: 6 hours, 1: 8 hours, 2: 12 hours.
    std::uint32_t shift_len = 1;
    ::net_settings net_settings;
    std::array<panel_button, 3> buttons;
    tagged_enum<connection_type_definition> con_type;
    boost::asio::ip::address_v4 con_650ip;

    panel_config();
};

// Line breaks of a button caption: one disappears, k give k - 1 separators.
std::string flatten_button_text(const std::string& text, const std::string& separator);

// 8 or 16: the length of a device password of that version record.
std::uint32_t device_password_length(const version& v);

class panel : public module_unit {
public:
    panel();
    panel(const panel& other);
    // Member-wise; the screens through a copy.
    panel& operator=(const panel& other);
    ~panel() override;

    std::size_t child_count() const override { return 3; }
    // 0 trends, 1 statistics, 2 screens; other: std::out_of_range "panel".
    const unit& child(std::size_t i) const override;
    unit& child(std::size_t i) override;
    std::string display_name() const override;
    unit* clone() const override;
    // The channel groups of the four kinds, the mnemonic schemes, and 8.
    int phase_count(protocol& p) const override;

    // First byte, verpo, modpo (bits 0-7, 8-15, 16-23) and the device type code.
    void set_version(std::uint32_t bytes, std::uint32_t modif);
    void set_version(const version& v);

    // The device type of the module-list entry at this panel's bus address.
    bool is_device_type_1585() const;
    bool is_device_type_1601() const;

    // An area's address in this panel's image, from its base-layout address.
    std::uint32_t image_address(std::uint32_t base) const;

    bool compare(validator* report, const panel& other) const;
    // The settings-record part of compare (also the header verification).
    bool compare_config(validator* report, const panel& other) const;

    tagged_enum<flash_size_definition> read_flash_size(protocol& p) const;

    panel_config config;
    trend_list trends;
    statistica stat;
    panel_screens screens;
    // The panel users: "rigs" in the file, compared and validated from software version 71,
    // written and read after the screens. Not a tree child; the panel is its owner.
    rig_list rigs;
    tagged_enum<flash_size_definition> flash_size;
    tagged_enum<big_schema_definition> big_schema;

protected:
    void do_save(s11n::storage& node) const override;
    void do_load(const s11n::storage& node) override;
    void do_write(protocol& p) override;
    void do_read(protocol& p) override;
    void do_verify(validator& report, protocol& p) override;
    void do_validate(validator& store) override;

private:
    void link_parts();
};
