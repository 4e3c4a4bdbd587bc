// The debugger on the emulator end to end: the tool writes the data files, starts zsim as the
// emulator from an argument list, checks its identity and debugs the program in it.
#include "comm/datfile.h"
#include "comm/debugger/debug_operations.h"
#include "comm/debugger/debug_session.h"
#include "comm/debugger/emulator_start.h"
#include "platform/launch.h"
#include "platform/private_temp.h"
#include "platform/run_marker.h"
#include "support/build_paths.h"
#include "support/eventually.h"
#include "support/temp_dir.h"
#include "zelta7/image/program_header.h"
#include "zelta7/image/program_impl.h"
#include "zelta7/zelta7.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <thread>

namespace fs = boost::filesystem;

namespace {

// The processor's data file as the tests need it until the processor writes its whole image:
// the program and its header.
void write_program(zelta7& root, protocol& p)
{
    root.prog.header = std::make_shared<program_header>(root.cpu.type_code());
    root.prog.write(p);
    root.prog.header->write(p);
    root.prog.header.reset();
}

bool emulator_marker() { return platform::run_marker::exists(platform::emulator_marker_name); }

class emulator_start : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Settings of this test alone.
        ::setenv("XDG_CONFIG_HOME", (config_.path()).c_str(), 1);
        while (!root_.prog.empty())
            root_.prog.remove(0);
        root_.prog.push_back(subprogram());
        subprogram& s = root_.prog.at(0);
        s.set_caption("S");
        for (const char* name : {"A", "B", "C"})
            s.add_block(OP_ADD).name = name;
        settings_.emulfolder = test::zsim_path();
        options_.write_processor = write_program;
        options_.identity_pause = std::chrono::milliseconds(1000);
    }
    void TearDown() override
    {
        session_.release_link();
        end_emulator(pid_);
        packed_blocks().clear();
    }

    // The position of block name of subprogram 0 in the image.
    std::uint16_t block_of(const std::string& name)
    {
        return static_cast<std::uint16_t>(comm::block_number(0, name));
    }
    std::string emul_file(const std::string& text)
    {
        const std::string path = (dir_.path() / "emul.ini").string();
        std::ofstream(path) << text;
        return path;
    }
    emulator_refusal start() { return start_emulator(session_, settings_, pid_, options_); }
    void expect_refused(const emulator_refusal& r, const std::string& title, const std::string& text,
                        bool marker_gone = true)
    {
        EXPECT_EQ(title, r.title);
        EXPECT_EQ(text, r.text);
        EXPECT_EQ(0u, root_.debug.run_state);
        EXPECT_EQ(0u, root_.debug.target);
        EXPECT_EQ(-1, pid_);
        if (marker_gone) {
            EXPECT_TRUE(test::eventually([] { return !emulator_marker(); })) << "the emulator is gone";
        }
    }

    test::temp_dir config_ {"zcfg7-config"};
    test::temp_dir dir_;
    zelta7 root_;
    debug_session session_ {root_};
    emulator_settings settings_;
    emulator_start_options options_;
    pid_t pid_ = -1;
};

} // namespace

TEST(emulator_command_line, arguments_in_order)
{
    using v = std::vector<std::string>;
    EXPECT_EQ((v {"--auto", "--cpu", "/p/EEPR0001.DAT", "--stop", "1"}), emulator_arguments("/p/EEPR0001.DAT", "", ""));
    EXPECT_EQ((v {"--auto", "--cpu", "/p/EEPR0001.DAT", "--emul", "my settings.ini", "--stop", "1"}),
              emulator_arguments("/p/EEPR0001.DAT", "", "my settings.ini"));
    EXPECT_EQ((v {"--auto", "--cpu", "/p/EEPR0001.DAT", "--panel", "/p/EEPR0002.DAT", "--emul", "s", "--stop", "1"}),
              emulator_arguments("/p/EEPR0001.DAT", "/p/EEPR0002.DAT", "s"));
}

TEST(emulator_settings_store, kept_per_user)
{
    test::temp_dir config("zcfg7-config");
    ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    const emulator_settings fresh = emulator_settings::load();
    EXPECT_EQ("", fresh.emulfolder);
    EXPECT_EQ("", fresh.settfolder);
    EXPECT_EQ(0, fresh.pan);
    EXPECT_FALSE(fresh.init_stop);
    emulator_settings s;
    s.emulfolder = "/opt/emul/zsim";
    s.settfolder = "emul.ini";
    s.pan = 3;
    s.init_stop = true;
    s.save();
    const emulator_settings back = emulator_settings::load();
    EXPECT_EQ(s.emulfolder, back.emulfolder);
    EXPECT_EQ(s.settfolder, back.settfolder);
    EXPECT_EQ(3, back.pan);
    EXPECT_TRUE(back.init_stop);
    std::ifstream file((config.path() / "zcfg7.conf").string());
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(std::string::npos, text.find("[EmulSettings]")) << text;
}

// A start with a break point stops there; then the watches, a step, a pause and the end.
TEST_F(emulator_start, stops_at_a_break_point_then_steps_pauses_and_ends)
{
    // The image is known after the first write: the break point names B by its hash.
    comm::datfile probe(&root_, comm::datfile_location {9, dir_.path()}, root_.cpu.ver.pack());
    write_program(root_, probe);
    const packed_block& b = packed_blocks().at(block_of("B"));
    root_.debug.break_points.push_back(break_point(0, 0, b.hash, "B = ...", "B"));
    watch w;
    w.type_s = 3000;
    w.str_f = "C";
    root_.debug.watches.clear();
    root_.debug.watches.push_back(w);

    const emulator_refusal refused = start();
    ASSERT_FALSE(refused) << refused.text;
    EXPECT_GT(pid_, 0);
    EXPECT_TRUE(emulator_marker());
    EXPECT_EQ(debug_data::target_emulator, root_.debug.target);
    EXPECT_EQ(debug_data::running, root_.debug.run_state);
    // The data file went to the private folder under the creator's name.
    EXPECT_TRUE(fs::exists(platform::private_temp_dir() / "EEPR0001.DAT"));

    debug_session::tick_result r = session_.tick();
    EXPECT_TRUE(r.stopped);
    EXPECT_FALSE(r.ended);
    EXPECT_FALSE(session_.ticking());
    EXPECT_EQ(debug_data::stopped, root_.debug.run_state);
    EXPECT_EQ(break_point(0, 0, b.hash, "", "B"), root_.debug.stop_point);
    EXPECT_EQ(b.hash, root_.debug.stop_point.hash);
    EXPECT_TRUE(r.watches_read);
    EXPECT_TRUE(root_.debug.watches[0].is_readed);

    // A step goes one block on: the poll stops at C.
    session_.step();
    EXPECT_EQ(debug_data::running, root_.debug.run_state);
    r = session_.tick();
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ("C", root_.debug.stop_point.bname);

    // Running again: round the program back to B.
    session_.start(true);
    r = session_.tick();
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ("B", root_.debug.stop_point.bname);

    // The watches are read on every tick of the emulator.
    session_.start(true);
    session_.link().debug_clear_points();
    for (int i = 0; i < 3; ++i) {
        root_.debug.watches[0].is_readed = false;
        r = session_.tick();
        EXPECT_FALSE(r.stopped);
        EXPECT_TRUE(r.watches_read);
        EXPECT_TRUE(root_.debug.watches[0].is_readed);
    }

    session_.pause();
    EXPECT_EQ(debug_data::not_running, root_.debug.run_state);

    session_.end();
    EXPECT_EQ(0u, root_.debug.run_state);
    EXPECT_EQ(0u, root_.debug.target);
    end_emulator(pid_);
    EXPECT_FALSE(platform::process_running(pid_));
    EXPECT_FALSE(emulator_marker());
    pid_ = -1;
}

// "Stop" starts the program stopped, as does a break point outside every subprogram with
// hash 0.
TEST_F(emulator_start, stop_setting_keeps_the_program_standing)
{
    settings_.init_stop = true;
    ASSERT_FALSE(start());
    EXPECT_EQ(debug_data::running, root_.debug.run_state);
    const auto where = session_.link().read_stop_state();
    EXPECT_EQ(0, where.first);
    EXPECT_EQ(0, where.second);
    session_.end();
    end_emulator(pid_);
    pid_ = -1;

    root_.debug.break_points.push_back(break_point(0, break_point::none, 0, "", ""));
    settings_.init_stop = false;
    ASSERT_FALSE(start());
    EXPECT_EQ(0, session_.link().read_stop_state().second);
}

TEST_F(emulator_start, refusals_leave_nothing_running)
{
    // An emulator that runs already.
    {
        platform::run_marker other(platform::emulator_marker_name);
        ASSERT_TRUE(other.held());
        root_.debug.run_state = debug_data::running;
        expect_refused(start(), "Emulator", "Emulator is already running. Close to start debug", false);
    }
    // No such file, a folder, a file that may not run.
    const std::string missing = (dir_.path() / "missing").string();
    const std::string plain = (dir_.path() / "plain").string();
    std::ofstream(plain) << "#!/bin/sh\n";
    for (const std::string& path : {missing, dir_.path().string(), plain, std::string()}) {
        settings_.emulfolder = path;
        expect_refused(start(), "Starting emulator", "File of emulator doesn't exist");
    }
    // A program that cannot be started.
    const std::string broken = (dir_.path() / "broken").string();
    std::ofstream(broken) << "#!/no/such/interpreter\n";
    ::chmod(broken.c_str(), 0700);
    settings_.emulfolder = broken;
    expect_refused(start(), "Starting emulator", "Error while starting emulator");
    settings_.emulfolder = test::zsim_path();

    // No blocks.
    options_.write_processor = [](zelta7&, protocol&) { packed_blocks().clear(); };
    expect_refused(start(), "Write points", "Block list is empty");
    options_.write_processor = write_program;

    // Emulators too old for debugging, or made for another processor version.
    settings_.settfolder = emul_file("id-letter=H\n");
    expect_refused(start(), "Starting emulator", "Current emulator version doesn't support debugging");
    settings_.settfolder = emul_file("id-letter=T\n");
    expect_refused(start(), "Starting emulator",
                   "Processor version and emulator doesn't match. Try emulator for your processor version");
}

// The identity tries wait for an emulator that listens late.
TEST_F(emulator_start, late_listener)
{
    settings_.settfolder = emul_file("listen-delay=2500\n");
    const auto begin = std::chrono::steady_clock::now();
    ASSERT_FALSE(start());
    EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(2500));
    EXPECT_EQ(debug_data::target_emulator, root_.debug.target);
}

// An emulator that went away: three silent ticks end debugging, and so does its vanished
// run marker.
TEST_F(emulator_start, silent_ticks_and_a_vanished_marker_end_debugging)
{
    ASSERT_FALSE(start());
    EXPECT_FALSE(session_.check_emulator().ended);
    ::kill(pid_, SIGKILL);
    ASSERT_TRUE(test::eventually([this] { return !platform::process_running(pid_); }));
    debug_session::tick_result r = session_.tick();
    EXPECT_FALSE(r.ended);
    r = session_.tick();
    EXPECT_FALSE(r.ended);
    EXPECT_EQ(2, session_.fault_counter());
    r = session_.tick();
    EXPECT_TRUE(r.ended);
    EXPECT_EQ("Timeout. Device disconnected. Debug stopped.", r.message);
    EXPECT_EQ(0u, root_.debug.target);

    // Again, ended by the marker check this time: an emulator that no longer runs holds no
    // marker, whichever of its threads ended last.
    pid_ = -1;
    const emulator_refusal again = start();
    ASSERT_FALSE(again) << again.title << ": " << again.text;
    ::kill(pid_, SIGKILL);
    ASSERT_TRUE(test::eventually([this] { return !platform::process_running(pid_); }));
    r = session_.check_emulator();
    EXPECT_TRUE(r.ended);
    EXPECT_EQ(0u, root_.debug.target);
    EXPECT_EQ(0u, root_.debug.run_state);
    EXPECT_EQ(break_point(), root_.debug.stop_point);
}
