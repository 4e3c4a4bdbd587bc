// Waiting in tests for what another process or thread brings about: polls the condition until
// it holds or the patience runs out.
#pragma once

#include <chrono>
#include <thread>

namespace test {

template <typename F>
bool eventually(F condition, std::chrono::milliseconds patience = std::chrono::milliseconds(5000))
{
    const auto until = std::chrono::steady_clock::now() + patience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

} // namespace test
