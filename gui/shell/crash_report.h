// The crash reporter. When the program fails in a way nothing else handles, it collects a
// report in the private per-user folder (a text log of the fault, the system, a backtrace and
// the loaded modules, and the files the program left there), shows the crash dialog and, on
// the user's request, packs the report into a ZIP archive and hands it to the user's own mail
// program for review and sending, or lets the user save it.
//
// Four roads lead into a report: a fatal signal (the hooks of platform/crash.h start this
// executable in its report mode), std::terminate (the report is written here and shown by the
// report mode), and a std::exception that reaches main (main calls run).
#pragma once

#include "platform/crash.h"

#include <boost/filesystem/path.hpp>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <string>

class QWidget;

namespace crashrpt {

class report_dlg;

// Reporter settings, set once by install (and by the report mode).
// Prefix of the report's file names.
extern std::string app_name;
// The recipient of the report mail; the per-user setting "crash_report/support_address",
// empty by default. An empty address turns the mail step off (the save dialog is offered).
extern std::string support_address;
extern std::string mail_subject;

// The environment variable that starts this executable in its report mode.
extern const char* const report_mode_variable;

// Sets the three settings: the name, the subject and the recipient from the per-user settings.
void read_settings();

// First thing main does: settles the reporter and its handlers of faults nothing else catches.
// Under a debugger only the settings are set.
void install();

// Runs one complete report. context is a platform::crash_context describing the fault, null
// when main caught e itself (the context is then captured here).
void run(const void* context, const std::exception& e);
// The same without an exception.
void run(const void* context);

// Where main leaves the configuration as it was when the program failed, for the report to
// collect: "conf.zlt7" in the private per-user folder.
boost::filesystem::path config_backup_path();

// main calls this before anything else. In the report mode (the environment variable set by
// the crash hooks) it shows the report of the crashed program and returns the exit code;
// otherwise it returns nothing and main goes on.
std::optional<int> report_mode_main(int argc, char** argv);

// The context of the current place: code 0x80000003, the caller's address, the backtrace and
// the modules loaded now.
platform::crash_context capture_context();

// The name of an exception code, "EXCEPTION_UNKNOWN" for one outside the table.
const char* exception_name(std::uint32_t code);

// The terminate handler: writes the report, shows it through the report mode, then exit(-1).
void terminate_handler();

// One crash report: its files in the private folder. The files on disk are never deleted by
// the reporter.
class report {
public:
    using file_table = std::map<boost::filesystem::path, std::string>;

    // Assembles the report: deletes an old archive, writes the log for context (a
    // platform::crash_context, never null here) and e (may be null), takes the optional files.
    report(const void* context, const std::exception* e);
    // A report of the files already on disk (the log written by the crashed process).
    static report from_files();

    // Writes the archive; include_config false leaves the project copies out. False (and no
    // archive) when it could not be written.
    bool make_zip(bool include_config = true) const;

    const std::string& name() const { return name_; }
    const boost::filesystem::path& archive_path() const { return archive_path_; }
    const file_table& files() const { return files_; }
    // The file is one of the project copies ("conf.zlt7", "backup.zlt7").
    static bool is_project_copy(const boost::filesystem::path& file);

private:
    report();
    void write_log(const platform::crash_context& context, const std::exception* e);
    void take_optional_files();

    std::string name_;
    boost::filesystem::path dir_;
    boost::filesystem::path archive_path_;
    file_table files_;
};

// Hands the archive to the user's mail program (xdg-email) with the recipient, subject and
// note filled in; the user reviews and sends it there. True when the mail program started.
bool send_mail(QWidget* parent, const report& r);

// The save dialog and the copy of the archive; a failed copy is told to the user.
void save_report(const report& r, QWidget* parent);

// The log's texts for one context (the same the log file holds, with LF line ends).
std::string log_text(const platform::crash_context& context, const std::exception* e);

namespace testing {
// When set, runs in place of the crash dialog's exec(): the dialog is built and shown, the
// function returns its result (1 "Send dump", 0 "Cancel").
extern std::function<int(report_dlg&)> run_dialog;
// When not empty, the report program and its arguments in place of this executable.
extern std::string report_program;
extern std::vector<std::string> report_arguments;
} // namespace testing

} // namespace crashrpt
