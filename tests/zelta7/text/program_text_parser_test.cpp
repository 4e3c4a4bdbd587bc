/*
 * Tests how program_parser::parse turns the text of one subprogram into blocks and how each
 * argument word is resolved. The words covered are block names, argN references, subprogram names,
 * public names of other subprograms, channel identifiers and jump targets, along with numbers,
 * comments and syntax error messages. The fixture builds a fresh configuration for each test and
 * adds Main on first use. It clears Main's blocks before every parse, so a reference a test keeps
 * to Main stays valid across parses.
 */
#include "zelta7/channels/channel.h"
#include "zelta7/program/name_hash.h"
#include "zelta7/program/program.h"
#include "zelta7/program/program_parser.h"
#include "zelta7/text/program_text_parser.h"
#include "zelta7/text/program_text_writer.h"
#include "zelta7/zelta7.h"

#include "support/error_text.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A subprogram "Main" of the program of a configuration, parsed from the texts of a test.
struct parse_fixture : ::testing::Test {
    std::unique_ptr<zelta7> root = std::make_unique<zelta7>();
    subprogram& main_sub()
    {
        if (root->prog.size() == 0) {
            subprogram s;
            s.set_caption("Main");
            root->prog.push_back(s);
        }
        return root->prog.at(0);
    }
    subprogram& parse(const std::string& text, bool structured = false)
    {
        subprogram& s = main_sub();
        s.clear_blocks();
        program_parser::parse(text, s, structured);
        return s;
    }
    std::string error(const std::string& text, bool structured = false)
    {
        // Gives the exception's text, or "no error" when parsing succeeds, as the tests below rely
        // on.
        return test::error_text([&] { parse(text, structured); });
    }
};

TEST_F(parse_fixture, references_to_blocks_and_channels)
{
    // b2 is used before it is defined and still resolves to block 1, and self refers to its own
    // index 2; ~ sets the inversion flag of the channel argument.
    subprogram& s = parse("b1 = AND(b2; ~DI1.2)\nb2 = NOT(b1)\nself = NOT(self)\n");
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s.at(0).algorithm.value(), OP_AND);
    EXPECT_EQ(s.at(0).args[0], block_arg(cnumber(cnumber::block_code, 1)));
    EXPECT_EQ(s.at(0).args[1], block_arg(cnumber(0, 1), true));
    EXPECT_EQ(s.at(1).args[0], block_arg(cnumber(cnumber::block_code, 0)));
    EXPECT_EQ(s.at(2).args[0], block_arg(cnumber(cnumber::block_code, 2)));

    // The first of two blocks whose names differ only in case.
    parse("x = NOT(1)\nX = NOT(2)\ny = ADD(x; X)\n");
    // Block names compare without case and the first definition wins, so both x and X resolve to
    // block 0.
    EXPECT_EQ(s.at(2).args[0], block_arg(cnumber(cnumber::block_code, 0)));
    EXPECT_EQ(s.at(2).args[1], block_arg(cnumber(cnumber::block_code, 0)));
}

TEST_F(parse_fixture, argument_references)
{
    // argN is case-insensitive, gives index N-1 up to arg33, and ignores a suffix after _, so
    // arg2_speed reads as arg2.
    subprogram& s = parse("a = ADD(arg3; ARG1; arg33; arg2_speed)\n");
    EXPECT_EQ(s.at(0).args[0].ref(), cnumber::from_argument(2));
    EXPECT_EQ(s.at(0).args[1].ref(), cnumber::from_argument(0));
    EXPECT_EQ(s.at(0).args[2].ref(), cnumber::from_argument(32));
    EXPECT_EQ(s.at(0).args[3].ref(), cnumber::from_argument(1));
    EXPECT_EQ(error("a = ADD(arg34)\n"), "Block a: Argument name not found: \"arg34\"");

    EXPECT_EQ(arg_index("arg1"), 0);
    EXPECT_EQ(arg_index("ARG12"), 11);
    // arg_index returns -1 for arg0, for a leading zero and for three digits.
    EXPECT_EQ(arg_index("arg0"), -1);
    EXPECT_EQ(arg_index("arg00"), -1);
    EXPECT_EQ(arg_index("arg123"), -1);
    EXPECT_EQ(reference_base_name("arg2_speed"), "arg2");
    EXPECT_EQ(reference_base_name("ai1.2_x"), "ai1.2");
    EXPECT_EQ(reference_base_name("REG4"), "REG4");
    EXPECT_EQ(reference_base_name("pump"), "");
}

TEST_F(parse_fixture, calls_and_subprogram_names)
{
    subprogram& s = parse("c = CALL(SUB1; 5)\n");
    // Before SUB1 is registered, CALL stores the hash of the name as a number; outside CALL the
    // same word is an error.
    EXPECT_EQ(s.at(0).args[0], block_arg(static_cast<float>(name_hash("SUB1"))));
    EXPECT_FLOAT_EQ(s.at(0).args[0].number(), 54906);
    EXPECT_EQ(error("c = ADD(1; SUB1)\n"), "Block c: Argument name not found: \"SUB1\"");

    root->prog.register_name("SUB1", "", false);
    parse("c = CALL(SUB1; 5)\n");
    EXPECT_EQ(s.at(0).args[0].ref(), cnumber::from_subprogram("SUB1"));
    parse("c = ADD(1; sub1)\n");
    EXPECT_EQ(s.at(0).args[1].ref(), cnumber(cnumber::subprogram_code, name_hash("SUB1")));
}

TEST_F(parse_fixture, public_names_of_other_subprograms)
{
    main_sub();
    subprogram other;
    other.set_caption("Other");
    root->prog.push_back(other);
    program_parser::parse("public level = ADD(1; 2)\n", root->prog.at(1), false);
    ASSERT_NE(root->prog.find_name_record("level", "Other"), nullptr);

    // Referenced by name, resolved when the image is packed; the writer gives the name back.
    subprogram& s = parse("a = ADD(LEVEL; ~level)\n");
    // Another subprogram's public name resolves without case to a subprogram reference, and ~
    // inverts it like any other argument.
    EXPECT_EQ(s.at(0).args[0], block_arg(cnumber::from_subprogram("level")));
    EXPECT_EQ(s.at(0).args[1], block_arg(cnumber::from_subprogram("level"), true));
    EXPECT_EQ(program_parser::str(s.at(0), true, false, true, ""), "a = add(level; ~level)");

    // Nearer meanings stay first: a block of the subprogram itself, the first argument of a call.
    parse("level = NOT(1)\na = ADD(level)\n");
    // A block of the subprogram itself wins over the public name.
    EXPECT_EQ(s.at(1).args[0], block_arg(cnumber(cnumber::block_code, 0)));
    parse("c = CALL(level)\n");
    // The first argument of CALL stays a hashed number even though a public name matches.
    EXPECT_TRUE(s.at(0).args[0].is_number());

    // A name of this subprogram, or of a subprogram that is gone, names nothing.
    root->prog.register_name("mine", "Main", false);
    root->prog.register_name("gone", "Removed", false);
    // Names registered to Main itself or to a subprogram missing from the program do not resolve.
    EXPECT_EQ(error("a = ADD(mine)\n"), "Block a: Argument name not found: \"mine\"");
    EXPECT_EQ(error("a = ADD(gone)\n"), "Block a: Argument name not found: \"gone\"");
}

TEST_F(parse_fixture, program_identifiers_come_before_block_names)
{
    channel& ch = *root->chans.find_channel(cnumber::parse("DI1.1"));
    ch.enabled = true;
    root->prog.set_prog_id(cnumber::from_channel(ch), "Pump");
    subprogram& s = parse("pump = NOT(PUMP)\n");
    // The identifier of an enabled channel is matched without case before the block called pump,
    // and by_id records that it was found by identifier.
    EXPECT_EQ(s.at(0).args[0].ref(), cnumber::from_channel(ch));
    EXPECT_TRUE(s.at(0).args[0].by_id);
    // The writer gives the identifier back.
    EXPECT_EQ(program_parser::str(s.at(0), true, false, true, ""), "pump = not(Pump)");
    // A disabled channel's identifier names nothing.
    ch.enabled = false;
    parse("pump = NOT(PUMP)\n");
    // Once the channel is disabled, PUMP falls through to the block name and refers to block 0,
    // the block itself.
    EXPECT_EQ(s.at(0).args[0].ref(), cnumber(cnumber::block_code, 0));
}

TEST_F(parse_fixture, jumps_land_on_inline_formula_blocks)
{
    subprogram& s = parse("g = GOTO(L1)\nh = GOTO(~L1)\nk = ADD(~L1)\nL1 = NOT(1)\nL1_inline_formula_argument1 = NOT(2)\n");
    // Jumps to L1 land on block 4, L1_inline_formula_argument1, with no inversion even for ~L1,
    // while ADD(~L1) refers to L1 itself at block 3, inverted.
    EXPECT_EQ(s.at(0).args[0], block_arg(cnumber(cnumber::block_code, 4)));
    EXPECT_EQ(s.at(1).args[0], block_arg(cnumber(cnumber::block_code, 4)));
    EXPECT_EQ(s.at(2).args[0], block_arg(cnumber(cnumber::block_code, 3), true));
}

TEST_F(parse_fixture, numbers_comments_and_empty_texts)
{
    subprogram& s = parse("a = ADD(1,5; 2; 0.000004)\n");
    // A comma reads as a decimal point, and 0.000004 reads as 0.
    EXPECT_FLOAT_EQ(s.at(0).args[0].number(), 1.5f);
    EXPECT_FLOAT_EQ(s.at(0).args[1].number(), 2);
    EXPECT_FLOAT_EQ(s.at(0).args[2].number(), 0);

    parse("b = NOT(1) // note");
    ASSERT_EQ(s.size(), 1u);
    // The text after // is kept with its leading blank when the text ends on that line; with a
    // newline after it, the comment comes out empty.
    EXPECT_EQ(s.at(0).comment, " note");
    parse("b = NOT(1) // note\n");
    EXPECT_EQ(s.at(0).comment, "");

    parse("");
    EXPECT_EQ(s.size(), 0u);
    parse("", true);
    EXPECT_EQ(s.size(), 0u);
    parse("public p = NOT(1)\n");
    ASSERT_NE(root->prog.find_name_record("p", "Main"), nullptr);
}

TEST_F(parse_fixture, errors_and_their_messages)
{
    EXPECT_EQ(error("a = NOT(b) c = NOT(d)\n"), "Only one block must be in string 'a = NOT(b) c = NOT(d)'");
    EXPECT_EQ(error("a = NOT(b)\nx = NOT(y) = 1"), "Only one block must be in string 'x = NOT(y) = 1'");
    // "=" after "//" and the signs of "==", "<=" and ">=" do not count.
    EXPECT_EQ(error("b = NOT(1)\na = EQ(b; 1) // x = y\n"), "no error");
    EXPECT_EQ(error("b = NOT(1)\na = EQ(b; 1) // x == y <= z\n"), "no error");

    std::string args;
    for (int i = 0; i < 33; ++i)
        args += (i ? ";" : "") + std::to_string(i);
    // Thirty-three arguments, 0;1;...;32, pass the limit of 32.
    EXPECT_EQ(error("a = ADD(" + args + ")\n"), "Main: syntax error near Block " + tagged_enum<block_type_definition>::caption(OP_ADD)
                  + " too many arguments (max 32)");

    const std::string tail(150, 'x');
    try {
        parse("a = NOT(1)\n" + tail + "\n");
        FAIL();
    } catch (const program::syntax_error& e) {
        EXPECT_EQ(e.near_text, tail.substr(0, 100));
        // near_text holds the first 100 characters of the unreadable line, and offset 11 is where
        // that line starts, since a = NOT(1) is ten characters plus its newline.
        EXPECT_EQ(e.offset, 11);
        EXPECT_EQ(std::string(e.what()), "Main: syntax error near " + tail.substr(0, 100));
    }
    // At most the given number of bytes is kept without cutting a character: three bytes would
    // split the two-byte letter, so only ab remains.
    EXPECT_EQ(utf8_prefix("ab\xD0\x96", 3), "ab");
    EXPECT_EQ(utf8_prefix("ab\xD0\x96", 4), "ab\xD0\x96");
}

TEST_F(parse_fixture, generated_subprogram_resolves_against_the_root_program)
{
    subprogram& g = root->prog.generated();
    root->prog.register_name("Pump", "", false);
    g.clear_blocks();
    program_parser::parse("x = ADD(pump; 1)\n", g, false);
    ASSERT_EQ(g.size(), 1u);
    // The generated subprogram looks names up in the root program, so pump finds the name
    // registered as Pump.
    EXPECT_EQ(g.at(0).args[0].ref(), cnumber::from_subprogram("Pump"));
}

} // namespace
