/*
 * Tests the block validation of subprograms, built on the channel_set_test fixture, which exposes
 * chans, env, checks and prog. SetUp enables a fixed set of channels and sets output types on some
 * discrete outputs. Each case then appends blocks to a subprogram, sets env.letter (the processor
 * letter that switches some rules) and the tables, regulators, nodes or group modules in
 * checks/env, and validates. The validator collects messages of text, kind (E or W) and field. The
 * field is the block's position, or -1 for a subprogram-level message. The parameterised suite
 * compares the whole message list; the fixed tests check rules that need extra setup.
 */
#include "test_support.h"

#include "common/validator.h"
#include "zelta7/channels/analog_input.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/channels.h"
#include "zelta7/channels/check_environment.h"
#include "zelta7/channels/discrete_input.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/program/block_checks.h"
#include "zelta7/program/name_hash.h"
#include "zelta7/program/program.h"
#include "zelta7/zelta7.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace channels_test;

namespace {

// Parses a channel text such as "AI1.1" into a cnumber.
cnumber ref(const char* text) { return cnumber::parse(text); }

// Appends a block with the given operation, name and arguments at the end of the subprogram, and
// returns it so callers can add more.
block& add(subprogram& s, std::uint32_t op, const std::string& name, std::vector<block_arg> args)
{
    block& b = s.add_block(op);
    b.set_name(name);
    for (const block_arg& a : args)
        b.args.push_back(a);
    return b;
}

class block_checks_test : public channel_set_test {
protected:
    // Channels left out of this list, such as AI2.1 and AI3.1, stay disabled, which some cases
    // rely on.
    void SetUp() override
    {
        // The channels the blocks below name are in use unless a case says otherwise.
        for (const char* text : {"AI1.1", "AI1.2", "AO1.1", "DO1.1", "DO1.2", "DO1.3", "DO1.4", "DI1.1", "DO2.1"})
            chans->find_channel(ref(text))->enabled = true;
        // DO1.2 to DO1.4 become rim outputs for the result and rim_select rules, DO2.1 becomes PWM
        // for phy_dsc, and DO1.1 keeps its default type.
        dout("DO1.2").type = out_type_definition::rim;
        dout("DO1.3").type = out_type_definition::rim;
        dout("DO1.4").type = out_type_definition::rim;
        dout("DO2.1").type = out_type_definition::pwm;
    }

    discrete_output& dout(const char* text)
    {
        // Only valid for discrete output texts; the cast is unchecked.
        return static_cast<discrete_output&>(*chans->find_channel(ref(text)));
    }

    // A subprogram of the program, at the end of its list.
    subprogram& add_subprogram(const std::string& caption, bool called = false)
    {
        subprogram s;
        s.set_caption(caption);
        s.called = called;
        // The caller gets the element held by prog, not the local s, which dies at return.
        prog.push_back(s);
        return prog.at(prog.size() - 1);
    }

    // A fresh validator per call keeps messages from earlier validations out of the result.
    messages validate(subprogram& s)
    {
        validator v;
        s.validate(v);
        return messages_of(v);
    }
};

block_arg num(float x) { return block_arg(x); }
block_arg chan(const char* text) { return block_arg(cnumber::parse(text)); }
// The position is the zero-based place of the target block in the same subprogram.
block_arg blk(std::uint32_t position) { return block_arg(cnumber(cnumber::block_code, position)); }
// The index is zero-based: index 1 is reported as TBL2.
block_arg tbl(std::uint32_t index) { return block_arg(cnumber(cnumber::table_code, index)); }
block_arg reg(std::uint32_t index) { return block_arg(cnumber(cnumber::regulator_code, index)); }

struct rule_case {
    const char* name;
    // Processor letter copied into env.letter before building.
    char letter;
    std::function<void(subprogram&)> build;
    messages expected;
};

void PrintTo(const rule_case& c, std::ostream* out) { *out << c.name; }

class block_rules : public block_checks_test, public ::testing::WithParamInterface<rule_case> {};

TEST_P(block_rules, messages_whole)
{
    const rule_case& c = GetParam();
    env.letter = c.letter;
    // Two configured tables with four cells each: a cell index of 4 is past the end.
    checks.tables = {4, 4};
    subprogram& s = add_subprogram("main");
    c.build(s);
    EXPECT_EQ(validate(s), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    cases, block_rules,
    ::testing::Values(
        rule_case {"result with a channel as third argument", 'S',
                   [](subprogram& s) { add(s, OP_RESULT, "r", {chan("AO1.1"), num(1), chan("AI1.1")}); },
                   {{"Block r - result : Block result must have constant as 3-d argument", E, 0}}},
        rule_case {"result with two arguments", 'S',
                   [](subprogram& s) { add(s, OP_RESULT, "r", {chan("AO1.1"), chan("AI1.1")}); }, {}},
        rule_case {"result onto a RIM output", 'S',
                   [](subprogram& s) { add(s, OP_RESULT, "r", {chan("DO1.2"), num(1)}); },
                   {{"Block r - result : Block result musn have discrete out not rim or analog out as 1-st argument", E, 0}}},
        rule_case {"result onto a block", 'S',
                   [](subprogram& s) {
                       // blk(0) names block a, so r is at position 1, and both of its messages
                       // carry field 1.
                       add(s, OP_ADD, "a", {num(1)});
                       add(s, OP_RESULT, "r", {blk(0), num(1)});
                   },
                   {{"Block r - result : Block result musn have discrete out not rim or analog out as 1-st argument", E, 1},
                    {"Block r - result : Block result musn't have algo block as 1-st argument", E, 1}}},
        rule_case {"table reference out of place", 'S',
                   [](subprogram& s) { add(s, OP_TBL_SEL, "t", {num(1), tbl(0)}); },
                   {{"Block t - tbl_sel : Tables only can be used only in TBL_APPROX or TBL_SEL or TBL_WRITE blocks on first place", E, 0},
                    {"Block t - tbl_sel : first arg must be table or ref block", E, 0}}},
        rule_case {"table reference out of place, early processor", 'M',
                   [](subprogram& s) { add(s, OP_TBL_SEL, "t", {num(1), tbl(0)}); },
                   {{"Block t - tbl_sel : Tables only can be used only in TBL_APPROX or TBL_SEL or TBL_WRITE blocks on first place", E, 0},
                    {"Block t - tbl_sel : first arg must be table", E, 0}}},
        rule_case {"table in the signal range on letter B", 'B',
                   [](subprogram& s) { add(s, OP_TBL_SEL, "t", {tbl(2 + 12), num(9)}); }, {}},
        rule_case {"table past the signal range", 'B',
                   [](subprogram& s) { add(s, OP_TBL_SEL, "t", {tbl(2 + 27), num(1)}); },
                   {{"Block t - tbl_sel : table not exist", E, 0}}},
        rule_case {"table cell past the values", 'S',
                   [](subprogram& s) { add(s, OP_TBL_SEL, "t", {tbl(1), num(4)}); },
                   {{"Block t - tbl_sel : table cell not exist", E, 0}}},
        rule_case {"too few arguments stop the block", 'S',
                   [](subprogram& s) { add(s, OP_TBL_SEL, "t", {num(1)}); },
                   {{"Block t - tbl_sel : Too few arguments", E, 0}}},
        rule_case {"too many arguments", 'S',
                   [](subprogram& s) { add(s, OP_ABS, "a", {num(1), num(2)}); },
                   {{"Block a - abs : Too many arguments", E, 0}}},
        rule_case {"ask_lim with three arguments before H", 'G',
                   [](subprogram& s) { add(s, OP_ASK_LIM, "q", {num(1), chan("AI1.1"), num(0)}); },
                   {{"Block  q - ask_lim : too many args", E, 0}}},
        rule_case {"ask_lim with three arguments from H", 'H',
                   [](subprogram& s) { add(s, OP_ASK_LIM, "q", {num(1), chan("AI1.1"), num(0)}); }, {}},
        rule_case {"ask_lim on a number", 'S',
                   [](subprogram& s) { add(s, OP_ASK_LIM, "q", {num(1), num(2)}); },
                   {{"Block  q - ask_lim : Wrong 2 argument", E, 0}}},
        rule_case {"diff time", 'S',
                   [](subprogram& s) { add(s, OP_DIFF, "d", {chan("AI1.1"), num(0.5f)}); },
                   {{"Block  d - diff : Time must be in interval from 1 to 600", E, 0}}},
        rule_case {"diff arguments before S", 'R',
                   [](subprogram& s) { add(s, OP_DIFF, "d", {chan("AI1.1"), num(2), num(3)}); },
                   {{"Block  d - diff : Arguments count shuld be 2", E, 0}}},
        rule_case {"alarm with a reference", 'S',
                   [](subprogram& s) { add(s, OP_ALARM, "al", {num(1), chan("AI1.1"), chan("AI1.2")}); },
                   {{"Block  al - alarm : All arguments must be const", E, 0}}},
        rule_case {"set_lim", 'S',
                   [](subprogram& s) { add(s, OP_SET_LIM, "sl", {num(3), num(1), num(0)}); },
                   {{"Block  sl - set_lim : Wrong 1 argument - not valid lim code", E, 0},
                    {"Block  sl - set_lim : Wrong 2 argument - must be channel or ref", E, 0}}},
        rule_case {"phy_dsc on a PWM output", 'S',
                   [](subprogram& s) { add(s, OP_PHY_DSC, "p", {chan("DO2.1")}); },
                   {{"Block p - phy_dsc : first arg in block phy_dsc must be not PWM discrete out", E, 0}}},
        rule_case {"phy_dsc without a module", 'S',
                   [](subprogram& s) { add(s, OP_PHY_DSC, "p", {chan("DO1.1")}); },
                   {{"Block p - phy_dsc : in block phy_dsc to group DO1 must be assigned phys module", W, 0}}},
        rule_case {"goto first", 'S',
                   [](subprogram& s) { add(s, OP_GOTO, "g", {num(1)}); },
                   {{"Block g - goto : GOTO can't be first block in subprogram", E, 0},
                    {"Block g - goto : first arg must be alg", E, 0}}},
        rule_case {"exception run without partner", 'S',
                   [](subprogram& s) { add(s, OP_EXCEPTION_RUN, "x", {chan("DO1.1")}); },
                   {{"Block x - exception_run : EXCEPTION_RUN must have pair", W, 0}}},
        rule_case {"exception run with two partners", 'S',
                   [](subprogram& s) {
                       // Two EXCEPTION_STOP blocks on the same channel give x two partners, so
                       // only x is reported.
                       add(s, OP_EXCEPTION_RUN, "x", {chan("DO1.1")});
                       add(s, OP_EXCEPTION_STOP, "y", {chan("DO1.1")});
                       add(s, OP_EXCEPTION_STOP, "z", {chan("DO1.1")});
                   },
                   {{"Block x - exception_run : EXCEPTION_RUN must have ONE pair", W, 0}}},
        rule_case {"ref kind 5 before N", 'M',
                   [](subprogram& s) { add(s, OP_REF, "rf", {num(5), num(40)}); }, {}},
        rule_case {"ref of a missing table", 'N',
                   [](subprogram& s) { add(s, OP_REF, "rf", {num(5), num(3)}); },
                   {{"Block rf - ref : tbl3 must be exist", E, 0}}},
        rule_case {"ref of a disabled channel", 'S',
                   [](subprogram& s) { add(s, OP_REF, "rf", {num(2), num(2), num(1)}); },
                   {{"Block rf - ref : AI2.1 must be enabled", E, 0}}},
        rule_case {"ref with a reference as kind", 'S',
                   [](subprogram& s) { add(s, OP_REF, "rf", {chan("AI1.1"), num(1)}); },
                   {{"Block  rf - ref : First argument must be contstant", E, 0}}},
        rule_case {"engine argument count", 'S',
                   [](subprogram& s) {
                       // Six arguments; ENGINE accepts only 5, 8 or 9.
                       add(s, OP_ENGINE, "e", {num(1), num(2), num(3), num(4), num(5), num(6)});
                   },
                   {{"Block e - engine: Argumetns count in ENGINE is 5, 8 or 9", E, 0}}},
        rule_case {"break with a number", 'S',
                   [](subprogram& s) { add(s, OP_BREAK, "b", {chan("DI1.1"), num(1)}); },
                   {{"Block  b - break : Wrong 2 argument", E, 0}}},
        rule_case {"rim_select on a plain output", 'S',
                   [](subprogram& s) {
                       // The fourth argument is DO1.1, which is not rim, while DO1.2 and DO1.3
                       // pass.
                       add(s, OP_RIM_SELECT, "rs", {num(1), chan("DO1.2"), chan("DO1.3"), chan("DO1.1")});
                   },
                   {{"Block  rs - rim_select : Wrong 4 argument", E, 0}}},
        rule_case {"channel_state on a number", 'S',
                   [](subprogram& s) { add(s, OP_CHANNEL_STATE, "cs", {num(1), num(2)}); },
                   {{"Block  cs - channel_state : Wrong 1 argument", E, 0}}},
        rule_case {"exp of nothing", 'S',
                   [](subprogram& s) { add(s, OP_EXP, "x", {block_arg()}); },
                   {{"Block  x - exp : Wrong 1 argument", E, 0}}},
        rule_case {"id_state", 'S',
                   [](subprogram& s) { add(s, OP_ID_STATE, "id", {num(1), chan("AI1.1")}); },
                   {{"Block  id - id_state : Wrong 1 argument", E, 0}}},
        rule_case {"get_info", 'S',
                   [](subprogram& s) { add(s, OP_GET_INFO, "gi", {chan("DI1.1"), num(4)}); },
                   {{"Block  gi - get_info : Wrong 1 argument", E, 0},
                    {"Block  gi - get_info : Wrong 2 argument", E, 0}}},
        rule_case {"imp without a pulse module", 'S',
                   [](subprogram& s) { add(s, OP_IMP, "im", {chan("AI1.1")}); },
                   {{"Block  im - imp : Wrong 1 argument", E, 0}}},
        rule_case {"phy_analog on a plain output", 'S',
                   [](subprogram& s) { add(s, OP_PHY_ANALOG, "pa", {chan("DO1.1")}); },
                   {{"Block pa - phy_analog : first arg in block phy_analog must be discrete PWM out or analog out as 1-st argument", E, 0}}},
        rule_case {"phy_analog without a module", 'S',
                   [](subprogram& s) { add(s, OP_PHY_ANALOG, "pa", {chan("AO1.1")}); },
                   {{"Block pa - phy_analog : in block phy_analog to group AO1 must be assigned phys module", W, 0}}},
        rule_case {"func_res outside a called subprogram", 'S',
                   [](subprogram& s) { add(s, OP_FUNC_RES, "f", {num(1)}); },
                   {{"Block f - func_res : Subproram must be called for using FUNC_RES", E, 0}}},
        rule_case {"if_goto targets", 'S',
                   [](subprogram& s) { add(s, OP_IF_GOTO, "ig", {num(1), num(2), num(3)}); },
                   {{"Block ig - if_goto : second arg must be block", E, 0},
                    {"Block ig - if_goto : third arg must be block", E, 0}}},
        rule_case {"timeout target", 'S',
                   [](subprogram& s) { add(s, OP_TIMEOUT, "to", {num(1), num(2), num(3)}); },
                   {{"Block to - timeout : third arg must be block", E, 0}}},
        rule_case {"logic_enable on an output", 'S',
                   [](subprogram& s) { add(s, OP_LOGIC_ENABLE, "le", {chan("DO1.1")}); },
                   {{"Block le - logic_enable : first arg must be chan ai, di, ao or block REF", E, 0}}},
        rule_case {"value_force on an input", 'M',
                   [](subprogram& s) { add(s, OP_VALUE_FORCE, "vf", {chan("AI1.1"), num(1)}); },
                   {{"Block vf - value_force : first arg must be chan do", E, 0}}},
        rule_case {"raw_value through a REF block on a late processor", 'N',
                   [](subprogram& s) {
                       // REF kind 2 with 2 and 1 names AI2.1 in the disabled-channel case, so 1
                       // and 1 here names AI1.1, which SetUp enabled.
                       add(s, OP_REF, "rf", {num(2), num(1), num(1)});
                       // On 'N' a REF block is accepted as the source; on 'M' the same pair fails
                       // at position 1.
                       add(s, OP_RAW_VALUE, "rv", {blk(0)});
                   },
                   {}},
        rule_case {"raw_value through a REF block on an early processor", 'M',
                   [](subprogram& s) {
                       add(s, OP_REF, "rf", {num(2), num(1), num(1)});
                       add(s, OP_RAW_VALUE, "rv", {blk(0)});
                   },
                   {{"Block rv - raw_value : first arg must be AI or ref block", E, 1}}},
        rule_case {"valve1 argument count", 'S',
                   [](subprogram& s) {
                       // Eight arguments; VALVE1 accepts only 7, 9, 10, 13 or 14.
                       add(s, OP_VALVE1, "v", {chan("AI1.1"), num(2), num(3), num(4), num(5), num(6), num(7), num(8)});
                   },
                   {{"Block v - valve1: Argumetns count in VALVE1 is 7, 9, 10, 13 or 14", E, 0}}},
        rule_case {"engine driving an input", 'S',
                   [](subprogram& s) {
                       // Five is a valid count, so only the first argument, an input, is reported.
                       add(s, OP_ENGINE, "e", {chan("AI1.1"), num(2), num(3), num(4), num(5)});
                   },
                   {{"Block e - engine : first arg must be DO or ref block", E, 0}}},
        rule_case {"reg_getpar on a number", 'M',
                   [](subprogram& s) { add(s, OP_REG_GETPAR, "rg", {num(1), num(2)}); },
                   {{"Block rg - reg_getpar : first arg must be regulator", E, 0}}},
        rule_case {"global block not found", 'S',
                   [](subprogram& s) {
                       // A subprogram-coded reference whose target cannot be resolved is reported
                       // per argument, numbered from 1.
                       add(s, OP_ADD, "a", {block_arg(cnumber(cnumber::subprogram_code, 5))});
                   },
                   {{"Block a - add : Global block in arg 1 not found", E, 0}}},
        rule_case {"ref of a missing regulator", 'N',
                   [](subprogram& s) { add(s, OP_REF, "rf", {num(6), num(1)}); },
                   {{"Block rf - ref : reg1 must be exist", E, 0}}},
        rule_case {"reg mode value", 'M',
                   [](subprogram& s) { add(s, OP_REG_MODE_ENABLE, "m", {blk(0), num(4)}); },
                   {{"Block m - reg_mode_enable : first arg must be regulator", E, 0},
                    {"Block m - reg_mode_enable : second arg must be 1 - automat; 2, 3 - program, cascad", E, 0}}},
        rule_case {"reg mode value that is no number", 'M',
                   [](subprogram& s) { add(s, OP_REG_MODE_DISABLE, "m", {num(1), chan("AI1.1")}); },
                   {{"Block m - reg_mode_disable : first arg must be regulator", E, 0},
                    {"Block m - reg_mode_disable : second arg must be value", E, 0}}},
        rule_case {"reg_getpar on a number, late processor", 'N',
                   [](subprogram& s) { add(s, OP_REG_GETPAR, "rg", {num(1), num(2)}); },
                   {{"Block rg - reg_getpar : first arg must be regulator or ref block", E, 0}}},
        // Unlike TBL_SEL, the reference check asks the configuration for the table itself.
        rule_case {"tbl_approx has no cell rule", 'S',
                   [](subprogram& s) { add(s, OP_TBL_APPROX, "ta", {tbl(1), num(9)}); },
                   {{"Block ta - tbl_approx : TBL2 not found", E, 0}}},
        rule_case {"exception stop on a number", 'S',
                   [](subprogram& s) { add(s, OP_EXCEPTION_STOP, "y", {num(1)}); },
                   {{"Block y - exception_stop : first arg must be chan or block REF", E, 0},
                    {"Block y - exception_stop : EXCEPTION_STOP must have pair", W, 0}}},
        rule_case {"valve2 argument count stops the block", 'S',
                   [](subprogram& s) {
                       // 14 arguments are not among 12, 13, 16 or 17. Only the count message
                       // appears, so the argument checks are skipped.
                       std::vector<block_arg> args;
                       for (int i = 0; i < 14; ++i)
                           args.push_back(num(1));
                       add(s, OP_VALVE2, "v", args);
                   },
                   {{"Block v - valve2: Argumetns count in VALVE2 is 12, 13, 16 or 17", E, 0}}},
        rule_case {"logic_enable on an output, early processor", 'M',
                   [](subprogram& s) { add(s, OP_LOGIC_DISABLE, "ld", {chan("DO1.1")}); },
                   {{"Block ld - logic_disable : first arg must be chan ai, di, ao", E, 0}}},
        rule_case {"value_force on an input, late processor", 'N',
                   [](subprogram& s) { add(s, OP_VALUE_FORCE, "vf", {chan("AI1.1"), num(1)}); },
                   {{"Block vf - value_force : first arg must be chan do or block REF", E, 0}}}));

TEST_F(block_checks_test, called_subprograms_hold_no_table_writes_or_diff)
{
    // Passing true marks the subprogram as called.
    subprogram& s = add_subprogram("pump", true);
    add(s, OP_TBL_WRITE, "tw", {num(1), num(2), num(3), num(4)});
    add(s, OP_DIFF, "d", {num(1), num(0)});
    add(s, OP_FUNC_RES, "f", {num(1)});
    const messages got = validate(s);
    // Only the first two messages are fixed; further ones may follow and are not checked.
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got[0], (message {"Block tw - tbl_write: Called subprogram must not have TBL_WRITE block", E, 0}));
    EXPECT_EQ(got[1], (message {"Block d - diff: Called subprogram must not have DIFF block", E, 1}));
}

TEST_F(block_checks_test, cascade_slave_references_are_not_checked)
{
    regulator_view master;
    master.casc = true;
    // Regulator 0 is a cascade master, regulator 1 its neighbour.
    checks.regulators = {master, regulator_view()};
    subprogram& s = add_subprogram("main");
    add(s, OP_ADD, "a", {reg(1)});
    // Referencing regulator 1 yields nothing.
    EXPECT_EQ(validate(s), messages());
    add(s, OP_ADD, "b", {reg(0)});
    // Referencing the master at index 0 gives one warning at block b's position.
    const messages got = validate(s);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].kind, W);
    EXPECT_EQ(got[0].field, 1);
}

TEST_F(block_checks_test, ref_of_a_disabled_regulator)
{
    env.letter = 'N';
    // A default regulator_view counts as disabled. REF kind 6 numbers regulators from 1, so reg1
    // is the only entry.
    checks.regulators = {regulator_view()};
    subprogram& s = add_subprogram("main");
    add(s, OP_REF, "rf", {num(6), num(1)});
    EXPECT_EQ(validate(s), (messages {{"Block rf - ref : reg1 must be enabled", E, 0}}));
}

TEST_F(block_checks_test, imp_on_a_pulse_module)
{
    // 354 is one of the module types for which the analog table offers only the freq kind, and IMP
    // accepts it.
    env.group_modules["AI1"] = 354;
    subprogram& s = add_subprogram("main");
    add(s, OP_IMP, "im", {chan("AI1.1")});
    EXPECT_EQ(validate(s), messages());
}

TEST_F(block_checks_test, generated_alarm_needs_all_four_arguments)
{
    // The true argument gives a generated subprogram, and add_block's second argument becomes the
    // formula name shown in messages.
    subprogram generated(true);
    block& b = generated.add_block(OP_ALARM, "AO3.2");
    for (float x : {1.0f, 2.0f, 3.0f})
        b.args.push_back(num(x));
    // A generated ALARM needs four arguments, while an ordinary one accepts the same three.
    EXPECT_EQ(validate(generated),
              (messages {{"Block alarm in formula AO3.2 : Too few arguments", E, 0}}));
    subprogram& ordinary = add_subprogram("main");
    add(ordinary, OP_ALARM, "al", {num(1), num(2), num(3)});
    EXPECT_EQ(validate(ordinary), messages());
}

TEST_F(block_checks_test, references_go_through_the_reference_check)
{
    chans->find_channel(ref("AI1.2"))->enabled = false;
    subprogram& s = add_subprogram("main");
    // The three references are a disabled channel, a channel that was never enabled, and a task
    // reference; each yields one message.
    add(s, OP_ADD, "a", {chan("AI1.2"), chan("AI3.1"), block_arg(cnumber(cnumber::task_code, 3))});
    const messages got = validate(s);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].text.substr(0, 16), "Block a - add : ");
    EXPECT_EQ(got[0].kind, W);
    EXPECT_EQ(got[0].field, 0);
}

TEST_F(block_checks_test, channel_driven_by_a_regulator)
{
    regulator_view r;
    r.enabled = true;
    // An enabled regulator that drives AO1.1 makes RESULT onto that channel an error.
    r.output = ref("AO1.1");
    checks.regulators = {r};
    subprogram& s = add_subprogram("main");
    add(s, OP_RESULT, "r", {chan("AO1.1"), num(1)});
    EXPECT_EQ(validate(s), (messages {{"Block r - result : Channel AO1.1 used in regs", E, 0}}));
}

TEST_F(block_checks_test, result_onto_a_group_of_a_node)
{
    // Node numbers are shown one higher: group AO1 in node 1 is reported as Node 2.
    checks.nodes["AO1"] = 1;
    subprogram& s = add_subprogram("main");
    add(s, OP_RESULT, "r", {chan("AO1.1"), num(1)});
    EXPECT_EQ(validate(s), (messages {{"Block r - result: First arg is chan AO1.1 group used in Node 2", E, 0}}));
}

TEST_F(block_checks_test, call_rules)
{
    subprogram& callee = add_subprogram("pump", true);
    // The text uses arg1 and arg2, so pump takes two arguments.
    callee.set_text("x = arg2 + arg1\nfunc_res(x)", false, false);
    subprogram& dynamic = add_subprogram("dyn", true);
    dynamic.dyn = true;
    add(dynamic, OP_DYN_GOTO, "g", {blk(0)});
    subprogram& plain = add_subprogram("plain");
    subprogram& s = add_subprogram("main");
    // A CALL's first argument is the name_hash of the callee's caption, stored as a float. The
    // trailing numbers are the call arguments: c1 passes one where pump expects two.
    add(s, OP_CALL, "c1", {num(static_cast<float>(name_hash("pump"))), num(1)});
    add(s, OP_CALL, "c2", {num(static_cast<float>(name_hash("nothing")))});
    add(s, OP_CALL, "c3", {num(static_cast<float>(name_hash("plain")))});
    add(s, OP_CALL, "c4", {num(static_cast<float>(name_hash("dyn")))});
    add(s, OP_DYN_CALL, "c5", {num(static_cast<float>(name_hash("pump"))), num(1), num(2)});
    (void)plain;
    const messages got = validate(s);
    // Each call rule is reported once, at the position of its block (0 to 4).
    EXPECT_EQ(got, (messages {
                       {"Block c1 - call : Subprogram pump has 2 arguments", E, 0},
                       {"Block c2 - call : CALL block Subprogram doesn't exist", E, 1},
                       {"Block c3 - call : Subprogram plain must be callabale for using call", E, 2},
                       {"Block c4 - call : Block CALL can't be used to call subprogram with DYN_GOTO", E, 3},
                       {"Block c5 - dyn_call : Subprogram pump must be dynamic for using dyn_call", E, 4}}));
}

TEST_F(block_checks_test, called_subprogram_rules)
{
    // Called subprogram with no FUNC_RES, two FRN blocks, a call to itself and a caption starting
    // with a digit.
    subprogram& s = add_subprogram("3pumps", true);
    add(s, OP_FRN, "f1", {num(1)});
    add(s, OP_FRN, "f2", {num(1)});
    add(s, OP_CALL, "self", {num(static_cast<float>(name_hash("3pumps")))});
    const messages got = validate(s);
    ASSERT_GE(got.size(), 4u);
    // The subprogram-level rules come last, in this order, after any per-block messages; only the
    // final four are checked.
    EXPECT_EQ(got[got.size() - 4], (message {"Called subprogram 3pumps must have FUNC_RES", W, -1}));
    EXPECT_EQ(got[got.size() - 3], (message {"Called subprogram 3pumps musn't have FRN", E, -1}));
    EXPECT_EQ(got[got.size() - 2], (message {"Block self: Called subprogram 3pumps must not do selfcall", E, 2}));
    EXPECT_EQ(got[got.size() - 1], (message {"Called subprogram caption is wrong", E, -1}));
}

TEST_F(block_checks_test, caption_verdicts)
{
    // Verdict codes expected: empty text and "ADDER" give 1, "pumps" gives 2, and "3pumps" and
    // "pump one" give 0.
    EXPECT_EQ(check_called_caption("", 'S'), 1);
    EXPECT_EQ(check_called_caption("3pumps", 'S'), 0);
    EXPECT_EQ(check_called_caption("pump one", 'S'), 0);
    EXPECT_EQ(check_called_caption("pumps", 'S'), 2);
    EXPECT_EQ(check_called_caption("ADDER", 'S'), 1);
}

TEST(block_checks_root, caption_taken_by_a_channel_identifier)
{
    zelta7 root;
    root.chans.find_channel(ref("AI1.1"))->enabled = true;
    // Gives channel AI1.1 the identifier "Level", which differs from the caption below only in
    // case.
    root.prog.set_prog_id(ref("AI1.1"), "Level");
    subprogram s;
    s.set_caption("LEVEL");
    s.called = true;
    root.prog.push_back(s);
    subprogram& target = root.prog.at(root.prog.size() - 1);
    add(target, OP_FUNC_RES, "f", {num(1)});
    // The validator is given the root so it can look up channel identifiers beyond the subprogram.
    validator v(&root);
    target.validate(v);
    ASSERT_FALSE(v.empty());
    EXPECT_EQ(v.messages.back().text, "Called subprogram caption LEVEL is duplicated in AI1.1");
    EXPECT_EQ(v.messages.back().field, -1);
    // The message is tied to the subprogram itself, not to a block.
    EXPECT_EQ(v.messages.back().object, &target);
}

TEST_F(block_checks_test, argument_references_outside_called_subprograms)
{
    subprogram& s = add_subprogram("main");
    for (const char* name : {"a", "b", "c"})
        add(s, OP_ADD, name, {block_arg(cnumber::from_argument(1))});
    // Three blocks use an argument reference, but only the last, c at position 2, is reported.
    EXPECT_EQ(validate(s), (messages {{"Block c : in non-called subprogram cannot be args refs", E, 2}}));
}

TEST_F(block_checks_test, name_checks)
{
    subprogram& s = add_subprogram("main");
    add(s, OP_ADD, "Pump", {num(1)});
    add(s, OP_ADD, "PUMP", {num(1)});
    // Names are compared ignoring case, and the later duplicate, at position 1, is reported.
    EXPECT_EQ(validate(s), (messages {{"Block PUMP - add : duplication", E, 1}}));
}

TEST_F(block_checks_test, one_statement_per_line)
{
    // "==", "<=" and ">=" are not counted as assignments, and text after "//" is ignored. An empty
    // result means no line holds more than one statement.
    EXPECT_EQ(find_multi_block_line("a = 1\nb = a == 2\nc = 1 // d = 2"), "");
    // Only the first offending line is returned.
    EXPECT_EQ(find_multi_block_line("a = 1\nb = 1; c = 2\nd = 1; e = 2"), "b = 1; c = 2");
    EXPECT_EQ(find_multi_block_line("a = b <= c >= d"), "");
    subprogram& s = add_subprogram("main");
    s.set_text("a = 1; b = 2", false, false);
    // The multi-statement message belongs to the subprogram, so its field is -1.
    EXPECT_EQ(validate(s), (messages {{"Only one block must be in string 'a = 1; b = 2'", E, -1}}));
}

} // namespace
