// Replacing a file as a whole, so that a crash or a failed write never leaves half a file.
#pragma once

#include <boost/filesystem/path.hpp>

#include <cstddef>

namespace platform {

// The mode argument that gives the new file the permissions a freshly created file gets
// (0666 less the umask), or those of the target when it exists.
constexpr int usual_mode = -1;

// Writes the bytes to a new file beside target, flushes it to disk and renames it over
// target, then flushes the folder: target is always either the old file or the whole new
// one. The new file gets exactly mode when it is not usual_mode. Returns 0, or the errno of
// the failing step; the new file is then removed and target is left untouched.
int replace_file(const boost::filesystem::path& target, const void* data, std::size_t size,
                 int mode = usual_mode);

} // namespace platform
