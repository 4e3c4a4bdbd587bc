// Value tables: the frame of process objects, the project file, the tables area with its
// limit tables, and what a broken area leaves behind.
#include "process_test_support.h"

#include "comm/datfile.h"
#include "common/s11n.h"
#include "common/validator.h"
#include "zelta7/channels/analog_input.h"
#include "zelta7/process/limit_cells.h"
#include "zelta7/process/table.h"
#include "zelta7/zelta7.h"

#include "support/device_test_support.h"
#include "support/temp_dir.h"
#include "support/validator_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace process_test;

namespace {

// Sets the count before the values, so every index written lies inside the table. A vector of two
// elements gives a table of count 2 that holds those values in order.
table make_table(std::vector<float> values)
{
    table t;
    t.set_count(static_cast<std::uint32_t>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i)
        t.set_value(i, values[i]);
    return t;
}

// The tests' group numbers are offset by 40 to form the channel number. The reference dynamic_cast
// throws std::bad_cast if the channel found is not an analog_input.
analog_input& ai(zelta7& root, std::uint32_t group, std::uint32_t index)
{
    return dynamic_cast<analog_input&>(*root.chans.find_channel(cnumber(40 + group, index)));
}

// The bytes of the last memory write.
const bytes& last_write(const recording_protocol& p) { return p.writes.back().data; }

// Every limit table record takes 2 header bytes plus 256 four-byte values, 1026 bytes in all. With
// a one-byte user area, limit table 2 starts at 1 + 2 * 1026 = 2053.
std::size_t limit_record_offset(std::size_t user_area, std::uint32_t table_index)
{
    return user_area + table_index * (2 + 4 * 256);
}

} // namespace

// A fresh table saves its four fields in a fixed order, marked for loading and holding a single
// zero value. A stored value keeps five significant digits, so 0.123456789 is written as
// "0.12346".
TEST(table, new_table_in_the_project_file)
{
    table t;
    s11n::storage node;
    t.save(node);
    EXPECT_EQ(names(node), (std::vector<std::string> {"is_load", "caption", "descr", "value"}));
    EXPECT_EQ(node.get_child("is_load").value(), "1");
    EXPECT_EQ(node.get_child("value").value(), "0");

    t.set_value(0, 0.123456789f);
    s11n::storage rounded;
    t.save(rounded);
    EXPECT_EQ(rounded.get_child("value").value(), "0.12346");
}

// Loading caps a table at 256 of the 300 values given and accepts a comma as the decimal
// separator, so "2,5" reads as 2.5. The values keep their order, so value 255 is 255.
TEST(table, tolerant_loading)
{
    s11n::storage node;
    node.put("caption", "Curve");
    for (int i = 0; i < 300; ++i)
        node.put("value", i == 1 ? std::string("2,5") : std::to_string(i));
    node.put("Value", "99"); // names are exact
    table t;
    t.load(node);
    EXPECT_TRUE(t.is_load);
    EXPECT_EQ(t.caption, "Curve");
    EXPECT_EQ(t.count(), 256u);
    EXPECT_FLOAT_EQ(t.value(1), 2.5f);
    EXPECT_FLOAT_EQ(t.value(255), 255.0f);

    // An empty node still leaves one zero value, replacing the earlier count of 3.
    table none;
    none.set_count(3);
    none.load(s11n::storage());
    EXPECT_EQ(none.count(), 1u);
    EXPECT_FLOAT_EQ(none.value(0), 0.0f);

    // With 300 children, one of them misnamed, the list ends with 255 tables.
    s11n::storage list;
    for (int i = 0; i < 300; ++i)
        list.add_child(i == 0 ? "tabel" : "table");
    table_list tables;
    tables.load(list);
    EXPECT_EQ(tables.size(), 255u);
}

// A pushed table without a caption gets "Table N" from its position at that time. The identifier
// TBLN is one-based and follows the current position, so the moved table becomes TBL1 while it
// keeps its caption "Table 3".
TEST(table, identifiers_captions_and_display_names)
{
    zelta7 root;
    table_list& tables = root.tables;
    tables.push_back(table());
    tables.push_back(table());
    table third;
    tables.push_back(third);
    EXPECT_EQ(tables.at(2).caption, "Table 3");
    EXPECT_EQ(tables.at(2).display_name(), "Table 3 - Table 3");
    EXPECT_EQ(tables.at(2).id_text(), "TBL3");

    const table moved = tables.at(2);
    tables.remove(2);
    tables.insert(0, moved);
    EXPECT_EQ(tables.at(0).id_text(), "TBL1");
    EXPECT_EQ(tables.at(0).display_name(), "Table 1 - Table 3");

    tables.at(1).caption = "Curve";
    // A program identifier set for the table's number appears in parentheses after the name,
    // giving Table 2(T1).
    root.prog.set_prog_id(cnumber(cnumber::table_code, 1), "T1");
    EXPECT_EQ(tables.at(1).display_name(), "Table 2(T1) - Curve");

    // Lookup by identifier ignores case and returns null outside 1..size, both for TBL0 and for
    // TBL4 when there are three tables.
    EXPECT_EQ(tables.find("tbl2"), &tables.at(1));
    EXPECT_EQ(tables.find("TBL0"), nullptr);
    EXPECT_EQ(tables.find("TBL4"), nullptr);

    // A table outside any list has no position and shows just "Table". A list without a root still
    // numbers its tables, and format_id turns the zero-based index 0 into TBL1.
    EXPECT_EQ(table().display_name(), "Table");
    table_list loose; // no configuration root: no identifier lookup
    loose.push_back(table());
    EXPECT_EQ(loose.at(0).display_name(), "Table 1 - Table 1");
    EXPECT_EQ(table::format_id(0), "TBL1");
    EXPECT_EQ(table::id_pattern(true), "([Tt][Bb][Ll])(\\d+)(_.+)?");
}

TEST(table, comparison)
{
    table_list three;
    three.push_back(make_table({1, 2}));
    three.push_back(make_table({1, 2, 3}));
    three.push_back(make_table({1}));
    table_list two;
    two.push_back(make_table({1, 2.5f}));
    two.push_back(make_table({1, 2}));

    validator store;
    // Three tables compared with two report the count difference first. The first pair differs in
    // its second value (2 against 2.5), reported one-based as Value 2, and the second pair differs
    // in count (3 against 2).
    EXPECT_FALSE(three.table_list::items_type::verify(&store, two, &three));
    EXPECT_EQ(test::texts_of(store), (std::vector<std::string> {"Items count", "Value 2", "Counts"}));

    // The debug mode compares counts only: the values change while the device runs.
    validator debug;
    debug.set_debug_mode(true);
    EXPECT_TRUE(make_table({1, 2}).compare(&debug, make_table({3, 4})));
    EXPECT_TRUE(debug.empty());

    // Without a store the project-only fields count too.
    table a = make_table({1});
    table b = a;
    EXPECT_TRUE(a == b);
    b.is_load = false;
    EXPECT_FALSE(a == b);
    validator ignored;
    EXPECT_TRUE(a.compare(&ignored, b));
}

// Both letters lay out the area the same way and differ only in the number of limit tables that
// follow the user tables: 27 for 'B', 40 for 'C'.
TEST(table, area_layout_for_both_letters)
{
    for (const char letter : {'B', 'C'}) {
        zelta7 root;
        set_processor(root, 785, letter);
        root.tables.push_back(make_table({1}));
        root.tables.push_back(make_table({1, 2}));
        table big;
        big.set_count(256);
        root.tables.push_back(big);
        program_header& h = start_write(root);
        h.set_tasks_size(0);
        recording_protocol p(&root);
        root.tables.write(p);

        const std::uint32_t limits = letter == 'B' ? 27 : 40;
        // For 'B' the user part is 1 count byte + (2+4) + (2+8) + (2+1024) = 1043 bytes. The limit
        // part adds 27 * 1026 = 27702, giving 28745.
        const std::size_t size = 1 + (2 + 4) + (2 + 8) + (2 + 1024) + limits * 1026;
        ASSERT_EQ(p.writes.size(), 1u);
        // The whole area goes out in one write, 120 bytes past 26768 once the tasks size is zero.
        EXPECT_EQ(p.writes[0].address, 26768u + 120u) << letter;
        const bytes& area = last_write(p);
        ASSERT_EQ(area.size(), size) << letter;
        // The first byte counts every record, user and limit alike: 3 + 27 = 30 for 'B'.
        EXPECT_EQ(area[0], 3 + limits);
        // Each record opens with its value count minus one. That gives 0 at area[1] for the single
        // value of the first table and 255 at area[17] for the third table, which starts at 1 + 6
        // + 10.
        EXPECT_EQ(area[1], 0);
        EXPECT_EQ(area[7], 1); // second record: count - 1
        EXPECT_EQ(area[17], 255);
        // The first limit table follows the user part at offset 1043, with 256 cells each preset
        // to empty_bits.
        EXPECT_EQ(area[limit_record_offset(1 + 6 + 10 + 1026, 0)], 255);
        EXPECT_EQ(u32_at(area, limit_record_offset(1 + 6 + 10 + 1026, 0) + 2), limit_cell::empty_bits);
        // Header word 4 receives the end of the area, 120 + 28745 for 'B'. image_size counts only
        // the user tables.
        EXPECT_EQ(h.word(4), 120 + size);
        EXPECT_EQ(root.tables.image_size(), 1u + 6 + 10 + 1026);
    }
}

// Each case sets the H limit of one analog input to 42.5 with table 2, cell 7 as its hand
// reference. It then reads the 32-bit cell that the write put at that limit's place.
TEST(table, limit_cells_by_restart_and_letter)
{
    struct cell_case {
        const char* name;
        char letter;
        bool cold;
        bool edited_hot;
        bool is_hand;
        bool device_tables;
        std::uint32_t expected_bits; // 0: the value 42.5
    };
    const std::uint32_t device_value_bits = 0x41200000u; // 10.0
    // The cell content expected when a hand limit points to table 2, cell 7.
    const std::uint32_t ref_bits = limit_cell::reference_bits(2, 7);
    const cell_case cases[] = {
        {"cold restart writes the value", 'S', true, false, false, false, 0},
        {"edited for a hot load", 'S', false, true, false, false, 0},
        {"soft restart keeps the device's cell", 'S', false, false, false, true, device_value_bits},
        {"soft restart without device tables", 'S', false, false, false, false, limit_cell::empty_bits},
        {"hand limit before P", 'N', true, false, true, false, limit_cell::empty_bits},
        {"hand limit from P", 'P', true, false, true, false, ref_bits},
    };
    for (const cell_case& c : cases) {
        zelta7 root;
        set_processor(root, 785, c.letter);
        root.set_cold_restart(c.cold);
        analog_input& ch = ai(root, 1, 2); // AI2.3
        ch.edited_hot = c.edited_hot;
        limit_param& lim = ch.limits[limit_definition::H];
        lim.editable = true;
        lim.value = 42.5f;
        lim.is_hand = c.is_hand;
        lim.tbl_num = 2;
        lim.cell_num = 7;
        std::uint32_t slot = 0;
        // limit_slot gives the limit's slot for the letter. The channel's high and low signal
        // addresses for that slot then pick the limit table and the cell within it.
        ASSERT_TRUE(limit_slot(c.letter, limit_definition::H, slot));
        const std::uint32_t t = signal_address_high(ch, c.letter, slot);
        const std::uint32_t cell = signal_address_low(ch, c.letter, slot);
        if (c.device_tables) {
            // The device tables are built in the same layout, and that very cell is preset to
            // 10.0, the value a soft restart is expected to keep.
            table_list::make_limit_tables(root.prog.device_tables.limit_tables, c.letter);
            root.prog.device_tables.limit_tables[t].set_value(cell, 10.0f);
        }
        start_write(root);
        recording_protocol p(&root);
        root.tables.write(p);
        // No user tables are written, so the user area is just the count byte and the cell lies at
        // 1 + t * 1026 + 2 + 4 * cell.
        const std::size_t at = limit_record_offset(1, t) + 2 + 4 * cell;
        const std::uint32_t bits = u32_at(last_write(p), at);
        if (c.expected_bits == 0)
            EXPECT_FLOAT_EQ(float_at(last_write(p), at), 42.5f) << c.name;
        else
            EXPECT_EQ(bits, c.expected_bits) << c.name;
    }

    // Four cells a channel before 'C': LT and HT have none.
    std::uint32_t slot = 9;
    // LT gets no slot for 'B', while H takes slot 2.
    EXPECT_FALSE(limit_slot('B', limit_definition::LT, slot));
    EXPECT_TRUE(limit_slot('B', limit_definition::H, slot));
    EXPECT_EQ(slot, 2u);
}

// On a soft restart, a table not marked for loading takes the device's values when the device
// table has the same count. A loaded table, or one whose device copy has another count, is written
// from the project.
TEST(table, soft_restart_keeps_device_tables_that_are_not_loaded)
{
    zelta7 root;
    root.set_cold_restart(false);
    root.tables.push_back(make_table({1, 2}));
    root.tables.push_back(make_table({3, 4}));
    root.tables.push_back(make_table({5, 6}));
    root.tables.at(0).is_load = false;
    root.tables.at(2).is_load = false;
    root.prog.device_tables.push_back(make_table({7, 8}));
    root.prog.device_tables.push_back(make_table({9, 9}));
    root.prog.device_tables.push_back(make_table({1})); // another count: not kept
    start_write(root);
    recording_protocol p(&root);
    root.tables.write(p);
    const bytes& area = last_write(p);
    // A record of two values takes 2 + 8 = 10 bytes, so the first value of table k lies at 1 + 10k
    // + 2. Table 0 gives 7 from the device; tables 1 and 2 give 3 and 5 from the project.
    EXPECT_FLOAT_EQ(float_at(area, 1 + 2), 7.0f);
    EXPECT_FLOAT_EQ(float_at(area, 1 + 10 + 2), 3.0f);
    EXPECT_FLOAT_EQ(float_at(area, 1 + 20 + 2), 5.0f);
}

// The reader gets only the memory image, yet it splits it into user tables and the 40 limit tables
// of type 801. It also rebuilds the channels' limit settings from the limit cells.
TEST(table, write_then_read_splits_user_and_limit_tables)
{
    zelta7 root;
    set_processor(root, 801, 'S');
    root.tables.push_back(make_table({1.5f, -2.25f}));
    table second = make_table({0.123456789f});
    second.caption = "Curve";
    second.set_descr("Description");
    second.is_load = false;
    root.tables.push_back(second);
    analog_input& ch = ai(root, 0, 0);
    ch.limits[limit_definition::HH].editable = true;
    ch.limits[limit_definition::HH].value = 80.0f;
    analog_input& hand = ai(root, 3, 5);
    hand.limits[limit_definition::LL].editable = true;
    hand.limits[limit_definition::LL].is_hand = true;
    hand.limits[limit_definition::LL].tbl_num = 1;
    hand.limits[limit_definition::LL].cell_num = 2;
    program_header& h = start_write(root);
    recording_protocol p(&root);
    root.tables.write(p);
    // The header is written after the tables area, so it carries the area's final end word that a
    // read relies on.
    h.write(p);

    zelta7 back;
    set_processor(back, 801, 'S');
    // back starts with one unloaded table so the read can show is_load carried over by position.
    back.tables.push_back(table());
    back.tables.at(0).is_load = false;
    recording_protocol from(&back);
    from.memory = p.memory;
    back.tables.read(from);
    ASSERT_EQ(back.tables.size(), 2u);
    EXPECT_EQ(back.tables.limit_tables.size(), 40u);
    // The value comes back as 0.12346, not the 0.123456789 that was given.
    EXPECT_FLOAT_EQ(back.tables.at(1).value(0), 0.12346f);
    EXPECT_FALSE(back.tables.at(0).is_load); // carried by position
    EXPECT_TRUE(back.tables.at(1).is_load);  // a new position
    EXPECT_EQ(back.tables.at(0).caption, "Table 1");
    // The editable HH limit returns with its value, and the hand LL limit returns with its table
    // and cell. The neighbouring channel's HH stays not editable.
    EXPECT_TRUE(ai(back, 0, 0).limits[limit_definition::HH].editable);
    EXPECT_FLOAT_EQ(ai(back, 0, 0).limits[limit_definition::HH].value, 80.0f);
    const limit_param& read_hand = ai(back, 3, 5).limits[limit_definition::LL];
    EXPECT_TRUE(read_hand.editable && read_hand.is_hand);
    EXPECT_EQ(read_hand.tbl_num, 1u);
    EXPECT_EQ(read_hand.cell_num, 2u);
    EXPECT_FALSE(ai(back, 0, 1).limits[limit_definition::HH].editable);

    // Verification against a device copy that was read the same way is clean.
    zelta7 device;
    set_processor(device, 801, 'S');
    recording_protocol device_side(&device);
    device_side.memory = p.memory;
    device.tables.read(device_side);
    // The device copy is set globally only around verify and reset to null right after, so no
    // later check compares against it.
    zelta7::set_device_copy(&device);
    validator report(&root);
    root.tables.verify(report, from);
    zelta7::set_device_copy(nullptr);
    EXPECT_TRUE(report.empty()) << test::texts_of(report).front();
}

// A count byte of zero empties the user tables but leaves the three limit tables untouched.
TEST(table, count_byte_zero_and_count_255)
{
    zelta7 root;
    root.tables.push_back(make_table({1}));
    root.tables.limit_tables.assign(3, table());
    recording_protocol p(&root);
    put_areas(p, 785, {0}, {0});
    root.tables.read(p);
    EXPECT_TRUE(root.tables.empty());
    EXPECT_EQ(root.tables.limit_tables.size(), 3u);

    // Count byte 1, then a record header whose first byte 255 stands for 256 values, followed by
    // 256 floats.
    bytes area {1, 255, 0};
    for (int i = 0; i < 256; ++i)
        put_float(area, static_cast<float>(i));
    put_areas(p, 785, {0}, area);
    root.tables.read(p);
    ASSERT_EQ(root.tables.size(), 1u);
    EXPECT_EQ(root.tables.at(0).count(), 256u);
    EXPECT_FLOAT_EQ(root.tables.at(0).value(255), 255.0f);
}

// Every broken area throws the same read_error and leaves the whole root equal to its copy, limit
// tables included, so a failed read changes nothing.
TEST(table, broken_areas_leave_everything_as_it_was)
{
    struct broken {
        const char* name;
        bytes area;
    };
    const broken cases[] = {
        {"ends before the record header", {1}},
        {"ends after the count byte of a record", {1, 0}},
        {"value cut short", {1, 1, 0, 0, 0, 0x80, 0x3F, 0, 0}},
        {"fewer records than counted", {2, 0, 0, 0, 0, 0x80, 0x3F}},
    };
    for (const broken& c : cases) {
        zelta7 root;
        root.tables.push_back(make_table({4, 5}));
        root.tables.limit_tables.assign(2, table());
        ai(root, 0, 0).limits[limit_definition::L].value = 3.0f;
        const zelta7 before(root);
        recording_protocol p(&root);
        put_areas(p, 785, {0}, c.area);
        try {
            root.tables.read(p);
            ADD_FAILURE() << c.name;
        } catch (const unit::read_error& e) {
            EXPECT_EQ(std::string(e.what()), "Tables: read error. Invalid tables format") << c.name;
        }
        EXPECT_TRUE(root == before) << c.name;
        EXPECT_EQ(root.tables.limit_tables.size(), 2u) << c.name;
    }

    // A header whose tables end beyond the program memory, or before the tables start.
    for (const std::uint32_t end : {180001u, 10u}) {
        zelta7 root;
        recording_protocol p(&root);
        bytes h;
        for (std::uint32_t w : {0u, 20u, 20u, 30u, end, 0u, 0u, 0u})
            put_u32(h, w);
        p.put(26736, h);
        EXPECT_THROW(root.tables.read(p), unit::read_error) << end;
    }
}

// For 'B', 228 user tables plus 27 limit tables make 255 records, the most the count byte holds. A
// 229th table is refused both by validation and by write, which then writes nothing.
TEST(table, too_many_user_tables)
{
    for (const std::size_t count : {228u, 229u}) {
        zelta7 root;
        set_processor(root, 785, 'B');
        for (std::size_t i = 0; i < count; ++i)
            root.tables.push_back(table());
        validator store(&root);
        root.tables.validate(store);
        start_write(root);
        recording_protocol p(&root);
        if (count == 228) {
            EXPECT_TRUE(store.empty());
            root.tables.write(p);
            EXPECT_EQ(last_write(p)[0], 255);
        } else {
            EXPECT_EQ(test::texts_of(store), (std::vector<std::string> {"Tables count exceeded max tables"}));
            EXPECT_THROW(root.tables.write(p), unit::write_error);
            EXPECT_TRUE(p.writes.empty());
        }
    }
}

// A data file gets the project's values even on a soft restart, with the table not loaded and the
// channel not edited hot: 1.0 and 12.0 come back, not the device table's 8.
TEST(table, data_files_always_take_the_project_values)
{
    test::temp_dir dir;
    const comm::datfile_location location {9, dir.path()};
    zelta7 root;
    root.set_cold_restart(false);
    table own = make_table({1, 2});
    own.is_load = false;
    root.tables.push_back(own);
    root.prog.device_tables.push_back(make_table({8, 9}));
    table_list::make_limit_tables(root.prog.device_tables.limit_tables, 'S');
    analog_input& ch = ai(root, 0, 0);
    ch.edited_hot = false;
    ch.limits[limit_definition::L].editable = true;
    ch.limits[limit_definition::L].value = 12.0f;
    {
        comm::datfile file(&root, location, {0x0C, 0x03, 1, 2, 0, 0x11});
        start_write(root).set_tasks_size(0);
        root.tables.write(file);
        root.prog.header->write(file);
    }
    zelta7 back;
    comm::datfile file(&back, location);
    back.tables.read(file);
    ASSERT_EQ(back.tables.size(), 1u);
    EXPECT_FLOAT_EQ(back.tables.at(0).value(0), 1.0f);
    EXPECT_FLOAT_EQ(ai(back, 0, 0).limits[limit_definition::L].value, 12.0f);
}
