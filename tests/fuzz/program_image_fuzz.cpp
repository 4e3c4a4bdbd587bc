// Fuzz target: the program image reader. The bytes are a program area as the processor
// returns it; the records are read one by one and the whole image is unpacked against a
// configuration with channels, regulators and tables for the recognisers to fill. Anything
// but the program's own errors is a fault, and so is a failed unpack that replaced the
// program.
#include "zelta7/channels/analog_output.h"
#include "zelta7/image/program_impl.h"
#include "zelta7/process/regulator.h"
#include "zelta7/program/program.h"
#include "zelta7/zelta7.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 100000)
        return 0;

    // Record reading alone never reads past the end and never yields more than 32 words.
    const std::uint8_t* p = data;
    const std::uint8_t* const end = data + size;
    block b;
    while (program_impl::read_block_record(p, b, end)) {
        if (b.args.size() > block::max_args || p > end)
            __builtin_trap();
    }

    static zelta7* base = [] {
        auto* root = new zelta7();
        for (int i = 0; i < 3; ++i) {
            regulator r;
            r.enabled = true;
            root->regs.push_back(r);
        }
        subprogram s;
        s.set_caption("Kept");
        s.add_block(OP_ADD).add_value_arg(1);
        root->prog.push_back(s);
        root->link_children();
        return root;
    }();

    zelta7 root(*base);
    const std::vector<std::uint8_t> image(data, data + size);
    try {
        program_impl::unpack(image, root, root.prog);
    } catch (const program::invalid_format&) {
        if (root.prog.size() != 1 || root.prog.at(0).caption() != "Kept")
            __builtin_trap(); // a refused image leaves the program as it was
    } catch (const program::argument_not_found&) {
        if (root.prog.size() != 1 || root.prog.at(0).caption() != "Kept")
            __builtin_trap();
    }
    return 0;
}
