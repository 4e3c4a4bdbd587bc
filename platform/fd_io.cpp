/*
 * Writes a whole buffer to a descriptor with write(2), advancing past each short write and
 * retrying calls interrupted by a signal.
 */
#include "platform/fd_io.h"

#include <cerrno>
#include <sys/types.h>
#include <unistd.h>

namespace platform {

bool write_all(int fd, const void* data, std::size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace platform
