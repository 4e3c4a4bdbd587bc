#include "platform/replace_file.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

namespace {

std::set<std::string> names_in(const fs::path& dir)
{
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.insert(e.path().filename().string());
    return names;
}

void put(const fs::path& p, const std::string& content)
{
    std::ofstream(p.string(), std::ios::binary) << content;
}

// The killed child's side: tell the parent the save is midway, then wait to be killed.
int midway_pipe = -1;
void report_midway_and_wait()
{
    const char c = 'm';
    if (::write(midway_pipe, &c, 1) != 1)
        ::_exit(3);
    for (;;)
        ::pause();
}

struct switches_reset {
    ~switches_reset()
    {
        platform::replace_file_testing::named_only = false;
        platform::replace_file_testing::after_part = nullptr;
    }
};

} // namespace

// Written unnamed (where the file system allows it) and written under its temporary name.
class replace_file_killed : public ::testing::TestWithParam<bool> {};
INSTANTIATE_TEST_SUITE_P(new_file, replace_file_killed, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "named" : "unnamed"; });

TEST_P(replace_file_killed, a_killed_save_keeps_the_old_file_and_the_next_save_leaves_nothing)
{
    const switches_reset reset;
    const test::temp_dir temp("zcfg7-replace");
    const fs::path target = temp.path() / "project.xml";
    const std::string old_content(100000, 'o');
    const std::string new_content(200000, 'n');
    put(target, old_content);

    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(fds[0]);
        midway_pipe = fds[1];
        platform::replace_file_testing::named_only = GetParam();
        platform::replace_file_testing::after_part = report_midway_and_wait;
        platform::replace_file(target, new_content.data(), new_content.size());
        ::_exit(2); // never midway: the parent sees the pipe close without a byte
    }
    ::close(fds[1]);
    char c = 0;
    const bool midway = ::read(fds[0], &c, 1) == 1;
    ::close(fds[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(midway) << "the save never reached its midway point";
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    EXPECT_EQ(content_of(target), old_content);
    if (GetParam()) {
        // The named form leaves its half-written file until the next save.
        EXPECT_EQ(names_in(temp.path()).size(), 2u);
    } else {
        const int probe = ::open(temp.path().c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (probe >= 0) {
            ::close(probe);
            // Nothing had a name yet.
            EXPECT_EQ(names_in(temp.path()), std::set<std::string> {"project.xml"});
        }
    }

    ASSERT_EQ(platform::replace_file(target, "fresh", 5), 0);
    EXPECT_EQ(content_of(target), "fresh");
    EXPECT_EQ(names_in(temp.path()), std::set<std::string> {"project.xml"});
}

TEST(replace_file, removes_only_its_own_stale_temporaries_of_the_target)
{
    const switches_reset reset;
    const test::temp_dir temp("zcfg7-replace");
    const fs::path& dir = temp.path();
    put(dir / "a.txt", "old");
    put(dir / "kept", "kept");
    const std::set<std::string> foreign = {
        ".a.txt.0123ABCD.tmp",     // upper-case digits: never one of ours
        ".a.txt.0123abc.tmp",      // seven digits
        ".a.txt.0123abcde.tmp",    // nine digits
        ".a.txt.0123abcd.tmp.bak",
        ".a.txt.0123abcd.tmpx",
        ".b.txt.0123abcd.tmp",     // another target's
        ".a.txt.x.0123abcd.tmp",   // the target "a.txt.x"'s
        "a.txt.0123abcd.tmp",
    };
    for (const std::string& name : foreign)
        put(dir / name, "x");
    put(dir / ".a.txt.0123abcd.tmp", "stale");
    put(dir / ".a.txt.00000000.tmp", "");
    fs::create_directory(dir / ".a.txt.1111aaaa.tmp");
    fs::create_symlink(dir / "kept", dir / ".a.txt.2222bbbb.tmp");
    // A save in progress holds its new file locked.
    put(dir / ".a.txt.3333cccc.tmp", "in progress");
    const int busy = ::open((dir / ".a.txt.3333cccc.tmp").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(busy, 0);
    ASSERT_EQ(::flock(busy, LOCK_EX), 0);
    // Another user's file, where this test may make one.
    const bool as_root = ::geteuid() == 0;
    if (as_root) {
        put(dir / ".a.txt.4444dddd.tmp", "someone else's");
        ASSERT_EQ(::chown((dir / ".a.txt.4444dddd.tmp").c_str(), 65534, 65534), 0);
    }

    for (const bool named : {false, true}) {
        platform::replace_file_testing::named_only = named;
        ASSERT_EQ(platform::replace_file(dir / "a.txt", "new", 3), 0);
    }
    ::close(busy);

    std::set<std::string> expected = foreign;
    expected.insert({"a.txt", "kept", ".a.txt.1111aaaa.tmp", ".a.txt.2222bbbb.tmp",
                     ".a.txt.3333cccc.tmp"});
    if (as_root)
        expected.insert(".a.txt.4444dddd.tmp");
    EXPECT_EQ(names_in(dir), expected);
    EXPECT_EQ(content_of(dir / "a.txt"), "new");
    EXPECT_EQ(content_of(dir / "kept"), "kept");
    EXPECT_EQ(content_of(dir / ".a.txt.3333cccc.tmp"), "in progress");

    // Once the save in progress has ended (its process gone, its lock with it), the next
    // save clears its file too.
    ASSERT_EQ(platform::replace_file(dir / "a.txt", "newer", 5), 0);
    EXPECT_EQ(names_in(dir).count(".a.txt.3333cccc.tmp"), 0u);
}
