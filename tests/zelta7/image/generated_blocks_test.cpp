// The generated subprogram as whole block lists (algorithm, name, arguments, inversions):
// the driver's fixed order, limit chains, analog outputs and regulators.
#include "zelta7/process/regulator.h"
#include "zelta7/process/table.h"

#include "generation_support.h"

#include "support/full_config.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using gen::key;
using gen::line;
using gen::separator;

namespace {

// The two separators of the driver around the analog outputs' formulas.
const std::string sep = separator(2);

// Returns the regulator stored as the last element of root.regs, not the local r, so changes made
// through the result reach the configuration.
regulator& add_regulator(zelta7& root, bool enabled, bool casc, const cnumber& output)
{
    regulator r;
    r.enabled = enabled;
    r.casc = casc;
    r.output = output;
    root.regs.push_back(r);
    return root.regs.at(root.regs.size() - 1);
}

// Default tables only; their count is what moves the automatic limit cells.
void add_tables(zelta7& root, int n)
{
    for (int i = 0; i < n; ++i)
        root.tables.push_back(table());
}

} // namespace

TEST(generated_blocks, keys_bits_and_separators)
{
    // key(f, r, l) is (f * 255 + r) * 6 + l, as the 640 line spells out: 80 * 6 + 5 = 485, and f =
    // -1 with r = 55 gives (-255 + 55) * 6 = -1200.
    EXPECT_EQ(key(0, 80, 5), "485");
    EXPECT_EQ(key(0, 80, 0), "480");
    EXPECT_EQ(key(-1, 55, 0), "-1200");
    EXPECT_EQ(key(640, 80, 2), std::to_string((640 * 255 + 80) * 6 + 2));
    EXPECT_EQ(key(1680, 90, 0), std::to_string((1680 * 255 + 90) * 6));
    // Bits 3 and 0 both give LL, so limit_from_bit is not one-to-one over all bits, yet each limit
    // code from 0 to 5 comes back through limit_bit.
    EXPECT_EQ(limit_from_bit(8), limit_definition::H);
    EXPECT_EQ(limit_from_bit(3), limit_definition::LL);
    EXPECT_EQ(limit_from_bit(0), limit_definition::LL);
    for (std::uint32_t code = 0; code < 6; ++code)
        EXPECT_EQ(limit_from_bit(limit_bit(code)), code);

}

TEST(generated_blocks, append_blocks_moves_block_references)
{
    subprogram scratch;
    scratch.add_block(OP_ADD);
    scratch.add_block(OP_ADD);
    block& b = scratch.add_block(OP_MUL);
    b.add_ref_arg(cnumber(cnumber::block_code, 2), true);
    b.add_ref_arg(cnumber(cnumber::table_code, 3));
    b.add_value_arg(1.5f);
    b.set_name("named");
    subprogram g(true);
    for (int i = 0; i < 7; ++i)
        g.add_block(OP_ADD);
    const zelta7 root;
    append_blocks(g, scratch, root.chans.find_channel(cnumber(0, 0)));
    // The seven blocks of g plus the three of scratch.
    ASSERT_EQ(g.size(), 10u);
    // The reference to block 2 moves by the 7 blocks already in g, becoming b9, and keeps its
    // inversion; the table reference 161:3, the value and the name stay.
    EXPECT_EQ(gen::describe(g.at(9)), "MUL named(~b9; 161:3; 1.5)");
    // The first appended block, unnamed in scratch, is named block1, while aux_text of the tenth
    // is block10, its place in g. object_text is the channel passed to append_blocks.
    EXPECT_EQ(g.at(7).name, "block1");
    EXPECT_EQ(g.at(9).object_text(), root.chans.find_channel(cnumber(0, 0))->id_text());
    EXPECT_EQ(g.at(9).aux_text(), "block10");
}


TEST(generated_blocks, empty_configuration_gives_the_two_separators)
{
    const zelta7 root;
    EXPECT_EQ(gen::generate(root), (std::vector<std::string> {sep, sep}));
}

TEST(generated_blocks, limit_chains)
{
    // AI1.1 (F 640) and its keys by limit code.
    const auto ai_key = [](std::int32_t l) { return key(640, 80, l); };
    const std::vector<gen::generation_case> cases {
        {"discrete input, no delays; a disabled input's limit gives nothing",
         [](zelta7& r) {
             gen::di(r, 0, 0).enabled = true;
             gen::di(r, 0, 0).limit = {true, limit_code(limit_definition::HH), ""};
             // DI1.2 has the limit but stays disabled, and DI1.3 is enabled without one, so only
             // DI1.1's SET_LIM appears, named 485, the key of HH (code 5) on F 0.
             gen::di(r, 0, 1).limit = {true, limit_code(limit_definition::HH), ""};
             gen::di(r, 0, 2).enabled = true;
         },
         {line("SET_LIM", "485", "130; 0:0; 0:0"), sep, sep}},
        {"discrete input with a delay; 0.000004 s rounds to none",
         [](zelta7& r) {
             discrete_input& d = gen::di(r, 1, 2);
             d.enabled = true;
             d.limit = {true, limit_code(limit_definition::L), ""};
             d.del_on = 1.5f;
             // del_on 1.5 becomes 15. Once one delay is real, both DELAY blocks appear, and the
             // 0.000004 s off delay becomes 0; SET_LIM then reads the second DELAY, b1.
             d.del_off = 0.000004f;
         },
         {line("DELAY", key(18, 80, 1), "1:2; 15; 1"), line("DELAY", key(18, 80, 1), "b0; 0; 0"),
          line("SET_LIM", key(18, 80, 1), "1; 1:2; b1"), sep, sep}},
        {"a delay of 0.000004 s alone is no delay",
         [](zelta7& r) {
             discrete_input& d = gen::di(r, 0, 0);
             d.enabled = true;
             d.limit = {true, limit_code(limit_definition::LL), ""};
             // When every delay rounds to none, no DELAY block appears and SET_LIM reads the input
             // 0:0 directly.
             d.del_on = 0.000004f;
         },
         {line("SET_LIM", "480", "2; 0:0; 0:0"), sep, sep}},
        {"analog constant limits in the order LT, L, LL, HT, H, HH, with hysteresis",
         [](zelta7& r) {
             analog_input& a = gen::ai(r, 0, 0);
             a.enabled = true;
             a.hyster = true;
             a.hyster_value = 0.5f;
             a.limits[limit_definition::HH] = {true, 99.0f};
             a.limits[limit_definition::LL] = {true, 1.0f};
             a.limits[limit_definition::LT] = {true, 5.0f};
             a.limits[limit_definition::HT] = {true, 80.0f};
             // L is set but disabled and gives nothing. Each other limit is a hysteresis block,
             // DOWN below and UP above, followed by a SET_LIM reading it, so the SET_LIMs read b0,
             // b2, b4 and b6.
             a.limits[limit_definition::L] = {false, 3.0f};
         },
         {line("DOWN_HYSTER", ai_key(2), "40:0; 5; 0.5"), line("SET_LIM", ai_key(2), "0; 40:0; b0"),
          line("DOWN_HYSTER", ai_key(0), "40:0; 1; 0.5"), line("SET_LIM", ai_key(0), "2; 40:0; b2"),
          line("UP_HYSTER", ai_key(3), "40:0; 80; 0.5"), line("SET_LIM", ai_key(3), "128; 40:0; b4"),
          line("UP_HYSTER", ai_key(5), "40:0; 99; 0.5"), line("SET_LIM", ai_key(5), "130; 40:0; b6"), sep, sep}},
        {"editable HH from letter C: cell 3845 is table 15, cell 5",
         [](zelta7& r) {
             gen::set_letter(r, 'C');
             gen::ai(r, 0, 0).enabled = true;
             // 3845 is 15 * 256 + 5, so TBL_SEL selects table 161:15, cell 5. UP_HYSTER then reads
             // it as b0 in place of the constant limit and hysteresis.
             gen::ai(r, 0, 0).limits[limit_definition::HH] = {true, 95.0f, true};
         },
         {line("TBL_SEL", ai_key(5), "161:15; 5"), line("UP_HYSTER", ai_key(5), "40:0; b0"),
          line("SET_LIM", ai_key(5), "130; 40:0; b1"), sep, sep}},
        {"editable HH before letter C: cell 2563 is table 10, cell 3; delays follow the hysteresis",
         [](zelta7& r) {
             gen::set_letter(r, 'B');
             analog_input& a = gen::ai(r, 0, 0);
             a.enabled = true;
             a.del_on = 1.5f;
             a.del_off = 2.0f;
             // 2563 is 10 * 256 + 3. The DELAY pair comes between UP_HYSTER and SET_LIM, so
             // SET_LIM reads b3.
             a.limits[limit_definition::HH] = {true, 95.0f, true};
         },
         {line("TBL_SEL", ai_key(5), "161:10; 3"), line("UP_HYSTER", ai_key(5), "40:0; b0"),
          line("DELAY", ai_key(5), "b1; 15; 1"), line("DELAY", ai_key(5), "b2; 20; 0"),
          line("SET_LIM", ai_key(5), "130; 40:0; b3"), sep, sep}},
        {"editable LT before letter C has no cell: TBL_SEL without arguments",
         [](zelta7& r) {
             gen::set_letter(r, 'B');
             gen::ai(r, 0, 0).enabled = true;
             // An editable LT before C still builds the whole chain, with an empty TBL_SEL.
             gen::ai(r, 0, 0).limits[limit_definition::LT] = {true, 5.0f, true};
         },
         {line("TBL_SEL", ai_key(2), ""), line("DOWN_HYSTER", ai_key(2), "40:0; b0"),
          line("SET_LIM", ai_key(2), "0; 40:0; b1"), sep, sep}},
        {"automatic cells follow the user's tables; a hand cell is the user's table",
         [](zelta7& r) {
             gen::set_letter(r, 'C');
             add_tables(r, 2);
             analog_input& a = gen::ai(r, 0, 0);
             a.enabled = true;
             a.limits[limit_definition::L] = {true, 5.0f, true};
             // With two user tables, L's automatic cell moves from table 15 to 17, while H's hand
             // cell selects table 161:2, cell 0.
             a.limits[limit_definition::H] = {true, 50.0f, true, true, 3, 1};
         },
         {line("TBL_SEL", ai_key(1), "161:17; 1"), line("DOWN_HYSTER", ai_key(1), "40:0; b0"),
          line("SET_LIM", ai_key(1), "1; 40:0; b1"), line("TBL_SEL", ai_key(4), "161:2; 0"),
          line("UP_HYSTER", ai_key(4), "40:0; b3"), line("SET_LIM", ai_key(4), "129; 40:0; b4"), sep, sep}},
        {"analog outputs' limits come after the second separator",
         [](zelta7& r) {
             analog_output& a = gen::ao(r, 0, 1);
             a.enabled = true;
             a.hyster = true;
             a.hyster_value = 1.0f;
             // The two separators are b0 and b1, so AO1.2's UP_HYSTER is b2 and reads channel
             // 120:1.
             a.limits[limit_definition::H] = {true, 50.0f};
         },
         {sep, sep, line("UP_HYSTER", key(1361, 80, 4), "120:1; 50; 1"), line("SET_LIM", key(1361, 80, 4), "129; 120:1; b2")}},
    };
    gen::run_cases(cases);
}

TEST(generated_blocks, analog_outputs_and_regulators)
{
    // k16 names every block of an analog output's formula and its RESULT; the RESULT of a hand
    // value takes 90 instead.
    const std::string k16 = key(1360, 16);
    const std::vector<gen::generation_case> cases {
        {"hand value without a formula: the low end of the scale",
         [](zelta7& r) {
             analog_output& a = gen::ao(r, 0, 0);
             a.enabled = true;
             a.is_hand = true;
             a.scale = {4.0f, 20.0f};
             // The hand RESULT reads the output itself and carries the scale's low end, 4; the
             // formula text set here gives no block.
             a.formula.text = "AI1.1 +";
         },
         {sep, line("RESULT", key(1360, 90), "120:0; 120:0; 4"), sep}},
        {"hand value with an initial value",
         [](zelta7& r) {
             analog_output& a = gen::ao(r, 0, 0);
             a.enabled = true;
             a.is_hand = true;
             a.has_init_value = true;
             a.init_value = 7.5f;
         },
         {sep, line("RESULT", key(1360, 90), "120:0; 120:0; 7.5"), sep}},
        {"neither formula nor hand value: nothing",
         [](zelta7& r) { gen::ao(r, 0, 0).enabled = true; }, {sep, sep}},
        {"a formula of two blocks, then RESULT with the initial value, all named with K 16",
         [](zelta7& r) {
             analog_output& a = gen::ao(r, 0, 0);
             a.enabled = true;
             a.formula.text = "AI1.1 * 2 + AI1.2";
             a.has_init_value = true;
             // Between the separators the blocks start at b1: MUL is b1, ADD reads it and is b2,
             // and RESULT reads b2 with the initial value 3.
             a.init_value = 3.0f;
         },
         {sep, line("MUL", k16, "40:0; 2"), line("ADD", k16, "b1; 40:1"), line("RESULT", k16, "120:0; b2; 3"), sep}},
        {"physical output only on a module and with use_phys",
         [](zelta7& r) {
             r.modules.make_module(641, false).set_group(channel_type_definition::ao, "AO5");
             gen::ao(r, 4, 0).enabled = true;
             gen::ao(r, 4, 0).use_phys = true;
             gen::ao(r, 4, 1).enabled = true;
             gen::ao(r, 5, 0).enabled = true;
             // Only AO5.1 has both the module and use_phys; AO5.2 lacks use_phys and AO6.1 lacks a
             // module. PHY_ANALOG follows the second separator, with F 1360 + 32, and reads 124:0.
             gen::ao(r, 5, 0).use_phys = true;
         },
         {sep, sep, line("PHY_ANALOG", key(1360 + 32, 92), "124:0")}},
        {"cascade pairs: the slave drives no output; outputs must be output channels",
         [](zelta7& r) {
             add_regulator(r, true, true, cnumber(120, 0));  // REG1, master
             add_regulator(r, true, false, cnumber(120, 1)); // REG2, its slave
             add_regulator(r, true, false, cnumber(80, 3));  // REG3
             add_regulator(r, true, false, cnumber(120, 2)); // REG4 after a REG3 without casc
             add_regulator(r, true, false, cnumber(40, 0));  // an analog input
             add_regulator(r, true, false, cnumber());       // no output
             add_regulator(r, false, false, cnumber(80, 0)); // disabled
             // REG1, REG3 and REG4 each give a RESULT keyed by F 1680 plus the regulator's index,
             // with the reference 160 and that index. The slave REG2 and the last four give
             // nothing, and all these RESULTs come before the separators.
             add_regulator(r, true, false, cnumber(81, cnumber::none)); // a whole group
         },
         {line("RESULT", key(1680, 90), "120:0; 160:0"), line("RESULT", key(1682, 90), "80:3; 160:2"),
          line("RESULT", key(1683, 90), "120:2; 160:3"), sep, sep}},
    };
    gen::run_cases(cases);
}

TEST(generated_blocks, families_in_the_fixed_order)
{
    zelta7 root;
    gen::set_letter(root, 'S');
    gen::ao(root, 0, 0).enabled = true;
    gen::ao(root, 0, 0).is_hand = true;
    gen::ao(root, 0, 0).use_phys = true;
    gen::ao(root, 0, 0).limits[limit_definition::L] = {true, 2.0f};
    root.modules.make_module(641, false).set_group(channel_type_definition::ao, "AO1");
    discrete_output& d = gen::dout(root, 0, 0);
    d.enabled = true;
    d.is_hand = true;
    valve v;
    for (const valve::field_row& f : valve::fields())
        v.*f.member = cnumber(f.required == valve::kind::dinp ? 0 : f.required == valve::kind::dout ? 80 : 120, 1);
    root.valves.push_back(v);
    add_regulator(root, true, false, cnumber(80, 1));
    gen::ai(root, 0, 0).enabled = true;
    gen::ai(root, 0, 0).limits[limit_definition::H] = {true, 1.0f};
    gen::di(root, 0, 0).enabled = true;
    gen::di(root, 0, 0).limit.enabled = true;

    subprogram g(true);
    program::generate_blocks(root, g);
    std::vector<std::string> order;
    // Runs of blocks that share a name collapse to one entry, so order lists the families, with
    // each separator named -1.
    for (const block& b : g)
        if (order.empty() || order.back() != b.name)
            order.push_back(b.name);
    EXPECT_EQ(order, (std::vector<std::string> {key(0, 80, 1), key(640, 80, 4), key(1680, 90), "-1200", key(960, 90),
                                                "-1", key(1360, 90), "-1", key(1360, 80, 1), key(1360, 92)}));
    // The same families by block count: 1 DI SET_LIM, 2 for the AI limit, 1 regulator RESULT, 35
    // valve blocks, 1 DO RESULT, a separator, 1 AO RESULT, a separator, 2 for the AO limit and 1
    // PHY_ANALOG.
    EXPECT_EQ(g.size(), 1u + 2u + 1u + 35u + 1u + 1u + 1u + 1u + 2u + 1u);
    // Each block knows its position and the object that produced it.
    EXPECT_EQ(g.at(4).aux_text(), "block5");
}

TEST(generated_blocks, two_generations_are_equal)
{
    const std::unique_ptr<zelta7> root = test::make_full_config();
    subprogram first(true);
    subprogram second(true);
    program::generate_blocks(*root, first);
    program::generate_blocks(*root, second);
    // A full configuration gives over 100 blocks, so the equality checks below compare real
    // content.
    ASSERT_GT(first.size(), 100u);
    EXPECT_EQ(gen::describe(first), gen::describe(second));
    EXPECT_TRUE(first == second);
    // Generating into the program's own subprogram starts from scratch.
    program::generate_blocks(*root, root->prog.generated());
    program::generate_blocks(*root, root->prog.generated());
    // Generated twice into the same subprogram, the result still equals one fresh generation, so
    // no old blocks are kept.
    EXPECT_TRUE(root->prog.generated() == first);
}
