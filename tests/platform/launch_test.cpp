#include "platform/launch.h"
#include "platform/private_temp.h"
#include "platform/run_marker.h"
#include "support/eventually.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = boost::filesystem;

namespace {

std::string content_of(const fs::path& p)
{
    std::ifstream in(p.string());
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void write_script(const fs::path& p, const std::string& text, unsigned mode)
{
    std::ofstream(p.string()) << text;
    ::chmod(p.c_str(), mode);
}

} // namespace

// Arguments reach the program one by one, exactly as given: no shell splits, expands or
// runs anything in them.
TEST(launch, arguments_go_untouched_and_no_shell_runs)
{
    test::temp_dir dir;
    const fs::path out = dir.path() / "out";
    const fs::path marker = dir.path() / "injected";
    const std::string script = "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + out.string() + ".tmp\"\nmv \""
        + out.string() + ".tmp\" \"" + out.string() + "\"\n";
    write_script(dir.path() / "echo-args", script, 0700);
    const std::vector<std::string> args = {"two words", "$(touch " + marker.string() + ")", "; touch " + marker.string(), "*", ""};
    const pid_t pid = platform::launch_detached((dir.path() / "echo-args").string(), args);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(test::eventually([&] { return fs::exists(out); }));
    EXPECT_EQ("two words\n$(touch " + marker.string() + ")\n; touch " + marker.string() + "\n*\n\n", content_of(out));
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_TRUE(test::eventually([&] { return !platform::process_running(pid); }));
}

// The returned id is the program's own: a signal to it ends the program, and the program
// is no child of ours, so it never stays behind as our zombie.
TEST(launch, returns_the_programs_id_and_outlives_nothing_of_ours)
{
    const pid_t pid = platform::launch_detached("sleep", {"30"});
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(platform::process_running(pid));
    std::ifstream cmd("/proc/" + std::to_string(pid) + "/cmdline");
    std::string first;
    std::getline(cmd, first, '\0');
    EXPECT_EQ("sleep", first);
    // A session of its own: the tool's terminal signals do not reach it.
    EXPECT_EQ(::getsid(pid), ::getpgid(pid));
    EXPECT_NE(::getsid(0), ::getsid(pid));
    EXPECT_TRUE(platform::signal_process(pid, SIGTERM));
    EXPECT_TRUE(test::eventually([&] { return !platform::process_running(pid); }));
}

TEST(launch, refuses_what_cannot_run)
{
    test::temp_dir dir;
    EXPECT_EQ(-1, platform::launch_detached((dir.path() / "missing").string(), {}));
    EXPECT_EQ(ENOENT, errno);
    write_script(dir.path() / "plain", "#!/bin/sh\n", 0600);
    EXPECT_EQ(-1, platform::launch_detached((dir.path() / "plain").string(), {}));
    EXPECT_EQ(EACCES, errno);
    EXPECT_EQ(-1, platform::launch_detached("", {}));
    EXPECT_EQ(-1, platform::launch_detached("zcfg7-no-such-program-anywhere", {}));
}

TEST(launch, executable_file_check)
{
    test::temp_dir dir;
    write_script(dir.path() / "tool", "#!/bin/sh\n", 0700);
    write_script(dir.path() / "data", "x", 0600);
    fs::create_directory(dir.path() / "folder");
    ::chmod((dir.path() / "folder").c_str(), 0700);
    fs::create_symlink(dir.path() / "tool", dir.path() / "link");
    EXPECT_TRUE(platform::is_executable_file((dir.path() / "tool").string()));
    EXPECT_TRUE(platform::is_executable_file((dir.path() / "link").string()));
    EXPECT_FALSE(platform::is_executable_file((dir.path() / "data").string()));
    EXPECT_FALSE(platform::is_executable_file((dir.path() / "folder").string()));
    EXPECT_FALSE(platform::is_executable_file((dir.path() / "missing").string()));
    EXPECT_FALSE(platform::is_executable_file(""));
}

TEST(run_marker, held_while_its_holder_lives)
{
    const std::string name = "zcfg7TestMarker";
    EXPECT_FALSE(platform::run_marker::exists(name));
    {
        platform::run_marker marker(name);
        ASSERT_TRUE(marker.held());
        EXPECT_TRUE(platform::run_marker::exists(name));
        platform::run_marker second(name);
        EXPECT_FALSE(second.held());
        EXPECT_TRUE(fs::exists(platform::private_temp_dir() / name));
    }
    // The file stays; the marker does not.
    EXPECT_FALSE(platform::run_marker::exists(name));
    // Names stay inside the private folder.
    EXPECT_FALSE(platform::run_marker("../escape").held());
    EXPECT_FALSE(platform::run_marker("").held());
}

// A killed holder leaves no marker behind.
TEST(run_marker, goes_with_a_killed_process)
{
    const std::string name = "zcfg7TestMarkerKilled";
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        platform::run_marker marker(name);
        for (;;)
            ::pause();
    }
    EXPECT_TRUE(test::eventually([&] { return platform::run_marker::exists(name); }));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_FALSE(platform::run_marker::exists(name));
}

namespace {

void* wait_for_close(void* arg)
{
    char c;
    while (::read(*static_cast<int*>(arg), &c, 1) > 0) {
    }
    return nullptr;
}

char process_state(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(in, text);
    const auto paren = text.rfind(')');
    return paren == std::string::npos || paren + 2 >= text.size() ? '?' : text[paren + 2];
}

} // namespace

// A process lives until its last thread ends: a main thread that ended first shows as a
// zombie while the others still hold the process's files and the locks on them.
TEST(launch, a_process_whose_main_thread_ended_runs_until_its_last_thread_does)
{
    int pipe_fds[2];
    ASSERT_EQ(0, ::pipe(pipe_fds));
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(pipe_fds[1]);
        pthread_t t;
        if (::pthread_create(&t, nullptr, wait_for_close, &pipe_fds[0]) != 0)
            ::_exit(1);
        // The main thread alone ends, without unwinding into the test's frames.
        ::syscall(SYS_exit, 0);
    }
    ::close(pipe_fds[0]);
    EXPECT_TRUE(test::eventually([&] { return process_state(pid) == 'Z'; }));
    EXPECT_TRUE(platform::process_running(pid));
    ::close(pipe_fds[1]);
    EXPECT_TRUE(test::eventually([&] { return !platform::process_running(pid); }));
    int status = 0;
    EXPECT_EQ(pid, ::waitpid(pid, &status, 0));
}
