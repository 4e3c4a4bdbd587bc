#include "platform/replace_file.h"

#include "platform/fd_io.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Creates a new file ".<name>.<random>.tmp" beside the target; -1 with errno on failure.
int create_temporary(const boost::filesystem::path& target, int mode, boost::filesystem::path& temporary)
{
    std::random_device seed;
    std::mt19937 random(seed());
    const boost::filesystem::path folder = target.parent_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(random()));
        const std::string name = "." + target.filename().string() + "." + suffix + ".tmp";
        temporary = folder.empty() ? boost::filesystem::path(name) : folder / name;
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                              mode == usual_mode ? 0666 : 0600);
        if (fd >= 0)
            return fd;
        if (errno != EEXIST)
            return -1;
    }
    errno = EEXIST;
    return -1;
}

void sync_folder(const boost::filesystem::path& target)
{
    const boost::filesystem::path folder =
        target.parent_path().empty() ? boost::filesystem::path(".") : target.parent_path();
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

int replace_file(const boost::filesystem::path& target, const void* data, std::size_t size, int mode)
{
    boost::filesystem::path temporary;
    const int fd = create_temporary(target, mode, temporary);
    if (fd < 0)
        return errno;
    int rc = 0;
    if (mode != usual_mode) {
        if (::fchmod(fd, static_cast<mode_t>(mode)) != 0)
            rc = errno;
    } else {
        struct stat st {};
        if (::stat(target.c_str(), &st) == 0)
            ::fchmod(fd, st.st_mode & 07777);
    }
    if (rc == 0 && !write_all(fd, data, size))
        rc = errno;
    if (rc == 0 && ::fsync(fd) != 0)
        rc = errno;
    if (::close(fd) != 0 && rc == 0)
        rc = errno;
    if (rc == 0 && ::rename(temporary.c_str(), target.c_str()) != 0)
        rc = errno;
    if (rc != 0) {
        ::unlink(temporary.c_str());
        return rc;
    }
    sync_folder(target);
    return 0;
}

} // namespace platform
