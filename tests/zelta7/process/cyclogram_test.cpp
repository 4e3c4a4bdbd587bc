// The cyclogram's records byte for byte, its reading of short and garbled areas, and the
// stage file form.
#include "process_test_support.h"

#include "common/s11n.h"
#include "common/validator.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/process/cyclogram.h"
#include "zelta7/zelta7.h"

#include "support/error_text.h"
#include "support/full_config_process.h"
#include "support/full_config_stages.h"
#include "support/through_xml.h"
#include "support/validator_texts.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <gtest/gtest.h>

using namespace process_test;
using boost::posix_time::hours;
using boost::posix_time::milliseconds;
using boost::posix_time::minutes;
using boost::posix_time::seconds;

namespace {

// Builds a point with the given action, time and value, keeping the default point type.
stage_point time_point(std::uint32_t action, duration t, float value = 0.0f)
{
    stage_point p;
    p.action = action;
    p.time = t;
    p.value = value;
    return p;
}

// One enabled timed stage with a discrete-output and a regulator parameter.
cyclogram sample()
{
    cyclogram c;
    stage s;
    s.is_enabled = true;
    s.is_arch = true;
    s.start = cnumber(80, 0);  // flat 960
    s.stop = cnumber(0, 3);    // flat 3
    // This is 90.7 s; the record keeps 900, which reads back as 90 s.
    s.length = milliseconds(90700);
    s.loop_count = 2;
    s.next = 3;
    s.is_timed = true;
    s.is_auto = true;
    s.start_time = hours(7) + minutes(30) + seconds(15);
    // Bits 0 and 6 are set; the record packs them into byte 13 together with the timed flag.
    s.days = std::bitset<7>("1000001");
    stage_param d;
    d.chan = cnumber(81, 2); // flat 972
    d.push_back(time_point(3, hours(1)));
    stage_point ev;
    ev.type = stage_point_type_definition::event;
    ev.event = cnumber(80, 0);
    ev.action = 2;
    d.push_back(ev);
    s.push_back(d);
    stage_param r;
    r.chan = cnumber(cnumber::regulator_code, 1); // flat 1681
    r.push_back(time_point(7, seconds(5), 1.5f));
    r.push_back(time_point(9, seconds(6)));
    s.push_back(r);
    c.push_back(s);
    return c;
}

// Builds the whole area for sample(). Byte 15 of the stage record is passed in: it is the
// parameter count 2, with 0x80 added from letter C on for the archive flag.
bytes expected_sample(std::uint8_t byte15)
{
    // Byte 0 is the stage count.
    bytes b {1};
    const bytes record {
        0xC1, 0x03,             // start 960 + 1
        0x04, 0x00,             // stop 3 + 1
        0x02, 0x00,             // loops
        0x84, 0x03, 0x00, 0x00, // 90 s -> 900
        0x87, 30, 15,           // 7 h with autorun, 30 min, 15 s
        0xC1,                   // Monday, Sunday, timed
        2,                      // next 3
        byte15,
    };
    b.insert(b.end(), record.begin(), record.end());
    // This is the discrete parameter: reference 972 as 0x03CC, then 8 point bytes, one 32-bit word
    // per point.
    b.insert(b.end(), {0xCC, 0x03, 8});
    // A time point holds its time in tenths of a second (1 h = 36000), with the action from bit 27
    // up.
    put_u32(b, 36000u | 3u << 27);
    // An event point sets the top bit and puts action 2 from bit 27 up.
    put_u32(b, 0x80000000u | 2u << 27);
    // This is the regulator parameter: reference 1681 as 0x0691, then 16 point bytes, two words
    // per point.
    b.insert(b.end(), {0x91, 0x06, 16});
    put_u32(b, 50u | 7u << 27);
    put_float(b, 1.5f);
    put_u32(b, 60u | 9u << 27);
    // The second regulator point's word after time and action is 0xFFFFFFFF; it reads back as an
    // empty func.
    put_u32(b, 0xFFFFFFFFu);
    return b;
}

} // namespace

TEST(cyclogram_area, packs_byte_exact_below_and_from_letter_c)
{
    const cyclogram c = sample();
    // Below letter C the archive flag is not written, so byte 15 is plain 2.
    EXPECT_EQ(c.pack('B'), expected_sample(2));
    EXPECT_EQ(c.pack('C'), expected_sample(0x82));
    // The size is 1 count byte + 16 stage bytes + 3 + 8 for the discrete parameter + 3 + 16 for
    // the regulator = 47.
    EXPECT_EQ(c.image_size(), 1u + 16u + 3u + 8u + 3u + 16u);
    // An empty cyclogram packs as its count byte alone.
    EXPECT_EQ(cyclogram().pack('S'), bytes {0});
}

TEST(cyclogram_area, reads_back_what_the_record_carries)
{
    const cyclogram c = sample();
    for (const char letter : {'B', 'C'}) {
        cyclogram back;
        back.unpack(c.pack(letter), letter);
        ASSERT_EQ(back.size(), 1u);
        const stage& s = back.at(0);
        // The record holds no caption, so the new stage gets the default Stage 1.
        EXPECT_EQ(s.caption, "Stage 1");
        EXPECT_TRUE(s.is_enabled);
        // Only letter C carries the archive flag back.
        EXPECT_EQ(s.is_arch, letter == 'C');
        EXPECT_EQ(s.start, cnumber(80, 0));
        EXPECT_EQ(s.stop, cnumber(0, 3));
        EXPECT_EQ(s.length, seconds(90)); // the tenths are dropped
        EXPECT_EQ(s.loop_count, 2u);
        EXPECT_EQ(s.next, 3u);
        EXPECT_TRUE(s.is_auto);
        EXPECT_EQ(s.start_time, hours(7) + minutes(30) + seconds(15));
        EXPECT_EQ(s.days.to_string(), "1000001");
        ASSERT_EQ(s.size(), 2u);
        EXPECT_EQ(s.at(0).chan, cnumber(81, 2));
        ASSERT_EQ(s.at(0).size(), 2u);
        EXPECT_EQ(s.at(0).at(0).time, hours(1));
        EXPECT_TRUE(s.at(0).at(1).is_event());
        EXPECT_EQ(s.at(0).at(1).event, cnumber(80, 0));
        EXPECT_FLOAT_EQ(s.at(1).at(0).value, 1.5f);
        EXPECT_TRUE(s.at(1).at(1).func.is_empty());
    }
}

TEST(cyclogram_area, special_stage_forms)
{
    cyclogram c;
    stage disabled;
    disabled.length = seconds(10);
    stage infinite;
    infinite.is_enabled = true;
    infinite.is_infinite = true;
    infinite.loop_count = 9;
    stage none_param;
    none_param.is_enabled = true;
    none_param.length = seconds(1);
    stage_param p;
    p.chan = cnumber();
    none_param.push_back(p);
    c.push_back(disabled);
    c.push_back(infinite);
    c.push_back(none_param);
    // Stages sit at offsets 1, 17 and 33, each record 16 bytes long, and the third is followed by
    // its parameter.
    const bytes area = c.pack('C');
    // A disabled stage writes length 0 despite its 10 s.
    EXPECT_EQ(u32_at(area, 1 + 6), 0u);
    // Next 0 is written as 255 and reads back as 0.
    EXPECT_EQ(area[1 + 14], 255); // no next stage
    // An infinite stage writes length 0xFFFFFFFF and loop count 0 instead of 9.
    EXPECT_EQ(u32_at(area, 17 + 6), 0xFFFFFFFFu);
    EXPECT_EQ(u16_at(area, 17 + 4), 0u);
    // An empty reference is written as 0xFFFF right after the third stage's 16 bytes.
    EXPECT_EQ(u16_at(area, 33 + 16), 0xFFFFu);

    cyclogram back;
    back.unpack(area, 'C');
    ASSERT_EQ(back.size(), 3u);
    EXPECT_FALSE(back.at(0).is_enabled);
    EXPECT_EQ(back.at(0).next, 0u);
    EXPECT_TRUE(back.at(1).is_infinite);
    EXPECT_EQ(back.at(1).loop_count, 0u);
    EXPECT_TRUE(back.at(2).at(0).chan.is_empty()); // not a block reference
}

TEST(cyclogram_area, resizes_the_stages_to_the_device_count)
{
    cyclogram project;
    for (int i = 0; i < 3; ++i)
        project.push_back(stage());
    project.at(2).caption = "Kept";
    cyclogram two;
    two.push_back(stage());
    two.push_back(stage());
    // unpack sets the number of stages to the count in the area, dropping the third stage and its
    // caption.
    project.unpack(two.pack('C'), 'C');
    EXPECT_EQ(project.size(), 2u);

    cyclogram four;
    for (int i = 0; i < 4; ++i)
        four.push_back(stage());
    project.unpack(four.pack('C'), 'C');
    ASSERT_EQ(project.size(), 4u);
    // Added stages take the default caption from their position.
    EXPECT_EQ(project.at(3).caption, "Stage 4");
}

TEST(cyclogram_area, short_or_garbled_areas_leave_the_stages_unchanged)
{
    zelta7 root;
    test::fill_stages(root);
    const cyclogram before = root.stages;
    const bytes good = before.pack('C');

    std::vector<bytes> bad;
    // Adds every truncation from 1 byte up in steps of 7, each one shorter than the full area.
    for (std::size_t n = 1; n < good.size(); n += 7)
        bad.emplace_back(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
    // A count byte of 81 is beyond the 80-stage limit.
    bad.push_back({81});                         // more than 80 stages
    bytes params = good;
    // Byte 15 of the first stage record holds its parameter count.
    params[1 + 15] = 41;                         // more than 40 parameters
    bad.push_back(params);
    bytes longer = good;
    // The first parameter's length byte, after its 2-byte reference, now claims 200 point bytes.
    longer[1 + 16 + 2] = 200;                    // point bytes past the end
    bad.push_back(longer);
    for (const bytes& area : bad) {
        cyclogram c(before);
        EXPECT_THROW(c.unpack(area, 'C'), unit::read_error) << area.size();
        // A failed unpack leaves the stages as they were, captions included.
        EXPECT_TRUE(c == before) << area.size();
        EXPECT_EQ(c.at(0).caption, before.at(0).caption);
    }
    try {
        cyclogram c(before);
        c.unpack({81}, 'C');
    } catch (const unit::read_error& e) {
        EXPECT_NE(std::string(e.what()).find("Invalid cyclogram format"), std::string::npos) << e.what();
    }
}

TEST(cyclogram_area, refuses_a_parameter_whose_length_byte_would_wrap)
{
    cyclogram c;
    stage s;
    stage_param r;
    r.chan = cnumber(cnumber::regulator_code, 0);
    // 31 regulator points at two words each take 248 bytes, which fit the length byte. A 32nd
    // point would need 256, so pack throws write_error.
    for (int i = 0; i < 31; ++i)
        r.push_back(stage_point());
    s.push_back(r);
    c.push_back(s);
    EXPECT_NO_THROW(c.pack('C'));
    c.at(0).at(0).push_back(stage_point());
    EXPECT_THROW(c.pack('C'), unit::write_error);
}

TEST(cyclogram_area, write_sets_the_tasks_offset_behind_the_area)
{
    zelta7 root;
    set_processor(root, device_code::processor_801, 'S');
    program_header& h = start_write(root, 100, 0);
    recording_protocol p(&root);
    root.stages.write(p);
    ASSERT_EQ(p.writes.size(), 1u);
    // The area is written at area_base plus the 100 given to start_write; an empty cyclogram is
    // its single count byte.
    EXPECT_EQ(p.writes[0].address, program_header::area_base(device_code::processor_801) + 100);
    EXPECT_EQ(p.writes[0].data, bytes {0});
    // The header records the area's size.
    EXPECT_EQ(h.cyclogram_size(), 1u);
}

// ---- comparison -----------------------------------------------------------------------------

TEST(stage_compare, with_a_store_disabled_stages_report_only_enabled)
{
    stage a;
    stage b;
    b.length = seconds(5);
    b.is_arch = true;
    validator store;
    // With a store, two disabled stages compare equal however their other fields differ; without
    // one, compare returns false for the same pair.
    EXPECT_TRUE(a.compare(&store, a));
    EXPECT_FALSE(a.compare(nullptr, b));
    EXPECT_TRUE(a.compare(&store, b));
    EXPECT_TRUE(store.empty());
    a.is_enabled = true;
    // Once one stage is enabled they differ, and only Enabled is reported, not length or the
    // archive flag.
    EXPECT_FALSE(a.compare(&store, b));
    EXPECT_EQ(test::texts_of(store), std::vector<std::string> {"Enabled"});
}

TEST(stage_compare, point_fields_by_type_and_parameter_kind)
{
    cyclogram a = sample();
    a.at(0).is_enabled = true;
    cyclogram b(a);
    b.at(0).at(0).at(0).event = cnumber(85, 1); // a time point's event is not compared
    // Regulator points compare value and time, and each report is prefixed with the 1-based point
    // number.
    b.at(0).at(1).at(0).value = 2.0f;
    b.at(0).at(1).at(1).time = seconds(60);
    validator store;
    EXPECT_FALSE(a.at(0).compare(&store, b.at(0)));
    EXPECT_EQ(test::texts_of(store),
              (std::vector<std::string> {"Point 1: Value", "Point 2: Time"}));
}

// ---- file form ------------------------------------------------------------------------------

TEST(stage_file, saves_and_loads_through_xml)
{
    zelta7 root;
    test::fill_process(root);
    test::fill_stages(root);
    s11n::storage tree;
    // Saves the whole project, process and stages together, and loads it back through XML text.
    root.save(tree);
    zelta7 back;
    back.load(test::through_xml(tree));
    EXPECT_TRUE(back == root);
    ASSERT_EQ(back.stages.size(), 3u);
    EXPECT_EQ(back.stages.at(0).caption, "Stage caption 0");
    EXPECT_EQ(back.stages.at(0).description, "Stage description 0");
    EXPECT_EQ(back.links.at(3).ptype.value(), protocol_type_definition::modbus);
    EXPECT_EQ(back.valves.size(), 3u);

    // A changed point value breaks equality, so == reaches into the points.
    back.stages.at(1).at(1).at(0).value = 99.0f;
    EXPECT_FALSE(back == root);
}

TEST(stage_file, texts_of_days_durations_and_actions)
{
    stage s;
    s.days = std::bitset<7>("1000001");
    s.length = milliseconds(90700);
    stage_param d;
    d.chan = cnumber(80, 0);
    d.push_back(time_point(3, seconds(1)));
    s.push_back(d);
    s11n::storage node;
    s.save(node);
    std::string text;
    ASSERT_TRUE(node.get("days", text));
    EXPECT_EQ(text, "1000001");
    ASSERT_TRUE(node.get("length", text));
    // The length is saved as a duration text with microseconds, keeping the 0.7 s that the device
    // record drops.
    EXPECT_EQ(text, "00:01:30.700000");
    ASSERT_TRUE(node.get_child("param").get_child("point").get("action", text));
    // Actions are saved by key, and action 3's key is set_c.
    EXPECT_EQ(text, "set_c");

    stage back;
    back.load(node);
    EXPECT_EQ(back.length, milliseconds(90700));
    EXPECT_EQ(back.at(0).at(0).action.value(), 3u);

    // Shorter days texts are filled with zeros on the left, as std::bitset reads a string.
    for (const auto& [days, expected] : {std::pair<const char*, const char*> {"0000001", "0000001"},
                                         {"11", "0000011"}}) {
        s11n::storage n;
        n.put("days", days);
        stage t;
        t.load(n);
        EXPECT_EQ(t.days.to_string(), expected);
    }
    s11n::storage wrong;
    wrong.put("days", "10x");
    stage t;
    t.days.set(3);
    // A days text with a character other than 0 or 1 makes the load throw, and days keeps bit 3.
    EXPECT_ANY_THROW(t.load(wrong));
    EXPECT_TRUE(t.days.test(3));
}

TEST(stage_file, old_files_and_caps)
{
    s11n::storage c;
    // Builds 90 stages; the first has 45 parameters, and the first of those holds 70 points, all
    // above the caps.
    for (int i = 0; i < 90; ++i) {
        s11n::storage& st = c.add_child("stage");
        if (i == 0) {
            st.put("start_enabled", true);
            for (int k = 0; k < 45; ++k) {
                s11n::storage& prm = st.add_child("param");
                if (k == 0)
                    for (int j = 0; j < 70; ++j)
                        prm.add_child("point");
            }
        }
        if (i == 1) {
            s11n::storage& ps = st.add_child("psettings");
            ps.add_child("other");
            s11n::storage& panel = ps.add_child("panel");
            panel.put("arch", true);
        }
    }
    cyclogram loaded;
    loaded.load(c);
    // Loading keeps 80 stages, 40 parameters and 64 points.
    ASSERT_EQ(loaded.size(), 80u);
    const stage& old = loaded.at(0);
    ASSERT_EQ(old.size(), 40u);
    EXPECT_EQ(old.at(0).size(), 64u);
    // Stage 0 has an old stage-level start_enabled and no psettings, so every panel setting is
    // enabled and start-enabled, with pause off.
    for (const stage_panel_settings& ps : old.psettings) {
        EXPECT_TRUE(ps.enabled);
        EXPECT_TRUE(ps.start_enabled);
        EXPECT_FALSE(ps.pause_enabled);
    }
    // The unknown other child is skipped, so setting 0 comes from the panel child, with start and
    // pause enabled besides arch; setting 1 stays disabled.
    const stage_panel_settings& fallback = loaded.at(1).psettings[0];
    EXPECT_TRUE(fallback.arch);
    EXPECT_TRUE(fallback.start_enabled);
    EXPECT_TRUE(fallback.pause_enabled);
    EXPECT_FALSE(loaded.at(1).psettings[1].enabled);
}

TEST(stage_file, an_unknown_action_key_fails_and_keeps_the_cyclogram)
{
    zelta7 root;
    test::fill_stages(root);
    s11n::storage tree;
    root.stages.save(tree);
    // Replaces the first point's action with a key the action table lacks.
    tree.get_child("stage").get_child("param").get_child("point").get_child("action").set_value("jump");
    cyclogram c(root.stages);
    EXPECT_ANY_THROW(c.load(tree));
    // The failed load leaves the cyclogram unchanged.
    EXPECT_TRUE(c == root.stages);
}

// ---- names and actions ----------------------------------------------------------------------

TEST(stage_names, display_names_and_lookup)
{
    cyclogram c;
    for (int i = 0; i < 3; ++i)
        c.push_back(stage());
    stage& third = c.at(2);
    // New stages get Stage N from their 1-based position.
    EXPECT_EQ(third.caption, "Stage 3");
    EXPECT_EQ(third.display_name(), "Stage 3 - Stage 3");
    third.caption = "Mixing";
    EXPECT_EQ(third.display_name(), "Stage 3 - Mixing");
    third.psettings[2].enabled = true;
    third.psettings[2].set_caption("On panel");
    // An enabled panel setting with a caption supplies the part after the dash.
    EXPECT_EQ(third.display_name(), "Stage 3 - On panel");
    // find takes stg with the 1-based number, so 0 matches no stage.
    EXPECT_EQ(c.find("stg3"), &third);
    EXPECT_EQ(c.find("STG0"), nullptr);
    EXPECT_TRUE(stage().is_default());
}

TEST(stage_names, allowed_actions_per_reference)
{
    // Counts the actions allowed for a reference on a processor type, with the given letter stored
    // in modpo.
    const auto count = [](const cnumber& chan, std::uint32_t type, char letter) {
        version v {module_modif(type)};
        v.modpo = static_cast<std::uint8_t>(letter);
        return stage_point::allowed_actions(chan, v).size();
    };
    const cnumber reg(cnumber::regulator_code, 0);
    // On processor 801 a regulator allows 10 actions at letter R and 14 at S.
    EXPECT_EQ(count(reg, device_code::processor_801, 'R'), 10u);
    EXPECT_EQ(count(reg, device_code::processor_801, 'S'), 14u);
    // A reference with first part 3 and cnumber::none allows no action, while second part 1 allows
    // 3; a table reference allows none either.
    EXPECT_EQ(count(cnumber(3, cnumber::none), device_code::processor_785, 'S'), 0u);
    EXPECT_EQ(count(cnumber(3, 1), device_code::processor_785, 'S'), 3u);
    EXPECT_EQ(count(cnumber(85, cnumber::none), device_code::processor_785, 'S'), 4u);
    EXPECT_EQ(count(cnumber(125, 1), device_code::processor_785, 'S'), 4u);
    EXPECT_EQ(count(cnumber(cnumber::stage_code, 1), device_code::processor_785, 'S'), 5u);
    EXPECT_EQ(count(cnumber(cnumber::table_code, 1), device_code::processor_785, 'S'), 0u);
}
