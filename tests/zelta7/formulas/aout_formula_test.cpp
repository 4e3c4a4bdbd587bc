// The formula object: status, rewriting for compilation, project file, comparison, and the
// analog outputs and configuration root that use it.
#include "formula_test_support.h"

#include "common/s11n.h"
#include "common/validator.h"
#include "support/full_config_formulas.h"
#include "support/through_xml.h"
#include "support/validator_texts.h"
#include "zelta7/channels/analog_input.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/channels.h"
#include "zelta7/program/program_records.h"
#include "zelta7/zelta7.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace formula_test;
using strings = std::vector<std::string>;

namespace {

// Linear search for an exact text among the validator messages.
bool has(const strings& texts, const std::string& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

TEST(aout_formula, status_values)
{
    // A null argument means no configuration context. An empty formula has its own status with no
    // detail text.
    const auto empty = aout_formula().status(nullptr);
    EXPECT_EQ(empty.first.value(), aout_formula::empty);
    EXPECT_EQ(empty.first.caption(), "Formula is empty");
    EXPECT_EQ(empty.second, "");
    // Blanks are not empty: they are parsed and reported as an unknown parameter, the detail
    // starting with " : ".
    const auto blanks = aout_formula("   ").status(nullptr);
    EXPECT_EQ(blanks.first.key(), "invalid");
    EXPECT_EQ(blanks.second, " : unknown param \"   \"");
    const auto good = aout_formula("ai1.1 * 2").status(nullptr);
    EXPECT_EQ(good.first.value(), aout_formula::ok);
    // The caption and detail are joined with nothing between them, so the detail carries its own
    // leading " : ".
    EXPECT_EQ(good.first.caption() + good.second, "Formula is OK");
    const auto bad = aout_formula("ai1.1 +").status(nullptr);
    EXPECT_EQ(bad.first.caption() + bad.second, "Formula is invalid : expected <Operand> in end");
    // Two operands without an operator make the second one an unknown parameter.
    EXPECT_EQ(aout_formula("ai1.1 2").status(nullptr).second, " : unknown param \"2\"");
}

TEST(aout_formula, status_text)
{
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"", "Formula is empty"},
        {"ai1.1 * 2", "Formula is OK"},
        {"ai1.1 +", "Formula is invalid : expected <Operand> in end"},
        {"ai1.1 2", "Formula is invalid : unknown param \"2\""},
    };
    // The shown text equals the caption followed by the detail.
    for (const auto& c : cases)
        EXPECT_EQ(aout_formula_status_text(aout_formula(c.text).status(nullptr)), c.shown) << c.text;
}

TEST(aout_formula, rewriting_for_compilation)
{
    const struct {
        const char* text;
        bool inline_mode;
        const char* rewritten;
    } cases[] = {
        {"max(ai1.1;ai1.2)", false, "max(AI1.50;ai1.1;ai1.2)"},
        {"MAX (ai1.1;ai1.2)", false, "MAX (AI1.50;ai1.1;ai1.2)"},
        {"1 + Median_Sel( 1; 2; 3)", false, "1 + Median_Sel(AI1.50; 1; 2; 3)"},
        {"dsc_pack(1)", false, "dsc_pack(AI1.50;1)"},
        {"MAXX(1) + XMAX(2) + MAX_1(3)", false, "MAXX(1) + XMAX(2) + MAX_1(3)"},
        {"MAX + (1)", false, "MAX + (1)"},
        {"SIN(MIN(1;AND(2)))", false, "SIN(MIN(AI1.50;1;AND(AI1.50;2)))"},
        {"SYS_ERROR()", false, "sys_error()"},
        {"SYS_ERROR()", true, "sys_error(AI1.50)"},
        {"sin(x) + foo(y)", true, "sin(AI1.50;x) + foo(y)"},
        {"ADD (x)", true, "ADD (AI1.50;x)"},
        {"", false, ""},
    };
    // Every rewritten function gets AI1.50 as its first argument, and names match regardless of
    // case and with spaces before the bracket. Longer names such as MAXX, XMAX or MAX_1 are left
    // alone, and so is a name not directly followed by a bracket. SYS_ERROR is lowercased, and
    // takes AI1.50 only in inline mode. SIN is rewritten only in inline mode, while foo is never
    // rewritten.
    for (const auto& c : cases)
        EXPECT_EQ(aout_formula::rewrite_for_compilation(c.text, c.inline_mode), c.rewritten) << c.text;
}

TEST(aout_formula, compilation_sets_the_block_count)
{
    // Two blocks: MAX first, then ADD, whose @0 is the output of block 0.
    aout_formula f("max(ai1.1;ai1.2) + 1");
    subprogram out(true);
    EXPECT_EQ(describe(f.to_subprogram(out, nullptr)), "MAX(AI1.1; AI1.2) ADD(@0; 1)");
    EXPECT_EQ(f.block_count, 2u);
    EXPECT_EQ(describe(aout_formula("MAX (ai1.1;ai1.2)").to_subprogram(out, nullptr)), "MAX(AI1.1; AI1.2)");
    f.text = "ai1.1 +";
    // A text that does not parse yields no blocks and resets block_count from 2 to 0.
    EXPECT_EQ(f.to_subprogram(out, nullptr).size(), 0u);
    EXPECT_EQ(f.block_count, 0u);
    f.text.clear();
    EXPECT_EQ(f.to_subprogram(out, nullptr).size(), 0u);

    aout_formula rebuilt("old");
    rebuilt.block_count = 7;
    // Rebuilding from an empty subprogram clears both the text and the count.
    rebuilt.set_from_subprogram(subprogram(true));
    EXPECT_EQ(rebuilt.text, "");
    EXPECT_EQ(rebuilt.block_count, 0u);
}

TEST(aout_formula, keyed_value_text)
{
    s11n::storage node;
    // Saving writes a single "text" child, even for an empty formula.
    aout_formula().save(node);
    ASSERT_EQ(node.size(), 1u);
    EXPECT_EQ(node.get_child("text").value(), "");

    aout_formula f("ai1.1 * 2");
    s11n::storage empty_node;
    // A node without "text" leaves the text unchanged.
    f.load(empty_node);
    EXPECT_EQ(f.text, "ai1.1 * 2");
    s11n::storage saved;
    aout_formula("MAX(ai1.1; 2,5)").save(saved);
    // The comma decimal survives an XML round trip as written.
    f.load(test::through_xml(saved));
    EXPECT_EQ(f.text, "MAX(ai1.1; 2,5)");
}

// ---- comparison and the analog output ------------------------------------------------------------

class in_root : public ::testing::Test {
protected:
    // Copied before each test and put back in the destructor, so name changes made during a test
    // do not reach later tests.
    std::vector<std::string> saved_names = subprogram_names();
    zelta7 root;

    ~in_root() override { subprogram_names() = saved_names; }

    // The first index picks the group and the second the channel within it. ao(0, 0) is the first
    // output.
    analog_output& ao(std::size_t g, std::size_t i) { return root.chans.analog_outputs().item(g).item(i); }
    analog_input& ai(std::size_t g, std::size_t i) { return root.chans.analog_inputs().item(g).item(i); }

    // Returns only the messages attached to this output, in the order the validator recorded them.
    strings validate(analog_output& out)
    {
        validator v(&root);
        out.validate(v);
        return test::texts_of(v, &out);
    }
};

TEST_F(in_root, comparison_of_compiled_formulas)
{
    aout_formula a("ai1.1 + 1");
    // The same blocks from other texts are equal.
    EXPECT_TRUE(a.compare(nullptr, aout_formula("AI1.1+1"), &ao(0, 0)));
    EXPECT_TRUE(a.compare(nullptr, aout_formula("(ai1.1) + 1,0"), &ao(0, 0)));
    validator v(&root);
    // The comparison works on compiled blocks. A differing constant gives one message, attached to
    // the object passed as context.
    EXPECT_FALSE(a.compare(&v, aout_formula("ai1.1 + 2"), &ao(0, 0)));
    ASSERT_EQ(v.messages.size(), 1u);
    EXPECT_EQ(v.messages[0].object, &ao(0, 0));
    validator w(&root);
    // An extra block is reported only as a size difference.
    EXPECT_FALSE(a.compare(&w, aout_formula("ai1.1 + 1 + 1"), &ao(0, 0)));
    EXPECT_EQ(test::texts_of(w), strings {"Formula size"});
    // Comparing compiles a, so its block count is set as a side effect.
    EXPECT_EQ(a.block_count, 1u);

    // Names of the program resolve against the context's configuration.
    root.prog.set_prog_id(cnumber::parse("AI1.1"), "Temp");
    // "Temp" now names AI1.1, both through an output and through the program itself.
    EXPECT_TRUE(aout_formula("Temp + 1").compare(nullptr, a, &ao(0, 0)));
    EXPECT_TRUE(aout_formula("Temp + 1").compare(nullptr, a, &root.prog));
    // Outside a configuration they do not: both sides compile to nothing.
    EXPECT_TRUE(aout_formula("Temp + 1").compare(nullptr, aout_formula("Temp"), nullptr));
    EXPECT_FALSE(aout_formula("Temp + 1").compare(nullptr, a, nullptr));
}

TEST_F(in_root, output_comparison_reports_the_formula)
{
    analog_output& a = ao(0, 0);
    analog_output& b = ao(0, 1);
    a.enabled = b.enabled = true;
    a.formula.text = "MAX(ai1.1; ai1.2)";
    b.formula.text = "max(ai1.1;ai1.2)";
    validator same(&root);
    EXPECT_TRUE(a.compare(&same, b));
    EXPECT_TRUE(same.empty());
    b.formula.text = "MAX(ai1.1; ai1.3)";
    validator v(&root);
    // The formula difference gives two messages: the first names the argument that differs, and
    // the second is the field name.
    EXPECT_FALSE(a.compare(&v, b));
    const strings texts = test::texts_of(v, &a);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NE(texts[0].find("Arg 2"), std::string::npos) << texts[0];
    EXPECT_EQ(texts[1], "Fml");
}

TEST_F(in_root, validation_with_real_statuses_and_blocks)
{
    analog_output& out = ao(0, 0);
    out.enabled = true;
    out.formula.text = "ai1.1 +";
    // Validation compiles the formula, so an unfinished expression is reported as a wrong status.
    EXPECT_TRUE(has(validate(out), "Formula status is wrong"));

    // An empty formula is no wrong status, and neither is one that reads.
    out.formula.text = "";
    EXPECT_FALSE(has(validate(out), "Formula status is wrong"));
    ai(0, 0).enabled = true;
    out.formula.text = "ai1.1 * 2";
    // ai(0, 0) is AI1.1, and it must be enabled first, or its disabled input is reported.
    EXPECT_EQ(validate(out), strings());

    // The rules on the compiled blocks.
    out.formula.text = "DELAY(2; 1; 2)";
    // Rules on block arguments give one message per failing argument, in argument order.
    EXPECT_EQ(validate(out), (strings {"Block DELAY argument 1 must be chan or expression",
                                       "Block DELAY argument 3 must be 0 or 1"}));
    out.formula.text = "DELAY(ai1.1 * 2; 1; 1) + UP_HYSTER(ai1.2; 1; 0)";
    EXPECT_EQ(validate(out), (strings {"Formula: AI1.2 is disabled"}));
    out.formula.text = "ASK_LIM(ai1.1; 64)";
    EXPECT_EQ(validate(out), (strings {"Formula ask_lim block chan AI1.1 lim 64 not valid"}));
    out.formula.text = "DIFF(ai1.1; 700)";
    // 700 is outside the allowed 1 to 600.
    EXPECT_EQ(validate(out), (strings {"Block  DIFF : Time must be in interval from 1 to 600"}));

    // A constant with an initial value: the value must lie inside the scale once the formula
    // is OK.
    out.formula.text = "5";
    out.has_init_value = true;
    out.init_value = 500;
    // The constant 5 compiles cleanly, so the init value of 500 is checked against the scale and
    // fails.
    EXPECT_EQ(validate(out), (strings {"Init value should be inside scale"}));
}

// ---- the root -----------------------------------------------------------------------------------

TEST_F(in_root, loading_compiles_every_enabled_formula_once)
{
    // Fills outputs in order, eight per group, with the shared formula texts.
    test::fill_formulas(root);
    s11n::storage file;
    root.save(file);

    zelta7 back;
    back.load(test::through_xml(file));
    const strings& texts = test::full_config_formula_texts();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // i / 8 is the group and i % 8 the channel: i = 9 is group 1, channel 1, which is
        // disabled.
        const analog_output& out = back.chans.analog_outputs().item(i / 8).item(i % 8);
        EXPECT_EQ(out.formula.text, texts[i]);
        subprogram blocks(true);
        // The expected count comes from compiling the same text against the loaded program. A
        // disabled output must keep 0, because loading compiles only enabled ones.
        const std::uint32_t expected = out.enabled
            ? static_cast<std::uint32_t>(aout_formula(texts[i]).to_subprogram(blocks, &back.prog).size())
            : 0u;
        EXPECT_EQ(out.formula.block_count, expected) << texts[i];
        if (out.enabled) {
            EXPECT_GT(expected, 0u) << texts[i];
        }
    }
    // Group 5 is past the filled texts, so its first output compiles nothing.
    EXPECT_FALSE(back.chans.analog_outputs().item(1).item(1).enabled);
    EXPECT_EQ(back.chans.analog_outputs().item(5).item(0).formula.block_count, 0u);
}

TEST_F(in_root, full_configuration_formulas_round_trip)
{
    test::fill_formulas(root);
    // Each text must compile cleanly against the filled configuration, so no detail text is
    // expected.
    for (const std::string& text : test::full_config_formula_texts())
        EXPECT_EQ(aout_formula(text).status(&root.prog).second, "") << text;

    s11n::storage file;
    root.save(file);
    zelta7 back;
    back.load(test::through_xml(file));
    // Whole-root equality first, then each of the first two groups, eight outputs each, by
    // formula.
    EXPECT_TRUE(back.equals(back, root));
    for (std::size_t g = 0; g < 2; ++g)
        for (std::size_t i = 0; i < 8; ++i)
            EXPECT_EQ(back.chans.analog_outputs().item(g).item(i).formula,
                      root.chans.analog_outputs().item(g).item(i).formula);

    // As if read from a device: the rendered texts compile to the same blocks.
    for (const std::string& text : test::full_config_formula_texts()) {
        subprogram blocks(true);
        aout_formula(text).to_subprogram(blocks, &root.prog);
        aout_formula device;
        // Renders the compiled blocks back to text, as a read from a device would. The compare
        // then checks that this text compiles to the same blocks.
        device.set_from_subprogram(blocks);
        EXPECT_TRUE(aout_formula(text).compare(nullptr, device, &root.prog)) << text << " -> " << device.text;
    }
}

} // namespace
