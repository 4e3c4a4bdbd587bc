/*
 * Tests the project's exception class and THROW_LOGGED, which appends a record to a log in a
 * private temp folder before throwing, keeping the thrown object's dynamic type. A record is a
 * date-time stamp, the message, the source path below the root, the function name taken from the
 * compiler's signature, and the line, ending in CR LF. Other tests cover how the log folder and
 * file are created and refused, a fresh process where opening the log fails, and check_error,
 * which throws without logging.
 */
#include "common/array.h"
#include "common/exception.h"
#include "platform/private_temp.h"
#include "support/exceptions_log.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <boost/exception/get_error_info.hpp>
#include <boost/filesystem.hpp>
#include <boost/system/system_error.hpp>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <sys/stat.h>
#include <vector>

namespace fs = boost::filesystem;

namespace {

using test::read_log;

struct derived_error : exception {
    using exception::exception;
};

// inner logs the original throw, and middle and outer each log again when rethrowing, so one
// failure leaves three records.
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

// The template makes the logged function name carry the "[with T = int]" suffix.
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
    // The log is shared by all tests and runs, so counts are compared against the state before the
    // throw.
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
    // The 20 characters before ": " form a stamp such as "YYYY-Mon-DD HH:MM:SS", with '-' at 4 and
    // 8, a blank at 11 and ':' at 14.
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
    // A newline inside the message is written as CR LF, matching the record ends.
    EXPECT_NE(read_log().find("first line\r\nsecond line-4412 -- "), std::string::npos);
}

TEST(Exception, TemplateLocationNamesTheInstantiation)
{
    holder<int> h;
    EXPECT_THROW(h.fail(), std::out_of_range);
    EXPECT_NE(read_log().find("holder<T>::fail [with T = int] > line"), std::string::npos);
}

// The log names each file by its path below the source root, whatever path the compiler got:
// the builder's folders stay out, and two builds of one source log alike.
TEST(Exception, LocationsNameTheFileBelowTheSourceRoot)
{
    // __LINE__ + 1 names the next line, where the throw is, and the record must end with that
    // line.
    const int line = __LINE__ + 1;
    EXPECT_THROW(THROW_LOGGED(exception("located-5521")), exception);
    array<int, 2> numbers;
    // at() on a header type logs with the header's path below the include root, as checked below.
    EXPECT_THROW((void)numbers.at(3), std::out_of_range);
    const std::string log = read_log();
    const std::string own = "located-5521 -- tests/common/exception_test.cpp > ";
    const std::size_t at = log.rfind(own);
    ASSERT_NE(at, std::string::npos) << log.substr(log.size() > 400 ? log.size() - 400 : 0);
    const std::string record = log.substr(at, log.find("\r\n", at) - at);
    const std::string line_text = " > line " + std::to_string(line);
    EXPECT_EQ(record.substr(record.size() - line_text.size()), line_text) << record;
    // A header of the model, included through the include path.
    EXPECT_NE(log.rfind("array::at -- common/array.h > array<T, N>::at"), std::string::npos);
}

TEST(Exception, FunctionNameExtraction)
{
    using exception_detail::function_name;
    // Return types, parameter lists, virtual, static and const are dropped, while a "[with ...]"
    // suffix is kept.
    EXPECT_EQ(function_name("virtual unit* leaf_unit::child(int)"), "leaf_unit::child");
    EXPECT_EQ(function_name("void unit::save(s11n::storage&) const"), "unit::save");
    EXPECT_EQ(function_name("int main()"), "main");
    EXPECT_EQ(function_name("void item_list<T>::insert(int, const T&) [with T = link]"),
              "item_list<T>::insert [with T = link]");
    EXPECT_EQ(function_name("bool foo::operator()(int)"), "foo::operator()");
    // Operators whose names hold brackets or blanks.
    EXPECT_EQ(function_name("bool operator<(const real&, const real&)"), "operator<");
    EXPECT_EQ(function_name("bool a::b::operator>(const c<int>&) const"), "a::b::operator>");
    EXPECT_EQ(function_name("std::ostream& operator<<(std::ostream&, const basic_real<T, N>&) "
                            "[with T = float; int N = 5]"),
              "operator<< [with T = float; int N = 5]");
    EXPECT_EQ(function_name("foo::operator bool() const"), "foo::operator bool");
    EXPECT_EQ(function_name("static void* foo::operator new(std::size_t)"), "foo::operator new");
    EXPECT_EQ(function_name("int& std::vector<int>::operator[](std::size_t)"),
              "std::vector<int>::operator[]");
    // "operator" inside an ordinary identifier is not taken for an operator.
    EXPECT_EQ(function_name("void my_operator_x(int)"), "my_operator_x");
    EXPECT_EQ(function_name("const std::map<int, int>* holder<T>::get() [with T = int]"),
              "holder<T>::get [with T = int]");
}

TEST(Exception, LogFolderIsPrivate)
{
    const fs::path dir = platform::private_temp_dir();
    ASSERT_FALSE(dir.empty());
    struct stat st {};
    ASSERT_EQ(::lstat(dir.c_str(), &st), 0);
    // The folder allows only its owner, and the log file inside gives no rights to group or
    // others.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_THROW(THROW_LOGGED(exception("mode probe")), exception);
    ASSERT_EQ(::lstat((dir / "zcfg7_exceptions.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0077, 0u);
}

TEST(Exception, UnusableLogCostsOnlyTheRecord)
{
    // A log path that is a symbolic link is refused; the error is still thrown.
    const char* saved = std::getenv("TMPDIR");
    const test::temp_dir sandbox("zcfg7-log");
    ::setenv("TMPDIR", sandbox.path().c_str(), 1);
    const fs::path priv = platform::private_temp_dir();
    ASSERT_FALSE(priv.empty());
    fs::create_symlink("/dev/null", priv / "zcfg7_exceptions.txt");
    // With a symbolic link in place of the log file, opening the log fails with -1.
    EXPECT_EQ(platform::open_private_append("zcfg7_exceptions.txt"), -1);
    if (saved)
        ::setenv("TMPDIR", saved, 1);
    else
        ::unsetenv("TMPDIR");
}

namespace {

std::string file_text(const fs::path& p)
{
    std::ifstream in(p.string(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Runs in a process of its own, where the log has not been opened yet. Exits 0 when every
// expectation holds, else with the number of the first one that failed.
void fresh_log_scenario()
{
    const fs::path dir = platform::private_temp_dir();
    if (dir.empty())
        std::exit(10);
    const fs::path log = dir / "zcfg7_exceptions.txt";
    // The victim lies outside the private folder, and the log name links to it. An unchanged
    // "keep" proves that nothing was written through the link.
    const fs::path victim = dir.parent_path() / "victim.txt";
    std::ofstream(victim.string(), std::ios::binary) << "keep";
    fs::create_symlink(victim, log);

    // The log is a link: no record, but the error still goes out unchanged.
    try {
        THROW_LOGGED(derived_error("first"));
    } catch (const derived_error& e) {
        if (std::string(e.what()) != "first")
            std::exit(11);
    } catch (...) {
        std::exit(12);
    }
    if (file_text(victim) != "keep")
        std::exit(13);

    // The failed open left the log closed: the next throw tries again and succeeds.
    fs::remove(log);
    try {
        THROW_LOGGED(derived_error("second"));
    } catch (const derived_error&) {
    }
    try {
        THROW_LOGGED(std::runtime_error("third"));
    } catch (const std::runtime_error&) {
    }
    struct stat st {};
    if (::lstat(log.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & 0777) != 0600)
        std::exit(14);
    // Exactly two records, in order, each in the record form.
    const std::regex record("\\d{4}-(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)-\\d{2} "
                            "\\d{2}:\\d{2}:\\d{2}: (second|third) -- [^\r\n]*exception_test\\.cpp > "
                            "\\{anonymous\\}::fresh_log_scenario > line \\d+\r\n");
    const std::string text = file_text(log);
    std::smatch m;
    std::string rest = text;
    std::vector<std::string> messages;
    // match_continuous makes each record start where the last one ended, and an empty rest means
    // the file holds nothing else.
    while (std::regex_search(rest, m, record, std::regex_constants::match_continuous)) {
        messages.push_back(m[2]);
        rest = m.suffix();
    }
    if (!rest.empty() || messages != std::vector<std::string> {"second", "third"})
        std::exit(15);
    std::exit(0);
}

} // namespace

TEST(ExceptionDeathTest, FailedLogOpenCostsOnlyTheRecordAndIsRetried)
{
    // The threadsafe style reruns the test binary for this test alone, so the scenario runs in a
    // process whose log has not been opened yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(fresh_log_scenario(), ::testing::ExitedWithCode(0), "");
}

TEST(Exception, CheckErrorThrowsTheSystemErrorUnlogged)
{
    EXPECT_NO_THROW(check_error(true));
    // check_error must not log: the log size before and after is compared.
    const std::size_t before = read_log().size();
    errno = ENOENT;
    try {
        check_error(false);
        FAIL();
    } catch (const boost::system::system_error& e) {
        EXPECT_EQ(e.code().value(), ENOENT);
        EXPECT_EQ(e.code().category(), boost::system::system_category());
        // The thrown error carries the throwing function's name as boost throw_function info.
        const char* const* function = boost::get_error_info<boost::throw_function>(e);
        ASSERT_NE(function, nullptr);
        EXPECT_NE(std::string(*function).find("check_error"), std::string::npos);
    }
    EXPECT_EQ(read_log().size(), before);
}
