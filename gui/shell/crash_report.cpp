#include "gui/shell/crash_report.h"

#include "gui/shell/prompt.h"
#include "gui/shell/report_dlg.h"
#include "common/translation.h"
#include "platform/file_version_info.h"
#include "platform/launch.h"
#include "platform/private_temp.h"
#include "platform/replace_file.h"

#include <QApplication>
#include <QCoreApplication>
#include <QSettings>

#include <boost/filesystem/operations.hpp>
#include <boost/stacktrace.hpp>

#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cxxabi.h>
#include <fstream>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <typeinfo>
#include <unistd.h>
#include <zip.h>

namespace fs = boost::filesystem;

namespace crashrpt {

std::string app_name;
std::string support_address;
std::string mail_subject;

const char* const report_mode_variable = "ZCFG7_CRASH_REPORT";

namespace testing {
std::function<int(report_dlg&)> run_dialog;
std::string report_program;
std::vector<std::string> report_arguments;
} // namespace testing

namespace {

// The files a report takes when they exist, in the order of the file table.
struct optional_file {
    const char* name;
    const char* description;
};
const optional_file optional_files[] = {
    {"conf.zlt7", "Configuration file"},
    {"backup.zlt7", "Backup configuration file"},
    {"zcfg7_exceptions.txt", "Exceptions file"},
};
const char* const log_description = "Crash log file";

struct code_name {
    std::uint32_t code;
    const char* name;
};
const code_name exception_names[] = {
    {0x80000001, "EXCEPTION_GUARD_PAGE"},
    {0x80000002, "EXCEPTION_DATATYPE_MISALIGNMENT"},
    {0x80000003, "EXCEPTION_BREAKPOINT"},
    {0x80000004, "EXCEPTION_SINGLE_STEP"},
    {0xC0000005, "EXCEPTION_ACCESS_VIOLATION"},
    {0xC0000006, "EXCEPTION_IN_PAGE_ERROR"},
    {0xC0000008, "EXCEPTION_INVALID_HANDLE"},
    {0xC000001D, "EXCEPTION_ILLEGAL_INSTRUCTION"},
    {0xC0000025, "EXCEPTION_NONCONTINUABLE_EXCEPTION"},
    {0xC0000026, "EXCEPTION_INVALID_DISPOSITION"},
    {0xC000008C, "EXCEPTION_ARRAY_BOUNDS_EXCEEDED"},
    {0xC000008D, "EXCEPTION_FLT_DENORMAL_OPERAND"},
    {0xC000008E, "EXCEPTION_FLT_DIVIDE_BY_ZERO"},
    {0xC000008F, "EXCEPTION_FLT_INEXACT_RESULT"},
    {0xC0000090, "EXCEPTION_FLT_INVALID_OPERATION"},
    {0xC0000091, "EXCEPTION_FLT_OVERFLOW"},
    {0xC0000092, "EXCEPTION_FLT_STACK_CHECK"},
    {0xC0000093, "EXCEPTION_FLT_UNDERFLOW"},
    {0xC0000094, "EXCEPTION_INT_DIVIDE_BY_ZERO"},
    {0xC0000095, "EXCEPTION_INT_OVERFLOW"},
    {0xC0000096, "EXCEPTION_PRIV_INSTRUCTION"},
    {0xC00000FD, "EXCEPTION_STACK_OVERFLOW"},
};

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, fmt, args);
    va_end(args);
    std::string out(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
    if (n > 0)
        std::vsnprintf(out.data(), out.size() + 1, fmt, again);
    va_end(again);
    return out;
}

// A pointer as the reports were first read: its full width in uppercase digits.
std::string pointer_text(std::uint64_t p)
{
    return format("%0*llX", static_cast<int>(sizeof(void*) * 2), static_cast<unsigned long long>(p));
}

std::string type_name(const std::exception& e)
{
    const char* mangled = typeid(e).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> plain(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && plain ? std::string(plain.get()) : std::string(mangled);
}

// The value of the first "key: value" or "key=value" line of a file.
std::string first_value(const char* file, const std::string& key)
{
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, key.size(), key) != 0)
            continue;
        const auto separator = line.find_first_not_of(" \t", key.size());
        if (separator == std::string::npos || (line[separator] != ':' && line[separator] != '='))
            continue;
        std::string value = line.substr(separator + 1);
        value.erase(0, value.find_first_not_of(" \t\""));
        while (!value.empty() && (value.back() == '"' || value.back() == ' '))
            value.pop_back();
        return value;
    }
    return {};
}

std::string system_block()
{
    std::string out = "System Information\n";
    utsname u {};
    ::uname(&u);
    int major = 0, minor = 0, build = 0;
    std::sscanf(u.release, "%d.%d.%d", &major, &minor, &build);
    out += format("%s %s %d.%d Build %d %s\n", u.sysname, first_value("/etc/os-release", "ID").c_str(),
        major, minor, build, u.version);
    const std::string machine = u.machine;
    const char* arch = "unknown";
    if (machine == "x86_64")
        arch = "x64";
    else if (machine.size() == 4 && machine[0] == 'i' && machine.compare(2, 2, "86") == 0)
        arch = "x86";
    else if (machine == "ia64")
        arch = "Intel Itanium";
    const int level = std::atoi(first_value("/proc/cpuinfo", "cpu family").c_str());
    const int model = std::atoi(first_value("/proc/cpuinfo", "model").c_str());
    const int stepping = std::atoi(first_value("/proc/cpuinfo", "stepping").c_str());
    out += format("CPU Architecture: %s\tLevel: %d\tRevision: %d\tNumber of processors: %d\n\n", arch, level,
        (model << 8) | stepping, static_cast<int>(::sysconf(_SC_NPROCESSORS_ONLN)));
    return out;
}

// Version numbers of a library from its file name (libfoo.so.5.15.8 → 5, 15, 8, 0).
void version_from_name(const std::string& path, unsigned v[4])
{
    v[0] = v[1] = v[2] = v[3] = 0;
    const auto so = path.rfind(".so.");
    if (so == std::string::npos)
        return;
    std::istringstream in(path.substr(so + 4));
    for (int i = 0; i < 4; ++i) {
        if (!(in >> v[i]))
            break;
        if (in.get() != '.')
            break;
    }
}

std::string module_block(int number, const platform::crash_module& m, bool is_executable)
{
    struct stat st {};
    const time_t stamp = ::stat(m.path.c_str(), &st) == 0 ? st.st_mtime : 0;
    char when[64] = "\n";
    if (::ctime_r(&stamp, when) == nullptr)
        std::snprintf(when, sizeof when, "\n");
    unsigned file[4], product[4];
    if (is_executable) {
        const auto info = file_version_info(fs::path(m.path)).fixed_info();
        const std::uint32_t words[4] = {info.dwFileVersionMS, info.dwFileVersionLS, info.dwProductVersionMS,
            info.dwProductVersionLS};
        for (int i = 0; i < 2; ++i) {
            file[i * 2] = words[i] >> 16;
            file[i * 2 + 1] = words[i] & 0xffff;
            product[i * 2] = words[i + 2] >> 16;
            product[i * 2 + 1] = words[i + 2] & 0xffff;
        }
    } else {
        // The loader names a library by its soname; the file it links to has the full version.
        boost::system::error_code ec;
        const fs::path real = fs::canonical(m.path, ec);
        version_from_name(ec ? m.path : real.string(), file);
        std::copy(file, file + 4, product);
    }
    return format("Module %d\n%s\nImage Base 0x%llx\tImage Size: 0x%08x\tChecksum: 0x%08x\nTimestamp: %s", number,
               m.path.c_str(), static_cast<unsigned long long>(m.base), static_cast<unsigned>(m.size), 0u, when)
        + format("File version: %d.%d.%d.%d\tProduct version: %d.%d.%d.%d\n\n", file[0], file[1], file[2], file[3],
            product[0], product[1], product[2], product[3]);
}

const char* signal_name(int sig)
{
    switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    case SIGTRAP: return "SIGTRAP";
    default: return "signal";
    }
}

std::string backtrace_block(const platform::crash_context& c)
{
    std::string out = "Backtrace\n";
    if (c.signal != 0)
        out += format("Signal: %d (%s)\tCode: %d\n", c.signal, signal_name(c.signal), c.signal_code);
    int number = 0;
    for (std::uint64_t address : c.frames) {
        std::string where;
        for (const auto& m : c.modules) {
            if (address >= m.base && address - m.base < m.size) {
                where = format(" %s+0x%llx", fs::path(m.path).filename().string().c_str(),
                    static_cast<unsigned long long>(address - m.base));
                break;
            }
        }
        // Names resolve only in the process the frames belong to; a fatal signal's frames are
        // read by the report program, which has them as module offsets.
        if (c.signal == 0) {
            const std::string name
                = boost::stacktrace::frame(reinterpret_cast<boost::stacktrace::frame::native_frame_ptr_t>(address))
                      .name();
            if (!name.empty())
                where += " " + name;
        }
        out += format("#%d 0x%s%s\n", number++, pointer_text(address).c_str(), where.c_str());
    }
    return out + "\n";
}

bool regular_file(const fs::path& p)
{
    boost::system::error_code ec;
    return fs::is_regular_file(p, ec);
}

// The address may be handed to the mail program as its recipient: a plain address, never
// something the mail program could read as an option.
bool usable_address(const std::string& a)
{
    if (a.empty() || a[0] == '-' || a.find('@') == std::string::npos)
        return false;
    for (unsigned char c : a)
        if (c <= ' ' || c == 0x7f || c == ',' || c == '?' || c == '&')
            return false;
    return true;
}

} // namespace

void read_settings()
{
    app_name = "zcfg7";
    // Installed before any catalogue is loaded, so it stays the source text.
    mail_subject = tr_utf8("crash_report", "[zcfg7] Application error report");
    QSettings s(QStringLiteral("zcfg7"), QString());
    support_address = s.value(QStringLiteral("crash_report/support_address")).toString().trimmed().toStdString();
}

namespace {

int argc_of_own = 1;
char own_name[] = "zcfg7";
char* argv_of_own[] = {own_name, nullptr};

// Shows the crash dialog and does what it ends with.
void show(const report& r)
{
    std::unique_ptr<QApplication> own;
    if (!QCoreApplication::instance())
        own = std::make_unique<QApplication>(argc_of_own, argv_of_own);
    else if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return; // no widgets can be shown; the files stay for the user
    report_dlg dlg(r);
    const int result = testing::run_dialog ? testing::run_dialog(dlg) : dlg.exec();
    if (result != QDialog::Accepted)
        return;
    dlg.setCursor(Qt::WaitCursor);
    const bool zipped = r.make_zip(!dlg.exclude_config());
    dlg.unsetCursor();
    if (!zipped) {
        show_error(&dlg, QCoreApplication::translate("crash_report", "Application error report"),
            QCoreApplication::translate("crash_report", "The report archive %1 could not be written.")
                .arg(QString::fromStdString(r.archive_path().string())));
        return;
    }
    if (support_address.empty() || !send_mail(&dlg, r))
        save_report(r, &dlg);
}

} // namespace

const char* exception_name(std::uint32_t code)
{
    for (const auto& e : exception_names)
        if (e.code == code)
            return e.name;
    return "EXCEPTION_UNKNOWN";
}

void install()
{
    read_settings();
    platform::crash_hook_setup setup;
    setup.program = testing::report_program;
    setup.arguments = testing::report_arguments;
    setup.mode_variable = report_mode_variable;
    setup.on_terminate = terminate_handler;
    platform::install_crash_hooks(setup);
}

fs::path config_backup_path()
{
    return platform::private_temp_dir() / "conf.zlt7";
}

__attribute__((noinline)) platform::crash_context capture_context()
{
    platform::crash_context c;
    c.code = platform::crash_codes::breakpoint;
    c.address = reinterpret_cast<std::uint64_t>(__builtin_return_address(0));
    for (const auto& frame : boost::stacktrace::stacktrace())
        c.frames.push_back(reinterpret_cast<std::uint64_t>(frame.address()));
    c.modules = platform::loaded_modules();
    return c;
}

std::string log_text(const platform::crash_context& c, const std::exception* e)
{
    std::string out;
    if (e)
        out += format("Unhandled exception %s: %s\n\n", type_name(*e).c_str(), e->what());
    out += format("Exception Information\nCode: 0x%08x (%s)\tFlags: 0x%08x\nRecord: 0x%s\tAddress: 0x%s\n\n",
        c.code, exception_name(c.code), c.flags, pointer_text(c.record).c_str(), pointer_text(c.address).c_str());
    out += system_block();
    // Our own executable carries its version record; libraries tell theirs by their names.
    const fs::path own = module_file_name();
    int number = 0;
    for (const auto& m : c.modules)
        out += module_block(++number, m, !own.empty() && fs::path(m.path) == own);
    out += backtrace_block(c);
    return out;
}

report::report() : name_(app_name.empty() ? std::string("zcfg7") : app_name), dir_(platform::private_temp_dir())
{
    archive_path_ = dir_ / (name_ + "-crashreport.zip");
}

report::report(const void* context, const std::exception* e) : report()
{
    boost::system::error_code ec;
    fs::remove(archive_path_, ec);
    write_log(*static_cast<const platform::crash_context*>(context), e);
    take_optional_files();
}

report report::from_files()
{
    report r;
    const fs::path log = r.dir_ / (r.name_ + "-crash.log");
    if (regular_file(log))
        r.files_[log] = log_description;
    r.take_optional_files();
    return r;
}

void report::write_log(const platform::crash_context& context, const std::exception* e)
{
    if (dir_.empty())
        return;
    std::string text;
    try {
        const std::string lf = log_text(context, e);
        // The log is read where lines end with CR LF.
        text.reserve(lf.size() + lf.size() / 16);
        for (char ch : lf) {
            if (ch == '\n')
                text += '\r';
            text += ch;
        }
    } catch (...) {
        return;
    }
    const fs::path log = dir_ / (name_ + "-crash.log");
    if (platform::replace_file(log, text.data(), text.size(), 0600) == 0)
        files_[log] = log_description;
}

void report::take_optional_files()
{
    if (dir_.empty())
        return;
    for (const auto& f : optional_files)
        if (regular_file(dir_ / f.name))
            files_[dir_ / f.name] = f.description;
}

bool report::is_project_copy(const fs::path& file)
{
    const std::string name = file.filename().string();
    return name == optional_files[0].name || name == optional_files[1].name;
}

bool report::make_zip(bool include_config) const
{
    if (archive_path_.empty())
        return false;
    int error = 0;
    zip_t* za = zip_open(archive_path_.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!za)
        return false;
    for (const auto& file : files_) {
        if (!include_config && is_project_copy(file.first))
            continue;
        zip_source_t* source = zip_source_file(za, file.first.c_str(), 0, -1);
        if (!source)
            continue;
        if (zip_file_add(za, file.first.filename().c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0)
            zip_source_free(source);
    }
    if (zip_close(za) != 0) {
        zip_discard(za);
        return false;
    }
    // The archive holds the project and the logs: only its owner may read it.
    if (::chmod(archive_path_.c_str(), 0600) != 0)
        return false;
    return regular_file(archive_path_);
}

bool send_mail(QWidget* parent, const report& r)
{
    (void)parent;
    if (!usable_address(support_address) || !regular_file(r.archive_path()))
        return false;
    const std::string note = QCoreApplication::translate("crash_report", "Please describe your error\n").toStdString();
    const std::vector<std::string> arguments = {"--subject", mail_subject, "--body", note, "--attach",
        r.archive_path().string(), support_address};
    return platform::launch_detached("xdg-email", arguments) > 0;
}

void save_report(const report& r, QWidget* parent)
{
    const QString caption = QCoreApplication::translate("crash_report", "Save error report");
    const QString chosen = prompt::current().save_file_name(parent, caption,
        QString::fromStdString(r.archive_path().string()), QString());
    if (chosen.isEmpty())
        return;
    const fs::path target = chosen.toStdString();
    boost::system::error_code ec;
    if (fs::equivalent(target, r.archive_path(), ec) || target == r.archive_path())
        return;
    std::ifstream in(r.archive_path().string(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string data = bytes.str();
    int failure = in ? 0 : EIO;
    if (failure == 0)
        failure = platform::replace_file(target, data.data(), data.size());
    if (failure != 0)
        show_error(parent, caption,
            QCoreApplication::translate("crash_report", "The report could not be saved as %1: %2")
                .arg(chosen, QString::fromLocal8Bit(std::strerror(failure))));
}

void run(const void* context, const std::exception& e)
{
    platform::crash_context captured;
    if (!context) {
        captured = capture_context();
        context = &captured;
    }
    report r(context, &e);
    show(r);
}

void run(const void* context)
{
    platform::crash_context captured;
    if (!context) {
        captured = capture_context();
        context = &captured;
    }
    report r(context, nullptr);
    show(r);
}

void terminate_handler()
{
    try {
        const platform::crash_context context = capture_context();
        // An exception that nobody caught is the usual reason for terminate: the log names it.
        if (const std::exception_ptr pending = std::current_exception()) {
            try {
                std::rethrow_exception(pending);
            } catch (const std::exception& e) {
                report r(&context, &e);
            } catch (...) {
                report r(&context, nullptr);
            }
        } else {
            report r(&context, nullptr);
        }
        platform::run_report_program("log");
    } catch (...) {
    }
    std::exit(-1);
}

std::optional<int> report_mode_main(int argc, char** argv)
{
    const char* mode = std::getenv(report_mode_variable);
    if (!mode || !*mode)
        return std::nullopt;
    const std::string road = mode;
    // Programs started from here (the mail program) are no report programs.
    ::unsetenv(report_mode_variable);
    read_settings();
    std::unique_ptr<QApplication> own;
    if (!QCoreApplication::instance())
        own = std::make_unique<QApplication>(argc, argv);
    if (road == "signal") {
        platform::crash_context context;
        context.code = 0;
        const fs::path record = platform::crash_record_path();
        platform::read_crash_record(record, context);
        boost::system::error_code ec;
        fs::remove(record, ec);
        report r(&context, nullptr);
        show(r);
    } else {
        show(report::from_files());
    }
    return 0;
}

} // namespace crashrpt
