// Replacing a file as a whole, so that a crash or a failed write never leaves half a file.
#pragma once

#include <boost/filesystem/path.hpp>

#include <cstddef>
#include <functional>

namespace platform {

// The mode argument that gives the new file the permissions a freshly created file gets
// (0666 less the umask), or those of the target when it exists.
constexpr int usual_mode = -1;

// Writes the bytes to a new file beside target, flushes it to disk and renames it over
// target, then flushes the folder: target is always either the old file or the whole new
// one. The new file gets exactly mode when it is not usual_mode. Returns 0, or the errno of
// the failing step; the new file is then removed and target is left untouched.
//
// The new file is written without a name where the file system allows it, so a process
// killed while writing leaves nothing behind; it gets its name ".<target name>.<8 hex
// digits>.tmp" only for the moment before the rename (and for the whole write where unnamed
// files are not supported). A successful replace removes the files of that pattern for the
// same target that a killed save left: only regular files owned by the user and held by no
// save in progress (each save holds an flock on its new file until the rename).
int replace_file(const boost::filesystem::path& target, const void* data, std::size_t size,
                 int mode = usual_mode);

// Takes the bytes of a new file piece by piece while it is made; the disk starts writing
// each piece as it comes, so that little is left for the final flush.
class piece_sink {
public:
    virtual ~piece_sink() = default;
    // False once a write has failed; later pieces are then dropped.
    virtual bool write(const void* data, std::size_t size) = 0;
};

// As replace_file, with the bytes handed over by produce, in order, while the new file is
// written. An exception from produce passes through; the new file is then removed and
// target is left untouched, as on any other failure. Where an unnamed new file cannot be
// given its name, produce is called once more, from the start, for a named one.
int replace_file_streamed(const boost::filesystem::path& target, const std::function<void(piece_sink&)>& produce,
                          int mode = usual_mode);

// Test-only switches of replace_file; the program leaves them as they are.
struct replace_file_testing {
    // Write through a named new file even where an unnamed one is possible.
    static bool named_only;
    // Called after the first half of the bytes went into the new file and before the rest:
    // a test stops or kills the process there to play a save killed midway.
    static void (*after_part)();
};

} // namespace platform
