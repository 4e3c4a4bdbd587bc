// A private per-user temporary folder.
//
// Linux shares /tmp between users, so files with fixed names (the exceptions log, crash
// reports) live in one folder that only the current user can enter: <temp>/zcfg7-<uid>,
// mode 0700, owned by the user and not a symbolic link. Everything that used the
// system temporary directory with a fixed file name uses this folder instead.
#pragma once

#include <boost/filesystem/path.hpp>

namespace platform {

// Returns the folder, creating it when missing. Returns an empty path when the folder
// cannot be created or is not safe to use (foreign owner, wider mode, a link); never throws.
boost::filesystem::path private_temp_dir() noexcept;

// Opens (creating with mode 0600) a file inside the private folder for appending, refusing
// to follow a symbolic link. Returns a file descriptor, or -1.
int open_private_append(const char* file_name) noexcept;

} // namespace platform
