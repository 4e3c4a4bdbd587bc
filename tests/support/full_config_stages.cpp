/*
 * Fills the cyclogram, links and valves of the complete test configuration, each from its own loop
 * whose index varies the values so that neighbouring records differ. fill_stages runs the three
 * fillers, and each touches only its own container.
 */
#include "support/full_config_stages.h"

#include "zelta7/process/cyclogram.h"
#include "zelta7/process/link_list.h"
#include "zelta7/process/valve.h"
#include "zelta7/zelta7.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <string>

namespace test {

namespace {

using boost::posix_time::seconds;

// Value stays 0 unless given; callers set event or function references on the returned copy.
stage_point point(std::uint32_t type, std::uint32_t action, int secs, float value = 0.0f)
{
    stage_point p;
    p.type = type;
    p.action = action;
    p.time = seconds(secs);
    p.value = value;
    return p;
}

void fill_cyclogram(zelta7& root)
{
    // Stage 0 is timed on days 0 and 6 (the string's last character is bit 0) and jumps to stage
    // 2; stage 1 is archived and automatic; stage 2 is infinite and untimed, with loop count 0.
    for (int n = 0; n < 3; ++n) {
        stage s;
        s.is_enabled = true;
        s.caption = "Stage caption " + std::to_string(n);
        s.description = "Stage description " + std::to_string(n);
        s.is_arch = n == 1;
        s.start = cnumber(80, static_cast<std::uint32_t>(n));
        s.stop = cnumber(81, static_cast<std::uint32_t>(n));
        s.is_infinite = n == 2;
        s.length = seconds(600 + n);
        s.loop_count = n == 2 ? 0 : 3u + static_cast<std::uint32_t>(n);
        s.next = n == 0 ? 2u : 0u;
        s.is_timed = n != 2;
        s.start_time = boost::posix_time::hours(7) + boost::posix_time::minutes(30) + seconds(15 + n);
        s.days = std::bitset<7>(n == 0 ? "1000001" : "0111110");
        s.is_auto = n == 1;
        s.copy = n == 0;
        s.psettings[0].enabled = true;
        s.psettings[0].set_caption("Panel caption " + std::to_string(n));
        s.psettings[0].arch = true;
        s.psettings[0].start_enabled = true;
        s.psettings[3].enabled = n == 1;
        s.psettings[3].pause_enabled = true;
        s.psettings[3].confirm = true;

        // Each stage gets four parameters: time and event points, a regulator with signed values
        // and a function point, a valued point on group 120, and another stage.
        stage_param dout;
        dout.chan = cnumber(82, 4);
        dout.push_back(point(stage_point_type_definition::time, 1, 10));
        dout.push_back(point(stage_point_type_definition::time, 3, 20));
        stage_point ev = point(stage_point_type_definition::event, 2, 0);
        ev.event = cnumber(83, 1);
        dout.push_back(ev);
        s.push_back(dout);

        stage_param reg;
        reg.chan = cnumber(cnumber::regulator_code, 0);
        reg.push_back(point(stage_point_type_definition::time, 7, 5, 12.5f));
        reg.push_back(point(stage_point_type_definition::time, 8, 6, -3.25f));
        stage_point func = point(stage_point_type_definition::time, 9, 7);
        func.func = cnumber(cnumber::task_code, 1);
        reg.push_back(func);
        reg.push_back(point(stage_point_type_definition::time, 13, 8));
        s.push_back(reg);

        stage_param aout;
        aout.chan = cnumber(120, 2);
        aout.push_back(point(stage_point_type_definition::time, 3, 30, 42.75f));
        aout.push_back(point(stage_point_type_definition::time, 1, 40));
        s.push_back(aout);

        stage_param other;
        other.chan = cnumber(cnumber::stage_code, 1);
        other.push_back(point(stage_point_type_definition::time, 4, 50));
        s.push_back(other);

        root.stages.push_back(s);
    }
}

void fill_links(zelta7& root)
{
    for (std::size_t i = 0; i < root.links.size(); ++i) {
        lnk& l = root.links.at(i);
        // Addresses rise by one per link from a fixed base; links 0, 3 and 6 use modbus and the
        // rest zelbus; network numbers run 1, 8, 15.
        l.addr = boost::asio::ip::address_v4(0xC0A80100u + static_cast<std::uint32_t>(i));
        l.ptype = i % 3 == 0 ? protocol_type_definition::modbus : protocol_type_definition::zelbus;
        l.net_num = 1u + static_cast<std::uint32_t>(i) * 7u;
    }
}

void fill_valves(zelta7& root)
{
    // k counts every field row, so the channel index follows the row's position: row k = 11 of
    // valve 1, if of kind dout, gets cnumber(81, 1) since 11 % 10 = 1.
    for (std::uint32_t n = 0; n < 3; ++n) {
        valve v;
        std::uint32_t k = 0;
        for (const valve::field_row& f : valve::fields()) {
            switch (f.required) {
            case valve::kind::dinp: v.*f.member = cnumber(n, k); break;
            case valve::kind::dout: v.*f.member = cnumber(80 + n, k % 10); break;
            case valve::kind::aout: v.*f.member = cnumber(120 + n, k % 8); break;
            }
            ++k;
        }
        root.valves.push_back(v);
    }
}

} // namespace

// Cyclogram stages and valves are appended, so a second call on the same root doubles them.
void fill_stages(zelta7& root)
{
    fill_cyclogram(root);
    fill_links(root);
    fill_valves(root);
}

} // namespace test
