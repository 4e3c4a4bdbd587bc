/*
 * Keeps the opcode lists of the formula language, each built once as a function-local static on
 * first use, and answers membership questions about them. The inline two-argument list extends a
 * copy of the output list, so the output types come first in the order they are tried.
 * is_formula_block merges the one-argument list, the output two-argument list and a fixed set into
 * one set for lookups.
 */
#include "zelta7/formulas/formula_block_types.h"

#include "zelta7/program/block_type.h"

#include <algorithm>
#include <set>

namespace {

const std::vector<std::uint32_t>& one_argument_types()
{
    static const std::vector<std::uint32_t> list {
        OP_SIN,   OP_COS,    OP_LN,     OP_SQR,    OP_SQRT,  OP_ABS,      OP_TRC,
        OP_INT,   OP_STAGE_STATE, OP_MOD_STATE, OP_SIGN, OP_TIMER, OP_IMP, OP_RAW_VALUE,
        OP_EXP,   OP_ARCSIN, OP_ARCCOS, OP_SYS_TEMP, OP_CURR_USER,
    };
    return list;
}

const std::vector<std::uint32_t>& two_argument_output_types()
{
    static const std::vector<std::uint32_t> list {
        OP_PWR, OP_FRN, OP_IDIV, OP_GT, OP_EQ, OP_GTE, OP_LT, OP_LTE,
        OP_CHANNEL_STATE, OP_IREM, OP_DIFF, OP_IS_BIT, OP_GET_INFO, OP_TRG, OP_NODE_STATE,
    };
    return list;
}

const std::vector<std::uint32_t>& two_argument_inline_types()
{
    // Copying the output list first keeps its 15 types ahead of the 23 added ones;
    // OP_CHANNEL_STATE is in both parts, so it appears twice, and a search finds the first entry.
    static const std::vector<std::uint32_t> list = [] {
        std::vector<std::uint32_t> all = two_argument_output_types();
        const std::uint32_t more[] = {
            OP_ASK_LIM,  OP_CALL,       OP_ID_STATE,   OP_FORCE_OFF,  OP_MEMORY,  OP_GET_FIRST,
            OP_NOFM,     OP_RESULT,     OP_FRQ,        OP_RAMP,       OP_SYS_TIME,
            OP_CHANNEL_STATE, OP_TBL_APPROX, OP_TBL_SEL, OP_IF,       OP_DELAY,   OP_UP_HYSTER,
            OP_DOWN_HYSTER, OP_BREAK,   OP_REG_GETPAR, OP_ALARM,      OP_SYS_ERROR, OP_VALVE,
        };
        all.insert(all.end(), std::begin(more), std::end(more));
        return all;
    }();
    return list;
}

} // namespace

// The mode is ignored, so both modes get the same 19 one-argument types.
const std::vector<std::uint32_t>& formula_block_types(bool)
{
    return one_argument_types();
}

const std::vector<std::uint32_t>& formula_block_types_alt(bool inline_mode)
{
    return inline_mode ? two_argument_inline_types() : two_argument_output_types();
}

const std::vector<std::uint32_t>& formula_variable_count_types()
{
    static const std::vector<std::uint32_t> list {
        OP_MEAN_SEL, OP_MEDIAN_SEL, OP_PRIO_SEL, OP_MAX, OP_MIN, OP_BREAK, OP_OR, OP_AND, OP_DSC_PACK,
    };
    return list;
}

// A linear search; a duplicate entry does not change the answer.
bool formula_list_has(const std::vector<std::uint32_t>& list, std::uint32_t block_type)
{
    return std::find(list.begin(), list.end(), block_type) != list.end();
}

bool is_formula_block(std::uint32_t block_type)
{
    // Only output-mode lists and the fixed set feed this set, so inline-only types such as
    // OP_MEMORY or OP_NOFM answer false.
    static const std::set<std::uint32_t> types = [] {
        std::set<std::uint32_t> all(one_argument_types().begin(), one_argument_types().end());
        all.insert(two_argument_output_types().begin(), two_argument_output_types().end());
        all.insert({OP_ASK_LIM, OP_CHANNEL_STATE, OP_TBL_APPROX, OP_ALARM, OP_IF, OP_DELAY,
                    OP_UP_HYSTER, OP_DOWN_HYSTER, OP_REG_GETPAR, OP_SYS_ERROR, OP_RETURN, OP_CALL,
                    OP_BREAK, OP_AND, OP_OR, OP_MEAN_SEL, OP_MEDIAN_SEL, OP_PRIO_SEL, OP_MIN,
                    OP_MAX, OP_VALVE, OP_DSC_PACK, OP_TBL_SEL});
        return all;
    }();
    return types.count(block_type) != 0;
}
