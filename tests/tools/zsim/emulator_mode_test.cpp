// zsim as the emulator: the data files it serves, its run marker, and its debug program
// model (run, pause, step with wrapping, break points whose conditions it evaluates).
#include "comm/datfile.h"
#include "comm/zelbus.h"
#include "platform/run_marker.h"
#include "support/temp_dir.h"
#include "support/zsim_support.h"
#include "zelta7/devices/version.h"
#include "zelta7/image/program_header.h"
#include "zelta7/image/program_impl.h"
#include "zelta7/zelta7.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <memory>
#include <string>
#include <sys/wait.h>

namespace {

// A configuration with one subprogram of three named blocks, its program image written into
// a processor data file (location 1) in dir; returns the file the creator made.
std::string make_cpu_file(zelta7& root, const boost::filesystem::path& dir)
{
    // Empties the program list first, so the root holds only the subprogram "S" added next.
    while (!root.prog.empty())
        root.prog.remove(0);
    root.prog.push_back(subprogram());
    subprogram& s = root.prog.at(root.prog.size() - 1);
    s.set_caption("S");
    for (const char* name : {"A", "B", "C"})
        s.add_block(OP_ADD).name = name;
    // The program is written first, then its header. The header is made only for this write and
    // reset afterwards, so the root holds no header once the file exists.
    comm::datfile file(&root, comm::datfile_location {1, dir}, root.cpu.ver.pack());
    root.prog.header = std::make_shared<program_header>(root.cpu.type_code());
    root.prog.write(file);
    root.prog.header->write(file);
    root.prog.header.reset();
    return file.file_path().string();
}

class emulator_mode : public ::testing::Test {
protected:
    // The cpu file and the block count are taken before zsim starts, because zsim is given the
    // file on its command line.
    void start(std::vector<std::string> extra = {})
    {
        cpu_file_ = make_cpu_file(root_, dir_.path());
        blocks_ = packed_blocks().size();
        std::vector<std::string> args = {"--auto", "--cpu", cpu_file_};
        args.insert(args.end(), extra.begin(), extra.end());
        sim_ = std::make_unique<test::zsim_process>(args);
        // Address 0 is the processor the cpu file is served as; the TCP wire needs no pty.
        z_ = test::connect_zelbus(test::wire::tcp, *sim_, nullptr, 0);
    }
    // packed_blocks() is cleared so a later test's block count starts from an empty list.
    void TearDown() override { packed_blocks().clear(); }

    // The second element is 0 while the program is stopped and 1 while it runs, as the tests below
    // expect after --stop and after debug_run.
    std::pair<std::uint16_t, std::uint8_t> where() { return z_->read_stop_state(); }

    test::temp_dir dir_;
    zelta7 root_;
    std::string cpu_file_;
    std::size_t blocks_ = 0;
    std::unique_ptr<test::zsim_process> sim_;
    std::unique_ptr<comm::zelbus> z_;
};

using position = std::pair<std::uint16_t, std::uint8_t>;

} // namespace

TEST_F(emulator_mode, serves_the_cpu_file_at_address_zero_and_holds_the_marker)
{
    // The marker must be absent before start, so finding it afterwards shows that this zsim made
    // it.
    EXPECT_FALSE(platform::run_marker::exists(platform::emulator_marker_name));
    start({"--stop", "1"});
    EXPECT_TRUE(platform::run_marker::exists(platform::emulator_marker_name));
    version v(module_modif(0));
    v.read(*z_);
    EXPECT_EQ(root_.cpu.ver.pack(), v.pack());
    // The program area of the file is what the emulator runs.
    std::vector<std::uint8_t> header(32);
    read_memory_vector(*z_, program_header::header_address(root_.cpu.type_code()), header);
    EXPECT_NE(0, header[4] | header[5]);
    // Started stopped at position 0.
    EXPECT_EQ(position(0, 0), where());

    // A clean end on SIGTERM takes the marker along.
    const int status = sim_->end(SIGTERM);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_FALSE(platform::run_marker::exists(platform::emulator_marker_name));
}

TEST_F(emulator_mode, a_killed_emulator_leaves_no_marker)
{
    start();
    EXPECT_TRUE(platform::run_marker::exists(platform::emulator_marker_name));
    // SIGKILL gives zsim no chance to run its own cleanup, yet the test still expects the marker
    // to be gone.
    sim_->end(SIGKILL);
    EXPECT_FALSE(platform::run_marker::exists(platform::emulator_marker_name));
}

TEST_F(emulator_mode, emul_file_overrides_the_identity_and_a_second_emulator_is_refused)
{
    const std::string options = (dir_.path() / "emul.ini").string();
    // Only id-letter is set, so modpo changes to 'H' while modif still comes from the cpu file.
    std::ofstream(options) << "# the emulator's own settings\nid-letter=H\n";
    start({"--emul", options});
    version v(module_modif(0));
    v.read(*z_);
    EXPECT_EQ('H', v.modpo);
    EXPECT_EQ(root_.cpu.ver.modif.value(), v.modif.value());
    // Running without --stop.
    EXPECT_EQ(1, where().second);
    // The second process sees "zsim ready" on none of its 40 hosts, so its constructor throws.
    EXPECT_THROW(test::zsim_process({"--auto", "--cpu", cpu_file_}), std::runtime_error);
}

TEST_F(emulator_mode, step_wraps_at_the_block_count)
{
    start({"--stop", "1"});
    // The loop below needs more blocks than the three named ones.
    ASSERT_GT(blocks_, 3u);
    // With N blocks, steps 1 to N-1 visit positions 1 to N-1, and the Nth step wraps to 0.
    for (std::size_t i = 1; i < blocks_; ++i) {
        z_->debug_step();
        EXPECT_EQ(position(static_cast<std::uint16_t>(i), 0), where());
    }
    z_->debug_step();
    EXPECT_EQ(position(0, 0), where());
    z_->debug_run();
    EXPECT_EQ(1, where().second);
    z_->debug_pause();
    // Pausing after a run leaves the program stopped at position 0.
    EXPECT_EQ(position(0, 0), where());
}

TEST_F(emulator_mode, running_stops_at_the_next_point_whose_conditions_hold)
{
    start({"--stop", "1"});
    // Point 2 needs AI1.1 above 2.5; point 4 has no conditions; point 5 ANDs a true and a
    // false condition.
    std::vector<std::uint8_t> chan_above = {4, 2, 0, 0, 0, 0, 40, 0, 0x00, 0x00, 0x20, 0x40};
    z_->write_debug_point(2, 1, 0, chan_above.data());
    z_->write_debug_point(4, 0, 0, nullptr);
    std::vector<std::uint8_t> both = chan_above;
    const std::vector<std::uint8_t> never = {0, 3, 0, 0, 9, 0, 0, 0, 0x7B, 0, 0, 0}; // block 9 status == 123
    both.insert(both.end(), never.begin(), never.end());
    z_->write_debug_point(5, 2, 1, both.data());

    // Only point 4 holds at first, so the first run stops there and the second goes round the
    // program back to it.
    z_->debug_run();
    EXPECT_EQ(position(4, 0), where());
    z_->debug_run();
    EXPECT_EQ(position(4, 0), where()) << "round the program back to the only point that holds";
    // After this command point 2 holds, so the run from 4 wraps round to 2. After the block
    // command, point 5 also holds, so the runs go 2, 4, 5.
    sim_->control("channel 40 0 3 0");
    z_->debug_run();
    EXPECT_EQ(position(2, 0), where()) << "wrapping round to point 2, which holds now";
    sim_->control("block 9 0 123");
    z_->debug_run();
    EXPECT_EQ(position(4, 0), where());
    z_->debug_run();
    EXPECT_EQ(position(5, 0), where());
    // With no points left the run does not stop, so the position stays 5 with the running flag
    // set.
    z_->debug_clear_points();
    z_->debug_run();
    EXPECT_EQ(position(5, 1), where());
}

TEST_F(emulator_mode, the_panel_file_answers_at_address_41)
{
    // Location 2 names the panel data file. Its path is passed with --panel, and read_id at
    // address 41 must return the first panel's packed version.
    comm::datfile panel_file(&root_, comm::datfile_location {2, dir_.path()}, root_.panels.at(0).ver.pack());
    const std::string panel_path = panel_file.file_path().string();
    start({"--panel", panel_path});
    auto panel_link = test::connect_zelbus(test::wire::tcp, *sim_, nullptr, 41);
    EXPECT_EQ(root_.panels.at(0).ver.pack(), panel_link->read_id());
}
