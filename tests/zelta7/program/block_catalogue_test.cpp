/*
 * Pins the block catalogue row by row against literal tables: opcode, key, caption, group,
 * argument bounds and argument captions of each of the 103 rows, in the order
 * block_type_definition::values() returns them. Further tests cover lookup by opcode and by key in
 * any letter case, and the out_of_range errors with their exact messages. They also cover the
 * fallback of raw values without a row and the defaults of block_type, block_diagram_type and
 * blocks. The group, shape and subprogram-kind enumerations are checked too. Last, a block of
 * every algorithm is built with its smallest and its largest argument list, then copied and
 * compared.
 */
#include "common/string_case.h"
#include "zelta7/program/block.h"
#include "zelta7/program/block_type.h"
#include "zelta7/program/schema_data.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

// One catalogue row as the tests expect it. caption_count need not equal max_args: AND takes up to
// 32 arguments but has 3 captions, NONE takes 32 and has none, and DIFF takes up to 3 with 2
// captions.
struct expected_row {
    std::uint32_t opcode;
    const char* name;
    // Compared with row.group.value(). The catalogue uses groups 0 and 2 to 12, and no row is in
    // group 1.
    std::uint32_t group;
    // SYS_ERROR, EXIT, RETURN and END take no arguments at all; ALARM and NONE allow zero but have
    // a larger maximum.
    std::uint32_t min_args;
    std::uint32_t max_args;
    std::size_t caption_count;
};

// The catalogue in table order, as the program text, the image and the palettes know it.
const expected_row catalogue[] = {
    {1, "AND", 3, 1, 32, 3}, {2, "OR", 3, 1, 32, 3}, {3, "NofM", 3, 3, 32, 4},
    {4, "TRG", 4, 2, 3, 3}, {12, "EQ", 3, 2, 2, 2}, {11, "GT", 3, 2, 2, 2},
    {13, "GTE", 3, 2, 2, 2}, {14, "LT", 3, 2, 2, 2}, {15, "LTE", 3, 2, 2, 2},
    {42, "IF", 3, 2, 3, 3}, {6, "IS_BIT", 3, 2, 2, 2}, {16, "ADD", 2, 1, 32, 3},
    {17, "SUB", 2, 2, 2, 2}, {18, "MUL", 2, 1, 32, 3}, {19, "DIV", 2, 2, 2, 2},
    {20, "IDIV", 2, 2, 2, 2}, {21, "IREM", 2, 2, 2, 2}, {22, "ABS", 2, 1, 1, 1},
    {23, "SQRT", 2, 1, 1, 1}, {24, "SQR", 2, 1, 1, 1}, {25, "LN", 2, 1, 1, 1},
    {26, "SIN", 2, 1, 1, 1}, {27, "COS", 2, 1, 1, 1}, {28, "TRC", 2, 1, 1, 1},
    {29, "INT", 2, 1, 1, 1}, {30, "NOT", 3, 1, 1, 1}, {31, "PWR", 2, 2, 2, 2},
    {32, "SIGN", 2, 1, 1, 1}, {33, "EXP", 2, 1, 1, 1}, {34, "ARCSIN", 2, 1, 1, 1},
    {35, "ARCCOS", 2, 1, 1, 1}, {40, "MIN", 2, 1, 32, 3}, {41, "MAX", 2, 1, 32, 3},
    {43, "TBL_SEL", 5, 2, 2, 2}, {44, "TBL_APPROX", 5, 2, 2, 2}, {45, "TBL_WRITE", 5, 4, 4, 4},
    {50, "BREAK", 3, 1, 32, 3}, {51, "TIMER", 6, 1, 1, 1}, {52, "COUNT", 6, 2, 2, 2},
    {53, "FRQ", 4, 2, 4, 4}, {54, "FRN", 4, 2, 2, 2}, {55, "FORCE_OFF", 4, 2, 2, 2},
    {60, "PRIO_SEL", 7, 1, 32, 3}, {61, "MEAN_SEL", 7, 1, 32, 3}, {62, "MEDIAN_SEL", 7, 3, 32, 3},
    {63, "MOD_STATE", 10, 1, 1, 1}, {64, "STAGE_STATE", 10, 1, 1, 1},
    {65, "CHANNEL_STATE", 10, 2, 2, 2}, {67, "NODE_STATE", 10, 1, 2, 2},
    {68, "ID_STATE", 10, 2, 2, 2}, {66, "SYS_ERROR", 10, 0, 0, 1}, {74, "SYS_TEMP", 10, 1, 1, 1},
    {75, "CURR_USER", 10, 1, 1, 1}, {46, "IMP", 6, 1, 1, 1}, {48, "SUM", 6, 1, 3, 3},
    {47, "ALARM", 6, 0, 4, 4}, {70, "MEMORY", 4, 3, 3, 3}, {71, "ACK", 4, 4, 5, 5},
    {72, "CLR_ACK", 4, 1, 32, 3}, {73, "SYS_TIME", 6, 1, 1, 1}, {79, "GET_INFO", 4, 2, 2, 2},
    {80, "SET_LIM", 4, 3, 3, 3}, {84, "DELAY", 4, 3, 3, 3}, {82, "UP_HYSTER", 4, 2, 3, 3},
    {83, "DOWN_HYSTER", 4, 2, 3, 3}, {86, "REG_GETPAR", 8, 2, 2, 2},
    {81, "REG_SETPAR", 8, 3, 4, 4}, {87, "ASK_LIM", 4, 2, 3, 3}, {88, "GET_FIRST", 4, 3, 32, 4},
    {90, "RESULT", 9, 2, 3, 3}, {91, "PHY_DSC", 9, 1, 3, 3}, {92, "PHY_ANALOG", 9, 1, 2, 2},
    {100, "GOTO", 11, 1, 1, 1}, {94, "EXIT", 11, 0, 0, 1}, {95, "IF_EXIT", 11, 1, 1, 1},
    {101, "IF_GOTO", 11, 2, 3, 3}, {107, "FUNC_RES", 11, 1, 1, 1}, {105, "CALL", 11, 1, 32, 4},
    {120, "DYN_CALL", 11, 1, 3, 3}, {121, "DYN_GOTO", 11, 1, 1, 1},
    {122, "DYN_IF_GOTO", 11, 2, 3, 3}, {123, "TIMEOUT", 6, 1, 3, 3},
    {112, "EXCEPTION_RUN", 12, 1, 1, 1}, {113, "EXCEPTION_STOP", 12, 1, 1, 1},
    {114, "LOGIC_ENABLE", 12, 1, 1, 1}, {115, "LOGIC_DISABLE", 12, 1, 1, 1},
    {111, "VALVE", 12, 4, 4, 4}, {5, "DSC_PACK", 12, 1, 16, 4}, {85, "DIFF", 12, 2, 3, 2},
    {110, "REF", 12, 2, 3, 3}, {49, "RAW_VALUE", 12, 1, 1, 1}, {69, "REWRITE_BLOCK", 12, 2, 2, 2},
    {126, "RAMP", 12, 5, 5, 5}, {127, "ENGINE", 12, 5, 9, 9}, {128, "VALVE1", 12, 7, 14, 14},
    {129, "VALVE2", 12, 12, 17, 17}, {116, "VALUE_FORCE", 9, 2, 2, 2},
    {117, "REG_MODE_ENABLE", 8, 2, 2, 2}, {118, "REG_MODE_DISABLE", 8, 2, 2, 2},
    {125, "RIM_SELECT", 8, 4, 4, 4}, {106, "RETURN", 11, 0, 0, 1}, {0, "NONE", 0, 0, 32, 0},
    {255, "END", 0, 0, 0, 0},
};

// Walks values() and the catalogue in lockstep, so a row inserted, dropped or reordered fails at
// its index. SCOPED_TRACE names the expected row in every failure.
TEST(block_catalogue, every_row_in_table_order)
{
    const auto rows = block_type_definition::values();
    // Both sizes are asserted before the loop, so the indexed reads below stay inside both tables.
    ASSERT_EQ(rows.size(), 103);
    ASSERT_EQ(std::size(catalogue), 103u);
    std::set<std::uint32_t> opcodes;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const block_info& row = rows[i];
        const expected_row& e = catalogue[i];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(row.value, e.opcode);
        // The key is expected to be the caption in lower case: "NofM" gives "nofm" and "IS_BIT"
        // gives "is_bit".
        EXPECT_EQ(row.key, to_lower(e.name));
        EXPECT_EQ(row.caption, e.name);
        EXPECT_EQ(row.group.value(), e.group);
        EXPECT_EQ(row.min_args, e.min_args);
        EXPECT_EQ(row.max_args, e.max_args);
        EXPECT_EQ(row.arg_captions.size(), e.caption_count);
        // Opcodes must fit in 0..255; END at 255 is the largest. max_args must not exceed
        // block::max_args, so a block built with any row's maximum fits its argument slots.
        EXPECT_LE(row.value, 255u);
        EXPECT_LE(row.max_args, block::max_args);
        EXPECT_LE(row.min_args, row.max_args);
        // std::set::insert reports false in .second for a value already present, so a repeated
        // opcode fails at the second row that uses it.
        EXPECT_TRUE(opcodes.insert(row.value).second) << "opcode repeated";
    }
}

// Spot checks of single captions. After them, the flag field is checked to be 1 for exactly the
// fourteen opcodes in flagged and 0 for every other row.
TEST(block_catalogue, argument_captions_and_flags)
{
    const block_info& call = block_type::find(OP_CALL);
    // CALL has 4 captions for up to 32 arguments: the subprogram first, then "Arg1", "..." and
    // "Arg31", matching 1 + 31 = 32.
    EXPECT_EQ(call.arg_captions, (std::vector<std::string> {"subprogram", "Arg1", "...", "Arg31"}));
    // Rows that take no argument still hold one empty caption, unlike NONE below, whose caption
    // list is empty.
    for (std::uint32_t op : {OP_SYS_ERROR, OP_EXIT, OP_RETURN})
        EXPECT_EQ(block_type::find(op).arg_captions, std::vector<std::string> {""});
    EXPECT_TRUE(block_type::find(OP_NONE).arg_captions.empty());
    // NONE allows the full 32 arguments without any caption; blocks_of_every_kind builds a NONE
    // block with all 32.
    EXPECT_EQ(block_type::find(OP_NONE).max_args, 32u);
    EXPECT_EQ(block_type::find(OP_PHY_ANALOG).arg_captions[1], "Replaced value, invalid");
    EXPECT_EQ(block_type::find(OP_IMP).arg_captions[0], "Freq-pulse channel (or ref)");
    EXPECT_EQ(block_type::find(OP_VALVE2).arg_captions.back(), "Avariy ENDS");

    const std::set<std::uint32_t> flagged = {OP_AND,     OP_OR,       OP_NOFM,     OP_TRG,    OP_EQ,
                                             OP_NOT,     OP_BREAK,    OP_TIMER,    OP_PRIO_SEL,
                                             OP_MEAN_SEL, OP_MEDIAN_SEL, OP_MEMORY, OP_ACK, OP_CLR_ACK};
    // std::set::count is 0 or 1, which gives the expected flag directly; row.key labels a
    // mismatch.
    for (const block_info& row : block_type_definition::values())
        EXPECT_EQ(row.flag, flagged.count(row.value) ? 1 : 0) << row.key;
}

// The argument captions of every row, in table order: pins, tooltips and dialogs show them as
// they stand, misspellings included.
const std::pair<std::uint32_t, std::vector<std::string>> argument_captions[] = {
    {1, {"Logic value1", "Logic value2", "..."}},
    {2, {"Logic value1", "Logic value2", "..."}},
    {3, {"Logic value1", "Logic value2", "...", "Value count"}},
    {4, {"S-input", "R-input", "Prioritet value"}},
    {12, {"Value1", "Value2"}},
    {11, {"Real value1", "Real value2"}},
    {13, {"Real value1", "Real value2"}},
    {14, {"Real value1", "Real value2"}},
    {15, {"Real value1", "Real value2"}},
    {42, {"Condition", "True", "False"}},
    {6, {"Param", "Param's num"}},
    {16, {"Adding1", "Adding2", "..."}},
    {17, {"Sub_Arg1", "Sub_Arg2"}},
    {18, {"Mul1", "Mul2", "..."}},
    {19, {"Div1", "Div2"}},
    {20, {"Div1", "Div2"}},
    {21, {"Div1", "Div2"}},
    {22, {"Real value"}},
    {23, {"Sqrt value"}},
    {24, {"Base value"}},
    {25, {"Argument"}},
    {26, {"Angle"}},
    {27, {"Angle"}},
    {28, {"Real value"}},
    {29, {"Real value"}},
    {30, {"Logic value"}},
    {31, {"Base value", "Up value"}},
    {32, {"Real value"}},
    {33, {"Up value"}},
    {34, {"Real value"}},
    {35, {"Real value"}},
    {40, {"Real value1", "Real value2", "..."}},
    {41, {"Real value1", "Real value2", "..."}},
    {43, {"Tbl ref", "Cell num"}},
    {44, {"Tbl ref", "Value"}},
    {45, {"Tbl ref", "Cell num", "Value", "Logic signal"}},
    {50, {"State1", "State2", "..."}},
    {51, {"Logic value"}},
    {52, {"CNT Logic signal", "Condition"}},
    {53, {"Len 1", "Len 0", "Ord impulse", "Clear sig"}},
    {54, {"Signal", "Front type"}},
    {55, {"Signal", "Time"}},
    {60, {"Real value1", "Real value2", "..."}},
    {61, {"Real value1", "Real value2", "..."}},
    {62, {"Real value1", "Real value2", "..."}},
    {63, {"Module code"}},
    {64, {"Stage"}},
    {65, {"Channel", "State mask"}},
    {67, {"Node", "Module Pr"}},
    {68, {"Block ID", "State mask"}},
    {66, {""}},
    {74, {"Code"}},
    {75, {"Panel num"}},
    {46, {"Freq-pulse channel (or ref)"}},
    {48, {"Adding", "Scale coeff", "Clear sig"}},
    {47, {"Time offset", "Days", "Count", "Interval"}},
    {70, {"S-input", "Cell num", "R-input"}},
    {71, {"Alarm type", "Inter signal", "Sig on", "Sig kvit", "Sig clear kvit"}},
    {72, {"Logic value1", "Logic value2", "..."}},
    {73, {"Code"}},
    {79, {"Channel", "Params code"}},
    {80, {"Lim type", "Channel", "On sign"}},
    {84, {"Signal", "Delay", "Front type"}},
    {82, {"Param", "Limit", "Hyster"}},
    {83, {"Param", "Limit", "Hyster"}},
    {86, {"Contur", "Param"}},
    {81, {"Contur", "Param", "Value", "Log sig to write"}},
    {87, {"Limits", "Channel", "Forced calc"}},
    {88, {"Logic value1", "Logic value2", "...", "Clear signal"}},
    {90, {"Output", "Value", "Init value"}},
    {91, {"Output", "Value", "Replaced value"}},
    {92, {"Output", "Replaced value, invalid"}},
    {100, {"Logic name (id)"}},
    {94, {""}},
    {95, {"Condition"}},
    {101, {"Condition", "True", "False"}},
    {107, {"Result of called subprogram"}},
    {105, {"subprogram", "Arg1", "...", "Arg31"}},
    {120, {"subprogram", "Start sig", "Stop sig"}},
    {121, {"Logic name (id)"}},
    {122, {"Condition", "True", "False"}},
    {123, {"Delay", "Condition", "True"}},
    {112, {"Channel ( DO or ref )"}},
    {113, {"Channel ( DO or ref )"}},
    {114, {"Channel ( AI, DI, AO or ref )"}},
    {115, {"Channel ( AI, DI, AO or ref )"}},
    {111, {"Logic signal", "Open end", "Close end", "End timeout"}},
    {5, {"Bit0", "Bit1", "...", "Bit15"}},
    {85, {"Signal", "Period"}},
    {110, {"Elem type", "Elem num", "Chan num"}},
    {49, {"Channel ( AO or ref )"}},
    {69, {"Public block", "Value"}},
    {126, {"X1", "X2", "Change", "X0", "Start sig"}},
    {127, {"Control output", "State", "Stop command", "Start command", "Timeout", "Block signal", "Block signal delayed", "Block delay", "Prioritet"}},
    {128, {"Control output", "Work mode", "Prioritet", "Hand CLOSE", "Hand OPEN", "Auto CLOSE", "Auto OPEN", "IM CLOSE", "IM OPEN", "Timeout ends", "Block signal", "Block signal delayed", "Block delay", "Avariy ENDS"}},
    {129, {"Control output CLOSE", "Control output OPEN", "Work mode", "Prioritet", "Init position", "Hand CLOSE", "Hand OPEN", "Auto CLOSE", "Auto OPEN", "Signal STOP", "IM CLOSE", "IM OPEN", "Timeout ends", "Block signal", "Block signal delayed", "Block delay", "Avariy ENDS"}},
    {116, {"Output", "State"}},
    {117, {"Contur", "Mode"}},
    {118, {"Contur", "Mode"}},
    {125, {"Condition", "RIM-output", "RIM-signal1", "RIM-signal2"}},
    {106, {""}},
    {0, {}},
    {255, {}},
};

// Compares each row's captions with the table above by index. The opcode is checked too, so a
// table out of step fails on the value and not only on the texts.
TEST(block_catalogue, argument_caption_texts_of_every_row)
{
    const auto rows = block_type_definition::values();
    // Asserted so that the indexed loop cannot run past the caption table.
    ASSERT_EQ(std::size(argument_captions), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].key);
        EXPECT_EQ(rows[i].value, argument_captions[i].first);
        EXPECT_EQ(rows[i].arg_captions, argument_captions[i].second);
    }
}

// valid_values() must be values() without its last three rows: 100 rows ending at RIM_SELECT,
// while RETURN, NONE and END sit at indexes 100, 101 and 102 of the full list.
TEST(block_catalogue, offered_rows_leave_out_return_none_end)
{
    const auto valid = block_type_definition::valid_values();
    ASSERT_EQ(valid.size(), 100);
    EXPECT_EQ(valid.back().key, "rim_select");
    const auto all = block_type_definition::values();
    EXPECT_EQ(all[100].key, "return");
    EXPECT_EQ(all[101].key, "none");
    EXPECT_EQ(all[102].key, "end");
}

TEST(block_catalogue, lookups)
{
    // All four spellings of NofM must find opcode 3, so key lookup ignores letter case.
    for (const char* text : {"NofM", "nofm", "NOFM", "nOfM"})
        EXPECT_EQ(block_type::find_key(text).value, 3u) << text;
    EXPECT_EQ(block_type::find(OP_EXCEPTION_RUN).key, "exception_run");
    EXPECT_EQ(block_type::find(OP_EXCEPTION_RUN).caption, "EXCEPTION_RUN");

    // Opcodes that are no algorithm fall back to AND when constructed, and fail a lookup.
    for (std::uint32_t op : {7u, 36u, 93u, 130u, 254u}) {
        // The raw values fall in gaps of the catalogue (7, 36, 93) and above its highest row
        // before END (130, 254). Construction maps each of them to AND, opcode 1, while find
        // throws std::out_of_range for the same value.
        EXPECT_EQ(block_type(op).value(), 1u) << op;
        EXPECT_THROW(block_type::find(op), std::out_of_range) << op;
    }
    // A manual try/catch is used because EXPECT_THROW cannot check the exact what() text.
    try {
        block_type::find_key("nosuchblock");
        FAIL();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "struct block_type_definition: out_of_range");
    }
    // A block built from a raw opcode goes through the same fallback to AND.
    EXPECT_EQ(block(7).algorithm.value(), 1u);
}

// Values of both enumerations never fail to construct: a raw value without a row becomes the
// first row's; a block type made without a value is the diagrams' comment box.
TEST(block_catalogue, values_without_a_row_and_defaults)
{
    // One raw value fed to both enumerations, with the block_type value, the shape value and the
    // shape key it must give.
    struct value_case {
        std::uint32_t raw;
        std::uint32_t type;
        std::uint32_t shape;
        const char* shape_key;
    };
    // Values 0 to 6 have a row in both enumerations. From 7 up there is no shape row, so the shape
    // falls back to 0, "none". 112 has a block row but no shape row, so each enumeration falls
    // back on its own. 3000 and 0xFFFFFFFF fall back like 7.
    const value_case cases[] = {
        {0, 0, 0, "none"},       {1, 1, 1, "init"},           {2, 2, 2, "rect_any"},
        {3, 3, 3, "DYNGOTO"},    {4, 4, 4, "ROMB_IF"},        {5, 5, 5, "ROMB_DYNIFGOTO"},
        {6, 6, 6, "ROMB_TIMEOUT"}, {7, 1, 0, "none"},         {112, 112, 0, "none"},
        {3000, 1, 0, "none"},    {0xFFFFFFFFu, 1, 0, "none"},
    };
    for (const value_case& c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(block_type(c.raw).value(), c.type);
        EXPECT_EQ(block_diagram_type(c.raw).value(), c.shape);
        EXPECT_EQ(block_diagram_type(c.raw).key(), c.shape_key);
        // With no translation installed a shape's caption is its key.
        EXPECT_EQ(block_diagram_type(c.raw).caption(), c.shape_key);
    }
    // A default-constructed block_type holds 112, EXCEPTION_RUN, and not the first row. A default
    // block, checked below, holds 1 instead.
    EXPECT_EQ(block_type().value(), 112u);
    EXPECT_EQ(block_type().definition().key, "exception_run");
    EXPECT_EQ(block_diagram_type().value(), 0u);
    // definition() gives the catalogue row of the value held, here ADD with 1 to 32 arguments.
    const block_info& add = block_type(OP_ADD).definition();
    EXPECT_EQ(add.min_args, 1u);
    EXPECT_EQ(add.max_args, 32u);
    EXPECT_EQ(add.arg_captions.front(), "Adding1");
    // Blocks and diagram records keep the catalogue's first algorithm.
    EXPECT_EQ(block().algorithm.value(), 1u);
    EXPECT_EQ(schema_block().algorithm.value(), 1u);
    // Sizes of both catalogues: 103 algorithm rows and 7 diagram shapes.
    EXPECT_EQ(block_type_definition::values().size(), 103);
    EXPECT_EQ(block_diagram_type_definition::values().size(), 7);
    // 9 has no shape row. find throws, and its message names the definition type, in the same form
    // as for block types.
    try {
        block_diagram_type::find(9);
        FAIL();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "struct block_diagram_type_definition: out_of_range");
    }
}

TEST(block_catalogue, groups_shapes_and_subprogram_kinds)
{
    EXPECT_EQ(block_type::find(OP_NONE).group.value(), 0u);
    // NONE and END are both in group 0, whose key is "all".
    EXPECT_EQ(block_type::find(OP_END).group.key(), "all");
    EXPECT_EQ(block_group::find_key("logic").value, 3u);
    EXPECT_EQ(block_group(4).caption(), "Complex logical");
    // Group 1 has no row, so block_group(1) falls back to the first row's value, 0. The 12 group
    // rows are 0 and 2 to 12, each used by the catalogue.
    EXPECT_EQ(block_group(1).value(), 0u);
    EXPECT_EQ(block_group_definition::values().size(), 12);

    // Shapes in table order, where 5 comes before 4; each shape's caption is the same text as its
    // key.
    const std::vector<std::pair<std::uint32_t, std::string>> shapes = {
        {0, "none"}, {1, "init"}, {2, "rect_any"}, {3, "DYNGOTO"}, {5, "ROMB_DYNIFGOTO"},
        {4, "ROMB_IF"}, {6, "ROMB_TIMEOUT"}};
    ASSERT_EQ(block_diagram_type_definition::values().size(), shapes.size());
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        EXPECT_EQ(block_diagram_type_definition::values()[i].value, shapes[i].first);
        EXPECT_EQ(block_diagram_type_definition::values()[i].key, shapes[i].second);
        EXPECT_EQ(block_diagram_type_definition::values()[i].caption, shapes[i].second);
    }
    EXPECT_THROW(block_diagram_type::find_key("circle"), std::out_of_range);

    EXPECT_EQ(subprogram_type(1).key(), "group");
    EXPECT_EQ(subprogram_view::find_key("SCHEMA").value, 1u);
    // subprogram_type_choices() must list the same rows as subprogram_type_definition::values(),
    // in the same order and with the same value, key and caption.
    const auto& choices = subprogram_type_choices();
    const auto types = subprogram_type_definition::values();
    ASSERT_EQ(choices.size(), types.size());
    for (std::size_t i = 0; i < choices.size(); ++i) {
        EXPECT_EQ(choices[i].value, types[i].value);
        EXPECT_EQ(choices[i].key, types[i].key);
        EXPECT_EQ(choices[i].caption, types[i].caption);
    }
}

// A block of every algorithm, with its smallest and its largest argument list.
TEST(block_catalogue, blocks_of_every_kind)
{
    // For each row, builds one block with min_args and one with max_args arguments, all with id 7.
    for (const block_info& row : block_type_definition::values()) {
        SCOPED_TRACE(row.key);
        for (std::uint32_t count : {row.min_args, row.max_args}) {
            block b(row.value, 7);
            for (std::uint32_t i = 0; i < count; ++i) {
                // Odd indexes add a block reference, inverted when the index is also divisible by
                // 3 (3, 9, 15, ...). Even indexes add the value i + 0.5, e.g. 0.5, 2.5, 4.5.
                if (i % 2)
                    b.add_ref_arg(cnumber(cnumber::block_code, i), i % 3 == 0);
                else
                    b.add_value_arg(static_cast<float>(i) + 0.5f);
            }
            EXPECT_EQ(b.algorithm.value(), row.value);
            EXPECT_EQ(b.args.size(), count);
            EXPECT_EQ(b.id(), 7u);
            // A block counts as empty when its algorithm is NONE or it has no arguments. The
            // min_args block of SYS_ERROR, EXIT, RETURN, END and ALARM is therefore empty.
            EXPECT_EQ(b.is_empty(), row.value == OP_NONE || count == 0);
            b.name = "x";
            // Once a name is set, title(true) is the name, " - " and the row key, e.g. "x - add".
            EXPECT_EQ(b.title(true), "x - " + row.key);
            // A copy must satisfy both operator== and equals.
            const block copy(b);
            EXPECT_EQ(copy, b);
            EXPECT_TRUE(copy.equals(b));
        }
    }
}

} // namespace
