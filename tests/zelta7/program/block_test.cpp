/*
 * Checks block titles and display names inside and outside a subprogram, argument storage and the
 * 32-slot limit, emptiness, and copies and moves. It also covers check_algorithm, which compares
 * two blocks, records one validator message per difference and returns whether they matched. make
 * builds a block of one algorithm from plain value arguments, in order.
 */
#include "common/validator.h"
#include "zelta7/program/block.h"
#include "zelta7/program/name_hash.h"
#include "zelta7/program/program.h"
#include "zelta7/program/subprogram.h"

#include "support/validator_texts.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using test::texts_of;

namespace {

block make(std::uint32_t op, std::vector<float> values)
{
    block b(op);
    for (float v : values)
        b.add_value_arg(v);
    return b;
}

// An unnamed block inside a subprogram is titled "block" plus its 1-based position, so index 2
// gives "block3". A copy held outside any subprogram has no position and is titled "block".
TEST(block, titles)
{
    subprogram s;
    s.push_back(block(OP_ADD));
    s.push_back(block(OP_ADD));
    s.push_back(block(OP_ADD));
    EXPECT_EQ(s.at(2).title(false), "block3");
    EXPECT_EQ(s.at(2).title(true), "block3");
    const block loose(s.at(2));
    EXPECT_EQ(loose.title(false), "block");

    // A named block shows its name; title(true) adds " - " and the algorithm key.
    s.at(0).name = "x1";
    EXPECT_EQ(s.at(0).title(true), "x1 - add");
    EXPECT_EQ(s.at(0).title(false), "x1");
    EXPECT_EQ(s.at(0).display_name(), "x1");
}

TEST(block, arguments)
{
    block b(OP_ADD);
    b.add_value_arg(0.1234567f);
    b.add_value_arg(-2.000004f);
    b.add_ref_arg(cnumber(3, 2), true);
    ASSERT_EQ(b.args.size(), 3u);
    // Values are stored rounded: 0.1234567 reads back as about 0.12346, and -2.000004 as exactly
    // -2.0.
    EXPECT_FLOAT_EQ(b.args[0].number(), 0.12346f);
    EXPECT_EQ(b.args[1].number(), -2.0f);
    EXPECT_TRUE(b.args[2].is_ref());
    EXPECT_EQ(b.args[2].ref(), cnumber(3, 2));
    // The second argument of add_ref_arg sets inverted; by_id stays false.
    EXPECT_TRUE(b.args[2].inverted);
    EXPECT_FALSE(b.args[2].by_id);

    // NONE allows 32 arguments. A 33rd argument of either kind throws out_of_range and leaves the
    // count at 32.
    block full(OP_NONE);
    for (int i = 0; i < 32; ++i)
        full.add_value_arg(static_cast<float>(i));
    EXPECT_THROW(full.add_value_arg(32), std::out_of_range);
    EXPECT_THROW(full.add_ref_arg(cnumber(0, 0)), std::out_of_range);
    EXPECT_EQ(full.args.size(), 32u);
}

TEST(block, empty_blocks)
{
    // NONE is empty even with arguments; any other algorithm is empty only with no arguments.
    EXPECT_TRUE(make(OP_NONE, {1, 2}).is_empty());
    EXPECT_TRUE(make(OP_ADD, {}).is_empty());
    EXPECT_FALSE(make(OP_ADD, {1}).is_empty());
}

TEST(block, copies_keep_every_field)
{
    // 300 is the block id; copies, assignments and moves must carry it along with the texts set
    // below.
    block b(OP_RESULT, 300);
    b.add_ref_arg(cnumber(80, 1));
    b.add_value_arg(1.5f, true);
    b.name = "out";
    b.comment = "keep";
    b.set_aux_text("block4");
    b.set_object_text("DO1.2");
    block copy(b);
    EXPECT_EQ(copy, b);
    EXPECT_EQ(copy.aux_text(), "block4");
    EXPECT_EQ(copy.object_text(), "DO1.2");
    block assigned;
    assigned = b;
    EXPECT_EQ(assigned, b);
    block moved(std::move(copy));
    EXPECT_EQ(moved, b);
}

struct comparison_case {
    const char* what;
    block a;
    block b;
    std::vector<std::string> messages;
    bool equal;
};

// Each case compares a with b twice, through check_algorithm into a fresh validator and through
// equals, and both must give the same verdict. The messages must match in text and order, and each
// has kind 1.
TEST(block, comparisons_record_each_difference)
{
    subprogram s;
    block add_12 = make(OP_ADD, {1, 2});
    block inverted = add_12;
    inverted.args[1].inverted = true;
    block named_call(OP_CALL);
    named_call.add_ref_arg(cnumber::from_subprogram("pump"));
    block other_call(OP_CALL);
    other_call.add_ref_arg(cnumber::from_subprogram("valve"));
    block number_call = make(OP_CALL, {5});

    // 123456.7 and 123456.6 compare equal. Two subprogram references by name compare equal
    // whatever the names. A name against a number differs, and the message ("Public" or "Value")
    // depends on which side holds the name.
    const std::vector<comparison_case> cases = {
        {"same", add_12, make(OP_ADD, {1, 2}), {}, true},
        {"algorithm", add_12, make(OP_SUB, {1, 2}), {"block: Algo Type"}, false},
        {"count", add_12, make(OP_ADD, {1, 2, 3}), {"block: Items count"}, false},
        {"values", make(OP_ADD, {1, 3}), make(OP_ADD, {2, 4}),
         {"block: Arg 1: Value", "block: Arg 2: Value"}, false},
        {"inversion", inverted, add_12, {"block: Arg 2: Inv"}, false},
        {"close numbers", make(OP_ADD, {123456.7f}), make(OP_ADD, {123456.6f}), {}, true},
        {"subprogram names", named_call, other_call, {}, true},
        {"name against number", named_call, number_call, {"block: Arg 1: Public"}, false},
        {"number against name", number_call, named_call, {"block: Arg 1: Value"}, false},
    };
    for (const comparison_case& c : cases) {
        SCOPED_TRACE(c.what);
        validator store;
        EXPECT_EQ(c.a.check_algorithm(&store, c.b, s), c.equal);
        EXPECT_EQ(texts_of(store), c.messages);
        EXPECT_EQ(c.a.equals(c.b), c.equal);
        for (const validator_message& m : store.messages)
            EXPECT_EQ(m.kind, 1u);
    }
}

// With a name, messages start with the block's name, "sum" instead of "block", and point at the
// subprogram passed to check_algorithm.
TEST(block, argument_messages_name_the_block_and_go_to_its_subprogram)
{
    subprogram s;
    s.set_caption("Main");
    s.push_back(make(OP_ADD, {1}));
    s.at(0).name = "sum";
    const block other = make(OP_ADD, {2});
    validator store;
    EXPECT_FALSE(s.at(0).check_algorithm(&store, other, s));
    ASSERT_EQ(store.messages.size(), 1u);
    EXPECT_EQ(store.messages[0].text, "sum: Arg 1: Value");
    EXPECT_EQ(store.messages[0].object, &s);

    block ref_a(OP_ADD);
    ref_a.add_ref_arg(cnumber(0, 1));
    block ref_b(OP_ADD);
    ref_b.add_ref_arg(cnumber(0, 2));
    // References differing only in index are unequal, and an argument compared with itself is
    // equal.
    EXPECT_FALSE(ref_a.args[0].equals(ref_b.args[0]));
    EXPECT_TRUE(ref_a.args[0].equals(ref_a.args[0]));
}

// In a group subprogram, a CALL whose first value is name_hash of a subprogram's caption displays
// that caption. Otherwise the CALL displays "Unknown", here for an altered hash and for a CALL
// with no argument.
TEST(block, group_members_show_the_called_subprogram)
{
    program p;
    subprogram pumps;
    pumps.set_caption("Pumps");
    pumps.type = subprogram_type(SUBPROGRAM_GROUP);
    p.push_back(pumps);
    subprogram valve;
    valve.set_caption("Valve control");
    p.push_back(valve);

    subprogram& group = p.at(0);
    group.push_back(make(OP_CALL, {static_cast<float>(name_hash("Valve control"))}));
    group.push_back(make(OP_CALL, {static_cast<float>(name_hash("nobody here") ^ 1)}));
    group.push_back(block(OP_CALL));
    EXPECT_EQ(group.at(0).display_name(), "Valve control");
    EXPECT_EQ(group.at(1).display_name(), "Unknown");
    EXPECT_EQ(group.at(2).display_name(), "Unknown");
    // The group subprogram's own display name is "Group - " and its caption.
    EXPECT_EQ(group.display_name(), "Group - Pumps");
}

} // namespace
