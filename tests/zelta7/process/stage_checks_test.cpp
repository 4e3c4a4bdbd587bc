// The checks of a stage, message lists compared whole.
#include "common/validator.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/devices/node.h"
#include "zelta7/process/cyclogram.h"
#include "zelta7/zelta7.h"

#include "support/validator_texts.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using boost::posix_time::milliseconds;
using boost::posix_time::seconds;
using texts = std::vector<std::string>;

namespace {

// Validates stage i and returns the message texts in report order.
texts check(zelta7& root, std::size_t i = 0)
{
    validator store(&root);
    root.stages.at(i).validate(store);
    return test::texts_of(store);
}

// Runs the same validation and returns each message's field number, which shows where the messages
// point.
std::vector<int> fields(zelta7& root, std::size_t i = 0)
{
    validator store(&root);
    root.stages.at(i).validate(store);
    std::vector<int> out;
    for (const validator_message& m : store.messages)
        out.push_back(m.field);
    return out;
}

// Builds a parameter point with the given time, action and value.
stage_point at(duration t, std::uint32_t action = 1, float value = 0.0f)
{
    stage_point p;
    p.time = t;
    p.action = action;
    p.value = value;
    return p;
}

} // namespace

TEST(stage_checks, outputs_length_and_next)
{
    zelta7 root;
    for (int i = 0; i < 4; ++i)
        root.stages.push_back(stage());
    EXPECT_TRUE(check(root).empty()); // disabled

    stage& s = root.stages.at(0);
    s.is_enabled = true;
    // An enabled manual finite stage with nothing set reports the start output, the stop output
    // and the zero length, on fields 0, 1 and 3.
    EXPECT_EQ(check(root), (texts {"Start output is empty", "Stop output is empty",
                                   "Length of finite stage must be greater 0"}));
    EXPECT_EQ(fields(root), (std::vector<int> {0, 1, 3}));

    s.is_auto = true;
    // An automatic stage needs no start output. A length of 500 ms still counts as no length, and
    // the stop output is still required.
    s.length = milliseconds(500);
    EXPECT_EQ(check(root), (texts {"Stop output is empty", "Length of finite stage must be greater 0"}));

    // At 10 s the stop output is no longer required. next 5 names none of the four stages, next 2
    // names the disabled Stage 2, and next 0 needs no next stage.
    s.length = seconds(10);
    s.next = 5;
    EXPECT_EQ(check(root), (texts {"Next stage not assigned"}));
    s.next = 2;
    EXPECT_EQ(check(root), (texts {"Next stage Stage 2 - Stage 2 is disabled"}));
    s.next = 0;
    // A timed stage needs at least one day. Once day 0 is set, a loop count of 70000 is reported.
    s.is_timed = true;
    EXPECT_EQ(check(root), (texts {"No days are set"}));
    s.days.set(0);
    s.loop_count = 70000;
    EXPECT_EQ(check(root), (texts {"Loop count out of bounds"}));
}

TEST(stage_checks, parameters_and_points)
{
    zelta7 root;
    root.stages.push_back(stage());
    stage& s = root.stages.at(0);
    s.is_enabled = true;
    s.is_auto = true;
    s.length = seconds(10);

    stage_param empty;
    // A parameter with no channel and no points gives two messages, both on field 5.
    empty.chan = cnumber();
    s.push_back(empty);
    EXPECT_EQ(check(root), (texts {"Param 1 not configured", "Stage param 1 must have at least one point"}));
    EXPECT_EQ(fields(root), (std::vector<int> {5, 5}));

    s.at(0).chan = cnumber(cnumber::stage_code, 0);
    s.at(0).push_back(at(seconds(10)));                       // at the length: reported
    s.at(0).push_back(at(milliseconds(9900)));                // a tenth less: fine
    // Each copy repeats STG1 and its 10 s point. The duplicate is reported on params 2 and 3, but
    // not on param 1, which holds the channel first.
    stage_param again(s.at(0));
    s.push_back(again);
    stage_param third(s.at(0));
    s.push_back(third);
    const texts got = check(root);
    EXPECT_EQ(got, (texts {"Param 1 point 1 time value exceeds stage length",
                           "Param 2: Channel STG1 duplication in other param",
                           "Param 2 point 1 time value exceeds stage length",
                           "Param 3: Channel STG1 duplication in other param",
                           "Param 3 point 1 time value exceeds stage length"}));
    // A point's field is 45 + 64 * param index + point index, so the third message, on param index
    // 1 and point index 0, gets 109.
    EXPECT_EQ(fields(root)[2], 45 + 64 * 1 + 0);
}

TEST(stage_checks, value_ranges_and_format_limits)
{
    zelta7 root;
    root.stages.push_back(stage());
    stage& s = root.stages.at(0);
    s.is_enabled = true;
    s.is_auto = true;
    s.is_infinite = true;
    s.stop = cnumber(80, 0);
    root.chans.find_channel(cnumber(80, 0))->enabled = true;

    // A regulator that controls no analog channel takes values from 0 to 100.
    root.regulators().push_back(regulator());
    root.regulators().at(0).enabled = true;
    stage_param r;
    r.chan = cnumber(cnumber::regulator_code, 0);
    // Actions 7 and 8 on this regulator take values from 0 to 100: 100 passes, while 100.5 and
    // -0.5 are reported.
    r.push_back(at(seconds(1), 7, 100.0f));
    r.push_back(at(seconds(1), 8, 100.5f));
    r.push_back(at(seconds(1), 8, -0.5f));
    s.push_back(r);
    EXPECT_EQ(check(root), (texts {"Param 1 point 2 action value out of reg chan scale",
                                   "Param 1 point 3 action value out of reg chan scale"}));

    s.at(0).container().clear();
    // 32 points, a late point and an event point make 34. The count is reported once, then the
    // time of point 33 and the event channel 3.0 of point 34.
    for (int i = 0; i < 32; ++i)
        s.at(0).container().push_back(at(seconds(1)));
    stage_point late = at(seconds(13421773));
    s.at(0).container().push_back(late);
    stage_point ev;
    ev.type = stage_point_type_definition::event;
    ev.event = cnumber(3, 0);
    root.chans.find_channel(cnumber(3, 0))->enabled = true;
    s.at(0).container().push_back(ev);
    EXPECT_EQ(check(root), (texts {"Param 1: too many points", "Param 1 point 33: time out of bounds",
                                   "Param 1 point 34: event chan not supported"}));
}

namespace {

// One case of run_gates: a name, a change applied to the base project and stage, and the exact
// texts expected.
struct gate_case {
    const char* name;
    std::function<void(zelta7&, stage&)> set;
    texts expected;
};

// An enabled finite stage of 10 s started by DO1.1, with channels DO1.1 to DO1.3, AO1.1 and
// regulator 1 enabled; it passes every check until a case changes it.
void run_gates(const std::vector<gate_case>& cases)
{
    // Each case builds a fresh project, so no change carries over between cases.
    for (const gate_case& c : cases) {
        zelta7 root;
        for (const cnumber& ch : {cnumber(80, 0), cnumber(80, 1), cnumber(80, 2), cnumber(120, 0)})
            root.chans.find_channel(ch)->enabled = true;
        root.regulators().push_back(regulator());
        root.regulators().at(0).enabled = true;
        root.stages.push_back(stage());
        stage& s = root.stages.at(0);
        s.is_enabled = true;
        s.start = cnumber(80, 0);
        s.length = seconds(10);
        c.set(root, s);
        EXPECT_EQ(check(root), c.expected) << c.name;
    }
}

// Turns discrete output ch into a RIM output.
void set_rim(zelta7& root, const cnumber& ch)
{
    dynamic_cast<discrete_output&>(*root.chans.find_channel(ch)).type = out_type_definition::rim;
}

// Adds a parameter on ch with a single point at 1 s.
void add_param(stage& s, const cnumber& ch, std::uint32_t action = 1, float value = 0.0f)
{
    stage_param p;
    p.chan = ch;
    p.push_back(at(seconds(1), action, value));
    s.push_back(p);
}

// Adds a node whose single item pairs the group parsed from group with DO40.
void add_node(zelta7& root, const char* group)
{
    node n;
    n.push_back(node_item {cnumber::parse(group), cnumber::parse("DO40")});
    root.nodes.push_back(n);
}

// The panel type that shows no regulator parameters of stages.

// The module of device type `type` at the bus address of panel `position` (0-based).
void put_panel_module(zelta7& root, std::uint32_t type, std::size_t position)
{
    // Position 2 gives bus address 43, and the module is created from its device type.
    root.modules.make_module(type, false).address = static_cast<std::uint32_t>(41 + position);
}

} // namespace

TEST(stage_checks, gates_of_rim_outputs_node_groups_and_panel_types)
{
    run_gates({
        {"the base stage", [](zelta7&, stage&) {}, {}},
        {"a RIM start output", [](zelta7& r, stage&) { set_rim(r, cnumber(80, 0)); }, {"Start output can't be RIM"}},
        {"an automatic stage has no start output",
         [](zelta7& r, stage& s) {
             // With is_auto set the start output is not checked, so a RIM start output passes.
             set_rim(r, cnumber(80, 0));
             s.is_auto = true;
         },
         {}},
        {"a RIM stop output of an infinite stage",
         [](zelta7& r, stage& s) {
             s.is_infinite = true;
             s.stop = cnumber(80, 1);
             set_rim(r, s.stop);
         },
         {"Stop output can't be RIM"}},
        {"a finite stage of a second or more has no stop output",
         [](zelta7& r, stage& s) {
             // A finite 10 s stage does not check its stop output, RIM or not.
             s.stop = cnumber(80, 1);
             set_rim(r, s.stop);
         },
         {}},
        {"a RIM parameter",
         [](zelta7& r, stage& s) {
             add_param(s, cnumber(80, 2));
             set_rim(r, cnumber(80, 2));
         },
         {"Param 1: Param chan can't be RIM"}},
        {"a discrete output of a node's group, whatever its points",
         [](zelta7& r, stage& s) {
             // The DO1 node is the second one, hence Node 2 in the message.
             add_node(r, "AI1");
             add_node(r, "DO1");
             add_param(s, cnumber(80, 2));
         },
         {"Param 1 chan DO1.3 group configured in Node 2"}},
        {"an analog output of a node's group without a set value",
         [](zelta7& r, stage& s) {
             add_node(r, "AO1");
             // Action 1 carries no set value, so AO1 in a node passes here; action 3 with 50 in
             // the next case is reported.
             add_param(s, cnumber(120, 0), 1);
         },
         {}},
        {"an analog output of a node's group with a set value",
         [](zelta7& r, stage& s) {
             add_node(r, "AO1");
             add_param(s, cnumber(120, 0), 3, 50.0f);
         },
         {"Param 1 chan AO1.1 group configured in Node 1"}},
        {"a regulator shown on a 1585 panel",
         [](zelta7& r, stage& s) {
             // The 1585 panel at position 2 shows this stage through psettings[2], so each
             // regulator parameter is reported, besides the duplicate channel.
             put_panel_module(r, device_code::panel_1585, 2);
             s.psettings[2].enabled = true;
             add_param(s, cnumber(cnumber::regulator_code, 0), 7, 50.0f);
             add_param(s, cnumber(cnumber::regulator_code, 0), 8, 50.0f);
         },
         {"Param 1 is regulator", "Param 2: Channel REG1 duplication in other param", "Param 2 is regulator"}},
        {"a regulator on a panel of another type",
         [](zelta7& r, stage& s) {
             // The same setup on a 1553 panel gives no message.
             put_panel_module(r, device_code::panel_1553, 2);
             s.psettings[2].enabled = true;
             add_param(s, cnumber(cnumber::regulator_code, 0), 7, 50.0f);
         },
         {}},
        {"a 1585 panel that does not show the stage",
         [](zelta7& r, stage& s) {
             put_panel_module(r, device_code::panel_1585, 2);
             // Here the stage is shown on panel 1, not on the 1585 panel at position 2, so the
             // regulator parameter passes.
             s.psettings[1].enabled = true;
             add_param(s, cnumber(cnumber::regulator_code, 0), 7, 50.0f);
         },
         {}},
    });
}
