// Programmed tasks: the project file, the tasks area with its cyclic and 256-point edges,
// the checks, the comparison and what a broken area leaves behind.
#include "process_test_support.h"

#include "common/s11n.h"
#include "common/validator.h"
#include "zelta7/process/prog_task.h"
#include "zelta7/zelta7.h"

#include "support/device_test_support.h"
#include "support/through_xml.h"
#include "support/validator_texts.h"
#include "support/zsim_support.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace process_test;

namespace {

// Calls set_count before writing any point so that point(i) has an element for each pair; the
// pairs are (time, value) and keep their order.
prog_task make_task(std::vector<std::pair<int, float>> points, bool cycle)
{
    prog_task t;
    t.cycle = cycle;
    t.set_count(static_cast<std::uint32_t>(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i) {
        t.point(i).time = points[i].first;
        t.point(i).value = points[i].second;
    }
    return t;
}

// start_write installs the program header in the root's program before the write, as a processor
// write would; the last captured write is returned as the tasks area.
bytes written_area(const prog_task& t)
{
    zelta7 root;
    root.prog_tasks().push_back(t);
    start_write(root);
    recording_protocol p(&root);
    root.prog_tasks().write(p);
    return p.writes.back().data;
}

// Reads the area back as a type 785 device with a one-byte tables area; a non-fatal size check
// precedes taking the first task.
prog_task read_back(const bytes& area)
{
    zelta7 root;
    recording_protocol p(&root);
    put_areas(p, 785, area, {0});
    root.prog_tasks().read(p);
    EXPECT_EQ(root.prog_tasks().size(), 1u);
    return root.prog_tasks().at(0);
}

} // namespace

TEST(prog_task, project_file)
{
    prog_task t;
    s11n::storage node;
    t.save(node);
    // A default task saves two points, hence two value children.
    EXPECT_EQ(names(node), (std::vector<std::string> {"caption", "cycle", "value", "value"}));
    EXPECT_EQ(node.get_child("cycle").value(), "0");
    EXPECT_EQ(names(node.get_child("value")), (std::vector<std::string> {"time", "value"}));

    s11n::storage one;
    // A file with one point still loads as two: the missing second point comes back with time 0.
    one.add_child("value").put("time", "5");
    prog_task loaded;
    loaded.load(one);
    EXPECT_EQ(loaded.count(), 2u);
    EXPECT_EQ(loaded.point(0).time, 5);
    EXPECT_EQ(loaded.point(1).time, 0);

    s11n::storage many;
    // Values use a comma as decimal point; the 300 points are cut to the first 256, so point 255
    // holds "255,5", read as 255.5.
    for (int i = 0; i < 300; ++i)
        many.add_child("value").put("value", std::to_string(i) + ",5");
    loaded.load(many);
    EXPECT_EQ(loaded.count(), 256u);
    EXPECT_FLOAT_EQ(loaded.point(255).value, 255.5f);
}

// The caption a page stores is the one the file gives back: two padded panel lines kept as
// they are, a control character (which would make the file drop the padding) as a blank.
TEST(prog_task, a_set_caption_comes_back_from_the_file_as_it_was_set)
{
    const struct {
        const char* typed;
        const char* kept;
    } cases[] = {
        { "Pump      0x7FFF    ", "Pump      0x7FFF    " },
        { "a\tb       0x7FFF    ", "a b       0x7FFF    " },
        { "line1\nline0x7FFF    ", "line1 line0x7FFF    " },
        { "\r\n\x7F", "   " },
        { "Насос\t№2  ", "Насос №2  " },
    };
    // Each caption is checked twice: as set_caption stores it (tab, newline, carriage return and
    // DEL each become one blank), and after a save passed through XML and loaded back.
    for (const auto& c : cases) {
        prog_task t;
        t.set_caption(c.typed);
        EXPECT_EQ(t.caption, c.kept) << c.typed;
        s11n::storage node;
        t.save(node);
        prog_task back;
        back.load(test::through_xml(node));
        EXPECT_EQ(back.caption, t.caption) << c.typed;
    }
}

TEST(prog_task, captions_and_display_names)
{
    zelta7 root;
    prog_tasks_list& tasks = root.prog_tasks();
    tasks.push_back(prog_task());
    EXPECT_EQ(tasks.at(0).caption, "Task 1");
    EXPECT_EQ(tasks.at(0).display_name(), "Prog task 1 - Task 1");
    tasks.at(0).caption = "   ";
    EXPECT_EQ(tasks.at(0).display_name(), "Prog task 1");
    EXPECT_EQ(tasks.find("tsk1"), &tasks.at(0));
    EXPECT_EQ(tasks.find("TSK2"), nullptr);
    // A task outside a list has no number, so its name drops it.
    EXPECT_EQ(prog_task().display_name(), "Prog task");
}

TEST(prog_task, area_records)
{
    const std::vector<std::pair<int, float>> points {{0, 10}, {5, 20}, {3, 30}};

    // Layout: task count, then per task two bytes holding its record count less one (2 for three
    // records), then 8-byte records.
    bytes plain {1, 2, 0};
    // Each record is a float value then a u32 time; record k carries the time of point k+1, so the
    // last plain record holds 0.
    for (auto [v, t] : {std::pair<float, std::uint32_t> {10, 5}, {20, 3}, {30, 0}}) {
        put_float(plain, v);
        put_u32(plain, t);
    }
    EXPECT_EQ(written_area(make_task(points, false)), plain);
    EXPECT_EQ(plain.size(), 1u + 26u);
    const prog_task plain_back = read_back(plain);
    EXPECT_FALSE(plain_back.cycle);
    EXPECT_EQ(plain_back.count(), 3u);

    // A cyclic task of three points writes only two records, the last one's time being the third
    // point's time 3; here that nonzero last time is what the read takes as cyclic.
    bytes cyclic {1, 1, 0};
    for (auto [v, t] : {std::pair<float, std::uint32_t> {10, 5}, {20, 3}}) {
        put_float(cyclic, v);
        put_u32(cyclic, t);
    }
    EXPECT_EQ(written_area(make_task(points, true)), cyclic);
    const prog_task cyclic_back = read_back(cyclic);
    EXPECT_TRUE(cyclic_back.cycle);
    EXPECT_EQ(cyclic_back.count(), 3u);
    // The unwritten last point comes back with value 0 and the last record's time.
    EXPECT_FLOAT_EQ(cyclic_back.point(2).value, 0.0f);
    EXPECT_EQ(cyclic_back.point(2).time, 3);

    // The 256-point edge.
    prog_task full;
    full.set_count(256);
    for (std::uint32_t i = 0; i < 256; ++i) {
        // Times 0 then 1 leave the last record's time at 0, so the task stays plain.
        full.point(i).time = i == 0 ? 0 : 1;
        full.point(i).value = static_cast<float>(i);
    }
    const bytes area = written_area(full);
    // 256 records less one is 255, the largest count the byte holds.
    EXPECT_EQ(area[1], 255);
    const prog_task full_back = read_back(area);
    EXPECT_FALSE(full_back.cycle);
    EXPECT_EQ(full_back.count(), 256u);
    EXPECT_FLOAT_EQ(full_back.point(255).value, 255.0f);

    // A cyclic task of 257 records keeps to its 256 points.
    bytes over {1, 255, 0};
    for (int k = 0; k < 256; ++k) {
        put_float(over, static_cast<float>(k));
        // Every time is 7, so the last record's time is nonzero and the task reads as cyclic.
        put_u32(over, 7);
    }
    const prog_task over_back = read_back(over);
    EXPECT_TRUE(over_back.cycle);
    EXPECT_EQ(over_back.count(), 256u);

    zelta7 root;
    root.prog_tasks().push_back(make_task(points, false));
    root.prog_tasks().push_back(make_task(points, true));
    // The cyclic task adds 2 + 2 × 8 = 18 bytes to the plain one's 27.
    EXPECT_EQ(root.prog_tasks().image_size(), 1u + 26u + 18u);
}

TEST(prog_task, write_sets_the_tables_offset)
{
    zelta7 root;
    set_processor(root, 801, 'S');
    root.prog_tasks().push_back(prog_task());
    program_header& h = start_write(root, 1000, 24);
    recording_protocol p(&root);
    root.prog_tasks().write(p);
    // The tasks area starts past the 1000 program and 24 cyclogram bytes, 1024 beyond the base
    // address this processor uses.
    EXPECT_EQ(p.writes.back().address, 31976u + 1024u);
    // Header word 3 becomes the tasks offset plus the 19-byte area: count byte, two record-count
    // bytes and the two 8-byte records of a default two-point task.
    EXPECT_EQ(h.word(3), 1024u + 1 + 2 + 16);
}

TEST(prog_task, read_carries_captions_by_position)
{
    zelta7 root;
    prog_task named;
    named.caption = "Heating";
    root.prog_tasks().push_back(named);
    recording_protocol p(&root);
    // Two tasks, each a single record of value 1 and time 0.
    bytes area {2};
    for (int k = 0; k < 2; ++k) {
        area.push_back(0);
        area.push_back(0);
        put_float(area, 1.0f);
        put_u32(area, 0);
    }
    put_areas(p, 785, area, {0});
    root.prog_tasks().read(p);
    ASSERT_EQ(root.prog_tasks().size(), 2u);
    EXPECT_EQ(root.prog_tasks().at(0).caption, "Heating");
    // The existing task keeps its caption by position; the new second one gets the default.
    EXPECT_EQ(root.prog_tasks().at(1).caption, "Task 2");
}

TEST(prog_task, broken_areas_leave_the_list_as_it_was)
{
    // Each area ends early: no record header, half of one, part of a float, two of the four time
    // bytes, and a second task missing entirely.
    const bytes cases[] = {
        {1},
        {1, 0},
        {1, 0, 0, 0, 0, 0x80},
        {1, 0, 0, 0, 0, 0x80, 0x3F, 0, 0},
        {2, 0, 0, 0, 0, 0x80, 0x3F, 0, 0, 0, 0},
    };
    for (const bytes& area : cases) {
        zelta7 root;
        root.prog_tasks().push_back(make_task({{0, 1}, {2, 3}}, false));
        const prog_tasks_list before(root.prog_tasks());
        recording_protocol p(&root);
        put_areas(p, 785, area, {0});
        try {
            root.prog_tasks().read(p);
            // Reached only when the read returns without throwing.
            ADD_FAILURE() << test::hex(area);
        } catch (const unit::read_error& e) {
            EXPECT_EQ(std::string(e.what()), "Prog tasks: read error. Invalid task format");
        }
        EXPECT_TRUE(root.prog_tasks() == before) << test::hex(area);
    }
}

TEST(prog_task, checks)
{
    zelta7 root;
    root.prog_tasks().push_back(make_task({{0, 1}, {4, 2}, {-1, 3}}, false));
    root.prog_tasks().push_back(make_task({{0, 1}, {0, 2}}, true));
    validator store(&root);
    root.prog_tasks().validate(store);
    EXPECT_EQ(test::texts_of(store),
              (std::vector<std::string> {"Point 3 time must be more than prev",
                                         "Program task 2 is cycle and last interval must be more 0"}));
    // The interval message is about the task itself, the cyclic one about the whole list.
    EXPECT_EQ(store.messages[0].object, &root.prog_tasks().at(0));
    EXPECT_EQ(store.messages[1].object, &root.prog_tasks());
}

TEST(prog_task, a_device_task_of_one_point_is_reported)
{
    bytes area {1, 0, 0};
    put_float(area, 4.0f);
    put_u32(area, 0);
    zelta7 root;
    recording_protocol p(&root);
    put_areas(p, 785, area, {0});
    root.prog_tasks().read(p);
    ASSERT_EQ(root.prog_tasks().size(), 1u);
    EXPECT_EQ(root.prog_tasks().at(0).count(), 1u);
    validator store(&root);
    root.prog_tasks().validate(store);
    // A device area may hold a one-point task, which the file load would pad to two; the check
    // reports it.
    EXPECT_EQ(test::texts_of(store), std::vector<std::string> {"Program task 1 must have at least 2 points"});
}

TEST(prog_task, comparison)
{
    // A cyclic task's last value is not compared.
    EXPECT_TRUE(make_task({{0, 1}, {2, 3}, {4, 5}}, true) == make_task({{0, 1}, {2, 3}, {4, 9}}, true));

    validator store;
    const prog_task three = make_task({{0, 1}, {2, 3}, {4, 5}}, false);
    EXPECT_FALSE(three.compare(&store, make_task({{0, 1}, {2, 4}, {4, 5}, {1, 1}}, false)));
    // Items are numbered from 1 and still compared over the shared points after a size difference.
    EXPECT_EQ(test::texts_of(store), (std::vector<std::string> {"Size", "Item 2: Value"}));

    validator cyclic;
    EXPECT_FALSE(make_task({{0, 1}, {2, 3}}, true).compare(&cyclic, make_task({{0, 1}, {5, 3}}, true)));
    EXPECT_EQ(test::texts_of(cyclic), (std::vector<std::string> {"Item 2: Time"}));
}
