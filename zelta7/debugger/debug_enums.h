// The debugger's enumerations: what a break-point condition tests and how, the status words
// the device reports with a value, the states of a stage and the regulator parameters a
// watch can show. Captions are translated in the context "debugger".
#pragma once

#include "common/tagged_enum.h"

#include <cstdint>
#include <vector>

// The kinds of operands of a condition: the object tested (Block, Chan, CycleStage, Time)
// and the property compared (Value, State). The two state rows are kept for files and
// captions only.
struct dbg_cond_operand_type_definition {
    TAGGED_ENUM_NAME(dbg_cond_operand_type_definition);
    enum : std::uint32_t {
        value = 0,
        block = 1,
        chan = 2,
        block_state = 3,
        chan_state = 4,
        cycle_stage = 5,
        time = 6,
        state = 8
    };
    static std::vector<tagged_enum_row> build();
};
using dbg_cond_operand_type = tagged_enum<dbg_cond_operand_type_definition>;

// The objects the conditions dialog offers: Block, Chan, CycleStage, Time.
struct dbg_cond_object_definition {
    TAGGED_ENUM_NAME(dbg_cond_object_definition);
    static std::vector<tagged_enum_row> build();
};
using dbg_cond_object = tagged_enum<dbg_cond_object_definition>;

// The properties the conditions dialog offers: Value, State.
struct dbg_cond_property_definition {
    TAGGED_ENUM_NAME(dbg_cond_property_definition);
    static std::vector<tagged_enum_row> build();
};
using dbg_cond_property = tagged_enum<dbg_cond_property_definition>;

struct dbg_cond_operator_definition {
    TAGGED_ENUM_NAME(dbg_cond_operator_definition);
    enum : std::uint32_t {
        equal = 0,
        not_equal = 1,
        less = 2,
        less_or_equal = 3,
        greater = 4,
        greater_or_equal = 5
    };
    static std::vector<tagged_enum_row> build();
};
using dbg_cond_operator = tagged_enum<dbg_cond_operator_definition>;

// How the conditions of one break point are joined.
struct dbg_operator_definition {
    TAGGED_ENUM_NAME(dbg_operator_definition);
    enum : std::uint32_t { op_or = 0, op_and = 1 };
    static std::vector<tagged_enum_row> build();
};
using dbg_operator = tagged_enum<dbg_operator_definition>;

// Status bits of a channel value.
struct dbg_chan_state_definition {
    TAGGED_ENUM_NAME(dbg_chan_state_definition);
    enum : std::uint32_t {
        no_init = 32768,
        invalid = 16384,
        norm = 0,
        lt = 8,
        ht = 16,
        l = 32,
        h = 64,
        ll = 128,
        hh = 256
    };
    static std::vector<tagged_enum_row> build();
};
using dbg_chan_state = tagged_enum<dbg_chan_state_definition>;

// Status of a block value.
struct dbg_block_state_definition {
    TAGGED_ENUM_NAME(dbg_block_state_definition);
    enum : std::uint32_t { no_init = 64, invalid = 130, norm = 1 };
    static std::vector<tagged_enum_row> build();
};
using dbg_block_state = tagged_enum<dbg_block_state_definition>;

struct dbg_stage_state_definition {
    TAGGED_ENUM_NAME(dbg_stage_state_definition);
    enum : std::uint32_t { stop = 0, work = 1, pause = 2 };
    static std::vector<tagged_enum_row> build();
};
using dbg_stage_state = tagged_enum<dbg_stage_state_definition>;

// The regulator parameters a watch shows; the value is the parameter's field number in the
// regulator record the device returns.
struct dbg_reg_param_definition {
    TAGGED_ENUM_NAME(dbg_reg_param_definition);
    enum : std::uint32_t {
        task = 0,
        valve = 1,
        k0 = 2,
        kp = 3,
        ti = 4,
        td = 5,
        alg_k0 = 6,
        alg_kp = 7,
        alg_ti = 8,
        alg_d1 = 9,
        alg_d2 = 10,
        conf = 11,
        mode = 12,
        grp = 13,
        tf = 14,
        alg = 15
    };
    static std::vector<tagged_enum_row> build();
};
using dbg_reg_param = tagged_enum<dbg_reg_param_definition>;
