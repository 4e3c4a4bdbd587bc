/*
 * Builds the rows of each scheme enumeration: a numeric value, a key, and a label translated in
 * the msch or msch_canvas context. Row order within a table does not follow value order. Positions
 * that index_in and from_index compute over a range therefore differ from the values wherever a
 * table skips or reverses them. The *_choices_* tables are narrower lists of rows that share
 * values with a full table, for places where only some entries apply. msch_element_kinds and
 * msch_element_kinds_basic slice the element table by position.
 */
#include "zelta7/schemes/msch_enums.h"

#include "common/translation.h"

std::vector<tagged_enum_row> msch_element_definition::build()
{
    // Each row's value equals its position here, and msch_element_kinds relies on that when it
    // slices by pointer offset; inserting or removing a row shifts both slices.
    return {
        { 0, "none", tr_utf8("msch", "None") },     { 1, "value", tr_utf8("msch", "Value") },
        { 2, "icon", tr_utf8("msch", "Icon") },     { 3, "banner", tr_utf8("msch", "Banner") },
        { 4, "bar", tr_utf8("msch", "Bar") },       { 5, "gauge", tr_utf8("msch", "Gauge") },
        { 6, "stream", tr_utf8("msch", "Stream") }, { 7, "trend", tr_utf8("msch", "Trend") },
        { 8, "control", tr_utf8("msch", "Control") }, { 9, "button", tr_utf8("msch", "Button") },
        { 10, "cbar", tr_utf8("msch", "CBar") },    { 11, "param", tr_utf8("msch", "Param") },
        { 12, "cvalue", tr_utf8("msch", "CValue") }, { 13, "radio", tr_utf8("msch", "Radiog") },
        { 14, "time", tr_utf8("msch", "Time") },    { 15, "image", tr_utf8("msch", "Image") },
        { 16, "cyclo", tr_utf8("msch", "Cyclo") },
    };
}

std::vector<tagged_enum_row> msch_icon_definition::build()
{
    // Value 1 is absent, so position and value part from position 1 on: position 1 holds valve
    // with value 2, and position 3 holds sensor with value 4.
    return {
        { 0, "pump", tr_utf8("msch", "Pump/Compressor") },
        { 2, "valve", tr_utf8("msch", "Valve") },
        { 3, "fan", tr_utf8("msch", "Fan") },
        { 4, "sensor", tr_utf8("msch", "Sensor") },
    };
}

std::vector<tagged_enum_row> msch_time_format_definition::build()
{
    // Value 1 comes first, so position 0 over this table is mmss, and from_index(0, …) yields
    // value 1, not 0.
    return { { 1, "mmss", tr_utf8("msch", "mmss") }, { 0, "hhmmss", tr_utf8("msch", "hhmmss") } };
}

std::vector<tagged_enum_row> msch_time_type_definition::build()
{
    return { { 0, "tik", tr_utf8("msch", "Tik") }, { 1, "sec", tr_utf8("msch", "Sec") } };
}

std::vector<tagged_enum_row> msch_status_definition::build()
{
    return { { 0, "normal", tr_utf8("msch", "normal") }, { 1, "work", tr_utf8("msch", "work") } };
}

std::vector<tagged_enum_row> msch_invers_definition::build()
{
    return { { 0, "normal", tr_utf8("msch", "normal open") }, { 1, "invers", tr_utf8("msch", "normal closed") } };
}

std::vector<tagged_enum_row> msch_grid_color_definition::build()
{
    // Values are sparse (2, 3, 7, 8, 9); a value such as 4 has no row here, and index_in over this
    // table returns -1.
    return {
        { 2, "black", tr_utf8("msch", "black") }, { 3, "white", tr_utf8("msch", "white") },
        { 7, "red", tr_utf8("msch", "red") },     { 8, "green", tr_utf8("msch", "green") },
        { 9, "blue", tr_utf8("msch", "blue") },
    };
}

std::vector<tagged_enum_row> msch_grid_style_definition::build()
{
    // Descending order: dot at position 0 has value 3, and solid at position 2 has value 1.
    return {
        { 3, "dot", tr_utf8("msch", "dot") }, { 2, "dish", tr_utf8("msch", "dish") },
        { 1, "solid", tr_utf8("msch", "solid") },
    };
}

std::vector<tagged_enum_row> msch_dir_definition::build()
{
    return {
        { 0, "up", tr_utf8("msch", "up") },     { 1, "right", tr_utf8("msch", "right") },
        { 2, "down", tr_utf8("msch", "down") }, { 3, "left", tr_utf8("msch", "left") },
    };
}

std::vector<tagged_enum_row> msch_list_type_definition::build()
{
    return {
        { 0, "none", tr_utf8("msch", "none") }, { 1, "number", tr_utf8("msch", "number") },
        { 2, "names", tr_utf8("msch", "names") },
    };
}

std::vector<tagged_enum_row> msch_arrow_prec_definition::build()
{
    return {
        { 0, "pmax", tr_utf8("msch", "pmax") }, { 1, "p0_01", tr_utf8("msch", "p0_01") },
        { 2, "p0_1", tr_utf8("msch", "p0_1") }, { 3, "p1", tr_utf8("msch", "p1") },
        { 4, "p10", tr_utf8("msch", "p10") },   { 5, "p100", tr_utf8("msch", "p100") },
    };
}

std::vector<tagged_enum_row> msch_button_mode_definition::build()
{
    return {
        { 0, "button", tr_utf8("msch", "button") }, { 1, "checkbox", tr_utf8("msch", "checkbox") },
        { 2, "tumbler", tr_utf8("msch", "tumbler") },
    };
}

std::vector<tagged_enum_row> msch_button_move_mode_definition::build()
{
    return {
        { 0, "mnemo", tr_utf8("msch", "mnemo") }, { 1, "trend", tr_utf8("msch", "trend") },
        { 2, "bar", tr_utf8("msch", "bar") },     { 3, "info", tr_utf8("msch", "info") },
        { 4, "state", tr_utf8("msch", "state") }, { 5, "warn", tr_utf8("msch", "warn") },
        { 6, "reg", tr_utf8("msch", "reg") },
    };
}

std::vector<tagged_enum_row> msch_fan_rotate_dir_definition::build()
{
    return { { 0, "clock", tr_utf8("msch", "clock") }, { 1, "counter", tr_utf8("msch", "counter") } };
}

std::vector<tagged_enum_row> msch_param_type_definition::build()
{
    return {
        { 0, "name", tr_utf8("msch", "name") }, { 1, "unit", tr_utf8("msch", "unit") },
        { 2, "scale", tr_utf8("msch", "scale") },
    };
}

std::vector<tagged_enum_row> msch_cbar_vert_size_definition::build()
{
    return { { 0, "small", tr_utf8("msch", "small") }, { 1, "big", tr_utf8("msch", "big") } };
}

std::vector<tagged_enum_row> msch_cbar_legend_pos_definition::build()
{
    return { { 0, "invert", tr_utf8("msch", "invert") }, { 1, "noinvert", tr_utf8("msch", "noinvert") } };
}

std::vector<tagged_enum_row> msch_cvalue_interface_type_definition::build()
{
    return { { 0, "normal", tr_utf8("msch", "normall") }, { 1, "big", tr_utf8("msch", "bigg") } };
}

std::vector<tagged_enum_row> msch_block_type_definition::build()
{
    return {
        { 0, "none", tr_utf8("msch", "none") }, { 1, "hide", tr_utf8("msch", "hide") },
        { 2, "select", tr_utf8("msch", "select") },
    };
}

std::vector<tagged_enum_row> msch_image_speed_definition::build()
{
    return { { 0, "slow", tr_utf8("msch", "slows") }, { 1, "fast", tr_utf8("msch", "fasts") } };
}

std::vector<tagged_enum_row> msch_value_prec_definition::build()
{
    // Keys are the digit texts 1 to 4 for values 1 to 4, with none and max at the two ends.
    return {
        { 0, "none", tr_utf8("msch", "vnone") }, { 1, "1", tr_utf8("msch", "vp1") },
        { 2, "2", tr_utf8("msch", "vp2") },      { 3, "3", tr_utf8("msch", "vp3") },
        { 4, "4", tr_utf8("msch", "vp4") },      { 5, "max", tr_utf8("msch", "vmax") },
    };
}

std::vector<tagged_enum_row> msch_icon_choices_pump_valve::build()
{
    // Shares values and keys with the pump and valve rows of msch_icon_definition, so position 1
    // here maps to value 2, valve.
    return { { 0, "pump", tr_utf8("msch", "Pump/Compressor") }, { 2, "valve", tr_utf8("msch", "Valve") } };
}

std::vector<tagged_enum_row> msch_icon_choices_three::build()
{
    return {
        { 0, "pump", tr_utf8("msch", "Pump/Compressor") },
        { 2, "valve", tr_utf8("msch", "Valve") },
        { 3, "fan", tr_utf8("msch", "Fan") },
    };
}

std::vector<tagged_enum_row> msch_icon_choices_valve::build()
{
    // A single row, so from_index over this range returns value 2 for any position, since an
    // out-of-range position falls back to the first row.
    return { { 2, "valve", tr_utf8("msch", "Valve") } };
}

std::vector<tagged_enum_row> msch_icon_choices_sensor::build()
{
    // Only value 4; index_in for pump, valve or fan over this range returns -1.
    return { { 4, "sensor", tr_utf8("msch", "Sensor") } };
}

std::vector<tagged_enum_row> msch_status_choices_formula::build()
{
    // Same values 0 and 1 as msch_status_definition but different keys, so key_in for 0 over this
    // range gives Formula false, where the full table's row gives normal.
    return {
        { 0, "Formula false", tr_utf8("msch", "Formula false") },
        { 1, "Formula true", tr_utf8("msch", "Formula true") },
    };
}

std::vector<tagged_enum_row> msch_list_type_choices_number::build()
{
    // The list-type rows without names; key_in for value 2 over this range reaches handle_invalid
    // even though the full table holds names.
    return { { 0, "none", tr_utf8("msch", "none") }, { 1, "number", tr_utf8("msch", "number") } };
}

msch_row_range msch_element_kinds()
{
    // The returned range points into the rows' storage rather than copying them.
    const auto& rows = tagged_enum_traits<msch_element_definition>::definitions();
    // Offsets 1 through 16 (end 17 exclusive) skip none and take value through cyclo, all sixteen
    // kinds; this needs the table to hold at least 17 rows.
    return { rows.data() + 1, rows.data() + 17 };
}

msch_row_range msch_element_kinds_basic()
{
    const auto& rows = tagged_enum_traits<msch_element_definition>::definitions();
    // End offset 10 keeps rows 1 to 9, value through button, leaving out cbar and the kinds after
    // it.
    return { rows.data() + 1, rows.data() + 10 };
}

std::vector<tagged_enum_row> msch_rel_align_definition::build()
{
    // Values come from the enumerators bottom through hcenter; keys and values match
    // msch_abs_align_definition row for row, and only the labels differ (Align by … edges versus
    // Align to … edge).
    return {
        { bottom, "bottom", tr_utf8("msch_canvas", "Align by bottom edges") },
        { top, "top", tr_utf8("msch_canvas", "Align by top edges") },
        { left, "left", tr_utf8("msch_canvas", "Align by left edges") },
        { right, "right", tr_utf8("msch_canvas", "Align by right edges") },
        { vcenter, "vcenter", tr_utf8("msch_canvas", "Align by vertical centers") },
        { hcenter, "hcenter", tr_utf8("msch_canvas", "Align by horizontal centers") },
    };
}

std::vector<tagged_enum_row> msch_abs_align_definition::build()
{
    return {
        { bottom, "bottom", tr_utf8("msch_canvas", "Align to bottom edge") },
        { top, "top", tr_utf8("msch_canvas", "Align to top edge") },
        { left, "left", tr_utf8("msch_canvas", "Align to left edge") },
        { right, "right", tr_utf8("msch_canvas", "Align to right edge") },
        { vcenter, "vcenter", tr_utf8("msch_canvas", "Align to vertical center") },
        { hcenter, "hcenter", tr_utf8("msch_canvas", "Align to horizontal center") },
    };
}

std::vector<tagged_enum_row> msch_z_order_definition::build()
{
    // Rows run from z_bottom to z_top, so positions 0 to 3 follow that listed order whatever the
    // enumerator values are.
    return {
        { z_bottom, "z_bottom", tr_utf8("msch_canvas", "Z-Bottom") },
        { z_down, "z_down", tr_utf8("msch_canvas", "Z-Down") },
        { z_up, "z_up", tr_utf8("msch_canvas", "Z-Up") },
        { z_top, "z_top", tr_utf8("msch_canvas", "Z-Top") },
    };
}
