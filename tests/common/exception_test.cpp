#include "common/exception.h"
#include "platform/private_temp.h"
#include "support/exceptions_log.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace fs = boost::filesystem;

namespace {

using test::read_log;

struct derived_error : exception {
    using exception::exception;
};

void inner() { THROW_LOGGED(derived_error("deep failure")); }

void middle()
{
    try {
        inner();
    } catch (const derived_error& e) {
        THROW_LOGGED(e);
    }
}

void outer()
{
    try {
        middle();
    } catch (const derived_error& e) {
        THROW_LOGGED(e);
    }
}

template <class T>
struct holder {
    void fail() { THROW_LOGGED(std::out_of_range("template failure")); }
};

using test::count;

} // namespace

TEST(Exception, MessageFromStringAndFormat)
{
    EXPECT_STREQ(exception("plain").what(), "plain");
    EXPECT_STREQ(exception(boost::format("%s: load error. %s") % "DI1" % "bad").what(), "DI1: load error. bad");
}

TEST(Exception, LoggedThrowKeepsDynamicTypeAndWritesRecord)
{
    const std::size_t before = count(read_log(), "unique-message-7781");
    try {
        THROW_LOGGED(derived_error("unique-message-7781"));
        FAIL();
    } catch (const derived_error& e) {
        EXPECT_STREQ(e.what(), "unique-message-7781");
    }
    const std::string log = read_log();
    EXPECT_EQ(count(log, "unique-message-7781"), before + 1);
    // time ": " message " -- " file " > " function " > line " n CR LF
    const std::size_t at = log.rfind(": unique-message-7781 -- ");
    ASSERT_NE(at, std::string::npos);
    ASSERT_GE(at, 20u);
    const std::string stamp = log.substr(at - 20, 20);
    EXPECT_EQ(stamp[4], '-');
    EXPECT_EQ(stamp[8], '-');
    EXPECT_EQ(stamp[11], ' ');
    EXPECT_EQ(stamp[14], ':');
    const std::size_t eol = log.find("\r\n", at);
    ASSERT_NE(eol, std::string::npos);
    const std::string tail = log.substr(at, eol - at);
    EXPECT_NE(tail.find("exception_test.cpp > "), std::string::npos) << tail;
    EXPECT_NE(tail.find(" > line "), std::string::npos);
}

TEST(Exception, RethrowThroughTwoLevelsLeavesThreeRecords)
{
    const std::size_t before = count(read_log(), "deep failure --");
    EXPECT_THROW(outer(), derived_error);
    const std::string log = read_log();
    EXPECT_EQ(count(log, "deep failure --"), before + 3);
    EXPECT_NE(log.find("::inner > line"), std::string::npos);
    EXPECT_NE(log.find("::middle > line"), std::string::npos);
    EXPECT_NE(log.find("::outer > line"), std::string::npos);
}

TEST(Exception, MultiLineMessageIsWrittenAsIsWithWindowsLineEnds)
{
    EXPECT_THROW(THROW_LOGGED(exception("first line\nsecond line-4412")), exception);
    EXPECT_NE(read_log().find("first line\r\nsecond line-4412 -- "), std::string::npos);
}

TEST(Exception, TemplateLocationNamesTheInstantiation)
{
    holder<int> h;
    EXPECT_THROW(h.fail(), std::out_of_range);
    EXPECT_NE(read_log().find("holder<T>::fail [with T = int] > line"), std::string::npos);
}

TEST(Exception, FunctionNameExtraction)
{
    using exception_detail::function_name;
    EXPECT_EQ(function_name("virtual unit* leaf_unit::child(int)"), "leaf_unit::child");
    EXPECT_EQ(function_name("void unit::save(s11n::storage&) const"), "unit::save");
    EXPECT_EQ(function_name("int main()"), "main");
    EXPECT_EQ(function_name("void item_list<T>::insert(int, const T&) [with T = link]"),
              "item_list<T>::insert [with T = link]");
    EXPECT_EQ(function_name("bool foo::operator()(int)"), "foo::operator()");
}

TEST(Exception, LogFolderIsPrivate)
{
    const fs::path dir = platform::private_temp_dir();
    ASSERT_FALSE(dir.empty());
    struct stat st {};
    ASSERT_EQ(::lstat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_THROW(THROW_LOGGED(exception("mode probe")), exception);
    ASSERT_EQ(::lstat((dir / "zcfg7_exceptions.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0077, 0u);
}

TEST(Exception, UnusableLogCostsOnlyTheRecord)
{
    // A log path that is a symbolic link is refused; the error is still thrown.
    const char* saved = std::getenv("TMPDIR");
    const fs::path sandbox = fs::temp_directory_path() / fs::unique_path("zcfg7-log-%%%%%%");
    fs::create_directories(sandbox);
    ::setenv("TMPDIR", sandbox.c_str(), 1);
    const fs::path priv = platform::private_temp_dir();
    ASSERT_FALSE(priv.empty());
    fs::create_symlink("/dev/null", priv / "zcfg7_exceptions.txt");
    EXPECT_EQ(platform::open_private_append("zcfg7_exceptions.txt"), -1);
    if (saved)
        ::setenv("TMPDIR", saved, 1);
    else
        ::unsetenv("TMPDIR");
    fs::remove_all(sandbox);
}
