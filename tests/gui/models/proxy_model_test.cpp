/*
 * Tests proxy_model, a filter over a unit_model of a zelta7 root. It is steered by a kind bit
 * mask, an optional filter function on cnumber, a mode, and two static switches named active and
 * assigned. Because the switches are shared by every proxy, the fixture clears them before and
 * after each test. Each proxy is parented to owner and gets a fresh source model. After a switch,
 * the mode or a unit changes, invalidate reruns the filter. Channel bits show the channels
 * container and the matching channels, output type bits test discrete output channels but not
 * their groups, and the completion list is built from named channels.
 */
#include "gui/models/proxy_model.h"
#include "gui/models/unit_model.h"

#include "support/gui_model_tester.h"

#include "zelta7/channels/analog_input.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/discrete_input.h"
#include "zelta7/channels/channels.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/process/regulator.h"
#include "zelta7/process/regulator_list.h"
#include "zelta7/process/table.h"
#include "zelta7/program/block.h"
#include "zelta7/program/block_type.h"
#include "zelta7/program/name_hash.h"
#include "zelta7/program/subprogram.h"
#include "zelta7/zelta7.h"

#include <gtest/gtest.h>

#include <set>

namespace {

class proxy_model_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        // active and assigned are static, so a value left by one test would reach every proxy in
        // the next.
        proxy_model::active = false;
        proxy_model::assigned = false;
    }
    void TearDown() override
    {
        proxy_model::active = false;
        proxy_model::assigned = false;
    }

    // A proxy over a fresh unit model of root, under the model tester.
    proxy_model* make(int mask, unit* over = nullptr, proxy_model::filter_type filter = {})
    {
        auto* proxy = new proxy_model(&owner, mask, std::move(filter));
        // The source can be rooted at any unit. The group bits below rely on that.
        proxy->setSourceModel(new unit_model(nullptr, over ? over : &root, false));
        test::attach_model_tester(proxy);
        return proxy;
    }

    // The units shown at the top level of the proxy.
    std::set<const unit*> top(const proxy_model& proxy) const
    {
        std::set<const unit*> shown;
        for (int r = 0; r < proxy.rowCount(); ++r)
            shown.insert(proxy.unit_at(proxy.index(r, 0)));
        return shown;
    }

    // A unit counts as shown when the proxy gives it a valid index.
    bool shown(const proxy_model& proxy, const unit& u) const { return proxy.index_of(&u).isValid(); }

    discrete_output& dout(std::size_t group, std::size_t i)
    {
        // Channel i of discrete output group number group.
        return static_cast<discrete_output&>(root.chans.discrete_outputs().child(group).child(i));
    }

    QObject owner;
    zelta7 root;
};

TEST_F(proxy_model_test, channel_bits_offer_the_container_and_their_kinds_only)
{
    proxy_model* analog = make(proxy_model::analog_inputs);
    // Only the channels container is offered at the top, with analog inputs and their channels
    // under it.
    EXPECT_EQ(top(*analog), std::set<const unit*> { &root.chans });
    EXPECT_TRUE(shown(*analog, root.chans.analog_inputs()));
    EXPECT_TRUE(shown(*analog, root.chans.analog_inputs().child(3).child(2)));
    EXPECT_FALSE(shown(*analog, root.chans.discrete_inputs()));
    EXPECT_FALSE(shown(*analog, root.regs));

    proxy_model* all = make(proxy_model::all_channels);
    EXPECT_TRUE(shown(*all, root.chans.discrete_outputs().child(0).child(9)));
    EXPECT_TRUE(shown(*all, root.chans.analog_outputs()));
}

TEST_F(proxy_model_test, group_bits_need_a_model_rooted_below_the_container)
{
    proxy_model* at_root = make(proxy_model::all_groups);
    // Rooted at the whole project, the group bits show nothing.
    EXPECT_EQ(at_root->rowCount(), 0);
    proxy_model* at_channels = make(proxy_model::all_groups, &root.chans);
    // Rooted at the channels, the four containers show, analog outputs hold 40 groups, and the
    // groups have no child rows.
    EXPECT_EQ(at_channels->rowCount(), 4);
    const QModelIndex groups = at_channels->index_of(&root.chans.analog_outputs());
    EXPECT_EQ(at_channels->rowCount(groups), 40);
    EXPECT_EQ(at_channels->rowCount(at_channels->index(0, 0, groups)), 0);
    proxy_model* do_only = make(proxy_model::do_groups, &root.chans);
    EXPECT_EQ(top(*do_only), std::set<const unit*> { &root.chans.discrete_outputs() });
}

TEST_F(proxy_model_test, output_type_bits_test_channels_but_not_groups)
{
    dout(2, 3).type = out_type_definition::pwm;
    dout(2, 4).type = out_type_definition::rim;
    proxy_model* pwm = make(proxy_model::pwm_outputs);
    EXPECT_TRUE(shown(*pwm, dout(2, 3)));
    EXPECT_FALSE(shown(*pwm, dout(2, 4)));
    // A group without any PWM output still shows, empty.
    const QModelIndex empty_group = pwm->index_of(&root.chans.discrete_outputs().child(0));
    ASSERT_TRUE(empty_group.isValid());
    EXPECT_EQ(pwm->rowCount(empty_group), 0);

    // Expected visibility of the PWM channel dout(2, 3), the RIM channel dout(2, 4) and dout(2,
    // 5), whose type is left as it is.
    struct row {
        int mask;
        bool pwm_shown;
        bool rim_shown;
        bool plain_shown;
    };
    const row rows[] = {
        { proxy_model::rim_outputs, false, true, false },
        { proxy_model::not_pwm_outputs, false, true, true },
        { proxy_model::not_rim_outputs, true, false, true },
        { proxy_model::plain_outputs, false, false, true },
        { proxy_model::pwm_outputs | proxy_model::rim_outputs, true, true, false },
    };
    for (const row& r : rows) {
        proxy_model* p = make(r.mask);
        EXPECT_EQ(shown(*p, dout(2, 3)), r.pwm_shown) << std::hex << r.mask;
        EXPECT_EQ(shown(*p, dout(2, 4)), r.rim_shown) << std::hex << r.mask;
        EXPECT_EQ(shown(*p, dout(2, 5)), r.plain_shown) << std::hex << r.mask;
    }
}

TEST_F(proxy_model_test, regulator_bits_leave_out_cascade_halves)
{
    for (int i = 0; i < 4; ++i) {
        regulator r;
        // Only regulator 0 is cascaded.
        r.casc = i == 0;
        root.regs.push_back(r);
    }
    // With the regulators bit, regulator 1 is hidden beside the cascaded regulator 0, which still
    // shows.
    proxy_model* masters = make(proxy_model::regulators);
    EXPECT_TRUE(shown(*masters, root.regs.child(0)));
    EXPECT_FALSE(shown(*masters, root.regs.child(1)));
    EXPECT_TRUE(shown(*masters, root.regs.child(2)));
    // The uncascaded bit leaves out both regulator 0 and regulator 1.
    proxy_model* single = make(proxy_model::uncascaded_regulators);
    EXPECT_FALSE(shown(*single, root.regs.child(0)));
    EXPECT_FALSE(shown(*single, root.regs.child(1)));
    EXPECT_TRUE(shown(*single, root.regs.child(3)));
    // The filter function receives each regulator's cnumber and hides index 2.
    proxy_model* filtered = make(proxy_model::regulators, nullptr, [](const cnumber& ref) { return ref.index != 2; });
    EXPECT_FALSE(shown(*filtered, root.regs.child(2)));
    EXPECT_TRUE(shown(*filtered, root.regs.child(3)));
}

TEST_F(proxy_model_test, active_and_assigned_filter_channels_but_assigned_shows_regulators)
{
    regulator off;
    root.regs.push_back(off);
    auto& enabled_ai = static_cast<analog_input&>(root.chans.analog_inputs().child(5).child(1));
    enabled_ai.enabled = true;
    proxy_model* tree = make(0);
    tree->set_mode(proxy_model::project_tree_mode);
    tree->invalidate();
    EXPECT_TRUE(shown(*tree, root.regs.child(0)));
    EXPECT_TRUE(shown(*tree, root.chans.analog_inputs().child(0).child(0)));

    // With active set, the disabled regulator goes while its container stays. Only analog group 5,
    // which holds the enabled input, keeps a row.
    proxy_model::active = true;
    tree->invalidate();
    EXPECT_FALSE(shown(*tree, root.regs.child(0)));
    EXPECT_TRUE(shown(*tree, root.regs));
    EXPECT_TRUE(shown(*tree, enabled_ai));
    EXPECT_FALSE(shown(*tree, root.chans.analog_inputs().child(0).child(0)));
    EXPECT_FALSE(shown(*tree, root.chans.analog_inputs().child(0)));
    EXPECT_TRUE(shown(*tree, root.chans.analog_inputs().child(5)));
    EXPECT_FALSE(shown(*tree, root.chans.discrete_inputs()));

    proxy_model::active = false;
    // With assigned instead, the regulator shows again.
    proxy_model::assigned = true;
    tree->invalidate();
    EXPECT_TRUE(shown(*tree, root.regs.child(0)));
    EXPECT_FALSE(shown(*tree, enabled_ai)); // no module carries its group
}

TEST_F(proxy_model_test, a_subprogram_called_from_a_group_shows_only_under_it)
{
    subprogram group;
    group.set_caption("Group");
    group.type = SUBPROGRAM_GROUP;
    subprogram called;
    called.set_caption("Called");
    subprogram free;
    free.set_caption("Free");
    root.prog.push_back(group);
    root.prog.push_back(called);
    root.prog.push_back(free);
    subprogram& g = static_cast<subprogram&>(root.prog.child(0));
    block& b = g.add_block(OP_ADD);
    b.add_value_arg(static_cast<float>(name_hash("Called")));
    ASSERT_NE(root.prog.group_member_block(name_hash("Called")), nullptr);

    // In tree mode the subprogram called by the group has no row of its own, while the group and
    // the free one keep theirs.
    proxy_model* tree = make(0);
    tree->set_mode(proxy_model::project_tree_mode);
    tree->invalidate();
    EXPECT_TRUE(shown(*tree, root.prog.child(0)));
    EXPECT_FALSE(shown(*tree, root.prog.child(1)));
    EXPECT_TRUE(shown(*tree, root.prog.child(2)));

    // free_subprograms shows the program list with only Free under it, leaving out both the group
    // and the subprogram it calls.
    proxy_model* pick = make(proxy_model::free_subprograms);
    EXPECT_EQ(top(*pick), std::set<const unit*> { &root.prog });
    EXPECT_FALSE(shown(*pick, root.prog.child(0)));
    EXPECT_FALSE(shown(*pick, root.prog.child(1)));
    EXPECT_TRUE(shown(*pick, root.prog.child(2)));
}

TEST_F(proxy_model_test, completion_lists_named_channels_by_kind_whatever_their_output_type)
{
    // Only channels given a program id appear in completion lists.
    root.prog.set_prog_id(cnumber::from_channel(dout(1, 0)), "Valve");
    auto& ai = static_cast<channel&>(root.chans.analog_inputs().child(0).child(0));
    root.prog.set_prog_id(cnumber::from_channel(ai), "Temp");
    proxy_model::active = true; // the filters never apply here
    // The PWM bit lists dout(1, 0) even though its type was never set to PWM, whereas the not-PWM
    // bit lists nothing.
    const QStringList pwm = make(proxy_model::pwm_outputs)->completion_list();
    EXPECT_EQ(pwm, QStringList { QString::fromStdString(dout(1, 0).display_name()) });
    EXPECT_TRUE(make(proxy_model::not_pwm_outputs)->completion_list().isEmpty());
    const QStringList all = make(proxy_model::all_channels)->completion_list();
    // The analog input comes before the discrete output.
    EXPECT_EQ(all, (QStringList { QString::fromStdString(ai.display_name()),
                       QString::fromStdString(dout(1, 0).display_name()) }));
    EXPECT_TRUE(make(proxy_model::tables)->completion_list().isEmpty());
}

TEST_F(proxy_model_test, row_forwarding_reaches_the_source)
{
    proxy_model* tree = make(0);
    tree->set_mode(proxy_model::project_tree_mode);
    auto* source = static_cast<unit_model*>(tree->sourceModel());
    std::vector<int> begun;
    QObject::connect(source, &unit_model::unit_begin_resize,
        [&](bool grow, const unit&, int first, int last) { begun.insert(begun.end(), { grow, first, last }); });
    const int row = static_cast<int>(root.regs.size());
    // begin_insert_rows on the proxy reaches the source as unit_begin_resize, with grow set and
    // the same first and last row.
    tree->begin_insert_rows(tree->index_of(&root.regs), row, row);
    root.regs.push_back(regulator());
    tree->end_insert_rows();
    EXPECT_EQ(begun, (std::vector<int> { 1, row, row }));
    EXPECT_TRUE(shown(*tree, root.regs.child(0)));
}

} // namespace
