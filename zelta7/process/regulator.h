// A regulator: one closed-loop controller of the processor. It reads a controlled channel,
// takes its task from a task channel, a list of task sources or its cascade partner, and
// drives an output (an opening or closing valve), or a pair of discrete outputs with limit
// switches, position and stop channels (a differential valve). It also carries how the
// operator panels show it.
//
// Regulators pair by index, (0, 1), (2, 3) ...: the even one of a pair with its casc flag
// set makes the odd one, when it exists, its cascade slave.
#pragma once

#include "common/tagged_enum.h"
#include "zelta7/cnumber.h"
#include "zelta7/panels/trend_period.h"
#include "zelta7/process/task_comp.h"
#include "zelta7/unit.h"

#include <boost/operators.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class channels;
class validator;

struct regulator_type_definition {
    TAGGED_ENUM_NAME(regulator_type_definition);
    enum : std::uint32_t { pi = 0, pid = 1 };
    static std::vector<tagged_enum_row> build();
};
using regulator_type = tagged_enum<regulator_type_definition>;

// Open comes first, so a value the table lacks becomes open.
struct regulator_valve_definition {
    TAGGED_ENUM_NAME(regulator_valve_definition);
    enum : std::uint32_t { diff = 0, open = 1, close = 2 };
    static std::vector<tagged_enum_row> build();
};
using regulator_valve = tagged_enum<regulator_valve_definition>;

struct regulator_signal_definition {
    TAGGED_ENUM_NAME(regulator_signal_definition);
    enum : std::uint32_t { direct = 0, reverse = 1 };
    static std::vector<tagged_enum_row> build();
};
using regulator_signal = tagged_enum<regulator_signal_definition>;

struct regulator_alg_definition {
    TAGGED_ENUM_NAME(regulator_alg_definition);
    enum : std::uint32_t { none = 0, sa1 = 1, sa2 = 2, sa3 = 3 };
    static std::vector<tagged_enum_row> build();
};
using regulator_alg = tagged_enum<regulator_alg_definition>;

struct regulator_precision_definition {
    TAGGED_ENUM_NAME(regulator_precision_definition);
    enum : std::uint32_t { max = 0, prec_001 = 1, prec_01 = 2, prec_1 = 3, prec10 = 4, prec100 = 5 };
    static std::vector<tagged_enum_row> build();
};
using regulator_precision = tagged_enum<regulator_precision_definition>;

struct regulator_valve_view_definition {
    TAGGED_ENUM_NAME(regulator_valve_view_definition);
    enum : std::uint32_t { open_percent = 0, close_percent = 1 };
    static std::vector<tagged_enum_row> build();
};
using regulator_valve_view = tagged_enum<regulator_valve_view_definition>;

struct valve_control_type_definition {
    TAGGED_ENUM_NAME(valve_control_type_definition);
    enum : std::uint32_t { auto_ = 0, hand = 1, hand_off = 2 };
    static std::vector<tagged_enum_row> build();
};
using valve_control_type = tagged_enum<valve_control_type_definition>;

// One of the two selectable coefficient sets; Td counts for PID regulators only.
struct coeff_group {
    float Ko = 1.0f;
    float Kp = 1.0f;
    float Ti = 10.0f;
    float Td = 0.0f;
};

// The coefficients of the special algorithm.
struct alg_coeff_group {
    float D1 = 0.0f;
    float D2 = 0.0f;
    float Ko = 1.0f;
    float Kp = 1.0f;
    float Ti = 10.0f;
};

// How the panels show the regulator.
struct regulator_panel_settings {
    std::array<bool, 8> panel_enabled {};
    trend_period trend_dsc;
    regulator_precision prec;
    bool is_restr_task = false;
    float min_task = 0.0f;
    float max_task = 0.0f;
    task_comp_list task_chans;
    regulator_valve_view valve_view;
};

class regulator : public leaf_unit, boost::equality_comparable<regulator> {
public:
    regulator();
    regulator(const regulator& other);
    regulator& operator=(const regulator& other);
    ~regulator() override;

    // "REG%d" with index + 1; an object outside a list (index -1)
    // is number 0. Numbers print as signed decimals.
    static std::string format_id(std::uint32_t index);
    // "([Rr][Ee][Gg])(\d+)", followed by "(_.+)?" when with_suffix is true
    // (an identifier with a tail).
    static std::string id_pattern(bool with_suffix);
    // "Regulator" (translated) followed by " %d" with index + 1.
    static std::string default_caption(std::uint32_t index);
    std::string caption_or_default() const;

    std::string display_name() const override;
    std::string id_text() const override;
    unit* clone() const override;

    // Store the text as a panel shows it.
    void set_caption(const std::string& text);
    void set_descr(const std::string& text);

    // In a list, at an even index, with a regulator after it.
    bool can_be_cascade_master() const;
    // In a list, at an index above 0, after a regulator that can be a master and has casc.
    bool is_cascade_slave() const;
    // The output is a pwm discrete output of those channels.
    bool has_pwm_output(const channels& chans) const;
    // A task list item is valid, or it is a cascade master with casc, or task_chan is valid.
    bool has_task_source() const;

    // Field by field, each difference a message about this regulator in the store (null:
    // plain equality). With a store the device-only rules hold: a disabled regulator, and
    // every regulator in the debug mode, is compared by its enabled flag alone, a cascade
    // slave leaves out what its master decides, and the signal, which the device does not
    // hold, is left out.
    bool compare(validator* store, const regulator& other) const;
    friend bool operator==(const regulator& a, const regulator& b) { return a.compare(nullptr, b); }

    std::string caption;
    std::string descr;
    bool enabled = false;
    bool casc = false; // cascade with the next regulator
    float Umin = 0.0f;
    float Umax = 100.0f;
    regulator_valve valve {regulator_valve_definition::open};
    ::valve_control_type valve_control_type;
    regulator_signal signal;
    cnumber chan;
    cnumber output;
    cnumber task_chan;
    bool restr_auto = false;
    std::array<coeff_group, 2> cgroup {};
    std::uint32_t cgroup_idx = 0;
    std::uint8_t Tf = 0;
    regulator_type type;
    regulator_alg alg;
    alg_coeff_group alg_coeff;
    regulator_panel_settings panel;
    // A write without cold restart sends the task source, and the coefficients; else the
    // device keeps its own.
    bool load_hot_task = true;
    bool load_hot_coef = true;
    std::uint32_t cycle_stage = 0; // 1-based stage number, 0 none
    cnumber out_plus;
    cnumber out_min;
    cnumber lim_up;
    cnumber lim_down;
    float Fon = 3600.0f;
    std::uint32_t PVmin = 0;
    std::uint32_t PVmax = 100;
    cnumber pos_chan;
    cnumber stop_chan;
    float stopt = 0.1f;
    float Tx = 1.0f;
    bool is_restore_auto = false;
    bool is_save_task = false;
    bool has_ramp = false;
    float ramp = 0.0001f;
    float dead_space = 0.0f;

protected:
    void do_save(s11n::storage& node) const override;
    // Every key optional; names exact, enumeration keys in any case.
    void do_load(const s11n::storage& node) override;
    void do_write(protocol& p) override;
    void do_read(protocol& p) override;
    void do_verify(validator& report, protocol& p) override;
    // The regulator's own checks, then the fields its device record would wrap.
    void do_validate(validator& store) override;
};
