// Arbitrary text as a discrete output formula: a syntax error or a formula, never a crash;
// a formula whose channels all exist writes back as a text that reads to the same formula
// (a channel text the references do not accept reads as the empty reference by design).
#include "zelta7/channels/dout_formula.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    dout_formula f;
    try {
        f.set_str(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const std::exception&) {
        return 0;
    }
    for (std::size_t i = 0; i < f.arguments.size(); ++i)
        if (f.arguments[i].chan.is_empty())
            return 0;
    dout_formula again;
    try {
        again.set_str(f.str());
    } catch (const std::exception&) {
        __builtin_trap();
    }
    if (again.str() != f.str())
        __builtin_trap();
    return 0;
}
