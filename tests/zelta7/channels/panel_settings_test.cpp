/*
 * Checks how one panel's record, panel_settings, and a set of eight of them, panels_settings, are
 * written to and read from an s11n storage node, how their texts are held, and how two of them are
 * compared. A save always writes "enabled", "arch" and "alaram", writes caption and eu only when
 * they are non-empty, and writes screen only when alarm is on. A load resets every field the node
 * lacks, but it reads or clears the screen only when the node's alarm is on. Comparisons add one
 * validator message per differing field, and when both records are disabled they report no
 * difference at all.
 */
#include "test_support.h"

#include "common/s11n.h"
#include "common/validator.h"
#include "zelta7/channels/panel_settings.h"

#include <gtest/gtest.h>

using channels_test::children_of;
using channels_test::named_leaf;
using channels_test::texts_of;
using strings = std::vector<std::string>;

namespace {

TEST(panel_settings, save_writes_only_what_the_record_holds)
{
    struct save_case {
        bool alarm;
        const char* caption;
        const char* eu;
        const char* screen;
        strings expected;
    };
    // The keys always come out in the order enabled, caption, eu, arch, alaram, screen. The third
    // row has a screen but no alarm, so no screen is written. The fourth row has an alarm, so its
    // screen is written, while its empty eu is left out.
    const save_case cases[] = {
        {false, "", "", "", {"enabled=0", "arch=0", "alaram=0"}},
        {true, "", "", "", {"enabled=0", "arch=0", "alaram=1"}},
        {false, "Pump", "m3", "S1", {"enabled=0", "caption=Pump", "eu=m3", "arch=0", "alaram=0"}},
        {true, "Pump", "", "S1", {"enabled=0", "caption=Pump", "arch=0", "alaram=1", "screen=S1"}},
    };
    for (const save_case& c : cases) {
        panel_settings p;
        p.alarm = c.alarm;
        p.set_caption(c.caption);
        p.set_eu(c.eu);
        p.screen = c.screen;
        s11n::storage node;
        p.save(node);
        EXPECT_EQ(children_of(node), c.expected);
    }
    panel_settings p;
    p.enabled = true;
    s11n::storage node;
    // The prefix goes in front of every key, the ones that are always written included.
    p.save(node, "p1_");
    EXPECT_EQ(children_of(node), (strings {"p1_enabled=1", "p1_arch=0", "p1_alaram=0"}));
}

TEST(panel_settings, load_resets_what_the_node_lacks_except_a_screen_without_alarm)
{
    panel_settings p;
    p.arch = true;
    p.alarm = true;
    p.set_caption("Old");
    p.set_eu("bar");
    p.screen = "S9";

    // This node holds only "enabled", so caption and eu become empty and arch and alarm become
    // false, even though each was set before the load.
    s11n::storage only_enabled;
    only_enabled.put("enabled", true);
    p.load(only_enabled);
    EXPECT_TRUE(p.enabled);
    EXPECT_EQ(p.caption, "");
    EXPECT_EQ(p.eu, "");
    EXPECT_FALSE(p.arch);
    EXPECT_FALSE(p.alarm);
    EXPECT_EQ(p.screen, "S9"); // no alarm: the screen stays

    s11n::storage no_alarm_with_screen;
    no_alarm_with_screen.put("alaram", false);
    no_alarm_with_screen.put("screen", "S2", true);
    // The node carries a screen, but its alarm is off, so the stored "S9" survives.
    p.load(no_alarm_with_screen);
    EXPECT_EQ(p.screen, "S9");

    s11n::storage alarm_without_screen;
    alarm_without_screen.put("alaram", true);
    // With the alarm on and no screen child, the screen is cleared instead of being kept.
    p.load(alarm_without_screen);
    EXPECT_TRUE(p.alarm);
    EXPECT_EQ(p.screen, "");

    s11n::storage prefixed;
    prefixed.put("x_caption", "Tank", true);
    prefixed.put("caption", "Wrong", true);
    // With a prefix, only the prefixed key is read, so the plain "caption" child is ignored.
    p.load(prefixed, "x_");
    EXPECT_EQ(p.caption, "Tank");
}

TEST(panel_settings, texts_are_held_in_panel_form)
{
    panel_settings p;
    p.set_caption("Pump  ");
    p.set_eu("m3 ");
    // The setters store the converted form, so a comparison against the raw text would fail
    // whenever the conversion changes it.
    EXPECT_EQ(p.caption, to_panel_text("Pump  "));
    EXPECT_EQ(p.eu, to_panel_text("m3 "));
}

TEST(panel_settings, set_save_and_load)
{
    panels_settings s;
    s.name_eq = false;
    s.items[2].enabled = true;
    s.items[2].set_caption("Third");
    s11n::storage node;
    s.save(node);
    // The set writes "is_name_eq" first, then one "psettings" child holding all eight records,
    // disabled ones included.
    ASSERT_EQ(node.size(), 2u);
    EXPECT_EQ(children_of(node)[0], "is_name_eq=0");
    const s11n::storage& ps = node.get_child("psettings");
    ASSERT_EQ(ps.size(), 8u);
    for (const s11n::storage& c : ps)
        EXPECT_EQ(c.name(), "panel");

    panels_settings back;
    back.load(node);
    EXPECT_FALSE(back.name_eq);
    EXPECT_TRUE(back.items[2].enabled);
    EXPECT_EQ(back.items[2].caption, "Third");
    // With a null validator the comparison only returns its result and records no messages.
    EXPECT_TRUE(back.compare(nullptr, s, nullptr));
}

TEST(panel_settings, set_load_takes_at_most_eight_exact_panel_children)
{
    s11n::storage node;
    s11n::storage& ps = node.add_child("psettings");
    ps.add_child("panel").put("enabled", true);
    // Only children named exactly "panel" count, so this one is skipped and the third "panel"
    // child goes into item 2.
    ps.add_child("Panel").put("enabled", false); // skipped
    ps.add_child("panel").put("enabled", true);
    ps.add_child("panel").put("enabled", true);

    panels_settings s;
    for (panel_settings& p : s.items)
        p.set_caption("keep");
    s.load(node);
    EXPECT_TRUE(s.name_eq); // no "is_name_eq": unchanged
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(s.items[i].enabled);
        // Each loaded panel node lacks a caption, so the "keep" set before the load is reset to
        // empty.
        EXPECT_EQ(s.items[i].caption, "");
    }
    for (int i = 3; i < 8; ++i)
        EXPECT_EQ(s.items[i].caption, "keep") << i;

    s11n::storage nine;
    s11n::storage& ps9 = nine.add_child("psettings");
    for (int i = 0; i < 9; ++i)
        ps9.add_child("panel").put("caption", "P" + std::to_string(i + 1), true);
    panels_settings t;
    t.load(nine);
    // The ninth child is ignored, and item 7 takes the eighth child's caption.
    EXPECT_EQ(t.items[7].caption, "P8");
}

TEST(panel_settings, record_comparison_steps)
{
    named_leaf ch("DI1.1");
    panel_settings a, b;
    a.set_caption("A");
    b.set_caption("B");
    // Both records are disabled, so the differing captions are not reported, and a null validator
    // is accepted.
    EXPECT_TRUE(a.check(nullptr, b, &ch)); // both disabled

    validator v;
    a.enabled = true;
    // When only one side is enabled, the enabled flag is the only thing compared, so exactly one
    // message appears.
    EXPECT_FALSE(a.check(&v, b, &ch));
    EXPECT_EQ(texts_of(v), (strings {"Panel settings: Enabled"}));

    // Enabled on both: every field, and the screen only when this record has an alarm.
    v.clear();
    b.enabled = true;
    b.set_eu("x");
    a.alarm = true;
    a.screen = "S1";
    b.arch = true;
    // The screen is compared because this record's alarm is on, even though the other record's
    // alarm is off. The alarm mismatch itself is reported separately.
    EXPECT_FALSE(a.check(&v, b, &ch));
    EXPECT_EQ(texts_of(v), (strings {"Panel settings: Caption", "Panel settings: eu",
                                     "Panel settings: alarm", "Panel settings: arch",
                                     "Panel settings: screen"}));
    for (const validator_message& m : v.messages) {
        EXPECT_EQ(m.object, &ch);
        EXPECT_EQ(m.kind, 1u);
    }

    v.clear();
    b.alarm = false;
    b.screen = "S2";
    a.alarm = false;
    a.screen = "S3";
    b.set_caption("A");
    b.set_eu("");
    b.arch = false;
    // Captions and eu now match and neither record has an alarm, so the differing screens S2 and
    // S3 go unreported.
    EXPECT_TRUE(a.check(&v, b, &ch)); // no alarm here: screens not compared
}

TEST(panel_settings, captions_compare_in_panel_form)
{
    panel_settings a, b;
    a.enabled = b.enabled = true;
    // Assigning the field directly skips set_caption, so any conversion here happens inside check
    // itself.
    a.caption = "Pump";
    b.caption = "Pump   "; // trailing blanks vanish in the panel form
    EXPECT_TRUE(a.check(nullptr, b, nullptr));
}

TEST(panel_settings, set_comparison_visits_every_pair)
{
    named_leaf ch("AI1.1");
    panels_settings a, b;
    b.name_eq = false;
    a.items[0].enabled = true;
    a.items[7].enabled = true;
    validator v;
    // The name_eq difference is reported first, then one message for each differing pair, here
    // items 0 and 7, in item order.
    EXPECT_FALSE(a.compare(&v, b, &ch));
    EXPECT_EQ(texts_of(v), (strings {"name_eq", "Panel settings: Enabled",
                                     "Panel settings: Enabled"}));
}

} // namespace
