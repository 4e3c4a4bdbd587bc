// Starting the debugger on the emulator: the run-marker test, the data files, the emulator's
// start, its identity and the first run control. The validation before it, the settings
// dialog, the auto-save and the copy kept as the loaded configuration are the window's.
#pragma once

#include "comm/debugger/emulator_settings.h"

#include <chrono>
#include <functional>
#include <string>
#include <sys/types.h>

class protocol;
class zelta7;
class debug_session;

// A refusal of the start: the title and text of the information box ("Close"); empty when
// the emulator started.
struct emulator_refusal {
    std::string title;
    std::string text;
    explicit operator bool() const noexcept { return !title.empty(); }
};

struct emulator_start_options {
    // Writes the processor's configuration into its data file. The processor's device write
    // by default.
    std::function<void(zelta7&, protocol&)> write_processor;
    // The pause between two identity tries: five tries spread over about five seconds.
    std::chrono::milliseconds identity_pause {1000};
};

// Runs the start with the session's root: target 1; a running emulator, a missing
// emulator file, an empty block list, a failed start and a version letter below "I" or
// other than the processor's refuse. Every refusal and every failure (an exception passes
// on) leaves the run state and the target 0 and ends the emulator if it started. On success
// pid is the emulator's process id and the session has started, running unless "Stop" is
// set or a break point stands outside every subprogram with hash 0.
emulator_refusal start_emulator(debug_session& session, const emulator_settings& settings, pid_t& pid,
                                const emulator_start_options& options = emulator_start_options());

// Ends the emulator: a signal to its process id, and a short wait for it to go.
void end_emulator(pid_t pid) noexcept;
