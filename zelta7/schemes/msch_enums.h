// The option tables of mnemonic scheme elements: the element kinds, every option chosen from a
// fixed list, and the reduced tables the property sheet offers in place of a full one. The
// stored value is always read with the field's full table.
#pragma once

#include "common/tagged_enum.h"

#include <cstdint>
#include <vector>

#define ZCFG7_MSCH_TABLE(name)                                                                     \
    struct name {                                                                                  \
        TAGGED_ENUM_NAME(name);                                                                    \
        static std::vector<tagged_enum_row> build();                                               \
    }

struct msch_element_definition {
    TAGGED_ENUM_NAME(msch_element_definition);
    enum : std::uint32_t {
        none = 0, value = 1, icon = 2, banner = 3, bar = 4, gauge = 5, stream = 6, trend = 7,
        control = 8, button = 9, cbar = 10, param = 11, cvalue = 12, radio = 13, time = 14,
        image = 15, cyclo = 16
    };
    static std::vector<tagged_enum_row> build();
};

struct msch_icon_definition {
    TAGGED_ENUM_NAME(msch_icon_definition);
    enum : std::uint32_t { pump = 0, valve = 2, fan = 3, sensor = 4 };
    static std::vector<tagged_enum_row> build();
};

struct msch_list_type_definition {
    TAGGED_ENUM_NAME(msch_list_type_definition);
    enum : std::uint32_t { none = 0, number = 1, names = 2 };
    static std::vector<tagged_enum_row> build();
};

struct msch_button_mode_definition {
    TAGGED_ENUM_NAME(msch_button_mode_definition);
    enum : std::uint32_t { button = 0, checkbox = 1, tumbler = 2 };
    static std::vector<tagged_enum_row> build();
};

ZCFG7_MSCH_TABLE(msch_time_format_definition);
ZCFG7_MSCH_TABLE(msch_time_type_definition);
ZCFG7_MSCH_TABLE(msch_status_definition);
ZCFG7_MSCH_TABLE(msch_invers_definition);
ZCFG7_MSCH_TABLE(msch_grid_color_definition);
ZCFG7_MSCH_TABLE(msch_grid_style_definition);
ZCFG7_MSCH_TABLE(msch_dir_definition);
ZCFG7_MSCH_TABLE(msch_arrow_prec_definition);
ZCFG7_MSCH_TABLE(msch_button_move_mode_definition);
ZCFG7_MSCH_TABLE(msch_fan_rotate_dir_definition);
ZCFG7_MSCH_TABLE(msch_param_type_definition);
ZCFG7_MSCH_TABLE(msch_cbar_vert_size_definition);
ZCFG7_MSCH_TABLE(msch_cbar_legend_pos_definition);
ZCFG7_MSCH_TABLE(msch_cvalue_interface_type_definition);
ZCFG7_MSCH_TABLE(msch_block_type_definition);
ZCFG7_MSCH_TABLE(msch_image_speed_definition);
ZCFG7_MSCH_TABLE(msch_value_prec_definition);

// The alignments of selected elements (scheme elements and program blocks alike): with one of
// them ("relative") or with the canvas ("absolute"). Both tables hold the same values and keys;
// the values do not follow the table order (top is 3).
struct msch_rel_align_definition {
    TAGGED_ENUM_NAME(msch_rel_align_definition);
    enum : std::uint32_t { bottom = 0, left = 1, right = 2, top = 3, vcenter = 4, hcenter = 5 };
    static std::vector<tagged_enum_row> build();
};
struct msch_abs_align_definition {
    TAGGED_ENUM_NAME(msch_abs_align_definition);
    enum : std::uint32_t { bottom = 0, left = 1, right = 2, top = 3, vcenter = 4, hcenter = 5 };
    static std::vector<tagged_enum_row> build();
};

// Moves of the current element in the drawing order.
struct msch_z_order_definition {
    TAGGED_ENUM_NAME(msch_z_order_definition);
    enum : std::uint32_t { z_bottom = 0, z_down = 1, z_up = 2, z_top = 3 };
    static std::vector<tagged_enum_row> build();
};

// The reduced choice tables (tagged_enum_traits<...>::definitions() like the others).
ZCFG7_MSCH_TABLE(msch_icon_choices_pump_valve);
ZCFG7_MSCH_TABLE(msch_icon_choices_three);
ZCFG7_MSCH_TABLE(msch_icon_choices_valve);
ZCFG7_MSCH_TABLE(msch_icon_choices_sensor);
ZCFG7_MSCH_TABLE(msch_status_choices_formula);
ZCFG7_MSCH_TABLE(msch_list_type_choices_number);
#undef ZCFG7_MSCH_TABLE

// A contiguous run of rows of a table.
struct msch_row_range {
    const tagged_enum_row* first;
    const tagged_enum_row* last;
    const tagged_enum_row* begin() const { return first; }
    const tagged_enum_row* end() const { return last; }
    std::size_t size() const { return static_cast<std::size_t>(last - first); }
};

// Every kind but "none" (rows 1 to 16): the kinds of type-1601 panels.
msch_row_range msch_element_kinds();
// Value to button (rows 1 to 9): the kinds of the other panel types.
msch_row_range msch_element_kinds_basic();

using msch_kind = tagged_enum<msch_element_definition>;
using msch_rel_align = tagged_enum<msch_rel_align_definition>;
using msch_abs_align = tagged_enum<msch_abs_align_definition>;
using msch_z_order = tagged_enum<msch_z_order_definition>;
