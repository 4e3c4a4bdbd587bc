/*
 * Checks parse_structured_text, which rewrites program text into one named statement per line. The
 * tests cover padding, unnamed lines, comments, inline formulas split into generated blocks,
 * ifstart structures lowered into if_goto and goto blocks, and error messages. The fixture
 * installs the formula stub for each TEST_F, so formula expansions follow the stub's block order.
 * One test switches to the program's own formula language instead. The last test reads the
 * parser's enum tables, state names and token helpers directly.
 */
#include "formula_stub.h"
#include "zelta7/program/program.h"
#include "zelta7/text/line_parsers.h"

#include "support/error_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// out starts as a marker, so a test can see when text leaves the output unchanged, as blanks and
// comments alone do.
std::string expand(const std::string& text)
{
    std::string out = "untouched";
    parse_structured_text(text, out);
    return out;
}

std::string failure(const std::string& text)
{
    return test::error_text<program::syntax_error>([&] { expand(text); });
}

// The scope is a member, so the stub is installed before each test body and the earlier compiler
// is restored after it.
struct line_parsers : ::testing::Test {
    text_test::formula_stub_scope stub;
};

TEST_F(line_parsers, plain_lines)
{
    EXPECT_EQ(expand(" \n\t/ //\n"), "untouched");
    // The name keeps the blanks typed before "=".
    EXPECT_EQ(expand("x = NOT(1)"), "\nx  = NOT(1)\n");
    // The blanks typed before = are kept and " = " is appended: x= gives one blank, x = gives two.
    EXPECT_EQ(expand("x= NOT(1)"), "\nx = NOT(1)\n");
    // Unnamed statements are named after the lines recorded before them.
    EXPECT_EQ(expand("NOT(1)\nNOT(2)"), "\nline1 = NOT(1)\nline2 = NOT(2)\n");
    // Comment and empty lines are kept as empty lines; trailing slashes go.
    EXPECT_EQ(expand("a = NOT(1)\n\n// c\nb = NOT(2) // d\nNOT(3)//"),
              "\na  = NOT(1)\n\n\nb  = NOT(2)\n\nline6 = NOT(3)\n");
    // Arguments keep their spacing; "public" marks only as a word of its own.
    EXPECT_EQ(expand("public x = ADD( a;-1e+5 )"), "\npublic  x  = ADD( a;-1e+5 )\n");
    EXPECT_EQ(expand("publicx = NOT(1)"), "\npublicx  = NOT(1)\n");
    EXPECT_EQ(expand("e = END()\nf = END( )"), "\ne  = END()\nf  = END()\n");
}

TEST_F(line_parsers, errors_name_the_line_and_the_fault)
{
    struct row {
        const char* text;
        const char* message;
    };
    // Each message is the text read up to the fault, then " - " and the fault; a fault on a later
    // line starts at that line's newline, without the earlier lines.
    const row rows[] = {
        {"x = NOT(a", "x = NOT(a - Last tok"},
        {"a = NOT(1)\nx = FOO(a)", "\nx = FOO( - token_error"},
        {"a = NOT(1)\n)", "\n) - All parser in errors"},
        {"x y = NOT(a)", "x y = - Block name contain space"},
        {"x = ADD(a b)", "x = ADD(a b) - Arg contain space"},
        {"x = ADD(a;)", "x = ADD(a;) - token_error"},
        {"x = GOTO([a])", "x = GOTO([ - token_error"},
        {"x = IF_GOTO([a]; [b])", "x = IF_GOTO([a]; [ - token_error"},
        {"x = y = NOT(1)", "x = y = - Symbols before"},
        {"x = [a+]", "x = [a+] - token_error"},
        {"ifstart([a>1])\nx = NOT(a)", "\nx = NOT(a) - Last tok"},
        {"ifstart([a>1])\nelse\nelse\nendif", "\nelse - All parser in errors"},
    };
    for (const row& r : rows)
        EXPECT_EQ(failure(r.text), r.message) << r.text;
}

TEST_F(line_parsers, formula_statements)
{
    // The stub emits mul before add, so the inner block takes a generated name and the last block
    // takes the statement's own name x.
    EXPECT_EQ(expand("x=[a+b*c]"),
              "\nx_inline_formula_argument1_block1 = mul(b; c)\nx = add(a; x_inline_formula_argument1_block1)\n\n");
    EXPECT_EQ(expand("public x = [ a + 1 ]"), "\npublic x = add(a; 1)\n\n");
    // Formulas inside a call become blocks named after their argument position, and ~ stays in
    // front of the generated name.
    EXPECT_EQ(expand("y = ADD([a+b]; ~[c*2])"),
              "\ny_inline_formula_argument1 = add(a; b)\ny_inline_formula_argument2 = mul(c; 2)\n"
              "y  = ADD(y_inline_formula_argument1;~y_inline_formula_argument2)\n");
    // Names replace the argument references in one pass: arg10 is never read as arg1.
    std::string names;
    // Builds arg10+arg9+...+arg1, so the first block adds arg10 and arg9 and the last one adds
    // arg1.
    for (int i = 1; i <= 10; ++i)
        names += (i > 1 ? "+" : "") + std::string("arg") + std::to_string(11 - i);
    const std::string out = expand("s = [" + names + "]");
    EXPECT_NE(out.find("add(arg10; arg9)"), std::string::npos) << out;
    EXPECT_NE(out.find("; arg1)\n"), std::string::npos) << out;
}

TEST_F(line_parsers, formula_statement_through_the_formula_language)
{
    // With nullptr in place of the stub, formulas still expand through the formula language; the
    // fixture's scope restores the earlier compiler at the end.
    replace_inline_formula_compiler(nullptr);
    EXPECT_EQ(failure("x = [a+]"), "x = [a+] - token_error");
    EXPECT_EQ(failure("x = ADD([a*/b])"), "x = ADD([a*/b] - token_error");
    EXPECT_EQ(expand("x = [a+b]"), "\nx = add(a; b)\n\n");
    EXPECT_EQ(expand("y = [(a+b)*c]"), "\ny_inline_formula_argument1_block1 = add(a; b)\ny = mul(y_inline_formula_argument1_block1; c)\n\n");
}

TEST_F(line_parsers, structures_are_lowered)
{
    // The condition becomes a gt block, and if_goto jumps to the first statement of the true
    // branch or of the else branch. The true branch ends in a goto to the endif label, which is a
    // not(0) block.
    EXPECT_EQ(expand("ifstart([a>1])\nx = ADD(b;1)\nelse\ny = SUB(b;1)\nendif"),
              "\n\nifstart_0_0_inline_formula_argument1 = gt(a; 1)\n\n\n"
              "if_0_0 = if_goto(ifstart_0_0_inline_formula_argument1; x; y)\n"
              "\nx  = ADD(b;1)\n\nif_skip0_0 = goto(endif0_0)\n"
              "\ny  = SUB(b;1)\n\nendif0_0 = not(0)\n");
    // Without elseif and else: no skip, the false target is the closing label; an empty
    // branch jumps there too.
    EXPECT_EQ(expand("c = ifstart(~[a>1])\nendif"),
              "\n\nc_inline_formula_argument1 = gt(a; 1)\n\n\n"
              "c = if_goto(~c_inline_formula_argument1; endif0_0; endif0_0)\n\nendif0_0 = not(0)\n");
}

TEST_F(line_parsers, a_statement_may_follow_else_on_its_line)
{
    const std::string out = expand("ifstart([a>1])\nelse x = NOT(1)\nendif");
    EXPECT_NE(out.find("if_0_0 = if_goto(ifstart_0_0_inline_formula_argument1; endif0_0; x)"), std::string::npos) << out;
    EXPECT_NE(out.find("\nx  = NOT(1)\n"), std::string::npos) << out;
}

// Here the outer structure is numbered 1_0 and the nested one 0_0. A branch starting with a
// formula is entered at its first generated block, and a branch starting with a structure at that
// structure's condition block.
TEST_F(line_parsers, branches_are_entered_at_their_first_statement)
{
    const std::string out = expand("ifstart([a>1])\n"
                                   " w = [b*2+1]\n"
                                   "elseif([a<0])\n"
                                   " ifstart([b>0])\n"
                                   "  v = NOT(b)\n"
                                   " endif\n"
                                   "else\n"
                                   " z = [b+1]\n"
                                   "endif");
    EXPECT_NE(out.find("if_1_0 = if_goto(ifstart_1_0_inline_formula_argument1; w_inline_formula_argument1_block1; "
                       "elseif_1_0_inline_formula_argument1)"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("elseif_1_0 = if_goto(elseif_1_0_inline_formula_argument1; "
                       "ifstart_0_0_inline_formula_argument1; z)"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("z = add(b; 1)"), std::string::npos) << out;
}

TEST_F(line_parsers, generated_names_are_unique_and_user_names_stay)
{
    const std::string out = expand("ifstart([a>1])\n x = NOT(1)\nelseif([a>2])\n y = NOT(2)\nendif\n"
                                   "ifstart([my_ifstart>1])\n u = NOT(3)\nelseif([elseif_x>2])\n t = NOT(4)\nendif");
    EXPECT_NE(out.find("gt(my_ifstart; 1)"), std::string::npos) << out;
    EXPECT_NE(out.find("gt(elseif_x; 2)"), std::string::npos) << out;
    // Every name left of " = " is collected; sorting puts duplicates side by side for
    // adjacent_find.
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start < out.size()) {
        std::size_t end = out.find('\n', start);
        const std::string line = out.substr(start, end - start);
        start = end + 1;
        const std::size_t eq = line.find(" = ");
        if (eq != std::string::npos)
            names.push_back(line.substr(0, eq));
    }
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << out;
}

// Fourteen nested ifstarts: exactly one ifstart line is left as written, and the other thirteen
// levels are lowered.
TEST_F(line_parsers, nesting_beyond_thirteen_levels_stays_unlowered)
{
    std::string text;
    for (int i = 0; i < 14; ++i)
        text += "ifstart([a>" + std::to_string(i) + "])\n";
    text += "x = NOT(1)\n";
    for (int i = 0; i < 14; ++i)
        text += "endif\n";
    const std::string out = expand(text);
    EXPECT_NE(out.find("\nifstart("), std::string::npos);
    EXPECT_EQ(out.find("\nifstart(", out.find("\nifstart(") + 1), std::string::npos);
}

// The counters describe the last run only: three unnamed lines give 3, and a later run of one line
// brings line_counter back to 1.
TEST_F(line_parsers, run_state_is_reset_by_every_run)
{
    expand("NOT(1)\nNOT(2)\nNOT(3)");
    EXPECT_EQ(line_counter(), 3);
    EXPECT_EQ(unnamed_block_counter(), 3);
    expand("NOT(1)");
    EXPECT_EQ(line_counter(), 1);
    EXPECT_EQ(parsed_lines().size(), 1u);
}

TEST(line_parser_tables, kinds_errors_and_states)
{
    EXPECT_EQ(tagged_enum<parser_type_definition>::key(PARSER_COMMENT), "//");
    EXPECT_EQ(tagged_enum<parser_type_definition>::caption(PARSER_EMPTY), "emprty_str");
    EXPECT_EQ(tagged_enum<error_type_definition>::caption(ERR_FORMULA_BR_COUNT), "Formula breakets count");
    EXPECT_EQ(tagged_enum<error_type_definition>::key(ERR_ELSE), "else_error");
    // The eleventh entry of the error table has value 17, so values are not positions; caption(21)
    // finds no entry and throws.
    EXPECT_EQ(error_type_definition::values()[10].value, 17u);
    EXPECT_THROW(tagged_enum<error_type_definition>::caption(21), std::out_of_range);

    main_parser root(nullptr);
    EXPECT_EQ(root.state_name(1), "work");
    EXPECT_EQ(root.state_name(-999), "Done");
    EXPECT_EQ(root.state_name(-666), "Error");
    EXPECT_EQ(root.state_name(7), "");
    block_simple_parser b(&root);
    EXPECT_EQ(b.state_name(2), "sigtn_eq");
    empty_str_parser e(&root);
    EXPECT_EQ(e.state(), 2);
    EXPECT_EQ(e.state_name(2), "init");

    // is_name_token accepts one character that is a letter or a blank, and rejects operators, ;
    // and longer strings.
    EXPECT_TRUE(is_name_token("a"));
    EXPECT_TRUE(is_name_token(" "));
    EXPECT_FALSE(is_name_token("+"));
    EXPECT_FALSE(is_name_token(";"));
    EXPECT_FALSE(is_name_token("ab"));
    EXPECT_TRUE(is_catalogue_key("Not"));
    EXPECT_TRUE(is_formula_operator("&&"));
    EXPECT_EQ(scan_statement_head("x = NOT (a)", 0), std::make_pair(std::string("x"), std::string("NOT")));
    EXPECT_EQ(scan_statement_head("NOT", 0), std::make_pair(std::string(), std::string()));
}

} // namespace
