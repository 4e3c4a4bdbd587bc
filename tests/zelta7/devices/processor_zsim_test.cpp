// The whole installation written into the simulated processor over zelbus TCP and a serial
// pty, and into a data file: it reads back as the configuration and verifies clean; a device
// holding another configuration reports its differences part by part; a verification that
// fails on the way leaves the protocol's root and the process-wide lists as they were.
#include "comm/datfile.h"
#include "comm/zelbus.h"
#include "common/validator.h"
#include "zelta7/channels/channel.h"
#include "zelta7/image/program_impl.h"
#include "zelta7/process/regulator.h"
#include "zelta7/program/program_records.h"
#include "zelta7/zelta7.h"

#include "support/device_test_support.h"
#include "support/full_config.h"
#include "support/temp_dir.h"
#include "support/validator_texts.h"
#include "support/zsim_support.h"

#include <gtest/gtest.h>

#include <boost/asio/ip/address_v4.hpp>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// The simulator's device: the processor's identification at zelbus address 1.
std::vector<std::string> processor_device(const processor& cpu)
{
    const std::vector<std::uint8_t> id = cpu.ver.pack();
    return {"--device", "1:" + std::to_string(cpu.ver.modif.value()) + ":" + std::to_string(id[2]) + ":"
                            + std::to_string(id[3])};
}

// The root's child that object belongs to; null for the root or an object outside it.
const unit* part_of(const zelta7& root, const unit* object)
{
    while (object != nullptr && object->parent() != &root)
        object = object->parent();
    return object;
}

std::set<const unit*> parts_reported(const zelta7& root, const validator& v)
{
    std::set<const unit*> out;
    for (const validator_message& m : v.messages)
        out.insert(part_of(root, m.object));
    return out;
}

std::string all_texts(const validator& v)
{
    std::string out;
    for (const validator_message& m : v.messages)
        out += (m.object ? m.object->display_name() + ": " : std::string()) + m.text + "\n";
    return out;
}

class processor_zsim : public registry_sandbox, public ::testing::WithParamInterface<test::wire> {
protected:
    void SetUp() override
    {
        registry_sandbox::SetUp();
        names_ = subprogram_names();
    }
    void TearDown() override
    {
        subprogram_names() = names_;
        registry_sandbox::TearDown();
    }

    std::unique_ptr<zelta7> config()
    {
        auto root = test::make_full_config();
        root->set_cold_restart(true);
        return root;
    }

private:
    std::vector<std::string> names_;
};

// The parts the device image holds, compared as the verification does, through a read of
// the device into a root of its own.
void expect_read_back(const zelta7& written, zelta7& read)
{
    EXPECT_EQ(read.loaded, 1);
    // The valves come back only as the program's generated blocks describe them.
    EXPECT_EQ(read.valves.size(), written.valves.size());
    EXPECT_EQ(read.modules.size(), written.modules.size());
    EXPECT_EQ(read.nodes.size(), written.nodes.size());
    EXPECT_EQ(read.links.size(), written.links.size());
    EXPECT_EQ(read.tables.size(), written.tables.size());
    EXPECT_EQ(read.tasks.size(), written.tasks.size());
    EXPECT_EQ(read.stages.size(), written.stages.size());
    EXPECT_EQ(read.regs.size(), written.regs.size());
    EXPECT_EQ(read.prog.size(), written.prog.size());
    validator cpu;
    EXPECT_TRUE(written.cpu.compare(&cpu, read.cpu)) << all_texts(cpu);
}

// The simulated processor of cpu on the test's wire (a pty pair for the serial one) and a
// zelbus link to it.
struct wired_processor {
    wired_processor(test::wire w, const processor& cpu)
        : pty(w == test::wire::serial ? std::make_unique<test::pty_pair>() : nullptr),
          sim(processor_device(cpu), pty ? pty->device_end() : std::string()),
          link(test::connect_zelbus(w, sim, pty.get(), 1, std::chrono::milliseconds(2000)))
    {
    }

    std::unique_ptr<test::pty_pair> pty;
    test::zsim_process sim;
    std::unique_ptr<comm::zelbus> link;
};

} // namespace

TEST_P(processor_zsim, whole_installation_writes_reads_and_verifies)
{
    auto root = config();
    wired_processor wired(GetParam(), root->cpu);
    test::zsim_process& sim = wired.sim;
    const std::unique_ptr<comm::zelbus>& link = wired.link;
    link->root = root.get();
    phase_hook hook;
    link->hook = &hook;

    root->cpu.write(*link);
    EXPECT_EQ(sim.count(0xD1), 2u);
    EXPECT_EQ(root->prog.header, nullptr);

    validator clean(root.get());
    root->cpu.verify(clean, *link);
    EXPECT_EQ(all_texts(clean), "");
    EXPECT_EQ(link->root, root.get());
    EXPECT_EQ(zelta7::device_copy(), nullptr);

    zelta7 read;
    read.cpu.ver = root->cpu.ver;
    link->root = &read;
    read.cpu.read(*link);
    expect_read_back(*root, read);
    // The verification's device read announces its own range.
    EXPECT_EQ(hook.ranges, (std::vector<int> {12, 18, 12, 12}));
}

TEST_P(processor_zsim, a_device_with_another_configuration_reports_each_part)
{
    auto root = config();
    wired_processor wired(GetParam(), root->cpu);
    const std::unique_ptr<comm::zelbus>& link = wired.link;

    // The device gets a configuration that differs in a module, a node, a channel, a
    // subprogram and a regulator's output.
    zelta7 device(*root);
    device.modules.at(1).address = 7;
    device.nodes.at(0).address = boost::asio::ip::make_address_v4("192.168.0.99");
    device.chans.find_channel(cnumber(40, 3))->enabled = false;
    device.prog.at(0).set_text(device.prog.at(0).get_text() + "\nextra = MUL(AI1.1; 7)", true, true);
    ASSERT_FALSE(root->regs.at(0).is_cascade_slave());
    device.regs.at(0).output = cnumber(120, 7);
    link->root = &device;
    device.cpu.write(*link);

    link->root = root.get();
    validator report(root.get());
    root->cpu.verify(report, *link);
    const std::set<const unit*> parts = parts_reported(*root, report);
    EXPECT_EQ(parts.count(&root->modules), 1u) << all_texts(report);
    EXPECT_EQ(parts.count(&root->nodes), 1u) << all_texts(report);
    EXPECT_EQ(parts.count(&root->chans), 1u) << all_texts(report);
    EXPECT_EQ(parts.count(&root->prog), 1u) << all_texts(report);
    std::vector<std::string> regulator_texts;
    for (const validator_message& m : report.messages)
        if (dynamic_cast<const regulator*>(m.object))
            regulator_texts.push_back(m.object->display_name() + ": " + m.text);
    EXPECT_EQ(regulator_texts, std::vector<std::string> {root->regs.at(0).display_name() + ": Output"});
    EXPECT_EQ(link->root, root.get());
    EXPECT_EQ(zelta7::device_copy(), nullptr);
}

TEST_P(processor_zsim, a_failed_verification_restores_the_root_and_the_lists)
{
    auto root = config();
    wired_processor wired(GetParam(), root->cpu);
    test::zsim_process& sim = wired.sim;
    const std::unique_ptr<comm::zelbus>& link = wired.link;
    link->root = root.get();
    root->cpu.write(*link);

    packed_blocks().clear();
    packed_blocks().emplace_back(block(), 3, 77);
    subprogram_names() = {"kept"};
    // Every memory read refused: the device copy's read fails after the identity check.
    sim.control("fault refuse always 0xA8");
    validator report(root.get());
    EXPECT_THROW(root->cpu.verify(report, *link), unit::verify_error);
    EXPECT_EQ(link->root, root.get());
    EXPECT_EQ(zelta7::device_copy(), nullptr);
    ASSERT_EQ(packed_blocks().size(), 1u);
    EXPECT_EQ(packed_blocks()[0].hash, 77u);
    EXPECT_EQ(subprogram_names(), std::vector<std::string> {"kept"});
    packed_blocks().clear();
}

INSTANTIATE_TEST_SUITE_P(wires, processor_zsim, ::testing::Values(test::wire::tcp, test::wire::serial));

namespace {
class processor_datfile : public registry_sandbox {};
} // namespace

TEST_F(processor_datfile, whole_installation_into_a_data_file)
{
    const std::vector<std::string> names = subprogram_names();
    test::temp_dir dir("zcfg7-processor-dat");
    auto root = test::make_full_config();
    const comm::datfile_location location {4711, dir.path()};
    {
        comm::datfile file(root.get(), location, root->cpu.ver.pack());
        root->cpu.write(file);
    }
    {
        comm::datfile file(root.get(), location);
        validator clean(root.get());
        root->cpu.verify(clean, file);
        EXPECT_EQ(all_texts(clean), "");
        EXPECT_EQ(file.root, root.get());

        zelta7 read;
        read.cpu.ver = root->cpu.ver;
        file.root = &read;
        read.cpu.read(file);
        expect_read_back(*root, read);
    }
    subprogram_names() = names;
}
