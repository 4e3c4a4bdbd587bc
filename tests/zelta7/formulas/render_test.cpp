// Compiled blocks back into formula text, and texts that survive the way to the device and
// back.
#include "formula_test_support.h"

#include "zelta7/formulas/formula_block_types.h"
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
    EXPECT_EQ(render_number(0.12346f), "0,12346");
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
