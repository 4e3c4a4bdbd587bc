/*
 * Tests parse_statements, which reads subprogram text into block_statement records: name, public
 * mark, operation, an optional argument list with inversion marks and number or name operands, and
 * a trailing comment. The tests cover which names and operands are accepted, the spellings of
 * numbers and where a comment is kept. They also check that parsing stops at the first text that
 * is no statement and reports how far it got.
 */
#include "zelta7/program/block_type.h"
#include "zelta7/text/subprogram_grammar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// parse_statements returns how many characters it consumed, and the text counts as parsed only
// when that is all of it. The statements are copied out even on failure.
bool parses(const std::string& text, std::vector<block_statement>* out = nullptr)
{
    std::vector<block_statement> statements;
    const bool ok = parse_statements(text, statements) == text.size();
    if (out)
        *out = statements;
    return ok;
}

// The operand of the only argument of the only statement of "b = add(<operand>)".
statement_argument only_argument(const std::string& operand)
{
    std::vector<block_statement> s;
    EXPECT_TRUE(parses("b = add(" + operand + ")", &s)) << operand;
    // A shape other than one statement with one argument gives a default argument, so a failed
    // parse shows as a failed expectation rather than an out-of-range access.
    if (s.size() != 1 || !s[0].arguments || s[0].arguments->size() != 1)
        return statement_argument();
    return s[0].arguments->front();
}

TEST(subprogram_grammar, statement_records)
{
    std::vector<block_statement> s;
    ASSERT_TRUE(parses("b1 = AND(x; ~y)", &s));
    ASSERT_EQ(s.size(), 1u);
    EXPECT_FALSE(s[0].is_public);
    EXPECT_EQ(s[0].name, "b1");
    EXPECT_EQ(s[0].operation, OP_AND);
    ASSERT_TRUE(s[0].arguments);
    ASSERT_EQ(s[0].arguments->size(), 2u);
    EXPECT_FALSE((*s[0].arguments)[0].inverted);
    EXPECT_EQ(boost::get<std::string>((*s[0].arguments)[0].operand), "x");
    EXPECT_TRUE((*s[0].arguments)[1].inverted);
    EXPECT_EQ(boost::get<std::string>((*s[0].arguments)[1].operand), "y");
    EXPECT_FALSE(s[0].comment);

    ASSERT_TRUE(parses("PUBLIC b1=and( x ;y )", &s));
    EXPECT_TRUE(s[0].is_public);
    EXPECT_EQ(s[0].name, "b1");
    EXPECT_EQ(s[0].operation, OP_AND);
    EXPECT_EQ(s[0].arguments->size(), 2u);

    // "public" needs a space after it, so "publicx" is a plain name.
    ASSERT_TRUE(parses("publicx = NOT(a)", &s));
    EXPECT_FALSE(s[0].is_public);
    EXPECT_EQ(s[0].name, "publicx");

    // A call with an empty bracket leaves arguments unset rather than holding an empty list.
    ASSERT_TRUE(parses("e = END()", &s));
    EXPECT_FALSE(s[0].arguments);
}

TEST(subprogram_grammar, names_and_keywords)
{
    struct row {
        const char* text;
        bool ok;
    };
    // Keywords, operation names, reference-like names and names starting with a digit are refused
    // as statement names, while names that only begin like one (REG4x, di1, and_2) pass. "~" must
    // touch its operand and empty arguments are refused. Statements may share a line or span
    // lines, and a reference number up to 4294967295 passes while one more is refused.
    const row rows[] = {
        {"public = NOT(a)", false}, {"and = NOT(a)", false},   {"Timer = NOT(a)", false},
        {"di1.2 = NOT(a)", false},  {"REG4 = NOT(a)", false},  {"tbl2 = NOT(a)", false},
        {"arg1 = NOT(a)", false},   {"arg2_x = NOT(a)", false}, {"REG4x = NOT(a)", true},
        {"di1 = NOT(a)", true},     {"and_2 = NOT(a)", true},  {"_x9 = NOT(a)", true},
        {"9x = NOT(a)", false},     {"b = NOT(~ y)", false},   {"b = NOT(~y)", true},
        {"b = KEY()", false},       {"b = NOT(;)", false},     {"b = NOT(a;)", false},
        {"b = NOT(info1)", false},  {"b = NOT(nan2)", false},  {"b = NOT(ai1.2_x)", false},
        {"b = NOT(a) c = NOT(b)", true}, {"b =\n NOT(\n a\n )", true}, {"// c\nb = NOT(a)\n// d\n", true},
        {"", true},                 {"  \n// only\n", true},   {"b = NOT(a", false},
        {"b = NOT(99999999999)", true}, {"b = NOT(di4294967296.1)", false}, {"b = NOT(di4294967295.1)", true},
    };
    for (const row& r : rows)
        EXPECT_EQ(parses(r.text), r.ok) << r.text;
}

TEST(subprogram_grammar, operands)
{
    struct number_row {
        const char* text;
        float value;
    };
    // A decimal comma, a leading or trailing point, signs and exponents are all read as floats.
    const number_row numbers[] = {{"2.5", 2.5f}, {"2,5", 2.5f}, {"-3", -3},      {".5", 0.5f},
                                  {"5.", 5},     {"1e3", 1000}, {"+1E-2", 0.01f}};
    for (const number_row& r : numbers) {
        const statement_argument a = only_argument(r.text);
        ASSERT_NE(boost::get<float>(&a.operand), nullptr) << r.text;
        EXPECT_FLOAT_EQ(boost::get<float>(a.operand), r.value) << r.text;
    }
    EXPECT_TRUE(std::isnan(boost::get<float>(only_argument("NaN").operand)));
    EXPECT_TRUE(std::isinf(boost::get<float>(only_argument("-infinity").operand)));

    // References and plain names stay strings exactly as written, in their own letter case.
    for (const char* text : {"ai1.2", "REG4", "tbl2", "arg1_speed", "REG4_x", "TSK3", "x"}) {
        const statement_argument a = only_argument(text);
        ASSERT_NE(boost::get<std::string>(&a.operand), nullptr) << text;
        EXPECT_EQ(boost::get<std::string>(a.operand), text);
    }
}

TEST(subprogram_grammar, comment_only_at_the_very_end)
{
    std::vector<block_statement> s;
    ASSERT_TRUE(parses("b1 = NOT(a) // note", &s));
    ASSERT_TRUE(s[0].comment);
    EXPECT_EQ(*s[0].comment, " note");
    // A comment followed by a newline is dropped: only a comment at the very end of the text
    // reaches the last statement.
    ASSERT_TRUE(parses("b1 = NOT(a) // note\n", &s));
    EXPECT_FALSE(s[0].comment);
    // Bytes of UTF-8 text pass through the case-insensitive matching untouched.
    ASSERT_TRUE(parses("b1 = NOT(a) // \xD0\x9F\xD1\x83\xD1\x81\xD0\xBA", &s));
    EXPECT_EQ(*s[0].comment, " \xD0\x9F\xD1\x83\xD1\x81\xD0\xBA");
    // Bytes outside the ASCII range form no name, and stray ones outside a comment fail the parse.
    EXPECT_FALSE(parses("\xD0\x9F = NOT(a)"));
    EXPECT_FALSE(parses(" \x8a\x8a\x8a"));
    ASSERT_TRUE(parses("b1 = NOT(a) // one\nb2 = NOT(b) // two", &s));
    EXPECT_FALSE(s[0].comment);
    EXPECT_EQ(*s[1].comment, " two");
}

TEST(subprogram_grammar, stops_where_a_statement_does_not_match)
{
    std::vector<block_statement> s;
    const std::string text = "a = NOT(b)\nthis is no statement";
    // The return value is the offset where the non-matching text begins, and the statements before
    // it are kept.
    EXPECT_EQ(parse_statements(text, s), text.find("this"));
    EXPECT_EQ(s.size(), 1u);
}

} // namespace
