/*
 * Builds the block catalogue and the small enumerations beside it from fixed row lists, turning
 * each row into a tagged_enum row with a key and a translated caption. The block catalogue takes
 * two steps: raw_catalogue holds untranslated rows with argument counts, group number, flag and
 * argument captions, and block_type_definition::build converts each into a block_info. Each values
 * function hands back the tagged_enum definitions of its own type. valid_values depends on the row
 * order of raw_catalogue, because it drops the last three rows by position.
 */
#include "zelta7/program/block_type.h"

#include "common/string_case.h"
#include "zelta7/unit.h"

namespace {

// One catalogue row as written in source, before translation; name is both the source of the
// lower-case key and the text looked up for the caption.
struct raw_block_row {
    std::uint32_t opcode;
    const char* name;
    std::uint32_t group;
    std::uint32_t min_args;
    std::uint32_t max_args;
    // Copied unchanged into block_info::flag by build.
    std::uint8_t flag;
    // An entry that is the empty string becomes an empty caption with no translation lookup, so
    // the {""} rows of SYS_ERROR, EXIT and RETURN give one empty caption although they take no
    // arguments, while NONE and END give none.
    std::vector<const char*> arg_captions;
};

// Opcode, name, group, smallest and largest argument count, flag byte, argument captions.
// Where an algorithm takes a run of like arguments the captions show the first ones, "..."
// and sometimes the last position.
const std::vector<raw_block_row>& raw_catalogue()
{
    // Rows are not in opcode order, and the order is significant: valid_values cuts the last three
    // rows (RETURN, NONE, END) by position, so a new row must go before RETURN or the editors will
    // never offer it. The function-local static is built on the first call only, and build reads
    // it twice (size, then loop) over the same vector.
    static const std::vector<raw_block_row> rows = {
        {1, "AND", 3, 1, 32, 1, {"Logic value1", "Logic value2", "..."}},
        {2, "OR", 3, 1, 32, 1, {"Logic value1", "Logic value2", "..."}},
        {3, "NofM", 3, 3, 32, 1, {"Logic value1", "Logic value2", "...", "Value count"}},
        {4, "TRG", 4, 2, 3, 1, {"S-input", "R-input", "Prioritet value"}},
        {12, "EQ", 3, 2, 2, 1, {"Value1", "Value2"}},
        {11, "GT", 3, 2, 2, 0, {"Real value1", "Real value2"}},
        {13, "GTE", 3, 2, 2, 0, {"Real value1", "Real value2"}},
        {14, "LT", 3, 2, 2, 0, {"Real value1", "Real value2"}},
        {15, "LTE", 3, 2, 2, 0, {"Real value1", "Real value2"}},
        {42, "IF", 3, 2, 3, 0, {"Condition", "True", "False"}},
        {6, "IS_BIT", 3, 2, 2, 0, {"Param", "Param's num"}},
        {16, "ADD", 2, 1, 32, 0, {"Adding1", "Adding2", "..."}},
        {17, "SUB", 2, 2, 2, 0, {"Sub_Arg1", "Sub_Arg2"}},
        {18, "MUL", 2, 1, 32, 0, {"Mul1", "Mul2", "..."}},
        {19, "DIV", 2, 2, 2, 0, {"Div1", "Div2"}},
        {20, "IDIV", 2, 2, 2, 0, {"Div1", "Div2"}},
        {21, "IREM", 2, 2, 2, 0, {"Div1", "Div2"}},
        {22, "ABS", 2, 1, 1, 0, {"Real value"}},
        {23, "SQRT", 2, 1, 1, 0, {"Sqrt value"}},
        {24, "SQR", 2, 1, 1, 0, {"Base value"}},
        {25, "LN", 2, 1, 1, 0, {"Argument"}},
        {26, "SIN", 2, 1, 1, 0, {"Angle"}},
        {27, "COS", 2, 1, 1, 0, {"Angle"}},
        {28, "TRC", 2, 1, 1, 0, {"Real value"}},
        {29, "INT", 2, 1, 1, 0, {"Real value"}},
        {30, "NOT", 3, 1, 1, 1, {"Logic value"}},
        {31, "PWR", 2, 2, 2, 0, {"Base value", "Up value"}},
        {32, "SIGN", 2, 1, 1, 0, {"Real value"}},
        {33, "EXP", 2, 1, 1, 0, {"Up value"}},
        {34, "ARCSIN", 2, 1, 1, 0, {"Real value"}},
        {35, "ARCCOS", 2, 1, 1, 0, {"Real value"}},
        {40, "MIN", 2, 1, 32, 0, {"Real value1", "Real value2", "..."}},
        {41, "MAX", 2, 1, 32, 0, {"Real value1", "Real value2", "..."}},
        {43, "TBL_SEL", 5, 2, 2, 0, {"Tbl ref", "Cell num"}},
        {44, "TBL_APPROX", 5, 2, 2, 0, {"Tbl ref", "Value"}},
        {45, "TBL_WRITE", 5, 4, 4, 0, {"Tbl ref", "Cell num", "Value", "Logic signal"}},
        {50, "BREAK", 3, 1, 32, 1, {"State1", "State2", "..."}},
        {51, "TIMER", 6, 1, 1, 1, {"Logic value"}},
        {52, "COUNT", 6, 2, 2, 0, {"CNT Logic signal", "Condition"}},
        {53, "FRQ", 4, 2, 4, 0, {"Len 1", "Len 0", "Ord impulse", "Clear sig"}},
        {54, "FRN", 4, 2, 2, 0, {"Signal", "Front type"}},
        {55, "FORCE_OFF", 4, 2, 2, 0, {"Signal", "Time"}},
        {60, "PRIO_SEL", 7, 1, 32, 1, {"Real value1", "Real value2", "..."}},
        {61, "MEAN_SEL", 7, 1, 32, 1, {"Real value1", "Real value2", "..."}},
        {62, "MEDIAN_SEL", 7, 3, 32, 1, {"Real value1", "Real value2", "..."}},
        {63, "MOD_STATE", 10, 1, 1, 0, {"Module code"}},
        {64, "STAGE_STATE", 10, 1, 1, 0, {"Stage"}},
        {65, "CHANNEL_STATE", 10, 2, 2, 0, {"Channel", "State mask"}},
        {67, "NODE_STATE", 10, 1, 2, 0, {"Node", "Module Pr"}},
        {68, "ID_STATE", 10, 2, 2, 0, {"Block ID", "State mask"}},
        {66, "SYS_ERROR", 10, 0, 0, 0, {""}},
        {74, "SYS_TEMP", 10, 1, 1, 0, {"Code"}},
        {75, "CURR_USER", 10, 1, 1, 0, {"Panel num"}},
        {46, "IMP", 6, 1, 1, 0, {"Freq-pulse channel (or ref)"}},
        {48, "SUM", 6, 1, 3, 0, {"Adding", "Scale coeff", "Clear sig"}},
        {47, "ALARM", 6, 0, 4, 0, {"Time offset", "Days", "Count", "Interval"}},
        {70, "MEMORY", 4, 3, 3, 1, {"S-input", "Cell num", "R-input"}},
        {71, "ACK", 4, 4, 5, 1, {"Alarm type", "Inter signal", "Sig on", "Sig kvit", "Sig clear kvit"}},
        {72, "CLR_ACK", 4, 1, 32, 1, {"Logic value1", "Logic value2", "..."}},
        {73, "SYS_TIME", 6, 1, 1, 0, {"Code"}},
        {79, "GET_INFO", 4, 2, 2, 0, {"Channel", "Params code"}},
        {80, "SET_LIM", 4, 3, 3, 0, {"Lim type", "Channel", "On sign"}},
        {84, "DELAY", 4, 3, 3, 0, {"Signal", "Delay", "Front type"}},
        {82, "UP_HYSTER", 4, 2, 3, 0, {"Param", "Limit", "Hyster"}},
        {83, "DOWN_HYSTER", 4, 2, 3, 0, {"Param", "Limit", "Hyster"}},
        {86, "REG_GETPAR", 8, 2, 2, 0, {"Contur", "Param"}},
        {81, "REG_SETPAR", 8, 3, 4, 0, {"Contur", "Param", "Value", "Log sig to write"}},
        {87, "ASK_LIM", 4, 2, 3, 0, {"Limits", "Channel", "Forced calc"}},
        {88, "GET_FIRST", 4, 3, 32, 0, {"Logic value1", "Logic value2", "...", "Clear signal"}},
        {90, "RESULT", 9, 2, 3, 0, {"Output", "Value", "Init value"}},
        {91, "PHY_DSC", 9, 1, 3, 0, {"Output", "Value", "Replaced value"}},
        {92, "PHY_ANALOG", 9, 1, 2, 0, {"Output", "Replaced value, invalid"}},
        {100, "GOTO", 11, 1, 1, 0, {"Logic name (id)"}},
        {94, "EXIT", 11, 0, 0, 0, {""}},
        {95, "IF_EXIT", 11, 1, 1, 0, {"Condition"}},
        {101, "IF_GOTO", 11, 2, 3, 0, {"Condition", "True", "False"}},
        {107, "FUNC_RES", 11, 1, 1, 0, {"Result of called subprogram"}},
        {105, "CALL", 11, 1, 32, 0, {"subprogram", "Arg1", "...", "Arg31"}},
        {120, "DYN_CALL", 11, 1, 3, 0, {"subprogram", "Start sig", "Stop sig"}},
        {121, "DYN_GOTO", 11, 1, 1, 0, {"Logic name (id)"}},
        {122, "DYN_IF_GOTO", 11, 2, 3, 0, {"Condition", "True", "False"}},
        {123, "TIMEOUT", 6, 1, 3, 0, {"Delay", "Condition", "True"}},
        {112, "EXCEPTION_RUN", 12, 1, 1, 0, {"Channel ( DO or ref )"}},
        {113, "EXCEPTION_STOP", 12, 1, 1, 0, {"Channel ( DO or ref )"}},
        {114, "LOGIC_ENABLE", 12, 1, 1, 0, {"Channel ( AI, DI, AO or ref )"}},
        {115, "LOGIC_DISABLE", 12, 1, 1, 0, {"Channel ( AI, DI, AO or ref )"}},
        {111, "VALVE", 12, 4, 4, 0, {"Logic signal", "Open end", "Close end", "End timeout"}},
        {5, "DSC_PACK", 12, 1, 16, 0, {"Bit0", "Bit1", "...", "Bit15"}},
        {85, "DIFF", 12, 2, 3, 0, {"Signal", "Period"}},
        {110, "REF", 12, 2, 3, 0, {"Elem type", "Elem num", "Chan num"}},
        {49, "RAW_VALUE", 12, 1, 1, 0, {"Channel ( AO or ref )"}},
        {69, "REWRITE_BLOCK", 12, 2, 2, 0, {"Public block", "Value"}},
        {126, "RAMP", 12, 5, 5, 0, {"X1", "X2", "Change", "X0", "Start sig"}},
        {127, "ENGINE", 12, 5, 9, 0, {"Control output", "State", "Stop command", "Start command", "Timeout", "Block signal", "Block signal delayed", "Block delay", "Prioritet"}},
        {128, "VALVE1", 12, 7, 14, 0, {"Control output", "Work mode", "Prioritet", "Hand CLOSE", "Hand OPEN", "Auto CLOSE", "Auto OPEN", "IM CLOSE", "IM OPEN", "Timeout ends", "Block signal", "Block signal delayed", "Block delay", "Avariy ENDS"}},
        {129, "VALVE2", 12, 12, 17, 0, {"Control output CLOSE", "Control output OPEN", "Work mode", "Prioritet", "Init position", "Hand CLOSE", "Hand OPEN", "Auto CLOSE", "Auto OPEN", "Signal STOP", "IM CLOSE", "IM OPEN", "Timeout ends", "Block signal", "Block signal delayed", "Block delay", "Avariy ENDS"}},
        {116, "VALUE_FORCE", 9, 2, 2, 0, {"Output", "State"}},
        {117, "REG_MODE_ENABLE", 8, 2, 2, 0, {"Contur", "Mode"}},
        {118, "REG_MODE_DISABLE", 8, 2, 2, 0, {"Contur", "Mode"}},
        {125, "RIM_SELECT", 8, 4, 4, 0, {"Condition", "RIM-output", "RIM-signal1", "RIM-signal2"}},
        {106, "RETURN", 11, 0, 0, 0, {""}},
        {0, "NONE", 0, 0, 32, 0, {}},
        {255, "END", 0, 0, 0, 0, {}},
    };
    // Returns a reference to the static, so callers never copy or rebuild the table.
    return rows;
}

// A row whose key is also its caption's source text.
std::vector<tagged_enum_row> keyed_rows(const char* context,
                                        std::initializer_list<std::pair<std::uint32_t, const char*>> rows)
{
    // The key and the translation source are the same text, e.g. {1, "init"} in context
    // "program_scene" gives value 1, key "init" and caption tr_utf8("program_scene", "init").
    std::vector<tagged_enum_row> out;
    out.reserve(rows.size());
    for (const auto& r : rows)
        out.push_back(tagged_enum_row {r.first, r.second, tr_utf8(context, r.second)});
    return out;
}

} // namespace

std::vector<tagged_enum_row> block_group_definition::build()
{
    // Unlike keyed_rows, each group has a key separate from its caption text; groups 3 and 4 share
    // the key "logic" while their captions differ. Every group number used in raw_catalogue (0, 2
    // to 12) has a row here.
    static const std::pair<std::uint32_t, std::pair<const char*, const char*>> rows[] = {
        {0, {"all", "All"}},
        {2, {"math", "Mathematic"}},
        {3, {"logic", "Logical"}},
        {4, {"logic", "Complex logical"}},
        {5, {"tables", "Table operations"}},
        {6, {"timers", "Timers and counters"}},
        {10, {"state", "State"}},
        {7, {"reservation", "Reservation"}},
        {8, {"controls", "Controls"}},
        {9, {"output", "Output"}},
        {11, {"goto", "Goto"}},
        {12, {"function", "Function"}},
    };
    std::vector<tagged_enum_row> out;
    for (const auto& r : rows)
        out.push_back(tagged_enum_row {r.first, r.second.first, tr_utf8("program", r.second.second)});
    return out;
}

boost::iterator_range<std::vector<tagged_enum_row>::const_iterator> block_group_definition::values()
{
    return tagged_enum<block_group_definition>::definitions();
}

std::vector<block_info> block_type_definition::build()
{
    std::vector<block_info> out;
    // Reserves for every raw row, since each becomes exactly one block_info.
    out.reserve(raw_catalogue().size());
    for (const raw_block_row& r : raw_catalogue()) {
        block_info row;
        for (const char* c : r.arg_captions)
            row.arg_captions.push_back(*c ? tr_utf8("ord", c) : std::string());
        row.value = r.opcode;
        // The key is the upper- or mixed-case name lowered, e.g. "NofM" becomes "nofm" and
        // "TBL_SEL" becomes "tbl_sel"; only the caption is translated, so the key does not change
        // with the language.
        row.key = to_lower(r.name);
        row.caption = tr_utf8("program", r.name);
        row.min_args = r.min_args;
        row.max_args = r.max_args;
        // The raw group number becomes a block_group value; each number in the catalogue matches a
        // row of block_group_definition::build.
        row.group = block_group(r.group);
        row.flag = r.flag;
        // Moved rather than copied because arg_captions can hold up to 17 strings (VALVE2).
        out.push_back(std::move(row));
    }
    return out;
}

block_type_definition::range block_type_definition::values()
{
    return tagged_enum<block_type_definition>::definitions();
}

block_type_definition::range block_type_definition::valid_values()
{
    const auto& all = tagged_enum<block_type_definition>::definitions();
    // The cut assumes the definitions follow raw_catalogue's order and hold at least three rows;
    // with the 103 catalogue rows it keeps the first 100, ending at RIM_SELECT.
    return range(all.begin(), all.end() - 3);
}

std::vector<tagged_enum_row> block_diagram_type_definition::build()
{
    // Values are listed out of numeric order (5 before 4); each key such as "ROMB_IF" is also the
    // text translated in the "program_scene" context.
    return keyed_rows("program_scene", {{0, "none"},
                                        {1, "init"},
                                        {2, "rect_any"},
                                        {3, "DYNGOTO"},
                                        {5, "ROMB_DYNIFGOTO"},
                                        {4, "ROMB_IF"},
                                        {6, "ROMB_TIMEOUT"}});
}

boost::iterator_range<std::vector<tagged_enum_row>::const_iterator> block_diagram_type_definition::values()
{
    return tagged_enum<block_diagram_type_definition>::definitions();
}

std::vector<tagged_enum_row> subprogram_type_definition::build()
{
    // The values come from the subprogram_type_value constants of the header, so the keys "usual"
    // and "group" stay tied to 0 and 1.
    return keyed_rows("pp", {{SUBPROGRAM_USUAL, "usual"}, {SUBPROGRAM_GROUP, "group"}});
}

boost::iterator_range<std::vector<tagged_enum_row>::const_iterator> subprogram_type_definition::values()
{
    return tagged_enum<subprogram_type_definition>::definitions();
}

std::vector<tagged_enum_row> subprogram_view_definition::build()
{
    // Same pattern with subprogram_view_value: "text" is 0, "schema" is 1, captions translated in
    // the "pp" context.
    return keyed_rows("pp", {{SUBPROGRAM_TEXT, "text"}, {SUBPROGRAM_SCHEMA, "schema"}});
}

boost::iterator_range<std::vector<tagged_enum_row>::const_iterator> subprogram_view_definition::values()
{
    return tagged_enum<subprogram_view_definition>::definitions();
}

const std::vector<tagged_enum_row>& subprogram_type_choices()
{
    // subprogram_type is tagged_enum<subprogram_type_definition>, so these are the rows that
    // subprogram_type_definition::values ranges over, handed back as the vector itself rather than
    // an iterator range.
    return subprogram_type::definitions();
}
