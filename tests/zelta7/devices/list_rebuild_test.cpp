// Getting a configuration ready for a processor read: the seven lists the image fills come
// back as defaults of the same length with, position by position, what the image does not
// carry; everything else of the root stays; the subprogram descriptions are given back by
// position after the read.
#include "zelta7/devices/list_rebuild.h"

#include "zelta7/channels/channel.h"
#include "zelta7/zelta7.h"

#include "support/full_config.h"

#include <gtest/gtest.h>

#include <boost/asio/ip/address_v4.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// One position of each channel kind: a discrete input, an analog input, a discrete output
// and an analog output.
const std::uint32_t channel_addresses[] = {5, 700, 1000, 1400};

// Finds a channel by its flat index through cnumber::from_flat_index. A missing one is reported
// with that index.
channel& channel_at(zelta7& root, std::uint32_t flat)
{
    channel* c = root.chans.find_channel(cnumber::from_flat_index(flat));
    EXPECT_NE(c, nullptr) << flat;
    return *c;
}

// A list filled with what the image carries (which the rebuild resets) and what it does
// not carry (which the rebuild keeps), then checked after the rebuild.
struct list_case {
    // name labels failures through SCOPED_TRACE. fill sets fields on both sides (those the image
    // carries and those it does not), and check expects the first reset and the second kept.
    const char* name;
    std::function<void(zelta7&)> fill;
    std::function<void(zelta7&)> check;
};

// Builds fresh cases on each call, so every test applies them to its own root.
std::vector<list_case> list_cases()
{
    return {
        {"channels",
         [](zelta7& r) {
             // Enabled, delay and archive flags are carried by the image and must be reset. The
             // description and panel settings are not carried and must be kept.
             for (std::uint32_t flat : channel_addresses) {
                 channel& c = channel_at(r, flat);
                 c.enabled = true;
                 c.del_on = 2.5f;
                 c.arch = true;
                 c.descr = "Pump " + std::to_string(flat);
                 c.psettings.items[3].enabled = true;
                 c.psettings.items[3].caption = "P" + std::to_string(flat);
                 c.psettings.items[3].alarm = true;
                 c.psettings.items[7].eu = "m3/h";
                 c.psettings.name_eq = false;
             }
         },
         [](zelta7& r) {
             for (std::uint32_t flat : channel_addresses) {
                 const channel& c = channel_at(r, flat);
                 EXPECT_FALSE(c.enabled) << flat;
                 EXPECT_EQ(c.del_on, 0.0f) << flat;
                 EXPECT_FALSE(c.arch) << flat;
                 EXPECT_EQ(c.descr, "Pump " + std::to_string(flat));
                 EXPECT_TRUE(c.psettings.items[3].enabled) << flat;
                 EXPECT_EQ(c.psettings.items[3].caption, "P" + std::to_string(flat));
                 EXPECT_TRUE(c.psettings.items[3].alarm) << flat;
                 EXPECT_EQ(c.psettings.items[7].eu, "m3/h");
                 EXPECT_FALSE(c.psettings.name_eq) << flat;
                 // The channel's chain of parents still ends at this root's chans, so the rebuilt
                 // list is attached to the root it lives in.
                 EXPECT_EQ(c.parent()->parent()->parent(), &r.chans) << flat;
             }
         }},
        {"regulators",
         [](zelta7& r) {
             // Three regulators, only the middle one filled, so the check can also see that the
             // length is kept.
             r.regs.resize(3);
             regulator& g = r.regs.at(1);
             g.enabled = true;
             g.Umax = 50.0f;
             g.chan = cnumber(40, 0);
             g.panel.panel_enabled[2] = true;
             g.panel.is_restr_task = true;
             g.panel.min_task = 1.0f;
             g.panel.max_task = 9.0f;
             g.load_hot_task = false;
             g.load_hot_coef = false;
             g.caption = "Boiler";
             g.descr = "Boiler loop";
         },
         [](zelta7& r) {
             ASSERT_EQ(r.regs.size(), 3u);
             const regulator& g = r.regs.at(1);
             // Enabled, Umax and the bound channel go back to a new regulator's values (Umax 100,
             // empty cnumber). Panel settings, hot-load flags, caption and description stay.
             EXPECT_FALSE(g.enabled);
             EXPECT_EQ(g.Umax, 100.0f);
             EXPECT_EQ(g.chan, cnumber());
             EXPECT_TRUE(g.panel.panel_enabled[2]);
             EXPECT_TRUE(g.panel.is_restr_task);
             EXPECT_EQ(g.panel.min_task, 1.0f);
             EXPECT_EQ(g.panel.max_task, 9.0f);
             EXPECT_FALSE(g.load_hot_task);
             EXPECT_FALSE(g.load_hot_coef);
             EXPECT_EQ(g.caption, "Boiler");
             EXPECT_EQ(g.descr, "Boiler loop");
             EXPECT_EQ(g.parent(), &r.regs);
         }},
        {"stages",
         [](zelta7& r) {
             // Enable flag and loop count are reset. Panel settings, copy flag, caption and
             // description are kept.
             r.stages.resize(2);
             stage& s = r.stages.at(1);
             s.is_enabled = true;
             s.loop_count = 4;
             s.psettings[4].enabled = true;
             s.psettings[4].set_caption("Heat");
             s.copy = true;
             s.caption = "Heating";
             s.description = "Warm up";
         },
         [](zelta7& r) {
             ASSERT_EQ(r.stages.size(), 2u);
             const stage& s = r.stages.at(1);
             EXPECT_FALSE(s.is_enabled);
             EXPECT_EQ(s.loop_count, 0u);
             EXPECT_TRUE(s.psettings[4].enabled);
             EXPECT_EQ(s.psettings[4].caption(), "Heat");
             EXPECT_TRUE(s.copy);
             EXPECT_EQ(s.caption, "Heating");
             EXPECT_EQ(s.description, "Warm up");
             EXPECT_EQ(s.parent(), &r.stages);
         }},
        {"program",
         [](zelta7& r) {
             // The subprogram caption is reset to its positional default, and insert_id goes back
             // to true. The description and the added prog_id are kept.
             r.prog.resize(3);
             r.prog.at(1).set_caption("Main");
             r.prog.at(1).description = "Loop";
             r.prog.ids.push_back(prog_id(cnumber(cnumber::regulator_code, 0), "REGA"));
             // Off, against a new program's default.
             r.prog.insert_id = false;
         },
         [](zelta7& r) {
             ASSERT_EQ(r.prog.size(), 3u);
             // Position 1 takes the default caption numbered from 1, "Subprogram 2".
             EXPECT_EQ(r.prog.at(1).caption(), "Subprogram 2");
             EXPECT_EQ(r.prog.at(1).description, "Loop");
             ASSERT_FALSE(r.prog.ids.empty());
             EXPECT_TRUE(r.prog.ids.back() == prog_id(cnumber(cnumber::regulator_code, 0), "REGA"));
             EXPECT_TRUE(r.prog.insert_id);
             EXPECT_EQ(r.prog.at(2).parent(), &r.prog);
         }},
        {"nodes",
         [](zelta7& r) {
             // The node's config path is kept, while its address goes back to a new node's
             // address.
             r.nodes.resize(2);
             r.nodes.at(1).config = "/projects/node2.zlt7";
             r.nodes.at(1).address = boost::asio::ip::make_address_v4("10.0.0.5");
         },
         [](zelta7& r) {
             ASSERT_EQ(r.nodes.size(), 2u);
             EXPECT_EQ(r.nodes.at(1).config, boost::filesystem::path("/projects/node2.zlt7"));
             EXPECT_EQ(r.nodes.at(1).address, node().address);
             EXPECT_EQ(r.nodes.at(1).parent(), &r.nodes);
         }},
        {"tables",
         [](zelta7& r) {
             // Caption and description are kept. is_load, the row count and the limit tables are
             // reset: is_load becomes true, the count becomes a new table's, and the limit tables
             // are emptied.
             r.tables.resize(2);
             table& t = r.tables.at(1);
             t.caption = "Curve";
             t.descr = "Flow curve";
             t.is_load = false;
             t.set_count(5);
             r.tables.limit_tables.resize(2);
         },
         [](zelta7& r) {
             ASSERT_EQ(r.tables.size(), 2u);
             const table& t = r.tables.at(1);
             EXPECT_EQ(t.caption, "Curve");
             EXPECT_EQ(t.descr, "Flow curve");
             EXPECT_TRUE(t.is_load);
             EXPECT_EQ(t.count(), table().count());
             EXPECT_TRUE(r.tables.limit_tables.empty());
             EXPECT_EQ(t.parent(), &r.tables);
         }},
        {"programmed tasks",
         [](zelta7& r) {
             // Caption is kept; cycle and the step count go back to a new task's values.
             r.tasks.resize(2);
             r.tasks.at(1).caption = "Ramp";
             r.tasks.at(1).cycle = true;
             r.tasks.at(1).set_count(7);
         },
         [](zelta7& r) {
             ASSERT_EQ(r.tasks.size(), 2u);
             EXPECT_EQ(r.tasks.at(1).caption, "Ramp");
             EXPECT_FALSE(r.tasks.at(1).cycle);
             EXPECT_EQ(r.tasks.at(1).count(), prog_task().count());
             EXPECT_EQ(r.tasks.at(1).parent(), &r.tasks);
         }},
    };
}

} // namespace

// Each list on its own default root, so a case cannot mask another's result.
TEST(list_rebuild, each_list_keeps_what_the_image_does_not_carry)
{
    for (const list_case& c : list_cases()) {
        SCOPED_TRACE(c.name);
        zelta7 root;
        c.fill(root);
        rebuild_lists(root);
        c.check(root);
    }
}

TEST(list_rebuild, all_lists_at_once_and_nothing_else_changes)
{
    // A root with every part filled, so a change to anything outside the seven lists shows up.
    std::unique_ptr<zelta7> root = test::make_full_config();
    for (const list_case& c : list_cases())
        c.fill(*root);
    // Copy taken after filling and before the rebuild, for the comparison below.
    const zelta7 before(*root);

    rebuild_lists(*root);
    for (const list_case& c : list_cases()) {
        SCOPED_TRACE(c.name);
        c.check(*root);
    }

    // The parts the image leaves alone are as they were: the rebuilt lists put into the
    // copy taken before make it equal to the rebuilt root.
    zelta7 expected(before);
    // Putting the seven rebuilt lists into the copy makes it equal to the rebuilt root only if
    // nothing else was changed.
    expected.chans = root->chans;
    expected.regs = root->regs;
    expected.stages = root->stages;
    expected.prog = root->prog;
    expected.nodes = root->nodes;
    expected.tables = root->tables;
    expected.tasks = root->tasks;
    EXPECT_TRUE(expected == *root);
    // Besides full equality: the prog ids, the loaded flag and the cold restart state stay as they
    // were, and the lists keep their lengths.
    EXPECT_TRUE(program::prog_ids_equal(root->prog.ids, before.prog.ids));
    EXPECT_EQ(root->loaded, before.loaded);
    EXPECT_EQ(root->cold_restart(), before.cold_restart());
    EXPECT_EQ(root->prog.size(), before.prog.size());
    EXPECT_EQ(root->regs.size(), before.regs.size());
    EXPECT_EQ(root->tables.size(), before.tables.size());
}

// A regulator, stage, table or task with an empty caption gets its positional default, numbered
// from 1. A non-empty caption is kept as it is.
TEST(list_rebuild, empty_captions_take_the_default_captions)
{
    zelta7 root;
    root.regs.resize(2);
    root.stages.resize(2);
    root.tables.resize(2);
    root.tasks.resize(2);
    root.regs.at(0).caption.clear();
    root.stages.at(0).caption.clear();
    root.tables.at(0).caption.clear();
    root.tasks.at(0).caption.clear();
    root.regs.at(1).caption = "Second";
    root.stages.at(1).caption = "Second";
    root.tables.at(1).caption = "Second";
    root.tasks.at(1).caption = "Second";

    rebuild_lists(root);

    const std::vector<std::pair<std::string, std::string>> captions = {
        {root.regs.at(0).caption, "Regulator 1"},
        {root.stages.at(0).caption, "Stage 1"},
        {root.tables.at(0).caption, "Table 1"},
        {root.tasks.at(0).caption, "Task 1"},
        {root.regs.at(1).caption, "Second"},
        {root.stages.at(1).caption, "Second"},
        {root.tables.at(1).caption, "Second"},
        {root.tasks.at(1).caption, "Second"},
    };
    for (const auto& c : captions)
        EXPECT_EQ(c.first, c.second);
}

// Kept texts come back converted by to_panel_text. The assertion first makes sure the raw text is
// one the conversion changes, so a text that was kept unconverted would be caught.
TEST(list_rebuild, texts_come_back_as_the_panel_shows_them)
{
    const std::string raw = "Pump \xe4\xb8\xad\xe4\xb8\xad hall";
    ASSERT_NE(to_panel_text(raw), raw);
    zelta7 root;
    root.regs.resize(1);
    root.tables.resize(1);
    channel_at(root, 700).descr = raw;
    root.regs.at(0).caption = raw;
    root.regs.at(0).descr = raw;
    root.tables.at(0).descr = raw;

    rebuild_lists(root);

    EXPECT_EQ(channel_at(root, 700).descr, to_panel_text(raw));
    EXPECT_EQ(root.regs.at(0).caption, to_panel_text(raw));
    EXPECT_EQ(root.regs.at(0).descr, to_panel_text(raw));
    EXPECT_EQ(root.tables.at(0).descr, to_panel_text(raw));
}

// description_keeper takes the descriptions when it is built and writes them back by position when
// it is destroyed. It writes only as far as the shorter of the kept list and the new program.
TEST(description_keeper, gives_descriptions_back_by_position)
{
    struct keeper_case {
        std::size_t kept;
        std::size_t after;
        std::vector<std::string> expected;
    };
    const keeper_case cases[] = {
        // Five kept, seven read: the last two keep what the read gave them.
        {5, 7, {"d0", "d1", "d2", "d3", "d4", "read", "read"}},
        // Five kept, three read: nothing is written past the program's end.
        {5, 3, {"d0", "d1", "d2"}},
        {0, 2, {"read", "read"}},
        {3, 0, {}},
    };
    for (const keeper_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kept) + " kept, " + std::to_string(c.after) + " read");
        program live;
        live.resize(c.kept);
        for (std::size_t i = 0; i < c.kept; ++i)
            live.at(i).description = "d" + std::to_string(i);
        {
            description_keeper keeper(live);
            EXPECT_EQ(keeper.descriptions().size(), c.kept);
            // Emptying and regrowing the program stands for a read that replaces every subprogram.
            // "read" marks what that read gave.
            live.resize(0);
            live.resize(c.after);
            for (subprogram& s : live)
                s.description = "read";
        }
        std::vector<std::string> got;
        for (const subprogram& s : live)
            got.push_back(s.description);
        EXPECT_EQ(got, c.expected);
    }
}

// The error a panel operation raises before the processor has been extracted.
TEST(panel_error, says_the_processor_comes_first)
{
    EXPECT_STREQ(panel_error().what(), "Processor must be extracted first");
}
