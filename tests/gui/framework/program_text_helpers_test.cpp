// The readings of program text the code editors share, and the block descriptions they show,
// as tables of texts and what they give.
#include "gui/framework/block_description.h"
#include "gui/framework/program_text_helpers.h"
#include "zelta7/formulas/formula_block_types.h"
#include "zelta7/program/program_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// tail_after_equals keeps the text from the last '=' on, with every blank removed; with no '=' it
// keeps the whole text, so "no equals here (" gives "noequalshere(". block_type_of_call matches
// the call name in any case and needs its '('. A nested call, as in "=MUL(k;tbl_sel(c", gives
// OP_NONE.
TEST(program_text_helpers, tails_calls_and_semicolons)
{
    struct call_case {
        const char* text;
        const char* tail;
        std::uint32_t op;
        int semicolons;
    };
    const call_case cases[] = {
        {"x = timer(1; 2", "=timer(1;2", OP_TIMER, 1},
        {"y = AND(a; b) // c = OR(", "=OR(", OP_OR, 0},
        {"y =  and  ( a", "=and(a", OP_AND, 0},
        {"y = NofM(", "=NofM(", OP_NOFM, 0},
        {"no equals here (", "noequalshere(", OP_NONE, 0},
        {"tbl_sel(", "tbl_sel(", OP_TBL_SEL, 0},
        {"z = MUL(k; tbl_sel(c", "=MUL(k;tbl_sel(c", OP_NONE, 1},
        {"x = nothing(a", "=nothing(a", OP_NONE, 0},
        {"x = timer", "=timer", OP_NONE, 0},
        {"", "", OP_NONE, 0},
        {"a = b = \tGET_FIRST(x;y;z", "=GET_FIRST(x;y;z", OP_GET_FIRST, 2},
    };
    for (const call_case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(tail_after_equals(c.text), c.tail);
        EXPECT_EQ(block_type_of_call(c.text).value(), c.op);
        // Semicolons are counted in the expected tail: "=timer(1;2" has 1 and "=GET_FIRST(x;y;z"
        // has 2.
        EXPECT_EQ(count_semicolons(c.tail), c.semicolons);
    }
}

// statement_name takes the trimmed text before the first '='. A leading "public", in any case, is
// dropped only as a whole word, so "publicity" and "republic" stay. With no '=', the whole trimmed
// line is returned.
TEST(program_text_helpers, statement_names)
{
    const std::pair<const char*, const char*> cases[] = {
        {"x = AND(a; b)", "x"},
        {"  public   y = OR(x)", "y"},
        {"PUBLIC\tz = OR(x)", "z"},
        {"publicity = NOT(k)", "publicity"},
        {"republic = NOT(k)", "republic"},
        {"  no statement  ", "no statement"},
        {"a = b = c", "a"},
        {"", ""},
    };
    for (const auto& [line, name] : cases)
        EXPECT_EQ(statement_name(QString::fromUtf8(line)), QString::fromUtf8(name)) << line;
}

// Keys that start or continue completion are digits, letters, underscore, the two delete keys and
// the punctuation of a call; moving, modifier, return, escape and function keys are not.
TEST(program_text_helpers, keys_words_and_names)
{
    for (int key : {Qt::Key_0, Qt::Key_9, Qt::Key_A, Qt::Key_Z, Qt::Key_Underscore, Qt::Key_Backspace, Qt::Key_Delete,
                    Qt::Key_Equal, Qt::Key_Space, Qt::Key_ParenLeft, Qt::Key_ParenRight, Qt::Key_Semicolon,
                    Qt::Key_Period, Qt::Key_Comma})
        EXPECT_TRUE(is_completion_key(key)) << key;
    for (int key : {Qt::Key_Return, Qt::Key_Escape, Qt::Key_Left, Qt::Key_Down, Qt::Key_Shift, Qt::Key_Minus,
                    Qt::Key_AsciiTilde, Qt::Key_F1})
        EXPECT_FALSE(is_completion_key(key)) << key;

    std::vector<std::uint32_t> variadic;
    // The expected list is compared as a vector, so it must match the block table's row order, not
    // only its members.
    for (const block_info& row : block_type_definition::values())
        if (is_variadic_block(row.value))
            variadic.push_back(row.value);
    EXPECT_EQ(variadic, (std::vector<std::uint32_t>{OP_AND, OP_OR, OP_ADD, OP_SUB, OP_MIN, OP_MAX, OP_BREAK,
                                                    OP_PRIO_SEL, OP_MEAN_SEL, OP_MEDIAN_SEL, OP_CLR_ACK, OP_GET_FIRST,
                                                    OP_DSC_PACK}));

    // The full word list has exactly 100 words and starts with "and". It has neither "return" nor
    // "none". The formula list holds a valid block's key exactly when is_formula_block is true for
    // it.
    const QStringList all = completion_words(false);
    ASSERT_EQ(all.size(), 100);
    EXPECT_EQ(all.front(), QStringLiteral("and"));
    EXPECT_FALSE(all.contains(QStringLiteral("return")));
    EXPECT_FALSE(all.contains(QStringLiteral("none")));
    const QStringList formula = completion_words(true);
    EXPECT_LT(formula.size(), all.size());
    for (const block_info& row : block_type_definition::valid_values())
        EXPECT_EQ(formula.contains(QString::fromStdString(row.key)), is_formula_block(row.value)) << row.key;

    // to_qstring_list puts the names first and then the ids, each in the given order; a null list
    // adds nothing.
    const std::vector<prog_id> ids = {{cnumber(0, 0), "pump"}, {cnumber(160, 0), "boiler"}};
    const std::vector<name_hash_record> names = {{"level", "Tank", false}};
    EXPECT_EQ(to_qstring_list(&ids, &names), (QStringList{"level", "pump", "boiler"}));
    EXPECT_EQ(to_qstring_list(nullptr, &names), (QStringList{"level"}));
    EXPECT_TRUE(to_qstring_list(nullptr, nullptr).isEmpty());
}

// A "\n" separator gives plain text. Any other separator gives rich text, with the icon in front
// and the name and current argument in bold; a current of -1 marks no argument. A repeated
// argument is numbered from 1 when none is current and from 0 up to the current one otherwise.
// argc is always the definition's max_args.
TEST(block_descriptions, rich_and_plain_with_the_current_argument)
{
    struct description_case {
        std::uint32_t op;
        const char* sep;
        int current;
        const char* text;
        int lines;
    };
    const std::string icon = "<img src=\":/images/brick.png\" width=\"16\" height=\"16\"></img>";
    const description_case cases[] = {
        {OP_TIMER, "\n", -1, " TIMER\n\n  TIMER (Logic value)", 2},
        {OP_TIMER, "<br/>", 0, " TIMER<br/><br/>  <b>TIMER</b> (<b>Logic value</b>)", 2},
        {OP_SUB, "\n", -1, " SUB\n\n  SUB (Sub_Arg1; Sub_Arg2)", 2},
        {OP_SYS_ERROR, "\n", -1, " SYS_ERROR\n\n  SYS_ERROR ()", 2},
        {OP_EXIT, "<br/>", -1, " EXIT<br/><br/>  <b>EXIT</b> ()", 2},
        // A repeated argument is numbered up to the one typed; the rest stands as "...".
        {OP_AND, "<br/>", 2,
         " AND<br/><br/>  <b>AND</b> (Logic value0; Logic value1; <b>Logic value2</b>; <b>...</b>)", 2},
        {OP_AND, "\n", -1, " AND\n\n  AND (Logic value1; Logic value2; ...)", 2},
        {OP_CALL, "\n", 2, " CALL\n\n  CALL (subprogram; Arg1; Arg2; ...)", 2},
        {OP_NOFM, "<br/>", 3,
         " NofM<br/><br/>  <b>NOFM</b> (Logic value0; Logic value1; Logic value2; <b>Logic value3</b>; <b>...</b>; "
         "<b>Value count</b>)",
         2},
        // Four arguments or more, each on a line of its own.
        {OP_TBL_WRITE, "\n", 1, " TBL_WRITE\n\n  TBL_WRITE (Tbl ref; \nCell num; \nValue; \nLogic signal)", 6},
    };
    for (const description_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.op) + " " + c.sep + " " + std::to_string(c.current));
        const block_description d = block_html_description(block_type(c.op), c.sep, c.current);
        // Only the rich form starts with the icon, so the expected text is built by prefixing it
        // only when the separator is not "\n".
        const std::string expected = (std::string(c.sep) == "\n" ? "" : icon) + c.text;
        EXPECT_EQ(d.text, expected);
        EXPECT_EQ(d.lines, c.lines);
        EXPECT_EQ(d.argc, static_cast<int>(block_type(c.op).definition().max_args));
    }
}

// With argument 30 current, MAX numbers its real arguments up to "Real value30", making a text
// over 300 characters. The text must break onto at least 3 lines.
TEST(block_descriptions, long_argument_lists_break_into_lines)
{
    // Typing one of a repeated block's last arguments gives a long numbered list.
    const block_description d = block_html_description(block_type(OP_MAX), "\n", 30);
    EXPECT_GT(d.text.size(), 300u);
    EXPECT_GE(d.lines, 3);
    std::size_t longest = 0;
    std::size_t start = 0;
    // Measures each segment that ends with a newline and keeps the longest, which must stay within
    // 330 characters.
    for (std::size_t nl = d.text.find('\n'); nl != std::string::npos; start = nl + 1, nl = d.text.find('\n', start))
        longest = std::max(longest, nl - start);
    EXPECT_LE(longest, 330u);
    EXPECT_NE(d.text.find("Real value30"), std::string::npos);
}
