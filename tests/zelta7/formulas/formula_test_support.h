// Short texts of compiled blocks for the formula tests.
#pragma once

#include "common/string_case.h"
#include "zelta7/cnumber.h"
#include "zelta7/formulas/aout_formula.h"
#include "zelta7/program/block.h"
#include "zelta7/program/block_type.h"
#include "zelta7/program/program.h"
#include "zelta7/program/subprogram.h"

#include <sstream>
#include <string>

namespace formula_test {

// "MUL(2; 3) ADD(1; @0)": blocks in order, numbers as the stream writes them, block
// references as @position, subprogram arguments as $number, other references by their text.
inline std::string describe(const subprogram& blocks)
{
    // One stream for the whole text, so numbers appear in its default format: 1.5e2 shows as 150
    // and NaN as nan.
    std::ostringstream out;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const block& b = blocks.at(i);
        // No space goes before the first block, so an empty subprogram describes as the empty
        // string that failed compiles are compared with.
        if (i)
            out << " ";
        // Upper-casing makes the name independent of how the text spelled it, so Tbl_Approx gives
        // TBL_APPROX.
        out << to_upper(b.algorithm.key()) << "(";
        for (std::size_t k = 0; k < b.args.size(); ++k) {
            if (k)
                out << "; ";
            const block_arg& a = b.args[k];
            if (a.is_number())
                out << a.number();
            else if (a.ref().is_block())
                out << "@" << a.ref().index;
            else if (a.ref().is_argument())
                out << "$" << a.ref().index;
            else
                out << a.ref().to_text();
        }
        // The parentheses are closed even with no arguments, so the result reads SYS_ERROR().
        out << ")";
    }
    return out.str();
}

inline std::string compiled(const std::string& text, const program* prog = nullptr, bool inline_mode = false)
{
    subprogram out(true);
    return describe(aout_formula::compile(out, text, prog, inline_mode));
}

inline std::string compiled_formula(const std::string& text, const program* prog = nullptr,
                                    bool inline_mode = false)
{
    subprogram out(true);
    // This goes through a formula object's to_subprogram; the tests expect it to agree with the
    // shared compiler fed the rewritten text.
    return describe(aout_formula(text, inline_mode).to_subprogram(out, prog));
}

inline std::string message_of(const std::string& text, const program* prog = nullptr, bool inline_mode = false)
{
    // Only the message of the status is kept; the tests expect it to be empty for a valid text.
    return aout_formula(text, inline_mode).status(prog).second;
}

} // namespace formula_test
