// The recognisers of the generated blocks on their own: patterns they take, settings they
// write back, and blocks they must decline without touching anything.
#include "zelta7/image/recognizers.h"

#include "program_read_support.h"

#include <gtest/gtest.h>

using namespace image_test;

namespace {

// ref reads a channel reference from its text form, as in "AI1.1"; blk makes a reference to a
// block by its position, which is how the chains below point at the output of an earlier block.
cnumber ref(const char* text) { return cnumber::parse(text); }
cnumber blk(std::uint32_t position) { return cnumber(cnumber::block_code, position); }

// Builds a block of the given operation whose arguments keep the order of the list.
block make(std::uint32_t op, std::initializer_list<block_arg> args)
{
    block b(op);
    for (const block_arg& a : args)
        b.args.push_back(a);
    return b;
}

// n wraps a number argument and r a reference argument; the inv flag of r marks the reference as
// inverted, as the OR over DI1.2 further down uses.
block_arg n(float v) { return block_arg(v); }
block_arg r(const cnumber& c, bool inv = false) { return block_arg(c, inv); }

// A block of 32 equal number arguments, the shape the separator checks look for; the first test
// shows that one argument fewer is no separator.
block separator(std::uint32_t op, float v)
{
    block b(op);
    for (int i = 0; i < 32; ++i)
        b.args.push_back(block_arg(v));
    return b;
}

} // namespace

TEST(recognizers, separators_and_limit_types)
{
    EXPECT_TRUE(is_separator_with(separator(OP_NONE, 2), 2));
    // Operation and value go together: an AND carrying 3 counts as a separator block, an OR
    // carrying 2 does not.
    EXPECT_TRUE(is_separator_block(separator(OP_AND, 3)));
    EXPECT_FALSE(is_separator_block(separator(OP_OR, 2)));
    block short_one = separator(OP_NONE, 1);
    short_one.args.erase(short_one.args.end() - 1);
    EXPECT_FALSE(is_separator_block(short_one));
    // The first argument is not examined.
    block first = separator(OP_NONE, 1);
    first.args[0] = block_arg(ref("AI1.1"));
    EXPECT_TRUE(is_separator_with(first, 1));

    // The codes are not consecutive: 0, 1, 7 and 130 all map to limit kinds here, while 3 is
    // rejected by is_lim_type_value.
    EXPECT_EQ(limit_from_lim_type(0), std::uint32_t(limit_definition::LT));
    EXPECT_EQ(limit_from_lim_type(1), std::uint32_t(limit_definition::L));
    EXPECT_EQ(limit_from_lim_type(130), std::uint32_t(limit_definition::HH));
    EXPECT_EQ(limit_from_lim_type(7), std::uint32_t(limit_definition::LL));
    EXPECT_TRUE(is_lim_type_value(129));
    EXPECT_FALSE(is_lim_type_value(3));
}

TEST(recognizers, limit_chains)
{
    zelta7 root;
    root.tables.resize(2);
    // The recognizer writes into the channels and tables it was given; each feed returns true when
    // the block fits the pattern and false when it is declined.
    limit_chain_recognizer rec(root.chans, root.tables);

    // del_on is set first so the checks can show that a SET_LIM whose source is the input itself
    // enables the limit and leaves the delay as it was; code 129 turns into limit H.
    gen::di(root, 0, 0).del_on = 4;
    EXPECT_TRUE(rec.feed(make(OP_SET_LIM, {n(129), r(ref("DI1.1")), r(ref("DI1.1"))})));
    EXPECT_TRUE(gen::di(root, 0, 0).limit.enabled);
    EXPECT_EQ(gen::di(root, 0, 0).limit.type.value(), std::uint32_t(limit_definition::H));
    EXPECT_FLOAT_EQ(gen::di(root, 0, 0).del_on, 4);

    // A table beyond the list leaves the value; enabled and editable are set.
    analog_input& ai = gen::ai(root, 0, 0);
    ai.limits[limit_definition::L].value = 12;
    // hyster starts true so that the DOWN_HYSTER step can be seen clearing it.
    ai.hyster = true;
    EXPECT_TRUE(rec.feed(make(OP_TBL_SEL, {r(ref("TBL3")), n(5)})));
    // blk(0) is the TBL_SEL block fed just before, and blk(1) in the SET_LIM that follows is this
    // DOWN_HYSTER.
    EXPECT_TRUE(rec.feed(make(OP_DOWN_HYSTER, {r(ref("AI1.1")), r(blk(0))})));
    EXPECT_FALSE(ai.hyster);
    EXPECT_TRUE(rec.feed(make(OP_SET_LIM, {n(1), r(ref("AI1.1")), r(blk(1))})));
    EXPECT_TRUE(ai.limits[limit_definition::L].enabled);
    EXPECT_TRUE(ai.limits[limit_definition::L].editable);
    EXPECT_FLOAT_EQ(ai.limits[limit_definition::L].value, 12);

    // A plain chain with hysteresis and delays.
    EXPECT_TRUE(rec.feed(make(OP_UP_HYSTER, {r(ref("AI1.2")), n(80), n(0.5f)})));
    // UP_HYSTER above gives the limit value 80 and the hysteresis 0.5; the two DELAY blocks end as
    // tenths, 15 becoming del_on 1.5 and 5 becoming del_off 0.5.
    EXPECT_TRUE(rec.feed(make(OP_DELAY, {r(blk(0)), n(15), n(1)})));
    EXPECT_TRUE(rec.feed(make(OP_DELAY, {r(blk(1)), n(5), n(0)})));
    EXPECT_TRUE(rec.feed(make(OP_SET_LIM, {n(129), r(ref("AI1.2")), r(blk(2))})));
    const analog_input& ai2 = gen::ai(root, 0, 1);
    EXPECT_TRUE(ai2.hyster);
    EXPECT_FLOAT_EQ(ai2.hyster_value, 0.5f);
    EXPECT_FLOAT_EQ(ai2.del_on, 1.5f);
    EXPECT_FLOAT_EQ(ai2.del_off, 0.5f);
    EXPECT_FLOAT_EQ(ai2.limits[limit_definition::H].value, 80);
    // A limit taken from a number inside the block is not editable, unlike the table-selected
    // limit above.
    EXPECT_FALSE(ai2.limits[limit_definition::H].editable);

    // SET_LIM on an output channel, or on no channel at all, is declined.
    EXPECT_FALSE(rec.feed(make(OP_SET_LIM, {n(1), r(ref("DO1.1")), r(ref("DO1.1"))})));
    // cnumber(40, 9999) names no channel of the configuration.
    EXPECT_FALSE(rec.feed(make(OP_SET_LIM, {n(1), r(cnumber(40, 9999)), r(blk(0))})));
}

TEST(recognizers, regulators_and_physical_outputs)
{
    zelta7 root;
    root.regs.resize(1);
    regulator_block_recognizer regs(root.regs);
    // Only one regulator exists, so regulator 1 is out of range and its RESULT is declined;
    // regulator 0 takes DO1.1 as its output.
    EXPECT_FALSE(regs.feed(make(OP_RESULT, {r(ref("DO1.1")), r(cnumber(cnumber::regulator_code, 1))})));
    EXPECT_TRUE(regs.feed(make(OP_RESULT, {r(ref("DO1.1")), r(cnumber(cnumber::regulator_code, 0))})));
    EXPECT_EQ(root.regs.at(0).output, ref("DO1.1"));

    aout_phy_recognizer phy(root);
    // AO2.3 lands on gen::ao(root, 1, 2): module and channel are counted from 0 there.
    EXPECT_TRUE(phy.feed(make(OP_PHY_ANALOG, {r(ref("AO2.3"))})));
    EXPECT_TRUE(gen::ao(root, 1, 2).use_phys);
    // A reference to nothing of the configuration is taken without effect.
    EXPECT_TRUE(phy.feed(make(OP_PHY_ANALOG, {r(cnumber(120, 9999))})));
    // A number where the reference should be is declined outright.
    EXPECT_FALSE(phy.feed(make(OP_PHY_ANALOG, {n(1)})));
}

TEST(recognizers, analog_output_formulas)
{
    zelta7 root;
    aout_formula_recognizer rec(root.chans, root.prog);
    // Before any separator the recognizer declines an ordinary block.
    EXPECT_FALSE(rec.feed(make(OP_ADD, {n(1), n(2)})));
    // Block references in the formula are taken relative to this start: the MUL's blk(37) and
    // blk(40) are stored as blk(0) and blk(3) in the first subprogram.
    rec.set_pattern_start(37);
    EXPECT_TRUE(rec.feed(separator(OP_NONE, 2)));
    EXPECT_TRUE(rec.feed(make(OP_ADD, {r(ref("AI1.1")), n(2)})));
    EXPECT_TRUE(rec.feed(make(OP_MUL, {r(blk(37)), r(blk(40))})));
    EXPECT_TRUE(rec.feed(make(OP_RESULT, {r(ref("AO1.1")), r(blk(38))})));
    // The hand value of the next output closes at once.
    EXPECT_TRUE(rec.feed(make(OP_RESULT, {r(ref("AO1.2")), r(ref("AO1.2")), n(4)})));
    // The three blocks of the first output (ADD, MUL, RESULT) plus the single hand RESULT move the
    // start from 37 to 41; the separator fed after set_pattern_start adds nothing.
    EXPECT_EQ(rec.pattern_start(), 37u + 3 + 1);
    // A RESULT for a channel that is no analog output is declined.
    EXPECT_FALSE(rec.feed(make(OP_RESULT, {r(ref("DO1.1")), r(ref("DO1.1")), n(4)})));
    EXPECT_TRUE(rec.feed(separator(OP_NONE, 2)));
    // After the second separator a plain ADD is declined again.
    EXPECT_FALSE(rec.feed(make(OP_ADD, {n(1), n(2)})));

    // One pair per analog output; the hand output carries an empty subprogram.
    ASSERT_EQ(rec.pairs().size(), 2u);
    const subprogram& f = rec.pairs()[0].second;
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f.at(1).args[0].ref(), blk(0));
    EXPECT_EQ(f.at(1).args[1].ref(), blk(3));
    EXPECT_TRUE(rec.pairs()[1].second.empty());
    const analog_output& hand = gen::ao(root, 0, 1);
    EXPECT_TRUE(hand.is_hand);
    EXPECT_TRUE(hand.has_init_value);
    EXPECT_FLOAT_EQ(hand.init_value, 4);
}

TEST(recognizers, discrete_outputs)
{
    zelta7 root;
    dout_recognizer rec(root.chans);

    // The hand RESULT of an output without formula.
    discrete_output& d1 = gen::dout(root, 0, 0);
    // A RESULT naming its own channel with a number is the hand form: the number 1 becomes the
    // initial value and no formula is set.
    EXPECT_TRUE(rec.feed(make(OP_RESULT, {r(ref("DO1.1")), r(ref("DO1.1")), n(1)})));
    EXPECT_TRUE(d1.is_hand);
    EXPECT_TRUE(d1.has_init_value);
    EXPECT_TRUE(d1.init_value);
    EXPECT_TRUE(d1.fml.empty());
    EXPECT_FALSE(d1.is_dsc_reg);

    // A blink without the clear-acknowledge before it is declined.
    EXPECT_FALSE(rec.feed(make(OP_FRQ, {n(30), n(20)})));

    // An OR over a limit query and an inverted input.
    discrete_output& d2 = gen::dout(root, 0, 1);
    // is_hand is preset so the formula RESULT can be seen clearing it.
    d2.is_hand = true;
    // Positions count from this separator at 0: ASK_LIM is block 1, OR 2, the delays 3 and 4,
    // RESULT 5, so the break chain below starts at 6.
    EXPECT_TRUE(rec.feed(separator(OP_NONE, 1)));
    EXPECT_TRUE(rec.feed(make(OP_ASK_LIM, {n(8), r(ref("AI1.1"))})));
    EXPECT_TRUE(rec.feed(make(OP_OR, {r(blk(1)), r(ref("DI1.2"), true)})));
    // DELAY 15 gives del_on 1.5 and DELAY 0 gives del_off 0, each a tenth of the block value.
    EXPECT_TRUE(rec.feed(make(OP_DELAY, {r(blk(2)), n(15), n(1)})));
    EXPECT_TRUE(rec.feed(make(OP_DELAY, {r(blk(3)), n(0), n(0)})));
    EXPECT_TRUE(rec.feed(make(OP_RESULT, {r(ref("DO1.2")), r(blk(4))})));
    dout_formula expected;
    // ASK_LIM with code 8 turns into a query of limit H on AI1.1, and the inverted DI1.2 keeps its
    // inversion in the formula.
    dout_formula_of(expected, dout_formula_operation_definition::op_or,
                    {{"AI1.1", false, limit_definition::H}, {"DI1.2", true, std::nullopt}});
    EXPECT_EQ(d2.fml.str(), expected.str());
    EXPECT_FALSE(d2.is_hand);
    EXPECT_FLOAT_EQ(d2.del_on, 1.5f);
    EXPECT_FLOAT_EQ(d2.del_off, 0);

    // The break indication that follows a signal output's RESULT.
    EXPECT_TRUE(rec.feed(make(OP_ASK_LIM, {n(8), r(ref("AI1.1"))})));
    // The CLR_ACK refers to the ASK_LIM at 6; an FRQ is only accepted after such a block, as the
    // declined FRQ above shows.
    EXPECT_TRUE(rec.feed(make(OP_CLR_ACK, {r(blk(6)), r(ref("DI1.2"))})));
    EXPECT_TRUE(rec.feed(make(OP_FRQ, {n(30), n(20)})));
    // ACK refers back to the FRQ at 8 and the CLR_ACK at 7, and PHY_DSC then to the ACK at 9.
    EXPECT_TRUE(rec.feed(make(OP_ACK, {n(0), r(blk(8)), r(ref("DO1.2")), n(0), r(blk(7))})));
    EXPECT_TRUE(rec.feed(make(OP_PHY_DSC, {r(ref("DO1.2")), r(blk(9))})));
    EXPECT_TRUE(d2.is_clear_confirm);
    // FRQ 30 and 20 become break lengths 3 and 2, again a tenth of the block values.
    EXPECT_FLOAT_EQ(d2.break_up_len, 3);
    EXPECT_FLOAT_EQ(d2.break_down_len, 2);
    EXPECT_FALSE(d2.is_continues_break);
    EXPECT_FALSE(d2.break_chan.is_valid());
    EXPECT_TRUE(d2.use_phys);

    // A memory cell whose reset is no discrete output is declined.
    EXPECT_FALSE(rec.feed(make(OP_MEMORY, {r(blk(0)), n(3), r(ref("DI1.1"))})));
}

TEST(recognizers, valves)
{
    zelta7 source;
    source.valves.push_back(gen::distinct_valve(10));
    subprogram g(true);
    generate_valve_blocks(g, source.valves.at(0));
    std::vector<block> records(g.begin(), g.end());
    ASSERT_EQ(records.size(), 35u);
    // The network of 35 blocks is recognised as a whole only from its first block.
    EXPECT_TRUE(valve_recognizer::whole_network_at(records, 0));
    EXPECT_FALSE(valve_recognizer::whole_network_at(records, 1));

    zelta7 root;
    valve_recognizer rec(root.valves);
    // A first FORCE_OFF carrying 2 instead of 1 is declined.
    block wrong = records[0];
    // The second argument of the first FORCE_OFF must be 1; with 2 the block is declined.
    wrong.args[1] = block_arg(2.0f);
    EXPECT_FALSE(rec.feed(wrong));
    // Two full passes yield exactly two valves, so the declined block before them left nothing
    // behind.
    for (int pass = 0; pass < 2; ++pass)
        for (const block& b : records)
            EXPECT_TRUE(rec.feed(b));
    ASSERT_EQ(root.valves.size(), 2u);
    // valve::fields() lists member pointers, so every listed field of the second recognised valve
    // is checked against the source.
    for (const valve::field_row& row : valve::fields())
        EXPECT_EQ(root.valves.at(1).*row.member, source.valves.at(0).*row.member);
}
