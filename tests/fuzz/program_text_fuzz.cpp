// The grammar of plain program text and the resolution of its names: any input ends in
// blocks or in one of the program's exceptions.
#include "common/exception.h"
#include "zelta7/program/program.h"
#include "zelta7/program/program_parser.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static program* prog = [] {
        program* p = new program;
        subprogram s;
        s.set_caption("Fuzz");
        p->push_back(s);
        return p;
    }();
    subprogram& target = prog->at(0);
    target.clear_blocks();
    try {
        program_parser::parse(std::string(reinterpret_cast<const char*>(data), size), target, false);
    } catch (const exception&) {
    }
    prog->names.clear();
    return 0;
}
