/*
 * Tests the crash reporter from its text helpers up to whole crashes: exception names, the text
 * check, hex dumps and the log text, then the report that gathers files from the private temporary
 * directory, packs them into a zip and offers mail or a save dialog. crashrpt's globals (app name,
 * support address, subject and the run_dialog testing hook) are process-wide state, so the fixture
 * sets them before each test and clears the hook and the report files after it. Mail is checked
 * through a fake xdg-email placed first on PATH. The whole crash paths run this same program as a
 * child: a global test environment reads the TEST_CRASH_* variables before any test runs, crashes
 * or runs the report mode, records its questions and exits. The parent then reads the log, the
 * saved archive and the recorded questions.
 */
#include "gui/shell/crash_report.h"
#include "gui/shell/report_dlg.h"
#include "platform/private_temp.h"
#include "support/gui_scripted_prompt.h"
#include "support/temp_dir.h"
#include "support/zip_entries.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QStandardItemModel>
#include <QTimer>
#include <QTreeView>

#include <boost/filesystem.hpp>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <map>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <zip.h>

// The process environment, copied into each child so the added variables extend it instead of
// replacing it.
extern char** environ;

namespace fs = boost::filesystem;

// A test the children of the roads are started with: their work happens before it runs.
constexpr const char* crash_child_filter = "crash_report_mode.outside_the_report_mode_main_goes_on";

namespace {

// The file is read whole in binary so CR LF endings survive for the log checks. A missing file
// gives an empty string, which crash_lines turns into no lines.
std::string crash_file_text(const fs::path& p)
{
    std::ifstream in(p.string(), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void crash_write_file(const fs::path& p, const std::string& bytes)
{
    std::ofstream out(p.string(), std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Splits on line feeds; a last line without one still counts, and empty text gives no lines.
std::vector<std::string> crash_lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        out.push_back(line);
    return out;
}

fs::path crash_private_dir()
{
    return platform::private_temp_dir();
}

// Each name the report may leave in the private directory, including the record the report mode
// consumes. Removing an absent file does nothing.
void clear_report_files()
{
    for (const char* name : {"zcfg7-crash.log", "zcfg7-crashreport.zip", "conf.zlt7", "backup.zlt7",
             "zcfg7_exceptions.txt", "zcfg7-crash.rec"})
        fs::remove(crash_private_dir() / name);
}

// A fixed context with two modules and two frames. The first module's file name carries a version,
// and the first frame lies 0x10 past that module's base, which log_blocks_in_order reads back as
// libfake.so.5.15.8+0x10 and file version 5.15.8.0. The second frame lies in no module.
platform::crash_context crash_sample_context(std::uint32_t code)
{
    platform::crash_context c;
    c.code = code;
    c.address = 0x401000;
    c.modules = {{"/usr/lib/x86_64-linux-gnu/libfake.so.5.15.8", 0x7f0000000000, 0x2000},
        {"/usr/lib/libother.so", 0x7f1000000000, 0x1000}};
    c.frames = {0x7f0000000010, 0x12};
    return c;
}

// A fake mail program on PATH that writes its arguments, one a line, to a file.
class fake_mail {
public:
    // The script writes the arguments to a .tmp file and renames it at the end, so arguments()
    // never reads a half-written list. It sits first on PATH so the reporter finds it before any
    // other xdg-email.
    fake_mail() : dir_("fake-mail"), out_(dir_.path() / "args")
    {
        const fs::path script = dir_.path() / "xdg-email";
        crash_write_file(script, "#!/bin/sh\nout=\"" + out_.string()
                + "\"\n: > \"$out.tmp\"\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$out.tmp\"; done\n"
                  "mv \"$out.tmp\" \"$out\"\n");
        ::chmod(script.c_str(), 0700);
        // PATH is kept so the destructor can put it back; an unset PATH comes back as an empty
        // one.
        const char* path = std::getenv("PATH");
        old_path_ = path ? path : "";
        ::setenv("PATH", (dir_.path().string() + ":" + old_path_).c_str(), 1);
    }
    ~fake_mail() { ::setenv("PATH", old_path_.c_str(), 1); }
    const fs::path& out() const { return out_; }
    // The recorded arguments once the detached program wrote them.
    std::vector<std::string> arguments() const
    {
        // This polls for up to ten seconds because the mail program runs detached and may finish
        // after run returns. On timeout the file is absent and the list comes back empty.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!fs::exists(out_) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return crash_lines(crash_file_text(out_));
    }

private:
    test::temp_dir dir_;
    fs::path out_;
    std::string old_path_;
};

class crash_report_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The reporter's globals are process-wide: each test starts from this name, this subject
        // and no address.
        crashrpt::app_name = "zcfg7";
        crashrpt::support_address.clear();
        crashrpt::mail_subject = "[zcfg7] Application error report";
        clear_report_files();
    }
    void TearDown() override
    {
        // The dialog hook is reset so that no later run finds an answer left over from this test.
        crashrpt::testing::run_dialog = nullptr;
        clear_report_files();
    }
};

} // namespace

TEST(crash_report_texts, exception_names_follow_the_table)
{
    EXPECT_STREQ(crashrpt::exception_name(0xC0000005), "EXCEPTION_ACCESS_VIOLATION");
    EXPECT_STREQ(crashrpt::exception_name(0x80000003), "EXCEPTION_BREAKPOINT");
    EXPECT_STREQ(crashrpt::exception_name(0xC00000FD), "EXCEPTION_STACK_OVERFLOW");
    EXPECT_STREQ(crashrpt::exception_name(0xC000008C), "EXCEPTION_ARRAY_BOUNDS_EXCEEDED");
    // Codes outside the table, zero included, give EXCEPTION_UNKNOWN.
    EXPECT_STREQ(crashrpt::exception_name(0x40000015), "EXCEPTION_UNKNOWN");
    EXPECT_STREQ(crashrpt::exception_name(0), "EXCEPTION_UNKNOWN");
}

TEST(crash_report_texts, text_allows_five_control_bytes)
{
    struct row {
        std::string bytes;
        bool text;
    };
    // Trace: bytes 1 to 5 between letters pass, while adding byte 6 fails. Tab, LF, VT, FF and CR
    // pass even when repeated. NUL fails. Bytes above 127 pass, and empty input passes.
    const row rows[] = {
        {"", true},
        {std::string("a\x01\x02\x03\x04\x05z", 7), true},
        {std::string("a\x01\x02\x03\x04\x05\x06z", 8), false},
        {std::string("\t\n\v\f\r\t\n\v\f\r\t\n", 12), true},
        {std::string("\0\0\0\0\0\0", 6), false},
        {"\xe9\xff plain", true},
    };
    for (const row& r : rows)
        EXPECT_EQ(crashrpt::is_text(reinterpret_cast<const unsigned char*>(r.bytes.data()), r.bytes.size()), r.text)
            << r.bytes.size();
}

TEST(crash_report_texts, hex_dump_lines_hold_sixteen_bytes)
{
    const unsigned char four[] = {1, 2, 3, 4};
    const QString one = crashrpt::hex_dump_text(four, 4);
    // Trace: each group of four bytes prints as a little-endian 32-bit word, so 01 02 03 04 show
    // as 04030201. Bytes past the end print as zeros in the words and as dots in the text column.
    EXPECT_EQ(one,
        QStringLiteral("0x00000000: 04030201 00000000 00000000 00000000 ................\r\n"));

    unsigned char bytes[17];
    for (int i = 0; i < 17; ++i)
        bytes[i] = static_cast<unsigned char>('A' + i);
    // A full line is 66 characters: 12 for the offset, colon and space, 36 for four words each
    // followed by a space, 16 text characters and CR LF.
    EXPECT_EQ(crashrpt::hex_dump_text(bytes, 16).size(), 66);
    const QString two = crashrpt::hex_dump_text(bytes, 17);
    // Seventeen bytes make two lines of 66. The second line starts at offset 0x10 and holds one
    // byte.
    ASSERT_EQ(two.size(), 132);
    EXPECT_EQ(two.mid(0, 66), QStringLiteral("0x00000000: 44434241 48474645 4c4b4a49 504f4e4d ABCDEFGHIJKLMNOP\r\n"));
    EXPECT_EQ(two.mid(66), QStringLiteral("0x00000010: 00000051 00000000 00000000 00000000 Q...............\r\n"));

    // A byte above 127 is one Latin-1 character, whatever UTF-8 would make of it.
    const unsigned char high[] = {0xe9, 0x1f, 0x20, 0xff};
    const QString h = crashrpt::hex_dump_text(high, 4);
    // The first word starts at column 12: bytes e9 1f 20 ff read back to front.
    EXPECT_EQ(h.mid(12, 8), QStringLiteral("ff201fe9"));
    // The text column starts at 48. 0x1f shows as a dot while the space stays a space, and 0xe9
    // and 0xff appear as themselves.
    EXPECT_EQ(h.mid(48, 4), QString::fromLatin1("\xe9. \xff"));
}

TEST(crash_report_texts, log_blocks_in_order)
{
    const platform::crash_context c = crash_sample_context(0xC0000005);
    // Without an exception the log starts at Exception Information, and empty lines separate the
    // blocks.
    const auto lines = crash_lines(crashrpt::log_text(c, nullptr));
    ASSERT_GE(lines.size(), 22u);
    EXPECT_EQ(lines[0], "Exception Information");
    EXPECT_EQ(lines[1], "Code: 0xc0000005 (EXCEPTION_ACCESS_VIOLATION)\tFlags: 0x00000000");
    EXPECT_EQ(lines[2], "Record: 0x0000000000000000\tAddress: 0x0000000000401000");
    EXPECT_EQ(lines[3], "");
    EXPECT_EQ(lines[4], "System Information");
    // The system lines depend on the machine, so only their prefixes and separators are checked.
    EXPECT_EQ(lines[5].rfind("Linux ", 0), 0u) << lines[5];
    EXPECT_NE(lines[5].find(" Build "), std::string::npos);
    EXPECT_EQ(lines[6].rfind("CPU Architecture: ", 0), 0u);
    EXPECT_NE(lines[6].find("\tNumber of processors: "), std::string::npos);
    EXPECT_EQ(lines[7], "");
    EXPECT_EQ(lines[8], "Module 1");
    EXPECT_EQ(lines[9], "/usr/lib/x86_64-linux-gnu/libfake.so.5.15.8");
    EXPECT_EQ(lines[10], "Image Base 0x7f0000000000\tImage Size: 0x00002000\tChecksum: 0x00000000");
    EXPECT_EQ(lines[11].rfind("Timestamp: ", 0), 0u);
    EXPECT_EQ(lines[12], "File version: 5.15.8.0\tProduct version: 5.15.8.0");
    EXPECT_EQ(lines[13], "");
    EXPECT_EQ(lines[14], "Module 2");
    // The second module has no version in its name, so both versions show as zeros.
    EXPECT_EQ(lines[18], "File version: 0.0.0.0\tProduct version: 0.0.0.0");
    EXPECT_EQ(lines[20], "Backtrace");
    // A frame prints as 16 upper-case hex digits, then the module's file name plus the offset from
    // its base: 0x7f0000000010 minus 0x7f0000000000 gives +0x10.
    EXPECT_EQ(lines[21], "#0 0x00007F0000000010 libfake.so.5.15.8+0x10");

    const std::runtime_error e("the loop gave up");
    const auto with = crash_lines(crashrpt::log_text(crash_sample_context(0x12345678), &e));
    // With an exception, its type and message come first, followed by an empty line, so the
    // context moves down two lines.
    EXPECT_EQ(with[0], "Unhandled exception std::runtime_error: the loop gave up");
    EXPECT_EQ(with[1], "");
    EXPECT_EQ(with[3], "Code: 0x12345678 (EXCEPTION_UNKNOWN)\tFlags: 0x00000000");

    platform::crash_context none = c;
    none.modules.clear();
    const std::string without = crashrpt::log_text(none, nullptr);
    // With no modules there is no Module block at all.
    EXPECT_EQ(without.find("Module "), std::string::npos);
}

TEST_F(crash_report_test, the_report_collects_its_files_and_packs_them_under_bare_names)
{
    // Files placed ahead: a project copy, an exceptions file and an old archive that the report
    // must delete.
    crash_write_file(crash_private_dir() / "conf.zlt7", "<zelta7/>");
    crash_write_file(crash_private_dir() / "zcfg7_exceptions.txt", "an old error\n");
    crash_write_file(crash_private_dir() / "zcfg7-crashreport.zip", "an archive of an earlier report");

    // A captured context, unlike a signal, carries the breakpoint code and frames of the current
    // stack.
    const platform::crash_context c = crashrpt::capture_context();
    EXPECT_EQ(c.code, 0x80000003u);
    EXPECT_FALSE(c.frames.empty());
    const std::logic_error e("broken");
    const crashrpt::report r(&c, &e);
    EXPECT_FALSE(fs::exists(r.archive_path())) << "the earlier archive is deleted";
    EXPECT_EQ(r.archive_path(), crash_private_dir() / "zcfg7-crashreport.zip");

    // Only file names are compared, because the paths all lie in the private directory. The log,
    // which the report writes itself, sits between the two files placed ahead.
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& f : r.files())
        files.emplace_back(f.first.filename().string(), f.second);
    const std::vector<std::pair<std::string, std::string>> expected = {{"conf.zlt7", "Configuration file"},
        {"zcfg7-crash.log", "Crash log file"}, {"zcfg7_exceptions.txt", "Exceptions file"}};
    EXPECT_EQ(files, expected);

    const std::string log = crash_file_text(crash_private_dir() / "zcfg7-crash.log");
    // In the file every line ends with CR LF, while the lines that log_text returns split cleanly
    // on LF alone.
    EXPECT_EQ(log.rfind("Unhandled exception std::logic_error: broken\r\n\r\nException Information\r\n", 0), 0u);
    EXPECT_NE(log.find("Code: 0x80000003 (EXCEPTION_BREAKPOINT)\tFlags: 0x00000000\r\n"), std::string::npos);
    EXPECT_NE(log.find("\r\nModule 1\r\n"), std::string::npos);
    EXPECT_EQ(log.find("\n\n"), std::string::npos) << "every line ends with CR LF";
    struct stat st {};
    ASSERT_EQ(::stat((crash_private_dir() / "zcfg7-crash.log").c_str(), &st), 0);
    // The log can be read only by its owner, mode 0600, and so can the archive below.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Each entry is packed under its bare file name, so the private directory's path does not
    // appear in the archive.
    ASSERT_TRUE(r.make_zip());
    auto entries = test::zip_entries(r.archive_path());
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries["conf.zlt7"], "<zelta7/>");
    EXPECT_EQ(entries["zcfg7_exceptions.txt"], "an old error\n");
    EXPECT_EQ(entries["zcfg7-crash.log"], log);
    ASSERT_EQ(::stat(r.archive_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // The check box of the crash dialog leaves the project copy out.
    ASSERT_TRUE(r.make_zip(false));
    entries = test::zip_entries(r.archive_path());
    EXPECT_EQ(entries.count("conf.zlt7"), 0u);
    EXPECT_EQ(entries.size(), 2u);
}

TEST_F(crash_report_test, a_failed_archive_is_told_and_no_mail_is_offered)
{
    fake_mail mail;
    crashrpt::support_address = "support@example.org";
    const platform::crash_context c = crash_sample_context(0xC0000005);
    const crashrpt::report r(&c, nullptr);
    // A folder in the archive's place: nothing can be written there.
    fs::create_directory(r.archive_path());
    crash_write_file(r.archive_path() / "keeps the folder", "x");
    test::scripted_prompt prompt;
    // The hook stands in for the dialog; returning 1 is the send answer.
    crashrpt::testing::run_dialog = [](crashrpt::report_dlg&) { return 1; };
    crashrpt::run(&c);
    fs::remove_all(r.archive_path());
    ASSERT_EQ(prompt.boxes().size(), 1u);
    EXPECT_EQ(prompt.boxes()[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(prompt.boxes()[0].text.contains(QStringLiteral("could not be written")));
    EXPECT_EQ(prompt.asked().size(), 1u) << "no save dialog";
    // The mail program would run detached, so the wait gives it time before the missing file
    // counts as no mail.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(fs::exists(mail.out())) << "no mail";
}

TEST_F(crash_report_test, send_dump_hands_the_archive_to_the_mail_program)
{
    fake_mail mail;
    crashrpt::support_address = "support@example.org";
    const platform::crash_context c = crash_sample_context(0xC0000005);
    test::scripted_prompt prompt;
    crashrpt::testing::run_dialog = [](crashrpt::report_dlg&) { return 1; };
    crashrpt::run(&c);
    const auto args = mail.arguments();
    const std::string archive = (crash_private_dir() / "zcfg7-crashreport.zip").string();
    // The body is one argument ending with a line feed. The script records each argument with
    // printf '%s\n', so the body shows as the note followed by an empty line.
    const std::vector<std::string> expected = {"--subject", "[zcfg7] Application error report", "--body",
        "Please describe your error", "", "--attach", archive, "support@example.org"};
    EXPECT_EQ(args, expected);
    EXPECT_TRUE(prompt.asked().empty()) << "the mail went out, no save dialog";
    EXPECT_EQ(test::zip_entries(archive).count("zcfg7-crash.log"), 1u);
}

TEST_F(crash_report_test, without_a_usable_address_send_dump_offers_the_save_dialog)
{
    fake_mail mail;
    test::temp_dir out("saved-report");
    // The addresses are empty, begin with a dash, or are not an address at all. None of them may
    // reach the mail program, and each one falls back to the save dialog.
    for (const char* address : {"", "-oProxyCommand=x", "not an address"}) {
        crashrpt::support_address = address;
        const platform::crash_context c = crash_sample_context(0xC0000005);
        test::scripted_prompt prompt;
        const fs::path target = out.path() / "copy.zip";
        fs::remove(target);
        // The answer is a path in out, and the copy saved there must match the archive byte for
        // byte.
        prompt.answer_save_file(QString::fromStdString(target.string()));
        crashrpt::testing::run_dialog = [](crashrpt::report_dlg&) { return 1; };
        crashrpt::run(&c);
        ASSERT_EQ(prompt.asked().size(), 1u) << address;
        EXPECT_EQ(prompt.asked()[0], "save_file_name: Save error report");
        EXPECT_EQ(crash_file_text(target), crash_file_text(crash_private_dir() / "zcfg7-crashreport.zip"));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(fs::exists(mail.out()));
}

TEST_F(crash_report_test, without_a_mail_program_send_dump_offers_the_save_dialog)
{
    test::temp_dir empty("no-programs");
    const char* path = std::getenv("PATH");
    const std::string old_path = path ? path : "";
    ::setenv("PATH", empty.path().c_str(), 1);
    crashrpt::support_address = "support@example.org";
    const platform::crash_context c = crash_sample_context(0xC0000005);
    test::scripted_prompt prompt;
    // An empty answer is a cancelled save dialog, and the archive stays where it was made.
    prompt.answer_save_file(QString());
    crashrpt::testing::run_dialog = [](crashrpt::report_dlg&) { return 1; };
    crashrpt::run(&c);
    ::setenv("PATH", old_path.c_str(), 1);
    EXPECT_EQ(prompt.asked(), std::vector<std::string>{"save_file_name: Save error report"});
    EXPECT_TRUE(fs::exists(crash_private_dir() / "zcfg7-crashreport.zip")) << "the archive stays for the user";
}

TEST_F(crash_report_test, the_recipient_is_a_setting_empty_by_default)
{
    // The settings are stored under the application name zcfg7. Removing the group leaves no
    // address.
    QSettings s(QStringLiteral("zcfg7"), QString());
    s.remove(QStringLiteral("crash_report"));
    s.sync();
    crashrpt::support_address = "left over";
    // read_settings replaces the leftover with the empty default and leaves name and subject as
    // they were.
    crashrpt::read_settings();
    EXPECT_EQ(crashrpt::support_address, "");
    EXPECT_EQ(crashrpt::app_name, "zcfg7");
    EXPECT_EQ(crashrpt::mail_subject, "[zcfg7] Application error report");
    // Spaces around the stored value are trimmed when it is read.
    s.setValue(QStringLiteral("crash_report/support_address"), QStringLiteral(" service@example.org "));
    s.sync();
    crashrpt::read_settings();
    EXPECT_EQ(crashrpt::support_address, "service@example.org");
    s.remove(QStringLiteral("crash_report"));
}

TEST_F(crash_report_test, cancel_packs_nothing)
{
    crash_write_file(crash_private_dir() / "zcfg7-crashreport.zip", "old");
    const platform::crash_context c = crash_sample_context(0xC0000005);
    test::scripted_prompt prompt;
    // 0 is cancel: the old archive is deleted and no new one is made, while the log is written all
    // the same.
    crashrpt::testing::run_dialog = [](crashrpt::report_dlg&) { return 0; };
    crashrpt::run(&c);
    EXPECT_FALSE(fs::exists(crash_private_dir() / "zcfg7-crashreport.zip"));
    EXPECT_TRUE(fs::exists(crash_private_dir() / "zcfg7-crash.log"));
    EXPECT_TRUE(prompt.asked().empty());
}

TEST_F(crash_report_test, saving_copies_only_to_another_path_and_tells_a_failure)
{
    const platform::crash_context c = crash_sample_context(0xC0000005);
    const crashrpt::report r(&c, nullptr);
    ASSERT_TRUE(r.make_zip());
    const std::string archive = crash_file_text(r.archive_path());
    test::temp_dir out("saved-report");
    test::scripted_prompt prompt;

    // An empty answer saves nothing.
    prompt.answer_save_file(QString());
    crashrpt::save_report(r, nullptr);
    EXPECT_TRUE(fs::is_empty(out.path()));

    // The archive's own path as target leaves the file intact.
    prompt.answer_save_file(QString::fromStdString(r.archive_path().string()));
    crashrpt::save_report(r, nullptr);
    EXPECT_EQ(crash_file_text(r.archive_path()), archive);

    const fs::path target = out.path() / "report.zip";
    // An existing file at the target is replaced without a box.
    crash_write_file(target, "an older file of that name");
    prompt.answer_save_file(QString::fromStdString(target.string()));
    crashrpt::save_report(r, nullptr);
    EXPECT_EQ(crash_file_text(target), archive);
    EXPECT_TRUE(prompt.boxes().empty());

    // A directory that does not exist makes the copy fail, and the failure is shown in a critical
    // box with the dialog's title.
    prompt.answer_save_file(QString::fromStdString((out.path() / "missing" / "report.zip").string()));
    crashrpt::save_report(r, nullptr);
    ASSERT_EQ(prompt.boxes().size(), 1u);
    EXPECT_EQ(prompt.boxes()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(prompt.boxes()[0].title, QStringLiteral("Save error report"));
}

TEST_F(crash_report_test, the_details_dialog_lists_the_files_reversed_and_shows_each)
{
    // Fifteen bytes whose first eight are control bytes, so the file shows as a hex dump and not
    // as text.
    crash_write_file(crash_private_dir() / "backup.zlt7", std::string("\x01\x02\x03\x04\x05\x06\x07\x08 binary", 15));
    // An empty project copy: it is still listed, and selecting it gives the placeholder.
    crash_write_file(crash_private_dir() / "conf.zlt7", "");
    // The exceptions file holds bytes above 127, shown as Latin-1.
    crash_write_file(crash_private_dir() / "zcfg7_exceptions.txt", "first line\nsecond \xe9t\xe9\n");
    const platform::crash_context c = crash_sample_context(0xC0000005);
    const crashrpt::report r(&c, nullptr);
    // Four files: backup, conf, log and exceptions.
    ASSERT_EQ(r.files().size(), 4u);

    crashrpt::report_details_dlg dlg(r, nullptr);
    QStandardItemModel* model = dlg.model();
    ASSERT_EQ(model->rowCount(), 4);
    ASSERT_EQ(model->columnCount(), 3);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Filename"));
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Description"));
    EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Size, bytes"));
    // The table's order is backup, conf, log, exceptions; the list shows it reversed.
    const QStringList descriptions = {QStringLiteral("Exceptions file"), QStringLiteral("Crash log file"),
        QStringLiteral("Configuration file"), QStringLiteral("Backup configuration file")};
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(model->index(row, 1).data().toString(), descriptions[row]) << row;
    // Column 0 holds the full path, not the bare name.
    EXPECT_EQ(model->index(0, 0).data().toString(),
        QString::fromStdString((crash_private_dir() / "zcfg7_exceptions.txt").string()));
    // Column 2 is the size in bytes, 15 for the backup.
    EXPECT_EQ(model->index(3, 2).data().toLongLong(), 15);

    QPlainTextEdit* view = dlg.findChild<QPlainTextEdit*>(QStringLiteral("dump_edit"));
    // Emitting the view's clicked signal shows the file through its connection, whichever column
    // is clicked.
    dlg.findChild<QTreeView*>(QStringLiteral("dump_view"))->clicked(model->index(0, 1));
    EXPECT_EQ(view->toPlainText(), QString::fromLatin1("first line\nsecond \xe9t\xe9\n"));
    EXPECT_TRUE(view->placeholderText().isEmpty());

    dlg.on_clicked(model->index(1, 0));
    EXPECT_TRUE(view->toPlainText().startsWith(QStringLiteral("Exception Information")));

    dlg.on_clicked(model->index(3, 2));
    // Trace: bytes 01 to 08, then " binary", make 04030201 08070605, then 20 62 69 6e as 6e696220,
    // then 61 72 79 padded as 00797261. In the viewer each line ends with LF alone.
    EXPECT_EQ(view->toPlainText(),
        QString::fromLatin1("0x00000000: 04030201 08070605 6e696220 00797261 ........ binary.\n"));

    // An empty file shows no text, only the placeholder.
    dlg.on_clicked(model->index(2, 0));
    EXPECT_TRUE(view->toPlainText().isEmpty());
    EXPECT_EQ(view->placeholderText(), QStringLiteral("The file is empty."));

    fs::remove(crash_private_dir() / "zcfg7_exceptions.txt");
    // A file removed after listing gives the cannot-be-read placeholder instead of stale text.
    dlg.on_clicked(model->index(0, 0));
    EXPECT_TRUE(view->toPlainText().isEmpty());
    EXPECT_EQ(view->placeholderText(), QStringLiteral("The file cannot be read."));
}

TEST_F(crash_report_test, the_crash_dialog_form_and_buttons)
{
    const platform::crash_context c = crash_sample_context(0xC0000005);
    const crashrpt::report r(&c, nullptr);
    {
        crashrpt::report_dlg dlg(r);
        EXPECT_EQ(dlg.objectName(), QStringLiteral("report_dlg"));
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Application error occured"));
        // The form has a fixed size and a label of at least 555 pixels.
        EXPECT_EQ(dlg.size(), QSize(577, 235));
        EXPECT_TRUE(dlg.isModal());
        EXPECT_EQ(dlg.findChild<QLabel*>(QStringLiteral("label"))->minimumWidth(), 555);
        const QString notice = dlg.findChild<QLabel*>(QStringLiteral("label"))->text();
        EXPECT_TRUE(notice.contains(QStringLiteral("Zelta configuration error occured.")));
        EXPECT_TRUE(notice.contains(QStringLiteral("not anonymous")));
        EXPECT_FALSE(notice.contains(QStringLiteral("ananymous")));
        EXPECT_FALSE(dlg.findChild<QCheckBox*>(QStringLiteral("exclude_config"))->isEnabled()) << "no project copy in this report";
        dlg.show();
        // send_ accepts the dialog.
        dlg.findChild<QPushButton*>(QStringLiteral("send_"))->click();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
    {
        // A project copy in the directory makes the report carry it, which enables the check box.
        crash_write_file(crash_private_dir() / "conf.zlt7", "<zelta7/>");
        const crashrpt::report with_copy(&c, nullptr);
        crashrpt::report_dlg dlg(with_copy);
        EXPECT_TRUE(dlg.findChild<QCheckBox*>(QStringLiteral("exclude_config"))->isEnabled());
        dlg.findChild<QCheckBox*>(QStringLiteral("exclude_config"))->setChecked(true);
        EXPECT_TRUE(dlg.exclude_config());
        dlg.show();
        // Show Report opens the details dialog over the crash dialog; after it closes the
        // crash dialog's buttons still work.
        int shown = 0;
        // The details dialog is modal, so the click below blocks until it closes. The zero timer
        // runs inside its loop, checks its parent and its two files (conf and log), and closes it.
        QTimer::singleShot(0, [&] {
            auto* details = qobject_cast<crashrpt::report_details_dlg*>(QApplication::activeModalWidget());
            if (details) {
                ++shown;
                EXPECT_EQ(details->model()->rowCount(), 2);
                EXPECT_EQ(details->parent(), &dlg);
                details->findChild<QPushButton*>(QStringLiteral("close"))->click();
            }
        });
        dlg.findChild<QPushButton*>(QStringLiteral("showreport"))->click();
        // The timer found the details dialog exactly once, and afterwards the crash dialog still
        // takes cancel.
        EXPECT_EQ(shown, 1);
        dlg.findChild<QPushButton*>(QStringLiteral("cancel_"))->click();
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
    }
}

// ---- whole roads, each in processes of its own ------------------------------------------

namespace {

// Runs this test program as a child with the given test and environment; returns the wait
// status.
int crash_run_child(const std::string& test_name, const std::map<std::string, std::string>& env)
{
    // The child is this same executable, reached through /proc/self/exe. readlink writes no
    // terminator, so the buffer starts zeroed and one byte is kept back.
    char exe[4096] = {};
    if (::readlink("/proc/self/exe", exe, sizeof exe - 1) <= 0)
        return -1;
    // The current environment comes first, then the added pairs.
    std::vector<std::string> texts;
    for (char** e = environ; *e; ++e)
        texts.emplace_back(*e);
    for (const auto& kv : env)
        texts.push_back(kv.first + "=" + kv.second);
    std::vector<char*> envp;
    for (auto& t : texts)
        envp.push_back(t.data());
    envp.push_back(nullptr);
    // The filter makes the child run one harmless test. The child's real work happens in the
    // global environment before that test and normally ends the process there.
    std::string filter = "--gtest_filter=" + test_name;
    char* argv[] = {exe, filter.data(), nullptr};
    pid_t pid = -1;
    if (::posix_spawn(&pid, exe, nullptr, nullptr, argv, envp.data()) != 0)
        return -1;
    int status = 0;
    // waitpid is retried while it is interrupted. Any other failure gives -1, as a failed spawn
    // does.
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return status;
}

// The dialog answer and the prompt of a child, from its environment.
void answer_from_environment()
{
    // The answer defaults to cancel. The address is read only when the dialog is answered, not
    // when the hook is made.
    const std::string answer = std::getenv("TEST_CRASH_ANSWER") ? std::getenv("TEST_CRASH_ANSWER") : "cancel";
    crashrpt::testing::run_dialog = [answer](crashrpt::report_dlg& dlg) {
        if (const char* address = std::getenv("TEST_CRASH_ADDRESS"))
            crashrpt::support_address = address;
        // send-exclude ticks the check box before answering, so the project copy is left out.
        if (answer == "send-exclude")
            dlg.findChild<QCheckBox*>(QStringLiteral("exclude_config"))->setChecked(true);
        // Any answer other than cancel returns 1, which is send.
        return answer == "cancel" ? 0 : 1;
    };
}

void record_questions(const test::scripted_prompt& prompt)
{
    // Each question the prompt was asked is written one a line, for the parent to read back.
    // Without the variable nothing is written.
    if (const char* file = std::getenv("TEST_CRASH_ASKED")) {
        std::ofstream out(file);
        for (const auto& q : prompt.asked())
            out << q << "\n";
    }
}

// What the parent gathers from one crash path: the child's wait status, the log from the private
// directory, the entries of the saved archive and the questions asked.
struct road_result {
    int status = 0;
    std::string log;
    std::map<std::string, std::string> archive;
    std::vector<std::string> asked;
};

// The child sets TMPDIR to the parent's temporary directory, so the log and archive it writes are
// read back here from crash_private_dir().
road_result run_road(const std::string& road, const std::string& answer, std::map<std::string, std::string> env = {})
{
    test::temp_dir out("crash-road");
    const fs::path saved = out.path() / "saved.zip";
    const fs::path asked = out.path() / "asked";
    env["TEST_CRASH_ROAD"] = road;
    env["TEST_CRASH_ANSWER"] = answer;
    env["TEST_CRASH_DIR"] = fs::temp_directory_path().string();
    env["TEST_CRASH_SAVE"] = saved.string();
    env["TEST_CRASH_ASKED"] = asked.string();
    road_result r;
    r.status = crash_run_child(crash_child_filter, env);
    r.log = crash_file_text(crash_private_dir() / "zcfg7-crash.log");
    r.archive = test::zip_entries(saved);
    // A missing question file gives no lines.
    r.asked = crash_lines(crash_file_text(asked));
    return r;
}

} // namespace

namespace {

// The fault is the point: the undefined-behaviour checks of a sanitized build let it happen.
__attribute__((no_sanitize("undefined"), noinline)) void write_through_null()
{
    // volatile keeps the store through the null pointer from being dropped, so the write really
    // happens.
    volatile int* p = nullptr;
    *p = 1;
}

// The crashing side of the roads: installs the reporter with this program as its report program
// and fails as asked.
void crash_child_entry(const char* road)
{
    ::setenv("TMPDIR", std::getenv("TEST_CRASH_DIR"), 1);
    char exe[4096] = {};
    ASSERT_GT(::readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
    // The reporter is told to start this same executable, filtered to the harmless test, as its
    // report program. The report mode then runs in a further process where the global environment
    // picks it up.
    crashrpt::testing::report_program = exe;
    crashrpt::testing::report_arguments = {"--gtest_filter=" + std::string(crash_child_filter)};
    crashrpt::install();
    const std::string r = road;
    // The segv and abort paths end by their signals, as the parent checks; terminate ends with
    // exit status 255.
    if (r == "segv") {
        write_through_null();
    } else if (r == "abort") {
        std::abort();
    } else if (r == "terminate") {
        try {
            throw std::logic_error("nobody caught this");
        } catch (...) {
            std::terminate();
        }
    } else if (r == "throw") {
        // main's road: the configuration copy first, then the report in this process.
        std::ofstream(crashrpt::config_backup_path().string()) << "<zelta7 name=\"at the crash\"/>";
        test::scripted_prompt prompt;
        prompt.answer_save_file(QString::fromLocal8Bit(std::getenv("TEST_CRASH_SAVE")));
        answer_from_environment();
        try {
            throw std::runtime_error("escaped the event loop");
        } catch (const std::exception& e) {
            crashrpt::run(nullptr, e);
        }
        record_questions(prompt);
        // _Exit skips static destructors and the remaining test run, so the exit status is the
        // path's own.
        std::_Exit(255);
    }
    // Reached only by a path name none of the branches knows.
    std::_Exit(3);
}

// The report mode as main starts it.
void crash_child_report_mode()
{
    ::setenv("TMPDIR", std::getenv("TEST_CRASH_DIR"), 1);
    test::scripted_prompt prompt;
    prompt.answer_save_file(QString::fromLocal8Bit(std::getenv("TEST_CRASH_SAVE")));
    answer_from_environment();
    char name[] = "zcfg7";
    char* argv[] = {name, nullptr};
    // A value means the report mode ran, and the child exits with it; 99 marks no value.
    const std::optional<int> code = crashrpt::report_mode_main(1, argv);
    EXPECT_FALSE(std::getenv(crashrpt::report_mode_variable)) << "no program started from here inherits it";
    record_questions(prompt);
    std::_Exit(code ? *code : 99);
}

// The children of the roads are this program again: before any test runs, an environment
// takes the part the environment variables give it and ends the process.
class crash_child_environment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // A process that is neither a report program nor a crash path returns here, and the normal
        // test run goes on.
        if (std::getenv(crashrpt::report_mode_variable) && std::getenv("TEST_CRASH_DIR"))
            crash_child_report_mode();
        else if (const char* road = std::getenv("TEST_CRASH_ROAD"))
            crash_child_entry(road);
    }
};

::testing::Environment* const the_crash_child_environment
    = ::testing::AddGlobalTestEnvironment(new crash_child_environment);

} // namespace

TEST(crash_report_mode, outside_the_report_mode_main_goes_on)
{
    ::unsetenv(crashrpt::report_mode_variable);
    char name[] = "zcfg7";
    char* argv[] = {name, nullptr};
    // Without the report mode variable no value comes back, so main carries on. Every child also
    // runs this test as its filter.
    EXPECT_FALSE(crashrpt::report_mode_main(1, argv).has_value());
}

TEST_F(crash_report_test, a_segfault_reports_an_access_violation_and_leaves_the_copy_out_on_request)
{
    crash_write_file(crash_private_dir() / "conf.zlt7", "<zelta7/>");
    // send-exclude leaves the project copy out, so the archive holds only the log.
    const road_result r = run_road("segv", "send-exclude");
    // The child still ends by SIGSEGV: the report runs and the signal is not swallowed.
    ASSERT_TRUE(WIFSIGNALED(r.status)) << r.status;
    EXPECT_EQ(WTERMSIG(r.status), SIGSEGV);
    EXPECT_EQ(r.log.rfind("Exception Information\r\nCode: 0xc0000005 (EXCEPTION_ACCESS_VIOLATION)\tFlags: 0x00000000\r\n", 0),
        0u) << r.log.substr(0, 200);
    EXPECT_EQ(r.log.find("Unhandled exception"), std::string::npos);
    EXPECT_NE(r.log.find("\r\nSystem Information\r\n"), std::string::npos);
    EXPECT_NE(r.log.find("\r\nModule 1\r\n"), std::string::npos);
    EXPECT_NE(r.log.find("Backtrace\r\nSignal: 11 (SIGSEGV)"), std::string::npos);
    // With no address the send ends in the save dialog, answered with the path from
    // TEST_CRASH_SAVE.
    EXPECT_EQ(r.asked, std::vector<std::string>{"save_file_name: Save error report"});
    EXPECT_EQ(r.archive.size(), 1u);
    EXPECT_EQ(r.archive.count("zcfg7-crash.log"), 1u);
    EXPECT_FALSE(fs::exists(crash_private_dir() / "zcfg7-crash.rec")) << "the report mode consumed the record";
}

TEST_F(crash_report_test, an_abort_reports_and_cancel_packs_nothing)
{
    const road_result r = run_road("abort", "cancel");
    ASSERT_TRUE(WIFSIGNALED(r.status)) << r.status;
    EXPECT_EQ(WTERMSIG(r.status), SIGABRT);
    // An abort has no code in the table, so the log gives UNKNOWN and names the signal in the
    // backtrace block.
    EXPECT_NE(r.log.find("Code: 0x40000015 (EXCEPTION_UNKNOWN)"), std::string::npos);
    EXPECT_NE(r.log.find("Signal: 6 (SIGABRT)"), std::string::npos);
    EXPECT_TRUE(r.asked.empty());
    EXPECT_FALSE(fs::exists(crash_private_dir() / "zcfg7-crashreport.zip"));
}

TEST_F(crash_report_test, terminate_reports_the_lost_exception_and_mails_the_archive)
{
    fake_mail mail;
    const road_result r = run_road("terminate", "send", {{"TEST_CRASH_ADDRESS", "support@example.org"}});
    // terminate ends with exit status 255 rather than a signal.
    ASSERT_TRUE(WIFEXITED(r.status)) << r.status;
    EXPECT_EQ(WEXITSTATUS(r.status), 255);
    // The exception that terminate lost is recovered and heads the log, followed by the breakpoint
    // code.
    EXPECT_EQ(r.log.rfind("Unhandled exception std::logic_error: nobody caught this\r\n\r\n"
                          "Exception Information\r\nCode: 0x80000003 (EXCEPTION_BREAKPOINT)",
                  0),
        0u) << r.log.substr(0, 200);
    const auto args = mail.arguments();
    ASSERT_EQ(args.size(), 8u) << "the note ends with a line feed";
    EXPECT_EQ(args[6], (crash_private_dir() / "zcfg7-crashreport.zip").string());
    EXPECT_EQ(args[7], "support@example.org");
    // The mail went out, so no save dialog was offered.
    EXPECT_TRUE(r.asked.empty());
    EXPECT_EQ(test::zip_entries(crash_private_dir() / "zcfg7-crashreport.zip").count("zcfg7-crash.log"), 1u);
}

TEST_F(crash_report_test, an_exception_reaching_main_reports_with_the_configuration_copy)
{
    const road_result r = run_road("throw", "send");
    ASSERT_TRUE(WIFEXITED(r.status)) << r.status;
    EXPECT_EQ(WEXITSTATUS(r.status), 255);
    EXPECT_EQ(r.log.rfind("Unhandled exception std::runtime_error: escaped the event loop\r\n\r\n"
                          "Exception Information\r\nCode: 0x80000003 (EXCEPTION_BREAKPOINT)",
                  0),
        0u) << r.log.substr(0, 200);
    EXPECT_EQ(r.asked, std::vector<std::string>{"save_file_name: Save error report"});
    // The copy written to config_backup_path before the throw is packed as conf.zlt7 next to the
    // log.
    ASSERT_EQ(r.archive.size(), 2u);
    EXPECT_EQ(r.archive.at("conf.zlt7"), "<zelta7 name=\"at the crash\"/>");
    EXPECT_EQ(r.archive.at("zcfg7-crash.log"), r.log);
}
