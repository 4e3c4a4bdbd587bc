// Swapping a name for another in program text: the places where a name is replaced, the
// names and look-alikes left alone, new names taken literally, and the round trip that
// decides whether a replacement stands.
#include "zelta7/text/ref_replacement.h"

#include "zelta7/program/program.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {

struct replace_case {
    const char* text;
    const char* from;
    const char* to;
    const char* expected;
};

class ref_replacement_cases : public ::testing::TestWithParam<replace_case> {};

} // namespace

TEST_P(ref_replacement_cases, replaces_whole_names_in_argument_and_formula_places)
{
    const replace_case& c = GetParam();
    EXPECT_EQ(replace_ref_in_text(QString::fromUtf8(c.text), QString::fromUtf8(c.from), QString::fromUtf8(c.to)),
        QString::fromUtf8(c.expected))
        << c.text;
}

INSTANTIATE_TEST_SUITE_P(table, ref_replacement_cases, ::testing::Values(
    // Arguments: first, middle, last and only, plain and inverted, spacing kept.
    replace_case{"x = AND(ai1.2; ~ai1.2)", "ai1.2", "T1", "x = AND(T1; ~T1)"},
    replace_case{"x = OR( ai1.2 ;di1.1; ~ai1.2 ; 5)", "ai1.2", "T1", "x = OR( T1 ;di1.1; ~T1 ; 5)"},
    replace_case{"x = NOT(~AI1.2)", "ai1.2", "Pump", "x = NOT(~Pump)"},
    replace_case{"x = NOT( ai1.2 )", "AI1.2", "Pump", "x = NOT( Pump )"},
    // Inline formulas: alone in brackets, between operators, before the closing bracket.
    replace_case{"[ai1.2]", "ai1.2", "T1", "[T1]"},
    replace_case{"x = [a+ai1.2*b]", "ai1.2", "T1", "x = [a+T1*b]"},
    replace_case{"x = [a+ai1.2]", "ai1.2", "T1", "x = [a+T1]"},
    replace_case{"x = [a >= ~ai1.2 && b]", "ai1.2", "T1", "x = [a >= ~T1 && b]"},
    replace_case{"x = [(REG3 - 1) | c]", "reg3", "Level", "x = [(Level - 1) | c]"},
    // Line starts of every line, not only the first.
    replace_case{"ai1.2 + b\nai1.2 * c", "ai1.2", "T1", "T1 + b\nT1 * c"},
    replace_case{"a = 1\n  ~ai1.2 > 3", "ai1.2", "T1", "a = 1\n  ~T1 > 3"},
    // Longer names and look-alikes stay: a digit, letter, "_" or "." continuing the name, a
    // word character before it, the "." matched only as itself.
    replace_case{"x = AND(y; ai1.20)", "ai1.2", "T1", "x = AND(y; ai1.20)"},
    replace_case{"x = [a+ai1.20]", "ai1.2", "T1", "x = [a+ai1.20]"},
    replace_case{"x = AND(y; ai1x2)", "ai1.2", "T1", "x = AND(y; ai1x2)"},
    replace_case{"x = AND(y; ai1.2_b)", "ai1.2", "T1", "x = AND(y; ai1.2_b)"},
    replace_case{"x = AND(y; xai1.2)", "ai1.2", "T1", "x = AND(y; xai1.2)"},
    replace_case{"x = AND(y; REG1.5)", "REG1", "Level", "x = AND(y; REG1.5)"},
    replace_case{"ai1.2 = AND(y; z)", "ai1.2", "T1", "ai1.2 = AND(y; z)"},
    // New names are text: "\", "$" and back-reference look-alikes stay as written.
    replace_case{"x = AND(ai1.2; y)", "ai1.2", "a\\1b", "x = AND(a\\1b; y)"},
    replace_case{"x = AND(y; ai1.2)", "ai1.2", "$1$&", "x = AND(y; $1$&)"},
    // Names with characters that mean something to a pattern match only as themselves.
    replace_case{"x = AND(a+b; a)", "a+b", "T", "x = AND(T; a)"},
    replace_case{"x = AND(y; T1)", "T1", "ai1.2", "x = AND(y; ai1.2)"}));

TEST(ref_replacement, rules_and_operators_are_the_fixed_series)
{
    const auto& rules = ref_rule_templates();
    ASSERT_EQ(rules.size(), 22u);
    for (std::size_t i = 0; i < rules.size(); i += 2) {
        QString inverted = QString::fromStdString(rules[i + 1]);
        inverted.replace(QStringLiteral("~%1"), QStringLiteral("%1"));
        // Pairs differ by the inversion mark only, but for the last one's line end.
        if (i == 20)
            EXPECT_EQ(QString::fromStdString(rules[i]), QStringLiteral(R"((\%2\s*)%1(\s*$))"));
        else
            EXPECT_EQ(inverted, QString::fromStdString(rules[i])) << i;
    }
    const std::vector<std::string> expected = { "+", "-", "*", "/", "!", ">", ">=", "<", "<=", "&&", "==", "!=",
        "|", ")", "(" };
    EXPECT_EQ(operator_list(), expected);
}

TEST(ref_replacement, replace_refs_keeps_a_replacement_only_when_it_round_trips)
{
    const struct {
        const char* text;
        const char* from;
        const char* to;
        const char* expected;
    } cases[] = {
        // Accepted: the name comes back and goes again the same way.
        {"x = AND(ai1.2; ~ai1.2)\ny = [ai1.2 + 1]", "ai1.2", "T1", "x = AND(T1; ~T1)\ny = [T1 + 1]"},
        // Nothing to replace: the text as it is.
        {"x = AND(di1.1; 2)", "ai1.2", "T1", "x = AND(di1.1; 2)"},
        // Refused: the new name already stands in the text in another case, so replacing back
        // and again would write that one in the new name's case as well.
        {"x = AND(ai1.2; y)\nz = NOT(t1)", "ai1.2", "T1", "x = AND(ai1.2; y)\nz = NOT(t1)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(replace_refs(QString::fromUtf8(c.text), QString::fromUtf8(c.from), QString::fromUtf8(c.to)),
            QString::fromUtf8(c.expected))
            << c.text;
}

TEST(ref_replacement, empty_name_changes_nothing)
{
    EXPECT_EQ(replace_ref_in_text(QStringLiteral("x = AND(a; b)"), QString(), QStringLiteral("T")),
        QStringLiteral("x = AND(a; b)"));
}

TEST(ref_replacement, whole_texts_swap_references_and_identifiers_both_ways)
{
    program p;
    p.set_prog_id(cnumber::parse("DI1.1"), "Start");
    p.set_prog_id(cnumber::parse("REG2"), "Level_loop");
    p.set_prog_id(cnumber::parse("TBL3"), "Curve");
    const QString text = QString::fromUtf8("// насос\n"
                                           "a = AND(DI1.1; ~di1.1; DI1.2)\n"
                                           "b = [REG2 + TBL3 * 2]\n"
                                           "c = NOT(DI1.10)");
    const QString ids = identifier_text(p, text);
    EXPECT_EQ(ids, QString::fromUtf8("// насос\n"
                                     "a = AND(Start; ~Start; DI1.2)\n"
                                     "b = [Level_loop + Curve * 2]\n"
                                     "c = NOT(DI1.10)"));
    EXPECT_EQ(standard_names_text(p, ids), QString::fromUtf8("// насос\n"
                                                             "a = AND(DI1.1; ~DI1.1; DI1.2)\n"
                                                             "b = [REG2 + TBL3 * 2]\n"
                                                             "c = NOT(DI1.10)"));
    // A program without identifiers leaves the text alone.
    EXPECT_EQ(identifier_text(program(), text), text);
    // A number too large for a reference is no reference.
    EXPECT_EQ(identifier_text(p, QStringLiteral("x = NOT(DI99999999999.1)")), QStringLiteral("x = NOT(DI99999999999.1)"));
}
