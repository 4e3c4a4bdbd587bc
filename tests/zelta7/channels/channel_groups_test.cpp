/*
 * Tests the list of forty discrete-input groups of sixteen channels each: its saved layout, its
 * names and parent links, how a clone relinks parents, what load accepts and ignores, the channel
 * name in load errors, validation limited to enabled channels, and pairwise verification. Every
 * test uses a fixture that installs a fake environment, as in the channel tests.
 */
#include "test_support.h"

#include "common/s11n.h"
#include "common/validator.h"
#include "zelta7/channels/discrete_input.h"

#include <gtest/gtest.h>

#include <memory>

using namespace channels_test;
using strings = std::vector<std::string>;

namespace {

class channel_groups_test : public ::testing::Test {
protected:
    fake_environment env;
    channel_environment::scoped_override use {env};
    std::unique_ptr<discrete_input_groups> list = std::make_unique<discrete_input_groups>();
};

TEST_F(channel_groups_test, new_list_saves_forty_groups_of_sixteen)
{
    s11n::storage node;
    list->save(node);
    ASSERT_EQ(node.size(), 40u);
    for (const s11n::storage& g : node) {
        EXPECT_EQ(g.name(), "digroup");
        // Each group saves its caption first, followed by sixteen "dinput" children.
        ASSERT_EQ(g.size(), 17u);
        EXPECT_EQ(g.begin()->name(), "caption");
        EXPECT_EQ(g.begin()->value(), "");
        for (auto it = std::next(g.begin()); it != g.end(); ++it)
            EXPECT_EQ(it->name(), "dinput");
    }
}

TEST_F(channel_groups_test, identity_and_names)
{
    EXPECT_EQ(list->item_count(), 40u);
    EXPECT_EQ(list->child_count(), 40u);
    EXPECT_EQ(list->item_key(), "digroup");
    EXPECT_EQ(list->display_name(), "DI Groups");
    EXPECT_EQ(list->id_text(), "DI Groups");
    channel_group& g0 = list->item(0);
    EXPECT_EQ(g0.id_text(), "DI1");
    EXPECT_EQ(list->item(39).id_text(), "DI40");
    EXPECT_EQ(g0.display_name(), "Group DI1");
    g0.caption = "Pumps";
    EXPECT_EQ(g0.display_name(), "Group DI1 - Pumps");
    EXPECT_EQ(g0.item_count(), 16u);
    // item and child return the same object for a group.
    EXPECT_EQ(&g0.item(3), &g0.child(3));
    EXPECT_EQ(g0.item(3).parent(), &g0);
    EXPECT_EQ(g0.parent(), list.get());
    EXPECT_TRUE(g0.is_discrete() && g0.is_input());
    EXPECT_FALSE(g0.is_analog() || g0.is_output());

    std::size_t walked = 0;
    for (auto it = g0.item_begin(); it != g0.item_end(); ++it)
        ++walked;
    EXPECT_EQ(walked, 16u);
    auto end = g0.item_end();
    // Incrementing the end iterator leaves it at the end.
    EXPECT_EQ(++end, g0.item_end()); // never passes the end
}

TEST_F(channel_groups_test, copies_are_linked_to_themselves)
{
    list->item(4).item(2).enabled = true;
    list->item(4).caption = "Fans";
    // A clone of the whole list points its groups and channels at the copy, not at the original. A
    // cloned group has no parent, but its channels point to it.
    const std::unique_ptr<unit> copy(list->clone());
    auto& c = dynamic_cast<discrete_input_groups&>(*copy);
    EXPECT_EQ(c.item(4).parent(), &c);
    EXPECT_EQ(c.item(4).item(2).parent(), &c.item(4));
    EXPECT_EQ(c.item(4).item(2).id_text(), "DI5.3");
    EXPECT_TRUE(c.item(4).item(2).enabled);
    EXPECT_EQ(c.item(4).get_caption(), "Fans");
    const std::unique_ptr<unit> group_copy(list->item(4).clone());
    EXPECT_EQ(group_copy->parent(), nullptr);
    EXPECT_EQ(group_copy->child(0).parent(), group_copy.get());
}

TEST_F(channel_groups_test, load_rules)
{
    s11n::storage node;
    list->save(node);
    // 39 groups, one of another kind and one "Caption" among them.
    s11n::storage short_list;
    int n = 0;
    for (const s11n::storage& g : node) {
        if (n++ == 39)
            break;
        s11n::storage& copy = short_list.add_child("digroup");
        copy = g;
        copy.get_child("caption").value() = "G" + std::to_string(n);
    }
    short_list.add_child("aigroup").add_child("caption").value() = "wrong";
    short_list.begin()->add_child("Caption").value() = "ignored";

    discrete_input_groups loaded;
    // A group that the node does not reach keeps its state.
    loaded.item(39).caption = "keep";
    loaded.load(short_list);
    EXPECT_EQ(loaded.item(0).caption, "G1");
    EXPECT_EQ(loaded.item(38).caption, "G39");
    EXPECT_EQ(loaded.item(39).caption, "keep");

    // 41 groups: the last is ignored; 17 channels: the 17th is ignored.
    s11n::storage long_list;
    for (int i = 0; i < 41; ++i) {
        s11n::storage& g = long_list.add_child("digroup");
        g.put("caption", "L" + std::to_string(i + 1), true);
        // Only the first group gets channels, seventeen of them. The seventeenth disables its
        // channel, so finding all sixteen enabled shows that it was skipped, just as the
        // forty-first group is.
        for (int c = 0; c < (i == 0 ? 17 : 0); ++c)
            g.add_child("dinput").put("enabled", c == 16 ? false : true);
    }
    discrete_input_groups more;
    more.load(long_list);
    EXPECT_EQ(more.item(39).caption, "L40");
    for (std::size_t c = 0; c < 16; ++c)
        EXPECT_TRUE(more.item(0).item(c).enabled) << c;

    // Only a caption: the channels keep their state.
    s11n::storage caption_only;
    // A group node with only a caption changes the caption and leaves the channels as they are.
    caption_only.add_child("digroup").put("caption", "Only", true);
    more.load(caption_only);
    EXPECT_EQ(more.item(0).caption, "Only");
    EXPECT_TRUE(more.item(0).item(5).enabled);

    // Names match exactly, case included.
    s11n::storage wrong_case;
    s11n::storage& g = wrong_case.add_child("digroup");
    g.put("Caption", "Wrong", true);
    g.add_child("Dinput").put("enabled", false);
    more.load(wrong_case);
    EXPECT_EQ(more.item(0).caption, "Only");
    EXPECT_TRUE(more.item(0).item(0).enabled);
}

TEST_F(channel_groups_test, a_channel_load_error_names_the_channel)
{
    s11n::storage node;
    s11n::storage& g = node.add_child("digroup");
    // The first, empty dinput loads without error. The second has a value that does not parse, so
    // the error names DI1.2.
    g.add_child("dinput");
    g.add_child("dinput").put("enabled", "maybe", true);
    try {
        list->load(node);
        ADD_FAILURE();
    } catch (const unit::load_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("DI1.2: load error. ", 0), 0u) << e.what();
    }
}

TEST_F(channel_groups_test, validation_runs_for_enabled_channels_only)
{
    // Every channel of group DI4 gets a 30-character caption on panel 1 and an HT limit. With
    // env.letter set to 'A', this limit gives "Not valid lim in this version".
    env.modules[41] = 1553;
    for (std::size_t i = 0; i < 16; ++i) {
        discrete_input& ch = list->item(3).item(i);
        ch.psettings.items[0].enabled = true;
        ch.psettings.items[0].set_caption(std::string(30, 'x'));
        ch.limit.type = limit_definition::HT;
    }
    env.letter = 'A';
    validator v;
    list->validate(v);
    // With all channels disabled, nothing is validated at all.
    EXPECT_TRUE(v.empty());
    list->item(3).item(9).enabled = true;
    // v is not cleared, but it is still empty, so only the two messages for DI4.10 appear.
    list->validate(v);
    EXPECT_EQ(texts_of(v), (strings {"Channel DI4.10 panel settings 1 caption memory size is exceeded",
                                     "Not valid lim in this version"}));
}

TEST_F(channel_groups_test, set_comparison_visits_every_pair)
{
    discrete_input_groups other;
    // The third argument is the list itself. Both lists start from defaults, so they are equal.
    EXPECT_TRUE(list->verify(nullptr, other, list.get()));
    other.item(5).item(3).bounce = 1.0f;
    other.item(7).item(0).contact = 1;
    EXPECT_FALSE(list->verify(nullptr, other, list.get()));
    // Comparing a single group finds the difference in group 5 and none in group 6, which shows
    // the list compares each pair of groups.
    EXPECT_FALSE(list->item(5).verify(nullptr, other.item(5), &list->item(5)));
    EXPECT_TRUE(list->item(6).verify(nullptr, other.item(6), &list->item(6)));
    validator v; // the list comparison records nothing even with a store at hand
    EXPECT_FALSE(list->verify(nullptr, other, list.get()));
    EXPECT_TRUE(v.empty());
}

} // namespace
