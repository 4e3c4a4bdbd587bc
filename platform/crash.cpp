/*
 * Installs handlers for fatal signals and for std::terminate. On a fatal signal it writes a
 * plain-text record of the fault, starts a report program and waits for that program to end.
 * install_crash_hooks first copies every path, argument and mode string into fixed global storage.
 * on_fatal_signal then runs on its own alternate stack: it formats with record_line, writes with
 * write(2), copies environment pointers and starts the child with vfork and execve.
 * read_crash_record parses the same keyed lines the handler writes, after a magic first line.
 * run_report_program starts the same prepared program outside a handler, with posix_spawn.
 */
#include "platform/crash.h"

#include "platform/private_temp.h"

#include <boost/stacktrace/safe_dump_to.hpp>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <fstream>
#include <link.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <ucontext.h>
#include <unistd.h>

// The process environment, read entry by entry by environment_with.
extern char** environ;

namespace platform {

namespace {

const char* const record_name = "zcfg7-crash.rec";
// Must be the exact first line of a record, or read_crash_record rejects the whole file.
const char* const record_magic = "zcfg7-crash-record 1";

// Each gets on_fatal_signal. terminate_trampoline resets SIGABRT to its default before its own
// abort, so only an abort from elsewhere reaches the handler.
constexpr int hooked_signals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP};
// argv holds the program, at most this many arguments and a terminating null, hence the extra two
// slots.
constexpr std::size_t max_arguments = 32;
// Environment entries kept for the child; two more slots take the mode assignment and the
// terminating null.
constexpr std::size_t max_environment = 4096;
constexpr std::size_t max_frames = 128;
// 64 KiB, enough for the handler when the normal stack is exhausted.
constexpr std::size_t alt_stack_size = 1 << 16;
// A fault this close to the stack pointer is the stack running into its guard page.
constexpr std::uint64_t stack_fault_window = 1 << 16;

// Everything the signal handler needs is prepared when the hooks are installed: the handler
// itself may neither allocate nor take a lock.
struct prepared {
    // Set last in install_crash_hooks; run_report_program returns -1 while it is false.
    bool installed = false;
    char program[PATH_MAX] = {};
    char executable[PATH_MAX] = {};
    char record[PATH_MAX] = {};
    // "<variable>=" and "<variable>=signal".
    char mode_prefix[128] = {};
    // Both texts are built from the mode variable at install time, because the handler cannot
    // concatenate strings.
    char signal_assignment[160] = {};
    // Owns the argument strings that argv points into; changing it after argv is filled could move
    // the characters and leave argv dangling.
    std::vector<std::string> argument_texts;
    char* argv[max_arguments + 2] = {};
};

prepared the_setup;
// Shared by both spawn paths; each call of environment_with overwrites it.
char* spawn_environment[max_environment + 2];
alignas(16) char alt_stack[alt_stack_size];
// The first fatal signal to arrive sets it. Any later one, from another thread or from inside the
// report, skips straight to the default action.
std::atomic<int> handler_entered{0};

// Copies text with its terminator, or returns false and leaves out untouched when it does not fit:
// a 128-byte buffer takes at most 127 characters.
bool copy_text(char* out, std::size_t size, const std::string& text)
{
    if (text.size() + 1 > size)
        return false;
    std::memcpy(out, text.c_str(), text.size() + 1);
    return true;
}

// A line assembled in a fixed buffer and written with write(2): usable in a signal handler.
class record_line {
public:
    explicit record_line(int fd) : fd_(fd) {}
    // Flushing here makes each temporary in a chain write its line when the full expression ends.
    ~record_line() { flush(); }
    record_line& text(const char* s)
    {
        while (*s)
            put(*s++);
        return *this;
    }
    // Lowercase, with no prefix and no leading zeros; the do-while emits at least one digit. For
    // example, 0 gives "0" and 255 gives "ff".
    record_line& hex(std::uint64_t v)
    {
        char digits[16];
        int n = 0;
        do {
            digits[n++] = "0123456789abcdef"[v & 0xf];
            v >>= 4;
        } while (v != 0);
        while (n > 0)
            put(digits[--n]);
        return *this;
    }
    record_line& dec(long v)
    {
        if (v < 0) {
            put('-');
            v = -v;
        }
        char digits[24];
        int n = 0;
        do {
            digits[n++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v != 0);
        while (n > 0)
            put(digits[--n]);
        return *this;
    }
    // Retries on EINTR and continues after short writes. It stops without reporting on any other
    // error or a zero-byte write; the buffer is emptied either way.
    void flush()
    {
        std::size_t done = 0;
        while (done < used_) {
            const ssize_t w = ::write(fd_, buffer_ + done, used_ - done);
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                break;
            done += static_cast<std::size_t>(w);
        }
        used_ = 0;
    }

private:
    // A full buffer is flushed first, so a line longer than 512 bytes goes out in several writes.
    void put(char c)
    {
        if (used_ == sizeof buffer_)
            flush();
        buffer_[used_++] = c;
    }
    int fd_;
    char buffer_[512];
    std::size_t used_ = 0;
};

// The extent of a module's loaded segments.
void module_extent(const dl_phdr_info* info, std::uint64_t& base, std::uint64_t& size)
{
    // Starts inverted. If there is no PT_LOAD segment, low stays above high and both become 0,
    // giving base dlpi_addr and size 0.
    std::uint64_t low = UINT64_MAX, high = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD)
            continue;
        low = std::min<std::uint64_t>(low, ph.p_vaddr);
        high = std::max<std::uint64_t>(high, ph.p_vaddr + ph.p_memsz);
    }
    if (low > high)
        low = high = 0;
    // p_vaddr is relative to the load bias dlpi_addr. For example, bias 0x7f0000000000 with
    // segments 0x0–0x1000 and 0x2000–0x5000 gives base 0x7f0000000000 and size 0x5000.
    base = info->dlpi_addr + low;
    size = high - low;
}

// Handler-side module line. dl_iterate_phdr reports the main program with an empty name, so the
// executable path prepared at install time is used instead. Returning 0 continues the walk.
int write_module(dl_phdr_info* info, std::size_t, void* data)
{
    const int fd = *static_cast<int*>(data);
    std::uint64_t base = 0, size = 0;
    module_extent(info, base, size);
    const char* name = info->dlpi_name && *info->dlpi_name ? info->dlpi_name : the_setup.executable;
    record_line(fd).text("module ").hex(base).text(" ").hex(size).text(" ").text(name).text("\n");
    return 0;
}

// Same extent as write_module, but this version may allocate, so it reads the executable path
// afresh.
int collect_module(dl_phdr_info* info, std::size_t, void* data)
{
    auto& out = *static_cast<std::vector<crash_module>*>(data);
    crash_module m;
    module_extent(info, m.base, m.size);
    if (info->dlpi_name && *info->dlpi_name) {
        m.path = info->dlpi_name;
    } else {
        char exe[PATH_MAX];
        // readlink does not terminate the text; the returned length alone bounds it.
        const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
        m.path = n > 0 ? std::string(exe, static_cast<std::size_t>(n)) : std::string();
    }
    out.push_back(std::move(m));
    return 0;
}

// Both come out 0 for a null context or an unlisted architecture, which also turns off the
// near-stack test in write_record.
void context_registers(void* ucontext, std::uint64_t& ip, std::uint64_t& sp)
{
    ip = sp = 0;
    if (!ucontext)
        return;
    const auto* uc = static_cast<const ucontext_t*>(ucontext);
#if defined(__x86_64__)
    ip = static_cast<std::uint64_t>(uc->uc_mcontext.gregs[REG_RIP]);
    sp = static_cast<std::uint64_t>(uc->uc_mcontext.gregs[REG_RSP]);
#elif defined(__i386__)
    ip = static_cast<std::uint32_t>(uc->uc_mcontext.gregs[REG_EIP]);
    sp = static_cast<std::uint32_t>(uc->uc_mcontext.gregs[REG_ESP]);
#elif defined(__aarch64__)
    ip = uc->uc_mcontext.pc;
    sp = uc->uc_mcontext.sp;
#else
    (void)uc;
#endif
}

// The environment of the report program: ours without an earlier mode setting, plus mode.
// Only copies pointers, so a signal handler may use it.
char** environment_with(char* assignment)
{
    std::size_t n = 0;
    const std::size_t prefix = std::strlen(the_setup.mode_prefix);
    // Entries starting with "<variable>=" are dropped so the child sees exactly one mode setting.
    // Entries past max_environment are dropped too.
    for (char** e = environ; e && *e && n < max_environment; ++e)
        if (std::strncmp(*e, the_setup.mode_prefix, prefix) != 0)
            spawn_environment[n++] = *e;
    spawn_environment[n++] = assignment;
    spawn_environment[n] = nullptr;
    return spawn_environment;
}

void write_record(int sig, const siginfo_t* info, void* ucontext)
{
    // O_TRUNC replaces an earlier record, and O_NOFOLLOW refuses a symbolic link in its place. If
    // the open fails, no record is written but the reporter is still started.
    const int fd = ::open(the_setup.record, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    std::uint64_t ip = 0, sp = 0;
    context_registers(ucontext, ip, sp);
    const auto fault = reinterpret_cast<std::uint64_t>(info ? info->si_addr : nullptr);
    // The distance is taken in either direction. For example, sp 0x7ffd0000 and fault 0x7ffcfff8
    // are 8 apart, under the window, so a SIGSEGV reads as stack_overflow.
    const bool near_sp = sp != 0 && (fault > sp ? fault - sp : sp - fault) < stack_fault_window;
    const int si_code = info ? info->si_code : 0;
    record_line(fd).text(record_magic).text("\n");
    record_line(fd).text("signal ").dec(sig).text(" ").dec(si_code).text("\n");
    record_line(fd).text("code ").hex(signal_code(sig, si_code, near_sp)).text("\n");
    record_line(fd).text("address ").hex(ip).text("\n");

    void* frames[max_frames];
    // The third argument is the buffer size in bytes. The loop below also stops at the first null
    // frame.
    const std::size_t count = boost::stacktrace::safe_dump_to(0, frames, sizeof frames);
    for (std::size_t i = 0; i < count && i < max_frames && frames[i]; ++i)
        record_line(fd).text("frame ").hex(reinterpret_cast<std::uint64_t>(frames[i])).text("\n");

    // The unwinder above walks the same loader list; a fault inside the loader itself could
    // leave it locked, a risk every crash handler shares.
    int module_fd = fd;
    ::dl_iterate_phdr(write_module, &module_fd);
    ::close(fd);
}

void start_and_wait_in_handler()
{
    // vfork shares memory with the parent, so the child does only async-signal-safe steps: reset
    // the mask, exec, or _exit(127).
    char** envp = environment_with(the_setup.signal_assignment);
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer's vfork clears the shadow of the stack it believes current, which the
    // signal stack is not; its fork is safe here.
    const pid_t pid = ::fork();
#else
    const pid_t pid = ::vfork();
#endif
    if (pid == 0) {
        // The child inherits the handler's mask, with the fatal signal blocked. Clearing it keeps
        // the report program from starting with that signal blocked.
        sigset_t none;
        ::sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::execve(the_setup.program, the_setup.argv, envp);
        ::_exit(127);
    }
    // If the child cannot be created, the handler goes straight on to the default action.
    if (pid < 0)
        return;
    int status = 0;
    // Blocks until the reporter ends, retrying only on EINTR; the process is ended only after
    // that.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

void on_fatal_signal(int sig, siginfo_t* info, void* ucontext)
{
    // exchange returns the earlier value, so only the first caller writes a record and starts the
    // reporter.
    if (handler_entered.exchange(1) == 0) {
        write_record(sig, info, ucontext);
        start_and_wait_in_handler();
    }
    // The default action ends the process the way the signal would have without us.
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

void (*terminate_callback)() = nullptr;

void terminate_trampoline()
{
    static std::atomic<int> entered{0};
    if (entered.exchange(1) == 0 && terminate_callback)
        terminate_callback();
    // A terminate handler must not return; should the reporter do so, end as the default does,
    // without our abort handler starting a second report.
    ::signal(SIGABRT, SIG_DFL);
    // The SIGABRT reset above keeps this abort from starting a second report through
    // on_fatal_signal.
    std::abort();
}

} // namespace

// SIGABRT and any unlisted signal give fatal_app_exit.
std::uint32_t signal_code(int sig, int si_code, bool near_stack_pointer) noexcept
{
    switch (sig) {
    case SIGSEGV:
        return near_stack_pointer ? crash_codes::stack_overflow : crash_codes::access_violation;
    case SIGBUS:
        // Only BUS_ADRALN counts as misalignment; every other SIGBUS, such as a mapped file that
        // cannot be read, gives in_page_error.
        return si_code == BUS_ADRALN ? crash_codes::datatype_misalignment : crash_codes::in_page_error;
    case SIGILL:
        return si_code == ILL_PRVOPC || si_code == ILL_PRVREG ? crash_codes::priv_instruction
                                                              : crash_codes::illegal_instruction;
    case SIGFPE:
        switch (si_code) {
        case FPE_INTDIV: return crash_codes::int_divide_by_zero;
        case FPE_INTOVF: return crash_codes::int_overflow;
        case FPE_FLTDIV: return crash_codes::flt_divide_by_zero;
        case FPE_FLTOVF: return crash_codes::flt_overflow;
        case FPE_FLTUND: return crash_codes::flt_underflow;
        case FPE_FLTRES: return crash_codes::flt_inexact_result;
        case FPE_FLTSUB: return 0xC000008C; // array bounds exceeded
        // FPE_FLTINV and any unlisted si_code end here.
        default: return crash_codes::flt_invalid_operation;
        }
    case SIGTRAP:
        return si_code == TRAP_TRACE ? crash_codes::single_step : crash_codes::breakpoint;
    default:
        return crash_codes::fatal_app_exit;
    }
}

// Allocates, so it is for normal code; the handler writes modules through write_module instead.
std::vector<crash_module> loaded_modules()
{
    std::vector<crash_module> out;
    ::dl_iterate_phdr(collect_module, &out);
    return out;
}

// A nonzero TracerPid in /proc/self/status means a tracer is attached. An unreadable file, a
// missing line or any exception gives false.
bool debugger_attached() noexcept
{
    try {
        std::ifstream in("/proc/self/status");
        std::string line;
        while (std::getline(in, line)) {
            if (line.compare(0, 10, "TracerPid:") == 0)
                return std::strtol(line.c_str() + 10, nullptr, 10) != 0;
        }
    } catch (...) {
    }
    return false;
}

boost::filesystem::path crash_record_path()
{
    const boost::filesystem::path dir = private_temp_dir();
    // Empty when private_temp_dir gives no folder.
    return dir.empty() ? dir : dir / record_name;
}

bool read_crash_record(const boost::filesystem::path& path, crash_context& context)
{
    std::ifstream in(path.string());
    std::string line;
    if (!std::getline(in, line) || line != record_magic)
        return false;
    crash_context read;
    // Reset so a record without a code line reads as 0 rather than crash_context's breakpoint
    // default.
    read.code = 0;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string key;
        fields >> key;
        if (key == "signal") {
            // Each line is parsed on its own; a malformed field leaves the default, and unknown
            // keys are skipped.
            fields >> read.signal >> read.signal_code;
        } else if (key == "code") {
            fields >> std::hex >> read.code;
        } else if (key == "address") {
            fields >> std::hex >> read.address;
        } else if (key == "frame") {
            std::uint64_t a = 0;
            if (fields >> std::hex >> a)
                read.frames.push_back(a);
        } else if (key == "module") {
            crash_module m;
            fields >> std::hex >> m.base >> m.size;
            // Skips the one space after the size, so getline keeps the rest of the line, spaces
            // included, as the path.
            fields.get();
            std::getline(fields, m.path);
            read.modules.push_back(std::move(m));
        }
    }
    // context is replaced only here, after the magic line has matched.
    context = std::move(read);
    return true;
}

// Fails under a debugger, when a text does not fit its buffer, or with more than max_arguments
// arguments. Handlers are installed only after every string is prepared.
bool install_crash_hooks(const crash_hook_setup& setup)
{
    if (debugger_attached())
        return false;
    prepared& p = the_setup;
    const ssize_t n = ::readlink("/proc/self/exe", p.executable, sizeof p.executable - 1);
    // A failed readlink leaves an empty executable path.
    p.executable[n > 0 ? n : 0] = '\0';
    if (!copy_text(p.program, sizeof p.program, setup.program.empty() ? std::string(p.executable) : setup.program))
        return false;
    const boost::filesystem::path record = crash_record_path();
    if (!copy_text(p.record, sizeof p.record, record.string()))
        return false;
    if (!copy_text(p.mode_prefix, sizeof p.mode_prefix, setup.mode_variable + "=")
        || !copy_text(p.signal_assignment, sizeof p.signal_assignment, setup.mode_variable + "=signal"))
        return false;
    if (setup.arguments.size() > max_arguments)
        return false;
    // argv[0] is the program path, followed by the configured arguments.
    p.argument_texts.assign(1, p.program);
    p.argument_texts.insert(p.argument_texts.end(), setup.arguments.begin(), setup.arguments.end());
    for (std::size_t i = 0; i < p.argument_texts.size(); ++i)
        p.argv[i] = p.argument_texts[i].data();
    p.argv[p.argument_texts.size()] = nullptr;

    stack_t ss {};
    // With SA_ONSTACK below, handlers run on alt_stack, so a stack overflow still leaves room to
    // run.
    ss.ss_sp = alt_stack;
    ss.ss_size = sizeof alt_stack;
    ::sigaltstack(&ss, nullptr);

    struct sigaction sa {};
    sa.sa_sigaction = on_fatal_signal;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    ::sigemptyset(&sa.sa_mask);
    for (int sig : hooked_signals)
        ::sigaction(sig, &sa, nullptr);

    terminate_callback = setup.on_terminate;
    std::set_terminate(terminate_trampoline);
    p.installed = true;
    return true;
}

// The mode text is concatenated here, which may allocate; any exception becomes -1. A child ended
// by a signal also gives -1.
int run_report_program(const char* mode) noexcept
{
    try {
        if (!the_setup.installed)
            return -1;
        std::string assignment = std::string(the_setup.mode_prefix) + mode;
        char** envp = environment_with(assignment.data());
        pid_t pid = -1;
        if (::posix_spawn(&pid, the_setup.program, nullptr, nullptr, the_setup.argv, envp) != 0)
            return -1;
        int status = 0;
        // Unlike the handler, any wait error other than EINTR gives -1.
        while (::waitpid(pid, &status, 0) < 0) {
            if (errno != EINTR)
                return -1;
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    } catch (...) {
        return -1;
    }
}

} // namespace platform
