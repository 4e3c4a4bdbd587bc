// Compiled blocks back into formula text, and texts that survive the way to the device and
// back.
#include "formula_test_support.h"

#include "zelta7/formulas/formula_block_types.h"
#include "zelta7/formulas/aout_formula_grammar.h"
#include "zelta7/formulas/formula_render.h"
#include "zelta7/program/name_hash.h"
#include "zelta7/program/program_records.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace formula_test;

namespace {

block_arg R(const char* text) { return block_arg(cnumber::parse(text)); }
block_arg B(std::uint32_t position) { return block_arg(cnumber(cnumber::block_code, position)); }
block_arg N(float value) { return block_arg(value); }

struct block_row {
    std::uint32_t type;
    std::vector<block_arg> args;
};

subprogram build(const std::vector<block_row>& rows)
{
    subprogram out(true);
    for (const block_row& r : rows) {
        block& b = out.add_block(r.type);
        for (const block_arg& a : r.args)
            b.args.push_back(a);
    }
    return out;
}

TEST(render, texts_by_block_type)
{
    const struct {
        std::vector<block_row> blocks;
        const char* text;
    } cases[] = {
        {{}, ""},
        {{{OP_ADD, {N(5)}}}, "5 "},
        {{{OP_ADD, {N(0.1f)}}}, "0,1 "},
        {{{OP_ADD, {N(1000000)}}}, "1e+06 "},
        {{{OP_ADD, {N(-1)}}}, "-1 "},
        {{{OP_ADD, {R("AI1.10")}}}, "AI1.10 "},
        {{{OP_ADD, {R("AI1.2"), R("AI1.3")}}, {OP_SUB, {R("AI1.1"), B(0)}}}, "AI1.1 - (AI1.2 + AI1.3)"},
        {{{OP_SUB, {R("AI1.2"), R("AI1.3")}}, {OP_SUB, {R("AI1.1"), B(0)}}}, "AI1.1 - (AI1.2 - AI1.3)"},
        {{{OP_SUB, {R("AI1.1"), R("AI1.2")}}, {OP_SUB, {B(0), R("AI1.3")}}}, "AI1.1 - AI1.2 - AI1.3"},
        {{{OP_ADD, {R("AI1.1"), R("AI1.2")}}, {OP_MUL, {B(0), N(2.5f)}}}, "(AI1.1 + AI1.2) * 2,5"},
        {{{OP_MUL, {R("AI1.1"), N(-1)}}}, "-AI1.1"},
        {{{OP_ADD, {R("AI1.1"), R("AI1.2")}}, {OP_MUL, {B(0), N(-1)}}}, "-(AI1.1 + AI1.2)"},
        {{{OP_MUL, {R("AI1.1"), R("AI1.2")}}, {OP_DIV, {R("AI1.3"), B(0)}}}, "AI1.3 / (AI1.1 * AI1.2)"},
        // Forms that would read back as other blocks.
        {{{OP_MUL, {N(2), N(-1)}}}, "-(2)"},
        {{{OP_MUL, {N(-2), N(-1)}}}, "--2"},
        {{{OP_SUB, {R("AI1.2"), R("AI1.3")}}, {OP_ADD, {R("AI1.1"), B(0)}}}, "AI1.1 + (AI1.2 - AI1.3)"},
        {{{OP_ADD, {R("AI1.2"), R("AI1.3")}}, {OP_ADD, {B(0), R("AI1.1")}}}, "AI1.2 + AI1.3 + AI1.1"},
        {{{OP_MAX, {R("AI1.1"), R("AI1.2"), R("AI1.3")}}}, "MAX(AI1.1; AI1.2; AI1.3) "},
        {{{OP_TBL_SEL, {R("TBL3"), R("AI1.1")}}}, "TBL_SEL(TBL3;AI1.1) "},
        {{{OP_DELAY, {R("AI1.1"), N(1.5f), N(1)}}}, "DELAY(AI1.1;1,5;1) "},
        {{{OP_ASK_LIM, {R("AI1.1"), N(3)}}}, "ASK_LIM(AI1.1;3) "},
        {{{OP_ASK_LIM, {R("AI1.1"), N(3), N(0.5f)}}}, "ASK_LIM(AI1.1;3;0,5) "},
        // The block's mask first, the text's channel first.
        {{{OP_ASK_LIM, {N(8), R("AI1.1")}}}, "ASK_LIM(AI1.1;8) "},
        {{{OP_ASK_LIM, {N(8), R("DI1.1"), N(1)}}}, "ASK_LIM(DI1.1;8;1) "},
        {{{OP_VALVE, {N(1), N(2), N(3), N(4)}}}, "VALVE(1;2;3;4) "},
        {{{OP_PWR, {R("AI1.1"), N(2)}}}, "PWR(AI1.1; 2) "},
        {{{OP_SIN, {R("AI1.1")}}}, "SIN(AI1.1) "},
        {{{OP_SYS_ERROR, {}}}, "SYS_ERROR() "},
        {{{OP_RETURN, {}}}, "RETURN() "},
        {{{OP_MAX, {R("AI1.1"), R("AI1.2")}}, {OP_ADD, {B(0), R("AI1.3")}}}, "MAX(AI1.1; AI1.2)  + AI1.3"},
        {{{OP_DSC_PACK, {R("DI1.1"), R("DI1.2")}}}, "DSC_PACK(DI1.1; DI1.2) "},
        // What the language has no text for renders as nothing, and so does what uses it.
        {{{OP_NOT, {R("DI1.1")}}}, ""},
        {{{OP_ADD, {N(1), N(2), N(3)}}}, ""},
        {{{OP_SUB, {N(1)}}}, ""},
        {{{OP_ADD, {B(4), N(1)}}}, " + 1"},
        {{{OP_ADD, {B(0), N(1)}}}, " + 1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(render(build(c.blocks)), c.text) << c.text;
}

TEST(render, calls_by_subprogram_name)
{
    const std::vector<std::string> saved = subprogram_names();
    subprogram_names() = {"Feed", "Pump"};
    const float pump = static_cast<float>(name_hash("Pump"));
    EXPECT_EQ(render(build({{OP_CALL, {N(pump)}}})), "CALL(Pump) ");
    EXPECT_EQ(render(build({{OP_CALL, {N(pump), N(1), R("AI1.1")}}})), "call3(Pump; 1; AI1.1) ");
    // An unknown subprogram gets a placeholder that no formula reads.
    const std::string unknown = render(build({{OP_CALL, {N(12345)}}}));
    EXPECT_EQ(unknown, "CALL(#12345) ");
    EXPECT_EQ(aout_formula(unknown).status(nullptr).first.value(), aout_formula::invalid);
    // A damaged image may hold a hash no integer can: it names no subprogram either.
    for (const float wild : {std::nanf(""), INFINITY, -1e30f})
        EXPECT_EQ(render(build({{OP_CALL, {N(wild)}}})), "CALL(#) ") << wild;
    subprogram_names() = saved;
}

TEST(render, trailing_zeros_of_numbers_only)
{
    // Hand-built texts can carry zeros that the renderer's own numbers never have.
    EXPECT_EQ(render(build({{OP_ADD, {R("AI1.10"), R("DO3.10")}}})), "AI1.10 + DO3.10");
    EXPECT_EQ(render(build({{OP_ADD, {N(2.5f), N(10)}}})), "2,5 + 10");
}

bool same_float(float a, float b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(render, constants_read_back_as_the_same_float)
{
    const float values[] = {0.1f, 1000000.0f, -1.0f, 123456.7f, 0.00001f, 3.14159f, 65535.0f,
                            1e30f, -2.5e-7f, 16777217.0f, std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
    for (float v : values) {
        const std::string text = render(build({{OP_ADD, {N(v)}}}));
        subprogram back(true);
        aout_formula::compile(back, text, nullptr, false);
        ASSERT_EQ(back.size(), 1u) << text;
        ASSERT_TRUE(back.at(0).args[0].is_number()) << text;
        EXPECT_TRUE(same_float(back.at(0).args[0].number(), v)) << text << " " << back.at(0).args[0].number();
        EXPECT_EQ(text.find('.'), std::string::npos) << text;
    }
    EXPECT_EQ(render_number(0.12346f, constant_place::operand), "0,12346");
}

// The one number of the compiled formula.
float compiled_constant(const subprogram& blocks)
{
    for (const block& b : blocks)
        for (std::size_t i = 0; i < b.args.size(); ++i)
            if (b.args[i].is_number())
                return b.args[i].number();
    ADD_FAILURE() << describe(blocks);
    return 0;
}

// A constant typed into a formula comes back as typed once its blocks are rendered (after a
// device read, after the program text is regenerated), and the rendered text compiles to the
// same float: as an operand, which the compiler rounds to its five-decimal grid, and as a
// formula of its own, which it does not round.
TEST(render, constants_on_the_grid_come_back_as_typed)
{
    const struct {
        const char* typed;
        const char* rendered; // null: as typed
    } cases[] = {
        // One to five decimals; many short decimals are not floats the grid keeps.
        {"0,1", nullptr}, {"0,3", nullptr}, {"0,7", nullptr}, {"2,3", nullptr}, {"12,7", nullptr},
        {"99,9", nullptr}, {"0,05", nullptr}, {"1,25", nullptr}, {"47,83", nullptr}, {"0,125", nullptr},
        {"123,456", nullptr}, {"0,0001", nullptr}, {"9,8765", nullptr}, {"1,23456", nullptr},
        {"0,99999", nullptr}, {"99,99999", nullptr},
        // Negative.
        {"-0,3", nullptr}, {"-7,7", nullptr}, {"-0,01", nullptr}, {"-0,12345", nullptr}, {"-250000", nullptr},
        // Large, up to where floats hold no more decimals.
        {"65535", nullptr}, {"99999,99", nullptr}, {"123456,7", nullptr}, {"16777216", nullptr},
        {"1e+20", nullptr}, {"-3e+38", nullptr},
        // The grid's ends: its step and the half steps around it, in the stream's short form.
        {"0,00001", "1e-05"}, {"0,00002", "2e-05"}, {"0,000015", "2e-05"}, {"0,000004", "0"},
        {"-0,000004", "0"}, {"0,123456", "0,12346"}, {"1000000", "1e+06"},
        // Texts saved long by earlier programs keep their value and come back short.
        {"0,29999998", "0,3"}, {"0,69999999", "0,7"},
    };
    for (const auto& c : cases) {
        const std::string rendered = c.rendered ? c.rendered : c.typed;
        for (const bool alone : {false, true}) {
            // "-0,3" alone reads as the constant, as an operand after "*" as well.
            const std::string typed = alone ? c.typed : std::string("AI1.1 * ") + c.typed;
            SCOPED_TRACE(typed);
            subprogram blocks(true);
            aout_formula(typed).to_subprogram(blocks, nullptr);
            ASSERT_EQ(blocks.size(), 1u);
            aout_formula back;
            back.set_from_subprogram(blocks);
            if (!alone) {
                EXPECT_EQ(back.text, "AI1.1 * " + rendered);
            } else if (!c.rendered) {
                EXPECT_EQ(back.text, rendered + " ");
            }
            subprogram again(true);
            back.to_subprogram(again, nullptr);
            ASSERT_EQ(again.size(), 1u) << back.text;
            EXPECT_TRUE(same_float(compiled_constant(again), compiled_constant(blocks))) << back.text;
        }
    }
}

// Every constant of one to five decimals over a range: its rendering is no longer than the
// shortest decimal text of it and compiles to the same float.
TEST(render, no_constant_of_the_grid_renders_longer_than_typed)
{
    const struct {
        long from;
        long to;
        long step;
        int decimals;
    } ranges[] = {
        {-10000, 10000, 1, 1}, {0, 10000, 3, 2}, {0, 100000, 17, 3}, {0, 100000, 19, 4}, {0, 100000, 23, 5},
        {9900000, 10000000, 7, 5}, {12345600, 12365600, 5, 5}, {99900000, 100000000, 97, 5},
    };
    int checked = 0;
    for (const auto& r : ranges)
        for (long k = r.from; k <= r.to; k += r.step) {
            std::string typed = std::to_string(k < 0 ? -k : k);
            if (typed.size() <= static_cast<std::size_t>(r.decimals))
                typed.insert(0, static_cast<std::size_t>(r.decimals) + 1 - typed.size(), '0');
            typed.insert(typed.size() - static_cast<std::size_t>(r.decimals), ",");
            while (typed.back() == '0')
                typed.pop_back();
            if (typed.back() == ',')
                typed.pop_back();
            if (k < 0)
                typed.insert(0, "-");
            float read = 0;
            ASSERT_TRUE(read_formula_number(typed, read)) << typed;
            const float value = block::value_arg(read);
            const std::string text = render_number(value, constant_place::operand);
            float back = 0;
            ASSERT_TRUE(read_formula_number(text, back)) << typed << " -> " << text;
            EXPECT_TRUE(same_float(block::value_arg(back), value)) << typed << " -> " << text;
            EXPECT_LE(text.size(), typed.size()) << typed << " -> " << text;
            ++checked;
        }
    EXPECT_GT(checked, 40000);
}

// A constant no text compiles to, as another writer may leave it in a device's image, keeps
// the text that reads as it.
TEST(render, constants_off_the_grid_keep_the_text_that_reads_as_them)
{
    for (const float v : {0.123456789f, -2.5e-7f, 1e30f, -0.0f}) {
        const std::string text = render_number(v, constant_place::operand);
        float back = 0;
        ASSERT_TRUE(read_formula_number(text, back)) << text;
        EXPECT_TRUE(same_float(back, v)) << text;
    }
}

// A formula read back from a device is the blocks written: rendering and compiling again
// gives the same blocks for every function of output formulas.
TEST(render, round_trips_of_every_output_function)
{
    std::vector<std::string> texts;
    for (std::uint32_t type : formula_block_types(false))
        texts.push_back(tagged_enum<block_type_definition>::key(type) + "(ai1.1 + 1)");
    for (std::uint32_t type : formula_block_types_alt(false))
        texts.push_back(tagged_enum<block_type_definition>::key(type) + "(ai1.1; 2,5)");
    for (std::uint32_t type : formula_variable_count_types())
        if (type != OP_BREAK)
            texts.push_back(tagged_enum<block_type_definition>::key(type) + "(ai1.1; ai1.2; -3)");
    const char* fixed[] = {
        "CHANNEL_STATE(ai1.1; 2)", "TBL_APPROX(tbl1; ai1.1 * 2)", "TBL_SEL(tbl255; 3)",
        "ALARM(1; 2; 3; 4)", "IF(ai1.1; 2; 3)", "DELAY(ai1.1; 0,25; 1)", "UP_HYSTER(ai1.1; 2; 0)",
        "DOWN_HYSTER(ai1.1; 2; 1)", "REG_GETPAR(reg100; 3)", "SYS_ERROR()", "ASK_LIM(di1.1; 8)",
        "ASK_LIM(ai1.1; 3; 0,5)", "VALVE(1; ai1.2; 3; 4)", "BREAK(ai1.1)", "BREAK(ai1.1; di2.16; do3.10)",
        "ai1.1 - (ai1.2 - ai1.3)", "(ai1.1 + 2) * -(ai1.2 / 3) - -4", "-(ai1.1 * ai1.2) / (1 - 2)",
        "MAX(1; 2) + MIN(3; MAX(4; 5))", "0,00001 + 99999,99 + 1e+20",
        "ai1.1 + (ai1.2 + ai1.3)", "ai1.1 + (ai1.2 - ai1.3)", "-(2) + -(-3) * -(inf)", "--2",
    };
    texts.insert(texts.end(), std::begin(fixed), std::end(fixed));

    for (const std::string& text : texts) {
        const aout_formula original(text);
        ASSERT_EQ(original.status(nullptr).second, "") << text;
        subprogram blocks(true);
        original.to_subprogram(blocks, nullptr);
        ASSERT_GT(blocks.size(), 0u) << text;
        aout_formula back;
        back.set_from_subprogram(blocks);
        EXPECT_EQ(back.block_count, blocks.size());
        EXPECT_EQ(back.status(nullptr).second, "") << text << " -> " << back.text;
        subprogram again(true);
        EXPECT_EQ(describe(back.to_subprogram(again, nullptr)), describe(blocks)) << text << " -> " << back.text;
    }
}

TEST(render, round_trip_of_calls)
{
    const std::vector<std::string> saved = subprogram_names();
    program prog;
    subprogram pump;
    pump.set_caption("Pump");
    pump.called = true;
    prog.push_back(pump);
    subprogram_names() = {"Pump"};
    for (const char* text : {"CALL(Pump)", "call2(Pump; 1)", "call3(Pump; 1; ai1.1)", "call4(Pump; 1; 2; 3) * 2"}) {
        subprogram blocks(true);
        aout_formula(text).to_subprogram(blocks, &prog);
        ASSERT_GT(blocks.size(), 0u) << text;
        aout_formula back;
        back.set_from_subprogram(blocks);
        subprogram again(true);
        EXPECT_EQ(describe(back.to_subprogram(again, &prog)), describe(blocks)) << text << " -> " << back.text;
    }
    subprogram_names() = saved;
}

} // namespace
