/*
 * Compiles one inline formula expression against a program. A replacement compiler, held in a
 * function-local static, is used when one is set. Otherwise aout_formula checks the expression in
 * inline mode and compiles it into blocks only when the status is OK. The argument names are
 * returned in either case.
 */
#include "zelta7/text/inline_formula_compiler.h"

#include "zelta7/formulas/aout_formula.h"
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
    const aout_formula formula(expression, true);
    const auto status = formula.status(&prog);
    result.status = status.first.value();
    result.message = status.second;
    if (result.status == aout_formula::ok)
        formula.to_subprogram(result.blocks, &prog);
    result.argument_names = formula.argument_names;
    return result;
}

inline_formula_compiler replace_inline_formula_compiler(inline_formula_compiler compiler)
{
    // The swap hands back the previous compiler, so a test can restore it by passing the returned
    // value in again.
    std::swap(replacement(), compiler);
    return compiler;
}
