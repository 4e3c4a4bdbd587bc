// Arbitrary bytes as a pasted text: the parser answers every one, refuses with one of the
// text's own parts and no values, or gives one finite value per blank-separated part.
#include "zelta7/process/pasted_numbers.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const pasted_numbers p = parse_pasted_numbers(text);
    if (p.refused) {
        if (!p.values.empty() || p.refused->empty() || text.find(*p.refused) == std::string::npos)
            std::abort();
        return 0;
    }
    std::size_t parts = 0;
    bool in_part = false;
    for (char c : text) {
        const bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
        if (!blank && !in_part)
            ++parts;
        in_part = !blank;
    }
    if (p.values.size() != parts)
        std::abort();
    for (float v : p.values)
        if (!std::isfinite(v))
            std::abort();
    return 0;
}
