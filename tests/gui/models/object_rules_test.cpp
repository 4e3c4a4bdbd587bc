// The in-use, project-tree and kind-mask rules of the process objects, panels, trends,
// screens and links, over the most complete configuration.
#include "gui/models/project_model.h"
#include "gui/models/proxy_model.h"
#include "gui/models/unit_model.h"

#include "support/full_config.h"
#include "support/gui_model_tester.h"

#include "zelta7/devices/device_codes.h"
#include "zelta7/devices/modules.h"
#include "zelta7/panels/panel.h"
#include "zelta7/panels/panel_list.h"
#include "zelta7/panels/panel_screens.h"
#include "zelta7/panels/trend.h"
#include "zelta7/process/cyclogram.h"
#include "zelta7/process/link_list.h"
#include "zelta7/process/stage.h"
#include "zelta7/zelta7.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class object_rules_test : public ::testing::Test {
protected:
    // proxy_model::active and assigned are static filters shared by every proxy, so they are
    // cleared before and after each test to keep one test's setting out of the next.
    void SetUp() override
    {
        proxy_model::active = false;
        proxy_model::assigned = false;
        root = test::make_full_config();
    }
    void TearDown() override
    {
        proxy_model::active = false;
        proxy_model::assigned = false;
    }

    // Builds a fresh project-tree proxy, parented to owner, over the current state of root; tests
    // that change the configuration afterwards build a new one.
    proxy_model* tree()
    {
        proxy_model* proxy = make_project_tree_proxy(&owner, root.get());
        test::attach_model_tester(proxy);
        return proxy;
    }

    // A picker proxy limited by the kind mask, over a unit_model of the given unit rather than of
    // the whole root.
    proxy_model* picker(int mask, unit& over)
    {
        auto* proxy = new proxy_model(&owner, mask);
        proxy->setSourceModel(new unit_model(nullptr, &over, false));
        test::attach_model_tester(proxy);
        return proxy;
    }

    // An object counts as shown when the proxy yields a valid index for it.
    static bool shown(const proxy_model& proxy, const unit& u) { return proxy.index_of(&u).isValid(); }

    QObject owner;
    std::unique_ptr<zelta7> root;
};

} // namespace

TEST_F(object_rules_test, screens_trends_and_links_are_bold_when_in_use)
{
    panel& p = root->panels[0];
    trend& t = p.trends[0];
    t.enabled = false;
    // Whether a trend is in use follows its enabled flag.
    EXPECT_FALSE(unit_model::is_used(t));
    t.enabled = true;
    EXPECT_TRUE(unit_model::is_used(t));

    bar_screen& bar = p.screens.bars().at(0);
    EXPECT_TRUE(unit_model::is_used(bar));
    // Filling every item with an empty reference makes a bar screen unused; state screens follow
    // the same rule below.
    bar.items.fill(cnumber());
    EXPECT_FALSE(unit_model::is_used(bar));
    EXPECT_TRUE(unit_model::is_used(p.screens.infos().at(0)));
    // In the full configuration the first info screen holds something and the second does not.
    EXPECT_FALSE(unit_model::is_used(p.screens.infos().at(1)));
    state_screen& state = p.screens.states().at(0);
    EXPECT_TRUE(unit_model::is_used(state));
    state.items.fill(cnumber());
    EXPECT_FALSE(unit_model::is_used(state));
    // A screen without a trend in any slot (its colours do not count), a scheme without elements.
    trend_screen& trends = p.screens.trends().at(0);
    EXPECT_TRUE(unit_model::is_used(trends));
    // A zero num empties a slot, and the trend screen stops counting as used once every slot is
    // zero.
    for (tr_scr_element& slot : trends.items)
        slot.num = 0;
    EXPECT_FALSE(unit_model::is_used(trends));

    p.screens.mschs().push_back(msch_screen());
    // The new scheme is taken from the end of the list, after the schemes the full configuration
    // already holds.
    msch_screen& scheme = p.screens.mschs().at(p.screens.mschs().size() - 1);
    EXPECT_FALSE(unit_model::is_used(scheme));
    scheme.add_element(1);
    EXPECT_TRUE(unit_model::is_used(scheme));

    lnk& l = root->links.at(5);
    l.addr = boost::asio::ip::address_v4();
    EXPECT_FALSE(unit_model::is_used(l));
    l.addr = boost::asio::ip::make_address_v4("10.1.1.1");
    EXPECT_TRUE(unit_model::is_used(l));
}

TEST_F(object_rules_test, links_are_enabled_from_the_processors_letter_e)
{
    project_model model(nullptr, root.get());
    test::attach_model_tester(&model);
    const QModelIndex list = model.index_of(&root->links);
    const QModelIndex first = model.index_of(&root->links.at(0));
    const QModelIndex regs = model.index_of(&root->regs);
    ASSERT_TRUE(list.isValid());
    ASSERT_TRUE(first.isValid());
    // Only the processor's modpo letter changes between the checks, and the flags are read again
    // each time without a reset: 'D' disables the link list and its links, 'E' enables them.
    root->cpu.ver.modpo = 'D';
    EXPECT_FALSE(model.flags(list) & Qt::ItemIsEnabled);
    EXPECT_FALSE(model.flags(first) & Qt::ItemIsEnabled);
    // A disabled link stays selectable, and the register list is enabled at either letter.
    EXPECT_TRUE(model.flags(first) & Qt::ItemIsSelectable);
    EXPECT_TRUE(model.flags(regs) & Qt::ItemIsEnabled);
    root->cpu.ver.modpo = 'E';
    EXPECT_TRUE(model.flags(list) & Qt::ItemIsEnabled);
    EXPECT_TRUE(model.flags(first) & Qt::ItemIsEnabled);
}

TEST_F(object_rules_test, the_tree_shows_panels_on_the_bus_and_links_with_an_ethernet_module)
{
    proxy_model* proxy = tree();
    // The full configuration has a panel module at 41 and an Ethernet link module.
    EXPECT_TRUE(shown(*proxy, root->panels));
    EXPECT_TRUE(shown(*proxy, root->panels[0]));
    // Only panel 0, whose module sits at 41, shows; panel 1 is hidden, and panel 0's trends show
    // along with it.
    EXPECT_FALSE(shown(*proxy, root->panels[1]));
    EXPECT_TRUE(shown(*proxy, root->panels[0].trends));
    EXPECT_TRUE(shown(*proxy, root->panels[0].trends[3]));
    EXPECT_TRUE(shown(*proxy, root->links));
    EXPECT_TRUE(shown(*proxy, root->links.at(31)));
    // Faceplates: a 1601 panel from letter 'P'.
    const msch_faces& faces = root->panels[0].screens.faces();
    // The first panel is a 1553, so its faceplates stay hidden.
    EXPECT_EQ(root->panels[0].type_code(), device_code::panel_1553);
    EXPECT_FALSE(shown(*proxy, faces));
    delete proxy;

    struct faces_case {
        std::uint32_t type;
        std::uint8_t letter;
        bool shown;
    };
    // Faceplates show for a 1601 at letter 'P' but not at 'O', and not for a 1585 even at 'S'.
    for (const faces_case c : { faces_case { device_code::panel_1601, 'P', true }, faces_case { device_code::panel_1601, 'O', false },
             faces_case { device_code::panel_1585, 'S', false } }) {
        version v { module_modif(c.type) };
        v.modpo = c.letter;
        // The version is set before the tree is built, so each case builds its own proxy and
        // deletes it afterwards.
        root->panels[0].set_version(v);
        proxy_model* p = tree();
        EXPECT_EQ(shown(*p, faces), c.shown) << c.type << " " << c.letter;
        delete p;
    }

    // Without the Ethernet module no link shows, whatever the filters; the list stays.
    module_list& modules = root->modules;
    // Counting down means erase(i) only shifts entries already visited, so no qx410 module is
    // skipped.
    for (std::size_t i = modules.size(); i-- > 0;)
        if (modules.at(i).modif.value() == device_code::qx410)
            modules.erase(i);
    // A second panel module at 43 makes panel 2 show, as the one at 41 does for panel 0.
    root->modules.make_module(device_code::panel_1553, false).address = 43;
    proxy_model* without = tree();
    EXPECT_TRUE(shown(*without, root->links));
    // With no Ethernet module the link list still shows but none of its links do.
    EXPECT_FALSE(shown(*without, root->links.at(0)));
    EXPECT_TRUE(shown(*without, root->panels[2]));
}

TEST_F(object_rules_test, active_hides_disabled_stages_and_links_without_an_address_and_assigned_shows_them)
{
    ASSERT_GE(root->stages.size(), 2u);
    stage& off = root->stages.at(0);
    stage& on = root->stages.at(1);
    off.is_enabled = false;
    on.is_enabled = true;
    lnk& empty = root->links.at(0);
    lnk& set = root->links.at(1);
    empty.addr = boost::asio::ip::address_v4();
    set.addr = boost::asio::ip::make_address_v4("10.0.0.2");
    proxy_model* proxy = tree();
    EXPECT_TRUE(shown(*proxy, off));
    EXPECT_TRUE(shown(*proxy, empty));
    proxy_model::active = true;
    // The static flags are not watched, so invalidate is needed to refilter the existing proxy.
    proxy->invalidate();
    EXPECT_FALSE(shown(*proxy, off));
    EXPECT_TRUE(shown(*proxy, on));
    // The stage list stays shown although one of its stages is hidden.
    EXPECT_TRUE(shown(*proxy, root->stages));
    EXPECT_FALSE(shown(*proxy, empty));
    EXPECT_TRUE(shown(*proxy, set));
    // With active still set, assigned brings back both the disabled stage and the link with no
    // address.
    proxy_model::assigned = true;
    proxy->invalidate();
    EXPECT_TRUE(shown(*proxy, off));
    EXPECT_TRUE(shown(*proxy, empty));
}

TEST_F(object_rules_test, pickers_offer_stages_and_trends)
{
    proxy_model* stages = picker(proxy_model::stages, *root);
    EXPECT_TRUE(shown(*stages, root->stages));
    EXPECT_TRUE(shown(*stages, root->stages.at(0)));
    EXPECT_FALSE(shown(*stages, root->regs));
    // A predicate over references narrows the stages.
    auto* narrowed = new proxy_model(&owner, proxy_model::stages, [](const cnumber& ref) { return ref.index != 0; });
    narrowed->setSourceModel(new unit_model(nullptr, root.get(), false));
    test::attach_model_tester(narrowed);
    EXPECT_FALSE(shown(*narrowed, root->stages.at(0)));
    EXPECT_TRUE(shown(*narrowed, root->stages.at(1)));

    panel& p = root->panels[0];
    proxy_model* trends = picker(proxy_model::trends, p);
    EXPECT_TRUE(shown(*trends, p.trends));
    EXPECT_TRUE(shown(*trends, p.trends[5]));
    // The trends mask keeps the trend list and its trends but neither the panel's stat nor its
    // screens.
    EXPECT_FALSE(shown(*trends, p.stat));
    EXPECT_FALSE(shown(*trends, p.screens));
}

TEST_F(object_rules_test, schemes_are_leaves_of_the_project_tree)
{
    panel& p = root->panels[0];
    p.screens.mschs().push_back(msch_screen());
    project_model model(nullptr, root.get());
    test::attach_model_tester(&model);
    ASSERT_GT(p.screens.mschs().at(0).size(), 0u);
    const QModelIndex scheme = model.index_of(&p.screens.mschs().at(0));
    ASSERT_TRUE(scheme.isValid());
    // The first scheme holds elements, yet the tree gives it no child rows.
    EXPECT_EQ(model.rowCount(scheme), 0);
    // The scheme list has one row per scheme, including the one pushed above.
    EXPECT_EQ(model.rowCount(model.index_of(&p.screens.mschs())), static_cast<int>(p.screens.mschs().size()));
}
