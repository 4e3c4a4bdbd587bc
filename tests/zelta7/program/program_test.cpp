/*
 * Tests program: saving and loading through s11n storage and XML, default captions, conversion of
 * files from an older build, rollback of a failed load, program identifiers and their texts,
 * public names, lookups, groups and equality. Helpers build a subprogram from statement text and a
 * call block carrying a caption hash. Two pieces of state reach across calls: the global list
 * returned by subprogram_names(), which load and update_subprogram_names refresh, and the build
 * number set by file_build, which decides whether load converts caption CRCs; here 7411 converts
 * and 7412 does not.
 */
#include "common/validator.h"
#include "program_test_util.h"
#include "zelta7/program/name_hash.h"
#include "zelta7/program/program.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using program_test::file_build;
using program_test::through_xml;

// set_text with both flags builds the blocks from the text at once, which the tests rely on when
// they index blocks of a fresh subprogram.
subprogram make_sub(const std::string& caption, const std::string& text)
{
    subprogram s;
    s.set_caption(caption);
    s.set_text(text, true, true);
    return s;
}

// One value argument holding a caption hash or CRC as a float; op defaults to OP_CALL.
block call_of(float hash, std::uint32_t op = OP_CALL)
{
    block b(op);
    b.add_value_arg(hash);
    return b;
}

// Child names in stored order, so the tests pin the order of saved sections.
std::vector<std::string> child_names(const s11n::storage& node)
{
    std::vector<std::string> out;
    for (const s11n::storage& c : node)
        out.push_back(c.name());
    return out;
}

// A program with nothing in it still writes insert_id, "1" by default.
TEST(program, empty_program_saves_only_the_option)
{
    const program p;
    s11n::storage node;
    p.save(node);
    EXPECT_EQ(child_names(node), std::vector<std::string> {"insert_id"});
    EXPECT_EQ(node.get_child("insert_id").value(), "1");
    EXPECT_EQ(p.display_name(), "Program");
}

// An unnamed subprogram's caption follows its one-based position, whichever index is read first.
TEST(program, default_captions_of_linked_subprograms)
{
    program p;
    for (int i = 0; i < 4; ++i)
        p.push_back(subprogram());
    EXPECT_EQ(p.at(3).caption(), "Subprogram 4");
    EXPECT_EQ(p.at(0).caption(), "Subprogram 1");
    p.push_back(make_sub("Named", ""));
    EXPECT_EQ(p.at(4).caption(), "Named");
}

// Fills every saved section: two subprograms, one of them a group, set block ids, poses, wraps,
// two program ids, one public name tied to a caption and one fake one without.
program sample_program()
{
    program p;
    p.push_back(make_sub("Main", "a = add(1; 2)\nb = not(1)"));
    p.push_back(make_sub("Pumps", "call(1)\n"));
    p.at(1).type = subprogram_type(SUBPROGRAM_GROUP);
    p.at(0).at(0).set_id(3);
    p.at(0).at(1).set_id(0x1a);
    p.at(0).poses.resize(1);
    p.at(0).poses[0].body = "a = add(1; 2)";
    p.at(0).wraps.push_back(subprogram_wrap {"a", "b", true});
    p.set_prog_id(cnumber(0, 0), "start");
    p.set_prog_id(cnumber(160, 4), "level");
    p.register_name("a", "Main", false);
    p.register_name("pin1", "", true);
    // Off, against a new program's default, so that the load is seen to read it.
    p.insert_id = false;
    return p;
}

TEST(program, round_trip_keeps_subprograms_identifiers_and_names)
{
    const program p = sample_program();
    s11n::storage direct;
    p.save(direct);
    // Sections come out as all subprograms, then prog_ids, then public records, then insert_id.
    EXPECT_EQ(child_names(direct), (std::vector<std::string> {"subprogram", "subprogram", "prog_ids",
                                                            "prog_ids", "public", "public",
                                                            "insert_id"}));
    const s11n::storage file = through_xml(p, "program");
    const s11n::storage& node = file.get_child("program");
    // The first prog_ids record stores cnumber(0, 0) as the text "DI1.1".
    EXPECT_EQ(node.get_child("prog_ids").get_child("cnum").value(), "DI1.1");

    program back;
    back.load(node);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back.ids, p.ids);
    EXPECT_EQ(back.names, p.names);
    EXPECT_FALSE(back.insert_id);
    EXPECT_EQ(back.at(0).caption(), "Main");
    EXPECT_EQ(back.at(0).get_text(), p.at(0).get_text());
    EXPECT_EQ(back.at(0).poses, p.at(0).poses);
    EXPECT_EQ(back.at(0).wraps, p.at(0).wraps);
    // A loaded ordinary subprogram keeps its text but no blocks; the saved ids wait in pending_ids
    // in block order, 3 then 0x1a.
    EXPECT_EQ(back.at(0).size(), 0u);
    EXPECT_EQ(back.at(0).pending_ids(), (std::vector<std::uint16_t> {3, 0x1a}));
    // Groups are rebuilt while loading.
    EXPECT_EQ(back.at(1).size(), 1u);
    EXPECT_EQ(back.at(1).parent(), &back);
    // The load refreshed the global caption list.
    EXPECT_EQ(subprogram_names(), (std::vector<std::string> {"Main", "Pumps"}));

    // rebuild_blocks builds the blocks from the text and gives them the pending ids, after which
    // the program equals the saved one.
    back.at(0).rebuild_blocks();
    EXPECT_EQ(back.at(0).at(1).id(), 0x1a);
    EXPECT_TRUE(back.equals(p, nullptr, nullptr));
}

// A record without name_hash gets the hash of its name and the hash of an empty caption, with fake
// false; a stored name_hash and fake are kept as read.
TEST(program, public_records_without_hashes)
{
    s11n::storage node;
    s11n::storage& computed = node.add_child("public");
    computed.put("name", std::string("Valve"), true);
    s11n::storage& kept = node.add_child("public");
    kept.put("name", std::string("Valve"), true);
    kept.put("name_hash", static_cast<std::uint32_t>(77));
    kept.put("fake", true);
    program p;
    p.load(node);
    ASSERT_EQ(p.names.size(), 2u);
    EXPECT_EQ(p.names[0].name_hash, name_hash("Valve"));
    EXPECT_EQ(p.names[0].cap_hash, name_hash(""));
    EXPECT_FALSE(p.names[0].fake);
    EXPECT_EQ(p.names[1].name_hash, 77u);
    EXPECT_TRUE(p.names[1].fake);
}

// A file of an old build keeps CRCs of the subprogram captions where names are hashed now.
s11n::storage old_file_tree()
{
    s11n::storage node;
    node.add_child("subprogram").put("caption", std::string("Main"), true);
    node.add_child("subprogram").put("caption", std::string("Pumps"), true);
    s11n::storage& pub = node.add_child("public");
    pub.put("name", std::string("level"), true);
    // cap_hash holds the CRC of an existing caption, name_hash a number that is no hash of
    // "level"; the second record's cap_hash matches no caption.
    pub.put("cap_hash", static_cast<std::uint32_t>(name_crc16("Pumps")));
    pub.put("name_hash", static_cast<std::uint32_t>(5));
    s11n::storage& unknown = node.add_child("public");
    unknown.put("name", std::string("lost"), true);
    unknown.put("cap_hash", static_cast<std::uint32_t>(12345));
    return node;
}

// With build 7411 a cap_hash equal to some caption's CRC becomes that caption's hash and name_hash
// is recomputed from the name, while 12345 stays; with 7412 both values load unchanged.
TEST(program, old_files_convert_caption_hashes)
{
    {
        file_build old(7411);
        program p;
        p.load(old_file_tree());
        ASSERT_EQ(p.names.size(), 2u);
        EXPECT_EQ(p.names[0].cap_hash, name_hash("Pumps"));
        EXPECT_EQ(p.names[0].name_hash, name_hash("level"));
        EXPECT_EQ(p.names[1].cap_hash, 12345u);
    }
    {
        file_build current(7412);
        program p;
        p.load(old_file_tree());
        EXPECT_EQ(p.names[0].cap_hash, name_crc16("Pumps"));
        EXPECT_EQ(p.names[0].name_hash, 5u);
    }
}

// In an ordinary subprogram only CALL and DYN_CALL change their first argument from CRC to hash,
// the second DYN_CALL argument and the ADD argument staying; in the group every block's first
// argument is converted. The ids text "10 11 12" is read as hexadecimal, giving 0x12 to the third
// block.
TEST(program, old_files_convert_calls_while_loading)
{
    const std::string crc = std::to_string(name_crc16("Main"));
    s11n::storage node;
    s11n::storage& main = node.add_child("subprogram");
    main.put("caption", std::string("Main"), true);
    main.put("str", std::string("x = add(1)"), true);
    s11n::storage& calls = node.add_child("subprogram");
    calls.put("caption", std::string("Calls"), true);
    calls.put("str", "c = call(" + crc + ")\nd = dyn_call(" + crc + "; 1)\ne = add(" + crc + ")", true);
    calls.put("ids", std::string("10 11 12"), true);
    s11n::storage& pumps = node.add_child("subprogram");
    pumps.put("caption", std::string("Pumps"), true);
    pumps.put("type", std::string("group"), true);
    pumps.put("str", "m = add(" + crc + ")", true);

    const float hash = static_cast<float>(name_hash("Main"));
    {
        file_build old(7411);
        program p;
        p.load(node);
        ASSERT_EQ(p.at(1).size(), 3u);
        EXPECT_EQ(p.at(1).at(0).args[0].number(), hash);
        EXPECT_EQ(p.at(1).at(1).args[0].number(), hash);
        EXPECT_EQ(p.at(1).at(1).args[1].number(), 1.0f);
        EXPECT_EQ(p.at(1).at(2).args[0].number(), static_cast<float>(name_crc16("Main")));
        EXPECT_EQ(p.at(1).at(2).id(), 0x12u);
        EXPECT_EQ(p.at(2).at(0).args[0].number(), hash);
    }
    {
        file_build current(7412);
        program p;
        p.load(node);
        EXPECT_EQ(p.at(1).size(), 3u);
        EXPECT_EQ(p.at(1).at(0).args[0].number(), static_cast<float>(name_crc16("Main")));
    }
}

// A caption whose name CRC equals the name hash of another caption: a hash converted twice
// would turn into this caption's hash.
std::string caption_whose_crc_is(std::uint32_t value)
{
    // Tries "S0", "S1" and so on, up to ten million captions, and returns the first whose CRC
    // equals value, or an empty string if none does.
    for (int n = 0; n < 10000000; ++n) {
        const std::string caption = "S" + std::to_string(n);
        if (name_crc16(caption) == value)
            return caption;
    }
    return std::string();
}

TEST(program, old_files_convert_each_call_once)
{
    // The decoy's CRC equals Main's hash, so a second conversion would turn Main's hash into the
    // decoy's; every block ending on Main's hash shows one conversion per block.
    const std::string decoy = caption_whose_crc_is(name_hash("Main"));
    ASSERT_FALSE(decoy.empty());
    const std::string crc = std::to_string(name_crc16("Main"));
    s11n::storage node;
    node.add_child("subprogram").put("caption", std::string("Main"), true);
    node.add_child("subprogram").put("caption", decoy, true);
    s11n::storage& pumps = node.add_child("subprogram");
    pumps.put("caption", std::string("Pumps"), true);
    pumps.put("type", std::string("group"), true);
    // In a group all three blocks, ADD among them, have their argument converted.
    pumps.put("str", "call(" + crc + ")\ndyn_call(" + crc + ")\nadd(" + crc + ")", true);

    file_build old(7411);
    program p;
    p.load(node);
    ASSERT_EQ(p.at(2).size(), 3u);
    for (const block& b : p.at(2))
        EXPECT_EQ(b.args[0].number(), static_cast<float>(name_hash("Main"))) << b.algorithm.key();
}

// convert_old_file on a built program: group blocks convert whatever their operation; other
// subprograms convert CALL and DYN_CALL but not ADD; a CALL without arguments stays empty, and an
// argument of 1.0 that is no caption CRC stays.
TEST(program, old_blocks_and_break_points_convert)
{
    program p;
    p.push_back(make_sub("Main", ""));
    p.push_back(make_sub("Pumps", ""));
    p.push_back(make_sub("Calls", ""));
    p.at(1).type = subprogram_type(SUBPROGRAM_GROUP);
    const float main_crc = static_cast<float>(name_crc16("Main"));
    p.at(1).push_back(call_of(main_crc, OP_ADD));
    p.at(1).push_back(call_of(main_crc));
    p.at(2).push_back(call_of(main_crc));
    p.at(2).push_back(call_of(main_crc, OP_DYN_CALL));
    p.at(2).push_back(call_of(main_crc, OP_ADD));
    p.at(2).push_back(block(OP_CALL));
    p.at(2).push_back(call_of(1.0f));
    update_subprogram_names(p);

    p.convert_old_file();
    const float main_hash = static_cast<float>(name_hash("Main"));
    EXPECT_EQ(p.at(1).at(0).args[0].number(), main_hash);
    EXPECT_EQ(p.at(1).at(1).args[0].number(), main_hash);
    EXPECT_EQ(p.at(2).at(0).args[0].number(), main_hash);
    EXPECT_EQ(p.at(2).at(1).args[0].number(), main_hash);
    EXPECT_EQ(p.at(2).at(2).args[0].number(), main_crc);
    EXPECT_EQ(p.at(2).at(3).args.size(), 0u);
    EXPECT_EQ(p.at(2).at(4).args[0].number(), 1.0f);

    // Break points named their block by a CRC of its title; the last matching block wins.
    p.at(0).set_text("start = add(1)\nstop = add(2)\n", true, true);
    // rehash_break_point(subprogram index, CRC) matches the CRC against block names with Latin
    // case folded, so "STOP" finds "stop", and returns the block name's hash; with no match, or an
    // index beyond the program, the CRC comes back unchanged.
    EXPECT_EQ(p.rehash_break_point(0, name_crc16("STOP")), name_hash("stop"));
    EXPECT_EQ(p.rehash_break_point(0, name_crc16("block9")), name_crc16("block9"));
    EXPECT_EQ(p.rehash_break_point(7, name_crc16("STOP")), name_crc16("STOP"));
}

// Each of three malformed trees makes load throw unit::load_error; after each, the program
// compares equal to its copy and the global caption list is unchanged.
TEST(program, bad_input_leaves_the_program_as_it_was)
{
    program p = sample_program();
    update_subprogram_names(p);
    const program before(p);
    const std::vector<std::string> names_before = subprogram_names();

    s11n::storage good;
    before.save(good);

    s11n::storage bad_fake = good;
    s11n::storage& pub = bad_fake.add_child("public");
    pub.put("name", std::string("x"), true);
    // "maybe" is no boolean value for fake.
    pub.put("fake", std::string("maybe"), true);
    EXPECT_THROW(p.load(bad_fake), unit::load_error);
    EXPECT_EQ(p, before);
    EXPECT_EQ(subprogram_names(), names_before);

    s11n::storage bad_sub = good;
    s11n::storage& extra = bad_sub.add_child("subprogram");
    extra.put("caption", std::string("Third"), true);
    extra.put("view", std::string("diagram"), true);
    try {
        p.load(bad_sub);
        FAIL();
    } catch (const unit::load_error& e) {
        // The error names the new subprogram by its default caption, "Subprogram 3", along with
        // the enum that could not read its text.
        EXPECT_STREQ(e.what(), "Subprogram 3: load error. struct subprogram_view_definition: out_of_range");
    }
    EXPECT_EQ(p, before);
    EXPECT_EQ(subprogram_names(), names_before);
    // A failed load leaves every subprogram pointing at p as its parent.
    for (const subprogram& s : p)
        EXPECT_EQ(s.parent(), &p);

    s11n::storage bad_cnum = good;
    // A channel number text that load cannot read.
    bad_cnum.add_child("prog_ids").put("cnum", std::string("REG99999999999"), true);
    EXPECT_THROW(p.load(bad_cnum), unit::load_error);
    EXPECT_EQ(p, before);
}

TEST(program, program_identifiers)
{
    program p;
    // set_prog_id ignores an empty id, item number 16, a default cnumber and a whole-group number;
    // none of them adds a record.
    p.set_prog_id(cnumber(0, 3), "");
    EXPECT_TRUE(p.ids.empty());
    p.set_prog_id(cnumber(0, 16), "beyond");
    p.set_prog_id(cnumber(), "nothing");
    p.set_prog_id(cnumber(0, cnumber::none), "whole_group");
    EXPECT_TRUE(p.ids.empty());

    p.set_prog_id(cnumber(0, 3), "Start");
    p.set_prog_id(cnumber(161, 0), "curve");
    p.set_prog_id(cnumber::from_subprogram("Main"), "main_sub");
    ASSERT_EQ(p.ids.size(), 3u);
    // Setting an id for a number that has one replaces the text instead of adding a record.
    p.set_prog_id(cnumber(0, 3), "Go");
    EXPECT_EQ(p.ids[0].id, "Go");
    EXPECT_EQ(p.get_prog_id(cnumber(0, 3), false).id, "Go");
    EXPECT_EQ(p.get_prog_id(cnumber(0, 4), false).id, "");
    EXPECT_EQ(p.get_prog_id(cnumber(0, 4), false).ref, cnumber());
    // find_prog_id compares whole ids without regard to case; "g" is only a prefix and finds
    // nothing.
    EXPECT_EQ(p.find_prog_id(false, "GO"), cnumber(0, 3));
    EXPECT_EQ(p.find_prog_id(false, "g"), cnumber());
    // Outside a configuration no record names an object in use.
    EXPECT_EQ(p.find_prog_id(true, "go"), cnumber());
    EXPECT_EQ(p.get_prog_id(cnumber(0, 3), true).id, "");
    EXPECT_TRUE(p.prog_ids_with_text("go").empty());

    // Swapping two numbers exchanges their ids; swapping with a number that has none moves the id
    // there.
    p.swap_prog_ids(cnumber(0, 3), cnumber(161, 0));
    EXPECT_EQ(p.get_prog_id(cnumber(0, 3), false).id, "curve");
    EXPECT_EQ(p.get_prog_id(cnumber(161, 0), false).id, "Go");
    p.swap_prog_ids(cnumber(161, 0), cnumber(161, 1));
    EXPECT_EQ(p.get_prog_id(cnumber(161, 1), false).id, "Go");
    EXPECT_EQ(p.get_prog_id(cnumber(161, 0), false).id, "");
    // An empty id removes the record.
    p.set_prog_id(cnumber(0, 3), "");
    EXPECT_EQ(p.ids.size(), 2u);

    const std::vector<prog_id> a = {{cnumber(0, 1), "x"}, {cnumber(0, 2), "y"}};
    const std::vector<prog_id> b = {{cnumber(0, 2), "y"}, {cnumber(0, 1), "x"}};
    // The comparison is order-sensitive: the same records in another order are unequal.
    EXPECT_TRUE(program::prog_ids_equal(a, a));
    EXPECT_FALSE(program::prog_ids_equal(a, b));
    // References are joined with ", " in their channel text forms.
    EXPECT_EQ(program::join_ref_texts({cnumber(0, 0), cnumber(160, 1), cnumber(161, 2)}),
              "DI1.1, REG2, TBL3");
}

TEST(program, identifier_texts)
{
    // In these cases check_id_text gives 0 for ids such as "pump_1", 1 for ids such as "ai1",
    // "timer5" or "endstop", 2 for a leading digit or underscore or a newline, and 3 for a hyphen
    // or space; "is_bit1" depends on the letter, 0 at 'K' and 1 at 'L'.
    const std::vector<std::pair<std::string, int>> cases = {
        {"", 0},       {"ai1", 1},     {"AI5x", 1},    {"timer5", 1}, {"1abc", 2},
        {"_x", 2},     {"a-b", 3},     {"pump_1", 0},  {"Level2", 0}, {"endstop", 1},
        {"iface", 1},  {"regular", 1}, {"tsk", 1},     {"a b", 3},    {"x\n", 2}};
    for (const auto& c : cases)
        EXPECT_EQ(program::check_id_text(c.first, 'K'), c.second) << c.first;
    EXPECT_EQ(program::check_id_text("is_bit1", 'K'), 0);
    EXPECT_EQ(program::check_id_text("is_bit1", 'L'), 1);
    // has_no_service_prefix is true for "" and "en", false for "Return_x" and "none".
    EXPECT_TRUE(program::has_no_service_prefix("", 'A'));
    EXPECT_FALSE(program::has_no_service_prefix("Return_x", 'A'));
    EXPECT_FALSE(program::has_no_service_prefix("none", 'A'));
    EXPECT_TRUE(program::has_no_service_prefix("en", 'A'));
}

TEST(program, public_names)
{
    program p;
    // public_block_name numbers subprogram and block from one, so (0, 2) gives "pb1_3".
    EXPECT_EQ(p.public_block_name(0, 2), "pb1_3");

    p.register_name("Level", "Main", false);
    // A name equal up to Latin case under the same caption replaces the record, taking the new
    // spelling and fake flag; the same name under another caption adds a record.
    p.register_name("level", "Main", true);
    ASSERT_EQ(p.names.size(), 1u);
    EXPECT_EQ(p.names[0].name, "level");
    EXPECT_TRUE(p.names[0].fake);
    p.register_name("level", "Other", false);
    EXPECT_EQ(p.names.size(), 2u);

    // Lookups fold Latin case; with an empty caption the first record of the name is returned
    // here.
    EXPECT_EQ(p.find_name_record("LEVEL", "Other"), &p.names[1]);
    EXPECT_EQ(p.find_name_record("LEVEL", ""), &p.names[0]);
    EXPECT_EQ(p.find_name_record("level", "Nobody"), nullptr);
    EXPECT_EQ(p.name_by_hash(name_hash("LEVEL")), "level");
    EXPECT_EQ(p.name_by_hash(name_hash("nothing")), "");
    EXPECT_TRUE(p.name_hash_used("Level"));

    // Removes the records tied to Main, leaving Other's.
    p.remove_subprogram_names("Main");
    ASSERT_EQ(p.names.size(), 1u);
    EXPECT_EQ(p.names[0].cap_hash, name_hash("Other"));

    // A candidate that already names a record is taken; one whose hash is taken is not.
    p.register_name("pb2_1", "Main", false);
    EXPECT_EQ(p.public_block_name(1, 0), "pb2_1");
    // The record keeps its hash under the new name, so the hash of "pb2_1" is taken and the suffix
    // "_k1" is added.
    p.names.back().name = "something else";
    EXPECT_EQ(p.public_block_name(1, 0), "pb2_1_k1");

    subprogram s = make_sub("User", "x = add(1)\n");
    // A reference to a registered public name resolves; one to an unregistered name does not.
    s.at(0).add_ref_arg(cnumber::from_subprogram("level"));
    EXPECT_TRUE(p.names_resolved(s));
    s.at(0).add_ref_arg(cnumber::from_subprogram("missing"));
    EXPECT_FALSE(p.names_resolved(s));

    // Name and caption differing only in Latin case hash alike.
    const name_hash_record r("AB", "Ab", false);
    EXPECT_EQ(r.cap_hash, r.name_hash);
}

TEST(program, lookups_and_groups)
{
    program p;
    p.push_back(make_sub("Main", "a = add(1)\nadd(2)\n"));
    p.push_back(make_sub("Pumps", ""));
    p.push_back(make_sub("Pump 1", "x = add(1)\n"));
    p.push_back(make_sub("Pump 2", "y = add(1)\n"));
    p.push_back(make_sub("Tools", ""));
    p.at(1).type = subprogram_type(SUBPROGRAM_GROUP);
    p.at(1).push_back(call_of(static_cast<float>(name_hash("Pump 2"))));
    p.at(1).push_back(call_of(static_cast<float>(name_hash("Pump 1"))));
    p.at(1).push_back(call_of(static_cast<float>(name_hash("Gone"))));

    // Subprograms are looked up by caption hash, so "pump 1" finds "Pump 1".
    EXPECT_EQ(p.find_subprogram_by_hash(name_hash("pump 1")), &p.at(2));
    EXPECT_EQ(p.find_subprogram_by_hash(name_hash("no such")), nullptr);
    // A statement without a name is named after its line.
    EXPECT_EQ(p.find_block_by_name("line2"), program::block_place(0, 1));
    EXPECT_EQ(p.find_block_by_name("y"), program::block_place(3, 0));
    // Block names compare case-sensitively here; block_place(-1, -1) means not found.
    EXPECT_EQ(p.find_block_by_name("Y"), program::block_place(-1, -1));
    // Returns the group's CALL block for the caption; given that block as the start, the search
    // finds no later one.
    EXPECT_EQ(p.group_member_block(name_hash("Pump 1")), &p.at(1).at(1));
    EXPECT_EQ(p.group_member_block(name_hash("Pump 1"), &p.at(1).at(1)), nullptr);
    EXPECT_EQ(p.group_of_hash(name_hash("Pump 2")), &p.at(1));
    EXPECT_EQ(p.group_of_hash(name_hash("Main")), nullptr);

    // grouped_copy places group members after their group in call order, Pump 2 before Pump 1,
    // leaves out the call to the absent "Gone", and keeps the other subprograms in place; each
    // copy's parent is the new program.
    const program grouped = p.grouped_copy();
    std::vector<std::string> order;
    for (const subprogram& s : grouped) {
        order.push_back(s.caption());
        EXPECT_EQ(s.parent(), &grouped);
    }
    EXPECT_EQ(order, (std::vector<std::string> {"Main", "Pumps", "Pump 2", "Pump 1", "Tools"}));

    // Main has 2 blocks, Pumps 3 call blocks, Pump 1 and Pump 2 one each: 7.
    EXPECT_EQ(p.total_blocks(), 2u + 3u + 1u + 1u);
    // Removes the group's call to Pump 1, so the group keeps 2 blocks and Pump 1 belongs to no
    // group.
    p.remove_from_groups(name_hash("Pump 1"));
    EXPECT_EQ(p.at(1).size(), 2u);
    EXPECT_EQ(p.group_of_hash(name_hash("Pump 1")), nullptr);
}

TEST(program, equality_and_verification)
{
    const program a = sample_program();
    program b = a;
    EXPECT_TRUE(a.equals(b, nullptr, nullptr));
    // Without a validator an added identifier makes the programs differ; with one given, the same
    // difference still compares equal, while an extra subprogram fails and records one "Items
    // count" message against the object passed.
    b.set_prog_id(cnumber(0, 5), "other");
    EXPECT_FALSE(a.equals(b, nullptr, nullptr));
    validator store;
    EXPECT_TRUE(a.equals(b, &store, &a));

    b.push_back(make_sub("Extra", ""));
    EXPECT_FALSE(a.equals(b, &store, &a));
    ASSERT_EQ(store.messages.size(), 1u);
    EXPECT_EQ(store.messages[0].text, "Items count");
    EXPECT_EQ(store.messages[0].object, &a);
}

} // namespace

namespace {

TEST(program_records, indexed_blocks_and_caption_list)
{
    subprogram s;
    for (int i = 0; i < 5; ++i)
        s.push_back(block(OP_ADD));
    s.at(1).name = "Named";
    const indexed_block unnamed(s.at(4), 2, indexed_block::none);
    // An unnamed block is hashed as "block" plus its one-based position, block5 for index 4; a
    // named block by its name; a third argument other than none is taken as the hash itself.
    EXPECT_EQ(unnamed.hash, name_hash("block5"));
    EXPECT_EQ(unnamed.sub_index, 2u);
    EXPECT_EQ(unnamed.blk.algorithm.value(), OP_ADD);
    EXPECT_EQ(indexed_block(s.at(1), indexed_block::none, indexed_block::none).hash, name_hash("named"));
    EXPECT_EQ(indexed_block(s.at(1), 0, 42).hash, 42u);

    program p;
    p.push_back(subprogram());
    p.push_back(make_sub("Second", ""));
    // update_subprogram_names fills the global list with each caption, the default one for an
    // unnamed subprogram.
    update_subprogram_names(p);
    EXPECT_EQ(subprogram_names(), (std::vector<std::string> {"Subprogram 1", "Second"}));
}

} // namespace
