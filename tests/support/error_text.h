// The message of the error that a call throws, for tests that compare it.
#pragma once

#include <exception>
#include <stdexcept>
#include <string>

namespace test {

// The what() of the E that f throws, or "no error" when it throws none; another exception
// goes on to the test.
template <class E = std::exception, class F>
std::string error_text(F f)
{
    try {
        f();
    } catch (const E& e) {
        return e.what();
    }
    return "no error";
}

template <class F>
std::string out_of_range_text(F f)
{
    return error_text<std::out_of_range>(f);
}

} // namespace test
