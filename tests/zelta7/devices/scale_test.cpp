/*
 * Tests for scale, a low and high pair. Validation requires low to be below high once both are
 * rounded, and two scales compare equal when they agree at the precision shown in the rows. Scales
 * are saved and loaded as the keys low and high through s11n storage and XML, and they print as
 * "[low .. high]". Messages are attached to an owner unit whose display name is AI1.
 */
#include "zelta7/devices/scale.h"

#include "common/s11n.h"
#include "common/s11n_xml.h"
#include "common/validator.h"
#include "zelta7/unit.h"

#include "support/inert_unit.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>

using s11n::storage;

namespace {

class owner : public test::inert<leaf_unit> {
public:
    std::string display_name() const override { return "AI1"; }
    unit* clone() const override { return new owner(*this); }
};

// Builds a scale from two floats so that each table row stays on one line.
scale range(float low, float high)
{
    scale s;
    s.low = low;
    s.high = high;
    return s;
}

} // namespace

TEST(scale, validity)
{
    // Both 0.000001 and 0.000004 round to the same value, so that row is invalid, while 0.00001
    // and 0.00002 stay distinct and pass.
    const struct {
        float low, high;
        bool ok;
        const char* text;
    } rows[] = {
        {0, 100, true, "[0 .. 100]"},
        // Valid on the five-decimal grid although the six-digit text shows both ends alike.
        {-40, -39.99999f, true, "[-40 .. -40]"},
        {100, 100, false, "[100 .. 100]"},
        {100, 0, false, "[100 .. 0]"},
        {0.000001f, 0.000004f, false, "[0 .. 0]"},
        {1.000001f, 1.000004f, false, "[1 .. 1]"},
        {0.00001f, 0.00002f, true, "[1e-05 .. 2e-05]"},
        {-1e6f, 1e6f, true, "[-1e+06 .. 1e+06]"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        const owner o;
        validator store;
        const scale s = range(r.low, r.high);
        EXPECT_EQ(s.to_string(), r.text);
        // validate returns whether the scale is valid and adds exactly one message of kind 1,
        // field 0, with the given label as its prefix.
        EXPECT_EQ(s.validate(o, store, "Scale"), r.ok);
        if (r.ok) {
            EXPECT_TRUE(store.empty());
            continue;
        }
        ASSERT_EQ(store.size(), 1u);
        const validator_message& m = store.messages.front();
        EXPECT_EQ(m.text, std::string("Scale low value must be less high ") + r.text);
        EXPECT_EQ(m.object, &o);
        EXPECT_EQ(m.field, 0);
        EXPECT_EQ(m.kind, 1u);
    }
}

TEST(scale, comparison_to_five_significant_digits)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The rows give the expected precision: 100.0001 and 100.0002 count as equal, as do 1000 and
    // 1000.001, but 1000 and 1000.01 differ. Two NaN lows are equal, NaN against 0 differs, and -0
    // equals 0.
    const struct {
        scale a, b;
        std::vector<std::string> messages;
    } rows[] = {
        {range(100.0001f, 0), range(100.0002f, 0), {}},
        {range(0.5f, 1), range(0.50001f, 1), {"Low"}},
        {range(0, 1000), range(0, 1000.001f), {}},
        {range(0, 1000), range(0, 1000.01f), {"High"}},
        {range(0, 10), range(0, 10.0001f), {"High"}},
        {range(0, 0), range(-0.0f, 0), {}},
        {range(-5, 5), range(5, -5), {"Low", "High"}},
        {range(nan, 1), range(nan, 1), {}},
        {range(nan, 1), range(0, 1), {"Low"}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.a.to_string() + " " + r.b.to_string());
        const owner o;
        validator store;
        // compare returns true only when it adds no message; each difference adds one message, Low
        // or High in that order, attached to the given owner.
        EXPECT_EQ(r.a.compare(&store, r.b, &o), r.messages.empty());
        std::vector<std::string> texts;
        for (const auto& m : store.messages) {
            texts.push_back(m.text);
            EXPECT_EQ(m.object, &o);
        }
        EXPECT_EQ(texts, r.messages);
        // Both directions are checked, so equals must be symmetric.
        EXPECT_EQ(r.a.equals(r.b), r.messages.empty());
        EXPECT_EQ(r.b.equals(r.a), r.messages.empty());
    }
}

TEST(scale, file_keys)
{
    storage root;
    root.name() = "ai";
    range(-12.345678f, 1e6f).save(root.add_child("scale"));
    const storage& node = root.get_child("scale");
    // Exactly two children are saved, low first, and they are written as short text: -12.345678
    // becomes "-12.3457".
    ASSERT_EQ(node.size(), 2u);
    EXPECT_EQ(node.begin()->name(), "low");
    EXPECT_EQ(node.begin()->value(), "-12.3457");
    EXPECT_EQ(node.get_child("high").value(), "1e+06");

    std::ostringstream xml;
    s11n::xml::write(xml, root);
    storage back;
    std::istringstream in(xml.str());
    s11n::xml::read(in, back);
    scale s;
    s.load(back.get_child("scale"));
    // After the XML round trip, the loaded scale equals the rounded text value rather than the
    // original float.
    EXPECT_TRUE(s.equals(range(-12.3457f, 1e6f)));

    storage comma;
    // A comma as the decimal separator is accepted on load, so "0,5" reads as 0.5.
    comma.put("low", std::string("0,5"));
    comma.put("high", std::string("7"));
    s.load(comma);
    EXPECT_EQ(s.low.value(), 0.5f);
    EXPECT_EQ(s.high.value(), 7.0f);
}

TEST(scale, a_broken_node_changes_nothing)
{
    const scale before = range(1, 2);
    // A missing key throws no_child and unparsable text throws cast_error.
    const struct {
        const char* low;
        const char* high;
        bool cast;
    } rows[] = {
        {"5", nullptr, false},
        {nullptr, "5", false},
        {"5", "many", true},
        {"x", "5", true},
    };
    for (const auto& r : rows) {
        storage node;
        if (r.low)
            node.put("low", std::string(r.low));
        if (r.high)
            node.put("high", std::string(r.high));
        scale s = before;
        if (r.cast)
            EXPECT_THROW(s.load(node), storage::cast_error);
        else
            EXPECT_THROW(s.load(node), storage::no_child);
        // The scale keeps 1 and 2 even in the row where low parses and only high fails, so load
        // changes nothing unless both values read.
        EXPECT_EQ(s.low.value(), 1.0f);
        EXPECT_EQ(s.high.value(), 2.0f);
    }
}

TEST(scale, text_form_in_a_stream)
{
    // The stream operator writes the same text as to_string.
    std::ostringstream out;
    out << range(0, 100);
    EXPECT_EQ(out.str(), "[0 .. 100]");
}
