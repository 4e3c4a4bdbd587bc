// The block-identifier manager: the history taken from a program, fresh identifiers, the cold
// update and the duplicate repair.
#include "zelta7/history/block_id_manager.h"

#include "common/exception.h"
#include "zelta7/program/block_type.h"
#include "zelta7/zelta7.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace {

block& add(subprogram& s, std::uint32_t op, std::uint16_t id, float arg = 1.0f)
{
    block& b = s.add_block(op);
    b.set_id(id);
    if (op != OP_RETURN && op != OP_NONE)
        b.add_value_arg(arg);
    return b;
}

// Owns a fresh root on the heap together with a manager. The tests feed the manager from that
// root's program.
struct fixture {
    std::unique_ptr<zelta7> root = std::make_unique<zelta7>();
    block_id_manager manager;

    subprogram& sub(std::size_t i)
    {
        // Appends and links empty subprograms until index i exists. On an empty program, sub(2)
        // appends three subprograms.
        while (root->prog.size() <= i) {
            root->prog.push_back(subprogram());
            root->prog.link_child(root->prog.size() - 1);
        }
        return root->prog.at(i);
    }
};

// Collects every identifier, first those of the subprograms and then those of the generated
// blocks. Repeats are kept so that callers can detect duplicates.
std::vector<std::uint16_t> all_ids(const program& p)
{
    std::vector<std::uint16_t> ids;
    for (const subprogram& s : p)
        for (const block& b : s)
            ids.push_back(b.id());
    for (const block& b : p.generated())
        ids.push_back(b.id());
    return ids;
}

} // namespace

TEST(block_id_manager, fresh_identifiers_are_the_lowest_free_from_3)
{
    fixture f;
    // An empty program leaves every identifier free, so the first fresh one is 3 and the next is
    // 4.
    f.manager.feed(f.root->prog);
    EXPECT_EQ(f.manager.find_new_id(), 3u);
    EXPECT_EQ(f.manager.find_new_id(), 4u);

    fixture g;
    add(g.sub(0), OP_ADD, 3);
    add(g.sub(0), OP_ADD, 4);
    add(g.sub(0), OP_ADD, 6);
    g.manager.feed(g.root->prog);
    // Identifiers 3, 4 and 6 are taken, so the gap at 5 comes first, then 7, skipping 6.
    EXPECT_EQ(g.manager.find_new_id(), 5u);
    EXPECT_EQ(g.manager.find_new_id(), 7u);
}

TEST(block_id_manager, feed_records_the_counted_blocks)
{
    fixture f;
    add(f.sub(0), OP_ADD, 3);
    f.sub(0).add_block(OP_AND).set_id(8); // empty: not counted
    add(f.sub(1), OP_ADD, 4);
    add(f.sub(2), OP_RETURN, 5); // empty, but one of the four argument-less operations
    add(f.root->prog.generated(), OP_ADD, 9);
    f.manager.feed(f.root->prog);
    const std::vector<history_record>& r = f.manager.history.records;
    // The empty AND block is skipped and the empty RETURN is counted. That leaves four records,
    // with the generated block last under sidx -1.
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].sidx, 0);
    EXPECT_EQ(r[1].sidx, 1);
    EXPECT_EQ(r[2].sidx, 2);
    EXPECT_EQ(r[2].id, 5);
    EXPECT_EQ(r[3].sidx, -1);
    EXPECT_EQ(r[3].id, 9);
    EXPECT_EQ(r[0].name, "block1");
    EXPECT_EQ(r[0].str, "add(1)");
    EXPECT_FALSE(r[0].done);
    EXPECT_EQ(f.manager.history.program.size(), 3u);
}

TEST(block_id_manager, the_cold_update_keeps_unique_identifiers_and_renews_the_others)
{
    fixture f;
    // The history holds 3; the program 9 twice, 0 once and 9 again in the generated blocks.
    add(f.sub(0), OP_ADD, 3);
    // Fed while sub(0) holds only identifier 3. The edits after this leave the history at 3 while
    // the program holds 9, 0, 9 and 9.
    f.manager.feed(f.root->prog);
    f.sub(0).at(0).set_id(9);
    add(f.sub(0), OP_ADD, 0);
    add(f.sub(1), OP_ADD, 9);
    add(f.root->prog.generated(), OP_ADD, 9);
    // Blocks are walked subprograms first, then generated blocks. Each 0 or repeated identifier
    // takes the lowest free one, so 4, 5 and 6 are given in that order.
    f.manager.cold_update(f.root->prog);
    EXPECT_EQ(f.sub(0).at(0).id(), 9); // the first in traversal order keeps it
    EXPECT_EQ(f.sub(0).at(1).id(), 4); // neither the history's 3 nor the program's 9
    EXPECT_EQ(f.sub(1).at(0).id(), 5);
    EXPECT_EQ(f.root->prog.generated().at(0).id(), 6); // the user block keeps 9
}

TEST(block_id_manager, a_cold_update_gives_unique_non_zero_identifiers)
{
    // A property over programs of repeated and missing identifiers.
    for (unsigned seed = 1; seed < 30; ++seed) {
        fixture f;
        unsigned x = seed;
        for (std::size_t s = 0; s < 4; ++s)
            for (int k = 0; k < 25; ++k) {
                // A linear congruential step keeps each seed's program repeatable. Identifiers
                // fall in 0 to 11 across 100 blocks, so zeros and duplicates are certain.
                x = x * 1103515245u + 12345u;
                add(f.sub(s), OP_ADD, static_cast<std::uint16_t>((x >> 16) % 12));
            }
        for (int k = 0; k < 10; ++k)
            add(f.root->prog.generated(), OP_ADD, static_cast<std::uint16_t>(k % 3));
        // Feeding an empty program leaves the history empty, so only the program's own identifiers
        // constrain the update.
        f.manager.feed(program());
        f.manager.cold_update(f.root->prog);
        std::set<std::uint16_t> seen;
        for (std::uint16_t id : all_ids(f.root->prog)) {
            EXPECT_NE(id, 0);
            EXPECT_TRUE(seen.insert(id).second) << "seed " << seed << " id " << id;
        }
    }
}

TEST(block_id_manager, no_identifier_beyond_65535)
{
    fixture f;
    add(f.sub(0), OP_ADD, 0);
    f.manager.feed(f.root->prog);
    // With every bit set except 65532, the only free identifier is 65535. That is three above the
    // bit, just as an empty history yields 3 first.
    f.manager.history.used_ids.set();
    f.manager.history.used_ids.reset(65532); // identifier 65535 is still free
    EXPECT_EQ(f.manager.find_new_id(), 65535u);
    try {
        // Every identifier is now taken, so the next request must throw.
        f.manager.find_new_id();
        FAIL() << "no overflow";
    } catch (const program::block_id_overflow& e) {
        EXPECT_STREQ(e.what(), "Block ID overflow");
    }
    // The last three bits stand for no identifier a block can hold.
    f.manager.history.used_ids.reset(65533);
    // Freeing bit 65533 still throws, because it maps beyond 65535.
    EXPECT_THROW(f.manager.find_new_id(), program::block_id_overflow);
}

TEST(block_id_manager, store_records_come_from_the_map_or_default)
{
    block_store_map map(block_store_record::map_size);
    map[5].enabled = true;
    EXPECT_TRUE(get_store_record(map, cnumber::from_flat_index(5)).enabled);
    // A default reference and one outside the map both give a default record instead of failing.
    EXPECT_FALSE(get_store_record(map, cnumber()).enabled);
    EXPECT_FALSE(get_store_record(map, cnumber(cnumber::block_code, 9)).enabled); // beyond 2378
}

TEST(block_id_manager, there_is_one_manager)
{
    // Every call returns the same object. No history hook is installed by default.
    EXPECT_EQ(&program_write_store(), &program_write_store());
    EXPECT_EQ(block_history_hook(), nullptr);
}
