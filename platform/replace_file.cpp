#include "platform/replace_file.h"

#include "platform/fd_io.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

bool replace_file_testing::named_only = false;
void (*replace_file_testing::after_part)() = nullptr;

namespace {

const std::size_t random_digits = 8;
const char temporary_suffix[] = ".tmp";

boost::filesystem::path folder_of(const boost::filesystem::path& target)
{
    return target.parent_path().empty() ? boost::filesystem::path(".") : target.parent_path();
}

// Every new file for target is named ".<name>.<8 hex digits>.tmp"; this is the part before
// the digits.
std::string temporary_prefix(const boost::filesystem::path& target)
{
    return "." + target.filename().string() + ".";
}

bool is_temporary_name(const std::string& name, const std::string& prefix)
{
    const std::size_t suffix_size = sizeof temporary_suffix - 1;
    if (name.size() != prefix.size() + random_digits + suffix_size
        || name.compare(0, prefix.size(), prefix) != 0
        || name.compare(name.size() - suffix_size, suffix_size, temporary_suffix) != 0)
        return false;
    for (std::size_t i = prefix.size(); i < prefix.size() + random_digits; ++i) {
        const char c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

boost::filesystem::path random_name(const boost::filesystem::path& folder, const std::string& prefix,
                                    std::mt19937& random)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(random()));
    return folder / (prefix + digits + temporary_suffix);
}

// The lock tells the cleaning of other saves that this new file is in use. Where the file
// system has no locks, the other saves cannot lock it either and so leave it alone.
void hold(int fd)
{
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
}

bool same_file(int fd, const boost::filesystem::path& name)
{
    struct stat by_fd {}, by_name {};
    return ::fstat(fd, &by_fd) == 0 && ::lstat(name.c_str(), &by_name) == 0
        && by_fd.st_dev == by_name.st_dev && by_fd.st_ino == by_name.st_ino;
}

// Writes the pieces to the new file, asking the disk to start on each at once.
class file_sink : public piece_sink {
public:
    explicit file_sink(int fd) : fd_(fd) {}

    bool write(const void* data, std::size_t size) override
    {
        if (error_ != 0)
            return false;
        if (!write_all(fd_, data, size)) {
            error_ = errno != 0 ? errno : EIO;
            return false;
        }
        // Only a start: the final fsync waits for the pieces and reports their errors.
        ::sync_file_range(fd_, static_cast<off64_t>(written_), static_cast<off64_t>(size), SYNC_FILE_RANGE_WRITE);
        written_ += size;
        return true;
    }

    int error() const { return error_; }

private:
    int fd_;
    int error_ = 0;
    std::size_t written_ = 0;
};

// Gives the new file its permissions and the bytes, and flushes it to disk. 0 or the errno.
int fill(int fd, const boost::filesystem::path& target, int mode, const std::function<void(piece_sink&)>& produce)
{
    if (mode != usual_mode) {
        if (::fchmod(fd, static_cast<mode_t>(mode)) != 0)
            return errno;
    } else {
        struct stat st {};
        if (::stat(target.c_str(), &st) == 0)
            ::fchmod(fd, st.st_mode & 07777);
    }
    file_sink sink(fd);
    produce(sink);
    if (sink.error() != 0)
        return sink.error();
    if (::fsync(fd) != 0)
        return errno;
    return 0;
}

// Links an unnamed file to a fresh name of the pattern. 0 or the errno.
int link_unnamed(int fd, const boost::filesystem::path& folder, const std::string& prefix,
                 std::mt19937& random, boost::filesystem::path& temporary)
{
    // Through /proc for an ordinary user; AT_EMPTY_PATH where /proc is missing and the
    // process may use it.
    const std::string by_proc = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = random_name(folder, prefix, random);
        if (::linkat(AT_FDCWD, by_proc.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return 0;
        if (errno == EEXIST)
            continue;
        if (::linkat(fd, "", AT_FDCWD, temporary.c_str(), AT_EMPTY_PATH) == 0)
            return 0;
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

// Creates and locks a new named file of the pattern; -1 with errno on failure.
int create_named(const boost::filesystem::path& folder, const std::string& prefix, mode_t perm,
                 std::mt19937& random, boost::filesystem::path& temporary)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = random_name(folder, prefix, random);
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, perm);
        if (fd < 0) {
            if (errno != EEXIST)
                return -1;
            continue;
        }
        hold(fd);
        // Another save's cleaning may have taken the name away between the creation and the
        // lock, thinking it stale; once locked, the name stays.
        if (same_file(fd, temporary))
            return fd;
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
}

// Removes what killed saves of target left: names of the pattern only, regular files of this
// user only, and none that a save in progress holds locked.
void remove_stale_temporaries(const boost::filesystem::path& folder, const std::string& prefix)
{
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir))
        if (is_temporary_name(entry->d_name, prefix))
            names.emplace_back(entry->d_name);
    const int dir_fd = ::dirfd(dir);
    const uid_t user = ::geteuid();
    for (const std::string& name : names) {
        const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
        int fd = ::openat(dir_fd, name.c_str(), O_RDONLY | flags);
        if (fd < 0 && errno == EACCES)
            fd = ::openat(dir_fd, name.c_str(), O_WRONLY | flags);
        if (fd < 0)
            continue;
        struct stat opened {};
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == user
            && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // Unlink only the file that was checked, not one renamed into its place since.
            struct stat named {};
            if (::fstatat(dir_fd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0
                && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
                ::unlinkat(dir_fd, name.c_str(), 0);
        }
        ::close(fd);
    }
    ::closedir(dir);
}

void sync_folder(const boost::filesystem::path& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

int replace_file(const boost::filesystem::path& target, const void* data, std::size_t size, int mode)
{
    return replace_file_streamed(
        target,
        [data, size](piece_sink& sink) {
            const char* bytes = static_cast<const char*>(data);
            const std::size_t part = replace_file_testing::after_part ? size / 2 : size;
            if (!sink.write(bytes, part))
                return;
            if (replace_file_testing::after_part)
                replace_file_testing::after_part();
            sink.write(bytes + part, size - part);
        },
        mode);
}

int replace_file_streamed(const boost::filesystem::path& target, const std::function<void(piece_sink&)>& produce,
                          int mode)
{
    const boost::filesystem::path folder = folder_of(target);
    const std::string prefix = temporary_prefix(target);
    const mode_t perm = mode == usual_mode ? 0666 : 0600;
    std::random_device seed;
    std::mt19937 random(seed());
    boost::filesystem::path temporary;

    // Unnamed first: a process killed while writing leaves nothing, the kernel frees the
    // file. It gets its name only once it is complete.
    int fd = -1;
    // A failure of produce takes the new file away, as a failed write does.
    const auto filled = [&](bool named) {
        try {
            return fill(fd, target, mode, produce);
        } catch (...) {
            if (named)
                ::unlink(temporary.c_str());
            ::close(fd);
            throw;
        }
    };
    if (!replace_file_testing::named_only) {
        fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, perm);
        if (fd >= 0) {
            hold(fd);
            if (const int rc = filled(false)) {
                ::close(fd);
                return rc;
            }
            if (link_unnamed(fd, folder, prefix, random, temporary) != 0) {
                ::close(fd);
                fd = -1;
            }
        }
    }
    if (fd < 0) {
        fd = create_named(folder, prefix, perm, random, temporary);
        if (fd < 0)
            return errno;
        if (const int rc = filled(true)) {
            ::unlink(temporary.c_str());
            ::close(fd);
            return rc;
        }
    }

    // Renamed while still locked. The file is closed only afterwards; fsync has already
    // reported any error of writing it out that the close could.
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int rc = errno;
        ::unlink(temporary.c_str());
        ::close(fd);
        return rc;
    }
    ::close(fd);
    remove_stale_temporaries(folder, prefix);
    sync_folder(folder);
    return 0;
}

} // namespace platform
