// An analog input: one of the 320 measuring channels, 40 groups of 8.
//
// It says what the channel measures (a kind: thermocouple, resistance thermometer, current,
// pneumatic signal, voltage, pulses ...), how the sensor is calibrated, the range of the
// measured value, six limits with a hysteresis, two corrections, the converter and filter
// settings, and the pulse parameters of pulse inputs. Pulse and network inputs are analog
// inputs of the same list; a network input takes its value over a module port or a network
// node, which changes what its device record holds and which settings are compared and
// checked.
//
// The input keeps the calibration of every kind, but saves, compares and writes only the
// one its kind uses. Its device record goes out with the whole list (analog_input_groups).
#pragma once

#include "zelta7/channels/analog_checks.h"
#include "zelta7/channels/analog_input_types.h"
#include "zelta7/channels/channel.h"
#include "zelta7/channels/channel_group.h"
#include "zelta7/channels/channel_groups.h"
#include "zelta7/devices/scale.h"

#include <cstdint>
#include <string>

class zelta7;

// The pulse parameters of a pulse input.
struct pulse_par {
    std::uint32_t freq = 1; // the device record keeps 15 bits
    pulse_type type;
    pulse_lim lim;

    void save(s11n::storage& node) const;
    // An absent key keeps its field.
    void load(const s11n::storage& node);
};

class analog_input : public channel {
public:
    static constexpr std::size_t record_size_785 = 24;
    static constexpr std::size_t record_size_801 = 32;

    bool uni = true;
    analog_input_kind type;
    ::scale scale {0.0f, 100.0f};
    analog_limits limits;
    std::int32_t m = 0; // corrections; the device record keeps -99..99
    std::int32_t n = 0;
    bool square = false;
    ::scale oversize {0.0f, 0.0f}; // over-range of m4_20 current inputs; the record keeps tenths up to 1.5
    std::uint32_t adc = 0;         // the record keeps 2 bits
    std::uint32_t filter = 0;      // the record keeps one byte
    bool hyster = false;
    basic_real<float, 5> hyster_value;
    bool edited_hot = true;
    tp_calibr tp_calibr_;
    tr_calibr tr3_calibr;
    tr_calibr tr4_calibr;
    curr_calibr curr_calibr_;
    volt_calibr volt_calibr_;
    tr_calibr tpr2_calibr;
    bool break_ = false;
    basic_real<float, 5> zero_value; // used with processor type 801 only
    pulse_par pulse;

    analog_input() = default;
    analog_input(const analog_input&) = default;
    analog_input& operator=(const analog_input&) = default;
    ~analog_input() override;

    unit* clone() const override;

    // "([aA][iI])(\d+)[.](\d+)".
    static std::string name_regex();

    // Field-by-field against other. With a store (device verification) every difference is
    // an error in it, and a channel disabled on both sides is equal; without one it is a
    // plain equality test for change detection.
    bool compare(validator* store, const analog_input& other) const;

    // The channel takes its value over a network: a qx port in mode 1 (both mode fields) or
    // mode 2, another module's port, or a network node that reads its group.
    bool networked() const;

    // The device records. The 32-byte form adds the zero value.
    static void to_device_24(std::uint8_t* record, const analog_input& ch);
    static void to_device_32(std::uint8_t* record, const analog_input& ch, const zelta7* root);
    static void from_device_24(const std::uint8_t* record, analog_input& ch);
    static void from_device_32(const std::uint8_t* record, analog_input& ch, const zelta7* root);

    // The kind code and the calibration code the record carries, derived from the ports that
    // serve the channel's group.
    std::uint32_t device_kind() const;
    std::uint32_t device_calibration() const;

protected:
    void do_save(s11n::storage& node) const override;
    void do_load(const s11n::storage& node) override;
    // The list writes, reads and verifies all inputs at once.
    void do_write(protocol&) override {}
    void do_read(protocol&) override {}
    void do_verify(validator&, protocol&) override {}
    void do_validate(validator& store) override;
};

// True when any of the six limits is enabled.
bool any_limit_enabled(const analog_limits& limits);
// True when any limit is enabled and editable and, from processor letter 'P' on, not set by
// hand.
bool any_limit_editable(char modpo, const analog_limits& limits);

class analog_input_groups;

// When ch has an even position in its group and the next channel exists, that odd partner
// of the same group in list becomes a copy of source: module type 355 pairs its channels.
void copy_to_pair_partner(const analog_input& ch, analog_input_groups& list,
                          const analog_input& source);

class analog_input_group : public channel_group_impl<analog_input, 8> {
public:
    unit* clone() const override;
};

class analog_input_groups : public channel_groups_impl<analog_input_group> {
public:
    std::string display_name() const override;
    unit* clone() const override;
    tagged_enum<channel_type_definition> type() const override;

    // The address and size of the area for a processor type; size 0 for a processor that
    // has no analog input area.
    static std::uint32_t area_address(std::uint32_t processor_type);
    static std::size_t record_size(std::uint32_t processor_type);

protected:
    void do_write(protocol& p) override;
    void do_read(protocol& p) override;
};
