// The one-line-per-block listing: line form and padding, service and empty blocks, the
// service count, and which blocks are service blocks.
#include "zelta7/program/block.h"
#include "zelta7/program/program.h"
#include "zelta7/program/subprogram.h"
#include "zelta7/text/block_listing.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A block of the algorithm with 32 arguments: the first 0, the others all value.
block filled(std::uint32_t opcode, float value)
{
    // Argument 0 is 0, and the loop from 1 fills the rest, so the block ends up with
    // block::max_args arguments.
    block b(opcode);
    b.add_value_arg(0);
    for (std::uint32_t i = 1; i < block::max_args; ++i)
        b.add_value_arg(value);
    return b;
}

} // namespace

// Here only NONE with value 1 and AND with value 3 or 2 are service blocks; AND with 4, OR with 1
// and an AND without arguments are not.
TEST(block_listing, service_blocks_are_none_or_and_with_32_like_arguments)
{
    const struct {
        block b;
        bool service;
    } cases[] = {
        {filled(OP_NONE, 1), true},
        {filled(OP_AND, 3), true},
        {filled(OP_AND, 2), true},
        {filled(OP_AND, 4), false},
        {filled(OP_OR, 1), false},
        {block(OP_AND), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.b.is_service(), c.service) << c.b.algorithm.key();
    block mixed = filled(OP_NONE, 1);
    // One differing argument among the others breaks the pattern.
    mixed.args[17] = block_arg(2.0f);
    EXPECT_FALSE(mixed.is_service());
    block shorter(OP_NONE);
    // One argument short of block::max_args is not a service block either.
    for (std::uint32_t i = 0; i < block::max_args - 1; ++i)
        shorter.add_value_arg(1);
    EXPECT_FALSE(shorter.is_service());
}

TEST(block_listing, one_line_per_block_padded_and_counted)
{
    program prog;
    prog.push_back(subprogram());
    subprogram& s = prog.at(0);
    s.set_caption("Main");
    s.set_text("a = NOT(DI1.1)\nb = AND(a; DI1.2)", true, true);
    s.push_back(filled(OP_NONE, 1));
    s.push_back(block(OP_NONE));
    s.push_back(filled(OP_AND, 2));
    block err(OP_SYS_ERROR);
    s.push_back(err);

    std::string text = "before\n";
    int count = 5;
    // list_blocks appends to text and adds to count rather than resetting them, so the leading
    // line and the start value of 5 survive.
    list_blocks(s, text, count);
    // Statements list with lower-case keys and block names in place of references, service lines
    // get a //// prefix, and every line is padded to one width.
    const std::string expected = "before\n"
                                 "block1  = not(DI1.1)                    \n"
                                 "block2  = and(block1; DI1.2)            \n"
                                 "////block3  = Service block                 \n"
                                 "block4  = EMPTY BLOCK                   \n"
                                 "////block5  = Service block                 \n";
    ASSERT_EQ(text.substr(0, expected.size()), expected);
    // The error block is written even without arguments.
    EXPECT_EQ(text.substr(expected.size(), 10), "block6  = ");
    EXPECT_NE(text.find("sys_error", expected.size()), std::string::npos) << text;
    EXPECT_EQ(text.back(), '\n');
    // The AND service block is listed as one but leaves count alone; only the filled NONE block
    // adds to it, taking 5 to 6.
    EXPECT_EQ(count, 6) << "one NONE block with 32 arguments";
}

// Names are padded to eight characters: block7 gets two blanks, while block1234 keeps all nine and
// meets the = directly.
TEST(block_listing, numbers_past_three_digits_are_not_cut)
{
    subprogram s;
    for (int i = 0; i < 1234; ++i)
        s.push_back(block(OP_NONE));
    std::string text;
    int count = 0;
    list_blocks(s, text, count);
    EXPECT_NE(text.find("\nblock7  = EMPTY BLOCK"), std::string::npos);
    EXPECT_NE(text.find("\nblock1234= EMPTY BLOCK"), std::string::npos);
    // Empty NONE blocks are not service blocks and add nothing to count.
    EXPECT_EQ(count, 0);
}
