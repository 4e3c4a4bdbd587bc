// Opening a file with the program the user's desktop chose for its type.
//
// The desktop's opener (xdg-open) is started through the one launcher: from an argument list,
// never through a shell, detached, so no file name can change what runs and the opened
// program outlives the tool. Tests replace the opener to see what would have been opened.
#pragma once

#include <functional>
#include <string>

namespace platform {

// What opens a file; true when the opening program could be started.
using file_opener = std::function<bool(const std::string& path)>;

// Opens path (UTF-8) with the opener in use. A relative path is passed with a leading "./",
// so that a name beginning with "-" can never be read as an option. Returns false when the
// opener could not be started (no desktop opener installed); never throws.
bool open_file(const std::string& path) noexcept;

// Installs opener in place of the desktop's and returns the one it replaces; an empty opener
// restores the desktop's.
file_opener install_file_opener(file_opener opener);

} // namespace platform
