#include "platform/replace_file.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>

namespace fs = boost::filesystem;

namespace {

std::string content_of(const fs::path& p)
{
    std::ifstream in(p.string(), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

unsigned mode_of(const fs::path& p)
{
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
}

} // namespace

TEST(replace_file, replaces_the_whole_file_and_leaves_nothing_beside_it)
{
    const test::temp_dir temp("zcfg7-replace");
    const fs::path& dir = temp.path();
    const fs::path target = dir / "a.txt";
    std::ofstream(target.string(), std::ios::binary) << "old and longer";
    ::chmod(target.c_str(), 0640);

    EXPECT_EQ(platform::replace_file(target, "new", 3), 0);
    EXPECT_EQ(content_of(target), "new");
    EXPECT_EQ(mode_of(target), 0640u); // the target's permissions carry over

    EXPECT_EQ(platform::replace_file(target, "exact", 5, 0600), 0);
    EXPECT_EQ(content_of(target), "exact");
    EXPECT_EQ(mode_of(target), 0600u);

    std::size_t entries = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        EXPECT_EQ(e.path().filename(), "a.txt");
        ++entries;
    }
    EXPECT_EQ(entries, 1u);

    // A target the new file cannot be renamed over: the error, and the old state stays.
    fs::create_directories(dir / "sub" / "x");
    EXPECT_NE(platform::replace_file(dir / "sub", "y", 1), 0);
    EXPECT_TRUE(fs::is_directory(dir / "sub" / "x"));
    EXPECT_EQ(platform::replace_file(dir / "missing" / "a.txt", "y", 1), ENOENT);
    entries = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 2u);
}
