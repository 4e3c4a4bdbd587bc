/*
 * Tests generate_config on a root built from a fixed installation of modules and check what it
 * leaves behind. fixture_root adds the modules and seeds stale group names, port names and
 * non-default values; some of these the generator must drop and some it must keep. Each test then
 * checks one outcome: the type and slot tables, the group names per module, the channel settings,
 * and the ring of stages over the discrete output groups. The last test builds the whole expected
 * root by hand and compares it with the generated one in a single call. It also shows that this
 * comparison catches a single changed flag or point time.
 */
#include "zelta7/devices/config_generator.h"

#include "zelta7/channels/analog_input.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/channel_type_definition.h"
#include "zelta7/channels/channels.h"
#include "zelta7/channels/discrete_input.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/devices/modules.h"
#include "zelta7/devices/qxc_module.h"
#include "zelta7/panels/panel.h"
#include "zelta7/panels/panel_list.h"
#include "zelta7/process/cyclogram.h"
#include "zelta7/process/stage.h"
#include "zelta7/zelta7.h"

#include "tests/zelta7/devices/module_test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using ct = channel_type_definition;
using seconds = boost::posix_time::seconds;

// A module to add: its type code, which decides its kind and channel slot, and its bus address.
struct module_row {
    std::uint32_t type;
    std::uint32_t address;
};

// The installation the generator works on, in module-list order after the processor.
const module_row installed[] = {
    { 273, 1 },   // discrete inputs
    { 530, 2 },   // discrete outputs: first stage
    { 401, 3 },   // current inputs
    { 657, 4 },   // current outputs
    { 305, 5 },   // resistance thermometers
    { 353, 6 },   // pulse inputs: an analog input group
    { 289, 7 },   // thermocouples: the table's default kind
    { 306, 8 },
    { 545, 9 },   // discrete outputs: second stage
    { 1073, 10 }, // link modules are not bound
    { 1074, 13 },
    { 0, 11 },    // no channel slot: the bare address, which names no group
    { 385, 12 },
    { 529, 45 },  // no group DO45: named, but no stage
    { 1553, 41 }, // panel 1
    { 1601, 43 }, // panel 3
    { 1553, 50 }, // index 9: shows nothing
};

// One group name expected on the module at the given address, in the given channel slot.
struct group_row {
    std::uint32_t address;
    std::uint32_t slot;
    const char* name;
};

// The group names the modules carry afterwards; every other name is empty.
const group_row expected_names[] = {
    { 1, ct::di, "DI1" }, { 2, ct::do_, "DO2" }, { 3, ct::ai, "AI3" }, { 4, ct::ao, "AO4" },
    { 5, ct::ai, "AI5" }, { 6, ct::pi, "AI6" }, { 7, ct::ai, "AI7" }, { 8, ct::ai, "AI8" },
    { 9, ct::do_, "DO9" }, { 12, ct::ai, "AI12" }, { 45, ct::do_, "DO45" },
};

// The expected result for one analog input group: its name, the kind value each channel gets, and
// the scale range.
struct ai_row {
    const char* group;
    std::uint32_t kind;
    float low;
    float high;
};

// Root shared by most tests: the installed modules plus stale or non-default settings. The
// generator must drop some of these and keep others, so a test can see which ones it touched.
struct fixture_root {
    zelta7 root;

    fixture_root()
    {
        // Each module gets "DI30" in the slot module_type_group_slot gives for its modification.
        // Any name that survives the generator shows the name was not cleared.
        for (const module_row& r : installed) {
            module& m = add(root.modules, r.type, r.address);
            // Names from an earlier binding, which the generator must drop.
            m.set_group(module_type_group_slot(m.modif), "DI30");
            // Only modules that are qxc_module carry port name arrays. The tests later cast the
            // modules at 10 and 13 to this type.
            if (auto* q = dynamic_cast<qxc_module*>(&m)) {
                q->qx310.names.fill("DI31");
                q->qx410.names.fill("DI32");
                q->qx320.names.fill("DI33");
            }
        }
        // The cpu flag, light level and panel address must survive the generator. The 48 trends,
        // the stat item, the enabled discrete input of group 19, the analog output description and
        // the extra stage must all be reset.
        root.cpu.power_check = true;
        root.panels[0].config.light_level = 7;
        root.panels[0].trends.set_count(48);
        root.panels[0].stat.push_back(stat_item());
        root.panels[2].config.addr = 9;
        root.chans.discrete_inputs().item(19).item(0).enabled = true;
        root.chans.analog_outputs().item(3).item(0).descr = "old";
        root.stages.push_back(stage());
    }
};

// Finds a module by bus address. A missing one is reported with its address.
const module& module_at(const zelta7& root, std::uint32_t address)
{
    const module* m = root.modules.find_by_address(address);
    EXPECT_NE(m, nullptr) << address;
    return *m;
}

// Panels 0 and 2: the panels the generator enables every generated channel on.
const std::vector<std::size_t> shown_on { 0, 2 };

// Checks that a generated channel is enabled and shown on exactly panels 0 and 2 of all
// panel_count panels. Every other panel flag must be off.
void expect_generated_common(const channel& ch)
{
    EXPECT_TRUE(ch.enabled) << ch.id_text();
    for (std::size_t p = 0; p < panel_settings::panel_count; ++p) {
        const bool on = p == 0 || p == 2;
        EXPECT_EQ(ch.psettings.items[p].enabled, on) << ch.id_text() << " panel " << p;
    }
}

// The channel as the generator leaves it, built from a default one: the comparison of the
// whole root then covers every field of every channel.
template <class C>
void show_on_panels(C& ch)
{
    // Sets only what the generator turns on. The other panels keep a default channel's flags, so
    // the whole-root comparison also checks that they stay off.
    ch.enabled = true;
    for (std::size_t p : shown_on)
        ch.psettings.items[p].enabled = true;
}

} // namespace

// generator_model_value maps a module type code to an analog input kind. For example, 305 gives 1
// and 401 to 408 give 3. Codes missing from the table, such as 0, 65535, 289 and 337, give 0.
TEST(config_generator, tables_give_the_kind_by_type_code_and_the_prefix_by_slot)
{
    const std::pair<std::uint32_t, std::uint32_t> kinds[] = {
        { 305, 1 }, { 306, 7 }, { 353, 6 }, { 354, 6 }, { 355, 6 }, { 385, 5 }, { 401, 3 },
        { 402, 3 }, { 404, 3 }, { 408, 3 }, { 289, 0 }, { 337, 0 }, { 0, 0 }, { 65535, 0 },
    };
    for (const auto& k : kinds)
        EXPECT_EQ(generator_model_value(k.first), k.second) << k.first;

    // Prefix per channel slot 0 to 7. Slots 3, 6 and 7 have no prefix, so modules with those slots
    // get no group name.
    const char* prefixes[] = { "DI", "AI", "AI", "", "DO", "AO", "", "" };
    for (std::uint32_t slot = 0; slot < 8; ++slot)
        EXPECT_EQ(generator_group_prefix(slot), prefixes[slot]) << slot;
}

// Every module ends up with exactly the names in expected_names. The stale "DI30" names are gone,
// even on modules that get no name at all.
TEST(config_generator, names_the_groups_by_slot_and_address_and_clears_every_other_name)
{
    fixture_root f;
    generate_config(f.root);

    // One more than the installed rows: the list also holds the processor ahead of them.
    ASSERT_EQ(f.root.modules.size(), std::size(installed) + 1);
    for (std::size_t i = 0; i < f.root.modules.size(); ++i) {
        const module& m = f.root.modules.at(i);
        // Starts from an all-empty set of names and adds the rows for this module's address.
        // Address 11 (type 0) and the link modules therefore expect no name at all.
        module::group_names expected;
        for (const group_row& r : expected_names)
            if (r.address == m.address && m.address != 0)
                expected[r.slot] = r.name;
        EXPECT_EQ(m.groups(), expected) << "module at " << m.address;
    }
    // The link module at 10 loses the "DI31" port names it was seeded with.
    const auto& qx310 = dynamic_cast<const qxc_module&>(module_at(f.root, 10));
    for (const std::string& name : qx310.qx310.names)
        EXPECT_EQ(name, "");
    // The 1074's port names are not the generator's to touch.
    const auto& qx320 = dynamic_cast<const qxc_module&>(module_at(f.root, 13));
    // The 1074 keeps its "DI33" names in qx320. Its qx310 and qx410 arrays are cleared, as the
    // last test's expected root shows.
    for (const std::string& name : qx320.qx320.names)
        EXPECT_EQ(name, "DI33");
}

// Checks the settings the generator writes into the channels of each named group.
TEST(config_generator, gives_the_channels_their_test_settings)
{
    fixture_root f;
    generate_config(f.root);
    channels& chans = f.root.chans;

    {
        // After undoing the two things the generator sets (enabled and the panel settings), each
        // DI1 input must equal a default one. Any other field it touched would make the comparison
        // fail.
        const channel_group& g = *chans.find_group("DI1");
        for (std::size_t k = 0; k < g.item_count(); ++k) {
            const auto& in = dynamic_cast<const discrete_input&>(g.item(k));
            discrete_input plain = in;
            plain.enabled = false;
            plain.psettings = panels_settings();
            EXPECT_TRUE(plain.compare(nullptr, discrete_input())) << in.id_text();
            expect_generated_common(in);
        }
    }

    // Both output groups have 10 channels. Each is switched physically, typed as control, starts
    // off (init value false) and is in hand mode.
    for (const char* name : { "DO2", "DO9" }) {
        const channel_group& g = *chans.find_group(name);
        ASSERT_EQ(g.item_count(), 10u);
        for (std::size_t k = 0; k < g.item_count(); ++k) {
            const auto& out = dynamic_cast<const discrete_output&>(g.item(k));
            EXPECT_TRUE(out.use_phys);
            EXPECT_EQ(out.type.value(), out_type_definition::control);
            EXPECT_TRUE(out.has_init_value);
            EXPECT_FALSE(out.init_value);
            EXPECT_TRUE(out.is_hand);
            expect_generated_common(out);
        }
    }

    // AO4's outputs get a 4 to 20 scale and a distinct initial value 2k + 5: channel 0 gets 5,
    // channel 7 gets 19. The description "old" seeded on its channel 0 is cleared.
    const channel_group& ao = *chans.find_group("AO4");
    for (std::size_t k = 0; k < ao.item_count(); ++k) {
        const auto& out = dynamic_cast<const analog_output&>(ao.item(k));
        EXPECT_FLOAT_EQ(out.scale.low, 4.0f);
        EXPECT_FLOAT_EQ(out.scale.high, 20.0f);
        EXPECT_TRUE(out.is_hand && out.has_init_value && out.use_phys);
        EXPECT_FLOAT_EQ(out.init_value, static_cast<float>(2 * k + 5)) << k;
        EXPECT_EQ(out.descr, "");
        expect_generated_common(out);
    }

    // The thermometer and thermocouple ranges are read from a default input's calibration
    // definitions rather than written as numbers.
    const analog_input defaults;
    // The kinds follow generator_model_value: 401 gives 3, 305 gives 1, 353 gives 6, 289 gives 0,
    // 306 gives 7 and 385 gives 5. Current inputs get 4 to 20, the thermometer and thermocouple
    // groups get their calibration range, and the other kinds get 0 to 100.
    const ai_row inputs[] = {
        { "AI3", 3, 4.0f, 20.0f },
        { "AI5", 1, defaults.tr3_calibr.definition().low, defaults.tr3_calibr.definition().high },
        { "AI6", 6, 0.0f, 100.0f },
        { "AI7", 0, defaults.tp_calibr_.definition().low, defaults.tp_calibr_.definition().high },
        { "AI8", 7, 0.0f, 100.0f },
        { "AI12", 5, 0.0f, 100.0f },
    };
    for (const ai_row& r : inputs) {
        const channel_group& g = *chans.find_group(r.group);
        for (std::size_t k = 0; k < g.item_count(); ++k) {
            const auto& in = dynamic_cast<const analog_input&>(g.item(k));
            EXPECT_EQ(in.type.value(), r.kind) << r.group;
            EXPECT_FLOAT_EQ(in.scale.low, r.low) << r.group;
            EXPECT_FLOAT_EQ(in.scale.high, r.high) << r.group;
            // Every analog input gets the 4–20 mA current calibration, whatever its kind.
            EXPECT_EQ(in.curr_calibr_.value(), curr_calibr_definition::m4_20) << r.group;
            expect_generated_common(in);
        }
    }
    // The thermocouple's range is not the default one, or the case would prove nothing.
    EXPECT_FALSE(defaults.tp_calibr_.definition().low == 0.0f && defaults.tp_calibr_.definition().high == 100.0f);
}

// The two output groups DO2 and DO9 each get one stage. The stages point to each other and switch
// their ten outputs in turn.
TEST(config_generator, builds_a_ring_of_stages_switching_the_discrete_outputs)
{
    fixture_root f;
    generate_config(f.root);

    const cyclogram& stages = f.root.stages;
    ASSERT_EQ(stages.size(), 2u);
    // Group number is 80 plus the group's index in the discrete output list, which is the address
    // minus one. DO2 gives 81 and DO9 gives 88.
    const std::uint32_t groups[] = { 81, 88 }; // DO2, DO9
    // next holds a 1-based stage number: stage 1 leads to 2 and stage 2 back to 1, closing the
    // ring.
    const std::uint32_t next[] = { 2, 1 };
    for (std::size_t s = 0; s < 2; ++s) {
        const stage& st = stages.at(s);
        EXPECT_TRUE(st.is_enabled);
        EXPECT_FALSE(st.is_infinite);
        // 51 s is one second past the last switch: output 9 goes to hand at 5·9 + 5 = 50 s.
        EXPECT_EQ(st.length, seconds(51));
        EXPECT_TRUE(st.is_auto);
        EXPECT_EQ(st.next, next[s]);
        ASSERT_EQ(st.size(), 10u);
        // Output k is automatic from 5k s to 5k + 5 s. Each output thus has its own five-second
        // window, one after another.
        for (std::uint32_t k = 0; k < 10; ++k) {
            const stage_param& p = st.at(k);
            EXPECT_EQ(p.chan, cnumber(groups[s], k));
            ASSERT_EQ(p.size(), 2u);
            EXPECT_EQ(p.at(0).type.value(), stage_point_type_definition::time);
            EXPECT_EQ(p.at(0).time, seconds(5 * k));
            EXPECT_EQ(p.at(0).action.value(), stage_point_action_definition::set_auto);
            EXPECT_EQ(p.at(1).type.value(), stage_point_type_definition::time);
            EXPECT_EQ(p.at(1).time, seconds(5 * k + 5));
            EXPECT_EQ(p.at(1).action.value(), stage_point_action_definition::set_hand);
        }
    }
    // The eighth output: automatic at 35 s, hand at 40 s.
    EXPECT_EQ(stages.at(0).at(7).at(0).time, seconds(35));
    EXPECT_EQ(stages.at(0).at(7).at(1).time, seconds(40));
}

// A single output module, type 593 at address 7, gives one stage whose next is itself (1),
// switching group 80 + 6 = 86. With only a discrete input module, no stage is built, and the stage
// seeded beforehand is removed.
TEST(config_generator, a_single_stage_points_to_itself_and_no_output_module_gives_none)
{
    zelta7 one;
    add(one.modules, 593, 7);
    add(one.modules, 273, 8);
    generate_config(one);
    ASSERT_EQ(one.stages.size(), 1u);
    EXPECT_EQ(one.stages.at(0).next, 1u);
    EXPECT_EQ(one.stages.at(0).at(0).chan, cnumber(86, 0));

    zelta7 none;
    none.stages.push_back(stage());
    add(none.modules, 273, 1);
    generate_config(none);
    EXPECT_EQ(none.stages.size(), 0u);
}

// The generated root must equal a default root with only the devices put back, the named groups'
// channels set and the stage ring added.
TEST(config_generator, keeps_the_devices_and_empties_everything_else)
{
    fixture_root f;
    // Taken before the debug state is set. That state is checked on its own at the end, because it
    // must survive the generator.
    const zelta7 before = f.root;
    f.root.debug.run_state = debug_data::stopped;
    f.root.debug.target = debug_data::target_emulator;
    generate_config(f.root);

    // The whole expected configuration: a new one with the devices put back, the tables'
    // channels and the stage ring.
    zelta7 expected;
    // Modules are copied from before and given the expected group names. Every slot below ct::err
    // is cleared first, and the qx310 and qx410 port names are emptied, while qx320 keeps its
    // "DI33".
    expected.modules = before.modules;
    for (std::size_t i = 0; i < expected.modules.size(); ++i) {
        module& m = expected.modules.at(i);
        for (std::uint32_t slot = 0; slot < ct::err; ++slot)
            m.set_group(slot, "");
        for (const group_row& r : expected_names)
            if (r.address == m.address)
                m.set_group(r.slot, r.name);
        if (auto* q = dynamic_cast<qxc_module*>(&m)) {
            q->qx310.names.fill("");
            q->qx410.names.fill("");
        }
    }
    // The cpu is kept whole. Panels keep their config, but their trends, statistics, screens and
    // rigs go back to defaults.
    expected.cpu = before.cpu;
    for (std::size_t i = 0; i < expected.panels.size(); ++i) {
        panel p = before.panels[i];
        p.trends = trend_list();
        p.stat = statistica();
        p.screens = panel_screens();
        p.rigs = rig_list();
        expected.panels[i] = p;
    }
    // Starts from a default root's channels, so every channel not set below must have stayed
    // default after generation.
    channels& chans = expected.chans;
    // DI1 is item 0 of the discrete inputs; all 16 of its channels are shown.
    for (std::size_t k = 0; k < 16; ++k)
        show_on_panels(chans.discrete_inputs().item(0).item(k));
    // Indices 1 and 8 in the discrete output list are DO2 and DO9.
    for (std::size_t g : { 1, 8 }) {
        stage st;
        st.is_enabled = true;
        st.length = seconds(51);
        st.is_auto = true;
        for (std::uint32_t k = 0; k < 10; ++k) {
            discrete_output& out = chans.discrete_outputs().item(g).item(k);
            // init_value keeps its default false; only has_init_value is turned on.
            out.use_phys = out.has_init_value = out.is_hand = true;
            out.type = out_type_definition::control;
            show_on_panels(out);
            stage_param p;
            p.chan = cnumber(80 + static_cast<std::uint32_t>(g), k);
            stage_point on;
            on.time = seconds(5 * k);
            on.action = stage_point_action_definition::set_auto;
            stage_point off;
            off.time = seconds(5 * k + 5);
            off.action = stage_point_action_definition::set_hand;
            p.push_back(on);
            p.push_back(off);
            st.push_back(p);
        }
        expected.stages.push_back(st);
    }
    // Closes the ring after both stages are in the list.
    expected.stages.at(0).next = 2;
    expected.stages.at(1).next = 1;
    // AO4 is item 3 of the analog outputs, with 8 channels.
    for (std::uint32_t k = 0; k < 8; ++k) {
        analog_output& out = chans.analog_outputs().item(3).item(k);
        out.scale = scale { 4.0f, 20.0f };
        out.is_hand = out.has_init_value = out.use_phys = true;
        out.init_value = static_cast<float>(2 * k + 5);
        show_on_panels(out);
    }
    const analog_input defaults;
    const ai_row inputs[] = {
        { "AI3", 3, 4.0f, 20.0f },
        { "AI5", 1, defaults.tr3_calibr.definition().low, defaults.tr3_calibr.definition().high },
        { "AI6", 6, 0.0f, 100.0f },
        { "AI7", 0, defaults.tp_calibr_.definition().low, defaults.tp_calibr_.definition().high },
        { "AI8", 7, 0.0f, 100.0f },
        { "AI12", 5, 0.0f, 100.0f },
    };
    for (const ai_row& r : inputs) {
        channel_group& g = *chans.find_group(r.group);
        // Eight channels per analog input group, set to the row's kind and range.
        for (std::size_t k = 0; k < 8; ++k) {
            auto& in = dynamic_cast<analog_input&>(g.item(k));
            in.type = r.kind;
            in.scale = scale { r.low, r.high };
            show_on_panels(in);
        }
    }

    // Compares every part of the two roots.
    EXPECT_TRUE(f.root.equals(f.root, expected));
    // The whole comparison is sharp enough to see one panel flag or one point time.
    zelta7 flag = expected;
    flag.chans.discrete_inputs().item(0).item(15).psettings.items[1].enabled = true;
    EXPECT_FALSE(f.root.equals(f.root, flag));
    zelta7 time = expected;
    time.stages.at(1).at(9).at(1).time = seconds(55);
    EXPECT_FALSE(f.root.equals(f.root, time));
    // Spot checks on the fixture's seeded values: the cpu flag, light level and panel address
    // stay, the trends go from 48 back to 24, the statistics empty, and DI group 19 is disabled
    // again.
    EXPECT_TRUE(f.root.cpu.power_check);
    EXPECT_EQ(f.root.panels[0].config.light_level, 7u);
    EXPECT_EQ(f.root.panels[2].config.addr, 9u);
    EXPECT_EQ(f.root.panels[0].trends.get_count(), 24u);
    EXPECT_EQ(f.root.panels[0].stat.size(), 0u);
    EXPECT_FALSE(f.root.chans.discrete_inputs().item(19).item(0).enabled);
    // The debugger's session outlives the configuration it runs on.
    EXPECT_EQ(f.root.debug.run_state, debug_data::stopped);
    EXPECT_EQ(f.root.debug.target, debug_data::target_emulator);
}
