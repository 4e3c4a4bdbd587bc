/*
 * Checks how program_parser::str and subprogram_text turn hand-built blocks into statement text.
 * The cases cover the statement with and without its name, names taken from block positions,
 * comments written as a line of their own, float arguments in a fixed format whatever the global
 * locale, call targets shown by name, public marks, name prefixes, and the error for a reference
 * past the last block. Each fixture test starts from an empty program and creates "Main" on its
 * first use of main_sub. The naming helpers at the end are checked against fixed strings.
 */
#include "zelta7/program/name_hash.h"
#include "zelta7/program/program.h"
#include "zelta7/program/program_parser.h"
#include "zelta7/program/program_records.h"
#include "zelta7/text/program_text_writer.h"

#include "support/error_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <locale>

namespace {

// A program with one subprogram "Main" whose blocks the tests build by hand.
struct writer : ::testing::Test {
    program prog;
    // Creates "Main" on the first call only, so the program stays empty until a test asks for it.
    // Later calls return the same first subprogram.
    subprogram& main_sub()
    {
        if (prog.size() == 0) {
            subprogram s;
            s.set_caption("Main");
            prog.push_back(s);
        }
        return prog.at(0);
    }
    // Appends a block with the opcode to "Main" and names it. An empty name leaves the block
    // unnamed, and the writer then names it by its position.
    block& add(std::uint32_t opcode, const std::string& name)
    {
        block& b = main_sub().add_block(opcode);
        b.name = name;
        return b;
    }
};

TEST_F(writer, statement_forms)
{
    block& x = add(OP_NOT, "x");
    x.add_value_arg(1);
    block& b1 = add(OP_AND, "b1");
    // Block 0 is x, so it reads "x" by name and "block1" by position: positions are written
    // counting from one.
    b1.add_ref_arg(cnumber(cnumber::block_code, 0));
    // The true marks the argument as inverted, written with "~". Regulator index 2 is written
    // REG3.
    b1.add_ref_arg(cnumber(cnumber::regulator_code, 2), true);
    add(OP_END, "");

    // The second flag writes the "name = " part and the third writes references by position
    // instead of by name.
    EXPECT_EQ(program_parser::str(b1, true, false, false, ""), "b1 = and(x; ~REG3)");
    EXPECT_EQ(program_parser::str(b1, true, true, false, ""), "b1 = and(block1; ~REG3)");
    EXPECT_EQ(program_parser::str(b1, false, false, false, ""), "and(x; ~REG3)");
    // An unnamed block is named after its position, and so are references to it.
    EXPECT_EQ(program_parser::str(prog.at(0).at(2), true, false, true, ""), "block3 = end()");
    b1.add_ref_arg(cnumber(cnumber::block_code, 2));
    EXPECT_EQ(program_parser::str(b1, false, false, true, ""), "and(x; ~REG3; block3)");

    b1.comment = "check";
    // The comment is written after "//" on a line of its own, but only when the name part is
    // written, as the next check shows.
    EXPECT_EQ(program_parser::str(b1, true, false, false, ""), "//check\nb1 = and(x; ~REG3; block3)");
    EXPECT_EQ(program_parser::str(b1, false, false, false, ""), "and(x; ~REG3; block3)");
}

TEST_F(writer, numbers_in_the_classic_locale)
{
    struct row {
        float value;
        const char* text;
    };
    // Values from 1e6 up and below 1e-4 switch to exponent form, and six significant digits are
    // kept: 1/3 gives 0.333333 and 123.4567 gives 123.457.
    const row rows[] = {{1.5f, "1.5"},     {2, "2"},          {100000, "100000"}, {1000000, "1e+06"},
                        {0.0001f, "0.0001"}, {0.00001f, "1e-05"}, {1.0f / 3, "0.333333"}, {123.4567f, "123.457"},
                        {-2.5f, "-2.5"}};
    // A global locale with a decimal comma must not leak into the text.
    const std::locale saved = std::locale::global(std::locale::classic());
    // The constructor throws when that locale is not installed, and the test then goes on with
    // only the C-level setting below.
    try {
        std::locale::global(std::locale("de_DE.UTF-8"));
    } catch (const std::runtime_error&) {
    }
    // Sets the C library's numeric locale too, which printf-style formatting reads.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    for (const row& r : rows) {
        block& b = add(OP_ADD, "n");
        b.args.push_back(block_arg(r.value));
        EXPECT_EQ(program_parser::str(b, false, false, false, ""), std::string("add(") + r.text + ")") << r.text;
    }
    // Restores both the C numeric locale and the saved global locale, so later tests see the
    // classic format.
    std::setlocale(LC_NUMERIC, "C");
    std::locale::global(saved);
}

TEST_F(writer, calls_arguments_and_identifiers)
{
    // The global name list decides how a call's first value is written: 54906, checked next to be
    // the name_hash of "SUB1", comes out as SUB1.
    subprogram_names() = {"Other", "SUB1"};
    ASSERT_EQ(name_hash("SUB1"), 54906u);
    block& call = add(OP_CALL, "c");
    call.add_value_arg(54906);
    // Argument index 1 is written arg2, counting from one like block positions.
    call.add_ref_arg(cnumber::from_argument(1));
    EXPECT_EQ(program_parser::str(call, false, false, false, ""), "call(SUB1; arg2)");
    block& lost = add(OP_DYN_CALL, "d");
    // 1234 matches no listed name and is written as invalid_sub_name.
    lost.add_value_arg(1234);
    EXPECT_EQ(program_parser::str(lost, false, false, false, ""), "dyn_call(invalid_sub_name)");
    // Clears the global list so later tests start without it.
    subprogram_names().clear();

    // A subprogram named by its hash shows the registered name, or nothing.
    prog.register_name("Pump", "", false);
    block& by_name = add(OP_ADD, "e");
    // "pump" finds the registered "Pump", so the lookup ignores letter case, and the unknown name
    // is written as empty text.
    by_name.add_ref_arg(cnumber::from_subprogram("pump"));
    by_name.add_ref_arg(cnumber::from_subprogram("unknown"));
    EXPECT_EQ(program_parser::str(by_name, false, false, false, ""), "add(Pump; )");
}

TEST_F(writer, public_names_and_prefixes)
{
    add(OP_NOT, "a").add_value_arg(0);
    add(OP_NOT, "b").add_value_arg(0);
    block& c = add(OP_ADD, "c");
    c.add_ref_arg(cnumber(cnumber::block_code, 0));
    // As the expected text shows, registering b with false puts "public" before it, while a,
    // registered with true, gets no mark.
    prog.register_name("b", "Main", false);
    prog.register_name("a", "Main", true);

    EXPECT_EQ(subprogram_text(main_sub(), "\n"), "a = not(0)\npublic b = not(0)\nc = add(a)\n");
    // With prefix f every block name becomes f_name and references follow, while the last block
    // takes the bare prefix as its name.
    EXPECT_EQ(subprogram_text(main_sub(), "\n", "f"), "f_a = not(0)\npublic f_b = not(0)\nf = add(f_a)\n");
    // The last block under a prefix is public when the prefix is registered program-wide.
    prog.register_name("f", "", false);
    EXPECT_EQ(program_parser::str(c, true, false, true, "f"), "public f = add(f_a)");
}

TEST_F(writer, subprogram_texts_and_separators)
{
    // An empty subprogram writes as empty text, with no trailing newline.
    EXPECT_EQ(subprogram_text(main_sub(), "\n"), "");
    block& b1 = add(OP_NOT, "b1");
    b1.add_value_arg(1);
    add(OP_NOT, "b2").add_value_arg(2);
    // The separator goes only between statements, and the text ends with a newline. With an empty
    // separator the statements run together.
    EXPECT_EQ(subprogram_text(main_sub(), ""), "b1 = not(1)b2 = not(2)\n");
    b1.comment = "c";
    // Once a block has a comment, a newline follows its statement even with an empty separator,
    // and with "\n" it is not doubled.
    EXPECT_EQ(subprogram_text(main_sub(), ""), "//c\nb1 = not(1)\nb2 = not(2)\n");
    EXPECT_EQ(subprogram_text(main_sub(), "\n"), "//c\nb1 = not(1)\nb2 = not(2)\n");
}

TEST_F(writer, dangling_block_reference)
{
    // The four unnamed blocks take positions 0 to 3 and b2 is at 4, so index 7 points past the
    // end.
    for (int i = 0; i < 4; ++i)
        add(OP_NOT, "").add_value_arg(0);
    block& b2 = add(OP_ADD, "b2");
    b2.add_ref_arg(cnumber(cnumber::block_code, 7));
    // With the fourth flag set the writer throws argument_not_found, naming the missing position.
    // The message starts with the block name, or with the operation name when the name part is
    // off.
    EXPECT_EQ(test::error_text<program::argument_not_found>([&] { program_parser::str(b2, true, false, true, ""); }),
              "Block b2: Argument name not found: \"block8\"");
    EXPECT_EQ(test::error_text<program::argument_not_found>([&] { program_parser::str(b2, false, false, true, ""); }),
              "Block add: Argument name not found: \"block8\"");
    // Without that flag the missing position is written as it stands.
    EXPECT_EQ(program_parser::str(b2, true, false, false, ""), "b2 = add(block8)");
    // subprogram_text checks references, so the whole text fails.
    EXPECT_THROW(subprogram_text(main_sub(), "\n"), program::argument_not_found);
}

TEST(program_text_names, vocabulary)
{
    EXPECT_EQ(arg_name(0), "arg1");
    EXPECT_EQ(arg_name(31), "arg32");
    // The pattern takes "sub" in any letter case, one to three digits, then any letters, digits or
    // underscores.
    EXPECT_EQ(sub_name_regex(), "[sS][uU][bB](\\d{1,3})[a-zA-Z0-9_]*");
    EXPECT_EQ(prefixed_name("", "x"), "x");
    EXPECT_EQ(prefixed_name("f", "x"), "f_x");
    EXPECT_EQ(inline_formula_marker(), "inline_formula_argument");
    // The argument name joins the statement name, the marker and a one-based index.
    EXPECT_EQ(inline_formula_arg_name("y", 0), "y_inline_formula_argument1");
    block b(OP_ADD);
    // The name still counts as an inline formula argument with more text after the index.
    b.name = "q_inline_formula_argument2_block1";
    EXPECT_TRUE(is_inline_formula_arg(b));
    b.name = "q";
    EXPECT_FALSE(is_inline_formula_arg(b));
}

} // namespace
