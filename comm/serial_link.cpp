/*
 * Runs a POSIX terminal device as a raw serial line for the protocols, and lists the serial ports
 * the program may open. A serial_link opens its port exclusively and in non-blocking mode, and
 * does all its waiting with poll, bounded by the serial_timeouts set through set_timeouts. write
 * purges the line, sends, then waits for the driver queue to drain. read lowers RTS and collects
 * bytes until the count is reached, a total deadline passes or a silent gap occurs. Port listing
 * scans the tty class in sysfs, adds the ports named in the registry and sorts them; a
 * serial_port_snapshot lets every listing on its thread reuse one scan.
 */
#include "comm/serial_link.h"
#include "comm/serial_port_snapshot.h"

#include "common/s11n.h"
#include "common/s11n_registry.h"
#include "common/translation.h"

#include <boost/filesystem.hpp>
#include <boost/system/system_error.hpp>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <linux/serial.h>
#include <poll.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace comm {

namespace {

using clock = std::chrono::steady_clock;

// The constructor's handler turns this system_error into its system message.
[[noreturn]] void throw_errno()
{
    throw boost::system::system_error(errno, boost::system::system_category());
}

// Only these rates exist. Any other throws EINVAL, which the constructor reports as an open error.
speed_t speed_of(std::uint32_t baud)
{
    switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    case 460800: return B460800;
    case 921600: return B921600;
    default:
        errno = EINVAL;
        throw_errno();
    }
}

// A pseudo-terminal (a simulated line) has no modem lines and refuses modem control.
bool modem_control_refused(int error) { return error == ENOTTY || error == EINVAL; }

// Never negative: a passed deadline gives 0, which callers treat as time used up and which makes
// poll return at once.
int remaining_ms(clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

} // namespace

serial_link::serial_link(const std::string& port, std::uint32_t baud, std::uint8_t parity,
                         std::uint8_t stopbits)
    : link(false), port_(port)
{
    try {
        // Port names come from project files and the registry; only a serial line may be
        // opened and configured, never another device or a file.
        // A port that is simply missing says so, as the system words it.
        struct stat info {};
        // This check comes before is_allowed_serial_port, whose realpath would also fail for a
        // missing path but would give the less exact message.
        if (!port.empty() && port[0] == '/' && ::stat(port.c_str(), &info) != 0)
            throw_errno();
        if (!is_allowed_serial_port(port))
            throw std::runtime_error(tr_utf8("comm", "not a serial port"));
        // O_NONBLOCK keeps open from waiting for a carrier and keeps reads and writes from
        // blocking; all waiting is done by poll.
        fd_ = ::open(port.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd_ < 0)
            throw_errno();
        // An allowed path is checked once more on the open descriptor.
        if (!::isatty(fd_))
            throw std::runtime_error(tr_utf8("comm", "not a serial port"));
        // No sharing: a second opener gets EBUSY while a device operation runs.
        if (::ioctl(fd_, TIOCEXCL) != 0 && !modem_control_refused(errno))
            throw_errno();

        termios tio {};
        if (::tcgetattr(fd_, &tio) != 0)
            throw_errno();
        ::cfmakeraw(&tio);
        tio.c_cflag |= CLOCAL | CREAD;
        tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB);
        tio.c_cflag |= CS8;
        // Parity 1 is odd, 2 is even and any other value is none; stop bits 0 give one stop bit.
        if (parity == 1)
            tio.c_cflag |= PARENB | PARODD;
        else if (parity == 2)
            tio.c_cflag |= PARENB;
        // POSIX has no one and a half stop bits; the line gets two.
        if (stopbits != 0)
            tio.c_cflag |= CSTOPB;
        // With VMIN and VTIME at 0, read returns at once with whatever has arrived; the waiting
        // belongs to poll.
        tio.c_cc[VMIN] = 0;
        tio.c_cc[VTIME] = 0;
        const speed_t speed = speed_of(baud);
        ::cfsetispeed(&tio, speed);
        ::cfsetospeed(&tio, speed);
        if (::tcsetattr(fd_, TCSANOW, &tio) != 0)
            throw_errno();

        int lines = TIOCM_DTR | TIOCM_RTS;
        // Raises DTR and RTS. A pseudo-terminal that refuses this is accepted.
        if (::ioctl(fd_, TIOCMBIS, &lines) != 0 && !modem_control_refused(errno))
            throw_errno();

        // The time-outs start as a default-constructed serial_timeouts until set_timeouts replaces
        // them. reset then empties both queues and lowers RTS.
        timeouts_ = serial_timeouts();
        reset();
    } catch (const std::exception& e) {
        // Closes the descriptor here, because the destructor does not run for a constructor that
        // throws.
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
        std::string text = e.what();
        // For errno failures the system message replaces what(), so only the cause is shown next
        // to the port.
        if (const auto* se = dynamic_cast<const boost::system::system_error*>(&e))
            text = se->code().message();
        THROW_LOGGED(::exception(boost::format(tr_utf8("comm", "Serial port %s open error: %s"))
                                 % port % text));
    }
}

serial_link::~serial_link()
{
    if (fd_ >= 0)
        ::close(fd_);
}

serial_timeouts serial_link::set_timeouts(serial_timeouts& old, const serial_timeouts& timeouts)
{
    // The previous time-outs come back both through old and as the result.
    old = timeouts_;
    timeouts_ = timeouts;
    return old;
}

void serial_link::purge()
{
    if (::tcflush(fd_, TCIOFLUSH) != 0)
        throw_errno();
}

void serial_link::clear_rts()
{
    int lines = TIOCM_RTS;
    if (::ioctl(fd_, TIOCMBIC, &lines) != 0 && !modem_control_refused(errno))
        throw_errno();
}

void serial_link::reset()
{
    purge();
    clear_rts();
}

bool serial_link::write(const std::uint8_t* bytes, std::uint32_t count)
{
    // Discards unread input and unsent output, so bytes left from an earlier exchange cannot be
    // taken for the reply.
    purge();
    // With both write time-outs at 0 there is no limit and poll waits indefinitely. Otherwise the
    // deadline is the constant plus the multiplier per byte, and it covers the whole call,
    // including the drain below.
    const bool limited = timeouts_.write_total_constant != 0 || timeouts_.write_total_multiplier != 0;
    const auto deadline = clock::now()
        + std::chrono::milliseconds(std::uint64_t(timeouts_.write_total_constant)
                                    + std::uint64_t(timeouts_.write_total_multiplier) * count);
    std::uint32_t written = 0;
    while (written < count) {
        const ssize_t n = ::write(fd_, bytes + written, count - written);
        if (n > 0) {
            written += static_cast<std::uint32_t>(n);
            continue;
        }
        // A short write, EAGAIN or EINTR leads to a wait until the port takes more; any other
        // error fails at once.
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        pollfd p {fd_, POLLOUT, 0};
        const int wait = limited ? remaining_ms(deadline) : -1;
        if (limited && wait == 0)
            return false;
        if (::poll(&p, 1, wait) < 0 && errno != EINTR)
            return false;
    }
    // Wait until the driver has sent everything, within the same deadline.
    for (;;) {
        int pending = 0;
        // If the ioctl fails, the drain wait ends as if the queue were empty.
        if (::ioctl(fd_, TIOCOUTQ, &pending) != 0 || pending <= 0)
            break;
        if (limited && remaining_ms(deadline) == 0)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return written == count;
}

bool serial_link::read(std::uint8_t* destination, std::uint32_t count, std::uint32_t& received)
{
    // RTS goes low before every read, the same state reset leaves it in.
    clear_rts();
    received = 0;
    const bool total_limited = timeouts_.read_total_constant != 0 || timeouts_.read_total_multiplier != 0;
    const auto deadline = clock::now()
        + std::chrono::milliseconds(std::uint64_t(timeouts_.read_total_constant)
                                    + std::uint64_t(timeouts_.read_total_multiplier) * count);
    while (received < count) {
        // Until the first byte arrives, only the total deadline counts. After that, each wait is
        // also capped by read_interval, so a silence longer than the interval ends the reply. At
        // 9600 baud with the Modbus time-outs, asking for 256 bytes allows 2565 ms in total but
        // only 100 ms between bytes.
        int wait = total_limited ? remaining_ms(deadline) : -1;
        if (received > 0 && timeouts_.read_interval != 0) {
            const int interval = static_cast<int>(timeouts_.read_interval);
            wait = wait < 0 ? interval : std::min(wait, interval);
        }
        pollfd p {fd_, POLLIN, 0};
        const int ready = ::poll(&p, 1, wait);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // On a time-out the loop stops, received keeps the partial count, and the call returns
        // false.
        if (ready == 0)
            break;
        // n == 0 or a real error ends the read. EAGAIN or EINTR retries, unless poll reported a
        // hang-up or an error.
        const ssize_t n = ::read(fd_, destination + received, count - received);
        if (n > 0)
            received += static_cast<std::uint32_t>(n);
        else if (n == 0 || (errno != EAGAIN && errno != EINTR))
            break;
        else if (p.revents & (POLLHUP | POLLERR))
            break;
    }
    return received == count;
}

bool serial_port_less(const std::string& a, const std::string& b)
{
    // Only names of COM followed by a number of at least 1 compare by number, so COM2 sorts before
    // COM10. COM0 or COMX give 0 and fall through to the rules below.
    auto com_number = [](const std::string& s) -> long {
        if (s.size() <= 3 || s.compare(0, 3, "COM") != 0)
            return 0;
        return std::strtol(s.c_str() + 3, nullptr, 10);
    };
    const long na = com_number(a);
    const long nb = com_number(b);
    if (na >= 1 && nb >= 1)
        return na < nb;
    // Device paths the way COM names go: "/dev/ttyS2" before "/dev/ttyS10". Only paths, so
    // that every pair that is neither two COM names nor two paths keeps the byte order.
    if (a.empty() || b.empty() || a[0] != '/' || b[0] != '/')
        return a < b;
    const auto split = [](const std::string& s) {
        // Splits off the trailing digits. /dev/ttyS0 gives the prefix /dev/ttyS and an empty digit
        // string, so ttyS0 sorts before ttyS1.
        const std::size_t digits = s.find_last_not_of("0123456789") + 1;
        const std::size_t significant = std::min(s.find_first_not_of('0', digits), s.size());
        // (text before the number, the number's digits without leading zeros)
        return std::make_pair(s.substr(0, digits), s.substr(significant));
    };
    const auto pa = split(a);
    const auto pb = split(b);
    if (pa.first != pb.first)
        return pa.first < pb.first;
    // The numbers compared by their digits, which no length limits; "ttyS01" and "ttyS1" by
    // their text, so that only equal names are equivalent.
    if (pa.second.size() != pb.second.size())
        return pa.second.size() < pb.second.size();
    if (pa.second != pb.second)
        return pa.second < pb.second;
    return a < b;
}

namespace {

// The UART type the kernel reports for a serial-core port (0: no UART found), or -1 when the
// tty is not such a port.
long uart_type(const boost::filesystem::path& tty_dir)
{
    // The sysfs type file answers for serial-core ports. Without it, only a name of ttyS followed
    // by digits is asked directly with TIOCGSERIAL.
    std::ifstream type_file((tty_dir / "type").string());
    long type = -1;
    if (type_file >> type)
        return type;
    const std::string name = tty_dir.filename().string();
    if (name.size() <= 4 || name.compare(0, 4, "ttyS") != 0
        || name.find_first_not_of("0123456789", 4) != std::string::npos)
        return -1;
    const int fd = ::open(("/dev/" + name).c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // A port that cannot be opened counts as having no UART, so the scan leaves it out.
    if (fd < 0)
        return 0;
    serial_struct info {};
    const bool known = ::ioctl(fd, TIOCGSERIAL, &info) == 0;
    ::close(fd);
    return known ? info.type : 0;
}

bool is_serial_line(dev_t device)
{
    const unsigned int major_number = major(device);
    const unsigned int minor_number = minor(device);
    // Pseudo-terminal lines (the Unix 98 slave majors).
    if (major_number >= 136 && major_number <= 143)
        return true;
    // /dev/tty, /dev/console, /dev/ptmx, and the virtual consoles.
    if (major_number == 5 || (major_number == 4 && minor_number < 64))
        return false;
    // Every other terminal driver registers its lines in the tty class.
    boost::system::error_code ec;
    // The sysfs entry of the device number links to its class; failing to read that link rejects
    // the device.
    const boost::filesystem::path subsystem = boost::filesystem::read_symlink(
        "/sys/dev/char/" + std::to_string(major_number) + ":" + std::to_string(minor_number)
            + "/subsystem",
        ec);
    return !ec && subsystem.filename() == "tty";
}

} // namespace

namespace {

struct port_snapshot {
    // depth is the nesting count of live serial_port_snapshot objects on this thread; names holds
    // the scan made by the outermost one.
    int depth = 0;
    std::deque<std::string> names;
};

port_snapshot& this_thread_snapshot()
{
    // Each thread has its own snapshot, so a snapshot on one thread never changes what another
    // thread lists.
    static thread_local port_snapshot snapshot;
    return snapshot;
}

std::deque<std::string> scan_serial_ports()
{
    namespace fs = boost::filesystem;
    std::deque<std::string> names;
    boost::system::error_code ec;
    const fs::path ttys("/sys/class/tty");
    for (fs::directory_iterator it(ttys, ec), end; !ec && it != end; it.increment(ec)) {
        // Only ttys with a device behind them are ports; the virtual consoles have none.
        boost::system::error_code exists_ec;
        // Ports of type -1, which are not serial-core ports, are kept. Only type 0, a registered
        // port without a UART, is skipped.
        if (fs::exists(it->path() / "device", exists_ec) && uart_type(it->path()) != 0)
            names.push_back("/dev/" + it->path().filename().string());
    }

    // A damaged registry costs the extra ports, never the list.
    const std::string key = serial_ports_key();
    if (s11n::registry::exists(key)) {
        s11n::storage values;
        try {
            s11n::registry::read(values, key);
        } catch (const s11n::registry::read_error&) {
            values.clear();
        }
        for (const s11n::storage& value : values) {
            // Only plain, non-empty text values count as names; entries with children or binary
            // data are skipped. Duplicates and paths that fail is_allowed_serial_port are dropped
            // below.
            if (value.size() != 0 || value.is_binary() || value.value().empty())
                continue;
            if (std::find(names.begin(), names.end(), value.value()) == names.end()
                && is_allowed_serial_port(value.value()))
                names.push_back(value.value());
        }
    }
    // Scanned ports and registry ports end up in one order given by serial_port_less.
    std::sort(names.begin(), names.end(), serial_port_less);
    return names;
}

} // namespace

std::deque<std::string> serial_port_names()
{
    const port_snapshot& snapshot = this_thread_snapshot();
    // Inside a snapshot the result is a copy of its one scan; outside a snapshot each call scans
    // again.
    if (snapshot.depth > 0)
        return snapshot.names;
    return scan_serial_ports();
}

serial_port_snapshot::serial_port_snapshot()
{
    port_snapshot& snapshot = this_thread_snapshot();
    // Only the outermost snapshot scans; inner ones reuse its list.
    if (snapshot.depth == 0)
        snapshot.names = scan_serial_ports();
    ++snapshot.depth;
}

serial_port_snapshot::~serial_port_snapshot()
{
    port_snapshot& snapshot = this_thread_snapshot();
    // The last snapshot on the thread drops the list, so the next listing outside any snapshot
    // scans afresh.
    if (--snapshot.depth == 0)
        snapshot.names.clear();
}

std::string serial_ports_key() { return s11n::registry::program_key() + "\\serial_ports"; }

bool is_allowed_serial_port(const std::string& port)
{
    if (port.empty() || port[0] != '/')
        return false;
    // realpath resolves every symbolic link, so a link is judged by the file it points to. A link
    // under /dev that points elsewhere is refused, and a link elsewhere that points into /dev can
    // pass.
    char* resolved = ::realpath(port.c_str(), nullptr);
    if (!resolved)
        return false;
    const std::string path(resolved);
    std::free(resolved);
    struct stat info {};
    // The resolved path must lie under /dev/, be a character device, and pass is_serial_line by
    // its device number.
    return path.compare(0, 5, "/dev/") == 0 && ::stat(path.c_str(), &info) == 0
        && S_ISCHR(info.st_mode) && is_serial_line(info.st_rdev);
}

} // namespace comm
