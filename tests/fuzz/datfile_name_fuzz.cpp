// Arbitrary bytes as a path: the device image name rule answers every one without reading
// outside it, and a match always names an image file whose serial fits the name's digits.
#include "comm/datfile_name_rule.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path(reinterpret_cast<const char*>(data), size);
    const auto match = comm::match_datfile_name(path);
    if (!match)
        return 0;
    // "eepr", four or five digits and ".dat" behind the head.
    const std::size_t tail = path.size() - match->head.size();
    if (match->serial > 99999 || tail < 12 || tail > 13 || path.compare(0, match->head.size(), match->head) != 0)
        std::abort();
    return 0;
}
