// The message of the std::out_of_range that a call throws.
#pragma once

#include <stdexcept>
#include <string>

namespace test {

// The what() of the std::out_of_range that f throws, or "no error" when it throws none.
template <class F>
std::string out_of_range_text(F f)
{
    try {
        f();
    } catch (const std::out_of_range& e) {
        return e.what();
    }
    return "no error";
}

} // namespace test
