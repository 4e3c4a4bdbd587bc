// The block catalogue: the fixed vocabulary of the control program, and the small
// enumerations that live beside it (palette groups, diagram shapes, subprogram type and view).
//
// Every table is built once, on first use, and keeps the captions of the language that was
// active then. The catalogue order matters: its first row is the fallback of the enumeration,
// and its last three rows (RETURN, NONE, END) are valid opcodes that the editors do not offer.
#pragma once

#include "common/tagged_enum.h"

#include <boost/range/iterator_range.hpp>

#include <cstdint>
#include <string>
#include <vector>

// The opcodes of the catalogue; each is also the opcode byte of a block record in the
// program image.
enum block_opcode : std::uint32_t {
    OP_AND = 1,
    OP_OR = 2,
    OP_NOFM = 3,
    OP_TRG = 4,
    OP_EQ = 12,
    OP_GT = 11,
    OP_GTE = 13,
    OP_LT = 14,
    OP_LTE = 15,
    OP_IF = 42,
    OP_IS_BIT = 6,
    OP_ADD = 16,
    OP_SUB = 17,
    OP_MUL = 18,
    OP_DIV = 19,
    OP_IDIV = 20,
    OP_IREM = 21,
    OP_ABS = 22,
    OP_SQRT = 23,
    OP_SQR = 24,
    OP_LN = 25,
    OP_SIN = 26,
    OP_COS = 27,
    OP_TRC = 28,
    OP_INT = 29,
    OP_NOT = 30,
    OP_PWR = 31,
    OP_SIGN = 32,
    OP_EXP = 33,
    OP_ARCSIN = 34,
    OP_ARCCOS = 35,
    OP_MIN = 40,
    OP_MAX = 41,
    OP_TBL_SEL = 43,
    OP_TBL_APPROX = 44,
    OP_TBL_WRITE = 45,
    OP_BREAK = 50,
    OP_TIMER = 51,
    OP_COUNT = 52,
    OP_FRQ = 53,
    OP_FRN = 54,
    OP_FORCE_OFF = 55,
    OP_PRIO_SEL = 60,
    OP_MEAN_SEL = 61,
    OP_MEDIAN_SEL = 62,
    OP_MOD_STATE = 63,
    OP_STAGE_STATE = 64,
    OP_CHANNEL_STATE = 65,
    OP_NODE_STATE = 67,
    OP_ID_STATE = 68,
    OP_SYS_ERROR = 66,
    OP_SYS_TEMP = 74,
    OP_CURR_USER = 75,
    OP_IMP = 46,
    OP_SUM = 48,
    OP_ALARM = 47,
    OP_MEMORY = 70,
    OP_ACK = 71,
    OP_CLR_ACK = 72,
    OP_SYS_TIME = 73,
    OP_GET_INFO = 79,
    OP_SET_LIM = 80,
    OP_DELAY = 84,
    OP_UP_HYSTER = 82,
    OP_DOWN_HYSTER = 83,
    OP_REG_GETPAR = 86,
    OP_REG_SETPAR = 81,
    OP_ASK_LIM = 87,
    OP_GET_FIRST = 88,
    OP_RESULT = 90,
    OP_PHY_DSC = 91,
    OP_PHY_ANALOG = 92,
    OP_GOTO = 100,
    OP_EXIT = 94,
    OP_IF_EXIT = 95,
    OP_IF_GOTO = 101,
    OP_FUNC_RES = 107,
    OP_CALL = 105,
    OP_DYN_CALL = 120,
    OP_DYN_GOTO = 121,
    OP_DYN_IF_GOTO = 122,
    OP_TIMEOUT = 123,
    OP_EXCEPTION_RUN = 112,
    OP_EXCEPTION_STOP = 113,
    OP_LOGIC_ENABLE = 114,
    OP_LOGIC_DISABLE = 115,
    OP_VALVE = 111,
    OP_DSC_PACK = 5,
    OP_DIFF = 85,
    OP_REF = 110,
    OP_RAW_VALUE = 49,
    OP_REWRITE_BLOCK = 69,
    OP_RAMP = 126,
    OP_ENGINE = 127,
    OP_VALVE1 = 128,
    OP_VALVE2 = 129,
    OP_VALUE_FORCE = 116,
    OP_REG_MODE_ENABLE = 117,
    OP_REG_MODE_DISABLE = 118,
    OP_RIM_SELECT = 125,
    OP_RETURN = 106,
    OP_NONE = 0,
    OP_END = 255,
};

// Palette groups. Two rows share the key "logic"; a lookup by key finds the first (3).
struct block_group_definition {
    TAGGED_ENUM_NAME(block_group_definition);
    static std::vector<tagged_enum_row> build();
    static boost::iterator_range<std::vector<tagged_enum_row>::const_iterator> values();
};
typedef tagged_enum<block_group_definition> block_group;

// One catalogue row: the opcode (value), the lower-case key that the program text uses, the
// translated caption, the argument counts, the palette group, a flag byte that nothing reads,
// and one caption per argument position for pins, tooltips and dialogs.
struct block_info : tagged_enum_row {
    std::uint32_t min_args = 0;
    std::uint32_t max_args = 0;
    block_group group;
    std::uint8_t flag = 0;
    std::vector<std::string> arg_captions;
};

struct block_type_definition {
    TAGGED_ENUM_NAME(block_type_definition);
    typedef block_info row;
    // A block type made without a value is the comment box of the diagrams.
    static constexpr std::uint32_t default_value = OP_EXCEPTION_RUN;
    typedef boost::iterator_range<std::vector<block_info>::const_iterator> range;

    static std::vector<block_info> build();
    // The whole catalogue, 103 rows.
    static range values();
    // The catalogue without RETURN, NONE and END: the 100 rows the editors offer.
    static range valid_values();
};

typedef tagged_enum<block_type_definition> block_type;

// Shapes of blocks in the diagram view.
struct block_diagram_type_definition {
    TAGGED_ENUM_NAME(block_diagram_type_definition);
    static std::vector<tagged_enum_row> build();
    static boost::iterator_range<std::vector<tagged_enum_row>::const_iterator> values();
};
typedef tagged_enum<block_diagram_type_definition> block_diagram_type;

struct subprogram_type_definition {
    TAGGED_ENUM_NAME(subprogram_type_definition);
    static std::vector<tagged_enum_row> build();
    static boost::iterator_range<std::vector<tagged_enum_row>::const_iterator> values();
};
typedef tagged_enum<subprogram_type_definition> subprogram_type;

struct subprogram_view_definition {
    TAGGED_ENUM_NAME(subprogram_view_definition);
    static std::vector<tagged_enum_row> build();
    static boost::iterator_range<std::vector<tagged_enum_row>::const_iterator> values();
};
typedef tagged_enum<subprogram_view_definition> subprogram_view;

// The choices of the type column of the program's subprogram list; always the same rows as
// subprogram_type_definition.
const std::vector<tagged_enum_row>& subprogram_type_choices();

enum subprogram_type_value : std::uint32_t { SUBPROGRAM_USUAL = 0, SUBPROGRAM_GROUP = 1 };
enum subprogram_view_value : std::uint32_t { SUBPROGRAM_TEXT = 0, SUBPROGRAM_SCHEMA = 1 };
