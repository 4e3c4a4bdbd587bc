// The checks of the whole program, message lists compared whole: version rules on both
// sides of their letters, called-subprogram blocks, generated duplicates, algorithm blocks,
// outputs without result, memory and block limits, identifiers, and what the image could
// not carry back.
#include "common/validator.h"
#include "zelta7/channels/analog_input.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/devices/module_catalogue.h"
#include "zelta7/devices/modules.h"
#include "zelta7/devices/version.h"
#include "zelta7/program/name_hash.h"
#include "zelta7/program/program.h"
#include "zelta7/program/program_checks.h"
#include "zelta7/zelta7.h"

#include "support/validator_texts.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Replaces the whole processor version with the one built from the module type, then sets modpo to
// the letter; the version rules tested below compare this letter, for example 'C' against 'D' for
// CALL.
void set_processor(zelta7& root, std::uint32_t type, char letter)
{
    root.cpu.ver = version(module_modif(type));
    root.cpu.ver.modpo = static_cast<std::uint8_t>(letter);
}

// Appends a default subprogram and returns the last element; called and dyn are the two flags the
// placement rules below look at.
subprogram& add_sub(zelta7& root, const std::string& caption, bool called = false, bool dyn = false)
{
    root.prog.push_back(subprogram());
    subprogram& s = root.prog.at(root.prog.size() - 1);
    s.set_caption(caption);
    s.called = called;
    s.dyn = dyn;
    return s;
}

// Appends a block of the given operation with each number as a value argument, in order.
block& add(subprogram& s, std::uint32_t op, std::initializer_list<float> numbers = {})
{
    block& b = s.add_block(op);
    for (float x : numbers)
        b.add_value_arg(x);
    return b;
}

// A fresh validator per call, so messages of one check never reach the next; the returned texts
// keep the order in which validate reported them.
std::vector<std::string> check(zelta7& root)
{
    validator v(&root);
    root.prog.validate(v);
    return test::texts_of(v);
}

// what labels a failing case; expected gets the configured root so that messages quoting the
// version text can be built from it.
struct check_case {
    const char* what;
    std::uint32_t type;
    char letter;
    std::function<void(zelta7&)> setup;
    std::function<std::vector<std::string>(const zelta7&)> expected;
};

std::string ver(const zelta7& r)
{
    return r.cpu.ver.to_string();
}

} // namespace

TEST(program_checks, message_lists)
{
    // Each expected list is compared whole, so both the messages and their order are pinned.
    const std::vector<check_case> cases {
        {"an empty subprogram stops the checks", 785, 'S',
         [](zelta7& r) {
             // The expected list still carries the TIMEOUT message of the second subprogram, which
             // is neither called nor dynamic.
             add_sub(r, "empty");
             add(add_sub(r, "timeout"), OP_TIMEOUT, {1});
         },
         [](const zelta7&) { return std::vector<std::string> {
                 "Subprogram can't be empty", "block1 - timeout: can be used only in called dynamic subprogram"}; }},
        {"CALL and EXIT below D, not from D", 785, 'C',
         [](zelta7& r) {
             // The CALL argument is the name hash of the called caption, as a float; at letter 'C'
             // both CALL and FUNC_RES are refused, while at 'D' in the next case nothing is.
             block& call = add(add_sub(r, "main"), OP_CALL, {static_cast<float>(name_hash("fn"))});
             (void)call;
             subprogram& fn = add_sub(r, "fn", true);
             add(fn, OP_FUNC_RES, {1});
         },
         [](const zelta7& r) {
             return std::vector<std::string> {"block1: version " + ver(r) + " of processor alogo call can't be used",
                                              "block1: version " + ver(r) + " of processor alogo func_res can't be used"};
         }},
        {"the same program from letter D", 785, 'D',
         [](zelta7& r) {
             add(add_sub(r, "main"), OP_CALL, {static_cast<float>(name_hash("fn"))});
             add(add_sub(r, "fn", true), OP_FUNC_RES, {1});
         },
         [](const zelta7&) { return std::vector<std::string> {}; }},
        {"TIMEOUT only in called dynamic subprograms; NODE_STATE with 2 args before P", 785, 'O',
         [](zelta7& r) {
             // fn is called but not dynamic, so TIMEOUT is refused; of the two NODE_STATE blocks
             // only the two-argument one, block3, is reported at letter 'O'.
             subprogram& s = add_sub(r, "fn", true);
             add(s, OP_TIMEOUT, {1});
             add(s, OP_FUNC_RES, {1});
             add(s, OP_NODE_STATE, {1, 2});
             add(s, OP_NODE_STATE, {1});
         },
         [](const zelta7& r) {
             return std::vector<std::string> {
                 "block1 - timeout: can be used only in called dynamic subprogram",
                 "block3: version " + ver(r) + " of processor alogo node_state can't be used with 2 args"};
         }},
        {"SYS_TEMP outside the 520 processor, CURR_USER before S", 785, 'R',
         [](zelta7& r) {
             // A non-called subprogram on type 785 at letter 'R': SYS_TEMP and CURR_USER each give
             // a message, the SYS_TEMP one worded as being outside processor 520.
             subprogram& s = add_sub(r, "main");
             add(s, OP_SYS_TEMP, {1});
             add(s, OP_CURR_USER, {1});
         },
         [](const zelta7&) {
             return std::vector<std::string> {"block1: in processor 520 alogo sys_temp can't be used",
                                              "block2: in this processor version algo curr_user can't be used"};
         }},
        {"the 520 processor takes SYS_TEMP", 801, 'S',
         [](zelta7& r) { add(add_sub(r, "main"), OP_SYS_TEMP, {1}); },
         [](const zelta7&) { return std::vector<std::string> {}; }},
        {"stateful blocks in a called subprogram", 785, 'S',
         [](zelta7& r) {
             subprogram& s = add_sub(r, "fn", true);
             add(s, OP_FUNC_RES, {1});
             // With this block reference and two values the one expected message is the ban on
             // stateful blocks in a called subprogram.
             block& d = add(s, OP_DELAY);
             d.add_ref_arg(cnumber(cnumber::block_code, 0));
             d.add_value_arg(1);
             d.add_value_arg(1);
         },
         [](const zelta7&) {
             return std::vector<std::string> {"block2: Using algoblock delay in called sub forbidden"};
         }},
        {"what the image could not carry back", 785, 'S',
         [](zelta7& r) {
             // RETURN in a non-called subprogram is refused, and the public name "a b", which
             // holds a space, is reported after the block messages.
             subprogram& s = add_sub(r, "main");
             add(s, OP_ADD, {1, 2});
             add(s, OP_RETURN);
             r.prog.register_name("a b", "main", false);
         },
         [](const zelta7&) {
             return std::vector<std::string> {"block2: algoblock return can be used only in called subprogram",
                                              "Public name a b is not valid"};
         }},
        {"an editable LT limit before C and a memory reset that is no discrete output", 785, 'B',
         [](zelta7& r) {
             // cnumber(40, 0) is the channel the message calls AI1.1; dynamic_cast to a reference
             // throws std::bad_cast if the channel has another type. The editable LT limit is
             // refused at letter 'B'.
             analog_input& ai = dynamic_cast<analog_input&>(*r.chans.find_channel(cnumber(40, 0)));
             ai.enabled = true;
             ai.limits[limit_definition::LT].enabled = true;
             ai.limits[limit_definition::LT].editable = true;
             ai.limits[limit_definition::H].enabled = true;
             ai.limits[limit_definition::H].editable = true;
         },
         [](const zelta7&) {
             // The generated table selection has nothing to select: the block check says so too.
             return std::vector<std::string> {"Block tbl_sel : Too few arguments",
                                              "Chan AI1.1: editable limit LT can't be used in this processor version"};
         }},
        {"a memory reset that is no discrete output", 785, 'S',
         [](zelta7& r) {
             // DO1.1 is a block-driven output with memory whose reset points at cnumber(0, 1),
             // named DI1.2 in the message; with both inputs enabled the kind of the reset channel
             // is the only complaint.
             discrete_output& d = dynamic_cast<discrete_output&>(*r.chans.find_channel(cnumber(80, 0)));
             d.enabled = true;
             d.type = tagged_enum<out_type_definition>(out_type_definition::block);
             d.fml.add_argument("DI1.1", false, std::nullopt);
             d.is_mem = true;
             d.mem_reset = cnumber(0, 1);
             r.chans.find_channel(cnumber(0, 0))->enabled = true;
             r.chans.find_channel(cnumber(0, 1))->enabled = true;
         },
         [](const zelta7&) {
             return std::vector<std::string> {"Chan DO1.1: memory reset DI1.2 is not a discrete output"};
         }},
        {"duplicated captions of called subprograms and caption hashes", 785, 'S',
         [](zelta7& r) {
             // "Fn" and "FN" differ only in Latin case, so their caption hashes match and the
             // second caption is named in the message.
             add(add_sub(r, "Fn", true), OP_FUNC_RES, {1});
             add(add_sub(r, "FN", true), OP_FUNC_RES, {1});
         },
         [](const zelta7&) {
             return std::vector<std::string> {"Subprogram FN caption hash dublicated"};
         }},
    };
    // A new root per case keeps channels, modules and subprograms of one case out of the next.
    for (const check_case& c : cases) {
        zelta7 root;
        set_processor(root, c.type, c.letter);
        c.setup(root);
        EXPECT_EQ(check(root), c.expected(root)) << c.what;
    }
}

TEST(program_checks, block_count_and_memory_limits)
{
    // Type 785 allows 4000 blocks and 801 allows 8190; with the two generated blocks, adding limit
    // - 2 blocks reaches the limit exactly, e.g. 3998 + 2 = 4000 passes and one more block gives
    // the count message.
    for (const std::uint32_t type : {785u, 801u}) {
        const std::size_t limit = type == 801 ? 8190 : 4000;
        zelta7 root;
        set_processor(root, type, 'S');
        subprogram& s = add_sub(root, "S");
        // The empty configuration generates two separators.
        for (std::size_t i = 2; i < limit; ++i)
            add(s, OP_ADD, {1});
        EXPECT_EQ(check(root), std::vector<std::string> {}) << type;
        add(s, OP_ADD, {1});
        EXPECT_EQ(check(root), std::vector<std::string> {"Total blocks count exceeded"}) << type;
    }

    // Memory: 100 % of it is too much, just below is not.
    zelta7 root;
    set_processor(root, 785, 'S');
    // For type 785 at letter 'S' this is 180000 - 40960 = 139040 bytes.
    const std::uint32_t memory = program_checks::program_memory(root.cpu.ver);
    EXPECT_EQ(memory, 180000u - 40960u);
    // A caption of four words keeps the total a multiple of four bytes.
    subprogram& s = add_sub(root, "SixteenCharsName");
    // The test counts 12 bytes per block plus 4 per argument, so a 32-argument block is 140 bytes
    // and the generated part is 12 + 2 * 140 = 292; the subprogram adds 12 + 4 more, so used
    // starts at 308.
    const std::uint32_t generated = 12 + 2 * (12 + 4 * 32);
    std::uint32_t used = generated + 12 + 4;
    // A full block is added only while a 12-byte block still fits after it; with 139040 bytes the
    // loop adds 990 blocks and stops at 138908, leaving 132.
    while (used + 140 + 12 <= memory) {
        block& b = add(s, OP_ADD);
        for (int i = 0; i < 32; ++i)
            b.add_value_arg(1);
        used += 140;
    }
    // Fill up to exactly 100 %.
    block& last = add(s, OP_ADD);
    // Arguments are added while each still fits, at most 32; the 132 bytes left take 12 + 4 * 30,
    // so the last block gets 30 arguments and used reaches 139040.
    for (std::uint32_t i = 0; used + 12 + 4 * (i + 1) <= memory && i < 32; ++i)
        last.add_value_arg(1);
    used += 12 + 4 * static_cast<std::uint32_t>(last.args.size());
    ASSERT_EQ(used, memory);
    const std::vector<std::string> full = check(root);
    ASSERT_FALSE(full.empty());
    // Only the start of the last message is compared, through rfind at position 0.
    EXPECT_EQ(full.back().rfind("Total program memory exceeded - 100.00 perc", 0), 0u) << full.back();
    // Dropping one argument frees 4 bytes, and the program just below 100 % gives no message.
    last.args.erase(last.args.end() - 1);
    EXPECT_EQ(check(root), std::vector<std::string> {});
}

// The messages name cnumber(120, 0) and (120, 1) AO1.1 and AO1.2, channels of the 641 module given
// group AO1. SET_LIM targets AI1.1, whose enabled H limit also yields generated blocks; RESULT for
// AO1.1 appears in both subprograms; PHY_ANALOG drives AO1.2, which has no RESULT.
TEST(program_checks, duplicates_of_generated_blocks_and_outputs_without_result)
{
    zelta7 root;
    set_processor(root, 785, 'S');
    root.modules.make_module(641, false).set_group(channel_type_definition::ao, "AO1");
    for (std::uint32_t i = 0; i < 2; ++i)
        root.chans.find_channel(cnumber(120, i))->enabled = true;
    analog_input& ai = dynamic_cast<analog_input&>(*root.chans.find_channel(cnumber(40, 0)));
    ai.enabled = true;
    ai.limits[limit_definition::H].enabled = true;
    subprogram& one = add_sub(root, "one");
    block& set = add(one, OP_SET_LIM, {129});
    set.add_ref_arg(cnumber(40, 0));
    set.add_ref_arg(cnumber(40, 0));
    block& r1 = add(one, OP_RESULT);
    r1.add_ref_arg(cnumber(120, 0));
    r1.add_value_arg(1);
    subprogram& two = add_sub(root, "two");
    block& r2 = add(two, OP_RESULT);
    r2.add_ref_arg(cnumber(120, 0));
    r2.add_value_arg(2);
    block& phy = add(two, OP_PHY_ANALOG);
    phy.add_ref_arg(cnumber(120, 1));

    EXPECT_EQ(check(root), (std::vector<std::string> {
                               "Block block1 - channel AI1.1 lims used in subprogram and in generated blocks",
                               "Block block1 - algoblock result for channel AO1.1 already exist in one",
                               "Chan AO1.2 has block Phy_Analog without Result",
                           }));
}
