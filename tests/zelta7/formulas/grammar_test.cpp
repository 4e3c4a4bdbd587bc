// The formula language: what texts compile into, and the messages of texts that are not
// formulas.
#include "formula_test_support.h"

#include "support/exceptions_log.h"
#include "zelta7/formulas/aout_formula_grammar.h"
#include "zelta7/formulas/formula_block_types.h"
#include "zelta7/program/name_hash.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace formula_test;

namespace {

// One formula text and the describe() string it must compile to; inline_mode defaults to false, so
// output-mode cases leave it out.
struct compile_case {
    const char* text;
    const char* blocks;
    bool inline_mode = false;
};

// gtest prints a parameter through this, so a failing case is named by its formula text.
std::ostream& operator<<(std::ostream& out, const compile_case& c) { return out << c.text; }

class compiles : public ::testing::TestWithParam<compile_case> {};

// Texts as the compiler reads them (boundary operands written out where a call needs one).
TEST_P(compiles, into_blocks_in_post_order)
{
    // No program is passed, so only literal channel and register names can be operands.
    EXPECT_EQ(compiled(GetParam().text, nullptr, GetParam().inline_mode), GetParam().blocks);
}

// A lone operand becomes a one-argument ADD ("5" gives ADD(5)). A minus before a number literal
// folds into the constant ("2 * -3" gives MUL(2; -3)), and elsewhere it becomes MUL by -1. ASK_LIM
// swaps its first two arguments. The leading AI1.50 of a variable-count call never reaches the
// block.
INSTANTIATE_TEST_SUITE_P(
    output_mode, compiles,
    ::testing::Values(
        compile_case {"1 + 2 * 3", "MUL(2; 3) ADD(1; @0)"},
        compile_case {"ai1.1 - ai1.2 - ai1.3", "SUB(AI1.1; AI1.2) SUB(@0; AI1.3)"},
        compile_case {"ai1.1 - (ai1.2 - ai1.3)", "SUB(AI1.2; AI1.3) SUB(AI1.1; @0)"},
        compile_case {"ai1.1 / (2 - DO3.10) * 4", "SUB(2; DO3.10) DIV(AI1.1; @0) MUL(@1; 4)"},
        compile_case {"-ai1.1", "MUL(AI1.1; -1)"},
        compile_case {"-(ai1.1 + 2)", "ADD(AI1.1; 2) MUL(@0; -1)"},
        compile_case {"5", "ADD(5)"},
        compile_case {"ai1.1", "ADD(AI1.1)"},
        compile_case {"-5", "ADD(-5)"},
        compile_case {"2 * -3", "MUL(2; -3)"},
        compile_case {"ai1.1 + -ai1.2", "MUL(AI1.2; -1) ADD(AI1.1; @0)"},
        compile_case {"ai1.1 - -ai1.2", "MUL(AI1.2; -1) SUB(AI1.1; @0)"},
        compile_case {"2,5 * ai1.1", "MUL(2.5; AI1.1)"},
        compile_case {"1.5e2 * 1", "MUL(150; 1)"},
        compile_case {"0.123456 * 1", "MUL(0.12346; 1)"},
        compile_case {"nan", "ADD(nan)"},
        compile_case {"-Infinity", "ADD(-inf)"},
        compile_case {"reg2 * 2", "MUL(REG2; 2)"},
        compile_case {"ASK_LIM(ai1.1; 2)", "ASK_LIM(2; AI1.1)"},
        compile_case {"ASK_LIM(ai1.1; 2; 5)", "ASK_LIM(2; AI1.1; 5)"},
        compile_case {"1 + ask_lim(ai1.1; 2; ai1.2 * 3)", "MUL(AI1.2; 3) ASK_LIM(2; AI1.1; @0) ADD(1; @1)"},
        compile_case {"DELAY(ai1.1; 1,5; 3)", "DELAY(AI1.1; 1.5; 3)"},
        compile_case {"UP_HYSTER(ai1.1; 2; 1)", "UP_HYSTER(AI1.1; 2; 1)"},
        compile_case {"DOWN_HYSTER(ai1.1; 2; 1)", "DOWN_HYSTER(AI1.1; 2; 1)"},
        compile_case {"IF(ai1.1; 1; 2)", "IF(AI1.1; 1; 2)"},
        compile_case {"ALARM(1; 2; 3; 4)", "ALARM(1; 2; 3; 4)"},
        compile_case {"VALVE(1; 2; 3; ai1.1)", "VALVE(1; 2; 3; AI1.1)"},
        compile_case {"TBL_SEL(tbl3; ai1.1)", "TBL_SEL(TBL3; AI1.1)"},
        compile_case {"Tbl_Approx(TBL1; 2)", "TBL_APPROX(TBL1; 2)"},
        compile_case {"REG_GETPAR(reg5; 2)", "REG_GETPAR(REG5; 2)"},
        compile_case {"CHANNEL_STATE(ai1.1; 2)", "CHANNEL_STATE(AI1.1; 2)"},
        compile_case {"SYS_ERROR()", "SYS_ERROR()"},
        compile_case {"sys_error() + 1", "SYS_ERROR() ADD(@0; 1)"},
        // Table functions in any case, nested through the stack of calls.
        compile_case {"SIN(ABS(ai1.1))", "ABS(AI1.1) SIN(@0)"},
        compile_case {"sin (ai1.1)", "SIN(AI1.1)"},
        compile_case {"Pwr(ai1.1; 2)", "PWR(AI1.1; 2)"},
        compile_case {"NODE_STATE(1; 2) + TRG(3; 4)", "NODE_STATE(1; 2) TRG(3; 4) ADD(@0; @1)"},
        // Names that begin like a channel are still calls.
        compile_case {"DIFF(ai1.1; 10)", "DIFF(AI1.1; 10)"},
        compile_case {"down_hyster(ai1.1; 1; 0)", "DOWN_HYSTER(AI1.1; 1; 0)"},
        // Variable-count calls stop at their boundary operand.
        compile_case {"MAX(AI1.50;ai1.1;ai1.2) + MIN(AI1.50;ai1.3;ai1.4)",
                      "MAX(AI1.1; AI1.2) MIN(AI1.3; AI1.4) ADD(@0; @1)"},
        compile_case {"1 + MAX(AI1.50;2;3)", "MAX(2; 3) ADD(1; @0)"},
        compile_case {"max(AI1.50;1 2)", "MAX(1; 2)"},
        compile_case {"MEDIAN_SEL(AI1.50;ai1.1; ai1.2)", "MEDIAN_SEL(AI1.1; AI1.2)"},
        compile_case {"MAX(AI1.50;ASK_LIM(ai1.1; 2; 5); 3)", "ASK_LIM(2; AI1.1; 5) MAX(@0; 3)"},
        compile_case {"MEAN_SEL(AI1.50;1) + PRIO_SEL(AI1.50;2)", "MEAN_SEL(1) PRIO_SEL(2) ADD(@0; @1)"},
        compile_case {"OR(AI1.50;di1.1; di1.2) * AND(AI1.50;di1.3)", "OR(DI1.1; DI1.2) AND(DI1.3) MUL(@0; @1)"},
        compile_case {"DSC_PACK(AI1.50;1; 0)", "DSC_PACK(1; 0)"},
        compile_case {"BREAK(AI1.50;ai1.1; ai1.2)", "BREAK(AI1.1; AI1.2)"},
        // Texts that are no formula compile to nothing.
        compile_case {"", ""},
        compile_case {"ai1.1 +", ""},
        compile_case {"ai1.1 2", ""},
        compile_case {"ai1.1 > 2", ""},
        compile_case {"ai1.1 + ai1.9", ""}));

// Comparisons and logic operators become GT, GTE, LT, LTE, EQ, AND, OR and NOT. Each occurrence of
// an unknown name takes the next argument number, so "x + y + x" uses $0, $1 and $2.
INSTANTIATE_TEST_SUITE_P(
    inline_mode, compiles,
    ::testing::Values(
        compile_case {"ai1.1 > 2", "GT(AI1.1; 2)", true},
        compile_case {"1 >= 2 && 3 < 4 || !5", "GTE(1; 2) LT(3; 4) AND(@0; @1) NOT(5) OR(@2; @3)", true},
        compile_case {"1 <= 2 == 3 > 4", "LTE(1; 2) GT(3; 4) EQ(@0; @1)", true},
        compile_case {"x + y + x", "ADD($0; $1) ADD(@0; $2)", true},
        compile_case {"sinx + 1", "ADD($0; 1)", true},
        compile_case {"SIN(AI1.50;x)", "SIN($0)", true},
        compile_case {"sys_error(AI1.50)", "SYS_ERROR()", true},
        compile_case {"IS_BIT(AI1.50;x; 3)", "IS_BIT($0; 3)", true}));

// argument_names lists the names in order of occurrence, with repeats kept: "x + y + x" gives x,
// y, x, matching $0..$2.
TEST(compile, inline_formulas_and_their_arguments)
{
    const struct {
        const char* text;
        const char* blocks;
        std::vector<std::string> names;
    } cases[] = {
        {"x + y", "ADD($0; $1)", {"x", "y"}},
        {"x + y + x", "ADD($0; $1) ADD(@0; $2)", {"x", "y", "x"}},
        {"ai1.1 > 2", "GT(AI1.1; 2)", {}},
        {"a >= 1 && b < 2 || !c", "GTE($0; 1) LT($1; 2) AND(@0; @1) NOT($2) OR(@2; @3)", {"a", "b", "c"}},
        {"level_2 == 1", "EQ($0; 1)", {"level_2"}},
        {"sinx + 1", "ADD($0; 1)", {"sinx"}},
        {"sin(x)", "SIN($0)", {"x"}},
        {"MAX(a; b) + MIN(c; d)", "MAX($0; $1) MIN($2; $3) ADD(@0; @1)", {"a", "b", "c", "d"}},
        {"IS_BIT(x; 3)", "IS_BIT($0; 3)", {"x"}},
        {"delay(x; 1; 0)", "DELAY($0; 1; 0)", {"x"}},
        {"nofm(a; b; 1)", "NOFM($0; $1; 1)", {"a", "b"}},
        {"SYS_ERROR()", "SYS_ERROR()", {}},
    };
    for (const auto& c : cases) {
        // The true puts the formula in inline mode.
        aout_formula f(c.text, true);
        const auto status = f.status(nullptr);
        // The status and name checks are skipped for SYS_ERROR() alone, but its blocks are still
        // compared below.
        if (std::string(c.text) != "SYS_ERROR()") {
            // status.first is read through value(); the message is added to the failure output so
            // a refused text shows why.
            EXPECT_EQ(status.first.value(), aout_formula::ok) << c.text << status.second;
            EXPECT_EQ(f.argument_names, c.names) << c.text;
        }
        // A new subprogram for each case keeps blocks of one case out of the next.
        subprogram out(true);
        EXPECT_EQ(describe(f.to_subprogram(out, nullptr)), c.blocks) << c.text;
    }
}

// ---- messages ---------------------------------------------------------------------------------

struct message_case {
    // The message expected from the status check, or empty when the text is a formula.
    const char* text;
    const char* message;
};

std::ostream& operator<<(std::ostream& out, const message_case& c) { return out << c.text; }

class messages : public ::testing::TestWithParam<message_case> {};

TEST_P(messages, of_the_text_check)
{
    // Output mode and no program, as message_of's defaults give.
    EXPECT_EQ(message_of(GetParam().text), GetParam().message);
}

// A message is " : " followed by what was expected, plus either "in end" or the rest of the text
// from where reading stopped. For example, "ai1.1 2" stops after ai1.1 and reports "2". Spacing
// matters: "ai1.1 + -ai1.2" compiles, but "ai1.1+-ai1.2" is refused.
INSTANTIATE_TEST_SUITE_P(
    output_mode, messages,
    ::testing::Values(
        message_case {"ai1.1 + ai1.2", ""},
        message_case {"   ", " : unknown param \"   \""},
        message_case {"ai1.1 +", " : expected <Operand> in end"},
        message_case {"1 +   ", " : expected <Operand> in end"},
        message_case {"ai1.1 * ", " : expected <Operand> in end"},
        message_case {"ai1.1 2", " : unknown param \"2\""},
        message_case {"2 * (ai1.1 + 3", " : expected symbol \")\" in end"},
        message_case {"2 * (ai1.1 + 3 ; 4", " : expected symbol \")\" in position \"; 4\""},
        message_case {"ai1.1 > 2", " : unknown param \"> 2\""},
        message_case {"ai1.1+-ai1.2", " : unknown param \"+-ai1.2\""},
        message_case {"ai1.1--ai1.2", " : unknown param \"--ai1.2\""},
        message_case {"ai1.1 + ai1.9", " : unknown param \"ai1.9\""},
        message_case {"AI1.50 * 2", " : unknown param \"AI1.50 * 2\""},
        message_case {"ai1x", " : expected symbol \".\" in position \"x\""},
        message_case {"ai1.", " : expected integer value in end"},
        message_case {"reg", " : expected integer value in end"},
        message_case {"MEDIAN_SEL(ai1.1; ai1.2)", " : unknown param \"MEDIAN_SEL(ai1.1; ai1.2)\""},
        message_case {"MEDIAN_SEL(ai1.1; ai1.2; ai1.3)", ""},
        message_case {"PWR(ai1.1)", " : expected symbol \";\" in position \")\""},
        message_case {"SIN(ai1.1; 2)", " : expected symbol \")\" in position \"; 2)\""},
        message_case {"SIN()", " : expected <Operand> in position \")\""},
        message_case {"DELAY(ai1.1; x; 3)", " : expected real value in position \"x; 3)\""},
        message_case {"DELAY(ai1.1; 1; 2.5)", " : expected symbol \")\" in position \".5)\""},
        message_case {"TBL_SEL(ai1.1; 2)", " : expected <Table name> in position \"ai1.1; 2)\""},
        message_case {"CHANNEL_STATE ai1.1", " : expected symbol \"(\" in position \"ai1.1\""},
        message_case {"ASK_LIM(x; 2)", " : expected <Channel> in position \"x; 2)\""},
        message_case {"ASK_LIM(ai1.1; 2; )", " : expected <Operand> in position \" )\""},
        message_case {"IF(1; 2)", " : expected symbol \";\" in position \")\""},
        message_case {"CALL(Pump)", " : unknown param \"CALL(Pump)\""},
        message_case {"sin + 1", " : unknown param \"sin + 1\""}));

// Even in inline mode a name that starts like a channel or register is read as one, so "dist"
// fails at "st" and "regular" fails at "ular + 1".
TEST(messages_inline, channel_prefixes_and_function_names)
{
    EXPECT_EQ(message_of("dist", nullptr, true), " : expected integer value in position \"st\"");
    EXPECT_EQ(message_of("regular + 1", nullptr, true), " : expected integer value in position \"ular + 1\"");
    EXPECT_EQ(message_of("x +", nullptr, true), " : expected <Operand> in end");
    // A missing right operand is named after the grammar level of its operator: expression2 after
    // a comparison, expression3 after ==, expression4 after &&.
    EXPECT_EQ(message_of("x >", nullptr, true), " : expected <expression2> in end");
    EXPECT_EQ(message_of("x ==", nullptr, true), " : expected <expression3> in end");
    EXPECT_EQ(message_of("x &&", nullptr, true), " : expected <expression4> in end");
    EXPECT_EQ(message_of("sin + 1", nullptr, true), " : unknown param \"sin + 1\"");
    EXPECT_EQ(message_of("x >> 1", nullptr, true), " : unknown param \">> 1\"");
}

TEST(messages, thirty_three_arguments_are_too_many)
{
    // ai1.1 followed by 1 to 31 makes 32 arguments; appending "; 32" makes 33.
    std::string args = "ai1.1";
    for (int i = 1; i < 32; ++i)
        args += "; " + std::to_string(i);
    EXPECT_EQ(message_of("MAX(" + args + ")"), "");
    // The message for too many arguments has no " : " prefix and names the function in upper case,
    // even when the text is written in lower case.
    EXPECT_EQ(message_of("MAX(" + args + "; 32)"), "Exceeded max counts of arguments in function MAX.");
    subprogram out(true);
    aout_formula f("max(" + args + ")");
    // All 32 arguments are kept in the one block.
    EXPECT_EQ(f.to_subprogram(out, nullptr).size(), 1u);
    EXPECT_EQ(out.at(0).args.size(), 32u);
    // The same object and output subprogram are reused; after the refused text the result holds no
    // blocks, although out held one from the previous call.
    f.text = "max(" + args + "; 32)";
    EXPECT_EQ(f.to_subprogram(out, nullptr).size(), 0u);
}

TEST(messages, nesting_deeper_than_any_formula_is_refused)
{
    // Wraps ai1.1 in depth pairs of parentheses.
    const auto nested = [](std::size_t depth) {
        return std::string(depth, '(') + "ai1.1" + std::string(depth, ')');
    };
    // A depth of 100 is accepted.
    EXPECT_EQ(message_of(nested(100)), "");
    EXPECT_EQ(compiled(nested(100)), "ADD(AI1.1)");
    // The 101st opening parenthesis is refused, so the message repeats the text from there:
    // substr(100) drops the 100 accepted ones.
    EXPECT_EQ(message_of(nested(100000)), " : unknown param \"" + nested(100000).substr(100) + "\"");
    EXPECT_EQ(compiled(nested(100000)), "");
    // The call's parenthesis counts as a level: after SIN( only 99 more are taken, and the message
    // starts at the innermost "(".
    EXPECT_EQ(message_of("SIN(" + nested(100) + ")"), " : unknown param \"(ai1.1" + std::string(101, ')') + "\"");
}

// ---- the program's names ----------------------------------------------------------------------

class with_program : public ::testing::Test {
protected:
    program prog;

    // AI1.1, REG3, TBL2 and AI1.2 get single-point names, while "Boiler" names the AI2 group. Pump
    // is marked as called and Hidden is not.
    with_program()
    {
        prog.set_prog_id(cnumber::parse("AI1.1"), "Temp");
        prog.set_prog_id(cnumber::parse("REG3"), "Level");
        prog.set_prog_id(cnumber::parse("TBL2"), "Curve");
        prog.set_prog_id(cnumber::parse("AI1.2"), "T");
        prog.set_prog_id(cnumber::parse("AI2"), "Boiler");
        subprogram pump;
        pump.set_caption("Pump");
        pump.called = true;
        prog.push_back(pump);
        subprogram closed;
        closed.set_caption("Hidden");
        prog.push_back(closed);
    }
};

// CALL compiles its subprogram name to name_hash of the caption. callN takes N-1 further operands,
// which are compiled like any other operands.
TEST_F(with_program, identifiers_and_called_subprograms)
{
    const std::string pump = std::to_string(name_hash("Pump"));
    EXPECT_EQ(compiled("Temp * 2 + Level", &prog), "MUL(AI1.1; 2) ADD(@0; REG3)");
    // Curve resolves to TBL2 in the operand position as well as the table name.
    EXPECT_EQ(compiled("TBL_SEL(tbl2; Curve)", &prog), "TBL_SEL(TBL2; TBL2)");
    EXPECT_EQ(compiled("T + Temp", &prog), "ADD(AI1.2; AI1.1)");
    EXPECT_EQ(compiled("CALL(Pump)", &prog), "CALL(" + pump + ")");
    EXPECT_EQ(compiled("call2(Pump; 3) + call4(Pump; 1; 2; Temp)", &prog),
              "CALL(" + pump + "; 3) CALL(" + pump + "; 1; 2; AI1.1) ADD(@0; @1)");
    // An uncalled subprogram is refused, and so is a caption in other case, as the next line
    // shows.
    EXPECT_EQ(message_of("CALL(Hidden)", &prog), " : unknown param \"CALL(Hidden)\"");
    EXPECT_EQ(message_of("CALL(pump)", &prog), " : unknown param \"CALL(pump)\"");
    // A name that designates a whole group gives no operand: an error, not a missing one.
    EXPECT_EQ(message_of("Boiler + 1", &prog), " : unknown param \"Boiler + 1\"");
    EXPECT_EQ(compiled("Boiler + 1", &prog), "");
    // Identifiers are whole words: "Tx" is no T followed by x.
    EXPECT_EQ(message_of("Tx", &prog), " : unknown param \"Tx\"");
    aout_formula inline_formula("Tx + T", true);
    EXPECT_EQ(inline_formula.status(&prog).second, "");
    EXPECT_EQ(inline_formula.argument_names, (std::vector<std::string> {"Tx"}));
}

// One compiler serves a whole load: every text, also one after a text that failed halfway
// (an open call, a rolled-back attempt, collected arguments), compiles as on its own.
TEST_F(with_program, one_compiler_compiles_each_text_as_a_new_grammar_would)
{
    // The texts include unfinished calls, refused texts and both modes, interleaved, so that any
    // state left by one text would change the next.
    const struct {
        const char* text;
        bool inline_mode;
    } texts[] = {
        {"Temp * 2 + Level", false},
        {"max(AI1.50;ai1.1;ai1.2) + 1", false},
        {"MAX(ai1.1; ", false},
        {"ai1.1 + 1", false},
        {"x + y + x", true},
        {"CALL(Pump) + call2(Pump; 3)", false},
        {"a >= 1 && b < 2 || !c", true},
        {"sin(", true},
        {"sin(x)", true},
        {"ai1.1 2", false},
        {"Boiler + 1", false},
        {"TBL_SEL(tbl2; Curve)", false},
        {"", false},
        {"Temp", false},
    };
    // One compiler bound to prog is used for every text; each result must equal a fresh static
    // compile.
    aout_formula_compiler shared(&prog);
    for (const auto& t : texts) {
        subprogram alone(true), batched(true);
        aout_formula::compile(alone, t.text, &prog, t.inline_mode);
        shared.compile(batched, t.text, t.inline_mode);
        EXPECT_EQ(describe(batched), describe(alone)) << t.text;
        // Block counts are compared as well as the descriptions.
        EXPECT_EQ(batched.size(), alone.size()) << t.text;

        // As the load compiles the formulas of the outputs.
        const std::string rewritten = aout_formula::rewrite_for_compilation(t.text, t.inline_mode);
        subprogram through(true);
        shared.compile(through, rewritten, t.inline_mode);
        EXPECT_EQ(describe(through), compiled_formula(t.text, &prog, t.inline_mode)) << t.text;
    }
}

// ---- lists and logging ------------------------------------------------------------------------

TEST(function_lists, sizes_and_members)
{
    // The output-mode list has 19 types, and so does the inline list; the alternative list grows
    // from 15 to 38 in inline mode.
    EXPECT_EQ(formula_block_types(false).size(), 19u);
    EXPECT_EQ(formula_block_types(true), formula_block_types(false));
    EXPECT_EQ(formula_block_types_alt(false).size(), 15u);
    EXPECT_EQ(formula_block_types_alt(true).size(), 38u);
    EXPECT_TRUE(is_formula_block(OP_SIN));
    EXPECT_TRUE(is_formula_block(OP_TBL_SEL));
    // RETURN counts as a formula block, while ADD and GOTO do not.
    EXPECT_TRUE(is_formula_block(OP_RETURN));
    EXPECT_FALSE(is_formula_block(OP_ADD));
    EXPECT_FALSE(is_formula_block(OP_MEMORY)); // only an inline function
    EXPECT_FALSE(is_formula_block(OP_GOTO));
}

TEST(logging, the_check_writes_nothing_and_a_compile_its_error)
{
    // The log is read before and after, so only text added by these calls is checked.
    const std::string before = test::read_log();
    EXPECT_NE(message_of("ai1.1 + (2 * "), "");
    // The status check leaves the log as it was.
    EXPECT_EQ(test::read_log(), before);
    EXPECT_EQ(compiled("ai1.1 + (2 * "), "");
    const std::string after = test::read_log();
    ASSERT_GT(after.size(), before.size());
    // The search starts at before.size(), so only the new log text counts; the message quotes the
    // remaining empty text.
    EXPECT_NE(after.find("Syntax error: expecting <Operand> here: \"\"", before.size()), std::string::npos)
        << after.substr(before.size());
    EXPECT_NE(after.find("aout_formula", before.size()), std::string::npos);
}

TEST(numbers, read_as_the_language_reads_them)
{
    float v = 0;
    // A comma is read as the decimal separator.
    EXPECT_TRUE(read_formula_number("1,5", v));
    EXPECT_EQ(v, 1.5f);
    EXPECT_TRUE(read_formula_number("-2e3", v));
    EXPECT_EQ(v, -2000.0f);
    // The whole string must be a number: a trailing space makes it fail.
    EXPECT_FALSE(read_formula_number("1,5 ", v));
    EXPECT_FALSE(read_formula_number("x", v));
}

} // namespace
