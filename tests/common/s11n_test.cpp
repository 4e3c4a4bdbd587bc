/*
 * Tests s11n::storage, a tree of named nodes whose values are text or raw bytes held in a string.
 * Children keep put order, and lookups by name are exact and case-sensitive, taking the first
 * match. Typed puts format numbers as text; typed gets parse through bool_cast, int_cast,
 * uint_cast and float_cast and then narrow to the target type. Bad text throws cast_error and a
 * missing child throws no_child, both with the node's dotted path in the message, which error_text
 * captures. Leaves put before a node's first ordinary child may be held packed; these tests check
 * that packing never changes order, lookups, copies or comparisons, and that copies and moves
 * relink parent pointers.
 */
#include "common/s11n.h"

#include "support/error_text.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using s11n::storage;

namespace {

// A root named zelta7 with a child processor, as the project files have it.
struct tree {
    storage root;
    storage* processor;
    tree()
    {
        // name() returns a writable reference, so assigning to it renames the node.
        root.name() = "zelta7";
        // add_child returns a reference that stays valid as siblings are added, so the pointer is
        // kept.
        processor = &root.add_child("processor");
    }
};

using test::error_text;

} // namespace

TEST(storage, default_node_is_an_empty_root)
{
    const storage root;
    EXPECT_EQ(root.parent(), nullptr);
    EXPECT_EQ(root.name(), "");
    EXPECT_EQ(root.value(), "");
    EXPECT_FALSE(root.is_binary());
    EXPECT_EQ(root.size(), 0u);
}

// put's third argument decides whether an empty value is kept. Typed puts format bool as "1"/"0"
// and uint8_t as a number ("200", not a character); 1500000.0f prints as "1.5e+06" and a
// basic_real<float, 5> of 0.1f as "0.1".
TEST(storage, put_appends_in_order_and_never_replaces)
{
    storage root;
    root.put("a", "1", false);
    root.put("a", "2", false);
    root.put("empty_dropped", "", false);
    root.put("empty_kept", "", true);
    root.put("b", true);
    root.put("c", std::uint8_t(200));
    root.put("d", -5);
    root.put("e", std::uint32_t(4294967295u));
    root.put("f", std::int64_t(-9223372036854775807LL - 1));
    root.put("g", 1500000.0f);
    root.put("h", std::string(""), true);
    root.put("i", basic_real<float, 5>(0.1f));

    const std::vector<std::pair<std::string, std::string>> expected = {
        {"a", "1"},      {"a", "2"},          {"empty_kept", ""},
        {"b", "1"},      {"c", "200"},        {"d", "-5"},
        {"e", "4294967295"}, {"f", "-9223372036854775808"},
        {"g", "1.5e+06"}, {"h", ""},          {"i", "0.1"}};
    ASSERT_EQ(root.size(), expected.size());
    std::size_t i = 0;
    for (const storage& child : root) {
        EXPECT_EQ(child.name(), expected[i].first) << i;
        EXPECT_EQ(child.value(), expected[i].second) << i;
        EXPECT_EQ(child.parent(), &root);
        EXPECT_FALSE(child.is_binary());
        EXPECT_EQ(child.size(), 0u);
        ++i;
    }
}

// get, get_child and find all take the first child of an exact name, so "Type" is a different key.
// remove_child removes only that first match, after which the second "type" is found.
TEST(storage, lookups_are_exact_and_take_the_first_child)
{
    storage root;
    root.name() = "r";
    root.put("type", "first", true);
    root.put("Type", "other case", true);
    root.put("type", "second", true);

    std::string s;
    EXPECT_TRUE(root.get("type", s));
    EXPECT_EQ(s, "first");
    EXPECT_TRUE(root.get("Type", s));
    EXPECT_EQ(s, "other case");
    EXPECT_EQ(root.get_child("type").value(), "first");

    storage::iterator it;
    EXPECT_TRUE(root.find("type", false, it));
    EXPECT_EQ(it->value(), "first");
    // A failed find without the throw flag leaves the iterator at end().
    EXPECT_FALSE(root.find("TYPE", false, it));
    EXPECT_TRUE(it == root.end());

    root.remove_child("type");
    ASSERT_EQ(root.size(), 2u);
    EXPECT_EQ(root.get_child("type").value(), "second");
    EXPECT_EQ(root.begin()->name(), "Type");
}

// get on a missing name returns false and leaves its output alone. get_child, get with true,
// remove_child and find with true throw no_child, naming the missing child by its parent's path
// plus the name, e.g. "zelta7.modules".
TEST(storage, missing_children)
{
    tree t;
    std::string s = "untouched";
    EXPECT_FALSE(t.root.get("modules", s));
    EXPECT_EQ(s, "untouched");

    EXPECT_EQ(error_text([&] { t.root.get_child("modules"); }),
              "Не найдено значение с именем zelta7.modules");
    EXPECT_EQ(error_text([&] { t.processor->get("type", s, true); }),
              "Не найдено значение с именем zelta7.processor.type");
    EXPECT_EQ(error_text([&] { t.processor->remove_child("x"); }),
              "Не найдено значение с именем zelta7.processor.x");
    storage::const_iterator it;
    const storage& croot = t.root;
    EXPECT_EQ(error_text([&] { croot.find("m", true, it); }),
              "Не найдено значение с именем zelta7.m");
    try {
        t.root.get_child("modules");
        FAIL();
    } catch (const storage::no_child& e) {
        EXPECT_EQ(e.name, "zelta7.modules");
    }
    // An error is the program's exception, so it reaches the exceptions log and the
    // generic handlers.
    EXPECT_THROW(t.root.get_child("modules"), exception);
    // The failed lookups added nothing to the tree.
    EXPECT_EQ(t.root.size(), 1u);
}

// path joins names with '.' from the root down; an unnamed root gives an empty first segment, so
// its child "a" has path ".a".
TEST(storage, paths_and_qualified_names)
{
    tree t;
    storage& type = t.processor->add_child("type");
    EXPECT_EQ(type.path(), "zelta7.processor.type");
    EXPECT_EQ(t.root.path(), "zelta7");
    EXPECT_EQ(storage::qualified_name(t.processor, "x"), "zelta7.processor.x");
    EXPECT_EQ(storage::qualified_name(nullptr, "x"), "x");

    storage unnamed;
    storage& child = unnamed.add_child("a");
    child.set_value("zz");
    EXPECT_EQ(child.path(), ".a");
    // A cast error reads "path=value" followed by a phrase fixed per cast kind.
    EXPECT_EQ(error_text([&] { storage::int_cast(child); }), ".a=zz должно быть целым значением");
    // A root has no parent: its own name is the whole qualified name.
    unnamed.name() = "r";
    unnamed.set_value("q");
    EXPECT_EQ(error_text([&] { storage::bool_cast(unnamed); }), "r=q должно быть логическим");
}

// expected is compared only when ok is true; failing rows carry 0.
struct cast_case {
    const char* text;
    bool ok;
    long double expected; // enough for every 64-bit integer and the doubles below
};

// bool_cast accepts an integer, with optional sign and leading zeros, whose value is 0 or 1. "-00"
// is 0 and passes, while "-01" is -1 and fails like "-1", "2" and "10".
TEST(storage, bool_cast_table)
{
    const cast_case cases[] = {
        {"1", true, 1},   {"0", true, 0},      {"01", true, 1},      {"+1", true, 1},
        {"-0", true, 0},  {"+0001", true, 1},  {"00", true, 0},      {"-00", true, 0},
        {"", false, 0},   {"true", false, 0},  {" 1", false, 0},     {"1 ", false, 0},
        {"-1", false, 0}, {"2", false, 0},     {"+-0", false, 0},    {"-01", false, 0},
        {"+", false, 0},  {"10", false, 0},
    };
    for (const cast_case& c : cases) {
        storage root;
        root.name() = "zelta7";
        storage& node = root.add_child("flag");
        node.set_value(c.text);
        if (c.ok) {
            EXPECT_EQ(storage::bool_cast(node), c.expected != 0) << c.text;
        } else {
            EXPECT_EQ(error_text([&] { storage::bool_cast(node); }),
                      std::string("zelta7.flag=") + c.text + " должно быть логическим")
                << c.text;
        }
    }
}

// int_cast covers the full signed 64-bit range with an optional sign and leading zeros. uint_cast
// wraps negative text modulo 2^64, so "-1" gives 18446744073709551615 and "-18446744073709551615"
// gives 1; a magnitude above 2^64-1 fails with either sign.
TEST(storage, int_and_uint_cast_table)
{
    const cast_case signed_cases[] = {
        {"5", true, 5},
        {"+5", true, 5},
        {"-5", true, -5},
        {"007", true, 7},
        {"9223372036854775807", true, 9223372036854775807.0L},
        {"-9223372036854775808", true, -9223372036854775808.0L},
        {"9223372036854775808", false, 0},
        {"-9223372036854775809", false, 0},
        {"", false, 0},
        {"+", false, 0},
        {"-", false, 0},
        {" 5", false, 0},
        {"5 ", false, 0},
        {"0x10", false, 0},
        {"1e3", false, 0},
        {"1.0", false, 0},
        {"--1", false, 0},
        {"abc", false, 0},
    };
    for (const cast_case& c : signed_cases) {
        // A node built with a null parent is a root, so the error path is just "n".
        storage node(nullptr, "n", c.text);
        if (c.ok)
            EXPECT_EQ(static_cast<long double>(storage::int_cast(node)), c.expected) << c.text;
        else
            EXPECT_EQ(error_text([&] { storage::int_cast(node); }),
                      std::string("n=") + c.text + " должно быть целым значением");
    }

    const cast_case unsigned_cases[] = {
        {"7", true, 7},
        {"+7", true, 7},
        {"-1", true, 18446744073709551615.0L},
        {"18446744073709551615", true, 18446744073709551615.0L},
        {"-18446744073709551615", true, 1},
        {"18446744073709551616", false, 0},
        {"-18446744073709551616", false, 0},
        {"", false, 0},
        {" 1", false, 0},
        {"abc", false, 0},
        {"1,0", false, 0},
    };
    for (const cast_case& c : unsigned_cases) {
        storage node(nullptr, "n", c.text);
        if (c.ok)
            EXPECT_EQ(static_cast<long double>(storage::uint_cast(node)), c.expected) << c.text;
        else
            EXPECT_EQ(error_text([&] { storage::uint_cast(node); }),
                      std::string("n=") + c.text + " должно быть целым значением без знака");
    }
}

// float_cast takes one separator, comma or point, plus an exponent; a bare leading or trailing
// separator is fine. A second separator, spaces, a dangling "e" or a hex prefix fail.
TEST(storage, float_cast_table)
{
    const cast_case cases[] = {
        {"1.5", true, 1.5},   {"1,5", true, 1.5},   {"-2,25", true, -2.25}, {"1e5", true, 1e5},
        {"1.5e+06", true, 1.5e6}, {".5", true, 0.5}, {"5.", true, 5},       {"0", true, 0},
        {"1,5,2", false, 0},  {"1.5.2", false, 0},  {"", false, 0},        {" 1", false, 0},
        {"1 ", false, 0},     {"abc", false, 0},    {"1e", false, 0},      {"0x10", false, 0},
    };
    for (const cast_case& c : cases) {
        storage root;
        root.name() = "zelta7";
        storage& node = root.add_child("low");
        node.set_value(c.text);
        if (c.ok)
            EXPECT_EQ(storage::float_cast(node), static_cast<double>(c.expected)) << c.text;
        else
            EXPECT_EQ(error_text([&] { storage::float_cast(node); }),
                      std::string("zelta7.low=") + c.text + " должно быть вещественным значением");
        // The node keeps its text: the comma is replaced in a copy only.
        EXPECT_EQ(node.value(), c.text);
    }
}

// Each typed get parses at full width and then converts plainly. "300" into uint8_t gives 300 -
// 256 = 44, "-1" gives 255, 4294967295 into int gives -1, 4294967296 into uint32_t gives 0, and
// "1e300" into float gives infinity.
TEST(storage, typed_get_narrows_without_range_checks)
{
    tree t;
    storage& p = *t.processor;
    p.put("u8", "300", true);
    p.put("u8neg", "-1", true);
    p.put("i32", "4294967295", true);
    p.put("u32", "-1", true);
    p.put("u32big", "4294967296", true);
    p.put("f", "1,5", true);
    p.put("fbig", "1e300", true);
    p.put("s", "text", true);
    p.put("b", "+0001", true);

    std::uint8_t u8 = 0;
    EXPECT_TRUE(p.get("u8", u8));
    EXPECT_EQ(u8, 44);
    EXPECT_TRUE(p.get("u8neg", u8));
    EXPECT_EQ(u8, 255);
    int i32 = 0;
    EXPECT_TRUE(p.get("i32", i32));
    EXPECT_EQ(i32, -1);
    std::uint32_t u32 = 0;
    EXPECT_TRUE(p.get("u32", u32));
    EXPECT_EQ(u32, 4294967295u);
    EXPECT_TRUE(p.get("u32big", u32));
    EXPECT_EQ(u32, 0u);
    float f = 0;
    EXPECT_TRUE(p.get("f", f));
    EXPECT_EQ(f, 1.5f);
    EXPECT_TRUE(p.get("fbig", f));
    EXPECT_EQ(f, std::numeric_limits<float>::infinity());
    basic_real<float, 5> r;
    EXPECT_TRUE(p.get("f", r));
    EXPECT_EQ(r.value(), 1.5f);
    std::string s;
    EXPECT_TRUE(p.get("s", s));
    EXPECT_EQ(s, "text");
    bool b = false;
    EXPECT_TRUE(p.get("b", b));
    EXPECT_TRUE(b);
    std::int64_t i64 = 0;
    EXPECT_TRUE(p.get("i32", i64));
    EXPECT_EQ(i64, 4294967295LL);

    // A failed conversion leaves the output as it was.
    i32 = 77;
    EXPECT_EQ(error_text([&] { p.get("s", i32); }),
              "zelta7.processor.s=text должно быть целым значением");
    EXPECT_EQ(i32, 77);
    b = true;
    // "300" is not 0 or 1, so bool_cast throws before b is written.
    EXPECT_THROW(p.get("u8", b), storage::cast_error);
    EXPECT_TRUE(b);

    // value_as works on an iterator.
    storage::const_iterator it;
    // The const cast picks the const find overload, which fills the const_iterator.
    ASSERT_TRUE(static_cast<const storage&>(p).find("u8", false, it));
    // value_as converts straight into the target type, so 300 fits uint32_t intact.
    storage::value_as(it, u32);
    EXPECT_EQ(u32, 300u);
}

TEST(storage, typed_values_round_trip)
{
    storage root;
    root.put("b", false);
    root.put("u8", std::uint8_t(255));
    root.put("i", std::numeric_limits<int>::min());
    root.put("u", std::numeric_limits<std::uint32_t>::max());
    root.put("l", std::numeric_limits<std::int64_t>::max());
    root.put("f", 0.3f);
    bool b = true;
    std::uint8_t u8 = 0;
    int i = 0;
    std::uint32_t u = 0;
    std::int64_t l = 0;
    float f = 0;
    root.get("b", b);
    root.get("u8", u8);
    root.get("i", i);
    root.get("u", u);
    root.get("l", l);
    root.get("f", f);
    EXPECT_FALSE(b);
    EXPECT_EQ(u8, 255);
    EXPECT_EQ(i, std::numeric_limits<int>::min());
    EXPECT_EQ(u, std::numeric_limits<std::uint32_t>::max());
    EXPECT_EQ(l, std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(f, 0.3f);
}

// get_n walks the children in order, skipping other names, and writes each matching child into the
// next output position until max are written. It returns the iterator past the last one written.
TEST(storage, get_n_reads_up_to_the_maximum_in_list_order)
{
    storage root;
    root.name() = "screen";
    for (int i = 0; i < 15; ++i) {
        root.put("ref", i);
        root.put("other", 1000 + i);
    }
    std::array<int, 16> values;
    values.fill(-1);
    int* end = root.get_n("ref", values.data(), 12);
    EXPECT_EQ(end, values.data() + 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(values[i], i);
    EXPECT_EQ(values[12], -1);

    // Fewer children than the maximum: the rest stays untouched.
    values.fill(-1);
    end = root.get_n("ref", values.data(), 16);
    EXPECT_EQ(end, values.data() + 15);
    EXPECT_EQ(values[14], 14);
    EXPECT_EQ(values[15], -1);

    // Inserters and proxies work too.
    std::vector<bool> flags;
    storage bits;
    bits.put("bit", true);
    bits.put("bit", false);
    // With a back_inserter each match is appended, here two bools; the reals below are written
    // through the vector's iterator.
    bits.get_n("bit", std::back_inserter(flags), 10);
    EXPECT_EQ(flags, (std::vector<bool> {true, false}));
    std::vector<basic_real<float, 5>> reals(2);
    bits.put("r", "2,5", true);
    bits.get_n("r", reals.begin(), 2);
    EXPECT_EQ(reals[0].value(), 2.5f);
}

// A conversion failure propagates at once; values before it are already written and later ones are
// never reached, so "4" is never written.
TEST(storage, get_n_stops_at_the_first_bad_value_after_writing_the_ones_before)
{
    storage root;
    root.name() = "t";
    root.put("v", "1", true);
    root.put("v", "2", true);
    root.put("v", "x", true);
    root.put("v", "4", true);
    std::array<std::uint8_t, 4> out {9, 9, 9, 9};
    EXPECT_EQ(error_text([&] { root.get_n("v", out.begin(), 4); }),
              "t.v=x должно быть целым значением");
    EXPECT_EQ(out, (std::array<std::uint8_t, 4> {1, 2, 9, 9}));
}

// put_binary with false drops an empty byte vector, and with true keeps it. The bytes are held as
// the node's string value, nulls included, so get and get_binary read text and binary children
// alike.
TEST(storage, binary_values)
{
    storage root;
    const std::vector<std::uint8_t> bytes {0, 1, 0xFF, 'a', 0};
    root.put_binary("img", bytes, false);
    root.put_binary("none", {}, false);
    root.put_binary("kept", {}, true);
    root.put("text", "abc", true);
    // img, kept and text; the empty "none" was dropped.
    ASSERT_EQ(root.size(), 2u + 1u);
    EXPECT_TRUE(root.get_child("img").is_binary());
    EXPECT_TRUE(root.get_child("kept").is_binary());
    EXPECT_EQ(root.get_child("img").value(), std::string("\0\1\xFF" "a\0", 5));

    std::vector<std::uint8_t> got {7};
    EXPECT_TRUE(root.get_binary("img", got));
    EXPECT_EQ(got, bytes);
    EXPECT_TRUE(root.get_binary("text", got));
    EXPECT_EQ(got, (std::vector<std::uint8_t> {'a', 'b', 'c'}));
    got = {7};
    EXPECT_FALSE(root.get_binary("missing", got));
    // A missing name leaves the output vector unchanged.
    EXPECT_EQ(got, std::vector<std::uint8_t> {7});
    std::string s;
    EXPECT_TRUE(root.get("img", s));
    EXPECT_EQ(s, std::string("\0\1\xFF" "a\0", 5));
}

TEST(storage, copies_and_moves_relink_the_subtree)
{
    storage root;
    root.name() = "r";
    storage& a = root.add_child("a");
    a.add_child("b").put("c", "deep", true);
    root.put_binary("bin", {1, 2}, true);

    // The copy rebuilds every parent pointer to point into itself, and paths start from the copied
    // root's name.
    storage copy(root);
    EXPECT_EQ(copy.get_child("a").parent(), &copy);
    EXPECT_EQ(copy.get_child("a").get_child("b").parent(), &copy.get_child("a"));
    EXPECT_EQ(copy.get_child("a").get_child("b").get_child("c").path(), "r.a.b.c");
    EXPECT_TRUE(copy.get_child("bin").is_binary());

    // A copy of a child is a root of its own, so it may outlive the tree it came from.
    std::unique_ptr<storage> detached;
    {
        storage t;
        t.name() = "t";
        t.add_child("a").put("v", "x", true);
        // A copy of a child has a null parent, so its paths start at its own name "a" and it
        // outlives t.
        detached.reset(new storage(t.get_child("a")));
    }
    EXPECT_EQ(detached->parent(), nullptr);
    EXPECT_EQ(error_text([&] { storage::int_cast(detached->get_child("v")); }),
              "a.v=x должно быть целым значением");

    storage moved(std::move(copy));
    EXPECT_EQ(moved.get_child("a").parent(), &moved);
    // The moved-from node is left with no children.
    EXPECT_EQ(copy.size(), 0u);

    // An assigned node keeps its place in its own tree.
    storage other;
    other.name() = "o";
    storage& slot = other.add_child("slot");
    // Assignment takes name, value and children but keeps the target's parent, so paths run
    // through "o".
    slot = moved.get_child("a");
    EXPECT_EQ(slot.parent(), &other);
    EXPECT_EQ(slot.name(), "a");
    EXPECT_EQ(slot.get_child("b").get_child("c").path(), "o.a.b.c");

    // Assigning a node's own descendant to it is safe.
    storage& b = slot.get_child("b");
    // Moving a node's own descendant into it must take b's content before the old children are
    // destroyed; the checks show that content arrives intact.
    slot = std::move(b);
    EXPECT_EQ(slot.name(), "b");
    EXPECT_EQ(slot.get_child("c").value(), "deep");
    EXPECT_EQ(slot.get_child("c").parent(), &slot);

    // Children keep their addresses while siblings come and go.
    storage* first = &root.get_child("a");
    for (int i = 0; i < 100; ++i)
        root.add_child("x");
    root.remove_child("bin");
    // References to children stay valid while other children are added and removed.
    EXPECT_EQ(first, &root.get_child("a"));
    root.clear();
    EXPECT_EQ(root.size(), 0u);
    // clear removes the children but keeps the node's name.
    EXPECT_EQ(root.name(), "r");
}

// Leaves put before a node's first ordinary child are kept packed, as the reader keeps
// attributes; every lookup must see them exactly as it would see nodes put in the same order.
TEST(storage, packed_puts_keep_order_and_lookup_rules)
{
    struct step {
        const char* name;
        const char* value; // null: add_child of the name
    };
    // A null value marks an add_child step, whose node gets one "inner" child and an empty value.
    const std::vector<std::vector<step>> cases = {
        // Distinct keys only: all packed.
        {{"a", "1"}, {"b", "2"}, {"c", "3"}},
        // A repeated key: the repeat and everything after it are nodes.
        {{"a", "1"}, {"v", "10"}, {"b", "2"}, {"v", "11"}, {"c", "3"}, {"v", "12"}},
        // A key put after a child element.
        {{"a", "1"}, {"sub", nullptr}, {"b", "2"}, {"a", "3"}},
        // A child first: nothing is packed.
        {{"sub", nullptr}, {"a", "1"}, {"a", "2"}},
        // The repeat is an element's name.
        {{"a", "1"}, {"a", nullptr}, {"a", "2"}},
    };
    for (std::size_t c = 0; c < cases.size(); ++c) {
        // The same puts on two nodes: one read by lookups, one turned into nodes by begin().
        storage built, listed;
        built.name() = listed.name() = "r";
        for (const step& s : cases[c])
            for (storage* node : {&built, &listed}) {
                if (s.value != nullptr)
                    node->put(s.name, s.value, true);
                else
                    node->add_child(s.name).put("inner", s.name, true);
            }
        ASSERT_EQ(built.size(), cases[c].size()) << c;
        for (const step& s : cases[c]) {
            // The first child of the name, whatever its form.
            std::string first;
            // The expected first value comes from the first step with this name; an add_child step
            // counts with an empty value.
            for (const step& t : cases[c])
                if (std::string(t.name) == s.name) {
                    first = t.value != nullptr ? t.value : "";
                    break;
                }
            std::string value = "untouched";
            EXPECT_TRUE(built.get(s.name, value)) << c << " " << s.name;
            EXPECT_EQ(value, first) << c << " " << s.name;
            // get_n over the name: every child of it in order.
            std::vector<std::string> all, want;
            built.get_n(s.name, std::back_inserter(all), 10);
            for (const step& t : cases[c])
                if (std::string(t.name) == s.name)
                    want.push_back(t.value != nullptr ? t.value : "");
            // get_n must return every child of the name in put order, packed or not.
            EXPECT_EQ(all, want) << c << " " << s.name;
        }
        EXPECT_TRUE(built.same_children(listed)) << c;
        // Every child as a node, in put order.
        std::size_t i = 0;
        for (const storage& child : built) {
            ASSERT_LT(i, cases[c].size());
            EXPECT_EQ(child.name(), cases[c][i].name) << c << " " << i;
            EXPECT_EQ(child.value(), cases[c][i].value != nullptr ? cases[c][i].value : "") << c << " " << i;
            EXPECT_EQ(child.parent(), &built);
            // add_child steps have their one "inner" child; puts have none.
            EXPECT_EQ(child.size(), cases[c][i].value != nullptr ? 0u : 1u) << c << " " << i;
            ++i;
        }
        EXPECT_EQ(i, cases[c].size()) << c;
    }
}

TEST(storage, packed_puts_find_remove_copy_and_compare)
{
    storage root;
    root.name() = "r";
    root.put("a", "1", true);
    root.put("b", 2);
    root.put("c", 0.1f);
    root.put("d", std::uint8_t(7));

    // A lookup as a node takes only that key out; the rest stay readable in place.
    EXPECT_EQ(root.get_child("b").value(), "2");
    EXPECT_EQ(root.get_child("b").path(), "r.b");
    float c = 0;
    EXPECT_TRUE(root.get("c", c));
    EXPECT_EQ(c, 0.1f);
    // get_child's reference is writable, so the later get sees "x" and fails to parse it as an
    // int.
    EXPECT_EQ(error_text([&] { int a = 0; root.get_child("a").value() = "x"; root.get("a", a); }),
              "r.a=x должно быть целым значением");

    // A put after lookups still keeps every child in put order.
    root.put("e", "5", true);
    // A put after partial unpacking still comes last, and the copy keeps the same order.
    const storage copy(root);
    std::vector<std::string> names;
    for (const storage& child : copy)
        names.push_back(child.name() + "=" + child.value());
    EXPECT_EQ(names, (std::vector<std::string> {"a=x", "b=2", "c=0.1", "d=7", "e=5"}));

    // After removal the key is gone from lookups and the count drops to 4.
    root.remove_child("c");
    EXPECT_FALSE(root.get("c", c));
    EXPECT_EQ(root.size(), 4u);

    // A wide node, and long values: the block grows past the small sizes.
    storage wide;
    wide.name() = "w";
    wide.put("long", std::string(300, 'x'), true);
    // 500 puts after one long value give 501 children; reading them in reverse checks lookups
    // across the whole block.
    for (int i = 0; i < 500; ++i)
        wide.put("k" + std::to_string(i), i);
    EXPECT_EQ(wide.size(), 501u);
    for (int i = 499; i >= 0; --i) {
        int v = -1;
        EXPECT_TRUE(wide.get("k" + std::to_string(i), v));
        EXPECT_EQ(v, i);
    }
    const storage wide_copy(wide);
    EXPECT_TRUE(wide_copy.same_as(wide));
    int expected = -1;
    for (const storage& child : wide_copy) {
        // expected starts at -1 for the leading "long" child and then steps through 0..499.
        EXPECT_EQ(child.value(), expected < 0 ? std::string(300, 'x') : std::to_string(expected));
        ++expected;
    }
    EXPECT_EQ(expected, 500);

    // Two trees built alike compare equal both ways; unequal values do not.
    storage one, two;
    for (storage* t : {&one, &two}) {
        t->name() = "t";
        t->put("k", "v", true);
        t->put("n", 3);
        t->add_child("sub").put("x", true);
    }
    EXPECT_TRUE(one.same_as(two));
    EXPECT_TRUE(one.same_children(two));
    two.get_child("sub").put("y", false);
    EXPECT_FALSE(one.same_as(two));
    EXPECT_FALSE(one.same_children(two));
}

// to_lower and to_upper change only ASCII letters, so any byte of a multi-byte UTF-8 sequence
// passes through unchanged.
TEST(string_case, only_ascii_letters_change)
{
    EXPECT_EQ(to_lower("DiAo_Z9"), "diao_z9");
    EXPECT_EQ(to_upper("diao_z9"), "DIAO_Z9");
    // UTF-8 bytes pass through untouched.
    EXPECT_EQ(to_lower("ПРИВЕТ Ab"), "ПРИВЕТ ab");
    EXPECT_EQ(to_upper("привет ab"), "привет AB");
}
