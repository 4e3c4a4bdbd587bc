// What an analog input measures and how its sensor is calibrated: the kind of input, the
// calibration tables of each kind (thermocouples and resistance thermometers with the range
// each calibration covers), the pulse parameters of pulse inputs, and which kinds a module
// type offers.
#pragma once

#include "common/tagged_enum.h"

#include <cstdint>
#include <vector>

// The kind of an analog input. The device record carries the value in four bits.
struct analog_input_definition {
    TAGGED_ENUM_NAME(analog_input_definition);
    enum : std::uint32_t { tp = 0, tr3 = 1, tr4 = 2, cur = 3, pn = 4, volt = 5, freq = 6, termopr = 7 };
    struct row : tagged_enum_row {
        std::string short_caption; // the key, translated
    };
    static std::vector<row> build();
    static const std::vector<row>& values();
};

// A calibration table row that also carries the measuring range the calibration covers.
struct calibration_row : tagged_enum_row {
    float low;
    float high;
};

struct tp_calibr_definition {
    TAGGED_ENUM_NAME(tp_calibr_definition);
    using row = calibration_row;
    static std::vector<row> build();
    static const std::vector<row>& values();
};

// Resistance thermometers. Pt1000 came last and took the next free value, 15, while the
// table keeps it beside its kin.
struct tr_calibr_definition {
    TAGGED_ENUM_NAME(tr_calibr_definition);
    enum : std::uint32_t {
        Ptd10 = 0, Ptd50 = 1, Ptd100 = 2, P500 = 3, Pt10 = 4, Pt50 = 5, Pt100 = 6, Pt500 = 7,
        Cud10 = 8, Cud50 = 9, Cud100 = 10, Cu10 = 11, Cu50 = 12, Cu100 = 13, H100 = 14,
        Pt1000 = 15
    };
    using row = calibration_row;
    static std::vector<row> build();
    static const std::vector<row>& values();
};

// Current ranges; analog outputs use the same table.
struct curr_calibr_definition {
    TAGGED_ENUM_NAME(curr_calibr_definition);
    enum : std::uint32_t { m4_20 = 0, m0_20 = 1, m1_5 = 2, m0_5 = 3 };
    static std::vector<tagged_enum_row> build();
    static const std::vector<tagged_enum_row>& values();
};

struct volt_calibr_definition {
    TAGGED_ENUM_NAME(volt_calibr_definition);
    enum : std::uint32_t { mv0_100 = 0, v0_1 = 1, v0_10 = 2 };
    static std::vector<tagged_enum_row> build();
    static const std::vector<tagged_enum_row>& values();
};

// Offered by the editor for pneumatic inputs; the input itself stores no such calibration.
struct pn_calibr_definition {
    TAGGED_ENUM_NAME(pn_calibr_definition);
    static std::vector<tagged_enum_row> build();
    static const std::vector<tagged_enum_row>& values();
};

struct pulse_type_definition {
    TAGGED_ENUM_NAME(pulse_type_definition);
    enum : std::uint32_t { contact = 0, volt = 1 };
    static std::vector<tagged_enum_row> build();
    static const std::vector<tagged_enum_row>& values();
};

// The pulse voltage threshold, 1 V to 16 V; values 0 to 18.
struct pulse_lim_definition {
    TAGGED_ENUM_NAME(pulse_lim_definition);
    static std::vector<tagged_enum_row> build();
    static const std::vector<tagged_enum_row>& values();
};

using analog_input_kind = tagged_enum<analog_input_definition>;
using tp_calibr = tagged_enum<tp_calibr_definition>;
using tr_calibr = tagged_enum<tr_calibr_definition>;
using curr_calibr = tagged_enum<curr_calibr_definition>;
using volt_calibr = tagged_enum<volt_calibr_definition>;
using pulse_type = tagged_enum<pulse_type_definition>;
using pulse_lim = tagged_enum<pulse_lim_definition>;

// The kinds a module type offers, in the order the editors list them; 0 is "no module".
// Unknown types offer none.
std::vector<std::uint32_t> analog_input_kinds(std::uint32_t module_type);

// The resistance calibrations a kind may use: Ptd100, Pt100, Pt500 and Pt1000 for termopr,
// the values 0 to 14 for every other kind.
std::vector<std::uint32_t> tr_calibrations_for(std::uint32_t kind);

// A temperature kind (thermocouple or resistance thermometer): its scale starts above
// absolute zero and it senses a sensor break.
bool thermal_kind(std::uint32_t kind);
