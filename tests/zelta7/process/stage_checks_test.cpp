// The checks of a stage, message lists compared whole.
#include "common/validator.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/process/cyclogram.h"
#include "zelta7/zelta7.h"

#include "support/validator_texts.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using boost::posix_time::milliseconds;
using boost::posix_time::seconds;
using texts = std::vector<std::string>;

namespace {

texts check(zelta7& root, std::size_t i = 0)
{
    validator store(&root);
    root.stages.at(i).validate(store);
    return test::texts_of(store);
}

std::vector<int> fields(zelta7& root, std::size_t i = 0)
{
    validator store(&root);
    root.stages.at(i).validate(store);
    std::vector<int> out;
    for (const validator_message& m : store.messages)
        out.push_back(m.field);
    return out;
}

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
    EXPECT_EQ(check(root), (texts {"Start output is empty", "Stop output is empty",
                                   "Length of finite stage must be greater 0"}));
    EXPECT_EQ(fields(root), (std::vector<int> {0, 1, 3}));

    s.is_auto = true;
    s.length = milliseconds(500);
    EXPECT_EQ(check(root), (texts {"Stop output is empty", "Length of finite stage must be greater 0"}));

    s.length = seconds(10);
    s.next = 5;
    EXPECT_EQ(check(root), (texts {"Next stage not assigned"}));
    s.next = 2;
    EXPECT_EQ(check(root), (texts {"Next stage Stage 2 - Stage 2 is disabled"}));
    s.next = 0;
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
    empty.chan = cnumber();
    s.push_back(empty);
    EXPECT_EQ(check(root), (texts {"Param 1 not configured", "Stage param 1 must have at least one point"}));
    EXPECT_EQ(fields(root), (std::vector<int> {5, 5}));

    s.at(0).chan = cnumber(cnumber::stage_code, 0);
    s.at(0).push_back(at(seconds(10)));                       // at the length: reported
    s.at(0).push_back(at(milliseconds(9900)));                // a tenth less: fine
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
    r.push_back(at(seconds(1), 7, 100.0f));
    r.push_back(at(seconds(1), 8, 100.5f));
    r.push_back(at(seconds(1), 8, -0.5f));
    s.push_back(r);
    EXPECT_EQ(check(root), (texts {"Param 1 point 2 action value out of reg chan scale",
                                   "Param 1 point 3 action value out of reg chan scale"}));

    s.at(0).container().clear();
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
