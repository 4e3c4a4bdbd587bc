// A pseudo-terminal whose line end stands in for a serial port of the machine.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

namespace test {

class pty_line {
public:
    pty_line()
    {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0)
            name_ = ::ptsname(master_);
    }
    ~pty_line()
    {
        if (master_ >= 0)
            ::close(master_);
    }
    pty_line(const pty_line&) = delete;
    pty_line& operator=(const pty_line&) = delete;
    const std::string& name() const { return name_; }

private:
    int master_ = -1;
    std::string name_;
};

} // namespace test
