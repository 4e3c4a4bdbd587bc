/*
 * Tests limit codes and the two limit records. The codes come in two orders with the same values.
 * limit_param saves and partly loads its keys and is compared in steps, with each message prefixed
 * by the limit key. discrete_limit saves its type by key, reads it without regard to case, and is
 * compared only when enabled.
 */
#include "test_support.h"

#include "common/s11n.h"
#include "common/validator.h"
#include "zelta7/channels/channel_limits.h"

#include <gtest/gtest.h>

#include <stdexcept>

using channels_test::children_of;
using channels_test::named_leaf;
using channels_test::texts_of;
using strings = std::vector<std::string>;

namespace {

TEST(limit_codes, two_orders_with_the_same_values)
{
    strings keys;
    std::vector<std::uint32_t> values;
    for (const tagged_enum_row& r : limit_definition::values_alt()) {
        keys.push_back(r.key);
        values.push_back(r.value);
    }
    EXPECT_EQ(keys, (strings {"LT", "L", "LL", "HT", "H", "HH"}));
    // values_alt lists the same codes in another order. values() runs LL, L, LT, HT, H, HH, which
    // matches the values 0 to 5.
    EXPECT_EQ(values, (std::vector<std::uint32_t> {2, 1, 0, 3, 4, 5}));
    keys.clear();
    for (const tagged_enum_row& r : limit_definition::values()) {
        keys.push_back(r.key);
        EXPECT_EQ(r.key, r.caption);
    }
    EXPECT_EQ(keys, (strings {"LL", "L", "LT", "HT", "H", "HH"}));
    EXPECT_EQ(limit_code::key(5), "HH");
    try {
        // 6 has no code, so key throws out_of_range with the fixed message checked below.
        limit_code::key(6);
        ADD_FAILURE();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "struct limit_definition: out_of_range");
    }
}

TEST(limit_param, default_save_and_partial_load)
{
    limit_param p;
    s11n::storage node;
    p.save(node);
    EXPECT_EQ(children_of(node), (strings {"enabled=0", "value=0", "editable=0", "is_hand=0",
                                           "tbl_num=1", "cell_num=1"}));

    limit_param q;
    q.enabled = true;
    q.tbl_num = 4;
    s11n::storage only_value;
    // A comma decimal separator is accepted, so "12,25" reads as 12.25. Keys that are absent keep
    // their values, such as enabled and tbl_num.
    only_value.put("value", "12,25", true);
    q.load(only_value);
    EXPECT_TRUE(q.enabled);
    EXPECT_EQ(q.tbl_num, 4u);
    EXPECT_EQ(q.value, 12.25f);

    s11n::storage bad;
    bad.put("cell_num", "x1", true);
    // "x1" does not parse as a number, so the storage cast throws.
    EXPECT_THROW(q.load(bad), s11n::storage::cast_error);
}

TEST(limit_param, comparison_steps)
{
    struct cmp_case {
        const char* what;
        limit_param a, b;
        bool equal;
        strings messages;
    };
    auto make = [](bool en, float v, bool ed, bool hand, std::uint32_t tbl, std::uint32_t cell) {
        limit_param p;
        p.enabled = en;
        p.value = v;
        p.editable = ed;
        p.is_hand = hand;
        p.tbl_num = tbl;
        p.cell_num = cell;
        return p;
    };
    // Two disabled limits are equal. When this limit is disabled, a difference stops after
    // Enabled; when it is enabled, checking goes on to Editable. Hand limits compare Tbl num and
    // Cell num but not Value; other limits compare Value. 100.0001 and 100.0002 count as equal.
    const cmp_case cases[] = {
        {"both disabled", make(false, 1, false, false, 1, 1), make(false, 2, true, true, 3, 4), true,
         {}},
        {"this disabled", make(false, 1, false, false, 1, 1), make(true, 2, true, false, 1, 1), false,
         {"H: Enabled"}},
        {"this enabled", make(true, 1, false, false, 1, 1), make(false, 1, true, false, 1, 1), false,
         {"H: Enabled", "H: Editable"}},
        {"hand cells agree", make(true, 1, true, true, 2, 3), make(true, 9, true, true, 2, 3), true,
         {}},
        {"hand cells differ", make(true, 1, true, true, 2, 3), make(true, 9, true, true, 5, 6), false,
         {"H: Tbl num", "H: Cell num"}},
        {"not by hand", make(true, 1, true, false, 2, 3), make(true, 9, true, false, 2, 3), false,
         {"H: Value"}},
        {"hand differs", make(true, 1, true, false, 2, 3), make(true, 1, true, true, 2, 3), false,
         {"H: Is hand"}},
        {"float grid", make(true, 100.0001f, false, false, 1, 1),
         make(true, 100.0002f, false, false, 1, 1), true, {}},
    };
    // named_leaf stands in as the channel for these checks.
    named_leaf ch("AI1.1");
    for (const cmp_case& c : cases) {
        validator v;
        EXPECT_EQ(c.a.check(&v, c.b, &ch, limit_definition::H), c.equal) << c.what;
        EXPECT_EQ(texts_of(v), c.messages) << c.what;
        EXPECT_EQ(c.a.check(nullptr, c.b, &ch, limit_definition::H), c.equal) << c.what;
    }
}

TEST(discrete_limit, keys)
{
    discrete_limit d;
    s11n::storage node;
    d.save(node);
    // By default the type saves as key "L" and the value is empty.
    EXPECT_EQ(children_of(node), (strings {"enabled=0", "type=L", "value="}));

    s11n::storage in;
    // The key is read regardless of case, so "hh" gives HH.
    in.put("type", "hh", true);
    d.load(in);
    EXPECT_EQ(d.type.value(), limit_definition::HH);

    s11n::storage bad;
    bad.put("type", "XX", true);
    EXPECT_THROW(d.load(bad), std::out_of_range);
    // A failed load leaves the type it had before.
    EXPECT_EQ(d.type.value(), limit_definition::HH);
}

TEST(discrete_limit, equality)
{
    discrete_limit a, b;
    a.type = limit_definition::LL;
    b.type = limit_definition::HH;
    // Disabled limits are equal even when their types differ.
    EXPECT_TRUE(a.check(b)); // both disabled
    a.enabled = b.enabled = true;
    b.type = a.type;
    a.value = "Open";
    b.value = "Shut";
    EXPECT_FALSE(a.check(b));
    // Trailing blanks do not make the values differ.
    b.value = "Open  ";
    EXPECT_TRUE(a.check(b)); // same panel form
    b.type = limit_definition::H;
    EXPECT_FALSE(a.check(b));
}

} // namespace
