// The crash hooks: what catches a fault nothing else handles.
//
// A fatal signal leaves the process in a state where almost nothing may run: no allocation, no
// locks, no widgets. The signal handler therefore only writes down what it knows (the signal,
// the faulting instruction, the raw frame addresses and the loaded modules) into a record file
// of fixed name in the private per-user folder, then starts a report program (our own
// executable in its report mode, chosen by an environment variable) and waits for it; when that
// has ended, the signal takes its default course. The report program turns the record into the
// readable report and shows the dialogs.
//
// Faults are described in the reporter's code table (the codes of the system the reports were
// first read on), so a report reads the same whatever ended the program.
#pragma once

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Codes of the reporter's table that the hooks produce.
namespace crash_codes {
constexpr std::uint32_t guard_page = 0x80000001;
constexpr std::uint32_t datatype_misalignment = 0x80000002;
constexpr std::uint32_t breakpoint = 0x80000003;
constexpr std::uint32_t single_step = 0x80000004;
constexpr std::uint32_t access_violation = 0xC0000005;
constexpr std::uint32_t in_page_error = 0xC0000006;
constexpr std::uint32_t illegal_instruction = 0xC000001D;
constexpr std::uint32_t flt_denormal_operand = 0xC000008D;
constexpr std::uint32_t flt_divide_by_zero = 0xC000008E;
constexpr std::uint32_t flt_inexact_result = 0xC000008F;
constexpr std::uint32_t flt_invalid_operation = 0xC0000090;
constexpr std::uint32_t flt_overflow = 0xC0000091;
constexpr std::uint32_t flt_underflow = 0xC0000093;
constexpr std::uint32_t int_divide_by_zero = 0xC0000094;
constexpr std::uint32_t int_overflow = 0xC0000095;
constexpr std::uint32_t priv_instruction = 0xC0000096;
constexpr std::uint32_t stack_overflow = 0xC00000FD;
// abort(): the status a program ended by abort reports; outside the reporter's name table.
constexpr std::uint32_t fatal_app_exit = 0x40000015;
} // namespace crash_codes

// One loaded module: its path, load address and the extent of its loaded segments.
struct crash_module {
    std::string path;
    std::uint64_t base = 0;
    std::uint64_t size = 0;
};

// What a report says about a fault.
struct crash_context {
    std::uint32_t code = crash_codes::breakpoint;
    std::uint32_t flags = 0;
    // The chained record of the original system; nothing chains here, so it stays 0.
    std::uint64_t record = 0;
    // The instruction that faulted, or the place that captured the context.
    std::uint64_t address = 0;
    // The signal and its si_code; 0 for a context captured by the program itself.
    int signal = 0;
    int signal_code = 0;
    // Return addresses from the innermost frame outwards.
    std::vector<std::uint64_t> frames;
    std::vector<crash_module> modules;
};

// The table code for a fatal signal. near_stack_pointer: the faulting data address lies within
// a page or so of the stack pointer, which for SIGSEGV means the stack ran out.
std::uint32_t signal_code(int sig, int si_code, bool near_stack_pointer) noexcept;

// The modules loaded now, in the loader's order (dl_iterate_phdr); the executable first.
std::vector<crash_module> loaded_modules();

// A debugger (any tracer) is attached to this process.
bool debugger_attached() noexcept;

// The record file the signal handler writes: "zcfg7-crash.rec" in the private folder.
boost::filesystem::path crash_record_path();

// Reads a record file into context. False when it is missing or not a record; context is then
// unchanged.
bool read_crash_record(const boost::filesystem::path& path, crash_context& context);

// How the hooks start the report program.
struct crash_hook_setup {
    // The program and its arguments (argv[1] onwards); an empty program is this executable.
    std::string program;
    std::vector<std::string> arguments;
    // The environment variable that puts the report program into its report mode; the value
    // names the road ("signal" after a fatal signal, as given to run_report_program otherwise).
    std::string mode_variable;
    // Called by std::terminate; may not return (if it does, the process aborts).
    void (*on_terminate)() = nullptr;
};

// Installs the handlers of SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT and SIGTRAP (on an
// alternate stack, so that a stack overflow is caught too) and the terminate handler. Under a
// debugger nothing is installed and false is returned, so that faults reach the debugger.
bool install_crash_hooks(const crash_hook_setup& setup);

// Starts the report program with the mode variable set to mode and waits for it to end.
// Returns its exit status, or -1 when it could not be started (or no hooks are installed).
// Not for signal handlers (they use their own, prepared form).
int run_report_program(const char* mode) noexcept;

} // namespace platform
