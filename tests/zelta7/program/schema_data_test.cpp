/*
 * Checks how schema settings, schema blocks and subprogram wraps are written to and read back from
 * storage nodes: the exact key names, order and value texts, what loading does with absent,
 * malformed or oversized values, the caps on repeated lists, and that a save then a load gives an
 * equal object. A helper flattens a node's direct children into name/value pairs so a whole
 * written layout is checked in one comparison. One sample block fills nearly every field, so the
 * key order and the round trip cover them together.
 */
#include "common/s11n.h"
#include "zelta7/program/program_storage.h"
#include "zelta7/program/schema_data.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

// Only direct children are listed, in stored order, so nested nodes such as a break point show
// just their own value text.
std::vector<std::pair<std::string, std::string>> children(const s11n::storage& node)
{
    std::vector<std::pair<std::string, std::string>> out;
    for (const s11n::storage& c : node)
        out.emplace_back(c.name(), c.value());
    return out;
}

TEST(schema_settings, default_keys_and_values)
{
    s11n::storage node;
    // Saving with true writes every key with the "sch_" prefix; colours come out as lowercase hex
    // without leading zeros.
    schema_settings().save(node, true);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"sch_bg_color", "ffff"}, {"sch_has_grid", "1"}, {"sch_grid_step", "40"},
        {"sch_off_x", "0"}, {"sch_off_y", "200"}, {"sch_is_magn", "1"},
        {"sch_grid_scale", "75"}, {"sch_has_order", "1"}, {"sch_show_dbg_values", "0"},
        {"sch_trace_0_color", "f800"}, {"sch_trace_1_color", "1f"}};
    EXPECT_EQ(children(node), expected);

    // A load with false looks for unprefixed keys, so none of the prefixed ones match: grid_step
    // keeps the 1 set here and bg_color keeps its default 0xFFFF, showing that absent keys leave
    // fields untouched.
    schema_settings bare;
    bare.grid_step = 1;
    bare.load(node, false);
    EXPECT_EQ(bare.grid_step, 1u);
    EXPECT_EQ(bare.bg_color, 0xFFFF);

    // Several fields differ from their defaults so the round trip would notice a key that is saved
    // but not loaded.
    schema_settings changed;
    changed.bg_color = 0x1234;
    changed.has_grid = false;
    changed.off_y = 7;
    changed.trace_1_color = 0;
    s11n::storage plain;
    changed.save(plain, false);
    schema_settings back;
    back.load(plain, false);
    EXPECT_EQ(back, changed);
}

TEST(schema_settings, colour_texts)
{
    // Colours are read as hex: "0x1F" gives 31, "1f2g" stops at the g and gives 0x1f2 = 498,
    // leading spaces are skipped, and "12345" keeps only its low 16 bits, 0x2345.
    const std::vector<std::pair<std::string, std::uint16_t>> cases = {
        {"0x1F", 31}, {"1f2g", 498}, {"  ff", 255}, {"12345", 0x2345}, {"0", 0}};
    for (const auto& c : cases) {
        s11n::storage node;
        node.put("bg_color", c.first, true);
        schema_settings s;
        s.load(node, false);
        EXPECT_EQ(s.bg_color, c.second) << c.first;
    }
    // A text with no leading hex digit is refused with invalid_argument rather than read as zero.
    s11n::storage bad;
    bad.put("bg_color", std::string("g1"), true);
    schema_settings s;
    try {
        s.load(bad, false);
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "invalid stoul argument");
    }
    // Unlike the five-digit case, a nine-digit text is expected to be refused with out_of_range
    // instead of truncated.
    s11n::storage huge;
    huge.put("trace_0_color", std::string("123456789"), true);
    EXPECT_THROW(s.load(huge, false), std::out_of_range);
}

schema_block sample_block()
{
    schema_block b;
    // Most fields hold values unlike their defaults, so any field that is dropped on save or load
    // breaks the equality below.
    b.algorithm = tagged_enum<block_type_definition>(OP_ADD);
    // An odd float and a tiny height check that coordinates come back exactly, not only close.
    b.x = 123.456789f;
    b.y = -0.1f;
    b.is_new = 1;
    b.color = 0x07E0;
    b.dtype = block_diagram_type(5);
    b.is_small = true;
    b.has_point = true;
    b.bpoint = break_point(0, 2, 0x1234, "sum = add(1; 2)", "sum");
    dbg_condition c;
    c.op = dbg_cond_operator_definition::not_equal;
    c.ltype = dbg_cond_operand_type_definition::chan;
    c.left = "AI1.1";
    c.right = "3.5";
    b.bpoint.add_condition(c);
    b.width = 80.5f;
    b.height = 1e-7f;
    b.name = "sum";
    b.body = "sum = add(1; 2)";
    b.pin_count = 2;
    b.is_public = true;
    b.comment = "c1";
    b.comment3 = "c3";
    b.prog = "p";
    // The empty second name still yields its own "block_names" child, as the expected key list
    // shows.
    b.block_names = {"a", ""};
    b.arrs = {schema_link {"x", 1, 2}};
    schema_route r;
    r.points = {{1.5f, 2.25f}, {3, 4}};
    r.path_nums = {{-1}, {7}};
    r.end = "e";
    r.pin = 3;
    b.routes = {r};
    b.pins = {{"in1", true}, {"", false}};
    return b;
}

TEST(schema_block, keys_in_order_and_round_trip)
{
    const schema_block b = sample_block();
    s11n::storage node;
    b.save(node);
    std::vector<std::string> names;
    for (const s11n::storage& c : node)
        names.push_back(c.name());
    // comment2 is never set yet is still written, as an empty value; each list entry becomes a
    // repeated key of its own.
    const std::vector<std::string> expected = {
        "comment_block", "width", "height", "type", "name", "body", "color", "public", "x",
        "y", "dtype", "pin_count", "is_new", "is_small", "has_point", "bpoint", "prog",
        "comment", "comment2", "comment3", "block_names", "block_names", "arrs", "routes",
        "pins", "pins"};
    EXPECT_EQ(names, expected);
    EXPECT_EQ(node.get_child("type").value(), "add");
    EXPECT_EQ(node.get_child("color").value(), "7e0");
    EXPECT_EQ(node.get_child("dtype").value(), "ROMB_DYNIFGOTO");
    EXPECT_EQ(node.get_child("comment2").value(), "");

    schema_block back;
    back.load(node);
    EXPECT_EQ(back, b);
    EXPECT_EQ(back.x, b.x);
    EXPECT_EQ(back.height, b.height);

    // The copy is compared too so that copying also keeps the break point and lists.
    const schema_block copy(back);
    EXPECT_EQ(copy, b);
    // The break point is written in its own form, conditions included, and counts in the
    // comparison.
    const s11n::storage& point = node.get_child("bpoint");
    // The break point hash 0x1234 is written in decimal, giving "4660".
    EXPECT_EQ(point.get_child("hash").value(), "4660");
    EXPECT_EQ(point.get_child("conds").get_child("op").value(), "NotEqual");
    EXPECT_EQ(back.bpoint.conds.size(), 1u);
    // Changing only a condition, then only snum, must each make the blocks unequal, so both take
    // part in the comparison.
    back.bpoint.conds[0].right = "4";
    EXPECT_NE(copy, back);
    back.bpoint = copy.bpoint;
    back.bpoint.snum = 3;
    EXPECT_NE(copy, back);
}

TEST(schema_block, algorithm_of_comments_and_untyped_records)
{
    s11n::storage comment;
    comment.put("comment_block", true);
    comment.put("type", std::string("add"), true);
    schema_block c;
    c.load(comment);
    // A comment record is expected to get algorithm 112 even though its type text says add.
    EXPECT_EQ(c.algorithm.value(), 112u);

    s11n::storage untyped;
    untyped.put("name", std::string("x"), true);
    schema_block u;
    u.load(untyped);
    // With no type key the algorithm stays 0; an unknown type name or block shape name makes the
    // load throw out_of_range.
    EXPECT_EQ(u.algorithm.value(), 0u);

    s11n::storage unknown;
    unknown.put("type", std::string("frobnicate"), true);
    schema_block k;
    EXPECT_THROW(k.load(unknown), std::out_of_range);
    s11n::storage bad_shape;
    bad_shape.put("dtype", std::string("circle"), true);
    EXPECT_THROW(k.load(bad_shape), std::out_of_range);
}

TEST(schema_block, list_limits)
{
    s11n::storage node;
    for (int i = 0; i < 40; ++i)
        node.add_child("pins").put("name", "p" + std::to_string(i), true);
    for (int i = 0; i < 150; ++i)
        node.add_child("routes").put("pin", static_cast<std::uint32_t>(i));
    // The unrelated "other" child must be skipped without disturbing the lists around it.
    node.add_child("other");
    for (int i = 0; i < 3; ++i)
        node.add_child("block_names").put("name", "n" + std::to_string(i), true);
    schema_block b;
    b.load(node);
    // Only the first 32 pins and the first 100 routes are kept; the three block names are all
    // under any limit.
    EXPECT_EQ(b.pins.size(), 32u);
    EXPECT_EQ(b.pins.back().name, "p31");
    EXPECT_EQ(b.routes.size(), 100u);
    EXPECT_EQ(b.block_names, (std::vector<std::string> {"n0", "n1", "n2"}));

    s11n::storage again;
    b.save(again);
    // The cap also holds on save, since only the kept 32 pins are written back.
    EXPECT_EQ(s11n::count_children(again, "pins", 1000), 32u);
}

TEST(subprogram_wrap, round_trip)
{
    subprogram_wrap w;
    w.last = "endif";
    w.is_plus = true;
    s11n::storage node;
    w.save(node);
    // An unset txt is still written first, as an empty value, and the flag as "1".
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"txt", ""}, {"last", "endif"}, {"is_plus", "1"}};
    EXPECT_EQ(children(node), expected);
    subprogram_wrap back;
    back.load(node);
    EXPECT_EQ(back, w);
}

TEST(schema_block, joined_bodies)
{
    std::vector<schema_block> records(2);
    records[0].body = "a = add(1)";
    records[1].body = "b = not(a)";
    // Every body is followed by a newline, the last one included; no records give an empty text.
    EXPECT_EQ(join_record_texts(records), "a = add(1)\nb = not(a)\n");
    EXPECT_EQ(join_record_texts({}), "");
}

} // namespace
