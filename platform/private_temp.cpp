/*
 * Finds or creates the per-user folder under the system temporary directory and opens files in it
 * for appending; open_private_append calls private_temp_dir on each use, so the folder's owner and
 * mode are checked afresh every time.
 */
#include "platform/private_temp.h"

#include <boost/filesystem/operations.hpp>

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

bool is_private_dir(const std::string& dir)
{
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0)
        return false;
    // lstat, not stat, so a symbolic link in the folder's place is refused rather than followed to
    // whatever directory it points at.
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

} // namespace

boost::filesystem::path private_temp_dir() noexcept
{
    try {
        boost::system::error_code ec;
        boost::filesystem::path base = boost::filesystem::temp_directory_path(ec);
        if (ec || base.empty())
            base = "/tmp";
        boost::filesystem::path dir = base / ("zcfg7-" + std::to_string(::geteuid()));
        const std::string d = dir.string();
        // An existing folder is accepted here; the ownership and mode check below then decides
        // whether it may be used.
        if (::mkdir(d.c_str(), 0700) != 0 && errno != EEXIST)
            return {};
        if (!is_private_dir(d))
            return {};
        return dir;
    } catch (...) {
        return {};
    }
}

int open_private_append(const char* file_name) noexcept
{
    try {
        const boost::filesystem::path dir = private_temp_dir();
        if (dir.empty())
            return -1;
        const std::string p = (dir / file_name).string();
        return ::open(p.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    } catch (...) {
        return -1;
    }
}

} // namespace platform
