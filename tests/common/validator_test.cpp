/*
 * Exercises the validator that gathers configuration check results. add and the scope helpers
 * record a message only when a condition is false and hand the condition back; the reference,
 * channel, object and range checks build their texts from what they judge. A message carries a
 * kind, the text, the object with its display name as source, a field number and a symbol.
 * validator::warning is kind 0, and the default error kind is 1. Each test uses fresh validators;
 * the named unit below supplies the source text.
 */
#include "common/validator.h"

#include "zelta7/cnumber.h"
#include "zelta7/unit.h"

#include "support/inert_unit.h"

#include "support/validator_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using test::texts_of;

namespace {

// The cnumber value that stands for a missing group or index in the references below.
constexpr std::uint32_t none = cnumber::none;

// A unit whose display name is fixed at construction; clone copies it, name included, so messages
// can be matched by source.
class named : public test::inert<leaf_unit> {
public:
    explicit named(std::string name) : name_(std::move(name)) {}
    std::string display_name() const override { return name_; }
    unit* clone() const override { return new named(*this); }

private:
    std::string name_;
};

TEST(validator, add_records_only_failures)
{
    const named obj("Regulator 1");
    validator v;
    EXPECT_TRUE(v.empty());
    EXPECT_TRUE(v.add(true, "fine", &obj));
    EXPECT_TRUE(v.empty());

    // A failure returns false and stores every argument; source is not passed in but read from the
    // object's display_name.
    EXPECT_FALSE(v.add(false, "Broken", &obj, 3, validator::warning, "PUMP"));
    ASSERT_EQ(v.messages.size(), 1u);
    const validator_message& m = v.messages[0];
    EXPECT_EQ(m.kind, 0u);
    EXPECT_EQ(m.text, "Broken");
    EXPECT_EQ(m.object, &obj);
    EXPECT_EQ(m.source, "Regulator 1");
    EXPECT_EQ(m.field, 3);
    EXPECT_EQ(m.symbol, "PUMP");

    // Omitted arguments default to kind 1, field -1 and an empty symbol.
    EXPECT_FALSE(v.add(false, "Defaults", &obj));
    EXPECT_EQ(v.messages[1].kind, 1u);
    EXPECT_EQ(v.messages[1].field, -1);
    EXPECT_EQ(v.messages[1].symbol, "");

    v.clear();
    EXPECT_TRUE(v.empty());
}

TEST(validator, scope_checks_record_errors_with_the_prefix)
{
    const named obj("DI1.1");
    validator v;
    // A first message is stored so the scope's messages land at positions 1 and 2 after it.
    v.add(false, "w", &obj, 7, validator::warning, "sym");

    // With a null validator, check only returns the condition and records nothing, so the prefix
    // is never used.
    const validator::scope quiet(nullptr, &obj, "ignored");
    EXPECT_FALSE(quiet.check(false, "Enabled"));
    EXPECT_TRUE(quiet.check(true, "Enabled"));

    // A prefix is joined to the text with ": ", and a scope without one stores the text as is.
    // Both member and static check forms record with kind 1, field -1, no symbol and the scope's
    // object.
    const validator::scope prefixed(&v, &obj, "Panel 2");
    EXPECT_FALSE(prefixed.check(false, "Caption"));
    EXPECT_TRUE(validator::check(prefixed, true, "Caption"));
    const validator::scope bare(&v, &obj);
    EXPECT_FALSE(validator::check(bare, false, "Items count"));

    ASSERT_EQ(v.messages.size(), 3u);
    EXPECT_EQ(v.messages[1].text, "Panel 2: Caption");
    EXPECT_EQ(v.messages[1].kind, 1u);
    EXPECT_EQ(v.messages[1].field, -1);
    EXPECT_EQ(v.messages[1].symbol, "");
    EXPECT_EQ(v.messages[1].object, &obj);
    EXPECT_EQ(v.messages[2].text, "Items count");
}

TEST(validator, counts_by_kind)
{
    const named obj("x");
    validator v;
    // Kind 2 is counted neither as an error nor as a warning.
    v.add(false, "e1", &obj, -1, 1);
    v.add(false, "w1", &obj, -1, 0);
    v.add(false, "e2", &obj, -1, 1);
    v.add(false, "odd", &obj, -1, 2);
    EXPECT_EQ(v.error_count(), 2u);
    EXPECT_EQ(v.warning_count(), 1u);
    // The free functions count over any iterator range: from the second message on, one error (e2)
    // remains; from the third on, no warning.
    EXPECT_EQ(count_errors(v.messages.begin() + 1, v.messages.end()), 1u);
    EXPECT_EQ(count_warnings(v.messages.begin() + 2, v.messages.end()), 0u);
}

TEST(validator, unique_keeps_the_first_of_repeats)
{
    const named a("a"), b("b");
    validator v;
    // Messages are repeats when text, object, field and kind all match; symbol and source are
    // ignored. The first of each set stays in place with its own symbol, so five remain: the
    // first, the three variants and "other".
    v.add(false, "same", &a, 1, 1, "first");
    v.add(false, "same", &b, 1, 1);        // other object
    v.add(false, "same", &a, 2, 1);        // other field
    v.add(false, "same", &a, 1, 0);        // other kind
    v.add(false, "same", &a, 1, 1, "second"); // repeat: only the symbol differs
    v.messages.back().source = "elsewhere";   // nor does the source count
    v.add(false, "other", &a, 1, 1);
    v.add(false, "same", &b, 1, 1);        // repeat
    v.unique();
    ASSERT_EQ(v.messages.size(), 5u);
    EXPECT_EQ(v.messages[0].symbol, "first");
    EXPECT_EQ(texts_of(v), (std::vector<std::string> {"same", "same", "same", "same", "other"}));
    EXPECT_EQ(v.messages[1].object, &b);
    EXPECT_EQ(v.messages[2].field, 2);
    EXPECT_EQ(v.messages[3].kind, 0u);
}

TEST(validator, unique_leaves_large_stores_alone)
{
    const named obj("x");
    // Below 5000 messages, unique leaves the ten repeating texts m0 to m9 and "last", 11 in all.
    // At 5000 and above it changes nothing; both sides of the limit are checked.
    for (std::size_t n : {4999u, 5000u, 5001u}) {
        validator v;
        // n - 1 messages cycle through ten texts, then "last" makes n.
        for (std::size_t i = 0; i + 1 < n; ++i)
            v.add(false, "m" + std::to_string(i % 10), &obj);
        v.add(false, "last", &obj);
        ASSERT_EQ(v.messages.size(), n);
        v.unique();
        EXPECT_EQ(v.messages.size(), n < 5000 ? 11u : n) << n;
        EXPECT_EQ(v.messages.back().text, "last");
    }
}

TEST(validator, debug_guard)
{
    validator v;
    {
        // A guard given true turns the mode on while it lives, and one given false leaves it as it
        // is. After either guard's scope, debug_mode reads false here, even when it was set true
        // before.
        validator::debug_guard g(v, true);
        EXPECT_TRUE(v.debug_mode);
    }
    EXPECT_FALSE(v.debug_mode);
    v.set_debug_mode(true);
    {
        validator::debug_guard g(v, false);
        EXPECT_TRUE(v.debug_mode);
    }
    EXPECT_FALSE(v.debug_mode);
}

// ---- reference checks --------------------------------------------------------------------

struct ref_case {
    cnumber ref;
    bool must_exist;
    // must_exist is passed to check_ref, and result is the value the call must return.
    bool result;
    const char* text; // empty: no message
};

TEST(validator, check_ref_by_kind_of_reference)
{
    // No configuration objects exist yet, so every well-formed reference is not found.
    const ref_case cases[] = {
        {cnumber(), true, false, "Source is empty"},
        {cnumber(0, none), true, false, "Source is unknown: DI1"},
        {cnumber(79, none), true, false, "Source is unknown: AI40"},
        {cnumber(164, 3), true, false, "Source is unknown: "},
        {cnumber(65533, 1), true, false, "Source is unknown: "},
        {cnumber(none, 4), true, false, "Source is unknown: "},
        {cnumber(166, 0), true, false, "Source is unknown: "},
        {cnumber::from_argument(2), true, true, ""},
        {cnumber::from_subprogram("MAIN"), true, true, ""},
        {cnumber(0, 16), true, false, "Source DI1.17 is invalid"},
        {cnumber(0, 0), true, false, "Source DI1.1 not found"},
        {cnumber(160, 4), true, false, "Source Regulator 5 not found"},
        {cnumber(160, 100), true, false, "Source is empty"},
        {cnumber(163, 2), true, false, "Source STG3 not found"},
        {cnumber(163, 80), true, false, "Source is empty"},
        {cnumber(161, 0), true, false, "Source TBL1 not found"},
        {cnumber(161, 0), false, true, ""},
        {cnumber(161, 255), false, false, "Source is empty"},
        {cnumber(162, 9), true, false, "Source TSK10 not found"},
    };
    const named obj("Valve 1");
    // A fresh validator per case makes the message count exactly zero or one.
    for (const ref_case& c : cases) {
        validator v;
        EXPECT_EQ(v.check_ref(c.ref, &obj, "Source", 4, validator::error, c.must_exist), c.result)
            << c.text;
        // An empty expected text means the check must record nothing.
        if (*c.text == 0) {
            EXPECT_TRUE(v.empty()) << c.ref.group << "/" << c.ref.index;
            continue;
        }
        ASSERT_EQ(v.messages.size(), 1u) << c.text;
        EXPECT_EQ(v.messages[0].text, c.text);
        EXPECT_EQ(v.messages[0].field, 4);
        EXPECT_EQ(v.messages[0].kind, 1u);
        EXPECT_EQ(v.messages[0].object, &obj);
    }
}

TEST(validator, check_channel_ref)
{
    const named obj("Regulator 1");
    validator v;
    // In warning kind every message carries kind 0 and the given field. A channel group with no
    // index (DI4) or index 16 (DI1.17) is invalid, while a well-formed channel that does not exist
    // is not found.
    EXPECT_FALSE(v.check_channel_ref(cnumber(), &obj, "Input", 2, validator::warning));
    EXPECT_FALSE(v.check_channel_ref(cnumber(0, 16), &obj, "Input", 2, validator::warning));
    EXPECT_FALSE(v.check_channel_ref(cnumber(3, none), &obj, "Input", 2, validator::warning));
    EXPECT_FALSE(v.check_channel_ref(cnumber(45, 1), &obj, "Input", 2, validator::warning));
    EXPECT_EQ(texts_of(v), (std::vector<std::string> {"Input is empty", "Input DI1.17 is invalid",
                                                   "Input DI4 is invalid",
                                                   "Input AI6.2 not found"}));
    for (const validator_message& m : v.messages) {
        EXPECT_EQ(m.kind, 0u);
        EXPECT_EQ(m.field, 2);
    }

    // A valid reference to something other than a channel fails without a message.
    v.clear();
    EXPECT_FALSE(v.check_channel_ref(cnumber(160, 0), &obj, "Input", 2, validator::error));
    EXPECT_FALSE(
        v.check_channel_ref(cnumber::from_subprogram("X"), &obj, "Input", 2, validator::error));
    EXPECT_TRUE(v.empty());
}

TEST(validator, object_reference_checks)
{
    const named obj("Stage 1");
    validator v;
    // A channel reference handed to the regulator check is still reported by its channel name as
    // not found. Table index 254 reads as TBL255 and fails only when the table must exist.
    EXPECT_FALSE(v.check_regulator_ref(cnumber(), &obj, "Reg", 1, validator::error));
    EXPECT_FALSE(v.check_regulator_ref(cnumber(160, 0), &obj, "Reg", 1, validator::error));
    EXPECT_FALSE(v.check_regulator_ref(cnumber(0, 0), &obj, "Reg", 1, validator::error));
    EXPECT_FALSE(v.check_stage_ref(cnumber(163, 0), &obj, "Next", 1, validator::error));
    EXPECT_FALSE(v.check_task_ref(cnumber(162, 0), &obj, "Task", 1, validator::error));
    EXPECT_FALSE(v.check_task_ref(cnumber(), &obj, "Task", 1, validator::error));
    EXPECT_TRUE(v.check_table_ref(cnumber(161, 254), &obj, "Table", 1, validator::error, false));
    EXPECT_FALSE(v.check_table_ref(cnumber(161, 254), &obj, "Table", 1, validator::error, true));
    EXPECT_EQ(texts_of(v), (std::vector<std::string> {"Reg is empty", "Reg Regulator 1 not found",
                                                   "Reg DI1.1 not found", "Next STG1 not found",
                                                   "Task TSK1 not found", "Task is empty",
                                                   "Table TBL255 not found"}));
}

TEST(validator, check_range_includes_both_bounds_on_a_five_decimal_grid)
{
    const named obj("Regulator 1");
    const struct {
        float low, high, value;
        bool ok;
    } cases[] = {
        {0, 100, 0, true},         {0, 100, 100, true},        {0, 100, 50.5f, true},
        {0, 100, -0.0001f, false}, {0, 100, 100.0001f, false}, {0, 1, 1.000004f, true},
        {0, 100, -0.000004f, true}, {0.1f, 999.9f, 0.1f, true}, {0.1f, 999.9f, 0.09999f, false},
        {-999, 9999, -999, true},  {-999, 9999, -9999, false},
    };
    for (const auto& c : cases) {
        validator v;
        EXPECT_EQ(v.check_range({c.low, c.high}, &obj, c.value, "Kp", 5), c.ok) << c.value;
        EXPECT_EQ(v.messages.size(), c.ok ? 0u : 1u) << c.value;
    }

    validator v;
    // The text is the name followed by "must be in [low .. high]". Each bound is printed with at
    // least one decimal, so -999 shows as -999.0. The kind defaults to 1, and the field is kept as
    // given.
    v.check_range({0.1f, 999.9f}, &obj, 1000, "Int kontur: group1 coeff Ti", 0);
    v.check_range({-999, 9999}, &obj, -1000, "Min task", 3);
    ASSERT_EQ(v.messages.size(), 2u);
    EXPECT_EQ(v.messages[0].text, "Int kontur: group1 coeff Ti must be in [0.1 .. 999.9]");
    EXPECT_EQ(v.messages[0].kind, 1u);
    EXPECT_EQ(v.messages[0].field, 0);
    EXPECT_EQ(v.messages[1].text, "Min task must be in [-999.0 .. 9999.0]");
    EXPECT_EQ(v.messages[1].field, 3);
}

} // namespace
