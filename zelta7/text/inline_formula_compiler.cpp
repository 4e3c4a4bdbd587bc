#include "zelta7/text/inline_formula_compiler.h"

#include "common/translation.h"
#include "zelta7/program/program.h"

#include <utility>

namespace {

inline_formula_compiler& replacement()
{
    static inline_formula_compiler compiler;
    return compiler;
}

} // namespace

inline_formula_compilation compile_inline_formula(const std::string& expression, program& prog)
{
    if (replacement())
        return replacement()(expression, prog);
    inline_formula_compilation result;
    if (expression.empty()) {
        result.status = 1;
        return result;
    }
    // The inline mode of the output-formula compiler is not part of this build: every
    // formula counts as invalid until it is.
    result.status = 2;
    result.message = tr_utf8("program_big_parser", "Invalid formula");
    return result;
}

inline_formula_compiler replace_inline_formula_compiler(inline_formula_compiler compiler)
{
    std::swap(replacement(), compiler);
    return compiler;
}
