/*
 * Tests tagged_enum, which wraps a table of rows (value, key, caption) supplied by a definition
 * struct, using channel_type, limit_code and a local sample table. They check row order and
 * captions, and saving a value as its key to s11n::storage and loading it back with ASCII-only
 * case folding. They also check what unknown keys and raw values do: an out_of_range with the
 * message "struct <name>: out_of_range" and exactly one log record, found by comparing read_log
 * before and after. Use as named children is covered too.
 */
#include "common/tagged_enum.h"

#include "common/s11n.h"
#include "zelta7/channels/channel_limits.h"
#include "zelta7/channels/channel_type_definition.h"

#include "support/exceptions_log.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

namespace {

using test::count;
using test::read_log;

// Expected message of every failed channel_type lookup; log checks also match it followed by " --
// ".
const char* const channel_invalid = "struct channel_type_definition: out_of_range";

// A table with rows of its own kind, values out of order and a key with non-ASCII bytes.
struct sample_definition {
    TAGGED_ENUM_NAME(sample_definition);
    struct row : tagged_enum_row {
        int weight;
    };
    // Rows are listed in table order: 7, 3, 9. The first row, 7, is what an unknown raw value
    // becomes, which is not the smallest value, 3.
    static std::vector<row> build()
    {
        return {
            {{7, "seven", "Seven"}, 70},
            {{3, "Three", "Three"}, 30},
            {{9, "\xC3\xA4pfel", "Apples"}, 90},   // "äpfel" in UTF-8
        };
    }
};
using sample = tagged_enum<sample_definition>;

} // namespace

TEST(tagged_enum, channel_type_table)
{
    const auto& all = channel_type_definition::values();
    const auto& valid = channel_type_definition::valid_values();
    const char* const keys[] = {"di", "ai", "pi", "ni", "do", "ao", "err"};
    const char* const captions[] = {"Discrete input", "Analog input", "Pulse input", "Network input",
                                    "Discrete output", "Current output", "Error"};
    ASSERT_EQ(all.size(), 7u);
    ASSERT_EQ(valid.size(), 6u);
    // Row i must carry value i. valid_values is expected to hold the same rows minus the last
    // ("err"), so only the first six positions are compared.
    for (std::uint32_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].value, i);
        EXPECT_EQ(all[i].key, keys[i]);
        EXPECT_EQ(all[i].caption, captions[i]);
        if (i < valid.size()) {
            EXPECT_EQ(valid[i].key, keys[i]);
        }
    }
    // Comparing addresses checks that values() and definitions() hand back one shared table.
    EXPECT_EQ(&all, &channel_type::definitions()) << "one table, built once";
    EXPECT_EQ(channel_type(channel_type_definition::do_).key(), "do");
    EXPECT_EQ(channel_type::caption(channel_type_definition::ao), "Current output");
    EXPECT_EQ(channel_type().value(), 0u) << "a new value is the first row's";
}

// Every row saves as its key and loads back, also with the key in other letter cases.
TEST(tagged_enum, save_by_key_and_load_ignoring_case)
{
    for (const auto& r : channel_type::definitions()) {
        const channel_type t(r.value);
        s11n::storage node;
        t.save(node);
        EXPECT_EQ(node.value(), r.key);
        // Each key is tried in three spellings: as stored, all upper case, and first letter upper,
        // e.g. "ao", "AO", "Ao".
        for (const std::string& text : {r.key, to_upper(r.key), std::string(1, static_cast<char>(
                                                                     std::toupper(r.key[0]))) +
                                                                     r.key.substr(1)}) {
            // Starting from err means a load that changed nothing fails for every row but err.
            channel_type back(channel_type_definition::err);
            node.set_value(text);
            back.load(node);
            EXPECT_EQ(back.value(), r.value) << text;
        }
    }
    for (const auto& r : sample::definitions()) {
        s11n::storage node;
        // The static save writes the key of a raw value without needing an instance.
        sample::save(node, r.value);
        sample back;
        back.load(node);
        EXPECT_EQ(back.value(), r.value);
        // definition() yields the whole row, so the extra weight field comes back with the loaded
        // value.
        EXPECT_EQ(back.definition().weight, r.weight);
    }
}

TEST(tagged_enum, case_folding_is_ascii_only)
{
    EXPECT_TRUE(tagged_enum_key_equals("DI", "di"));
    EXPECT_TRUE(tagged_enum_key_equals("0x1", "0X1"));
    EXPECT_FALSE(tagged_enum_key_equals("di", "di "));
    EXPECT_FALSE(tagged_enum_key_equals("d", "di"));
    // "Äpfel" and "äpfel" differ in a non-ASCII letter: no match.
    EXPECT_FALSE(tagged_enum_key_equals("\xC3\x84pfel", "\xC3\xA4pfel"));
    // Only ASCII letters fold: the non-ASCII bytes match exactly on both sides and "PFEL" folds to
    // "pfel".
    EXPECT_TRUE(tagged_enum_key_equals("\xC3\xA4PFEL", "\xC3\xA4pfel"));
    // '@' and '`' sit next to the letters; they are not letters.
    EXPECT_FALSE(tagged_enum_key_equals("@", "`"));
    // '[' and '{' sit the same distance apart as 'A' and 'a', so a fold applied to non-letters
    // would wrongly match them.
    EXPECT_FALSE(tagged_enum_key_equals("[", "{"));
}

TEST(tagged_enum, unknown_key_fails_and_keeps_the_value)
{
    // Each text is close to a key without being one: a wrong letter, empty, an inner space, a
    // longer word, and upper case that differs outside ASCII.
    const char* const bad[] = {"dx", "", "d i", "discrete", "\xC3\x84PFEL"};
    for (const char* text : bad) {
        s11n::storage node;
        node.set_value(text);
        channel_type t(channel_type_definition::ao);
        // Snapshot of the log; the text past its length is exactly what this load writes.
        const std::string before = read_log();
        try {
            t.load(node);
            ADD_FAILURE() << text;
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), channel_invalid);
        }
        // After the throw the object still holds ao, the value it had before load.
        EXPECT_EQ(t.value(), channel_type_definition::ao);
        const std::string log = read_log().substr(before.size());
        EXPECT_EQ(count(log, std::string(": ") + channel_invalid + " -- "), 1u) << log;
        EXPECT_NE(log.find("tagged_enum_traits<struct channel_type_definition>::handle_invalid"),
                  std::string::npos)
            << log;
    }
    s11n::storage node;
    node.set_value("\xC3\x84PFEL");
    sample s;
    try {
        s.load(node);
        FAIL();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "struct sample_definition: out_of_range");
    }
}

// A lookup of text that need not be a key: the row ignoring ASCII case, null without a log record
// for a miss.
TEST(tagged_enum, try_find_key_returns_null_for_a_miss)
{
    // Pointer equality shows try_find_key returns the very row that find returns.
    EXPECT_EQ(sample::try_find_key("THREE"), &sample::find(3));
    EXPECT_EQ(sample::try_find_key("\xC3\xA4PFEL"), &sample::find(9));
    const std::string before = read_log();
    for (const char* text : {"", "thre", "\xC3\x84PFEL", "seven "})
        EXPECT_EQ(sample::try_find_key(text), nullptr) << text;
    // Misses return null and leave the log unchanged, unlike load and find.
    EXPECT_EQ(read_log(), before);
}

TEST(tagged_enum, raw_value_missing_from_table_becomes_first_row)
{
    const std::string before = read_log();
    // 42 is not in the table; the object is expected to fall back to di without throwing and to
    // leave one log record.
    const channel_type t(42);
    EXPECT_EQ(t.value(), channel_type_definition::di);
    EXPECT_EQ(t.key(), "di");
    const sample s(4);
    EXPECT_EQ(s.value(), 7u) << "the first row, not the smallest value";
    const std::string log = read_log().substr(before.size());
    EXPECT_EQ(count(log, std::string(": ") + channel_invalid + " -- "), 1u) << log;
    EXPECT_EQ(count(log, ": struct sample_definition: out_of_range -- "), 1u) << log;

    // A raw value that is in the table is kept, and its row's weight comes with it.
    EXPECT_EQ(sample(3).value(), 3u);
    EXPECT_EQ(sample(3).definition().weight, 30);
}

// The failed lookup's record names one fixed place, whatever enumeration failed: the message,
// then the location "common/tagged_enum > <the instance's function> > line 101".
TEST(tagged_enum, failed_lookup_logs_a_fixed_location)
{
    // Runs a lookup that must throw and returns only the log text written during that call.
    const auto tail_of = [](auto lookup) {
        const std::string before = read_log();
        EXPECT_THROW(lookup(), std::out_of_range);
        return read_log().substr(before.size());
    };
    struct row {
        std::string log;
        const char* name;
    };
    const row rows[] = {
        {tail_of([] { limit_code::find(6); }), "limit_definition"},
        {tail_of([] { channel_type::key(7); }), "channel_type_definition"},
        {tail_of([] { sample::find(8); }), "sample_definition"},
    };
    for (const row& r : rows) {
        const std::string record = std::string(": struct ") + r.name + ": out_of_range -- common/tagged_enum > "
                                   + "tagged_enum_traits<struct " + r.name + ">::handle_invalid > line 101\r\n";
        EXPECT_EQ(count(r.log, record), 1u) << r.log;
        // A single newline in the tail shows that exactly one record was written.
        EXPECT_EQ(count(r.log, "\n"), 1u) << "one record: " << r.log;
    }
}

TEST(tagged_enum, invalid_value_has_no_key)
{
    EXPECT_THROW(channel_type::key(7), std::out_of_range);
    EXPECT_THROW(channel_type::find(0xFFFFFFFFu), std::out_of_range);
    s11n::storage node;
    node.set_value("before");
    // Saving an invalid value throws before anything is written, so the node keeps "before".
    EXPECT_THROW(channel_type::save(node, 99), std::out_of_range);
    EXPECT_EQ(node.value(), "before");
}

// Objects keep an enumeration as a child holding its key.
TEST(tagged_enum, as_a_named_child)
{
    s11n::storage node;
    channel_type(channel_type_definition::ni).put(node, "type");
    sample(9).put(node, "fruit");
    EXPECT_EQ(node.get_child("type").value(), "ni");

    channel_type t;
    EXPECT_TRUE(node.get("type", t));
    EXPECT_EQ(t.value(), channel_type_definition::ni);
    // A missing child makes get return false and leaves t as it was.
    EXPECT_FALSE(node.get("missing", t));
    EXPECT_EQ(t.value(), channel_type_definition::ni);
    sample s;
    EXPECT_TRUE(node.get("fruit", s));
    EXPECT_EQ(s.value(), 9u);

    s11n::storage list;
    for (const char* k : {"AO", "di", "Err"})
        list.put("t", k);
    std::vector<channel_type> read;
    // get_n reads at most 2 of the 3 "t" children, in the order they were put, folding "AO" to ao.
    list.get_n("t", std::back_inserter(read), 2);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].value(), channel_type_definition::ao);
    EXPECT_EQ(read[1].value(), channel_type_definition::di);

    node.get_child("type").set_value("xx");
    // A child holding an unknown key makes get throw rather than return false, and t keeps ni.
    EXPECT_THROW(node.get("type", t), std::out_of_range);
    EXPECT_EQ(t.value(), channel_type_definition::ni);
}
