// An analog output: one of the 320 current or voltage outputs, 40 groups of 8.
//
// It holds the range of the output value, six limits with a hysteresis, two corrections,
// the formula that computes the value (or the hand mode with an initial value), what the
// output does on a break, and the calibrations and output type of the output module. The
// formula, the hand mode, the initial value and the physical-output flag reach the device as
// program blocks, not in the output's record; the record goes out with the whole list
// (analog_output_groups).
#pragma once

#include "zelta7/channels/analog_checks.h"
#include "zelta7/channels/analog_input_types.h"
#include "zelta7/channels/analog_output_types.h"
#include "zelta7/channels/channel.h"
#include "zelta7/channels/channel_group.h"
#include "zelta7/channels/channel_groups.h"
#include "zelta7/devices/scale.h"
#include "zelta7/formulas/aout_formula.h"

#include <cstdint>
#include <string>

class subprogram;
class zelta7;

class analog_output : public channel {
public:
    static constexpr std::size_t record_size_785 = 24;
    static constexpr std::size_t record_size_801 = 32;

    ::scale scale {0.0f, 100.0f};
    analog_limits limits;
    std::int32_t m = 0; // corrections; the device record keeps -99..99
    std::int32_t n = 0;
    bool hyster = false;
    basic_real<float, 5> hyster_value;
    bool edited_hot = true;
    bool use_phys = false;
    aout_formula formula;
    bool has_init_value = false;
    basic_real<float, 5> init_value;
    bool is_hand = false;
    ::break_value break_value;
    basic_real<float, 5> zero_value; // used with processor type 801 only
    aout_volt_calibr volt_calibr;
    curr_calibr curr_calibr_;
    aout_out_type out_type;

    analog_output() = default;
    analog_output(const analog_output&) = default;
    analog_output& operator=(const analog_output&) = default;
    ~analog_output() override;

    unit* clone() const override;

    // "([aA][oO])(\d+)[.](\d+)".
    static std::string name_regex();

    // Field-by-field against other. With a store (device verification) every difference is
    // an error in it and an output disabled on both sides is equal; without one it is a
    // plain equality test for change detection.
    bool compare(validator* store, const analog_output& other) const;

    // The device records; the root gives the modules and the processor type.
    static void to_device_24(const zelta7* root, const analog_output& out, std::uint8_t* record);
    static void to_device_32(const zelta7* root, const analog_output& out, std::uint8_t* record);
    static void from_device_24(const zelta7* root, analog_output& out, const std::uint8_t* record);
    static void from_device_32(const zelta7* root, analog_output& out, const std::uint8_t* record);

protected:
    void do_save(s11n::storage& node) const override;
    void do_load(const s11n::storage& node) override;
    // The list writes, reads and verifies all outputs at once.
    void do_write(protocol&) override {}
    void do_read(protocol&) override {}
    void do_verify(validator&, protocol&) override {}
    void do_validate(validator& store) override;

public:
    // The rules on the blocks the output's formula compiles into: DELAY, UP_HYSTER and
    // DOWN_HYSTER inputs, every reference, the limits ASK_LIM asks for, and DIFF.
    void check_formula_blocks(validator& store, const subprogram& blocks) const;
};

class analog_output_group : public channel_group_impl<analog_output, 8> {
public:
    unit* clone() const override;
};

class analog_output_groups : public channel_groups_impl<analog_output_group> {
public:
    std::string display_name() const override;
    unit* clone() const override;
    tagged_enum<channel_type_definition> type() const override;

    static std::uint32_t area_address(std::uint32_t processor_type);
    // 0 for a processor that has no analog output area.
    static std::size_t record_size(std::uint32_t processor_type);

protected:
    void do_write(protocol& p) override;
    void do_read(protocol& p) override;
};
