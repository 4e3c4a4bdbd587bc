// Arbitrary text as an analog output formula: the text check and the compilation of both
// modes must neither crash nor throw. The first byte chooses the mode.
#include "zelta7/formulas/aout_formula.h"
#include "zelta7/program/program.h"
#include "zelta7/program/subprogram.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const program prog = [] {
        program p;
        p.set_prog_id(cnumber::parse("AI1.1"), "Temp");
        p.set_prog_id(cnumber::parse("AI2"), "Boiler");
        p.set_prog_id(cnumber::parse("TBL2"), "Curve");
        subprogram pump;
        pump.set_caption("Pump");
        pump.called = true;
        p.push_back(pump);
        return p;
    }();
    if (size == 0)
        return 0;
    const bool inline_mode = (data[0] & 1) != 0;
    const aout_formula formula(std::string(reinterpret_cast<const char*>(data + 1), size - 1), inline_mode);
    const auto status = formula.status(&prog);
    subprogram blocks(true);
    formula.to_subprogram(blocks, &prog);
    // A text that checks OK compiles to blocks.
    if (status.first.value() == aout_formula::ok && blocks.size() == 0 && !inline_mode)
        __builtin_trap();
    subprogram plain(true);
    aout_formula::compile(plain, formula.text, &prog, inline_mode);
    return 0;
}
