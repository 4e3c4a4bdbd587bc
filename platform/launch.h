// Starting other programs: the emulator, the mail client and the desktop's file opener.
//
// A program is started from its path and an argument list, never through a shell, so no
// text the user typed can change what runs. It is detached: it gets a session of its own,
// its standard streams go to /dev/null, and it is no child of this process, so it outlives
// the tool and never lingers as a zombie. Ending it is a signal to the returned id.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace platform {

// Starts program (a path; without a '/' it is looked up in PATH) with arguments (argv[1]
// onwards). Returns the process id once the program has been executed; -1 when it could
// not be started (errno tells why). Never throws.
pid_t launch_detached(const std::string& program, const std::vector<std::string>& arguments) noexcept;

// The path names an existing regular file that this user may execute.
bool is_executable_file(const std::string& path) noexcept;

// The process exists and has not ended (a finished process that nobody reaped yet counts as
// ended; one whose main thread ended while other threads still run counts as running).
bool process_running(pid_t pid) noexcept;

// Sends sig to the process; false when there is no such process.
bool signal_process(pid_t pid, int sig) noexcept;

} // namespace platform
