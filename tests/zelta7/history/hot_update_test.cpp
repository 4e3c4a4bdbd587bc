// The hot update of block identifiers: matching against the history, resets and what they
// carry on, generated blocks by their keys, and the update as a whole.
#include "zelta7/history/block_id_manager.h"

#include "comm/process_hook.h"
#include "zelta7/channels/analog_input.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/image/generated_blocks.h"
#include "zelta7/program/block_type.h"
#include "zelta7/zelta7.h"

#include "support/full_config.h"
#include "support/zsim_support.h"

#include <boost/lexical_cast.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

const cnumber ai1 {40, 0};  // AI1.1
const cnumber do1 {80, 0};  // DO1.1
const cnumber do2 {80, 1};  // DO1.2
// tbl1 and reg1 name the first table and the first regulator by their codes; their text forms are
// what change records carry as the reference, as in reg1.to_text() below.
const cnumber tbl1 {cnumber::table_code, 0};
const cnumber reg1 {cnumber::regulator_code, 0};

// Each test gets its own root and manager, and the manager keeps its history from one call to the
// next. A test builds blocks, calls write to set the identifiers and record them, edits the root,
// then calls hot_update and compares the identifiers with those before.
struct config {
    std::unique_ptr<zelta7> root = std::make_unique<zelta7>();
    block_id_manager manager;

    program& prog() { return root->prog; }
    // Appends and links empty subprograms until index i exists, so sub(1) on an empty program
    // creates two. Each new child is linked as soon as it is pushed.
    subprogram& sub(std::size_t i)
    {
        while (prog().size() <= i) {
            prog().push_back(subprogram());
            prog().link_child(prog().size() - 1);
        }
        return prog().at(i);
    }

    // A write: generated blocks, identifiers (cold the first time), then the history.
    void write(bool cold)
    {
        // Generated blocks are rebuilt first so the identifier update sees them too. Clearing
        // resets means the resets left afterwards belong to this write alone.
        program::generate_blocks(*root, prog().generated());
        manager.resets.clear();
        if (cold)
            manager.cold_update(prog());
        else
            manager.update_changed(prog());
        // feed records the program as written into the history. hot_update leaves this step out,
        // so the history stays that of the last write.
        manager.feed(prog());
    }

    // The next write's update, against the history of the last write.
    void hot_update()
    {
        program::generate_blocks(*root, prog().generated());
        manager.resets.clear();
        manager.update_changed(prog());
    }

    // Linear search in the manager's changes, using change_record's equality.
    bool has_change(const change_record& r) const
    {
        return std::find(manager.changes.begin(), manager.changes.end(), r) != manager.changes.end();
    }
};

// Appends a block of operation op and adds the arguments in order. Each reference argument goes in
// as a reference and each number as a value, each keeping its inverted flag. The name is set last
// and the block is returned so a test can keep hold of it.
block& add(subprogram& s, std::uint32_t op, std::initializer_list<block_arg> args, const std::string& name = "")
{
    block& b = s.add_block(op);
    for (const block_arg& a : args) {
        if (a.is_ref())
            b.add_ref_arg(a.ref(), a.inverted);
        else
            b.add_value_arg(a.number(), a.inverted);
    }
    b.name = name;
    return b;
}

block_arg num(float v) { return block_arg(v); }
block_arg ref(const cnumber& c) { return block_arg(c); }
// A reference to the block at that position by the block code; for example, blk(0) names the first
// block of the subprogram the block is added to.
block_arg blk(std::uint32_t position) { return block_arg(cnumber(cnumber::block_code, position)); }

// Identifiers in block order, so comparing two vectors checks both the values and where they sit.
std::vector<std::uint16_t> ids(const subprogram& s)
{
    std::vector<std::uint16_t> out;
    for (const block& b : s)
        out.push_back(b.id());
    return out;
}

} // namespace

TEST(hot_update, an_unchanged_program_keeps_every_counted_identifier)
{
    config c;
    c.root->chans.analog_inputs().item(0).item(0).enabled = true;
    c.root->chans.discrete_outputs().item(0).item(0).enabled = true;
    add(c.sub(0), OP_ADD, {ref(ai1), num(2)}, "a");
    add(c.sub(0), OP_MUL, {blk(0), num(3)}, "b");
    add(c.sub(1), OP_RESULT, {ref(do1), blk(0)});
    c.write(true);
    // Taken after the cold write; the update below runs against the history that this write fed.
    const auto before0 = ids(c.sub(0));
    const auto before1 = ids(c.sub(1));
    std::vector<std::uint16_t> generated_before;
    for (const block& b : c.prog().generated())
        if (!b.is_empty())
            generated_before.push_back(b.id());

    // Nothing was edited between the write and this update, so every counted identifier and every
    // generated block's identifier must come back unchanged.
    c.hot_update();
    EXPECT_EQ(ids(c.sub(0)), before0);
    EXPECT_EQ(ids(c.sub(1)), before1);
    std::vector<std::uint16_t> generated_after;
    for (const block& b : c.prog().generated())
        if (!b.is_empty())
            generated_after.push_back(b.id());
    EXPECT_EQ(generated_after, generated_before);
    EXPECT_TRUE(c.manager.changes.empty());
    // Only blocks that are not counted (the separators) come back with fresh identifiers.
    for (const reset_record& r : c.manager.resets)
        EXPECT_TRUE(r.block.is_empty()) << r.text;
    ASSERT_FALSE(c.manager.resets.empty());
    // The first reset is a block with OP_NONE.
    EXPECT_EQ(c.manager.resets.front().block.algorithm.value(), static_cast<std::uint32_t>(OP_NONE));
    // Every block holds a unique non-zero identifier afterwards, separators included.
    std::set<std::uint16_t> seen;
    // The loop covers the generated subprogram, where the separators live; zero never counts as an
    // identifier here.
    for (const block& b : c.prog().generated()) {
        EXPECT_NE(b.id(), 0);
        EXPECT_TRUE(seen.insert(b.id()).second);
    }
}

TEST(hot_update, a_full_configuration_unchanged_keeps_its_counted_identifiers)
{
    config c;
    // A full configuration built by the test support code, switched to a warm restart before its
    // first write.
    c.root = test::make_full_config();
    c.root->set_cold_restart(false);
    // Subprograms that hold text but no blocks are rebuilt from their text so the write sees their
    // blocks.
    for (subprogram& s : c.prog())
        if (s.empty() && !s.get_text().empty())
            s.rebuild_blocks();
    c.write(true);
    // Keyed by block address, so the check below relies on the blocks staying at the same
    // addresses through hot_update.
    std::map<const block*, std::uint16_t> before;
    for (const subprogram& s : c.prog())
        for (const block& b : s)
            before[&b] = b.id();
    // A multiset of title#identifier strings compares generated blocks regardless of their order,
    // while duplicates still count.
    std::multiset<std::string> generated_before;
    for (const block& b : c.prog().generated())
        if (!b.is_empty())
            generated_before.insert(b.title(false) + "#" + std::to_string(b.id()));

    c.hot_update();
    for (const subprogram& s : c.prog())
        for (const block& b : s)
            if (is_counted_block(b)) {
                ASSERT_EQ(b.id(), before[&b]) << b.title(false) << " in " << s.caption();
            }
    std::multiset<std::string> generated_after;
    for (const block& b : c.prog().generated())
        if (!b.is_empty())
            generated_after.insert(b.title(false) + "#" + std::to_string(b.id()));
    EXPECT_EQ(generated_after, generated_before);
}

TEST(hot_update, a_changed_table_resets_its_readers_and_theirs)
{
    config c;
    c.root->tables.push_back(table());
    c.root->tables.link_child(0);
    // A table of two entries. Setting entry 1 later changes the table's record, which resets the
    // TBL_SEL reading it.
    c.root->tables.at(0).set_count(2);
    c.root->chans.discrete_outputs().item(0).item(1).enabled = true;
    add(c.sub(0), OP_TBL_SEL, {ref(tbl1), num(1)}, "t");
    add(c.sub(0), OP_RESULT, {ref(do2), blk(0)});
    add(c.sub(0), OP_ADD, {num(1), num(2)}, "unrelated");
    // Reads DO1.2 from another subprogram, so only the change noted for DO1.2 can reach it.
    add(c.sub(1), OP_ADD, {ref(do2), num(1)}, "reader");
    c.write(true);
    const auto before0 = ids(c.sub(0));
    const auto before1 = ids(c.sub(1));

    c.root->tables.at(0).set_value(1, 5.0f);
    c.hot_update();
    EXPECT_NE(c.sub(0).at(0).id(), before0[0]);
    EXPECT_NE(c.sub(0).at(1).id(), before0[1]); // takes the reset block as an argument
    // The block with constant arguments and no link to the table keeps its identifier.
    EXPECT_EQ(c.sub(0).at(2).id(), before0[2]);
    // The RESULT's reset notes DO1.2, and the walk reaches the block reading it.
    EXPECT_TRUE(c.has_change(change_record::result(tbl1.to_text())));
    EXPECT_TRUE(c.has_change(change_record::result(do2.to_text())));
    EXPECT_NE(c.sub(1).at(0).id(), before1[0]);
}

TEST(hot_update, a_deleted_writer_resets_the_readers_of_its_channel)
{
    config c;
    c.root->chans.discrete_outputs().item(0).item(0).enabled = true;
    add(c.sub(0), OP_RESULT, {ref(do1), num(1)});
    add(c.sub(1), OP_ADD, {ref(do1), num(1)}, "reader");
    add(c.sub(1), OP_ADD, {num(3), num(1)}, "other");
    c.write(true);
    const auto before1 = ids(c.sub(1));

    // Replaces the RESULT writing DO1.1 with an unrelated ADD. The old RESULT is then the one
    // history record with no match, which collect_changed_blocks returns.
    c.sub(0).clear_blocks();
    add(c.sub(0), OP_ADD, {num(9), num(9)}, "instead");
    const std::vector<history_record> gone = c.manager.collect_changed_blocks(c.prog());
    ASSERT_EQ(gone.size(), 1u);
    EXPECT_EQ(gone[0].block.algorithm.value(), static_cast<std::uint32_t>(OP_RESULT));
    c.hot_update();
    EXPECT_TRUE(c.has_change(change_record::result(do1.to_text())));
    EXPECT_NE(c.sub(1).at(0).id(), before1[0]);
    // The second reader uses only constants, so it keeps its identifier.
    EXPECT_EQ(c.sub(1).at(1).id(), before1[1]);
}

TEST(hot_update, a_cascade_slave_change_marks_its_master)
{
    config c;
    for (int i = 0; i < 2; ++i) {
        c.root->regs.push_back(regulator());
        c.root->regs.link_child(static_cast<std::size_t>(i));
        c.root->regs.at(static_cast<std::size_t>(i)).enabled = true;
        c.root->regs.at(static_cast<std::size_t>(i)).valve = regulator_valve_definition::open;
    }
    // Regulator 0 is the cascade one, and each regulator writes its own output channel.
    c.root->regs.at(0).casc = true;
    c.root->regs.at(0).output = cnumber(120, 0);
    c.root->regs.at(1).output = cnumber(120, 1);
    c.write(true);
    // Real mode is 0 until the end of the test.
    const real_mode_guard theory(0);
    // The edit is on regulator 1, yet the expected changes name regulator 0 and its output, and
    // neither regulator 1 nor its output.
    c.root->regs.at(1).chan = ai1;
    c.hot_update();
    EXPECT_TRUE(c.has_change(change_record::result(reg1.to_text())));
    EXPECT_TRUE(c.has_change(change_record::result(cnumber(120, 0).to_text())));
    EXPECT_FALSE(c.has_change(change_record::result(cnumber(cnumber::regulator_code, 1).to_text())));
    EXPECT_FALSE(c.has_change(change_record::result(cnumber(120, 1).to_text())));
}

TEST(hot_update, writers_reset_the_blocks_that_ask_what_they_changed)
{
    struct row {
        const char* what;
        std::uint32_t block_op;
        std::vector<block_arg> args;
        change_record change;
        bool reset;
    };
    change_record setpar5;
    setpar5.opcode = OP_REG_SETPAR;
    setpar5.number = 5;
    setpar5.ref_text = reg1.to_text();
    change_record setpar6 = setpar5;
    setpar6.number = 6;
    change_record tbl_write;
    tbl_write.opcode = OP_TBL_WRITE;
    tbl_write.ref_text = tbl1.to_text();
    const std::vector<row> rows = {
        {"mask 12 (L, H), limit H", OP_ASK_LIM, {num(12), ref(ai1)}, change_record::set_lim(limit_definition::H, ai1.to_text()), true},
        {"mask 12 (L, H), limit LT", OP_ASK_LIM, {num(12), ref(ai1)}, change_record::set_lim(limit_definition::LT, ai1.to_text()), false},
        {"mask 12, no limit", OP_ASK_LIM, {num(12), ref(ai1)}, change_record::set_lim(std::nullopt, ai1.to_text()), true},
        {"another channel", OP_ASK_LIM, {num(12), ref(cnumber(40, 1))}, change_record::set_lim(limit_definition::H, ai1.to_text()), false},
        {"parameter 5 of REG1", OP_REG_GETPAR, {ref(reg1), num(5)}, setpar5, true},
        {"parameter 6 asked, 5 set", OP_REG_GETPAR, {ref(reg1), num(6)}, setpar5, false},
        {"parameter 6 set", OP_REG_GETPAR, {ref(reg1), num(5)}, setpar6, false},
        {"table selection", OP_TBL_SEL, {ref(tbl1), num(1)}, tbl_write, true},
        {"a reader of the channel", OP_ADD, {ref(ai1), num(1)}, change_record::result(ai1.to_text()), true},
        {"a reader of something else", OP_ADD, {ref(do1), num(1)}, change_record::result(ai1.to_text()), false},
    };
    // Each row gets a fresh config with a single block at identifier 50. reset_by_change is called
    // directly with the row's change, and a reset shows as an identifier other than 50.
    for (const row& r : rows) {
        config c;
        block& b = c.sub(0).add_block(r.block_op);
        for (const block_arg& a : r.args)
            a.is_ref() ? b.add_ref_arg(a.ref()) : b.add_value_arg(a.number());
        b.set_id(50);
        c.manager.history.used_ids.set(47);
        c.manager.reset_by_change(c.sub(0), b, r.change);
        EXPECT_EQ(b.id() != 50, r.reset) << r.what;
    }
}

TEST(hot_update, matching_follows_position_operation_and_arguments)
{
    config c;
    add(c.sub(0), OP_ADD, {num(1), num(2)}, "first");
    add(c.sub(0), OP_ADD, {num(1), num(2)}, "twin");
    add(c.sub(0), OP_MUL, {blk(0), num(2)}, "reads_first");
    add(c.sub(0), OP_SUB, {num(4), num(4)}, "renamed");
    c.write(true);
    const auto before = ids(c.sub(0));

    // Renamed: same identifier. A third twin: fresh. The block read by reference changed:
    // its reader is fresh as well.
    c.sub(0).at(3).name = "new_name";
    add(c.sub(0), OP_ADD, {num(1), num(2)}, "third_twin");
    c.hot_update();
    const auto after = ids(c.sub(0));
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[1], before[1]);
    EXPECT_EQ(after[2], before[2]);
    EXPECT_EQ(after[3], before[3]);
    // after[4] is the third twin; it must not reuse any identifier from before.
    EXPECT_EQ(std::count(before.begin(), before.end(), after[4]), 0);

    // The first block changed: the first unmatched equal record is its old one, which its
    // twin now takes, and the third twin the twin's. Its reader by reference is fresh.
    c.write(false);
    const auto kept = ids(c.sub(0));
    // Changing the second argument of the first block from 2 to 7 makes it differ from its history
    // record.
    c.sub(0).at(0).args.at(1) = num(7);
    c.hot_update();
    EXPECT_EQ(std::count(kept.begin(), kept.end(), c.sub(0).at(0).id()), 0);
    EXPECT_EQ(c.sub(0).at(1).id(), kept[0]);
    EXPECT_EQ(std::count(kept.begin(), kept.end(), c.sub(0).at(2).id()), 0);
    EXPECT_EQ(c.sub(0).at(4).id(), kept[1]);
}

TEST(hot_update, a_subprogram_at_another_position_gets_fresh_identifiers)
{
    config c;
    add(c.sub(0), OP_ADD, {num(1), num(2)}, "a");
    c.write(true);
    const std::uint16_t before = c.sub(0).at(0).id();
    // After the insert the old subprogram sits at position 1, so every child is linked again. Its
    // block's identifier is expected to change although the block itself did not.
    c.prog().insert(0, subprogram());
    for (std::size_t i = 0; i < c.prog().size(); ++i)
        c.prog().link_child(i);
    add(c.prog().at(0), OP_SUB, {num(5), num(5)}, "b");
    c.hot_update();
    EXPECT_NE(c.prog().at(1).at(0).id(), before);
}

TEST(hot_update, a_changed_signal_resets_readers_recursively_and_each_block_once)
{
    config c;
    analog_input& in = c.root->chans.analog_inputs().item(0).item(0);
    in.enabled = true;
    add(c.sub(0), OP_ADD, {ref(ai1), num(1)}, "reads");
    add(c.sub(0), OP_MUL, {blk(0), num(2)}, "second");
    // Reads the block before it and also position 2, which is its own position. It must still be
    // reset only once.
    add(c.sub(0), OP_MUL, {blk(1), blk(2)}, "self");
    add(c.sub(0), OP_ADD, {num(5), num(5)}, "apart");
    add(c.sub(1), OP_ADD, {ref(ai1), num(1)}, "reads"); // the same statement elsewhere
    c.write(true);
    const auto before0 = ids(c.sub(0));
    const auto before1 = ids(c.sub(1));

    // Disabling AI1.1 changes its record. The reset then passes from the first block through its
    // readers, and also reaches the same statement in subprogram 1.
    in.enabled = false; // the record of AI1.1 changes even for a real write
    c.hot_update();
    const auto after0 = ids(c.sub(0));
    EXPECT_NE(after0[0], before0[0]);
    EXPECT_NE(after0[1], before0[1]);
    EXPECT_NE(after0[2], before0[2]);
    // "apart" reads no changed signal and keeps its identifier.
    EXPECT_EQ(after0[3], before0[3]);
    EXPECT_NE(c.sub(1).at(0).id(), before1[0]);
    std::set<std::uint16_t> seen(after0.begin(), after0.end());
    seen.insert(c.sub(1).at(0).id());
    // Five distinct identifiers: the four blocks of subprogram 0 plus the reader in subprogram 1,
    // so no fresh identifier is given twice.
    EXPECT_EQ(seen.size(), 5u);
}

TEST(hot_update, an_asked_limit_that_changed_renews_the_asking_block)
{
    struct row {
        float mask;
        std::uint32_t changed_limit;
        bool reset;
    };
    const row rows[] = {
        {8, limit_definition::H, true},   // H asked, H changed
        {8, limit_definition::L, false},  // H asked, L changed
        {3, limit_definition::LL, true},  // not one bit: compared for LL
        {3, limit_definition::H, false},
    };
    for (const row& r : rows) {
        config c;
        analog_input& in = c.root->chans.analog_inputs().item(0).item(0);
        in.enabled = true;
        add(c.sub(0), OP_ASK_LIM, {num(r.mask), ref(ai1)}, "ask");
        c.write(true);
        const std::uint16_t before = c.sub(0).at(0).id();
        // The limit edits are made in real mode 0.
        const real_mode_guard theory(0);
        in.limits[r.changed_limit].enabled = true;
        in.limits[r.changed_limit].value = 50.0f;
        c.manager.resets.clear();
        program::generate_blocks(*c.root, c.prog().generated());
        std::vector<std::string> none;
        // Only the first subprogram is updated, with an empty string list. Generated blocks are
        // rebuilt first, as in a full update.
        c.manager.update_subprogram(none, c.sub(0), *c.root, c.prog());
        EXPECT_EQ(c.sub(0).at(0).id() != before, r.reset) << r.mask << " " << r.changed_limit;
    }
}

TEST(hot_update, generated_blocks_take_the_identifiers_of_their_keys)
{
    config c;
    subprogram& g = c.prog().generated();
    // All four DELAY blocks share one key, while the history holds only three records under that
    // key.
    const std::string key = generated_block_key(3, OP_DELAY, 0);
    for (int i = 0; i < 4; ++i)
        add(g, OP_DELAY, {num(1), num(2)}, key);
    add(g, OP_NONE, {num(0)}, "-1"); // a separator: skipped
    add(g, OP_ADD, {num(1), num(2)}, generated_block_key(5, OP_ADD, 0));
    for (std::uint16_t id : {41, 42, 43}) {
        history_record r;
        r.id = id;
        r.name = key;
        c.manager.history.records.push_back(r);
    }
    // Marks 38, 39 and 40 as used. After the history records run out, the fresh identifiers handed
    // out are 3 and then 4.
    for (std::uint16_t id : {41, 42, 43})
        c.manager.history.used_ids.set(id - 3u);
    // Only the DELAY key counts as unchanged, so the ADD under key 5 cannot take a history record
    // even if one existed.
    const std::vector<std::uint32_t> unchanged = {boost::lexical_cast<std::uint32_t>(key)};
    c.manager.update_generated(g, unchanged);
    EXPECT_EQ(g.at(0).id(), 41);
    EXPECT_EQ(g.at(1).id(), 42);
    EXPECT_EQ(g.at(2).id(), 43);
    EXPECT_EQ(g.at(3).id(), 3); // no record left: fresh
    EXPECT_EQ(g.at(4).id(), 0);
    EXPECT_EQ(g.at(5).id(), 4); // key not unchanged: fresh
    // Records matched by a generated block are used up: all three are gone after the three DELAY
    // blocks take them.
    EXPECT_TRUE(c.manager.history.records.empty());

    // A negative key reads as its 32-bit value; a block without a numeric name ends it.
    EXPECT_EQ(boost::lexical_cast<std::uint32_t>(generated_block_key(-1, OP_ADD, 0)),
              generated_key(-1, OP_ADD, 0));
    // A block with no numeric name; update_generated parses each name with lexical_cast, so this
    // block makes the call throw.
    add(g, OP_ADD, {num(1)});
    EXPECT_THROW(c.manager.update_generated(g, unchanged), boost::bad_lexical_cast);
}

TEST(hot_update, progress_changes_nothing_but_reports)
{
    // Builds the same configuration each time, disables AI1.1 after the write, and collects the
    // identifiers of subprogram 0 and then of every generated block.
    auto run = [](process_hook* hook, std::vector<std::uint16_t>& out) {
        config c;
        c.root->chans.analog_inputs().item(0).item(0).enabled = true;
        add(c.sub(0), OP_ADD, {ref(ai1), num(2)}, "a");
        add(c.sub(0), OP_MUL, {blk(0), num(3)}, "b");
        c.write(true);
        c.root->chans.analog_inputs().item(0).item(0).enabled = false;
        // The guard installs the hook only for the rest of the lambda.
        const block_history_hook_guard progress(hook);
        c.hot_update();
        out = ids(c.sub(0));
        for (const block& b : c.prog().generated())
            out.push_back(b.id());
    };
    std::vector<std::uint16_t> quiet, reported;
    run(nullptr, quiet);
    test::recording_hook hook;
    run(&hook, reported);
    // The hook must not change any identifier; it only receives the phase messages checked below.
    EXPECT_EQ(quiet, reported);
    EXPECT_FALSE(hook.matching("phase Get changed").empty());
    EXPECT_FALSE(hook.matching("phase Update subprogram2").empty());
    EXPECT_FALSE(hook.matching("phase Find and reset").empty());
    // Once the guard is gone, no hook remains installed.
    EXPECT_EQ(block_history_hook(), nullptr);
}
