// The cyclogram and the links written into a simulated processor over zelbus and into a data
// file, read back and verified, for both processor types.
#include "process_test_support.h"

#include "comm/datfile.h"
#include "comm/zelbus.h"
#include "common/validator.h"
#include "zelta7/zelta7.h"

#include "support/full_config_process.h"
#include "support/full_config_stages.h"
#include "support/temp_dir.h"
#include "support/validator_texts.h"
#include "support/zsim_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace process_test;

namespace {

// The processor write's order: the cyclogram behind the program, the tasks behind it, the
// header, then the links.
void write_stages(zelta7& root, protocol& p)
{
    start_write(root, 40, 0);
    root.stages.write(p);
    root.prog_tasks().write(p);
    root.tables.write(p);
    root.prog.header->write(p);
    root.links.write(p);
}

void read_stages(zelta7& root, protocol& p)
{
    root.stages.read(p);
    root.links.read(p);
}

void verify_against(zelta7& root, zelta7& device, protocol& p)
{
    zelta7::set_device_copy(&device);
    read_stages(device, p);
    validator report(&root);
    root.stages.verify(report, p);
    root.links.verify(report, p);
    zelta7::set_device_copy(nullptr);
    EXPECT_TRUE(report.empty()) << test::texts_of(report).front();
}

// What the records carry of the full configuration: whole seconds, and links without the
// data-file protocol.
zelta7 project(std::uint32_t type)
{
    zelta7 root;
    set_processor(root, type, 'S');
    test::fill_process(root);
    test::fill_stages(root);
    root.links.resize(20);
    return root;
}

class stage_device : public ::testing::TestWithParam<std::uint32_t> {};

} // namespace

TEST_P(stage_device, write_read_and_verify_over_zelbus)
{
    test::zsim_process sim;
    auto p = test::connect_zelbus(test::wire::tcp, sim, nullptr);
    zelta7 root = project(GetParam());
    p->root = &root;
    write_stages(root, *p);

    zelta7 back;
    set_processor(back, GetParam(), 'S');
    p->root = &back;
    read_stages(back, *p);
    ASSERT_EQ(back.stages.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        validator values;
        EXPECT_TRUE(root.stages.at(i).compare(&values, back.stages.at(i))) << test::texts_of(values).front();
    }
    EXPECT_EQ(back.links.size(), 32u);
    EXPECT_TRUE(back.links.at(19) == root.links.at(19));

    zelta7 device(root);
    p->root = &device;
    verify_against(root, device, *p);
}

TEST_P(stage_device, write_read_and_verify_through_a_data_file)
{
    test::temp_dir dir;
    const comm::datfile_location location {12, dir.path()};
    zelta7 root = project(GetParam());
    {
        comm::datfile file(&root, location, {0x0C, 0x03, 1, 2, 0, 0x11});
        write_stages(root, file);
    }
    zelta7 device(root);
    comm::datfile file(&device, location);
    verify_against(root, device, file);
    EXPECT_EQ(device.stages.size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(types, stage_device, ::testing::Values(785u, 801u),
                         [](const ::testing::TestParamInfo<std::uint32_t>& info) {
                             return "type_" + std::to_string(info.param);
                         });
