/*
 * Tests the crash hooks by faulting in forked children. Each child installs hooks that start a
 * shell script as the report program, then commits a fault. The parent checks that the child died
 * by the expected signal, that the script saw the mode variable set to "signal", and that the
 * record it copied reads back with signal, code, address, frames and loaded modules. Further tests
 * pin the signal-to-code table, the reader's refusal of bad files, and that a traced process gets
 * no hooks at all.
 */
#include "platform/crash.h"
#include "platform/private_temp.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <exception>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = boost::filesystem;

namespace {

std::string hook_file_text(const fs::path& p)
{
    std::ifstream in(p.string());
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

struct fault_case {
    const char* name;
    int signal;
    std::uint32_t code;
};

// Volatile so the compiler can fold neither the division nor the recursion's exit test at compile
// time.
volatile int zero = 0;
volatile int seven = 7;

// Never returns while zero stays 0. Each frame holds a 512-byte volatile buffer that is read after
// the call, so frames cannot be merged or turned into a loop, and the stack overflows.
int recurse(int depth)
{
    if (zero == 1)
        return 0;
    volatile char pad[512];
    pad[0] = static_cast<char>(depth);
    return recurse(depth + 1) + pad[0];
}

// The faults are the point: the undefined-behaviour checks of a sanitized build must let them
// happen.
[[noreturn]] __attribute__((no_sanitize("undefined"))) void commit_fault(const std::string& name)
{
    if (name == "segv") {
        volatile int* p = nullptr;
        *p = 1;
    } else if (name == "fpe") {
        // Not 1 / x: the compiler answers that one without dividing.
        volatile int r = seven / zero;
        (void)r;
    } else if (name == "stack") {
        recurse(0);
    } else if (name == "abort") {
        std::abort();
    }
    // Reached only if the fault did not end the process; exit status 3 then fails the parent's
    // WIFSIGNALED check.
    std::_Exit(3);
}

class crash_hooks : public ::testing::TestWithParam<fault_case> {};

} // namespace

// Each fault, in a child of its own, leaves a record the report program reads, starts that
// program with the mode variable set, and still ends the process by its signal.
TEST_P(crash_hooks, a_fatal_signal_writes_the_record_and_starts_the_report_program)
{
    const fault_case& c = GetParam();
    test::temp_dir dir("crash-hooks");
    const fs::path script = dir.path() / "report.sh";
    const fs::path seen = dir.path() / "seen";
    {
        std::ofstream out(script.string());
        // The script writes the mode variable's value to a temporary file, copies the record to
        // the first argument plus ".rec", and only then renames the temporary over the first
        // argument. So once "seen" exists, both files are complete.
        out << "#!/bin/sh\nprintf '%s' \"$ZCFG7_TEST_MODE\" > \"$1.tmp\"\ncp \"$2\" \"$1.rec\"\nmv \"$1.tmp\" \"$1\"\n";
    }
    ::chmod(script.c_str(), 0700);
    const fs::path record = platform::crash_record_path();
    ASSERT_FALSE(record.empty());
    // A record left by an earlier run is removed, so any record found afterwards comes from this
    // fault.
    fs::remove(record);

    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        platform::crash_hook_setup setup;
        setup.program = script.string();
        setup.arguments = {seen.string(), record.string()};
        setup.mode_variable = "ZCFG7_TEST_MODE";
        // A failed install exits with status 4, which the parent sees as a normal exit and fails
        // on.
        if (!platform::install_crash_hooks(setup))
            std::_Exit(4);
        commit_fault(c.name);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), c.signal);

    EXPECT_EQ(hook_file_text(seen), "signal");
    EXPECT_TRUE(fs::exists(record));
    struct stat st {};
    ASSERT_EQ(::stat(record.c_str(), &st), 0);
    // The record must be private to its owner, with read and write for the owner only.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    platform::crash_context context;
    ASSERT_TRUE(platform::read_crash_record(fs::path(seen.string() + ".rec"), context));
    EXPECT_EQ(context.signal, c.signal);
    EXPECT_EQ(context.code, c.code) << std::hex << context.code;
    EXPECT_NE(context.address, 0u);
    EXPECT_FALSE(context.frames.empty());
    ASSERT_FALSE(context.modules.empty());
    // The child was forked from this process, so its first module must be this same executable,
    // read through /proc/self/exe.
    char exe[4096] = {};
    ASSERT_GT(::readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
    EXPECT_EQ(context.modules.front().path, exe);
    bool has_libc = false;
    for (const auto& m : context.modules)
        has_libc = has_libc || m.path.find("libc.so") != std::string::npos;
    EXPECT_TRUE(has_libc);
    // The faulting instruction lies in the executable (abort's in the C library).
    const auto& main_module = context.modules.front();
    if (c.signal != SIGABRT) {
        EXPECT_GE(context.address, main_module.base);
        EXPECT_LT(context.address - main_module.base, main_module.size);
    }
}

// Each case is named after its fault, so the generated tests read segv, fpe, stack and abort.
INSTANTIATE_TEST_SUITE_P(faults, crash_hooks,
    ::testing::Values(fault_case{"segv", SIGSEGV, platform::crash_codes::access_violation},
        fault_case{"fpe", SIGFPE, platform::crash_codes::int_divide_by_zero},
        fault_case{"stack", SIGSEGV, platform::crash_codes::stack_overflow},
        fault_case{"abort", SIGABRT, platform::crash_codes::fatal_app_exit}),
    [](const ::testing::TestParamInfo<fault_case>& info) { return std::string(info.param.name); });

TEST(crash_hooks_codes, signals_map_onto_the_code_table)
{
    struct row {
        int sig;
        int code;
        bool near_sp;
        std::uint32_t expected;
    };
    // Each row pins one signal and si_code, with the near-stack-pointer flag, to a fixed code;
    // only the SIGSEGV access-error row sets the flag.
    const row rows[] = {
        {SIGSEGV, SEGV_MAPERR, false, 0xC0000005},
        {SIGSEGV, SEGV_ACCERR, true, 0xC00000FD},
        {SIGBUS, BUS_ADRALN, false, 0x80000002},
        {SIGBUS, BUS_ADRERR, false, 0xC0000006},
        {SIGILL, ILL_ILLOPC, false, 0xC000001D},
        {SIGILL, ILL_PRVOPC, false, 0xC0000096},
        {SIGFPE, FPE_INTDIV, false, 0xC0000094},
        {SIGFPE, FPE_INTOVF, false, 0xC0000095},
        {SIGFPE, FPE_FLTDIV, false, 0xC000008E},
        {SIGFPE, FPE_FLTOVF, false, 0xC0000091},
        {SIGFPE, FPE_FLTUND, false, 0xC0000093},
        {SIGFPE, FPE_FLTRES, false, 0xC000008F},
        {SIGFPE, FPE_FLTINV, false, 0xC0000090},
        {SIGFPE, FPE_FLTSUB, false, 0xC000008C},
        {SIGTRAP, TRAP_BRKPT, false, 0x80000003},
        {SIGTRAP, TRAP_TRACE, false, 0x80000004},
        {SIGABRT, 0, false, 0x40000015},
    };
    for (const row& r : rows)
        EXPECT_EQ(platform::signal_code(r.sig, r.code, r.near_sp), r.expected) << r.sig << "/" << r.code;
}

TEST(crash_hooks_codes, a_file_that_is_no_record_leaves_the_context_alone)
{
    test::temp_dir dir("crash-record");
    const fs::path p = dir.path() / "x.rec";
    { std::ofstream(p.string()) << "not a record\nsignal 11 1\n"; }
    platform::crash_context c;
    c.code = 7;
    EXPECT_FALSE(platform::read_crash_record(p, c));
    EXPECT_FALSE(platform::read_crash_record(dir.path() / "missing.rec", c));
    EXPECT_EQ(c.code, 7u);
    // Also checks that this test process is not traced, and that the module list is non-empty with
    // a first module of non-zero size.
    EXPECT_FALSE(platform::debugger_attached());
    const auto modules = platform::loaded_modules();
    ASSERT_FALSE(modules.empty());
    EXPECT_GT(modules.front().size, 0u);
}

// Under a debugger faults must reach the debugger: nothing is installed.
TEST(crash_hooks_codes, nothing_is_installed_under_a_debugger)
{
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The child asks to be traced by its parent, and its exit status tells which stage failed:
        // 2 tracing refused, 3 tracing not detected, 4 hooks installed anyway, 5 a handler
        // changed.
        if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
            std::_Exit(2);
        if (!platform::debugger_attached())
            std::_Exit(3);
        const std::terminate_handler before = std::get_terminate();
        // Whatever handles SIGSEGV before (a sanitizer's handler, or none) still does after.
        struct sigaction was {};
        ::sigaction(SIGSEGV, nullptr, &was);
        platform::crash_hook_setup setup;
        setup.mode_variable = "ZCFG7_TEST_MODE";
        setup.on_terminate = [] {};
        if (platform::install_crash_hooks(setup))
            std::_Exit(4);
        struct sigaction now {};
        ::sigaction(SIGSEGV, nullptr, &now);
        std::_Exit(now.sa_handler == was.sa_handler && std::get_terminate() == before ? 0 : 5);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    // A system that refuses tracing makes the test skip rather than fail.
    if (WEXITSTATUS(status) == 2)
        GTEST_SKIP() << "this system refuses tracing";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
