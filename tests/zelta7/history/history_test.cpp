// The block-identifier history in the project file, the block store and the hot-load check.
#include "zelta7/history/block_store.h"

#include "common/s11n.h"
#include "common/s11n_xml.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/history/block_id_manager.h"
#include "zelta7/program/block_type.h"
#include "zelta7/zelta7.h"

#include "support/through_xml.h"
#include "support/zsim_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using test::xml_text;

// A root with two subprograms written once (cold): the store holds their history.
std::unique_ptr<zelta7> written_root()
{
    auto root = std::make_unique<zelta7>();
    root->chans.discrete_outputs().item(0).item(0).enabled = true;
    root->chans.discrete_outputs().item(0).item(0).use_phys = true;
    for (int i = 0; i < 2; ++i) {
        root->prog.push_back(subprogram());
        root->prog.link_child(root->prog.size() - 1);
    }
    root->prog.at(0).set_text("a = add(1;2)\nb = mul(a;3)", true, true);
    root->prog.at(1).set_text("c = sub(5;1)", true, true);
    block_id_manager& m = program_write_store();
    program::generate_blocks(*root, root->prog.generated());
    m.history = block_store::instance();
    m.cold_update(root->prog);
    m.feed(root->prog);
    block_store::replace(m.history);
    return root;
}

using test::text_difference;

class history : public ::testing::Test {
protected:
    void SetUp() override { block_store::reset(); }
    void TearDown() override { block_store::reset(); }
};

} // namespace

TEST_F(history, records_keep_their_fields_through_the_file)
{
    history_record r;
    r.id = 77;
    r.name = "b";
    r.str = "MUL(block1;3)";
    r.done = true;
    r.sidx = -1;
    s11n::storage node;
    r.save(node);
    EXPECT_EQ(node.get_child("sidx").value(), "4294967295");
    history_record back;
    back.load(test::through_xml(node));
    EXPECT_EQ(back.id, 77);
    EXPECT_EQ(back.name, "b");
    EXPECT_EQ(back.str, "MUL(block1;3)");
    EXPECT_TRUE(back.done);
    EXPECT_EQ(back.sidx, -1);

    s11n::storage only_name;
    only_name.put("name", std::string("x"));
    history_record partial;
    partial.load(only_name);
    EXPECT_EQ(partial.name, "x");
    EXPECT_EQ(partial.str, "");
    EXPECT_FALSE(partial.done);
    EXPECT_EQ(partial.sidx, -1);
    EXPECT_EQ(partial.id, 0);
}

TEST_F(history, save_load_save_gives_the_same_bytes)
{
    auto root = written_root();
    history_data& store = block_store::instance();
    ASSERT_FALSE(store.records.empty());
    s11n::storage first;
    first.name() = "history";
    store.save(first);
    EXPECT_EQ(first.get_child("gen_map").size(), block_store_record::map_size);

    history_data loaded;
    loaded.program_ref = &root->prog;
    EXPECT_TRUE(loaded.load(test::through_xml(first)));
    s11n::storage second;
    second.name() = "history";
    loaded.save(second);
    EXPECT_EQ(text_difference(xml_text(second), xml_text(first)), "");
    // Entries read from a file compare with an untouched entry's text and take its record;
    // loaded from the tree as built (no entry in the file's form) every entry loads field by
    // field: both give the same history.
    history_data field_by_field;
    field_by_field.program_ref = &root->prog;
    EXPECT_TRUE(field_by_field.load(first));
    s11n::storage third;
    third.name() = "history";
    field_by_field.save(third);
    EXPECT_EQ(text_difference(xml_text(third), xml_text(second)), "");
    // The history's own program came back with its blocks, and the records with theirs.
    ASSERT_EQ(loaded.program.size(), 2u);
    EXPECT_EQ(loaded.program.at(0).size(), 2u);
    ASSERT_EQ(loaded.records.size(), store.records.size());
    for (std::size_t i = 0; i < loaded.records.size(); ++i)
        if (loaded.records[i].sidx >= 0) {
            EXPECT_EQ(loaded.records[i].block.algorithm.value(), store.records[i].block.algorithm.value()) << i;
        }
}

TEST_F(history, records_get_blocks_from_the_program_k_th_to_k_th)
{
    auto root = std::make_unique<zelta7>();
    root->prog.push_back(subprogram());
    root->prog.link_child(0);
    root->prog.at(0).set_text("a = add(1;2)\nb = mul(a;3)\n", true, true);
    s11n::storage node;
    for (int k = 0; k < 3; ++k) {
        history_record r;
        r.sidx = 0;
        r.save(node.add_child("block"));
    }
    history_record generated;
    generated.sidx = -1;
    generated.save(node.add_child("block"));

    history_data h;
    h.program_ref = &root->prog;
    EXPECT_FALSE(h.load(node)); // no own "program": the configuration's serves
    ASSERT_EQ(h.records.size(), 4u);
    EXPECT_EQ(h.records[0].block.algorithm.value(), static_cast<std::uint32_t>(OP_ADD));
    EXPECT_EQ(h.records[1].block.algorithm.value(), static_cast<std::uint32_t>(OP_MUL));
    EXPECT_EQ(h.records[2].block.algorithm.value(), block().algorithm.value());
    EXPECT_EQ(h.records[2].block.args.size(), 0u);
    EXPECT_EQ(h.records[3].block.args.size(), 0u);
    // No "gen_map": 2378 default records.
    EXPECT_EQ(h.gen_map.size(), block_store_record::map_size);
}

TEST_F(history, a_short_map_fills_only_its_first_records)
{
    s11n::storage node;
    s11n::storage& map = node.add_child("gen_map");
    block_store_record enabled;
    enabled.enabled = true;
    for (int i = 0; i < 2; ++i)
        enabled.save(map.add_child("flag"));
    map.add_child("other");
    history_data h;
    h.gen_map[5].enabled = true;
    h.load(node);
    EXPECT_TRUE(h.gen_map[0].enabled);
    EXPECT_TRUE(h.gen_map[1].enabled);
    EXPECT_FALSE(h.gen_map[2].enabled);
    EXPECT_TRUE(h.gen_map[5].enabled);
}

// Entries of a map repeat one another; each loads as it would alone, whether it repeats the
// one before it, one a few entries back, or one too far back to be remembered.
TEST_F(history, alike_entries_load_as_each_alone)
{
    std::vector<block_store_record> kinds(12);
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        kinds[k].enabled = k % 2 == 0;
        kinds[k].modif = static_cast<std::uint32_t>(k);
        kinds[k].del_on = 0.5f * static_cast<float>(k);
    }
    const std::vector<std::size_t> order = {0, 0, 1, 0, 2, 3, 1, 4, 5, 6, 7, 8, 9, 10, 11, 0, 1, 11, 3, 3};
    s11n::storage node;
    s11n::storage& map = node.add_child("gen_map");
    for (std::size_t k : order)
        kinds[k].save(map.add_child("flag"));
    const s11n::storage file = test::through_xml(node);

    const s11n::storage& built = node;
    for (const s11n::storage* form : {&file, &built}) {
        history_data h;
        h.load(*form);
        std::size_t i = 0;
        for (const s11n::storage& flag : form->get_child("gen_map")) {
            block_store_record alone;
            alone.load(s11n::storage(flag));
            s11n::storage expected, got;
            alone.save(expected);
            h.gen_map[i].save(got);
            EXPECT_EQ(text_difference(xml_text(got), xml_text(expected)), "") << "entry " << i;
            EXPECT_EQ(h.gen_map[i].modif, order[i]) << "entry " << i;
            ++i;
        }
        EXPECT_EQ(i, order.size());
    }
}

// The map is saved in a compact form; its text is what each record saved alone gives, and a
// history loads from the saved tree as from the file. The records repeat one another near and
// far (more kinds than a save remembers), and one whose table caption holds a line break
// (written as an element with text) stands first, in the middle or nowhere.
TEST_F(history, the_map_saves_as_each_record_alone)
{
    std::vector<block_store_record> kinds(24);
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        kinds[k].enabled = k % 2 == 0;
        kinds[k].modif = static_cast<std::uint32_t>(k);
        kinds[k].limits[k % 6].enabled = true;
    }
    block_store_record texted;
    texted.modif = 99;
    texted.table.edit().caption = "two\nlines";
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < 60; ++i)
        order.push_back(i % 3 == 0 ? 0 : (i * 7) % kinds.size());
    for (const std::size_t texted_at : {std::size_t(0), std::size_t(31), std::size_t(10000)}) {
        history_data h;
        for (std::size_t i = 0; i < order.size(); ++i)
            h.gen_map[i] = i == texted_at ? texted : kinds[order[i]];
        s11n::storage saved;
        saved.name() = "history";
        h.save(saved);

        s11n::storage expected;
        s11n::storage& map = expected.add_child("gen_map");
        for (block_store_record& r : h.gen_map)
            r.save(map.add_child("flag"));
        EXPECT_EQ(text_difference(xml_text(saved.get_child("gen_map")), xml_text(map)), "") << texted_at;

        history_data back;
        back.load(saved);
        for (std::size_t i = 0; i < order.size(); ++i) {
            s11n::storage want, got;
            h.gen_map[i].save(want);
            back.gen_map[i].save(got);
            ASSERT_EQ(text_difference(xml_text(got), xml_text(want)), "") << texted_at << " entry " << i;
        }
    }
}

TEST_F(history, the_store_gets_and_sets_records_within_its_map)
{
    block_store_record r;
    r.enabled = true;
    block_store::set_record(cnumber(80, 3), r);
    EXPECT_TRUE(block_store::get_record(cnumber(80, 3)).enabled);
    block_store::set_record(cnumber(), r);
    block_store::set_record(cnumber(cnumber::block_code, 8), r);
    EXPECT_FALSE(block_store::get_record(cnumber()).enabled);
    EXPECT_FALSE(block_store::get_record(cnumber(cnumber::block_code, 8)).enabled);
    auto copy = block_store::snapshot();
    block_store::reset();
    EXPECT_FALSE(block_store::get_record(cnumber(80, 3)).enabled);
    block_store::restore(std::move(copy));
    EXPECT_TRUE(block_store::get_record(cnumber(80, 3)).enabled);
}

TEST_F(history, the_root_saves_the_history_last_and_loads_it_aside)
{
    auto root = written_root();
    s11n::storage file;
    root->save(file);
    std::string last;
    for (const s11n::storage& c : file)
        last = c.name();
    EXPECT_EQ(last, "history");
    const std::size_t records = block_store::instance().records.size();
    const s11n::storage through = test::through_xml(file);

    // A file that fails leaves the store as it was.
    s11n::storage broken = through;
    broken.get_child("regulators").add_child("regulator").put("type", "pidd");
    block_store::reset();
    block_store::instance().gen_map[7].enabled = true;
    zelta7 other;
    EXPECT_THROW(other.load(broken), unit::load_error);
    EXPECT_TRUE(block_store::instance().gen_map[7].enabled);
    EXPECT_TRUE(block_store::instance().records.empty());

    // A good file puts its history into the store, naming the program of the loaded root.
    zelta7 loaded;
    loaded.load(through);
    EXPECT_EQ(block_store::instance().records.size(), records);
    EXPECT_FALSE(block_store::instance().gen_map[7].enabled);
    EXPECT_EQ(block_store::instance().program_ref, &loaded.prog);

    // Older files keep the history inside "program".
    s11n::storage older = through;
    s11n::storage moved = older.get_child("history");
    older.remove_child("history");
    older.get_child("program").add_child("history") = moved;
    block_store::reset();
    zelta7 old_root;
    old_root.load(older);
    EXPECT_EQ(block_store::instance().records.size(), records);
}

TEST_F(history, a_project_edited_after_its_write_hot_updates_against_what_was_written)
{
    auto root = written_root();
    const std::uint16_t kept = root->prog.at(1).at(0).id();
    const std::uint16_t changed = root->prog.at(0).at(0).id();
    s11n::storage file;
    root->prog.at(0).set_text("a = add(1;7)\nb = mul(a;3)\n", true, true); // edited after the write
    root->save(file);

    block_store::reset();
    zelta7 reopened;
    reopened.load(test::through_xml(file));
    reopened.set_cold_restart(false);
    for (subprogram& s : reopened.prog)
        s.rebuild_blocks();
    block_id_manager& m = program_write_store();
    program::generate_blocks(reopened, reopened.prog.generated());
    m.resets.clear();
    m.history = block_store::instance();
    m.update_changed(reopened.prog);
    EXPECT_EQ(reopened.prog.at(1).at(0).id(), kept);
    EXPECT_NE(reopened.prog.at(0).at(0).id(), changed);
    EXPECT_NE(reopened.prog.at(0).at(1).id(), root->prog.at(0).at(1).id());
}

TEST_F(history, the_hot_load_check_lists_physical_outputs_and_leaves_the_store)
{
    auto root = written_root();
    root->set_cold_restart(false);
    const history_data device = block_store::instance();
    std::vector<channel*> result;

    // Nothing changed: nothing to touch.
    hot_verify_config(result, *root, device);
    EXPECT_TRUE(result.empty());

    // A new RESULT writing a physical output touches it, once.
    root->prog.at(1).set_text("c = sub(5;1)\nresult(DO1.1;c)\n", true, true);
    s11n::storage before;
    block_store::instance().save(before);
    hot_verify_config(result, *root, device);
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result[0], root->chans.find_channel(cnumber(80, 0)));
    s11n::storage after;
    block_store::instance().save(after);
    EXPECT_EQ(text_difference(xml_text(after), xml_text(before)), "");
    EXPECT_EQ(real_mode(), 1);

    // An interrupted check leaves the store and the mode as they were.
    test::recording_hook hook;
    hook.interrupt_at_stage = 5;
    {
        const block_history_hook_guard progress(&hook);
        EXPECT_THROW(hot_verify_config(result, *root, device), unit::interrupt_exception);
    }
    s11n::storage interrupted;
    block_store::instance().save(interrupted);
    EXPECT_EQ(text_difference(xml_text(interrupted), xml_text(before)), "");
    EXPECT_EQ(real_mode(), 1);
}

