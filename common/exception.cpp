#include "common/exception.h"

#include "platform/fd_io.h"
#include "platform/private_temp.h"

#include <boost/system/system_error.hpp>
#include <boost/throw_exception.hpp>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <unistd.h>

exception::exception(const std::string& message) : std::runtime_error(message) {}

exception::exception(const boost::format& message) : std::runtime_error(message.str()) {}

exception::~exception() noexcept = default;

namespace {

const char* const log_file_name = "zcfg7_exceptions.txt";

// The log file stays open from the first successful open to the end of the run.
struct exceptions_log {
    int fd = -1;
    std::mutex guard;
    ~exceptions_log()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

exceptions_log& the_log()
{
    static exceptions_log log;
    return log;
}

// "2024-Mar-05 14:07:09", the default text form of a Boost.Date_Time time point.
bool format_local_time(std::string& out)
{
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t now = std::time(nullptr);
    std::tm tm {};
    if (::localtime_r(&now, &tm) == nullptr)
        return false;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%s-%02d %02d:%02d:%02d", tm.tm_year + 1900,
                  months[tm.tm_mon % 12], tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    out = buf;
    return true;
}

// The log is a Windows text file: every line feed goes to disk as CR LF.
void append_text_mode(std::string& out, const std::string& text)
{
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
}

} // namespace

void log_exception(const std::string& what, const boost::format& location) noexcept
{
    try {
        exceptions_log& log = the_log();
        std::lock_guard<std::mutex> lock(log.guard);
        if (log.fd < 0) {
            log.fd = platform::open_private_append(log_file_name);
            if (log.fd < 0)
                return;
        }
        std::string when;
        if (!format_local_time(when))
            return;
        std::string record;
        append_text_mode(record, when + ": " + what + " -- " + location.str() + "\n");
        platform::write_all(log.fd, record.data(), record.size());
    } catch (...) {
        // Losing one record must never replace the error being thrown.
    }
}

void check_error(bool ok)
{
    if (ok)
        return;
    // The Boost exception information carries this function's location.
    BOOST_THROW_EXCEPTION(
        boost::system::system_error(boost::system::error_code(errno, boost::system::system_category())));
}

namespace exception_detail {

namespace {

bool is_identifier_char(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Whether the keyword "operator" starts at i.
bool operator_at(const std::string& s, std::size_t i)
{
    return s.compare(i, 8, "operator") == 0 && (i == 0 || !is_identifier_char(s[i - 1]))
           && (i + 8 == s.size() || !is_identifier_char(s[i + 8]));
}

} // namespace

std::string function_name(const char* pretty)
{
    const std::string text(pretty ? pretty : "");
    std::string with;
    std::string sig = text;
    const std::size_t w = text.find(" [with ");
    if (w != std::string::npos) {
        with = text.substr(w);
        sig = text.substr(0, w);
    }
    // The parameter list starts at the first '(' outside template brackets. An operator's
    // name ("operator()", "operator<<", "operator bool") runs up to its own parameter list,
    // and its brackets are not template brackets.
    int depth = 0;
    std::size_t open = std::string::npos;
    std::size_t op = std::string::npos;
    for (std::size_t i = 0; i < sig.size(); ++i) {
        const char c = sig[i];
        if (depth == 0 && operator_at(sig, i)) {
            op = i;
            std::size_t j = i + 8;
            if (sig.compare(j, 2, "()") == 0)
                j += 2;
            open = sig.find('(', j);
            break;
        }
        if (c == '<')
            ++depth;
        else if (c == '>' && depth > 0)
            --depth;
        else if (c == '(' && depth == 0) {
            open = i;
            break;
        }
    }
    std::string head = open == std::string::npos ? sig : sig.substr(0, open);
    // Drop the return type and specifiers: the name starts after the last blank outside
    // template brackets (and before an operator's own name).
    const std::size_t scan_end = op == std::string::npos ? head.size() : op;
    depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < scan_end; ++i) {
        const char c = head[i];
        if (c == '<')
            ++depth;
        else if (c == '>' && depth > 0)
            --depth;
        else if (c == ' ' && depth == 0)
            start = i + 1;
    }
    std::string name = head.substr(start);
    while (!name.empty() && (name[0] == '*' || name[0] == '&'))
        name.erase(0, 1);
    return name + with;
}

} // namespace exception_detail
