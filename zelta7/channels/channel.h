// The channel base: what every discrete and analog input and output has, whatever its kind.
//
// A channel always sits in a group and the group in one of the four group lists; its
// position there is its identity (DI1.1 to AO40.8), and its kind is the type of its list.
// The kinds add their own fields, keys, checks and device records and call the base
// operations first.
#pragma once

#include "zelta7/channels/net_par.h"
#include "zelta7/channels/panel_settings.h"
#include "zelta7/unit.h"

#include <cstdint>
#include <string>

class channel_group;
class validator;

class channel : public leaf_unit {
public:
    bool enabled = false;
    std::string descr;     // panel form; set through set_descr
    float del_on = 0.0f;   // delays of the limit signals
    float del_off = 0.0f;
    bool arch = false;
    panels_settings psettings;
    ::net_par net_par;

    channel() = default;
    channel(const channel&) = default;
    channel& operator=(const channel&) = default;
    ~channel() override;

    // "%s.%d": the group's name (channel_group::name) and channel_index + 1, for example
    // DI1.1, AI3.8, AO40.8. type is a channel_type_definition value; one the table does not
    // hold raises the enumeration's invalid-value error.
    static std::string name(std::uint32_t group_index, std::uint32_t type,
                            std::uint32_t channel_index);

    // "([daDA][ioIO])(\d+)[.](\d+)", followed by "(_.+)?" when with_suffix is true.
    static std::string name_regex(bool with_suffix);
    // "([daDA][ioIO])(\d+)": the kind letters and the 1-based group number.
    static std::string group_name_regex();

    // The identifier of the position: DI1.1 and so on.
    std::string id_text() const override;
    // The identifier, the program identifier of an enabled channel in brackets, and the
    // caption of the first panel that shows the channel: "DI1.1(PUMP1) - Pump".
    std::string display_name() const override;

    // The group holding the channel; null outside one.
    const channel_group* group() const;
    // The type of the list holding the channel's group (channel_type_definition); err
    // outside a list.
    std::uint32_t type() const;
    // A discrete input or output.
    bool is_discrete() const;

    void set_descr(const std::string& text);

    // The common fields against other. With a store (device verification) the description
    // and the panel settings are left out and only a channel enabled on both sides is
    // compared further; without one it is a plain equality test. skip_arch leaves out the
    // archive flag.
    bool compare(validator* store, const channel& other, bool skip_arch) const;

    // The 4 bytes of the network parameters in a channel record, in the form of the
    // protocol that the channel's module port speaks; nothing when no port carries the
    // channel's group.
    void net_par_to_device(std::uint8_t* bytes) const;
    void net_par_from_device(const std::uint8_t* bytes);

protected:
    // Enabled on a panel whose bus address holds an operator panel of the configuration.
    bool shown_on_operator_panel() const;

    void do_save(s11n::storage& node) const override;
    void do_load(const s11n::storage& node) override;
    // The panel captions and the network addresses; run for enabled channels only.
    void do_validate(validator& store) override;
};

// Leading blanks removed and every run of blanks (0x20 only) cut to one.
std::string collapse_blanks(const std::string& text);
