/*
 * Checks the s11n storage helpers that channel records rely on. The helpers cover writing and
 * reading sequences of records as repeated children, saving basic_real values rounded to their
 * digit count, nesting net_par as a child object, and reading net_par enumerations from their key
 * texts. A small counted record remembers how often it was loaded, so the tests can see exactly
 * which elements a sequence load reached and which it left alone.
 */
#include "test_support.h"

#include "common/basic_real.h"
#include "common/s11n.h"
#include "zelta7/channels/net_par.h"
#include "zelta7/channels/panel_settings.h"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>

using channels_test::children_of;

namespace {

// A record that counts its loads, to see which elements a sequence load touched.
struct counted {
    // The value starts at -1 so an element the load never reached can be told apart from a loaded
    // one.
    int value = -1;
    int loads = 0;
    void save(s11n::storage& node) const { node.put("v", value); }
    void load(const s11n::storage& node)
    {
        node.get("v", value);
        ++loads;
    }
};

TEST(channel_storage, sequence_save_writes_one_child_per_element_in_order)
{
    std::array<counted, 3> items;
    for (int i = 0; i < 3; ++i)
        items[i].value = 10 + i;
    s11n::storage node;
    // Each element's own save writes into a fresh "item" child, in iterator order.
    node.put_items("item", items.begin(), items.end());
    ASSERT_EQ(node.size(), 3u);
    int expect = 10;
    for (const s11n::storage& c : node) {
        EXPECT_EQ(c.name(), "item");
        EXPECT_EQ(c.get_child("v").value(), std::to_string(expect++));
    }
}

TEST(channel_storage, sequence_load_takes_exact_names_up_to_the_count)
{
    struct load_case {
        int children;           // "item" children written
        bool foreign;           // an "Item" and an "other" child among them
        std::size_t count;      // elements asked for
        std::size_t loaded;     // elements that must have been loaded
    };
    // In row {9, false, 8, 8}, nine children are written but only eight are asked for, so eight
    // are loaded. With foreign set, an "Item" and an "other" child are placed before the second
    // "item", and neither counts. In the row with zero children the loop never runs, so no foreign
    // children are added either.
    const load_case cases[] = {
        {9, false, 8, 8}, {7, false, 8, 7}, {3, true, 8, 3}, {0, true, 8, 0}, {8, true, 8, 8},
    };
    for (const load_case& c : cases) {
        s11n::storage node;
        for (int i = 0; i < c.children; ++i) {
            if (c.foreign && i == 1) {
                node.add_child("Item").put("v", 99);
                node.add_child("other").put("v", 98);
            }
            node.add_child("item").put("v", i);
        }
        std::array<counted, 8> items;
        // get_items returns the iterator just past the last element it loaded. The difference from
        // begin is therefore the number of matching children read, capped at the count asked for.
        auto end = node.get_items("item", items.begin(), c.count);
        EXPECT_EQ(static_cast<std::size_t>(end - items.begin()), c.loaded) << c.children;
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (i < c.loaded) {
                EXPECT_EQ(items[i].value, static_cast<int>(i));
                EXPECT_EQ(items[i].loads, 1);
            } else {
                EXPECT_EQ(items[i].value, -1) << "element " << i << " must keep its state";
                EXPECT_EQ(items[i].loads, 0);
            }
        }
    }
}

TEST(channel_storage, element_errors_pass_through_and_keep_what_was_loaded)
{
    s11n::storage node;
    node.add_child("item").put("v", 1);
    // The second value is a non-numeric text, so counted::load throws from its int read before it
    // counts a load.
    node.add_child("item").put("v", "x", true);
    node.add_child("item").put("v", 3);
    std::array<counted, 3> items;
    EXPECT_THROW(node.get_items("item", items.begin(), 3), s11n::storage::cast_error);
    // The exception leaves the first element as it was loaded and never reaches the third.
    EXPECT_EQ(items[0].value, 1);
    EXPECT_EQ(items[2].loads, 0);
}

TEST(channel_storage, real_numbers_round_on_save_and_read_back_unrounded)
{
    s11n::storage node;
    // basic_real<float, 5> is written with five significant digits, so 1/3 is stored as 0.33333
    // and 2000000 as 2e+06.
    node.put("a", basic_real<float, 5>(0.3f));
    node.put("b", basic_real<float, 5>(1.0f / 3.0f));
    node.put("c", basic_real<float, 5>(2000000.0f));
    node.put("d", "12,5", true);
    node.put("e", "abc", true);
    EXPECT_EQ(children_of(node)[0], "a=0.3");
    EXPECT_EQ(children_of(node)[1], "b=0.33333");
    EXPECT_EQ(children_of(node)[2], "c=2e+06");

    basic_real<float, 5> r;
    EXPECT_TRUE(node.get("a", r, true));
    EXPECT_EQ(r.value(), 0.3f);
    EXPECT_TRUE(node.get("b", r, true));
    EXPECT_EQ(r.value(), 0.33333f);
    // Reading returns the rounded stored value, not the value that was saved.
    EXPECT_NE(r.value(), 1.0f / 3.0f);
    EXPECT_TRUE(node.get("c", r, true));
    EXPECT_EQ(r.value(), 2000000.0f);
    EXPECT_TRUE(node.get("d", r, true));
    // The comma form "12,5" is also read as 12.5.
    EXPECT_EQ(r.value(), 12.5f);
    EXPECT_THROW(node.get("e", r, true), s11n::storage::cast_error);
    // A failed conversion throws but leaves the previous value in r.
    EXPECT_EQ(r.value(), 12.5f);

    r = 7.0f;
    // The third argument decides what happens to a missing key: false gives a false result with r
    // unchanged, true throws no_child.
    EXPECT_FALSE(node.get("missing", r, false));
    EXPECT_EQ(r.value(), 7.0f);
    EXPECT_THROW(node.get("missing", r, true), s11n::storage::no_child);
}

TEST(channel_storage, network_parameters_as_a_sub_object_are_never_required)
{
    net_par p;
    p.dev_addr = 17;
    p.par_addr = 300;
    s11n::storage node;
    // The record is nested as a "net_param" child that holds its own fields as children.
    node.put("net_param", p);
    ASSERT_EQ(node.size(), 1u);
    EXPECT_EQ(node.get_child("net_param").get_child("dev_addr").value(), "17");

    net_par q;
    EXPECT_TRUE(node.get("net_param", q, true));
    EXPECT_EQ(q.dev_addr, 17u);
    EXPECT_EQ(q.par_addr, 300u);

    net_par untouched;
    untouched.dev_addr = 5;
    // Even with the required flag set, a missing sub-object only returns false, and the target
    // keeps its value.
    EXPECT_FALSE(node.get("absent", untouched, true)); // the flag has no effect
    EXPECT_EQ(untouched.dev_addr, 5u);
}

TEST(channel_storage, network_enumerations_load_by_key_in_any_case_without_fallback)
{
    struct key_case {
        const char* key;
        const char* text;
        bool ok;
        std::uint32_t value;
    };
    // The cases show the key text matched in any case: "int" gives 1, "Real" gives 0, "0X4" gives
    // 3 and "order3" gives 2. "LONG", "0x5" and "1-0-3-2" are not accepted and throw instead of
    // falling back to a default.
    const key_case cases[] = {
        {"data_size", "int", true, 1},        {"data_size", "Real", true, 0},
        {"data_size", "LONG", false, 0},      {"data_space", "0X4", true, 3},
        {"data_space", "0x5", false, 2},      {"reverse_analog", "order3", true, 2},
        {"reverse_analog", "1-0-3-2", false, 0},
    };
    for (const key_case& c : cases) {
        s11n::storage node;
        node.put(c.key, c.text, true);
        net_par p;
        if (c.ok) {
            p.load(node);
            // The field read is picked by which key the row writes.
            const std::uint32_t got = std::string(c.key) == "data_size" ? p.data_size.value()
                : std::string(c.key) == "data_space"                   ? p.data_space.value()
                                                                       : p.reverse_analog.value();
            EXPECT_EQ(got, c.value) << c.text;
        } else {
            try {
                p.load(node);
                ADD_FAILURE() << c.text << " loaded";
            } catch (const std::out_of_range& e) {
                const std::string what = e.what();
                // Only the common suffix of the message is checked, because its start names the
                // enumeration that rejected the text.
                EXPECT_NE(what.find("_definition: out_of_range"), std::string::npos) << what;
            }
        }
    }
    s11n::storage node;
    node.put("data_size", "long", true);
    net_par p;
    try {
        p.load(node);
    } catch (const std::out_of_range& e) {
        // For data_size the whole message is pinned down.
        EXPECT_STREQ(e.what(), "struct qx_data_size_definition: out_of_range");
    }
}

} // namespace
