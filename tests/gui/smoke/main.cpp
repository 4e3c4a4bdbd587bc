/*
 * Runs the GUI smoke tests against a private Xvfb server that it starts and stops itself. main
 * starts the server, points DISPLAY and the Qt platform at it, runs the tests and stops the server
 * afterwards. server_pid is the state shared by start_server and stop_server. When only listing
 * tests, no server is started.
 */
#include "support/gui_test_app.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The server's process id: 0 when none runs, and -1 after a failed fork, which stop_server ignores
// because it only acts on positive values.
pid_t server_pid = 0;

void stop_server()
{
    if (server_pid > 0) {
        kill(server_pid, SIGTERM);
        // Waiting reaps the child, so no zombie is left, and the next start begins from a clean
        // state.
        waitpid(server_pid, nullptr, 0);
        server_pid = 0;
    }
}

// Starts a private X server and answers its display number; -displayfd lets the server pick a
// free one, so parallel runs never collide.
int start_server()
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    server_pid = fork();
    if (server_pid == 0) {
        close(fds[0]);
        // The child's output goes to /dev/null so the server's messages do not mix with the test
        // report.
        const int devnull = open("/dev/null", O_WRONLY);
        if (devnull >= 0) {
            dup2(devnull, STDOUT_FILENO);
            dup2(devnull, STDERR_FILENO);
        }
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x800x24", "-br",
            "-nolisten", "tcp", static_cast<char*>(nullptr));
        // Reached only when exec failed. The parent then reads end-of-file with nothing read and
        // answers -1.
        _exit(127);
    }
    // The parent closes its write end so that read sees end-of-file once the child closes or
    // exits.
    close(fds[1]);
    if (server_pid < 0) {
        close(fds[0]);
        return -1;
    }
    char buffer[32] = {};
    std::size_t used = 0;
    // Reads until a newline, end-of-file or a full buffer, always keeping one byte for the
    // terminator. For example, "42\n" gives 42.
    while (used + 1 < sizeof buffer) {
        const ssize_t n = read(fds[0], buffer + used, sizeof buffer - 1 - used);
        if (n <= 0)
            break;
        used += static_cast<std::size_t>(n);
        if (std::memchr(buffer, '\n', used))
            break;
    }
    close(fds[0]);
    // A reply that does not begin with a digit counts as a failure rather than display 0.
    if (used == 0 || buffer[0] < '0' || buffer[0] > '9')
        return -1;
    return std::atoi(buffer);
}

} // namespace

int main(int argc, char** argv)
{
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0)
            listing = true;
    // Listing tests needs no display, so test discovery works without Xvfb.
    if (!listing) {
        const int display = start_server();
        if (display < 0) {
            std::fprintf(stderr, "the virtual X server (Xvfb) could not be started\n");
            // Ends a server that may have started but never gave a display number.
            stop_server();
            return 1;
        }
        setenv("DISPLAY", (":" + std::to_string(display)).c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    }
    const int result = test::run_gui_tests(argc, argv);
    stop_server();
    return result;
}
