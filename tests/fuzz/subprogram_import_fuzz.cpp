// Import of subprogram export files: any text ends in an imported subprogram or in one of the
// program's exceptions, and a refused one leaves the program as it was.
#include "common/exception.h"
#include "zelta7/program/program.h"
#include "zelta7/program/program_records.h"
#include "zelta7/program/subprogram_exchange.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static program* prog = [] {
        program* p = new program;
        for (const char* caption : { "Tank", "Target" }) {
            subprogram s;
            s.set_caption(caption);
            p->push_back(s);
        }
        p->link_children();
        p->set_prog_id(cnumber::parse("DI1.1"), "Start");
        p->register_name("level", "Tank", false);
        update_subprogram_names(*p);
        return p;
    }();
    static const program pristine = *prog;
    subprogram& target = prog->at(1);
    bool refused = false;
    try {
        import_subprogram(*prog, target, std::string(reinterpret_cast<const char*>(data), size));
    } catch (const exception&) {
        refused = true;
    }
    if (refused && (prog->ids != pristine.ids || prog->names != pristine.names || !(target == pristine.at(1))))
        std::abort();
    *prog = pristine;
    update_subprogram_names(*prog);
    return 0;
}
