#include "platform/launch.h"

#include "platform/fd_io.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {

namespace {

bool read_whole(int fd, void* out, std::size_t size)
{
    auto* p = static_cast<char*>(out);
    while (size > 0) {
        const ssize_t r = ::read(fd, p, size);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        p += r;
        size -= static_cast<std::size_t>(r);
    }
    return true;
}

// Whether a thread other than the main one still runs in the process.
bool other_threads_live(pid_t pid) noexcept
{
    char name[64];
    std::snprintf(name, sizeof name, "/proc/%d/task", static_cast<int>(pid));
    DIR* dir = ::opendir(name);
    if (dir == nullptr)
        return false;
    bool other = false;
    while (const dirent* e = ::readdir(dir)) {
        if (e->d_name[0] != '.' && std::atoi(e->d_name) != static_cast<int>(pid)) {
            other = true;
            break;
        }
    }
    ::closedir(dir);
    return other;
}

} // namespace

pid_t launch_detached(const std::string& program, const std::vector<std::string>& arguments) noexcept
{
    try {
        if (program.empty()) {
            errno = ENOENT;
            return -1;
        }
        // Everything the children need is made before the fork: after it, in a process that
        // runs other threads, only async-signal-safe calls are allowed.
        std::vector<std::string> strings;
        strings.reserve(arguments.size() + 1);
        strings.push_back(program);
        strings.insert(strings.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& s : strings)
            argv.push_back(&s[0]);
        argv.push_back(nullptr);
        const bool search_path = program.find('/') == std::string::npos;

        // ids: the grandchild's process id; status: its exec error, or end of file once
        // the exec succeeded (the descriptor closes on exec).
        int ids[2] = {-1, -1};
        int status[2] = {-1, -1};
        if (::pipe2(ids, O_CLOEXEC) != 0)
            return -1;
        if (::pipe2(status, O_CLOEXEC) != 0) {
            const int e = errno;
            ::close(ids[0]);
            ::close(ids[1]);
            errno = e;
            return -1;
        }
        const pid_t child = ::fork();
        if (child < 0) {
            const int e = errno;
            for (int fd : {ids[0], ids[1], status[0], status[1]})
                ::close(fd);
            errno = e;
            return -1;
        }
        if (child == 0) {
            ::setsid();
            const pid_t grandchild = ::fork();
            if (grandchild == 0) {
                sigset_t none;
                sigemptyset(&none);
                ::sigprocmask(SIG_SETMASK, &none, nullptr);
                const int null_fd = ::open("/dev/null", O_RDWR);
                if (null_fd >= 0) {
                    ::dup2(null_fd, 0);
                    ::dup2(null_fd, 1);
                    ::dup2(null_fd, 2);
                    if (null_fd > 2)
                        ::close(null_fd);
                }
                if (search_path)
                    ::execvp(argv[0], argv.data());
                else
                    ::execv(argv[0], argv.data());
                const int e = errno;
                write_all(status[1], &e, sizeof e);
                ::_exit(127);
            }
            write_all(ids[1], &grandchild, sizeof grandchild);
            ::_exit(grandchild < 0 ? 1 : 0);
        }
        ::close(ids[1]);
        ::close(status[1]);
        int wstatus = 0;
        while (::waitpid(child, &wstatus, 0) < 0 && errno == EINTR) {
        }
        pid_t pid = -1;
        const bool have_id = read_whole(ids[0], &pid, sizeof pid) && pid > 0;
        ::close(ids[0]);
        int exec_error = 0;
        const bool failed = read_whole(status[0], &exec_error, sizeof exec_error);
        ::close(status[0]);
        if (!have_id) {
            errno = EAGAIN;
            return -1;
        }
        if (failed) {
            errno = exec_error;
            return -1;
        }
        return pid;
    } catch (...) {
        errno = ENOMEM;
        return -1;
    }
}

bool is_executable_file(const std::string& path) noexcept
{
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return false;
    return S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

bool process_running(pid_t pid) noexcept
{
    if (pid <= 0)
        return false;
    if (::kill(pid, 0) != 0 && errno == ESRCH)
        return false;
    // A process whose parent does not reap it stays a zombie: it has ended all the same.
    char name[64];
    std::snprintf(name, sizeof name, "/proc/%d/stat", static_cast<int>(pid));
    const int fd = ::open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buffer[512];
    const ssize_t n = ::read(fd, buffer, sizeof buffer - 1);
    ::close(fd);
    if (n <= 0)
        return false;
    buffer[n] = '\0';
    const char* paren = std::strrchr(buffer, ')');
    if (paren == nullptr || paren[1] == '\0' || paren[2] == '\0')
        return true;
    const char state = paren[2];
    if (state == 'X')
        return false;
    if (state != 'Z')
        return true;
    // A main thread that ended before the others shows as a zombie while they still run and
    // still hold the process's files (and the locks on them): the process ends with its last
    // thread.
    return other_threads_live(pid);
}

bool signal_process(pid_t pid, int sig) noexcept
{
    return pid > 0 && ::kill(pid, sig) == 0;
}

} // namespace platform
