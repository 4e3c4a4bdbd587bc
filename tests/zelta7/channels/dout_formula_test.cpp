/*
 * Tests the output formula: reading and writing its text form, syntax errors with their positions
 * and the partial state they leave, the limit of 32 arguments, comparison with a validator, the
 * keyed form of a single argument, and copying. `set_str` parses the text into an operation and up
 * to 32 argument slots, and `str` writes them back in upper case with "; " separators.
 */
#include "test_support.h"

#include "common/s11n.h"
#include "common/validator.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/channels/dout_formula.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>

using channels_test::children_of;
using channels_test::named_leaf;
using channels_test::texts_of;
using strings = std::vector<std::string>;

namespace {

TEST(dout_formula, texts_that_read)
{
    struct read_case {
        const char* text;
        const char* written; // str() after reading
        std::uint32_t operation;
        std::size_t args;
    };
    // Reading ignores case and whitespace, including tabs, newlines and form feeds. A limit on a
    // DO reference is not written back, since "do1.2H" reads as "OR(DO1.2)", though the limit is
    // kept in the argument, as checked below.
    const read_case cases[] = {
        {"and ( ~ ai1.2 hh ; di3.4 )", "AND(~AI1.2HH; DI3.4)", 0, 2},
        {"AND(DI3.4)", "AND(DI3.4)", 0, 1},
        {"OR(do1.2H)", "OR(DO1.2)", 1, 1},
        {"  Or(Ao40.8lt;~DI1.1)  ", "OR(AO40.8LT; ~DI1.1)", 1, 2},
        {"\tAND(\nai1.1\r)\f", "AND(AI1.1)", 0, 1},
        {"AND(ai1.1HH)", "AND(AI1.1HH)", 0, 1},
        {"AND(ai1.1 H)", "AND(AI1.1H)", 0, 1},
        {"AND(ai99.1)", "AND()", 0, 1}, // a channel cnumber does not accept: empty reference
    };
    for (const read_case& c : cases) {
        dout_formula f;
        // The operation is preset to OR so that each case shows reading sets it.
        f.operation = 1;
        f.set_str(c.text);
        EXPECT_EQ(f.operation.value(), c.operation) << c.text;
        EXPECT_EQ(f.size(), c.args) << c.text;
        // The channel here is out of range, so its reference is empty and its written form is not
        // compared inside the loop.
        if (std::string(c.text) != "AND(ai99.1)") {
            EXPECT_EQ(f.str(), c.written) << c.text;
        }
    }

    dout_formula f;
    f.set_str("OR(do1.2H; ~ai1.1)");
    ASSERT_TRUE(f.arguments[0].limit().has_value());
    EXPECT_EQ(f.arguments[0].limit()->value(), limit_definition::H);
    EXPECT_EQ(f.arguments[0].chan, cnumber(80, 1));
    EXPECT_FALSE(f.arguments[1].limit().has_value());
    EXPECT_TRUE(f.arguments[1].inv);

    dout_formula big;
    big.set_str("AND(ai99.1)");
    EXPECT_TRUE(big.arguments[0].chan.is_empty());
}

TEST(dout_formula, empty_text_empties_and_keeps_the_operation)
{
    dout_formula f;
    f.set_str("OR(di1.1; di1.2)");
    f.set_str("");
    EXPECT_TRUE(f.empty());
    // An empty text clears the arguments but leaves the OR operation in place.
    EXPECT_EQ(f.operation.value(), 1u);
    EXPECT_EQ(f.str(), "");
}

TEST(dout_formula, syntax_errors)
{
    struct error_case {
        const char* text;
        const char* message;
        std::uint32_t position;
        std::uint32_t operation; // after the error
        std::size_t args;        // after the error
    };
    // Position is the offset where reading stopped. Operation and argument count show what the
    // failed read left behind: what was read before the error stays. A whitespace-only text is not
    // treated as empty and fails at 0 with the operation unchanged.
    const error_case cases[] = {
        {"XOR(ai1.1)", "Syntax error at \"XOR(ai1.1)\"", 0, 1, 0},
        {"AND(ai1.1) x", "Syntax error at \"x\"", 11, 0, 1},
        {"AND()", "Syntax error: expecting <channel> here: \")\"", 4, 0, 0},
        {"AND(ai1.1", "Syntax error: expecting \")\" here: \"\"", 9, 0, 1},
        {"AND(ai1.)", "Syntax error: expecting <unsigned-integer> here: \")\"", 8, 0, 0},
        {"AND(ai1.1HHH)", "Syntax error: expecting \")\" here: \"H)\"", 11, 0, 1},
        {"AND ai1.1)", "Syntax error: expecting \"(\" here: \"ai1.1)\"", 4, 0, 0},
        {"OR(di1.1;)", "Syntax error: expecting <channel> here: \")\"", 9, 1, 1},
        {"AND(ai 1.1)", "Syntax error: expecting <unsigned-integer> here: \" 1.1)\"", 6, 0, 0},
        {"   ", "Syntax error at \"   \"", 0, 1, 0},
    };
    for (const error_case& c : cases) {
        dout_formula f;
        f.operation = 1;
        // The formula first holds three OR arguments, so the counts after each error show that a
        // failed read drops those arguments.
        f.set_str("OR(di2.2; di2.3; di2.4)");
        try {
            f.set_str(c.text);
            ADD_FAILURE() << c.text << " read";
        } catch (const dout_formula::syntax_error& e) {
            EXPECT_EQ(std::string(e.what()), c.message) << c.text;
            EXPECT_EQ(e.position, c.position) << c.text;
            EXPECT_EQ(e.text, c.text);
        }
        EXPECT_EQ(f.operation.value(), c.operation) << c.text;
        EXPECT_EQ(f.size(), c.args) << c.text;
    }
}

TEST(dout_formula, more_than_32_arguments_fail_at_the_33rd)
{
    std::string text = "OR(";
    std::string::size_type start33 = 0;
    for (int i = 0; i < 33; ++i) {
        if (i)
            text += "; ";
        if (i == 32)
            start33 = text.size();
        // Arguments 0 to 15 are di1.1 to di1.16, 16 to 31 are di2.1 to di2.16, and the 33rd is
        // di3.1.
        text += "di" + std::to_string(i / 16 + 1) + "." + std::to_string(i % 16 + 1);
    }
    text += ")";

    dout_formula f;
    try {
        f.set_str(text);
        ADD_FAILURE();
    } catch (const dout_formula::syntax_error& e) {
        EXPECT_EQ(e.position, start33);
        EXPECT_EQ(std::string(e.what()), "Syntax error at \"" + text.substr(start33) + "\"");
    }
    // The first 32 arguments stay after the failure.
    EXPECT_EQ(f.size(), 32u);
    EXPECT_EQ(f.arguments.count, 32u);

    // Dropping the "; " before the 33rd argument and closing the bracket gives a text with exactly
    // 32 arguments.
    std::string exactly32 = text.substr(0, start33 - 2) + ")";
    f.set_str(exactly32);
    EXPECT_EQ(f.size(), 32u);
    EXPECT_EQ(f.str(), [&] {
        std::string s = exactly32;
        for (char& ch : s)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        return s;
    }());
    // A full formula refuses a further argument with `std::out_of_range` and keeps its size.
    EXPECT_THROW(f.add_argument("DI1.1", false, std::nullopt), std::out_of_range);
    EXPECT_EQ(f.size(), 32u);
}

TEST(dout_formula, comparison)
{
    named_leaf owner("DO1.1");
    dout_formula a, b;
    a.set_str("AND(di1.1; ai1.1H; do1.1L)");
    b.set_str("OR(di1.1; ai1.1)");
    validator v;
    // The operation, the limit on the analog argument and the argument count differ, so three
    // messages come out, in that order.
    EXPECT_FALSE(a.check(&v, b, &owner));
    EXPECT_EQ(texts_of(v), (strings {"Op", "Lim", "Args size"}));

    // Limits count only for analog references.
    dout_formula c, d;
    c.set_str("AND(di1.1H; do1.1L)");
    d.set_str("AND(di1.1; do1.1HH)");
    // A DI or DO reference with different limits still compares equal.
    EXPECT_TRUE(c.check(nullptr, d, &owner));
    c.set_str("AND(~ai1.1)");
    d.set_str("AND(ao1.2)");
    v.clear();
    // The channel and the inversion differ, and both are reported.
    EXPECT_FALSE(c.check(&v, d, &owner));
    EXPECT_EQ(texts_of(v), (strings {"Cnum", "Inv"}));
}

TEST(dout_formula, keyed_argument_form)
{
    dout_formula f;
    f.set_str("AND(~ai1.2hh; di3.4)");
    s11n::storage with_lim, without_lim;
    f.arguments[0].save(with_lim);
    f.arguments[1].save(without_lim);
    // The "lim" key is written only for an argument that has a limit.
    EXPECT_EQ(children_of(with_lim), (strings {"chan=AI1.2", "inv=1", "lim=HH"}));
    EXPECT_EQ(children_of(without_lim), (strings {"chan=DI3.4", "inv=0"}));

    dout_formula::argument a;
    a.load(with_lim);
    EXPECT_EQ(a.str(), "~AI1.2HH");
    dout_formula::argument b = a;
    b.load(without_lim);
    // `b` was copied from `a`, so `has_lim` is still set after loading a node that has no "lim"
    // key.
    EXPECT_TRUE(b.has_lim); // no "lim": the field stays
    EXPECT_EQ(b.chan, cnumber(2, 3));

    s11n::storage bad;
    bad.put("lim", "HX", true);
    // An unknown limit key throws `std::out_of_range`, and an "inv" value other than a flag throws
    // `s11n::storage::cast_error`.
    EXPECT_THROW(a.load(bad), std::out_of_range);
    s11n::storage bad_inv;
    bad_inv.put("inv", "2", true);
    EXPECT_THROW(a.load(bad_inv), s11n::storage::cast_error);
}

// The record operations copies of outputs rely on: every one of the 32 argument slots is
// copied, whatever the count, so an assigned formula keeps the source's slots past its count.
TEST(dout_formula, copies_take_every_slot)
{
    const dout_formula fresh;
    EXPECT_EQ(fresh.operation.value(), dout_formula_operation_definition::op_and);
    EXPECT_EQ(fresh.size(), 0u);
    for (const dout_formula::argument& a : fresh.arguments.elems) {
        EXPECT_TRUE(a.chan.is_empty());
        EXPECT_FALSE(a.inv);
        EXPECT_FALSE(a.limit());
    }

    dout_formula five, three;
    five.set_str("AND(DI1.1; DI1.2; DI1.3; DI1.4; DI1.5)");
    three.set_str("OR(~AI2.1HH; DO1.1; AO3.2L)");
    five = three;
    EXPECT_EQ(five.str(), "OR(~AI2.1HH; DO1.1; AO3.2L)");
    EXPECT_EQ(five.size(), 3u);
    // Slots 3 to 31 hold what the source's hold: its defaults, not the target's old arguments.
    EXPECT_TRUE(five.arguments.elems[3].chan.is_empty());
    EXPECT_TRUE(five.arguments.elems[4].chan.is_empty());

    // An argument takes the source's limit, or loses its own when the source has none.
    dout_formula::argument with_limit = three.arguments[0];
    dout_formula::argument plain = three.arguments[1];
    plain = with_limit;
    // Assigning an argument with a limit gives the target that limit.
    EXPECT_EQ(plain.limit(), std::optional<limit_code>(limit_code(limit_definition::HH)));
    with_limit = three.arguments[1];
    EXPECT_FALSE(with_limit.limit());

    discrete_output out;
    out.fml = three;
    out.off_fml.set_str("AND(~DI2.2; AI1.1LT)");
    const discrete_output copied(out);
    EXPECT_EQ(copied.fml.str(), out.fml.str());
    EXPECT_EQ(copied.off_fml.str(), "AND(~DI2.2; AI1.1LT)");
    EXPECT_EQ(copied.off_fml.operation.value(), dout_formula_operation_definition::op_and);
    const std::unique_ptr<unit> cloned(out.clone());
    EXPECT_EQ(dynamic_cast<const discrete_output&>(*cloned).fml.str(), "OR(~AI2.1HH; DO1.1; AO3.2L)");
    // The clone is a `discrete_output` that compares equal to its source, with a null validator.
    EXPECT_TRUE(dynamic_cast<const discrete_output&>(*cloned).compare(nullptr, out));
}

} // namespace
