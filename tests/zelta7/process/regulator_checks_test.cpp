// The checks of a regulator: the message lists of crafted configurations compared whole (text,
// kind, field and the object they are about), one table per condition that gates a step.
#include "process_test_support.h"

#include "common/validator.h"
#include "zelta7/channels/analog_input.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/devices/node.h"
#include "zelta7/process/cyclogram.h"
#include "zelta7/process/regulator_list.h"
#include "zelta7/zelta7.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

using namespace process_test;

namespace {

// Shorthands for message kinds in the expected lists.
constexpr int E = validator::error;
constexpr int W = validator::warning;

// The second argument is zero-based: cnumber(40, 99) shows as AI1.100.
const cnumber AI1_1(40, 0);
const cnumber AI1_2(40, 1);
const cnumber DO1_1(80, 0);
const cnumber DO1_2(80, 1);
const cnumber DO1_3(80, 2);
const cnumber DO1_4(80, 3);
const cnumber AO1_1(120, 0);
const cnumber AO1_2(120, 1);
const cnumber AO2_1(121, 0);

// A message reduced to what the tests compare; the defaults (error, field 0, about REG1) let most
// expected entries give only their text.
struct msg {
    std::string text;
    int kind = E;
    int field = 0;
    std::string about = "REG1"; // id_text of the object the message is about

    friend bool operator==(const msg& a, const msg& b)
    {
        return a.text == b.text && a.kind == b.kind && a.field == b.field && a.about == b.about;
    }
    // Lets gtest print mismatching lists readably.
    friend std::ostream& operator<<(std::ostream& out, const msg& m)
    {
        return out << "{\"" << m.text << "\", " << (m.kind == E ? "E" : "W") << ", " << m.field << ", " << m.about
                   << "}";
    }
};
using msgs = std::vector<msg>;

// A root with a 785 'B' processor, the channels the tests reference enabled, and one regulator
// that passes every check: PI, opening valve, measuring AI1.1, driving AO1.1 (scale 0..100).
struct config {
    zelta7 root;

    config()
    {
        set_processor(root, 785, 'B');
        // Every referenced channel starts enabled, so a disabled warning appears only where a case
        // turns one off.
        for (const cnumber& c : {AI1_1, AI1_2, DO1_1, DO1_2, DO1_3, DO1_4, AO1_1, AO1_2, AO2_1})
            root.chans.find_channel(c)->enabled = true;
        regulator r;
        r.enabled = true;
        r.chan = AI1_1;
        r.output = AO1_1;
        root.regulators().push_back(r);
    }

    regulator& reg(std::size_t i = 0) { return root.regulators().at(i); }
    // Each accessor casts the channel at c to a reference, which throws std::bad_cast if the
    // channel is another kind.
    analog_output& ao(const cnumber& c) { return dynamic_cast<analog_output&>(*root.chans.find_channel(c)); }
    analog_input& ai(const cnumber& c) { return dynamic_cast<analog_input&>(*root.chans.find_channel(c)); }
    discrete_output& dout(const cnumber& c) { return dynamic_cast<discrete_output&>(*root.chans.find_channel(c)); }

    // A second regulator after the first, which becomes its cascade master.
    regulator& make_slave()
    {
        reg(0).casc = true;
        regulator s;
        s.chan = AI1_2;
        // The slave keeps the regulator's default enabled state, which the cases below treat as
        // disabled unless set.
        s.output = AO1_2;
        root.regulators().push_back(s);
        return reg(1);
    }

    void add_node(const char* group)
    {
        node n;
        // Each node holds one item pairing the parsed group with AI40; messages number nodes from
        // 1 in the order added.
        n.push_back(node_item {cnumber::parse(group), cnumber::parse("AI40")});
        root.nodes.push_back(n);
    }

    // Validates only regulator i and records the id_text of each message's object, so every
    // message must name an object.
    msgs check(std::size_t i = 0)
    {
        validator store(&root);
        reg(i).validate(store);
        msgs out;
        for (const validator_message& m : store.messages)
            out.push_back(msg {m.text, static_cast<int>(m.kind), m.field, m.object->id_text()});
        return out;
    }
};

struct gate_case {
    const char* name;
    std::function<void(config&)> set;
    msgs expected;
};

// Each case starts from a fresh config, so no case sees another's changes; which picks the
// regulator that is checked.
void run(const std::vector<gate_case>& cases, std::size_t which = 0)
{
    for (const gate_case& c : cases) {
        config k;
        c.set(k);
        EXPECT_EQ(k.check(which), c.expected) << c.name;
    }
}

} // namespace

TEST(regulator_checks, the_base_regulator_is_clean_and_a_disabled_one_is_never_checked)
{
    config k;
    EXPECT_EQ(k.check(), msgs());

    // Whatever it holds, a disabled regulator that is no cascade slave yields nothing.
    regulator& r = k.reg();
    r.enabled = false;
    // An empty channel and an invalid output would each be reported if the regulator were checked.
    r.chan = cnumber();
    r.output = cnumber(80, 99);
    r.cgroup[1].Ti = 0.0f;
    r.valve = regulator_valve_definition::diff;
    r.panel.panel_enabled[2] = true;
    r.panel.task_chans.push_back(task_comp_item());
    r.Tx = 70000.0f;
    EXPECT_EQ(k.check(), msgs());
}

TEST(regulator_checks, entry_and_the_cascade_slave)
{
    run({
        {"a disabled slave under an enabled master goes through every step",
         [](config& k) {
             // Only the coefficient, channel and tasker checks report here: the output, algorithm,
             // tasker list and cycle stage settings go unreported, and the slave's coefficients
             // are named "Ext kontur".
             regulator& s = k.make_slave();
             s.chan = cnumber();
             s.output = cnumber();
             s.cgroup[0].Kp = -1.0f;
             s.alg = regulator_alg_definition::sa3;
             s.alg_coeff.Ko = -20000.0f;
             // Task 0 is set as active tasker while no programmed task exists.
             s.task_chan = cnumber(cnumber::task_code, 0);
             s.panel.task_chans.push_back(task_comp_item());
             s.cycle_stage = 3;
         },
         {{"Ext kontur: group1 coeff Kp must be in [0.0 .. 9999.0]", E, 0, "REG2"},
          {"Channel is empty", E, 1, "REG2"},
          {"Active tasker is invalid", E, 0, "REG2"}}},
        {"under a disabled master its measured channel is not looked at",
         [](config& k) {
             regulator& s = k.make_slave();
             // The same empty channel that the first case reports passes once the master is
             // disabled.
             k.reg(0).enabled = false;
             s.chan = cnumber();
         },
         {}},
        {"an enabled slave: no output, scale, algorithm or cycle stage checks",
         [](config& k) {
             regulator& s = k.make_slave();
             s.enabled = true;
             // This scale, formula and algorithm coefficient would each be reported on a regulator
             // that is no slave.
             k.ao(AO1_2).scale = {0.0f, 50.0f};
             k.ao(AO1_2).formula.text = "AI1.1";
             s.alg = regulator_alg_definition::sa1;
             s.alg_coeff.Kp = -1.0f;
         },
         {}},
    },
        1);
}

TEST(regulator_checks, hand_channels_and_the_output_scale)
{
    // A hand output is reported about the output channel itself, not about the regulator.
    const auto hand = [](config& k, const cnumber& c) {
        k.ao(c).is_hand = true;
    };
    run({
        {"hand output: an error about the channel",
         [&](config& k) { hand(k, AO1_1); },
         {{"Hand channel used in Regulator 1 - Regulator 1", E, 0, "AO1.1"}}},
        {"hand measured channel and tasker: warnings, output first",
         [&](config& k) {
             hand(k, AO1_1);
             hand(k, AO1_2);
             hand(k, AO2_1);
             k.reg().chan = AO1_2;
             k.reg().task_chan = AO2_1;
         },
         {{"Hand channel used in Regulator 1 - Regulator 1", E, 0, "AO1.1"},
          {"Hand channel used in Regulator 1 - Regulator 1", W, 0, "AO1.2"},
          {"Hand channel used in Regulator 1 - Regulator 1", W, 0, "AO2.1"}}},
        {"a hand output with a formula or disabled is fine",
         [&](config& k) {
             hand(k, AO1_1);
             k.ao(AO1_1).formula.text = "1";
             hand(k, AO1_2);
             k.ao(AO1_2).enabled = false;
             k.reg().chan = AO1_2;
         },
         {{"Channel AO1.2 is disabled", W, 1}, {"AO1.1 can't have formula.", E, 2}}},
        {"output scale other than 0..100",
         [](config& k) { k.ao(AO1_1).scale = {0.0f, 100.001f}; },
         {{"Output AO1.1 must be inside [0, 100]", E, 0, "AO1.1"}}},
        {"the scale follows its hand check",
         [&](config& k) {
             hand(k, AO1_1);
             k.ao(AO1_1).scale = {-1.0f, 100.0f};
         },
         {{"Hand channel used in Regulator 1 - Regulator 1", E, 0, "AO1.1"},
          {"Output AO1.1 must be inside [0, 100]", E, 0, "AO1.1"}}},
        {"a differential valve leaves the scale alone",
         [](config& k) {
             regulator& r = k.reg();
             k.ao(AO1_1).scale = {0.0f, 50.0f};
             r.valve = regulator_valve_definition::diff;
             r.out_min = DO1_1;
             r.out_plus = DO1_2;
             r.lim_up = DO1_3;
             r.lim_down = DO1_4;
             r.pos_chan = AI1_2;
             r.stop_chan = AO2_1;
             r.Tx = 10.0f;
             k.dout(DO1_1).type = out_type_definition::rim;
             k.dout(DO1_2).type = out_type_definition::rim;
         },
         {}},
    });
}

TEST(regulator_checks, ramp_and_dead_zone_by_processor)
{
    // Sets a zero ramp and a dead zone of 100 at once, so both range checks show whether this
    // processor runs them.
    const auto on = [](config& k, std::uint32_t type, char letter) {
        set_processor(k.root, type, letter);
        k.reg().has_ramp = true;
        k.reg().ramp = 0.0f;
        k.reg().dead_space = 100.0f;
    };
    const msgs both {{"Ramp must be in [0.0001, 99999]", E, 0}, {"Zona must be in less chan scale", E, 0}};
    run({
        {"785 Q: skipped", [&](config& k) { on(k, 785, 'Q'); }, {}},
        {"785 R: checked", [&](config& k) { on(k, 785, 'R'); }, both},
        {"801 A: checked", [&](config& k) { on(k, 801, 'A'); }, both},
    });

    const auto ramp = [](float value, bool has) {
        return [=](config& k) {
            set_processor(k.root, 801, 'A');
            k.reg().has_ramp = has;
            k.reg().ramp = value;
        };
    };
    // Both ends of the ramp range pass; without has_ramp the value is not checked.
    run({
        {"lower end", ramp(0.0001f, true), {}},
        {"upper end", ramp(99999.0f, true), {}},
        {"below", ramp(0.00009f, true), {{"Ramp must be in [0.0001, 99999]", E, 0}}},
        {"above", ramp(100000.0f, true), {{"Ramp must be in [0.0001, 99999]", E, 0}}},
        {"no ramp", ramp(0.0f, false), {}},
    });

    const auto zone = [](float dead_space, cnumber chan) {
        return [=](config& k) {
            set_processor(k.root, 785, 'R');
            // The span here is 40 − (−10) = 50, and the dead zone must be strictly less.
            k.ai(AI1_1).scale = {-10.0f, 40.0f};
            k.reg().dead_space = dead_space;
            k.reg().chan = chan;
        };
    };
    run({
        {"below the span", zone(49.99999f, AI1_1), {}},
        {"equal to the span", zone(50.0f, AI1_1), {{"Zona must be in less chan scale", E, 0}}},
        {"the span of an analog output", zone(100.0f, AO1_2), {{"Zona must be in less chan scale", E, 0}}},
        {"no analog channel: any dead zone", zone(1e6f, DO1_1), {}},
    });
    {
        config k;
        set_processor(k.root, 785, 'R');
        k.ai(AI1_1).scale = {5.0f, 5.0f}; // a span of 0 takes any dead zone
        k.reg().dead_space = 3.0f;
        EXPECT_EQ(k.check(), msgs());
    }
}

TEST(regulator_checks, panel_visibility_and_taskers_only_for_a_regulator_on_a_panel)
{
    // Active tasker TSK1 with one programmed task, and a list of an empty item, a table, AI1.2, a
    // missing TSK6 and AI1.2 twice more.
    const auto taskers = [](config& k) {
        regulator& r = k.reg();
        r.task_chan = cnumber(cnumber::task_code, 0);
        k.root.prog_tasks().push_back(prog_task());
        task_comp_item bad;
        task_comp_item table;
        table.cnum = cnumber(cnumber::table_code, 0);
        task_comp_item ai;
        ai.cnum = AI1_2;
        task_comp_item missing_task;
        missing_task.cnum = cnumber(cnumber::task_code, 5);
        r.panel.task_chans.push_back(bad);
        r.panel.task_chans.push_back(table);
        r.panel.task_chans.push_back(ai);
        r.panel.task_chans.push_back(missing_task);
        r.panel.task_chans.push_back(ai);
        r.panel.task_chans.push_back(ai);
    };
    run({
        {"on no panel: nothing of the panel steps", taskers, {}},
        {"on panels 2 and 5",
         [&](config& k) {
             taskers(k);
             // Panels are indexed from 0: entries 1 and 4 are panels 2 and 5.
             k.reg().panel.panel_enabled[1] = true;
             k.reg().panel.panel_enabled[4] = true;
             // AI1.1 is active only in panel 5, so panel 2 warns; AO1.1 is active in both and
             // passes.
             k.ai(AI1_1).psettings.items[4].enabled = true;
             k.ao(AO1_1).psettings.items[1].enabled = true;
             k.ao(AO1_1).psettings.items[4].enabled = true;
         },
         {{"Channel AI1.1 is not active in panel 2", W, 0},
          {"Active task not in taskers list", W, 0},
          {"Taskers item 1 is invalid", E, -1},
          {"In tasker list there is only ai or ao chans or prog task", E, 2},
          {"In tasker's list TSK6 not found", W, 4},
          {"Taskers item AI1.2 duplication", E, 5},
          {"Taskers item AI1.2 duplication", E, 6}}},
    });
}

TEST(regulator_checks, tasker_list_items_equal_to_the_active_tasker)
{
    config k;
    regulator& r = k.reg();
    r.panel.panel_enabled[0] = true;
    k.ai(AI1_1).psettings.items[0].enabled = true;
    k.ao(AO1_1).psettings.items[0].enabled = true;
    k.ai(AI1_2).enabled = false;
    r.task_chan = AI1_2;
    task_comp_item same;
    same.cnum = AI1_2;
    task_comp_item other;
    other.cnum = AO2_1;
    k.ao(AO2_1).enabled = false;
    r.panel.task_chans.push_back(same);
    r.panel.task_chans.push_back(other);
    // The list item equal to the disabled active tasker gives no warning of its own; only the
    // other disabled item warns, in field 2 for the second item.
    EXPECT_EQ(k.check(), (msgs {{"Active tasker AI1.2 is disabled", W, 0},
                                {"In tasker's list AO2.1 is disabled", W, 2}}));
}

TEST(regulator_checks, coefficient_groups_and_the_algorithm)
{
    run({
        {"Ti at 0.1 passes, 0 in group 2 fails, Ko -10000 fails",
         [](config& k) {
             // Ti at its lower end 0.1 passes while Ko one below −9999 fails; messages follow
             // group order.
             k.reg().cgroup[0].Ti = 0.1f;
             k.reg().cgroup[0].Ko = -10000.0f;
             k.reg().cgroup[1].Ti = 0.0f;
             k.reg().cgroup[1].Td = 10000.0f;
         },
         {{"Int kontur: group1 coeff Ko must be in [-9999.0 .. 9999.0]", E, 0},
          {"Int kontur: group2 coeff Ti must be in [0.1 .. 999.9]", E, 0},
          {"Int kontur: group2 coeff Td must be in [0.0 .. 9999.0]", E, 0}}},
        {"upper ends pass",
         [](config& k) {
             // Both ends of each coefficient range pass.
             k.reg().cgroup[0] = {9999.0f, 9999.0f, 999.9f, 9999.0f};
             k.reg().cgroup[1] = {-9999.0f, 0.0f, 0.1f, 0.0f};
         },
         {}},
    });

    const auto alg = [](std::uint32_t a, std::uint32_t type, std::uint32_t valve) {
        return [=](config& k) {
            regulator& r = k.reg();
            r.alg = a;
            r.type = type;
            r.valve = valve;
            // One coefficient set fails the sa1, sa2 and sa3 ranges, so each case shows which
            // coefficients its algorithm checks.
            r.alg_coeff = {5.0f, 5.0f, -10000.0f, -1.0f, 1000.0f};
            // A differential valve gets all its channels filled so that no valve message appears.
            if (valve == regulator_valve_definition::diff) {
                r.out_min = DO1_1;
                r.out_plus = DO1_2;
                r.lim_up = DO1_3;
                r.lim_down = DO1_4;
                r.pos_chan = AI1_2;
                r.stop_chan = AO2_1;
                r.Tx = 10.0f;
                k.dout(DO1_1).type = out_type_definition::rim;
                k.dout(DO1_2).type = out_type_definition::rim;
            }
        };
    };
    using v = regulator_valve_definition;
    using t = regulator_type_definition;
    using a = regulator_alg_definition;
    const msgs sa12 {{"Spec Coeff Kp must be in [0.0 .. 9999.0]", E, 0}, {"Spec Coeff Ti must be in [0.1 .. 999.9]", E, 0}};
    run({
        {"sa1", alg(a::sa1, t::pi, v::open), sa12},
        {"sa2", alg(a::sa2, t::pi, v::close), sa12},
        {"sa3", alg(a::sa3, t::pi, v::open), {{"Spec Coeff Ko must be in [-9999.0 .. 9999.0]", E, 0}}},
        {"none", alg(a::none, t::pi, v::open), {}},
        {"pid", alg(a::sa1, t::pid, v::open), {}},
        {"differential valve", alg(a::sa3, t::pi, v::diff), {}},
    });
}

TEST(regulator_checks, measured_channel_active_tasker_and_output)
{
    run({
        {"empty channel and output are errors",
         [](config& k) {
             k.reg().chan = cnumber();
             k.reg().output = cnumber();
         },
         {{"Channel is empty", E, 1}, {"Output is empty", E, 2}}},
        {"invalid ones too, missing or disabled ones warnings",
         [](config& k) {
             // AI1.100 is out of range: an error, whereas the disabled output is only a warning.
             k.reg().chan = cnumber(40, 99);
             k.ao(AO1_1).enabled = false;
         },
         {{"Channel AI1.100 is invalid", E, 1}, {"Output AO1.1 is disabled", W, 2}}},
        {"a discrete output must be PWM",
         [](config& k) { k.reg().output = DO1_1; },
         {{"Output DO1.1 must be PWM.", E, 2}}},
        {"a PWM output passes",
         [](config& k) {
             k.reg().output = DO1_1;
             k.dout(DO1_1).type = out_type_definition::pwm;
         },
         {}},
        {"an analog output with a formula",
         [](config& k) { k.ao(AO1_1).formula.text = "AI1.1*2"; },
         {{"AO1.1 can't have formula.", E, 2}}},
        {"a differential valve skips only the reference test",
         [](config& k) {
             regulator& r = k.reg();
             r.valve = regulator_valve_definition::diff;
             // The disabled output DO1.4 draws no disabled warning, but the PWM check still runs;
             // the equal limit channels are reported in field 8.
             r.output = DO1_4;
             k.dout(DO1_4).enabled = false;
             r.out_min = DO1_1;
             r.out_plus = DO1_2;
             r.lim_up = DO1_3;
             r.lim_down = DO1_3;
             r.stop_chan = AO2_1;
             r.pos_chan = AI1_2;
             r.Tx = 10.0f;
             k.dout(DO1_1).type = out_type_definition::rim;
             k.dout(DO1_2).type = out_type_definition::rim;
         },
         {{"Output DO1.4 must be PWM.", E, 2}, {"Chans lim_up and lim_down mustn't be eq", E, 8}}},
        {"active tasker: a disabled analog channel warns",
         [](config& k) {
             k.reg().task_chan = AI1_2;
             k.ai(AI1_2).enabled = false;
         },
         {{"Active tasker AI1.2 is disabled", W, 0}}},
        {"active tasker: a task beyond the list",
         [](config& k) {
             k.root.prog_tasks().push_back(prog_task());
             // Index 1 is past the single programmed task.
             k.reg().task_chan = cnumber(cnumber::task_code, 1);
         },
         {{"Active tasker is invalid", E, 0}}},
        {"active tasker: an existing task",
         [](config& k) {
             k.root.prog_tasks().push_back(prog_task());
             k.reg().task_chan = cnumber(cnumber::task_code, 0);
         },
         {}},
        {"active tasker: a regulator",
         [](config& k) { k.reg().task_chan = cnumber(cnumber::regulator_code, 0); },
         {{"Active tasker is invalid", E, 0}}},
        {"active tasker of a cascade master",
         [](config& k) {
             // A cascade master may not take a programmed task as active tasker.
             k.make_slave();
             k.root.prog_tasks().push_back(prog_task());
             k.reg().task_chan = cnumber(cnumber::task_code, 0);
         },
         {{"Regulator is cascad and programm tasker", E, -1}}},
    });
}

TEST(regulator_checks, differential_valve)
{
    const auto diff = [](config& k) {
        regulator& r = k.reg();
        r.valve = regulator_valve_definition::diff;
        // Emptying the output shows that a differential valve does not report it; its own channels
        // are checked in fields 5 to 14.
        r.output = cnumber();
    };
    run({
        {"defaults of a differential valve",
         diff,
         {{"Output- is empty", E, 5},
          {"Output+ is empty", E, 6},
          {"Lim up is empty", W, 7},
          {"Lim down is empty", W, 8},
          {"Pos chan is empty", W, 9},
          {"Stop chan is empty", W, 10},
          {"Tx must be >= 10", E, 13}}},
        {"ranges, kinds and pairs",
         [&](config& k) {
             diff(k);
             regulator& r = k.reg();
             r.PVmin = 101;
             r.PVmax = 101;
             r.out_min = DO1_1;
             // The same DO1.1 as both outputs and stop channel gives three equality errors; DO1.1
             // and DO1.2 are not RIM.
             r.out_plus = DO1_1;
             r.lim_up = DO1_2;
             r.stop_chan = DO1_1;
             // The measured channel reused as position channel is an error in field 10.
             r.pos_chan = AI1_1;
             r.Tx = 9.9f;
             // 25.6 is past the 25.5 upper end and draws two messages.
             r.stopt = 25.6f;
             k.dout(DO1_2).enabled = false;
         },
         {{"RIM: PVMin must be in [0.0 .. 100.0]", E, 0},
          {"RIM: PVMax must be in [0.0 .. 100.0]", E, 0},
          {"RIM: PVmin must be less than PVMax", E, -1},
          {"Out- must be RIM DO", E, 5},
          {"Out+ must be RIM DO", E, 6},
          {"Lim up DO1.2 is disabled", W, 7},
          {"Lim down is empty", W, 8},
          {"Both lim must be defined", E, 8},
          {"Chans out+ and out- mustn't be eq", E, 5},
          {"Chans out+ and stop_chan mustn't be eq", E, 6},
          {"Chans out- and stop_chan mustn't be eq", E, 5},
          {"Chans chan and pos_chan mustn't be eq", E, 10},
          {"Tx must be >= 10", E, 13},
          {"Stop time must be in [0.1 .. 25.5]", E, 14},
          {"Stop time out of bounds", E, 14}}},
        {"a sound differential valve",
         [&](config& k) {
             diff(k);
             regulator& r = k.reg();
             r.out_min = DO1_1;
             r.out_plus = DO1_2;
             r.lim_up = DO1_3;
             r.lim_down = DO1_4;
             r.pos_chan = AI1_2;
             r.stop_chan = AO2_1;
             r.Tx = 10.0f;
             // The upper ends Tx 10 and stop time 25.5 pass.
             r.stopt = 25.5f;
             k.dout(DO1_1).type = out_type_definition::rim;
             k.dout(DO1_2).type = out_type_definition::rim;
         },
         {}},
        {"an analog reference where a RIM output belongs",
         [&](config& k) {
             diff(k);
             regulator& r = k.reg();
             // AI1.2 also serves as position channel; only its use as Out- is reported.
             r.out_min = AI1_2;
             r.out_plus = DO1_2;
             r.lim_up = DO1_3;
             r.lim_down = DO1_4;
             r.pos_chan = AI1_2;
             r.stop_chan = AO2_1;
             r.Tx = 10.0f;
             k.dout(DO1_2).type = out_type_definition::rim;
         },
         {{"Out- must be RIM DO", E, 5}}},
    });
}

TEST(regulator_checks, restricted_task)
{
    const auto restr = [](float low, float high) {
        return [=](config& k) {
            k.reg().panel.is_restr_task = true;
            k.reg().panel.min_task = low;
            k.reg().panel.max_task = high;
            // The measured channel's scale of −500..500 narrows the absolute range of −999..9999.
            k.ai(AI1_1).scale = {-500.0f, 500.0f};
        };
    };
    run({
        {"inside", restr(-500.0f, 500.0f), {}},
        {"the lower bound is -999",
         restr(-1000.0f, 10000.0f),
         {{"Min task must be in [-999.0 .. 9999.0]", E, 0},
          {"Max task must be in [-999.0 .. 9999.0]", E, 0},
          {"Min task out of chan range [-500 .. 500]", E, 0},
          {"Max task out of chan range [-500 .. 500]", E, 0}}},
        {"low not below high",
         restr(7.5f, 7.5f),
         {{"Restrict task low value must be less high [7.5 .. 7.5]", E, 0}}},
        {"not restricted", [&](config& k) { restr(7.5f, -2000.0f)(k); k.reg().panel.is_restr_task = false; }, {}},
        {"a measured channel without a scale",
         [&](config& k) {
             restr(-999.0f, 9999.0f)(k);
             // A measured channel without a scale leaves only the absolute range, which −999..9999
             // meets.
             k.reg().chan = DO1_1;
         },
         {}},
    });
}

TEST(regulator_checks, cycle_stage)
{
    const auto cycle = [](std::uint32_t stage_number, bool with_list, bool with_tasker) {
        return [=](config& k) {
            // Three stages: stage numbers count from 1 and 0 means none.
            for (int i = 0; i < 3; ++i)
                k.root.stages.push_back(stage());
            k.root.prog_tasks().push_back(prog_task());
            regulator& r = k.reg();
            r.cycle_stage = stage_number;
            if (with_tasker)
                r.task_chan = cnumber(cnumber::task_code, 0);
            if (with_list)
                r.panel.task_chans.push_back(task_comp_item());
        };
    };
    run({
        {"the last stage", cycle(3, true, true), {}},
        {"one more", cycle(4, true, true), {{"Cycle4 don't exist", E, 4}}},
        {"none", cycle(0, true, true), {}},
        {"no tasker list", cycle(9, false, true), {}},
        {"no active tasker", cycle(9, true, false), {}},
    });
}

TEST(regulator_checks, output_groups_in_network_nodes)
{
    const auto rim = [](std::uint32_t type) {
        return [=](config& k) {
            regulator& r = k.reg();
            r.type = type;
            r.out_plus = DO1_1;
            r.out_min = DO1_2;
            r.stop_chan = AO2_1;
            // DI4, AO1, DO1 and AO2 become Nodes 1 to 4; the regulator's channels sit in the
            // groups of Nodes 2 to 4.
            k.add_node("DI4");
            k.add_node("AO1");
            k.add_node("DO1");
            k.add_node("AO2");
        };
    };
    run({
        {"pi: the output and the valve's channels",
         rim(regulator_type_definition::pi),
         {{"Output chan AO1.1 group than configured in Node 2", E, 0},
          {"Output+ chan DO1.1 group than configured in Node 3", E, 0},
          {"Output- chan DO1.2 group than configured in Node 3", E, 0},
          {"Stop chan AO2.1 group than configured in Node 4", E, 0}}},
        {"pid: the output only",
         rim(regulator_type_definition::pid),
         {{"Output chan AO1.1 group than configured in Node 2", E, 0}}},
        {"pid: the record's overflows still follow",
         [&](config& k) {
             rim(regulator_type_definition::pid)(k);
             // A PVmax of 300 is still reported after the node errors, though not with the
             // differential valve's range text.
             k.reg().PVmax = 300;
         },
         {{"Output chan AO1.1 group than configured in Node 2", E, 0}, {"PVmax out of bounds", E, 0}}},
    });
}
