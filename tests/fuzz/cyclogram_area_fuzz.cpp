// Fuzz target: the reader of the cyclogram area of the processor's program area. The first
// byte chooses the firmware letter (below or from 'C'), the rest is the area. A read either
// succeeds within the limits of the list or raises its read error and leaves the stages as
// they were.
#include "zelta7/process/cyclogram.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || size > 200000)
        return 0;
    const char letter = (data[0] & 1) ? 'C' : 'B';
    const std::vector<std::uint8_t> area(data + 1, data + size);

    cyclogram stages;
    stages.push_back(stage());
    stages.at(0).caption = "Kept";
    const cyclogram before(stages);
    try {
        stages.unpack(area, letter);
    } catch (const unit::read_error&) {
        if (!(stages == before) || stages.at(0).caption != "Kept")
            __builtin_trap(); // a failed read must leave the stages as they were
        return 0;
    }
    if (stages.size() > cyclogram::capacity)
        __builtin_trap();
    for (const stage& s : stages) {
        if (s.size() > stage::max_params)
            __builtin_trap();
        for (const stage_param& p : s)
            if (p.size() > stage_param::max_points)
                __builtin_trap();
    }
    // What was read packs again to no more bytes than it came from.
    if (stages.image_size() > area.size() && !area.empty())
        __builtin_trap();
    return 0;
}
