/*
 * Tests the subprogram as it sits inside a program. The areas covered are how block identifiers
 * are written as a hex list and handed back to blocks, which saved files rebuild their blocks
 * while loading, how the text is trimmed and kept when a parse fails, the order of the saved keys
 * and what survives a round trip, comparison messages and the object they are filed under, and an
 * identity that copies never share. The fixture keeps each subprogram inside prog, so parent links
 * hold, and the results of through_xml are read back by the element name passed to it.
 */
#include "common/validator.h"
#include "program_test_util.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/program/program.h"
#include "zelta7/program/subprogram.h"

#include "support/validator_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using test::texts_of;

namespace {

using program_test::file_build;
using program_test::through_xml;

// Returns the identifier of each block in iteration order; a subprogram whose blocks were not
// built yet gives an empty vector.
std::vector<std::uint16_t> ids_of(const subprogram& s)
{
    std::vector<std::uint16_t> ids;
    for (const block& b : s)
        ids.push_back(b.id());
    return ids;
}

// A subprogram inside a program, as the project holds it.
struct fixture : ::testing::Test {
    program prog;
    subprogram& add(const std::string& caption, const std::string& text)
    {
        subprogram s;
        s.set_caption(caption);
        s.set_text(text, true, true);
        prog.push_back(s);
        return prog.at(prog.size() - 1);
    }
    // Loads a fresh subprogram of prog from node.
    subprogram& load(const s11n::storage& node)
    {
        // The empty subprogram is appended first so that load runs on an element already inside
        // prog; each call adds one more element.
        prog.push_back(subprogram());
        subprogram& s = prog.at(prog.size() - 1);
        s.load(node);
        return s;
    }
};

// The project file keeps texts without their surrounding white space.
const char* const three_blocks = "a = add(1; 2)\nb = mul(3)\nc = not(1)";

// Each identifier is written in lowercase hex followed by a space, so 300 becomes "12c " and 26
// becomes "1a ".
TEST(block_ids, text_form)
{
    EXPECT_EQ(block_ids_text({5, 0, 300}), "5 0 12c ");
    EXPECT_EQ(block_ids_text({1, 2, 26}), "1 2 1a ");
    EXPECT_EQ(block_ids_text({}), "");
    EXPECT_EQ(parse_block_ids("5 0 12c "), (std::vector<std::uint16_t> {5, 0, 300}));
    // Parsing stops at the first token that is not hex, so the 5 after "zz" is lost.
    EXPECT_EQ(parse_block_ids("1a 0 zz 5"), (std::vector<std::uint16_t> {26, 0}));
    // ffff is 65535 and fits in 16 bits, but 10000 hex is 65536, so parsing ends there and the
    // trailing 1 is dropped.
    EXPECT_EQ(parse_block_ids("ffff 10000 1"), (std::vector<std::uint16_t> {0xFFFF}));
    EXPECT_EQ(parse_block_ids("  \n"), std::vector<std::uint16_t> {});
}

TEST_F(fixture, saved_keys_in_order)
{
    subprogram& s = add("Main", three_blocks);
    s.at(0).set_id(5);
    s.at(2).set_id(300);
    s.wraps.push_back(subprogram_wrap {"ifstart", "endif", true});
    s.poses.resize(1);
    s.comments.resize(1);
    s11n::storage node;
    s.save(node);
    std::vector<std::string> names;
    // Keys starting with sch_ are skipped, so the expected list below covers only the other keys,
    // in the order save writes them.
    for (const s11n::storage& c : node)
        if (c.name().compare(0, 4, "sch_") != 0)
            names.push_back(c.name());
    const std::vector<std::string> expected = {
        "valid", "called", "dyn", "type", "view", "is_lock", "wraps", "caption", "description",
        "str", "bg_color", "has_grid", "grid_step", "off_x", "off_y", "is_magn", "grid_scale",
        "has_order", "show_dbg_values", "trace_0_color", "trace_1_color", "poses_cnt", "poses",
        "comments", "ids"};
    EXPECT_EQ(names, expected);
    // Block 1 was never given an identifier, so its 0 is written as "0" between 5 and 12c.
    EXPECT_EQ(node.get_child("ids").value(), "5 0 12c ");
    EXPECT_EQ(node.get_child("type").value(), "usual");
    EXPECT_EQ(node.get_child("view").value(), "text");
    EXPECT_EQ(node.get_child("str").value(), three_blocks);
    EXPECT_EQ(node.get_child("poses_cnt").value(), "1");
}

TEST_F(fixture, identifiers_go_to_blocks_rebuilt_on_load)
{
    subprogram& s = add("Main", three_blocks);
    s.at(0).set_id(5);
    s.at(1).set_id(9);
    s.at(2).set_id(300);
    s11n::storage node;
    s.save(node);
    node.get_child("ids").set_value("5 0 12c ");

    // A file of an old build rebuilds the blocks while loading; a 0 leaves the identifier.
    file_build old(8834);
    const subprogram& back = load(node);
    EXPECT_EQ(ids_of(back), (std::vector<std::uint16_t> {5, 0, 300}));

    // "zz" ends the parse after 7, so the second and third blocks stay at 0.
    node.get_child("ids").set_value("7 zz 8");
    EXPECT_EQ(ids_of(load(node)), (std::vector<std::uint16_t> {7, 0, 0}));
    // Five identifiers for three blocks: the first three are used and the rest are ignored.
    node.get_child("ids").set_value("1 2 3 4 5");
    EXPECT_EQ(ids_of(load(node)), (std::vector<std::uint16_t> {1, 2, 3}));
}

TEST_F(fixture, identifiers_wait_for_the_rebuild_and_survive_reopening)
{
    subprogram& s = add("Main", three_blocks);
    s.at(0).set_id(5);
    s.at(1).set_id(6);
    s.at(2).set_id(300);
    const s11n::storage file = through_xml(s, "subprogram");

    // Without file_build, the load keeps the text but builds no blocks; the identifiers wait in
    // pending_ids.
    subprogram& loaded = load(file.get_child("subprogram"));
    EXPECT_EQ(loaded.size(), 0u);
    EXPECT_EQ(loaded.get_text(), three_blocks);
    EXPECT_EQ(loaded.pending_ids(), (std::vector<std::uint16_t> {5, 6, 300}));

    // Saved again before any rebuild, the identifiers are still there.
    const s11n::storage again = through_xml(loaded, "subprogram");
    // A save before any rebuild writes the pending identifiers, so reopening does not lose them.
    EXPECT_EQ(again.get_child("subprogram").get_child("ids").value(), "5 6 12c ");

    subprogram& reopened = load(again.get_child("subprogram"));
    // The rebuild parses the kept text, gives the pending identifiers to the new blocks in order,
    // and then empties the pending list.
    reopened.rebuild_blocks();
    EXPECT_EQ(reopened.size(), 3u);
    EXPECT_EQ(ids_of(reopened), (std::vector<std::uint16_t> {5, 6, 300}));
    EXPECT_TRUE(reopened.pending_ids().empty());

    // A text that fails to parse keeps the old text, and its identifiers with it.
    subprogram& refused = load(again.get_child("subprogram"));
    // The rejected text changes nothing: the old text and its pending identifiers stay for the
    // next rebuild.
    EXPECT_THROW(refused.set_text("not a statement\n", true, true), program::syntax_error);
    EXPECT_EQ(refused.pending_ids(), (std::vector<std::uint16_t> {5, 6, 300}));
    refused.rebuild_blocks();
    EXPECT_EQ(ids_of(refused), (std::vector<std::uint16_t> {5, 6, 300}));

    // A new text is no longer the one the identifiers belong to.
    subprogram& edited = load(again.get_child("subprogram"));
    // A successful set_text drops the pending identifiers, so the one new block gets 0.
    edited.set_text("x = add(1)\n", true, true);
    EXPECT_EQ(ids_of(edited), (std::vector<std::uint16_t> {0}));
}

TEST_F(fixture, which_files_rebuild_on_load)
{
    subprogram& s = add("Main", three_blocks);
    s11n::storage node;
    s.save(node);
    {
        file_build old(8834);
        // Build 8834 rebuilds on load and 8835 does not.
        EXPECT_EQ(load(node).size(), 3u);
    }
    {
        file_build current(8835);
        EXPECT_EQ(load(node).size(), 0u);
        // A group subprogram is rebuilt on load even from a current-build file.
        node.get_child("type").set_value("group");
        EXPECT_EQ(load(node).size(), 3u);
    }
}

TEST_F(fixture, diagram_rebuilds_from_record_bodies)
{
    subprogram& s = add("Scheme", "");
    s.view = subprogram_view(SUBPROGRAM_SCHEMA);
    s.poses.resize(2);
    s.poses[0].body = "a = add(1)";
    s.poses[1].body = "b = not(1)";
    // In the schema view the blocks come from the bodies of poses, in order, and not from the
    // text, which stays empty.
    s.rebuild_blocks();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s.at(1).name, "b");
    EXPECT_EQ(s.get_text(), "");
}

TEST_F(fixture, failed_parse_keeps_text_and_blocks)
{
    subprogram& s = add("Main", three_blocks);
    s.at(1).set_id(44);
    // The failing set_text throws and leaves the text, the blocks, their identifiers and their
    // parent links as they were.
    EXPECT_THROW(s.set_text("a = add(1)\nthis is not a statement\n", true, true), program::syntax_error);
    EXPECT_EQ(s.get_text(), three_blocks);
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s.at(1).id(), 44u);
    EXPECT_EQ(s.at(1).parent(), &s);
    try {
        // The error names the subprogram by its caption and reports offset 1 for this text.
        s.set_text("\nbroken(\n", true, false);
        FAIL();
    } catch (const program::syntax_error& e) {
        EXPECT_EQ(e.source_name, "Main");
        EXPECT_EQ(e.offset, 1);
    }
    // With the parse turned off the text is only stored, so the three blocks stay although the
    // text is not a statement.
    s.set_text("only stored", false, true);
    EXPECT_EQ(s.get_text(), "only stored");
    EXPECT_EQ(s.size(), 3u);
}

TEST_F(fixture, diagram_records_and_comments_on_load)
{
    subprogram& s = add("Main", "");
    s11n::storage node;
    s.save(node);
    node.remove_child("poses_cnt");
    // poses_cnt is replaced so each load below can set how many of the two pose children are read.
    node.put("poses_cnt", std::string("0"), true);
    node.add_child("poses").put("name", std::string("p0"), true);
    node.add_child("poses").put("name", std::string("p1"), true);
    // One comment more than the 5000 kept, to show the limit.
    for (int i = 0; i < 5001; ++i)
        node.add_child("comments").put("name", std::string("note"), true);

    const subprogram& none = load(node);
    EXPECT_TRUE(none.poses.empty());
    ASSERT_EQ(none.comments.size(), 5000u);
    // Loaded comments are renamed Comment plus their index, whatever name was saved.
    EXPECT_EQ(none.comments[0].name, "Comment0");
    EXPECT_EQ(none.comments[2].name, "Comment2");
    EXPECT_EQ(none.comments[4999].name, "Comment4999");

    const std::vector<std::pair<std::string, std::size_t>> counts = {
        {"1", 1}, {"2", 2}, {"3", 2}, {"4000000000", 2}};
    for (const auto& c : counts) {
        node.get_child("poses_cnt").set_value(c.first);
        const subprogram& loaded = load(node);
        ASSERT_EQ(loaded.poses.size(), c.second) << c.first;
        EXPECT_EQ(loaded.poses[0].name, "p0");
    }
}

// A many-line text goes to the project file as element text, which comes back without the
// white space around it: the subprogram keeps its text in that form from the start, so what
// it holds is what opening the file gives, one line or many.
TEST_F(fixture, the_text_is_kept_as_the_file_gives_it_back)
{
    const struct {
        const char* given;
        const char* kept;
    } cases[] = {
        { "a = add(1)\n\n", "a = add(1)" },
        { "\n\n  a = add(1)\nb = not(a)\t\r\n", "a = add(1)\nb = not(a)" },
        { "a = add(1)   ", "a = add(1)" },
        { " \n\t", "" },
        { "a = add(1)\n\n\nb = not(a)", "a = add(1)\n\n\nb = not(a)" },
    };
    for (const auto& c : cases) {
        // Both with and without a parse, the stored text is trimmed in the same way.
        for (const bool reparse : { false, true }) {
            subprogram& s = add("Main", "");
            s.set_text(c.given, reparse, true);
            EXPECT_EQ(s.get_text(), c.kept) << c.given;
            const s11n::storage file = through_xml(s, "subprogram");
            // Opening the saved file gives the same trimmed text back.
            EXPECT_EQ(load(file.get_child("subprogram")).get_text(), c.kept) << c.given;
        }
    }
}

TEST_F(fixture, round_trip_keeps_texts_and_view_data)
{
    subprogram& s = add("Pump control", three_blocks);
    s.description = "keeps the level";
    s.called = true;
    s.dyn = true;
    s.is_lock = true;
    s.view = subprogram_view(SUBPROGRAM_SCHEMA);
    s.scheme_settings.grid_step = 10;
    s.view_settings.off_y = 17;
    s.poses.resize(2);
    s.poses[0].name = "a";
    s.poses[0].body = "a = add(1; 2)";
    s.poses[0].x = 10.25f;
    s.poses[1].name = "b";
    s.poses[1].routes.resize(1);
    s.poses[1].routes[0].points = {{1, 2}};
    s.comments.resize(1);
    s.comments[0].comment_block = true;
    s.comments[0].comment = "hello";
    s.wraps = {{"ifstart", "endif", true}, {"", "", false}};

    const s11n::storage file = through_xml(s, "subprogram");
    subprogram& back = load(file.get_child("subprogram"));
    EXPECT_EQ(back.caption(), "Pump control");
    EXPECT_EQ(back.description, s.description);
    EXPECT_EQ(back.get_text(), three_blocks);
    EXPECT_TRUE(back.called);
    EXPECT_TRUE(back.dyn);
    EXPECT_TRUE(back.is_lock);
    EXPECT_EQ(back.view.value(), SUBPROGRAM_SCHEMA);
    EXPECT_EQ(back.scheme_settings, s.scheme_settings);
    EXPECT_EQ(back.view_settings, s.view_settings);
    EXPECT_EQ(back.poses, s.poses);
    ASSERT_EQ(back.comments.size(), 1u);
    // The comment's saved name is not kept; the load names it by its index.
    EXPECT_EQ(back.comments[0].name, "Comment0");
    EXPECT_EQ(back.comments[0].comment, "hello");
    EXPECT_EQ(back.comments[0].algorithm.value(), 112u);
    EXPECT_EQ(back.wraps, s.wraps);
}

TEST_F(fixture, bad_input_leaves_the_subprogram_as_it_was)
{
    subprogram& s = add("Main", three_blocks);
    s.description = "before";
    const subprogram before(s);

    const std::vector<std::pair<std::string, std::string>> faults = {
        {"type", "bogus"}, {"view", "diagram"}, {"called", "yes"}, {"poses_cnt", "-x"},
        {"sch_bg_color", "zz"}};
    for (const auto& f : faults) {
        SCOPED_TRACE(f.first);
        s11n::storage node;
        before.save(node);
        // The description is changed so that a partial load would break the equality checked
        // below.
        node.put("description", std::string("after"), true);
        node.remove_child(f.first);
        node.put(f.first, f.second, true);
        EXPECT_THROW(s.load(node), unit::load_error);
        // The load is all or nothing: a bad key anywhere leaves every field, the description
        // included, as it was.
        EXPECT_EQ(s, before);
        EXPECT_EQ(s.parent(), &prog);
    }
    s11n::storage node;
    before.save(node);
    node.remove_child("type");
    node.put("type", std::string("bogus"), true);
    try {
        s.load(node);
        FAIL();
    } catch (const unit::load_error& e) {
        // The message is the caption, then "load error.", then the definition that failed and
        // out_of_range.
        EXPECT_STREQ(e.what(), "Main: load error. struct subprogram_type_definition: out_of_range");
    }
}

TEST(subprogram, add_block_names_generated_blocks)
{
    subprogram generated(true);
    generated.add_block(OP_ADD, "DO1.1");
    generated.add_block(OP_ADD, "DO1.1");
    block& third = generated.add_block(OP_RESULT, "AO2.3");
    // A generated subprogram names its blocks block1, block2, and so on by the count of blocks
    // added, and keeps the given object text.
    EXPECT_EQ(third.aux_text(), "block3");
    EXPECT_EQ(third.object_text(), "AO2.3");
    EXPECT_EQ(third.name, "");
    EXPECT_EQ(third.id(), 0u);
    EXPECT_EQ(third.parent(), &generated);
    EXPECT_EQ(generated.display_name(), "Generated subprogram");

    subprogram ordinary;
    block& b = ordinary.add_block(OP_ADD, "DO1.1");
    // An ordinary subprogram sets neither text on add_block.
    EXPECT_EQ(b.aux_text(), "");
    EXPECT_EQ(b.object_text(), "");
}

TEST_F(fixture, display_names_and_lookups)
{
    subprogram loose;
    loose.set_caption("Loose");
    // A subprogram outside a program has an empty display name even with a caption.
    EXPECT_EQ(loose.display_name(), "");
    subprogram& s = add("Main", "First = add(1)\nb = mul(2)\nadd(3)\n");
    EXPECT_EQ(s.display_name(), "Main");
    // Lookup ignores case, and an unnamed block is found as Line plus its line number, counted
    // from 1.
    EXPECT_EQ(s.find_block("FIRST"), &s.at(0));
    EXPECT_EQ(s.find_block("Line3"), &s.at(2));
    EXPECT_EQ(s.find_block("c"), nullptr);

    s.at(0).add_ref_arg(cnumber(2, 11));
    s.at(0).add_ref_arg(cnumber(2, 11));
    s.at(1).add_ref_arg(cnumber(160, 4));
    s.at(1).add_ref_arg(cnumber(0, cnumber::none));
    s.at(1).add_ref_arg(cnumber(164, 0));
    s.at(2).add_ref_arg(cnumber(161, 0));
    s.at(2).add_ref_arg(cnumber::from_subprogram("x"));
    // The result is a set, so the pair (2, 11) added twice appears once.
    EXPECT_EQ(s.used_references(), (std::set<std::string> {"DI3.12", "REG5", "TBL1"}));
}

TEST_F(fixture, comparison)
{
    subprogram& a = add("One", "");
    subprogram& b = add("Two", "");
    validator store;
    // With no blocks on either side, the different captions are not reported.
    EXPECT_TRUE(a.compare(&store, b, nullptr));
    EXPECT_TRUE(store.empty());

    a.set_text("x = add(1)\n", true, true);
    b.set_text("x = add(1)\n", true, true);
    EXPECT_FALSE(a.compare(&store, b, nullptr));
    // Once both have blocks the caption is compared, and here it is the only difference.
    EXPECT_EQ(texts_of(store), std::vector<std::string> {"Caption"});

    store.clear();
    b.set_caption("One");
    b.called = true;
    EXPECT_FALSE(a.compare(&store, b, nullptr));
    EXPECT_EQ(texts_of(store), std::vector<std::string> {"Called"});

    store.clear();
    a.called = true;
    b.dyn = true;
    b.set_text("x = add(2)\ny = add(1)\n", true, true);
    EXPECT_FALSE(a.compare(&store, b, nullptr));
    // Several differences are reported together, not just the first one.
    EXPECT_EQ(texts_of(store), (std::vector<std::string> {"Dynamic", "Size"}));

    store.clear();
    b.dyn = false;
    b.set_text("x = add(2)\n", true, true);
    EXPECT_FALSE(a.compare(&store, b, nullptr));
    // An argument difference is prefixed with the block name and argument number and is filed
    // under a.
    EXPECT_EQ(texts_of(store), std::vector<std::string> {"x: Arg 1: Value"});
    EXPECT_EQ(store.messages[0].object, &a);

    store.clear();
    a.type = subprogram_type(SUBPROGRAM_GROUP);
    // A group subprogram does not compare argument values, only the number of blocks.
    EXPECT_TRUE(a.compare(&store, b, nullptr));
    b.set_text("x = add(2)\ny = add(3)\n", true, true);
    EXPECT_FALSE(a.compare(&store, b, nullptr));
    EXPECT_EQ(texts_of(store), std::vector<std::string> {"Size"});

    // Diagrams compare their record bodies and report nothing.
    store.clear();
    a.type = subprogram_type(SUBPROGRAM_USUAL);
    a.view = subprogram_view(SUBPROGRAM_SCHEMA);
    b.set_text("x = add(1)\n", true, true);
    a.poses.resize(1);
    b.poses.resize(1);
    a.poses[0].body = "x = add(1)";
    b.poses[0].body = "x = add(1)";
    // In the schema view only the pose bodies are compared, with no messages, even when store is
    // null.
    EXPECT_TRUE(a.compare(&store, b, nullptr));
    b.poses[0].body = "x = add(2)";
    EXPECT_FALSE(a.compare(&store, b, nullptr));
    EXPECT_TRUE(store.empty());
    EXPECT_FALSE(a.compare(nullptr, b, nullptr));
}

// A subprogram compared for an analog output is that output's formula: the messages go
// about the output, and a size difference is the formula's.
TEST_F(fixture, formula_comparison_reports_about_its_output)
{
    subprogram& a = add("One", "x = add(1)\n");
    subprogram& b = add("One", "x = add(1)\ny = add(2)\n");
    const analog_output out;
    validator store;
    // With an analog output as owner, a size difference reads "Formula size" and is filed under
    // the output.
    EXPECT_FALSE(a.compare(&store, b, &out));
    EXPECT_EQ(texts_of(store), std::vector<std::string> {"Formula size"});
    ASSERT_EQ(store.messages.size(), 1u);
    EXPECT_EQ(store.messages[0].object, &out);

    store.clear();
    b.set_text("x = add(2)\n", true, true);
    EXPECT_FALSE(a.compare(&store, b, &out));
    EXPECT_EQ(texts_of(store), std::vector<std::string> {"x: Arg 1: Value"});

    // Any other owner leaves the messages with the subprogram.
    store.clear();
    const subprogram other_owner;
    b.set_text("x = add(1)\ny = add(2)\n", true, true);
    // An owner that is not an analog output leaves the plain "Size" message filed under a.
    EXPECT_FALSE(a.compare(&store, b, &other_owner));
    EXPECT_EQ(texts_of(store), std::vector<std::string> {"Size"});
    EXPECT_EQ(store.messages[0].object, &a);
}

TEST_F(fixture, copies_belong_to_the_copy)
{
    subprogram& s = add("Main", three_blocks);
    s.marker = 9;
    subprogram copy(s);
    // The copy compares equal and takes the marker, but it is not placed in prog, so its parent is
    // null.
    EXPECT_EQ(copy, s);
    EXPECT_EQ(copy.marker, 9);
    EXPECT_EQ(copy.parent(), nullptr);
    for (const block& b : copy)
        EXPECT_EQ(b.parent(), &copy);
    for (const block& b : s)
        EXPECT_EQ(b.parent(), &s);
}

// An editor that remembers a subprogram past its life (the diagrams' undo history) tells it
// by its identity: never shared by a copy, kept by a move and a load in place, and following
// its subprogram when the program's list closes a gap.
TEST_F(fixture, the_identity_stays_with_the_subprogram_and_never_with_a_copy)
{
    subprogram& a = add("A", three_blocks);
    subprogram copy(a);
    EXPECT_NE(copy.identity(), a.identity());
    subprogram assigned;
    const std::uint64_t before = assigned.identity();
    assigned = a;
    EXPECT_NE(assigned.identity(), before);
    EXPECT_NE(assigned.identity(), a.identity());

    const std::uint64_t id = copy.identity();
    subprogram moved(std::move(copy));
    EXPECT_EQ(moved.identity(), id);
    // The moved-from object takes a new identity, so the moved identity exists only once.
    EXPECT_NE(copy.identity(), id);
    subprogram target;
    target = std::move(moved);
    EXPECT_EQ(target.identity(), id);

    // A load in place is the same subprogram.
    s11n::storage node;
    a.save(node);
    const std::uint64_t own = a.identity();
    // Loading in place keeps the identity.
    a.load(node);
    EXPECT_EQ(a.identity(), own);

    // Removing one from the middle moves its neighbours into the gap: they keep theirs.
    add("B", three_blocks);
    add("C", three_blocks);
    add("D", three_blocks);
    std::vector<std::uint64_t> ids;
    for (const subprogram& s : prog)
        ids.push_back(s.identity());
    // Removes B; A, C and D keep their identities as C and D shift down.
    prog.remove(1);
    EXPECT_EQ(prog.at(0).identity(), ids[0]);
    EXPECT_EQ(prog.at(0).caption(), "A");
    EXPECT_EQ(prog.at(1).identity(), ids[2]);
    EXPECT_EQ(prog.at(2).identity(), ids[3]);
    prog.remove(2);
    EXPECT_EQ(prog.at(0).identity(), ids[0]);
    EXPECT_EQ(prog.at(1).identity(), ids[2]);
    // Neither equality nor the file knows it.
    EXPECT_EQ(subprogram(prog.at(0)), prog.at(0));
}

} // namespace
