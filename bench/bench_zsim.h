// What the device benchmarks share: the simulator process they run against (started once,
// stopped at exit) and a link that counts the frames going out.
#pragma once

#include "comm/link.h"
#include "support/build_paths.h"

#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Declared here so that both spawns below hand the benchmark's own environment to the child.
extern char** environ;

namespace bench {

// Runs zsim for the object's lifetime: the constructor returns only after the child printed its
// ready line, and the destructor ends and reaps it; copies are deleted so no two objects stop the
// same pid.
class simulator_process {
public:
    // zsim on host with the extra options, after "--host HOST".
    explicit simulator_process(const std::string& host, std::vector<std::string> extra = {})
    {
        int out[2];
        // O_CLOEXEC keeps both ends out of the child; the dup2 below gives the child a stdout
        // without that flag, so only fd 1 reaches zsim.
        if (::pipe2(out, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        const std::string& zsim = test::zsim_path();
        std::vector<std::string> args = {zsim, "--host", host};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        const int rc = ::posix_spawn(&pid_, zsim.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        if (rc != 0) {
            ::close(out[0]);
            throw std::runtime_error("zsim could not be started");
        }
        std::string line;
        char c = 0;
        pollfd p {out[0], POLLIN, 0};
        // Reads one byte at a time until the first newline; it also stops when 5000 ms pass
        // without output or at end of file.
        while (line.find('\n') == std::string::npos && ::poll(&p, 1, 5000) > 0 && ::read(out[0], &c, 1) == 1)
            line += c;
        ::close(out[0]);
        // A timeout, an early exit or any other first line fails here; stop() kills and reaps the
        // child, since no destructor runs for an object whose constructor throws.
        if (line != "zsim ready\n") {
            stop();
            throw std::runtime_error("zsim did not come up on " + host);
        }
    }
    ~simulator_process() { stop(); }
    simulator_process(const simulator_process&) = delete;
    simulator_process& operator=(const simulator_process&) = delete;

private:
    void stop()
    {
        // pid_ is -1 before the spawn and after a stop, so a second call does nothing.
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }

    pid_t pid_ = -1;
};

// Counts the frames that go out, i.e. the commands with all their tries, and the bytes each
// way; keeps the frames written while asked to.
class counting_link : public comm::link {
public:
    // Takes ownership of inner and reports the same network as it.
    explicit counting_link(comm::link* inner) : comm::link(inner->network()), inner_(inner) {}
    void reset() override { inner_->reset(); }
    bool write(const std::uint8_t* bytes, std::uint32_t count) override
    {
        // Each write call counts as one frame, so a retried command counts once per try.
        ++frames;
        bytes_out += count;
        if (keep)
            kept.emplace_back(bytes, bytes + count);
        return inner_->write(bytes, count);
    }
    bool read(std::uint8_t* destination, std::uint32_t count, std::uint32_t& received) override
    {
        const bool ok = inner_->read(destination, count, received);
        // Adds whatever count the inner link reports as received, whether or not the read
        // succeeded.
        bytes_in += received;
        return ok;
    }
    std::uint64_t frames = 0;
    std::uint64_t bytes_out = 0;
    std::uint64_t bytes_in = 0;
    bool keep = false;
    std::vector<std::vector<std::uint8_t>> kept;

private:
    std::unique_ptr<comm::link> inner_;
};

// A pair of connected ptys made by socat, stopped with the object.
class pty_pair {
public:
    pty_pair()
    {
        char pattern[] = "/tmp/zcfg7-bench-pty-XXXXXX";
        // mkdtemp replaces the XXXXXX in the writable array itself, so dir_ gets the real folder
        // name.
        if (::mkdtemp(pattern) == nullptr)
            throw std::runtime_error("no folder for the ptys");
        dir_ = pattern;
        device_end = dir_ + "/device";
        host_end = dir_ + "/host";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        // raw with echo=0 passes bytes unchanged; link= makes socat create the two named symlinks
        // to its ptys.
        std::vector<std::string> args = {"socat", "pty,raw,echo=0,link=" + device_end,
                                         "pty,raw,echo=0,link=" + host_end};
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // posix_spawnp looks socat up on PATH.
        const int rc = ::posix_spawnp(&pid_, "socat", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0)
            throw std::runtime_error("socat could not be started");
        // Polls every 5 ms for both links, giving up after 1000 tries, which is about 5 s.
        for (int i = 0; i < 1000 && !(::access(device_end.c_str(), F_OK) == 0 && ::access(host_end.c_str(), F_OK) == 0); ++i)
            ::usleep(5000);
        if (::access(host_end.c_str(), F_OK) != 0)
            throw std::runtime_error("socat made no ptys");
    }
    // The links are removed before the folder, because rmdir only removes an empty folder.
    ~pty_pair()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
        ::unlink(device_end.c_str());
        ::unlink(host_end.c_str());
        ::rmdir(dir_.c_str());
    }
    pty_pair(const pty_pair&) = delete;
    pty_pair& operator=(const pty_pair&) = delete;

    std::string device_end, host_end;

private:
    std::string dir_;
    pid_t pid_ = -1;
};

} // namespace bench
