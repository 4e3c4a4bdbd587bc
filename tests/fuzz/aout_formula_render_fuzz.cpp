// Arbitrary subprograms rendered as formula text: the renderer must neither crash nor throw,
// whatever the blocks refer to, and its text must be safe to check again. Each block is read
// from the input as an opcode byte, an argument count and per argument a kind byte and four
// value bytes.
#include "zelta7/formulas/aout_formula.h"
#include "zelta7/program/block.h"
#include "zelta7/program/subprogram.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    subprogram blocks(true);
    std::size_t at = 0;
    while (at + 2 <= size && blocks.size() < 64) {
        block& b = blocks.add_block(data[at]);
        const std::size_t count = data[at + 1] % (block::max_args + 1);
        at += 2;
        for (std::size_t i = 0; i < count && at + 5 <= size; ++i, at += 5) {
            std::uint32_t word = 0;
            std::memcpy(&word, data + at + 1, sizeof word);
            switch (data[at] % 3) {
            case 0: {
                float value = 0;
                std::memcpy(&value, &word, sizeof value);
                b.args.push_back(block_arg(value));
                break;
            }
            case 1:
                b.args.push_back(block_arg(cnumber(cnumber::block_code, word % 80)));
                break;
            default:
                b.args.push_back(block_arg(cnumber(word >> 16 & 0xFF, word & 0xFF)));
                break;
            }
        }
    }
    aout_formula formula;
    formula.set_from_subprogram(blocks);
    formula.status(nullptr);
    return 0;
}
