// The program written into the simulator (over zelbus TCP and a serial pty) and into a data
// file, read back and verified: a fresh write verifies clean, a changed device shows its
// difference.
#include "comm/datfile.h"
#include "comm/zelbus.h"
#include "common/validator.h"

#include "program_read_support.h"
#include "support/temp_dir.h"
#include "support/validator_texts.h"
#include "support/zsim_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace image_test;
using test::wire;

namespace {

// Writes the program and the header the processor write would write after it.
void write_program(zelta7& root, protocol& p)
{
    start_write(root);
    p.root = &root;
    root.prog.write(p);
    root.prog.header->write(p);
}

// What a verification of root against the device p reports about its program.
std::vector<std::string> verify_program(zelta7& root, protocol& p)
{
    zelta7 device(root);
    scrub_generated_settings(device);
    p.root = &device;
    device.prog.read(p);
    zelta7::set_device_copy(&device);
    validator report(&root);
    p.root = &root;
    root.prog.verify(report, p);
    zelta7::set_device_copy(nullptr);
    return test::texts_of(report);
}

void write_read_verify(protocol& p)
{
    zelta7 root;
    build_rich_configuration(root);
    write_program(root, p);

    zelta7 target(root);
    scrub_generated_settings(target);
    p.root = &target;
    target.prog.read(p);
    EXPECT_EQ(gen::generate(target), gen::generate(root));
    ASSERT_EQ(target.prog.size(), root.prog.size());
    EXPECT_EQ(target.valves.size(), 2u);

    EXPECT_EQ(verify_program(root, p), std::vector<std::string> {});

    // The device gets a program with one block more in its first subprogram.
    zelta7 changed(root);
    changed.prog.at(0).add_block(OP_ADD).add_value_arg(5);
    write_program(changed, p);
    const std::vector<std::string> report = verify_program(root, p);
    EXPECT_EQ(report, std::vector<std::string> {"Size"});

    // Without a device copy nothing is compared.
    validator none(&root);
    p.root = &root;
    root.prog.verify(none, p);
    EXPECT_TRUE(none.empty());
}

class program_device_read : public ::testing::TestWithParam<wire> {};

std::string name_of(const ::testing::TestParamInfo<wire>& info)
{
    return info.param == wire::tcp ? "tcp" : "serial";
}

} // namespace

TEST_P(program_device_read, write_read_verify_against_zsim)
{
    std::unique_ptr<test::pty_pair> pty;
    if (GetParam() == wire::serial)
        pty = std::make_unique<test::pty_pair>();
    test::zsim_process sim({}, pty ? pty->device_end() : std::string());
    auto link = test::connect_zelbus(GetParam(), sim, pty.get());
    write_read_verify(*link);
}

INSTANTIATE_TEST_SUITE_P(wires, program_device_read, ::testing::Values(wire::tcp, wire::serial), name_of);

TEST(program_file_read, write_read_verify_through_a_data_file)
{
    test::temp_dir dir;
    zelta7 owner;
    comm::datfile file(&owner, comm::datfile_location {9, dir.path()}, {0x0C, 0x03, 1, 2, 0, 0x11});
    write_read_verify(file);
}
