#include "support/build_paths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace {

// Runs the simulator with arguments; returns its exit code and standard output.
int run(const std::string& args, std::string& out)
{
    // Quoted, so that a build folder with spaces in its path still starts the simulator.
    FILE* p = ::popen(("'" + test::zsim_path() + "' " + args + " 2>/dev/null").c_str(), "r");
    if (p == nullptr)
        return -1;
    char buf[512];
    out.clear();
    while (std::fgets(buf, sizeof buf, p))
        out += buf;
    const int status = ::pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST(zsim, help_names_the_options_and_faults)
{
    std::string out;
    EXPECT_EQ(0, run("--help", out));
    for (const char* word : {"--host", "--port", "--serial", "--control-port", "--device", "--fault",
                             "refuse", "other-address", "flood", "peek ADDR LEN"})
        EXPECT_NE(std::string::npos, out.find(word)) << word;
}

TEST(zsim, bad_options_are_refused)
{
    std::string out;
    EXPECT_EQ(2, run("--fault nonsense --no-tcp", out));
    EXPECT_EQ(2, run("--device 1:2:3:4:5 --no-tcp", out));
    EXPECT_EQ(2, run("--fault refuse:0 --no-tcp", out));
    EXPECT_EQ(1, run("--no-tcp --serial /nonexistent/pty", out));
}
