/*
 * Builds the tables behind the analog input enums. Each build() returns its rows with translated
 * captions, and each values() returns what tagged_enum_traits keeps for that definition. The free
 * functions at the end say which kinds a module type offers, which resistance calibrations a kind
 * may use, and which kinds are thermal.
 */
#include "zelta7/channels/analog_input_types.h"

#include "common/translation.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/unit.h"

namespace {

// A row whose caption is its key translated.
tagged_enum_row keyed(std::uint32_t value, const char* key) { return {value, key, tr_utf8("zelta7", key)}; }

// A calibration row carries the range the calibration covers, besides its value, key and
// translated caption.
calibration_row ranged(std::uint32_t value, const char* key, float low, float high)
{
    calibration_row r;
    r.value = value;
    r.key = key;
    r.caption = tr_utf8("zelta7", key);
    r.low = low;
    r.high = high;
    return r;
}

} // namespace

std::vector<analog_input_definition::row> analog_input_definition::build()
{
    // Each kind gets two captions: its long name translated, and its key translated as the short
    // caption.
    const auto r = [](std::uint32_t value, const char* key, const char* caption) {
        row x;
        x.value = value;
        x.key = key;
        x.caption = tr_utf8("zelta7", caption);
        x.short_caption = tr_utf8("zelta7", key);
        return x;
    };
    // Listed in value order, 0 to 7, matching the enum.
    return {
        r(tp, "tp", "thermocouple"),        r(tr3, "tr3", "thermoresist 3-wire"),
        r(tr4, "tr4", "thermoresist 4-wire"), r(cur, "cur", "current"),
        r(pn, "pn", "pneumo"),              r(volt, "volt", "voltage"),
        r(freq, "freq", "frequency"),       r(termopr, "termopr", "termopr resist"),
    };
}

const std::vector<analog_input_definition::row>& analog_input_definition::values()
{
    return tagged_enum_traits<analog_input_definition>::definitions();
}

std::vector<calibration_row> tp_calibr_definition::build()
{
    // Thermocouple calibrations take the values 0 to 11 in row order. Each row's low and high
    // bound the scale for that calibration; K, for example, covers -150 to 1300.
    return {
        ranged(0, "L", -150, 700),   ranged(1, "E", -150, 1000), ranged(2, "K", -150, 1300),
        ranged(3, "R", 200, 1600),   ranged(4, "S", 200, 1600),  ranged(5, "B", 500, 1800),
        ranged(6, "J", -100, 1200),  ranged(7, "T", -150, 400),  ranged(8, "N", -150, 1300),
        ranged(9, "A1", 0, 2500),    ranged(10, "A2", 0, 1800),  ranged(11, "A3", 0, 1800),
    };
}

const std::vector<calibration_row>& tp_calibr_definition::values()
{
    return tagged_enum_traits<tp_calibr_definition>::definitions();
}

std::vector<calibration_row> tr_calibr_definition::build()
{
    // Pt1000 sits after Pt500 here but has value 15, so row position and value differ from that
    // row on: Cud10 is the tenth row but has value 8.
    return {
        ranged(Ptd10, "Ptd10", -200, 850),   ranged(Ptd50, "Ptd50", -200, 850),
        ranged(Ptd100, "Ptd100", -200, 850), ranged(P500, "P500", -200, 850),
        ranged(Pt10, "Pt10", -200, 850),     ranged(Pt50, "Pt50", -200, 850),
        ranged(Pt100, "Pt100", -200, 850),   ranged(Pt500, "Pt500", -200, 850),
        ranged(Pt1000, "Pt1000", -200, 850), ranged(Cud10, "Cud10", -180, 200),
        ranged(Cud50, "Cud50", -180, 200),   ranged(Cud100, "Cud100", -180, 200),
        ranged(Cu10, "Cu10", -180, 200),     ranged(Cu50, "Cu50", -180, 200),
        ranged(Cu100, "Cu100", -180, 200),   ranged(H100, "H100", -60, 180),
    };
}

const std::vector<calibration_row>& tr_calibr_definition::values()
{
    return tagged_enum_traits<tr_calibr_definition>::definitions();
}

std::vector<tagged_enum_row> curr_calibr_definition::build()
{
    return {keyed(m4_20, "m4_20"), keyed(m0_20, "m0_20"), keyed(m1_5, "m1_5"), keyed(m0_5, "m0_5")};
}

const std::vector<tagged_enum_row>& curr_calibr_definition::values()
{
    return tagged_enum_traits<curr_calibr_definition>::definitions();
}

std::vector<tagged_enum_row> volt_calibr_definition::build()
{
    return {keyed(mv0_100, "mv0_100"), keyed(v0_1, "v0_1"), keyed(v0_10, "v0_10")};
}

const std::vector<tagged_enum_row>& volt_calibr_definition::values()
{
    return tagged_enum_traits<volt_calibr_definition>::definitions();
}

// A single row, with value 0.
std::vector<tagged_enum_row> pn_calibr_definition::build() { return {keyed(0, "p20_100")}; }

const std::vector<tagged_enum_row>& pn_calibr_definition::values()
{
    return tagged_enum_traits<pn_calibr_definition>::definitions();
}

std::vector<tagged_enum_row> pulse_type_definition::build()
{
    // The captions come from their own translation keys, not from the stored keys.
    return {{contact, "contact", tr_utf8("zelta7", "pulse_contact")}, {volt, "volt", tr_utf8("zelta7", "pulse_volt")}};
}

const std::vector<tagged_enum_row>& pulse_type_definition::values()
{
    return tagged_enum_traits<pulse_type_definition>::definitions();
}

std::vector<tagged_enum_row> pulse_lim_definition::build()
{
    // The row index is the stored value: 0 is 1 V, 1 is 1.5 V and 18 is 16 V. Half steps stop at
    // 3.5.
    static const char* const keys[] = {"1",  "1.5", "2",  "2.5", "3",  "3.5", "4",
                                       "5",  "6",   "7",  "8",   "9",  "10",  "11",
                                       "12", "13",  "14", "15",  "16"};
    const std::string volts = tr_utf8("zelta7", "V");
    std::vector<tagged_enum_row> rows;
    // The count comes from the array size, so adding a key adds a value.
    for (std::uint32_t i = 0; i < sizeof keys / sizeof keys[0]; ++i)
        rows.push_back({i, keys[i], std::string(keys[i]) + " " + volts});
    return rows;
}

const std::vector<tagged_enum_row>& pulse_lim_definition::values()
{
    return tagged_enum_traits<pulse_lim_definition>::definitions();
}

// An unknown module type falls to the default and offers no kind.
std::vector<std::uint32_t> analog_input_kinds(std::uint32_t module_type)
{
    using d = analog_input_definition;
    switch (module_type) {
    case 0: return {d::tp, d::tr3, d::tr4, d::cur, d::pn, d::volt};
    case 289: return {d::tp};
    case 305: return {d::tr3, d::tr4};
    case 306: return {d::termopr};
    case 337: return {d::tp, d::tr3, d::tr4};
    case 338: return {d::cur, d::tp, d::tr3, d::tr4, d::freq};
    // These three types offer only freq.
    case 353:
    case 354:
    case 355: return {d::freq};
    case 385: return {d::volt};
    case 401:
    case 402:
    case 404: return {d::cur};
    case 408: return {d::cur, d::volt};
    case device_code::qx310:
    case device_code::qx320:
    case device_code::qx410: return {d::tp, d::tr3, d::tr4, d::cur, d::pn};
    case device_code::comm_module: return {d::tp};
    default: return {};
    }
}

// Every kind other than termopr gets 0 to 14, which leaves out Pt1000 (15). Termopr gets four
// calibrations.
std::vector<std::uint32_t> tr_calibrations_for(std::uint32_t kind)
{
    using t = tr_calibr_definition;
    if (kind == analog_input_definition::termopr)
        return {t::Ptd100, t::Pt100, t::Pt500, t::Pt1000};
    std::vector<std::uint32_t> all;
    for (std::uint32_t v = 0; v <= 14; ++v)
        all.push_back(v);
    return all;
}

// Pneumatic, current, voltage and pulse kinds are not thermal, and to_device_24 sets the break bit
// for them.
bool thermal_kind(std::uint32_t kind)
{
    using d = analog_input_definition;
    return kind == d::tp || kind == d::tr3 || kind == d::tr4 || kind == d::termopr;
}
