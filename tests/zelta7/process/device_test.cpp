// The three process lists written into a simulated processor over zelbus and into a data file,
// read back and verified, for both processor types; the hot and cold rules against a
// preloaded device.
#include "process_test_support.h"

#include "comm/datfile.h"
#include "comm/zelbus.h"
#include "common/validator.h"
#include "zelta7/channels/analog_input.h"
#include "zelta7/zelta7.h"

#include "support/full_config_process.h"
#include "support/temp_dir.h"
#include "support/validator_texts.h"
#include "support/zsim_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace process_test;

namespace {

// What the processor write does with the process lists: the areas behind an empty program
// and cyclogram, the header, then the regulators.
void write_process(zelta7& root, protocol& p)
{
    // The call order here (tasks, tables, header, regulators) mirrors the processor write, and
    // `start_write` always comes first.
    start_write(root, 0, 0);
    root.prog_tasks().write(p);
    root.tables.write(p);
    root.prog.header->write(p);
    root.regulators().write(p);
}

// Only the three lists are read back. The header written above is not read, so a read-back root
// keeps its own header.
void read_process(zelta7& root, protocol& p)
{
    root.prog_tasks().read(p);
    root.tables.read(p);
    root.regulators().read(p);
}

// The parameter is the processor type code passed to `set_processor`. `SetUp` gives each test its
// own simulator and one zelbus connection to it.
class process_device : public ::testing::TestWithParam<std::uint32_t> {
protected:
    void SetUp() override
    {
        sim_ = std::make_unique<test::zsim_process>();
        p_ = test::connect_zelbus(test::wire::tcp, *sim_, nullptr);
    }

    // Every root in a test shares the one connection. This points it at the given root before each
    // write, read or verify, so all of them reach the same simulated device.
    comm::zelbus& on(zelta7& root)
    {
        p_->root = &root;
        return *p_;
    }

    std::unique_ptr<test::zsim_process> sim_;
    std::unique_ptr<comm::zelbus> p_;
};

} // namespace

TEST_P(process_device, write_read_and_verify)
{
    zelta7 root;
    set_processor(root, GetParam(), 'S');
    test::fill_process(root);
    // This is the L limit of analog input 44/2. Making it editable with a negative value checks
    // that both the flag and the value survive the write and read.
    auto& limit = dynamic_cast<analog_input&>(*root.chans.find_channel(cnumber(44, 2))).limits[limit_definition::L];
    limit.editable = true;
    limit.value = -3.5f;
    write_process(root, on(root));

    zelta7 back;
    set_processor(back, GetParam(), 'S');
    read_process(back, on(back));
    EXPECT_EQ(back.regulators().size(), root.regulators().size());
    EXPECT_EQ(back.prog_tasks().size(), root.prog_tasks().size());
    ASSERT_EQ(back.tables.size(), root.tables.size());
    // The project filled by `fill_process` reads back with 40 limit tables.
    EXPECT_EQ(back.tables.limit_tables.size(), 40u);
    for (std::size_t i = 0; i < root.tables.size(); ++i) {
        // Each table gets a fresh validator, so a failure message belongs to that table only; the
        // streamed index names it.
        validator values;
        EXPECT_TRUE(back.tables.at(i).compare(&values, root.tables.at(i))) << i;
    }
    const auto& read_limit =
        dynamic_cast<analog_input&>(*back.chans.find_channel(cnumber(44, 2))).limits[limit_definition::L];
    EXPECT_TRUE(read_limit.editable);
    EXPECT_FLOAT_EQ(read_limit.value, -3.5f);

    // The processor's verification reads the device into a copy of the configuration, which
    // keeps what the records do not carry (the regulators' outputs and signals).
    zelta7 device(root);
    // While this is set, the `verify` calls below compare against `device`. It is reset at the end
    // so later tests find no device copy; no ASSERT between the two lines can skip the reset.
    zelta7::set_device_copy(&device);
    read_process(device, on(device));
    validator report(&root);
    root.prog_tasks().verify(report, on(root));
    root.tables.verify(report, on(root));
    root.regulators().verify(report, on(root));
    zelta7::set_device_copy(nullptr);
    // The streamed `front()` is evaluated only when the expectation fails, that is, when the
    // report is not empty.
    EXPECT_TRUE(report.empty()) << test::texts_of(report).front();
}

TEST_P(process_device, hot_and_cold_rules_against_a_preloaded_device)
{
    // Each call builds a project with one two-row table and one regulator, all marked as not
    // loaded hot. The table value doubles as the regulator's Ti, so one number shows which source
    // reached the device.
    const auto project = [&](float table_value, std::uint32_t task_channel) {
        zelta7 root;
        set_processor(root, GetParam(), 'S');
        table t;
        t.set_count(2);
        t.set_value(1, table_value);
        t.is_load = false;
        root.tables.push_back(t);
        regulator r;
        r.task_chan = cnumber(40, task_channel);
        r.load_hot_task = false;
        r.load_hot_coef = false;
        r.cgroup[0].Ti = table_value;
        root.regulators().push_back(r);
        return root;
    };
    // This preloads the device with table value 1.0, task channel 40/1 and Ti 1.0.
    zelta7 first = project(1.0f, 1);
    write_process(first, on(first));

    // The soft case must run first. After the cold pass the device holds the second project's
    // values, and a later soft check could no longer tell the two apart.
    for (const bool cold : {false, true}) {
        zelta7 second = project(2.0f, 6);
        second.set_cold_restart(cold);
        // The processor write reads the device's tables before a soft restart.
        if (!cold)
            second.prog.device_tables.read(on(second));
        write_process(second, on(second));

        zelta7 back;
        set_processor(back, GetParam(), 'S');
        read_process(back, on(back));
        ASSERT_EQ(back.tables.size(), 1u);
        // Traced: soft restart keeps the device's 1.0 and channel 40/1, while cold restart writes
        // the project's 2.0 and channel 40/6.
        EXPECT_FLOAT_EQ(back.tables.at(0).value(1), cold ? 2.0f : 1.0f) << cold;
        ASSERT_EQ(back.regulators().size(), 1u);
        EXPECT_EQ(back.regulators().at(0).task_chan, cnumber(40, cold ? 6 : 1)) << cold;
        EXPECT_FLOAT_EQ(back.regulators().at(0).cgroup[0].Ti, cold ? 2.0f : 1.0f) << cold;
    }
}

TEST_P(process_device, write_read_and_verify_through_a_data_file)
{
    test::temp_dir dir;
    const comm::datfile_location location {11, dir.path()};
    zelta7 root;
    set_processor(root, GetParam(), 'S');
    test::fill_process(root);
    root.set_cold_restart(false); // a data file takes the project's values all the same
    for (table& t : root.tables)
        t.is_load = false;
    {
        // This writer lives only inside the block, so it is gone before a second datfile on the
        // same location is opened to read. The byte list is passed through as given.
        comm::datfile file(&root, location, {0x0C, 0x03, 1, 2, 0, 0x11});
        write_process(root, file);
    }

    zelta7 device(root);
    comm::datfile file(&device, location);
    zelta7::set_device_copy(&device);
    read_process(device, file);
    validator report(&root);
    root.prog_tasks().verify(report, file);
    root.tables.verify(report, file);
    root.regulators().verify(report, file);
    zelta7::set_device_copy(nullptr);
    EXPECT_TRUE(report.empty()) << test::texts_of(report).front();
    // These counts are what `fill_process` creates: three tables, three programmed tasks and four
    // regulators.
    EXPECT_EQ(device.tables.size(), 3u);
    EXPECT_EQ(device.prog_tasks().size(), 3u);
    EXPECT_EQ(device.regulators().size(), 4u);
}

// Runs every test for types 785 and 801, named for example `type_785`.
INSTANTIATE_TEST_SUITE_P(types, process_device, ::testing::Values(785u, 801u),
                         [](const ::testing::TestParamInfo<std::uint32_t>& info) {
                             return "type_" + std::to_string(info.param);
                         });
