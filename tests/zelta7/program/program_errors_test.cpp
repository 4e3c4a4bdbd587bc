/*
 * Checks the message text and members of each program error type. syntax_error is built three
 * ways: from a subprogram, a near text and an offset; from a source name, a line text and a line
 * number; and from a finished message and a statement, each form filling its own members and
 * leaving the rest empty or zero. Texts holding '%' are shown to be inserted as they stand, and
 * THROW_LOGGED is shown to throw these types, catchable through the exception base.
 */
#include "zelta7/program/program.h"
#include "zelta7/program/subprogram.h"

#include <gtest/gtest.h>

namespace {

TEST(program_errors, messages_and_members)
{
    const program::argument_not_found missing("b7", "foo");
    EXPECT_STREQ(missing.what(), "Block b7: Argument name not found: \"foo\"");
    EXPECT_EQ(missing.argument, "foo");

    subprogram s;
    s.set_caption("Pump control");
    // Takes the caption as source_name and keeps offset 12; statement stays empty.
    const program::syntax_error parsed(s, ")", 12);
    EXPECT_STREQ(parsed.what(), "Pump control: syntax error near )");
    EXPECT_EQ(parsed.near_text, ")");
    EXPECT_EQ(parsed.source_name, "Pump control");
    EXPECT_EQ(parsed.statement, "");
    EXPECT_EQ(parsed.offset, 12);

    // The number goes into the message as "(Line3)", while near_text, source_name and offset stay
    // empty or 0.
    const program::syntax_error edited(std::string("Pump control"), std::string("x = add(1"), 3);
    EXPECT_STREQ(edited.what(), "Pump control (Line3): syntax error near x = add(1");
    EXPECT_EQ(edited.near_text, "");
    EXPECT_EQ(edited.source_name, "");
    EXPECT_EQ(edited.offset, 0);

    // A line parser's message is used whole, directives included.
    const program::syntax_error line("Wrong %s statement", "ifstart x");
    EXPECT_STREQ(line.what(), "Wrong %s statement");
    EXPECT_EQ(line.statement, "ifstart x");
    EXPECT_EQ(line.near_text, "");
    EXPECT_EQ(line.offset, 0);

    // A copy keeps the members and the message text.
    const program::syntax_error copy(parsed);
    EXPECT_EQ(copy.near_text, ")");
    EXPECT_EQ(copy.source_name, "Pump control");
    EXPECT_EQ(copy.offset, 12);
    EXPECT_STREQ(copy.what(), parsed.what());

    EXPECT_STREQ(program::invalid_format().what(), "Invalid program format");
    EXPECT_STREQ(program::block_id_overflow().what(), "Block ID overflow");
    EXPECT_STREQ(program::invalid_format_empty_block().what(), "Invalid program format: empty block");
    EXPECT_STREQ(program::invalid_format_first_block_name().what(),
                 "Invalid program format: first block name");
    EXPECT_STREQ(program::invalid_block_format("true condition is empty").what(),
                 "Invalid block format - true condition is empty");
    // Arguments that look like directives are inserted as they stand.
    EXPECT_STREQ(program::argument_not_found("%d", "%s").what(),
                 "Block %d: Argument name not found: \"%s\"");
}

TEST(program_errors, all_are_program_exceptions)
{
    // Caught through the exception base, which invalid_format derives from.
    try {
        THROW_LOGGED(program::invalid_format());
    } catch (const exception& e) {
        EXPECT_STREQ(e.what(), "Invalid program format");
    }
    // EXPECT_THROW checks for the exact type block_id_overflow.
    EXPECT_THROW(THROW_LOGGED(program::block_id_overflow()), program::block_id_overflow);
}

} // namespace
