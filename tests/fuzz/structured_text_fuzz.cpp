// Structured program text: the line parsers, formula statements, conditional structures and
// their lowering, then the grammar. Any input ends in blocks or in one of the program's
// exceptions. Formulas compile through a small stand-in (one block over the first two names)
// so that structures reach their lowering.
#include "common/exception.h"
#include "zelta7/program/program.h"
#include "zelta7/program/program_parser.h"
#include "zelta7/text/inline_formula_compiler.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

inline_formula_compilation stand_in(const std::string& expression, program&)
{
    inline_formula_compilation out;
    if (expression.empty()) {
        out.status = 1;
        return out;
    }
    std::string word;
    for (char c : expression + " ") {
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
            word += c;
        } else if (!word.empty()) {
            if (out.argument_names.size() < 2 && !std::isdigit(static_cast<unsigned char>(word[0])))
                out.argument_names.push_back(word);
            word.clear();
        }
    }
    block& b = out.blocks.add_block(OP_ADD);
    for (std::size_t i = 0; i < out.argument_names.size(); ++i)
        b.add_ref_arg(cnumber::from_argument(static_cast<std::uint32_t>(i)));
    b.add_value_arg(1);
    out.status = 0;
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static program* prog = [] {
        replace_inline_formula_compiler(stand_in);
        program* p = new program;
        subprogram s;
        s.set_caption("Fuzz");
        p->push_back(s);
        return p;
    }();
    subprogram& target = prog->at(0);
    target.clear_blocks();
    try {
        program_parser::parse(std::string(reinterpret_cast<const char*>(data), size), target, true);
    } catch (const exception&) {
    }
    prog->names.clear();
    return 0;
}
