// Discrete outputs: two-state outputs of the controller, 40 groups of 10, and the list that
// writes, reads and verifies their 400 device records as one memory area.
//
// An output has a type (signal, control, block, start, PWM, RIM) and, by type, a formula and
// an off formula, hand operation with an initial value, a memory cell, pulse parameters or
// break settings. The device record has two layouts, chosen by the processor's software
// modification letter: below 'C' the old one.
#pragma once

#include "common/tagged_enum.h"
#include "zelta7/channels/channel.h"
#include "zelta7/channels/channel_group.h"
#include "zelta7/channels/channel_groups.h"
#include "zelta7/channels/dout_formula.h"
#include "zelta7/cnumber.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class program;
class protocol;
class zelta7;

struct out_type_definition {
    TAGGED_ENUM_NAME(out_type_definition);
    enum : std::uint32_t { signal = 0, control = 1, block = 2, start = 3, pwm = 4, rim = 5 };
    static std::vector<tagged_enum_row> build();
};

struct out_break_type_definition {
    TAGGED_ENUM_NAME(out_break_type_definition);
    enum : std::uint32_t { light = 0, sound = 1 };
    static std::vector<tagged_enum_row> build();
};

// Unlike the other tables, the break types' captions follow the language loaded at the time:
// every use of the table translates them anew (in place, so rows handed out stay valid).
template <>
struct tagged_enum_traits<out_break_type_definition> {
    using row = tagged_enum_row;
    using table = std::vector<row>;
    static const table& definitions();
    [[noreturn]] static void handle_invalid();
};

struct break_state_definition {
    TAGGED_ENUM_NAME(break_state_definition);
    enum : std::uint32_t { save = 0, on = 1, off = 2 };
    static std::vector<tagged_enum_row> build();
};

class discrete_output : public channel {
public:
    static constexpr std::size_t record_size = 12;

    // The output's type; the channel type of its list stays reachable as channel::type().
    tagged_enum<out_type_definition> type;
    bool inv = false;
    std::uint32_t pvmin = 0;   // PWM; the record keeps 8 bits
    std::uint32_t pvmax = 100; // PWM; the record keeps 8 bits
    std::uint32_t freq = 720;  // PWM; the record keeps 16 bits
    dout_formula fml;
    bool is_dsc_reg = false;   // trigger mode, with the off formula
    bool off_priority = false;
    dout_formula off_fml;
    bool use_phys = false;
    float force_off = 0.0f;
    tagged_enum<out_break_type_definition> break_type;
    bool is_clear_confirm = true;
    cnumber break_chan;
    bool is_continues_break = false;
    float break_up_len = 0.5f;
    float break_down_len = 0.5f;
    bool has_init_value = false;
    bool init_value = false;
    bool is_hand = false;
    tagged_enum<break_state_definition> break_state;
    bool is_mem = false;
    std::uint32_t mem_cell = 0;
    cnumber mem_reset {80, 0}; // DO1.1

    // "([dD][oO])(\d+)[.](\d+)".
    static std::string name_regex();

    unit* clone() const override;

    // The 12-byte record in the layout of the modification letter; the buffer comes
    // zero-filled and only the named bits and bytes are set.
    void to_device(std::uint8_t* record, char letter) const;
    // The fields the record holds; everything else stays.
    void from_device(const std::uint8_t* record, char letter);

    // One error per differing field into store (null: compare only).
    bool compare(validator* store, const discrete_output& other) const;

    // The argument checks of one of the output's formulas (off: the off formula), all as
    // warnings about out: each argument's channel, and the limit it names enabled and, on an
    // old processor, no LT or HT.
    static void check_formula(bool off, const zelta7* root, const discrete_output& out,
                              const dout_formula& formula, validator& store, bool old_version);

protected:
    void do_save(s11n::storage& node) const override;
    void do_load(const s11n::storage& node) override;
    void do_write(protocol&) override {}
    void do_read(protocol&) override {}
    void do_verify(validator&, protocol&) override {}
    void do_validate(validator& store) override;

private:
    // The rules of an output whose group a network node holds.
    void check_network_node(validator& store) const;
};

// A PHY_DSC block of a subprogram of prog takes ref as its first argument: the program itself
// drives the output's physical contact. False without a program.
bool driven_by_phy_dsc(const program* prog, const cnumber& ref);

class discrete_output_group : public channel_group_impl<discrete_output, 10> {
public:
    unit* clone() const override;
};

class discrete_output_groups : public channel_groups_impl<discrete_output_group> {
public:
    static constexpr std::size_t channel_total = 400;
    static constexpr std::size_t area_size = channel_total * discrete_output::record_size;

    // The area's device address for a processor type code.
    static std::uint32_t address(std::uint32_t processor_type);

    std::string display_name() const override;
    unit* clone() const override;
    tagged_enum<channel_type_definition> type() const override;

    // The whole area, area_size bytes, zero-filled first.
    std::vector<std::uint8_t> to_device(char letter) const;
    void from_device(const std::vector<std::uint8_t>& area, char letter);

protected:
    void do_write(protocol& p) override;
    void do_read(protocol& p) override;
};
