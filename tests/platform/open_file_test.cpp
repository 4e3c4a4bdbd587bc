#include "platform/open_file.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace fs = boost::filesystem;

namespace {

// A stand-in for the desktop's opener on PATH that writes its arguments, one a line, to a
// file once it has them all.
class fake_opener {
public:
    fake_opener()
    {
        const fs::path script = dir_.path() / "xdg-open";
        std::ofstream(script.string()) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \""
                                       << out().string() << ".tmp\"\nmv \"" << out().string() << ".tmp\" \""
                                       << out().string() << "\"\n";
        ::chmod(script.c_str(), 0700);
        const char* path = std::getenv("PATH");
        old_path_ = path ? path : "";
        ::setenv("PATH", (dir_.path().string() + ":" + old_path_).c_str(), 1);
    }
    ~fake_opener() { ::setenv("PATH", old_path_.c_str(), 1); }

    fs::path out() const { return dir_.path() / "arguments"; }

    // The arguments it was started with; empty when it did not run within a few seconds.
    std::string arguments() const
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!fs::exists(out()) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(out().string());
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    test::temp_dir dir_;
    std::string old_path_;
};

} // namespace

// The file goes to xdg-open as one argument, spaces and shell characters untouched.
TEST(open_file, hands_the_path_to_the_desktop_opener_as_one_argument)
{
    const fake_opener opener;
    const std::string file = "/tmp/a report; $(touch x) 'q'.xlsx";
    EXPECT_TRUE(platform::open_file(file));
    EXPECT_EQ(file + "\n", opener.arguments());
}

// A relative name beginning with "-" must not reach the opener as an option.
TEST(open_file, a_relative_path_is_never_an_option)
{
    std::vector<std::string> seen;
    const platform::file_opener previous = platform::install_file_opener([&](const std::string& p) {
        seen.push_back(p);
        return true;
    });
    EXPECT_TRUE(platform::open_file("--help.xlsx"));
    EXPECT_TRUE(platform::open_file("report.xlsx"));
    EXPECT_TRUE(platform::open_file("/abs/report.xlsx"));
    EXPECT_FALSE(platform::open_file(""));
    platform::install_file_opener(previous);
    EXPECT_EQ((std::vector<std::string>{"./--help.xlsx", "./report.xlsx", "/abs/report.xlsx"}), seen);
}

TEST(open_file, without_a_desktop_opener_it_answers_false)
{
    test::temp_dir empty;
    const char* path = std::getenv("PATH");
    const std::string old_path = path ? path : "";
    ::setenv("PATH", empty.path().c_str(), 1);
    // An empty opener puts the desktop's back.
    platform::install_file_opener(platform::file_opener());
    const bool opened = platform::open_file("/tmp/report.xlsx");
    ::setenv("PATH", old_path.c_str(), 1);
    EXPECT_FALSE(opened);
}
