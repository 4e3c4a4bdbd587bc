// The users of an operator panel and their access rights: six users, each with a caption,
// a password, a logon timeout and channel, and one access level per rights area; the list
// is switched on or off as a whole and names an automatic logon user and a logoff channel.
// The panel holds the list as a member (not a tree child) and writes, reads, verifies and
// validates it from software version 71.
#pragma once

#include "common/tagged_enum.h"
#include "zelta7/cnumber.h"
#include "zelta7/unit_list.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

class panel;
class version;

// The access level of one rights area.
struct attribute_type_definition {
    TAGGED_ENUM_NAME(attribute_type_definition);
    enum : std::uint32_t { nine = 0, view = 1, edit = 2, full = 3 };
    static std::vector<tagged_enum_row> build();
};
using access_level = tagged_enum<attribute_type_definition>;

// The choices the users dialog offers per rights area: the same keys and values with texts
// of their own.
struct rig_access_levels_view_edit {
    TAGGED_ENUM_NAME(rig_access_levels_view_edit);
    static std::vector<tagged_enum_row> build();
};
struct rig_access_levels_view_only {
    TAGGED_ENUM_NAME(rig_access_levels_view_only);
    static std::vector<tagged_enum_row> build();
};
struct rig_access_levels_params_hand {
    TAGGED_ENUM_NAME(rig_access_levels_params_hand);
    static std::vector<tagged_enum_row> build();
};
struct rig_access_levels_scale_discr {
    TAGGED_ENUM_NAME(rig_access_levels_scale_discr);
    static std::vector<tagged_enum_row> build();
};
struct rig_access_levels_contour {
    TAGGED_ENUM_NAME(rig_access_levels_contour);
    static std::vector<tagged_enum_row> build();
};
struct rig_access_levels_controlling {
    TAGGED_ENUM_NAME(rig_access_levels_controlling);
    static std::vector<tagged_enum_row> build();
};
struct rig_access_levels_changing {
    TAGGED_ENUM_NAME(rig_access_levels_changing);
    static std::vector<tagged_enum_row> build();
};
struct rig_access_levels_allowed {
    TAGGED_ENUM_NAME(rig_access_levels_allowed);
    static std::vector<tagged_enum_row> build();
};

// The rights areas, numbered as the rights texts and the users dialog number them.
enum rig_area : int {
    rig_area_mnemos = 0,
    rig_area_bars = 1,
    rig_area_trends = 2,
    rig_area_infos = 3,
    rig_area_states = 4,
    rig_area_regs = 5,
    rig_area_cycle = 6,
    rig_area_curr_err = 7,
    rig_area_hoz = 8,
    rig_area_lims = 9,
    rig_area_time = 10,
};

// The choice list of an area; for the state screens it depends on the device type.
const std::vector<tagged_enum_row>& rig_area_choices(int area, bool device_type_1601);

// The 16 characters that pad a packed password: a panel that keeps only eight characters
// shows these in the other positions.
extern const char rig_password_filler[17];

using rig_password = std::array<std::uint8_t, 16>;

class rig : public leaf_unit {
public:
    static constexpr std::size_t caption_width = 20;

    // Disabled, empty caption and logon channel, timeout 0, every level 0, and a password of
    // zero bytes (the list gives its users their default passwords).
    rig();

    // "User %d" with the user's number.
    std::string display_name() const override;
    unit* clone() const override;

    const std::string& caption() const { return caption_; }
    // Keeps the text as the panel shows it.
    void set_caption(const std::string& text);

    // The comparison of verification and of the panel comparison. With owner, the list that
    // holds this user, only what that list's panel layout carries is compared.
    bool compare(validator* report, const rig& other, const unit* owner = nullptr) const;
    friend bool operator==(const rig& a, const rig& b) { return a.compare(nullptr, b); }

    // The level of area at position i (0 for the single areas); null outside the area.
    access_level* level(int area, std::size_t i);
    const access_level* level(int area, std::size_t i) const;

    bool enabled = false;
    rig_password pass {};
    cnumber logon;
    std::uint32_t timeout = 0;
    std::array<access_level, 8> mnemos;
    std::array<access_level, 24> trends;
    std::array<access_level, 24> bars;
    std::array<access_level, 16> infos;
    std::array<access_level, 4> states;
    access_level regs;
    access_level cycle;
    access_level curr_err;
    access_level hoz;
    access_level lims;
    access_level time;

protected:
    void do_save(s11n::storage& node) const override;
    void do_load(const s11n::storage& node) override;
    void do_write(protocol& p) override;
    void do_read(protocol& p) override;
    void do_verify(validator& report, protocol& p) override;
    void do_validate(validator& store) override;

private:
    std::string caption_;
};

// The three record layouts of the users' block.
enum class rig_layout { short_form, with_logon, full };

rig_layout rig_layout_of(const version& v);
std::uint32_t rig_record_size(rig_layout layout);
// The 4-byte header and six records.
std::uint32_t rig_block_size(rig_layout layout);
// True when the panel keeps 4 packed bytes of eight password characters.
bool rig_packed_passwords(const version& v);

// A channel as the users' block counts it, from "DO1.1" (1) on; 0 is no channel.
std::uint16_t rig_channel_code(const cnumber& ref);
cnumber rig_channel_from_code(std::uint16_t code);

class rig_list : public unit_list<rig, unit, std::deque<rig>> {
public:
    static constexpr std::size_t capacity = 6;

    // Six users with their captions and default passwords.
    rig_list();
    rig_list(const rig_list& other);
    // The users, re-linked, and the list settings; the owner stays.
    rig_list& operator=(const rig_list& other);
    ~rig_list() override;

    std::string display_name() const override;
    unit* clone() const override;

    const panel* owner() const { return owner_; }
    void set_owner(const panel* p) { owner_ = p; }

    // The default password of user n (1 to 6): the program setting "default_pass<n>" below
    // the "panel_users" key of the program's settings, else n as one digit in all 16 bytes.
    static std::vector<rig_password> default_passwords();

    // The panel image block. The layout and password form follow v.
    static std::uint32_t block_address(const panel& p);
    std::vector<std::uint8_t> pack(const version& v) const;
    // Decodes a block of rig_block_size bytes into the users the list holds.
    void unpack(const version& v, const std::uint8_t* block);

    bool compare(validator* report, const rig_list& other) const;
    friend bool operator==(const rig_list& a, const rig_list& b) { return a.compare(nullptr, b); }
    friend bool operator!=(const rig_list& a, const rig_list& b) { return !(a == b); }

    // Rights texts.
    static std::string users_with_rights(const panel& p, int area, int index,
                                         std::initializer_list<std::uint32_t> levels);
    static std::string rights_text(std::uint8_t modpo, const panel& p, int area, int index);
    static std::string object_rights_text(const panel& p, int area, int index);
    static std::string channel_rights_text(const std::vector<const panel*>& panels, int area, int index);

    bool enabled = false;
    std::uint32_t auto_logon_user = 0;
    cnumber logoff;

protected:
    void do_save(s11n::storage& node) const override;
    void do_load(const s11n::storage& node) override;
    void do_write(protocol& p) override;
    void do_read(protocol& p) override;
    void do_verify(validator& report, protocol& p) override;
    void do_validate(validator& store) override;

private:
    // The version whose layout the list's panel uses.
    const version& owner_version() const;

    const panel* owner_ = nullptr;
};
