// The program's exception base, the logging throw and the exceptions log.
//
// Every model error is thrown through throw_logged, which first appends one record
// (local time, message, source location) to "zcfg7_exceptions.txt" in the user's private
// temporary folder. The location goes only into the log, never into the message.
#pragma once

#include <boost/exception/exception.hpp>
#include <boost/format.hpp>

#include <stdexcept>
#include <string>

class exception : public std::runtime_error, public boost::exception {
public:
    explicit exception(const std::string& message);
    explicit exception(const boost::format& message);
    exception(const exception&) = default;
    ~exception() noexcept override;
};

// Appends one record to the exceptions log. Never throws: a record that cannot be written
// is dropped, and the next call tries to open the log again.
void log_exception(const std::string& what, const boost::format& location) noexcept;

// Logs the error with its location, then throws a copy whose dynamic type is exactly E.
template <class E>
[[noreturn]] void throw_logged(const E& error, const boost::format& location)
{
    log_exception(std::string(error.what()), location);
    throw error;
}

// Checks an operating-system call's result; on false throws boost::system::system_error
// from errno through boost::throw_exception with this function's location (unlogged).
void check_error(bool ok);

namespace exception_detail {
// Turns the compiler's pretty function text into the qualified function name, keeping the
// template arguments of an instantiation ("item_list<T>::insert [with T = link]").
std::string function_name(const char* pretty);
}

// The location of a throw site: "%s > %s > line %d" fed with file, function and line.
#define ZCFG7_LOCATION                                                                            \
    (boost::format("%s > %s > line %d") % __FILE__                                               \
        % ::exception_detail::function_name(__PRETTY_FUNCTION__) % __LINE__)

// Throws an error through the exceptions log with the location of this line.
#define THROW_LOGGED(error) ::throw_logged((error), ZCFG7_LOCATION)
