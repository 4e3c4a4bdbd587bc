#include "platform/run_marker.h"

#include "platform/private_temp.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

namespace {

// The marker's file, opened for locking; -1 when there is no private folder or the name
// would leave it.
int open_marker(const std::string& name) noexcept
{
    try {
        if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
            return -1;
        const auto dir = private_temp_dir();
        if (dir.empty())
            return -1;
        const std::string path = (dir / name).string();
        return ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    } catch (...) {
        return -1;
    }
}

bool lock_now(int fd) noexcept
{
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

} // namespace

run_marker::run_marker(const std::string& name) noexcept
{
    const int fd = open_marker(name);
    if (fd < 0)
        return;
    if (!lock_now(fd)) {
        ::close(fd);
        return;
    }
    fd_ = fd;
}

run_marker::~run_marker()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool run_marker::exists(const std::string& name) noexcept
{
    const int fd = open_marker(name);
    if (fd < 0)
        return false;
    // A lock taken through another open file of the same process conflicts too, so the
    // holder's own question is answered like anybody else's.
    const bool free = lock_now(fd);
    ::close(fd);
    return !free;
}

} // namespace platform
