// The estimates of the generated program: block counts and image bytes per object by their
// own rules, which differ from generation on purpose where noted.
#include "zelta7/image/estimates.h"
#include "zelta7/program/program_checks.h"

#include "program_read_support.h"

#include <gtest/gtest.h>

#include <functional>

using namespace image_test;

namespace {

// One row per object: the blocks and bytes it adds on top of an empty configuration.
struct estimate_case {
    const char* what;
    std::function<void(zelta7&)> setup;
    std::uint32_t blocks;
    std::uint32_t bytes;
};

// What an empty configuration estimates, its two separators included; every case's figures are
// added to these.
constexpr std::uint32_t base_blocks = 2;
constexpr std::uint32_t base_bytes = 292;

} // namespace

TEST(estimates, per_object_rules)
{
    const std::vector<estimate_case> cases {
        {"an empty configuration: the two separators", [](zelta7&) {}, 0, 0},
        {"valves count nothing",
         [](zelta7& r) {
             // Generation gives a valve 35 blocks, yet the estimate adds neither blocks nor bytes
             // for valves.
             r.valves.push_back(gen::distinct_valve(10));
             r.valves.push_back(gen::distinct_valve(11));
         },
         0, 0},
        {"both regulators of a cascade pair count",
         [](zelta7& r) {
             // Generation gives a cascade slave no RESULT, yet the estimate counts both enabled
             // regulators, at 20 bytes each; the disabled third adds nothing.
             regulator a;
             a.enabled = true;
             a.casc = true;
             a.output = cnumber(120, 0);
             r.regs.push_back(a);
             regulator b;
             b.enabled = true;
             b.output = cnumber(80, 1);
             r.regs.push_back(b);
             regulator off;
             off.output = cnumber(120, 2);
             r.regs.push_back(off);
         },
         2, 40},
        {"a discrete input limit without and with delays",
         [](zelta7& r) {
             // The plain limit counts 1 block of 24 bytes. del_off on DI1.2 brings its two DELAY
             // blocks, making 3 blocks and 72 bytes.
             for (std::uint32_t i = 0; i < 2; ++i) {
                 gen::di(r, 0, i).enabled = true;
                 gen::di(r, 0, i).limit.enabled = true;
             }
             gen::di(r, 0, 1).del_off = 0.5f;
         },
         1 + 3, 24 + 72},
        {"analog limits: plain, editable, with delays, with hysteresis",
         [](zelta7& r) {
             analog_input& a = gen::ai(r, 0, 0);
             a.enabled = true;
             a.limits[limit_definition::L].enabled = true;
             a.limits[limit_definition::H].enabled = true;
             a.limits[limit_definition::H].editable = true;
             analog_input& b = gen::ai(r, 0, 1);
             b.enabled = true;
             b.hyster = true;
             b.del_on = 1.0f;
             b.limits[limit_definition::HH].enabled = true;
             b.limits[limit_definition::HH].editable = true;
         },
         2 + 3 + 4, 44 + 64 + 96},
        {"analog outputs: hand value, physical output, formula by its recorded count",
         [](zelta7& r) {
             analog_output& hand = gen::ao(r, 0, 0);
             hand.enabled = true;
             hand.is_hand = true;
             // Counted although no module is made, where generation gives PHY_ANALOG only on a
             // module: the physical output adds 1 block and 16 bytes.
             hand.use_phys = true;
             analog_output& f = gen::ao(r, 0, 1);
             f.enabled = true;
             f.formula.text = "AI1.1 * 2 + AI1.2";
             // The estimate takes block_count, not the text: the 2 blocks plus RESULT make the 3.
             f.formula.block_count = 2;
         },
         1 + 1 + 3, 24 + 16 + 60},
        {"a rim output with a formula counts no blocks but its formula's bytes",
         [](zelta7& r) {
             discrete_output& d = gen::dout(r, 0, 0);
             d.enabled = true;
             d.type = tagged_enum<out_type_definition>(out_type_definition::rim);
             // A rim output counts no formula blocks, yet the estimate still adds its formula's
             // bytes.
             dout_formula_of(d.fml, dout_formula_operation_definition::op_or, {{"DI1.1", false, std::nullopt}});
         },
         0, 140 + 20 + 20},
        {"a hand output with a forced switch-off and delays",
         [](zelta7& r) {
             discrete_output& d = gen::dout(r, 0, 0);
             d.enabled = true;
             d.type = tagged_enum<out_type_definition>(out_type_definition::control);
             dout_formula_of(d.fml, dout_formula_operation_definition::op_and,
                             {{"DI1.1", false, std::nullopt}, {"AI1.1", false, limit_definition::H}});
             d.del_on = 1.0f;
             d.force_off = 2.0f;
         },
         // The AND, one ASK_LIM; two DELAYs, FORCE_OFF, RESULT.
         1 + 2 + 4, 140 + 40 + 24 + 24 + 20 + 20},
        {"a signal output on its module: break indication and physical block by their sizes",
         [](zelta7& r) {
             r.modules.make_module(530, false).set_group(channel_type_definition::do_, "DO1");
             discrete_output& d = gen::dout(r, 0, 0);
             d.enabled = true;
             d.type = tagged_enum<out_type_definition>(out_type_definition::signal);
             d.use_phys = true;
             dout_formula_of(d.fml, dout_formula_operation_definition::op_and, {{"DI1.1", false, std::nullopt}});
         },
         // 1 + AND + RESULT; CLR_ACK (1 argument), FRQ (2), ACK (5 with no reference), PHY_DSC (2).
         3 + 4, 140 + 20 + 20 + 16 + 20 + 32 + 20},
    };
    // Each case runs on a fresh root at letter S. The block count must match through both
    // generated_block_count and total_blocks, since the latter has no user subprograms to add.
    for (const estimate_case& c : cases) {
        zelta7 root;
        gen::set_letter(root, 'S');
        c.setup(root);
        EXPECT_EQ(generated_block_count(root.prog), base_blocks + c.blocks) << c.what;
        EXPECT_EQ(program_image_size(root.prog), base_bytes + c.bytes) << c.what;
        EXPECT_EQ(root.prog.total_blocks(), base_blocks + c.blocks) << c.what;
    }
}

TEST(estimates, subprograms_count_their_caption_in_words)
{
    zelta7 root;
    gen::set_letter(root, 'S');
    subprogram& s = add_subprogram(root, "abcd");
    for (int i = 0; i < 2; ++i) {
        block& b = s.add_block(OP_ADD);
        b.add_value_arg(1);
        b.add_value_arg(2);
    }
    // Two ADD blocks with two values each, under the caption abcd, estimate 53 bytes; one more
    // caption character gives 54, and the program adds only the base to that.
    EXPECT_EQ(subprogram_image_size(s), 53u);
    EXPECT_EQ(program_checks::image_estimate(s), 53u);
    s.set_caption("abcde");
    EXPECT_EQ(subprogram_image_size(s), 54u);
    EXPECT_EQ(program_checks::image_estimate(s), 54u);
    EXPECT_EQ(program_image_size(root.prog), base_bytes + 54u);
    EXPECT_EQ(subprograms_image_size(root.prog.begin(), root.prog.end()), 54u);
    // total_blocks adds the two user blocks to the generated base.
    EXPECT_EQ(root.prog.total_blocks(), base_blocks + 2);
}
