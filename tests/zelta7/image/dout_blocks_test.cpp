// The generated blocks of discrete outputs, compared whole: the lowered formulas with their
// limit queries, every output type and output stage, discrete regulator outputs on both sides
// of version letter 'Q', and the break indication of signal outputs on a module.
#include "generation_support.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using gen::key;
using gen::line;
using gen::separator;

namespace {

// Every expected list ends with two separator(2) blocks. separator(1) opens the blocks lowered
// from an output's formula, and separator(3) opens a discrete regulator's off formula. Each
// separator takes a block number, so the first formula block is b1.
const std::string sep = separator(2);
const std::string sep1 = separator(1);
const std::string sep3 = separator(3);

// DO1.1: F 960, reference 80:0.
const std::string k1 = key(960, 1);
// k84 names the output stage that follows a formula (MEMORY, DELAY, FORCE_OFF, RESULT), and k90
// names the blocks of a hand value; the FRQ, ACK and physical blocks carry their own keys, written
// inline.
const std::string k84 = key(960, 84);
const std::string k90 = key(960, 90);

// Always DO1.1, so every expected line can use key 960 and reference 80:0. The result refers into
// root, so a case can go on setting fields of the output it gets back.
discrete_output& out(zelta7& root, std::uint32_t type)
{
    discrete_output& d = gen::dout(root, 0, 0);
    d.enabled = true;
    d.type = tagged_enum<out_type_definition>(type);
    return d;
}

// A signal output needs both a module for its group and use_phys before any break indication or
// physical block appears; the two cases that drop one of them expect only the formula and RESULT.
void on_module(zelta7& root)
{
    root.modules.make_module(530, false).set_group(channel_type_definition::do_, "DO1");
    gen::dout(root, 0, 0).use_phys = true;
}

// Appends to whatever f already holds, so a test that reuses a formula resets it first. Arguments
// keep their given order, which sets their positions, so DI1.1 then inverted DI1.2 lower to 0:0;
// ~0:1.
void formula(dout_formula& f, std::uint32_t operation,
             std::initializer_list<std::tuple<const char*, bool, std::optional<std::uint32_t>>> args)
{
    f.operation = tagged_enum<dout_formula_operation_definition>(operation);
    for (const auto& a : args)
        f.add_argument(std::get<0>(a), std::get<1>(a), std::get<2>(a));
}

constexpr std::uint32_t op_and = dout_formula_operation_definition::op_and;
constexpr std::uint32_t op_or = dout_formula_operation_definition::op_or;
// An argument without a limit lowers to a direct reference, never to an ASK_LIM.
const std::optional<std::uint32_t> no_lim;

} // namespace

TEST(dout_blocks, lowering_of_formulas)
{
    zelta7 root;
    gen::set_letter(root, 'S');
    discrete_output& d = out(root, out_type_definition::signal);

    EXPECT_TRUE(lower_dout_formulas(d).empty());

    formula(d.fml, op_and, {{"DI1.1", false, no_lim}, {"DI1.2", true, no_lim}});
    EXPECT_EQ(gen::describe(lower_dout_formulas(d)), (std::vector<std::string> {line("AND", k1, "0:0; ~0:1")}));

    // A discrete output keeps its reference whatever limit it names; an inverted limit query
    // asks about the channel itself and inverts the reference to its answer.
    d.fml = dout_formula();
    formula(d.fml, op_or,
            {{"AI1.1", false, limit_definition::H}, {"DO1.2", false, limit_definition::L},
             {"DI1.3", true, limit_definition::LL}});
    // The queries come first, in argument order, and the OR names them from b0: H on AI1.1 is b0,
    // the DO1.2 reference 80:1 stays direct, and the inverted LL query on DI1.3 is b1, read as
    // ~b1.
    EXPECT_EQ(gen::describe(lower_dout_formulas(d)),
              (std::vector<std::string> {line("ASK_LIM", k1, "8; 40:0"), line("ASK_LIM", k1, "16; 0:2"),
                                         line("OR", k1, "b0; 80:1; ~b1")}));

    // The clear-acknowledge copy: AND and OR become CLR_ACK, everything else stays.
    d.fml = dout_formula();
    formula(d.fml, op_and, {{"DI2.1", false, limit_definition::LL}, {"DI3.4", true, no_lim}});
    // The ASK_LIM of the LL limit on DI2.1 is carried over unchanged; only the AND turns into
    // CLR_ACK, which keeps the inverted DI3.4 reference ~2:3.
    EXPECT_EQ(gen::describe(clear_ack_copy(lower_dout_formulas(d), d)),
              (std::vector<std::string> {line("ASK_LIM", k1, "16; 1:0"), line("CLR_ACK", k1, "b0; ~2:3")}));
}

TEST(dout_blocks, output_types_and_stages)
{
    const auto and_formula = [](discrete_output& d) {
        formula(d.fml, op_and, {{"DI1.1", false, no_lim}, {"DI1.2", true, no_lim}});
    };
    const auto or_formula = [](discrete_output& d) { formula(d.fml, op_or, {{"DI1.1", false, no_lim}}); };
    // In the first case the blocks number sep1 b0, AND b1, RESULT b2, CLR_ACK b3, FRQ b4, ACK b5.
    // RESULT reads the AND, ACK reads FRQ, RESULT and CLR_ACK, and PHY_DSC reads ACK.
    const std::vector<gen::generation_case> cases {
        {"signal on a module: result, clear-acknowledge copy, blink, acknowledgement, physical output",
         [&](zelta7& r) {
             and_formula(out(r, out_type_definition::signal));
             on_module(r);
         },
         {sep1, line("AND", k1, "0:0; ~0:1"), line("RESULT", k84, "80:0; b1"), line("CLR_ACK", k1, "0:0; ~0:1"),
          line("FRQ", key(960, 53), "5; 5"), line("ACK", key(960, 71), "0; b4; b2; 0; b3"),
          line("PHY_DSC", key(960, 91), "80:0; b5"), sep, sep}},
        {"signal with continuous break, a break channel and no clear confirmation",
         [&](zelta7& r) {
             discrete_output& d = out(r, out_type_definition::signal);
             or_formula(d);
             on_module(r);
             // Against the first case, the break channel 4:4 takes the fourth ACK argument, and
             // without clear confirmation the fifth becomes 0 instead of the CLR_ACK b3. The
             // lengths 1.0 and 0.25 appear as 10 and 2.5, scaled by ten as the delays are.
             d.is_continues_break = true;
             d.break_chan = cnumber(4, 4);
             d.is_clear_confirm = false;
             d.break_type = tagged_enum<out_break_type_definition>(out_break_type_definition::sound);
             d.break_up_len = 1.0f;
             d.break_down_len = 0.25f;
         },
         {sep1, line("OR", k1, "0:0"), line("RESULT", k84, "80:0; b1"), line("CLR_ACK", k1, "0:0"),
          line("FRQ", key(960, 53), "10; 2.5"), line("ACK", key(960, 71), "1; 1; b2; 4:4; 0"),
          line("PHY_DSC", key(960, 91), "80:0; b5"), sep, sep}},
        {"signal without use_phys: no break indication, no physical output",
         [&](zelta7& r) {
             and_formula(out(r, out_type_definition::signal));
             on_module(r);
             // The module is there but use_phys is off again, so CLR_ACK, FRQ, ACK and PHY_DSC all
             // go.
             gen::dout(r, 0, 0).use_phys = false;
         },
         {sep1, line("AND", k1, "0:0; ~0:1"), line("RESULT", k84, "80:0; b1"), sep, sep}},
        {"signal with use_phys on a group without module: no physical part",
         [&](zelta7& r) {
             and_formula(out(r, out_type_definition::signal));
             gen::dout(r, 0, 0).use_phys = true;
         },
         {sep1, line("AND", k1, "0:0; ~0:1"), line("RESULT", k84, "80:0; b1"), sep, sep}},
        {"block with memory from letter Q",
         [&](zelta7& r) {
             discrete_output& d = out(r, out_type_definition::block);
             or_formula(d);
             // From Q, MEMORY sits between the formula and RESULT with cell 7 and reset channel
             // 81:2, and RESULT reads it as b2.
             d.is_mem = true;
             d.mem_cell = 7;
             d.mem_reset = cnumber(81, 2);
         },
         {sep1, line("OR", k1, "0:0"), line("MEMORY", k84, "b1; 7; 81:2"), line("RESULT", k84, "80:0; b2"), sep,
          sep}},
        {"block with memory before letter Q: no MEMORY",
         [&](zelta7& r) {
             // Before Q, is_mem yields no MEMORY, and RESULT reads the formula directly.
             gen::set_letter(r, 'P');
             discrete_output& d = out(r, out_type_definition::block);
             or_formula(d);
             d.is_mem = true;
         },
         {sep1, line("OR", k1, "0:0"), line("RESULT", k84, "80:0; b1"), sep, sep}},
        {"block with memory and forced switch-off: FORCE_OFF and no MEMORY, force_off alone gives the delays",
         [&](zelta7& r) {
             discrete_output& d = out(r, out_type_definition::block);
             or_formula(d);
             d.is_mem = true;
             // A forced switch-off replaces MEMORY and brings the pair of DELAY blocks even with
             // zero delays. 5.0 s becomes 50, and FORCE_OFF reads the second DELAY, b3.
             d.force_off = 5.0f;
         },
         {sep1, line("OR", k1, "0:0"), line("DELAY", k84, "b1; 0; 1"), line("DELAY", k84, "b2; 0; 0"),
          line("FORCE_OFF", k84, "b3; 50"), line("RESULT", k84, "80:0; b4"), sep, sep}},
        {"control without discrete regulation: delays and initial value",
         [&](zelta7& r) {
             discrete_output& d = out(r, out_type_definition::control);
             or_formula(d);
             // The delays 1.0 and 2.5 become 10 and 25, the on delay marked 1 and the off delay 0;
             // the initial value 1 follows RESULT's input.
             d.del_on = 1.0f;
             d.del_off = 2.5f;
             d.has_init_value = true;
             d.init_value = true;
         },
         {sep1, line("OR", k1, "0:0"), line("DELAY", k84, "b1; 10; 1"), line("DELAY", k84, "b2; 25; 0"),
          line("RESULT", k84, "80:0; b3; 1"), sep, sep}},
        {"start with forced switch-off",
         [&](zelta7& r) {
             discrete_output& d = out(r, out_type_definition::start);
             or_formula(d);
             d.force_off = 0.5f;
         },
         {sep1, line("OR", k1, "0:0"), line("DELAY", k84, "b1; 0; 1"), line("DELAY", k84, "b2; 0; 0"),
          line("FORCE_OFF", k84, "b3; 5"), line("RESULT", k84, "80:0; b4"), sep, sep}},
        {"hand value with an initial value",
         [&](zelta7& r) {
             discrete_output& d = out(r, out_type_definition::signal);
             // A hand value has no formula and no sep1: RESULT is named k90 and reads the output
             // itself, 80:0, before the initial value.
             d.is_hand = true;
             d.has_init_value = true;
             d.init_value = true;
         },
         {line("RESULT", k90, "80:0; 80:0; 1"), sep, sep}},
        {"hand value with forced switch-off",
         [&](zelta7& r) {
             discrete_output& d = out(r, out_type_definition::control);
             d.is_hand = true;
             // FORCE_OFF is the first block, b0, and RESULT reads it; 2.0 s becomes 20.
             d.force_off = 2.0f;
         },
         {line("FORCE_OFF", k90, "80:0; 20"), line("RESULT", k90, "80:0; b0"), sep, sep}},
        {"neither formula nor hand value; a disabled output: nothing",
         [&](zelta7& r) {
             // A block output with no formula gives nothing. DO1.2 gives nothing either, though it
             // has a hand value and a formula, because out never enabled it.
             out(r, out_type_definition::block);
             discrete_output& off = gen::dout(r, 0, 1);
             off.is_hand = true;
             or_formula(off);
         },
         {sep, sep}},
        {"PWM and RIM with formulas on a module: only their physical outputs",
         [&](zelta7& r) {
             // PWM maps to PHY_ANALOG and RIM to PHY_DSC, each reading only its output; their
             // formulas lower to nothing, and DO1.2 shows as 961 in the key.
             or_formula(out(r, out_type_definition::pwm));
             on_module(r);
             discrete_output& rim = gen::dout(r, 0, 1);
             rim.enabled = true;
             rim.type = tagged_enum<out_type_definition>(out_type_definition::rim);
             rim.use_phys = true;
             or_formula(rim);
         },
         {line("PHY_ANALOG", key(960, 91), "80:0"), line("PHY_DSC", key(961, 91), "80:1"), sep, sep}},
        {"formula with limit queries moves its references by the blocks before it",
         [&](zelta7& r) {
             discrete_output& d = out(r, out_type_definition::signal);
             // The ASK_LIM blocks come after sep1 here, so they are b1 and b2 where the lowering
             // test had b0 and b1.
             formula(d.fml, op_or, {{"AI1.1", false, limit_definition::H}, {"DI1.1", true, limit_definition::LL}});
         },
         {sep1, line("ASK_LIM", k1, "8; 40:0"), line("ASK_LIM", k1, "16; 0:0"), line("OR", k1, "b1; ~b2"),
          line("RESULT", k84, "80:0; b3"), sep, sep}},
    };
    // The 'Q' is the letter the cases run under unless they set their own, which is why the memory
    // case without set_letter counts as from Q.
    gen::run_cases(cases, 'Q');
}

TEST(dout_blocks, discrete_regulator_outputs_around_letter_q)
{
    const auto both = [](zelta7& r) {
        discrete_output& d = out(r, out_type_definition::control);
        d.is_dsc_reg = true;
        formula(d.fml, op_and, {{"DI1.1", false, no_lim}});
        formula(d.off_fml, op_or, {{"DI1.2", false, no_lim}});
        d.del_on = 1.0f;
        d.del_off = 2.0f;
    };
    // From Q: sep1 b0, AND b1, on DELAY b2 named k1 with 10, sep3 b3, OR b4, TRG b5 reading b2 and
    // b4, the off DELAY b6 with 20, and RESULT reading b6.
    const std::vector<gen::generation_case> cases {
        {"both formulas from Q: on delay, separator 3, off formula, trigger, off delay",
         [&](zelta7& r) { both(r); },
         {sep1, line("AND", k1, "0:0"), line("DELAY", k1, "b1; 10; 1"), sep3, line("OR", k1, "0:1"),
          line("TRG", k1, "b2; b4; 1"), line("DELAY", k84, "b5; 20; 0"), line("RESULT", k84, "80:0; b6"), sep,
          sep}},
        {"both formulas before Q: only the on formula, still the off delay",
         [&](zelta7& r) {
             gen::set_letter(r, 'P');
             // Before Q the off formula, the TRG and the on delay all go; only the off delay 20
             // stays, named k84 and reading the AND.
             both(r);
         },
         {sep1, line("AND", k1, "0:0"), line("DELAY", k84, "b1; 20; 0"), line("RESULT", k84, "80:0; b2"), sep,
          sep}},
        {"off formula only from Q, off priority, forced switch-off, memory ignored",
         [&](zelta7& r) {
             discrete_output& d = out(r, out_type_definition::control);
             d.is_dsc_reg = true;
             d.off_priority = true;
             // With no on formula, TRG takes 0 in place of the on-side reference and the OR b2 as
             // its second input. is_mem gives no MEMORY, and 1.0 s gives FORCE_OFF 10, reading the
             // TRG.
             d.is_mem = true;
             d.force_off = 1.0f;
             formula(d.off_fml, op_or, {{"DI1.2", true, no_lim}});
         },
         {sep1, sep3, line("OR", k1, "~0:1"), line("TRG", k1, "0; b2; 0"), line("FORCE_OFF", k84, "b3; 10"),
          line("RESULT", k84, "80:0; b4"), sep, sep}},
        {"off formula only before Q: nothing lowered, no output stage",
         [&](zelta7& r) {
             gen::set_letter(r, 'P');
             discrete_output& d = out(r, out_type_definition::control);
             d.is_dsc_reg = true;
             // Before Q, an output with only an off formula gives no blocks at all, and is_hand
             // does not bring back the k90 RESULT.
             d.is_hand = true;
             formula(d.off_fml, op_or, {{"DI1.2", false, no_lim}});
         },
         {sep, sep}},
    };
    gen::run_cases(cases, 'Q');
}
