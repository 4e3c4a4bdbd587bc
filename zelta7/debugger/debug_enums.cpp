/*
 * Builds the row tables behind the debugger's tagged enumerations. Each build() returns one row
 * per value, in the order listed, with the key written to files and a caption translated in the
 * context "debugger". The object and property tables reuse the operand-type values, keys and
 * captions, so a choice made in the conditions dialog is already an operand type.
 */
#include "zelta7/debugger/debug_enums.h"

#include "common/translation.h"

#include <string>
#include <utility>

namespace {

// Takes the caption by value and moves it into the row, so each translated string from tr_utf8 is
// built once; value and key are passed through as given.
tagged_enum_row dbg_row(std::uint32_t value, const char* key, std::string caption)
{
    return tagged_enum_row {value, key, std::move(caption)};
}

} // namespace

// Rows are listed with Block first, not by numeric value, and no row carries 7, which lies between
// time (6) and state (8). Keys and captions differ for Chan, Chan state and CycleStage, whose
// captions are Channel, Channel state and Stage.
std::vector<tagged_enum_row> dbg_cond_operand_type_definition::build()
{
    return {dbg_row(block, "Block", tr_utf8("debugger", "Block")),
            dbg_row(block_state, "Block state", tr_utf8("debugger", "Block state")),
            dbg_row(chan, "Chan", tr_utf8("debugger", "Channel")),
            dbg_row(chan_state, "Chan state", tr_utf8("debugger", "Channel state")),
            dbg_row(cycle_stage, "CycleStage", tr_utf8("debugger", "Stage")),
            dbg_row(time, "Time", tr_utf8("debugger", "Time")),
            dbg_row(value, "Value", tr_utf8("debugger", "Value")),
            dbg_row(state, "State", tr_utf8("debugger", "State"))};
}

// The four object rows of the operand-type table with the same values, keys and captions, so Value
// and State are never offered as an object.
std::vector<tagged_enum_row> dbg_cond_object_definition::build()
{
    using d = dbg_cond_operand_type_definition;
    return {dbg_row(d::block, "Block", tr_utf8("debugger", "Block")),
            dbg_row(d::chan, "Chan", tr_utf8("debugger", "Channel")),
            dbg_row(d::cycle_stage, "CycleStage", tr_utf8("debugger", "Stage")),
            dbg_row(d::time, "Time", tr_utf8("debugger", "Time"))};
}

// The two property rows share values and keys with the operand-type table, so a chosen property
// can be stored directly as an operand type.
std::vector<tagged_enum_row> dbg_cond_property_definition::build()
{
    using d = dbg_cond_operand_type_definition;
    return {dbg_row(d::value, "Value", tr_utf8("debugger", "Value")),
            dbg_row(d::state, "State", tr_utf8("debugger", "State"))};
}

// Keys are CamelCase words without spaces and the caption keys equal them, so the readable wording
// comes from the translation files.
std::vector<tagged_enum_row> dbg_cond_operator_definition::build()
{
    return {dbg_row(equal, "Equal", tr_utf8("debugger", "Equal")),
            dbg_row(not_equal, "NotEqual", tr_utf8("debugger", "NotEqual")),
            dbg_row(less, "Less", tr_utf8("debugger", "Less")),
            dbg_row(less_or_equal, "LessOrEqual", tr_utf8("debugger", "LessOrEqual")),
            dbg_row(greater, "Greater", tr_utf8("debugger", "Greater")),
            dbg_row(greater_or_equal, "GreaterOrEqual", tr_utf8("debugger", "GreaterOrEqual"))};
}

std::vector<tagged_enum_row> dbg_operator_definition::build()
{
    return {dbg_row(op_or, "OR", tr_utf8("debugger", "OR")), dbg_row(op_and, "AND", tr_utf8("debugger", "AND"))};
}

// Rows are not in bit order: no_init (32768) and invalid (16384) come first. norm is 0, the
// absence of every bit, so a word with several bits set matches no single row; watch_value_text
// decodes such words bit by bit instead.
std::vector<tagged_enum_row> dbg_chan_state_definition::build()
{
    return {dbg_row(no_init, "no_init", tr_utf8("debugger", "no_init")),
            dbg_row(invalid, "invalid", tr_utf8("debugger", "invalid")),
            dbg_row(norm, "norm", tr_utf8("debugger", "norm")),
            dbg_row(lt, "lt", tr_utf8("debugger", "lt")),
            dbg_row(ht, "ht", tr_utf8("debugger", "ht")),
            dbg_row(l, "l", tr_utf8("debugger", "l")),
            dbg_row(h, "h", tr_utf8("debugger", "h")),
            dbg_row(ll, "ll", tr_utf8("debugger", "ll")),
            dbg_row(hh, "hh", tr_utf8("debugger", "hh"))};
}

// These are codes, not single bits; watch_value_text tests the same numbers as masks: 0x0040 for
// no_init, 0x0082 for invalid and 0x0001 for norm.
std::vector<tagged_enum_row> dbg_block_state_definition::build()
{
    return {dbg_row(no_init, "no_init", tr_utf8("debugger", "no_init")),
            dbg_row(invalid, "invalid", tr_utf8("debugger", "invalid")),
            dbg_row(norm, "norm", tr_utf8("debugger", "norm"))};
}

// The pause row keeps the file key "pause", while its caption is looked up under "Inpause".
std::vector<tagged_enum_row> dbg_stage_state_definition::build()
{
    return {dbg_row(stop, "stop", tr_utf8("debugger", "stop")),
            dbg_row(work, "work", tr_utf8("debugger", "work")),
            dbg_row(pause, "pause", tr_utf8("debugger", "Inpause"))};
}

// The values are field numbers, so each row must keep its enumerator. Several captions differ from
// their keys only in case (Task, Valve, K0, Kp, Conf).
std::vector<tagged_enum_row> dbg_reg_param_definition::build()
{
    // "vlave" is the key files have always carried.
    return {dbg_row(task, "task", tr_utf8("debugger", "Task")),
            dbg_row(valve, "vlave", tr_utf8("debugger", "Valve")),
            dbg_row(k0, "k0", tr_utf8("debugger", "K0")),
            dbg_row(kp, "kp", tr_utf8("debugger", "Kp")),
            dbg_row(ti, "Ti", tr_utf8("debugger", "Ti")),
            dbg_row(td, "Td", tr_utf8("debugger", "Td")),
            dbg_row(alg_k0, "algK0", tr_utf8("debugger", "algK0")),
            dbg_row(alg_kp, "algKp", tr_utf8("debugger", "algKp")),
            dbg_row(alg_ti, "algTi", tr_utf8("debugger", "algTi")),
            dbg_row(alg_d1, "algD1", tr_utf8("debugger", "algD1")),
            dbg_row(alg_d2, "algD2", tr_utf8("debugger", "algD2")),
            dbg_row(conf, "conf", tr_utf8("debugger", "Conf")),
            dbg_row(mode, "mode", tr_utf8("debugger", "mode")),
            dbg_row(grp, "grp", tr_utf8("debugger", "grp")),
            dbg_row(tf, "Tf", tr_utf8("debugger", "Tf")),
            dbg_row(alg, "alg", tr_utf8("debugger", "alg"))};
}
