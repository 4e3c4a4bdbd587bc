// What main does once the application object exists: creates and shows the main window, runs
// the event loop and tears the window down again, turning a std::exception that reaches it
// into a crash report.
#pragma once

#include <functional>
#include <memory>

class main_window;

// Makes the main window (main: from the command line).
using window_factory = std::function<std::unique_ptr<main_window>()>;
// Runs the event loop over the shown window and answers its exit code (main: exec).
using event_loop = std::function<int(main_window&)>;

// Answers the loop's exit code, or -1 after a std::exception. When one escapes while the window
// exists, the configuration as it was then is left in crashrpt::config_backup_path for the
// report; when the window could not be made, an older copy there is removed, so a report never
// carries a configuration of an earlier run.
int run_main_window(const window_factory& make_window, const event_loop& loop);
