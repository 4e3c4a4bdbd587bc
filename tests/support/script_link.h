// A link whose incoming bytes a test scripts: every write may queue the bytes the "device"
// answers with.
#pragma once

#include "comm/link.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

namespace test {

class script_link : public comm::link {
public:
    explicit script_link(bool network) : comm::link(network) {}

    // Like a purge or a reconnect, a reset drops whatever was still coming.
    void reset() override
    {
        ++resets;
        input.clear();
    }
    bool write(const std::uint8_t* bytes, std::uint32_t count) override
    {
        writes.emplace_back(bytes, bytes + count);
        if (answer)
            answer(writes.back(), input);
        return true;
    }
    bool read(std::uint8_t* destination, std::uint32_t count, std::uint32_t& received) override
    {
        received = 0;
        while (received < count && !input.empty()) {
            destination[received++] = input.front();
            input.pop_front();
        }
        return received == count;
    }

    std::deque<std::uint8_t> input;
    std::vector<std::vector<std::uint8_t>> writes;
    int resets = 0;
    // Called with each written frame; appends the answer to the input.
    std::function<void(const std::vector<std::uint8_t>&, std::deque<std::uint8_t>&)> answer;
};

} // namespace test
