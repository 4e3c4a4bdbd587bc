// The regulator area of the processor: byte-exact records of both processor types, the cascade
// words, the hot and cold loading rules, the letter gates, and the comparison and checks.
#include "process_test_support.h"

#include "comm/datfile.h"
#include "common/validator.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/devices/memory_map.h"
#include "zelta7/process/regulator_list.h"
#include "zelta7/process/regulator_record.h"
#include "zelta7/zelta7.h"

#include "support/temp_dir.h"
#include "support/validator_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace process_test;

namespace {

// Every field set to a value of its own; the output is a pwm discrete output.
regulator full_regulator(zelta7& root)
{
    // Channel 80.0 is made a pwm discrete output before the regulator is built, so the record
    // below is that of a regulator whose output is a pwm discrete output.
    dynamic_cast<discrete_output&>(*root.chans.find_channel(cnumber(80, 0))).type =
        tagged_enum<out_type_definition>(out_type_definition::pwm);
    regulator r;
    r.enabled = true;
    r.chan = cnumber(41, 1);
    r.task_chan = cnumber(cnumber::task_code, 3);
    r.valve = regulator_valve(regulator_valve_definition::diff);
    r.type = regulator_type(regulator_type_definition::pid);
    r.output = cnumber(80, 0);
    // The two groups are interleaved in the record: offsets 12 and 16 hold the fourth members of
    // groups 0 and 1 (4.5, 8.5), 20 and 24 the first (1.5, 5.5), 28 and 32 the second, 36 and 40
    // the third.
    r.cgroup[0] = {1.5f, 2.5f, 3.5f, 4.5f};
    r.cgroup[1] = {5.5f, 6.5f, 7.5f, 8.5f};
    r.cgroup_idx = 1;
    r.Umin = 1.25f;
    r.Umax = 99.5f;
    r.alg = regulator_alg(regulator_alg_definition::sa2);
    // These land at offsets 52, 56, 68, 60 and 64: the third value, 2.0, goes last at 68, after
    // 3.0 and 30.0.
    r.alg_coeff = {0.5f, 0.25f, 2.0f, 3.0f, 30.0f};
    r.Fon = 1800.0f;
    r.out_plus = cnumber(80, 2);
    r.out_min = cnumber(81, 0);
    r.cycle_stage = 5;
    r.panel.task_chans.push_back(task_comp_item {cnumber(40, 0)});
    r.is_restore_auto = true;
    r.restr_auto = true;
    r.is_save_task = true;
    r.valve_control_type = valve_control_type(valve_control_type_definition::hand);
    r.has_ramp = true;
    r.pos_chan = cnumber(40, 3);
    r.lim_down = cnumber(0, 1);
    r.lim_up = cnumber(1, 0);
    r.stop_chan = cnumber(80, 9);
    // Tx and stopt are written as tenths: 2.5 becomes 25 in the two bytes at offset 94, and 0.3
    // becomes 3 in the byte at 96.
    r.Tx = 2.5f;
    r.stopt = 0.3f;
    // PVmin and PVmax take one byte each, so 300 is written as its low byte, 300 - 256 = 44, at
    // offset 97, while 20 stays 20 at 98.
    r.PVmin = 300;
    r.PVmax = 20;
    r.ramp = 0.5f;
    r.dead_space = 0.125f;
    r.Tf = 9;
    return r;
}

// Returns the bit pattern of v, so the expected table can compare the floats in the record as
// plain 32-bit words.
std::uint32_t float_bits(float v)
{
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return bits;
}

// Holds the two writes a regulator list makes, with the address of each: the four-byte count and
// the area of records.
struct written {
    std::uint32_t count_address = 0;
    std::uint32_t count = 0;
    std::uint32_t area_address = 0;
    bytes area;
};

// Sorts the recorded writes by size: a four-byte write is taken as the count and any other as the
// area. With several writes of one kind, the last one wins.
written write_regulators(zelta7& root, recording_protocol& p)
{
    root.regulators().write(p);
    written w;
    for (const auto& op : p.writes) {
        if (op.data.size() == 4) {
            w.count_address = op.address;
            w.count = u32_at(op.data, 0);
        } else {
            w.area_address = op.address;
            w.area = op.data;
        }
    }
    return w;
}

} // namespace

// A regulator list write is expected to produce two writes: a four-byte count at the area's base,
// and the 100 record slots starting four bytes after it.
TEST(regulator_area, byte_exact_record_of_both_types)
{
    struct field {
        std::size_t offset;
        std::size_t size;
        std::uint32_t value;
    };
    // Each entry gives the offset, width in bytes and expected value of one field of the first
    // record. Channel words pack the code in the high 16 bits and the index in the low 16, so
    // cnumber(41, 1) is (41 << 16) | 1. The word at offset 8 stays all ones, since it holds a
    // cascade word only in a cascade pair.
    const field fields[] = {
        {0, 4, (41u << 16) | 1}, {4, 4, (162u << 16) | 3}, {8, 4, 0xFFFFFFFFu},
        {12, 4, float_bits(4.5f)}, {16, 4, float_bits(8.5f)}, {20, 4, float_bits(1.5f)},
        {24, 4, float_bits(5.5f)}, {28, 4, float_bits(2.5f)}, {32, 4, float_bits(6.5f)},
        {36, 4, float_bits(3.5f)}, {40, 4, float_bits(7.5f)}, {44, 4, float_bits(1.25f)},
        {48, 4, float_bits(99.5f)}, {52, 4, float_bits(0.5f)}, {56, 4, float_bits(0.25f)},
        {60, 4, float_bits(3.0f)}, {64, 4, float_bits(30.0f)}, {68, 4, float_bits(2.0f)},
        {72, 4, float_bits(1800.0f)}, {76, 2, 3}, {78, 2, 11}, {80, 4, 0}, {84, 1, 5},
        {85, 1, 0xA7}, {86, 2, 4}, {88, 2, 2}, {90, 2, 17}, {92, 2, 10}, {94, 2, 25},
        {96, 1, 3}, {97, 1, 44}, {98, 1, 20}, {99, 1, 0}, {100, 4, float_bits(0.5f)},
        {104, 4, float_bits(0.125f)}, {108, 1, 0x70}, {109, 1, 9}, {110, 1, 1}, {111, 1, 2},
    };
    struct type_case {
        std::uint32_t type;
        std::uint32_t base;
        std::uint32_t record;
    };
    // Type 785 keeps the area at 206796 with 112-byte records, and type 801 keeps it at 392076
    // with 128-byte records.
    for (const type_case& t : {type_case {785, 206796, 112}, type_case {801, 392076, 128}}) {
        zelta7 root;
        set_processor(root, t.type, 'S');
        root.regulators().push_back(full_regulator(root));
        recording_protocol p(&root);
        const written w = write_regulators(root, p);
        // The memory map and the record agree on the area.
        EXPECT_EQ(image_area_size(image_area::regulators, t.type), regulator_record::slots * t.record);
        EXPECT_EQ(w.count_address, t.base);
        EXPECT_EQ(w.count, 1u);
        EXPECT_EQ(w.area_address, t.base + 4);
        // All 100 slots are written every time: one filled and the other 99 zeroed.
        ASSERT_EQ(w.area.size(), 100u * t.record);
        for (const field& f : fields) {
            // The width picks u32_at, u16_at or a single byte, and each is compared as a 32-bit
            // value.
            const std::uint32_t v = f.size == 4 ? u32_at(w.area, f.offset)
                : f.size == 2                  ? u16_at(w.area, f.offset)
                                               : w.area[f.offset];
            EXPECT_EQ(v, f.value) << t.type << " offset " << f.offset;
        }
        // From byte 112 on everything is zero: the 99 unused slots and, for type 801, the 16 bytes
        // by which its 128-byte record exceeds the 112 bytes the table checks.
        for (std::size_t i = 112; i < w.area.size(); ++i)
            ASSERT_EQ(w.area[i], 0) << t.type << " byte " << i;
        // The count goes in last, after the records it counts.
        EXPECT_EQ(p.writes.back().data.size(), 4u);
    }
}

TEST(regulator_area, empty_list_and_counts_out_of_range)
{
    zelta7 root;
    recording_protocol p(&root);
    const written w = write_regulators(root, p);
    EXPECT_EQ(w.count, 0u);
    // An empty list still writes the count 0 and all 100 zeroed 112-byte slots.
    EXPECT_EQ(w.area, bytes(11200, 0));

    root.regulators().push_back(regulator());
    // Reading back the count 0 just written clears a list that held a regulator.
    root.regulators().read(p);
    EXPECT_TRUE(root.regulators().empty());

    root.regulators().push_back(regulator());
    // A count of 150 exceeds the 100 slots, so this read also ends with an empty list.
    p.put(206796, {150, 0, 0, 0});
    root.regulators().read(p);
    EXPECT_TRUE(root.regulators().empty());
}

TEST(regulator_area, cascade_words_and_task_gates)
{
    zelta7 root;
    regulator master;
    master.casc = true;
    master.enabled = true;
    root.regulators().push_back(master);
    regulator slave;
    slave.task_chan = cnumber(41, 0);
    root.regulators().push_back(slave);
    regulator discrete_task;
    discrete_task.task_chan = cnumber(0, 1);
    root.regulators().push_back(discrete_task);
    recording_protocol p(&root);
    const written w = write_regulators(root, p);
    // The master's task word points at its slave: code 160 in the high half and index 1 in the low
    // half.
    EXPECT_EQ(u32_at(w.area, 4), (160u << 16) | 1);
    // The slave's own task word is all ones even though its task_chan is 41.0. Its word at offset
    // 8 holds index 0, the master.
    EXPECT_EQ(u32_at(w.area, 112 + 4), 0xFFFFFFFFu);
    EXPECT_EQ(u32_at(w.area, 112 + 8), 160u << 16);
    // Bit 0x10 of byte 108 in the slave's record is set from the master, which is why the slave
    // reads back enabled below even though it was pushed disabled.
    EXPECT_EQ(w.area[112 + 108] & 0x10, 0x10); // the master's enabled flag
    // A discrete task channel, 0.1, is written as an all-ones task word.
    EXPECT_EQ(u32_at(w.area, 224 + 4), 0xFFFFFFFFu);

    zelta7 back;
    recording_protocol from(&back);
    // A fresh project reads a copy of the written memory, so the pair is rebuilt from the record
    // words alone.
    from.memory = p.memory;
    back.regulators().read(from);
    ASSERT_EQ(back.regulators().size(), 3u);
    EXPECT_TRUE(back.regulators().at(0).casc);
    EXPECT_TRUE(back.regulators().at(1).enabled);
    EXPECT_TRUE(back.regulators().at(1).is_cascade_slave());
}

TEST(regulator_area, hot_and_cold_loading)
{
    // The device holds a regulator whose task channel is AI1.2 and whose Kp is 7.
    zelta7 device;
    regulator on_device;
    on_device.task_chan = cnumber(40, 1);
    on_device.cgroup[0].Kp = 7.0f;
    device.regulators().push_back(on_device);
    recording_protocol preload(&device);
    // Writing the device's regulator fills preload's memory with a record holding task 40.1 and Kp
    // 7.
    device.regulators().write(preload);

    struct rule {
        const char* name;
        bool cold;
        bool load_hot_task;
        bool load_hot_coef;
        std::uint32_t task;
        float kp;
    };
    const std::uint32_t project_task = (40u << 16) | 5;
    const std::uint32_t device_task = (40u << 16) | 1;
    // On a soft restart the two flags choose whether the project's task and coefficients replace
    // the device's. A cold restart sends the project even with both flags false.
    const rule rules[] = {
        {"cold restart sends the project", true, false, false, project_task, 2.0f},
        {"soft restart keeps the device's task and coefficients", false, false, false, device_task, 7.0f},
        {"soft restart sending both", false, true, true, project_task, 2.0f},
    };
    for (const rule& r : rules) {
        zelta7 root;
        root.set_cold_restart(r.cold);
        regulator own;
        own.task_chan = cnumber(40, 5);
        own.cgroup[0].Kp = 2.0f;
        own.load_hot_task = r.load_hot_task;
        own.load_hot_coef = r.load_hot_coef;
        root.regulators().push_back(own);
        recording_protocol p(&root);
        // Each case writes over a copy of the device memory, so whatever a soft restart keeps
        // comes from the device's record.
        p.memory = preload.memory;
        const written w = write_regulators(root, p);
        // Offset 4 is the task word and offset 28 is cgroup[0].Kp.
        EXPECT_EQ(u32_at(w.area, 4), r.task) << r.name;
        EXPECT_FLOAT_EQ(float_at(w.area, 28), r.kp) << r.name;
    }

    // A data file always takes the project's settings.
    test::temp_dir dir;
    const comm::datfile_location location {7, dir.path()};
    {
        // The device's record, with task 40.1, goes into the data file first. The scope ends that
        // writer before the same location is opened again for the project's write.
        comm::datfile file(&device, location, {0x0C, 0x03, 1, 'S' - 17, 0, 0x21});
        device.regulators().write(file);
    }
    zelta7 root;
    root.set_cold_restart(false);
    regulator own;
    own.task_chan = cnumber(40, 5);
    own.load_hot_task = false;
    root.regulators().push_back(own);
    comm::datfile file(&root, location);
    // This is a soft restart with load_hot_task false, which in processor memory keeps the
    // device's task, yet reading the file back gives the project's 40.5.
    root.regulators().write(file);
    zelta7 back;
    comm::datfile again(&back, location);
    back.regulators().read(again);
    ASSERT_EQ(back.regulators().size(), 1u);
    EXPECT_EQ(back.regulators().at(0).task_chan, cnumber(40, 5));
}

TEST(regulator_area, tenths_trim_and_a_clean_verification)
{
    zelta7 root;
    regulator r;
    r.enabled = true;
    r.Tx = 1.0f;
    r.stopt = 0.1f;
    r.cgroup[0].Ti = 10.123456f;
    r.cgroup[1].Ko = 123456.0f;
    root.regulators().push_back(r);
    recording_protocol p(&root);
    const written w = write_regulators(root, p);
    // Tx 1.0 becomes 10 tenths and stopt 0.1 becomes 1. Ti is written as the full float, 10.123456
    // stored as about 10.12346.
    EXPECT_EQ(u16_at(w.area, 94), 10u);
    EXPECT_EQ(w.area[96], 1);
    EXPECT_FLOAT_EQ(float_at(w.area, 36), 10.12346f);

    // A read that fills a project shows four digits, never cutting integer digits.
    zelta7 project;
    recording_protocol from(&project);
    from.memory = p.memory;
    project.regulators().read(from);
    // Ti is cut to four digits, 10.12, while Ko 123456.0 keeps all six integer digits. Tx and
    // stopt come back from tenths as 1.0 and 0.1.
    EXPECT_FLOAT_EQ(project.regulators().at(0).cgroup[0].Ti, 10.12f);
    EXPECT_FLOAT_EQ(project.regulators().at(0).cgroup[1].Ko, 123456.0f);
    EXPECT_FLOAT_EQ(project.regulators().at(0).Tx, 1.0f);
    EXPECT_FLOAT_EQ(project.regulators().at(0).stopt, 0.1f);
    // The leading zero counts as a digit, so 0.123456 keeps 0.123. Digits are dropped rather than
    // rounded: -1.23456 gives -1.234, not -1.235.
    EXPECT_FLOAT_EQ(regulator_record::four_digit_trim(0.123456f), 0.123f);
    EXPECT_FLOAT_EQ(regulator_record::four_digit_trim(-1.23456f), -1.234f);

    // A verification's device copy keeps the device's reals: the write verifies clean.
    zelta7 device;
    // set_device_copy is static. While it points at device, that project's read keeps full reals,
    // so its Ti stays 10.123456 and matches the project's. It is reset to nullptr right after the
    // verification so no other project is read as a device copy.
    zelta7::set_device_copy(&device);
    recording_protocol device_side(&device);
    device_side.memory = p.memory;
    device.regulators().read(device_side);
    validator report(&root);
    root.regulators().verify(report, device_side);
    zelta7::set_device_copy(nullptr);
    // front() is evaluated only on failure, when the report is not empty, because the message is
    // streamed only then.
    EXPECT_TRUE(report.empty()) << test::texts_of(report).front();
}

TEST(regulator_area, ramp_fields_by_type_and_letter)
{
    struct gate {
        std::uint32_t type;
        char letter;
        bool read;
    };
    // Type 785 leaves has_ramp and ramp unread with letter Q and reads them with letter R. Type
    // 801 reads them even with letter A.
    for (const gate& g : {gate {785, 'Q', false}, gate {785, 'R', true}, gate {801, 'A', true}}) {
        zelta7 root;
        set_processor(root, g.type, g.letter);
        regulator r;
        r.has_ramp = true;
        r.ramp = 3.0f;
        r.dead_space = 1.5f;
        root.regulators().push_back(r);
        recording_protocol p(&root);
        root.regulators().write(p);
        // Changing the fields after the write shows whether the read restores them: a skipped read
        // leaves false and 9.0.
        root.regulators().at(0).has_ramp = false;
        root.regulators().at(0).ramp = 9.0f;
        root.regulators().read(p);
        const regulator& back = root.regulators().at(0);
        EXPECT_EQ(back.has_ramp, g.read) << g.type << g.letter;
        EXPECT_FLOAT_EQ(back.ramp, g.read ? 3.0f : 9.0f) << g.type << g.letter;
    }
}

TEST(regulator_area, other_processor_types_write_nothing)
{
    zelta7 root;
    set_processor(root, 785, 'S');
    // With modification 1553 the write throws write_error before any write reaches the protocol.
    root.cpu.ver.modif = module_modif(1553);
    root.regulators().push_back(regulator());
    recording_protocol p(&root);
    EXPECT_THROW(root.regulators().write(p), unit::write_error);
    EXPECT_TRUE(p.writes.empty());
}

TEST(regulator_checks, outputs_used_twice_and_wrapping_fields)
{
    zelta7 root;
    // Measured and driven channels that pass the regulator's own checks.
    for (const cnumber& c : {cnumber(40, 0), cnumber(120, 0), cnumber(120, 1), cnumber(120, 2)})
        root.chans.find_channel(c)->enabled = true;
    regulator a;
    a.enabled = true;
    a.chan = cnumber(40, 0);
    a.output = cnumber(120, 0);
    root.regulators().push_back(a);  // 0
    regulator b = a;
    b.casc = false;
    root.regulators().push_back(b);  // 1: uses the output again
    regulator disabled = a;
    disabled.enabled = false;
    disabled.Tx = 7000.0f;           // a disabled regulator is not checked
    root.regulators().push_back(disabled);
    regulator wraps = a;
    wraps.output = cnumber(120, 1);
    // In tenths and bytes, 6553.6 gives 65536 and 25.6 gives 256, one past the two-byte and
    // one-byte limits. PVmin 256 and PVmax 300 exceed a byte.
    wraps.Tx = 6553.6f;
    wraps.stopt = 25.6f;
    wraps.PVmin = 256;
    wraps.PVmax = 300;
    root.regulators().push_back(wraps);
    regulator fits = wraps;
    fits.output = cnumber(120, 2);
    // The largest values that fit pass: 6553.5 is 65535 tenths, 25.5 is 255, and PVmin 255 and
    // PVmax 0 fit a byte.
    fits.Tx = 6553.5f;
    fits.stopt = 25.5f;
    fits.PVmin = 255;
    fits.PVmax = 0;
    root.regulators().push_back(fits);

    validator store(&root);
    root.regulators().validate(store);
    EXPECT_EQ(test::texts_of(store),
              (std::vector<std::string> {"Output AO1.1 already used", "Tx out of bounds",
                                         "Stop time out of bounds", "PVmin out of bounds",
                                         "PVmax out of bounds"}));
    // The duplicate output is reported on its second user, regulator 1, not on the first.
    EXPECT_EQ(store.messages[0].object, &root.regulators().at(1));
    // The message for Tx carries field 13, and the message for the stop time carries field 14.
    EXPECT_EQ(store.messages[1].field, 13);
    EXPECT_EQ(store.messages[2].field, 14);

    // A cascade slave with the output of its master is not counted.
    root.regulators().at(0).casc = true;
    validator cascade(&root);
    root.regulators().validate(cascade);
    EXPECT_EQ(test::texts_of(cascade).front(), "Tx out of bounds");
}

TEST(regulator_checks, device_comparison_gates)
{
    zelta7 root;
    regulator off;
    off.Umin = 5.0f;
    root.regulators().push_back(off);
    regulator device = off;
    device.Umin = 6.0f;
    device.enabled = true;

    validator store(&root);
    // The project's regulator is disabled and the device's is enabled, so only the Enabled
    // difference is reported, not the Umin one.
    EXPECT_FALSE(root.regulators().at(0).compare(&store, device));
    EXPECT_EQ(test::texts_of(store), std::vector<std::string> {"Enabled"});

    validator same_off(&root);
    regulator device_off = off;
    device_off.Umin = 6.0f;
    // When both are disabled, nothing beyond Enabled is compared, so the differing Umin still
    // matches.
    EXPECT_TRUE(root.regulators().at(0).compare(&same_off, device_off));

    root.regulators().at(0).enabled = true;
    validator debug(&root);
    debug.set_debug_mode(true);
    // In debug mode the Umin difference passes; without debug mode the same pair fails on Umin.
    EXPECT_TRUE(root.regulators().at(0).compare(&debug, device));
    validator full(&root);
    EXPECT_FALSE(root.regulators().at(0).compare(&full, device));
    EXPECT_EQ(test::texts_of(full), std::vector<std::string> {"Umin"});

    // Coefficients and the algorithm's coefficients carry their prefixes.
    regulator pid = root.regulators().at(0);
    pid.type = regulator_type(regulator_type_definition::pid);
    pid.alg = regulator_alg(regulator_alg_definition::sa3);
    root.regulators().at(0) = pid;
    regulator other = pid;
    other.cgroup[1].Td = 2.0f;
    other.alg_coeff.Ko = 5.0f;
    other.alg_coeff.D1 = 5.0f; // not compared for SA-3 with a store
    validator coeffs(&root);
    EXPECT_FALSE(root.regulators().at(0).compare(&coeffs, other));
    EXPECT_EQ(test::texts_of(coeffs),
              (std::vector<std::string> {"Coeff groups: Td", "Spec coeffs: K0"}));

    // The device holds no signal: a verification leaves it out, the comparison of two
    // projects does not.
    regulator reverse = pid;
    reverse.signal = regulator_signal(regulator_signal_definition::reverse);
    validator signal(&root);
    EXPECT_TRUE(root.regulators().at(0).compare(&signal, reverse)) << test::texts_of(signal).front();
    // operator== does compare the signal, and so does equality of two whole projects, one copied
    // from the other.
    EXPECT_FALSE(root.regulators().at(0) == reverse);
    zelta7 other_project(root);
    other_project.regulators().at(0) = reverse;
    EXPECT_FALSE(root == other_project);
}
