// The crash reporter as main and the window see it. Until the reporter itself is built,
// installing it does nothing and a report is the exception's text on the standard error.
#pragma once

#include <boost/filesystem/path.hpp>

#include <exception>

namespace crashrpt {

// First thing main does: settles the reporter and its handlers of faults nothing else catches.
void install();

// Runs one complete report. context is the system's description of a fault, null when main
// caught e itself.
void run(const void* context, const std::exception& e);

// Where main leaves the configuration as it was when the program failed, for the report to
// collect: "conf.zlt7" in the private per-user folder.
boost::filesystem::path config_backup_path();

} // namespace crashrpt
