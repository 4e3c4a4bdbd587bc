// The one call from the program text parsers into the compiler of the output-formula
// language: an inline formula of program text (inline mode) checked and compiled against a
// program's names.
#pragma once

#include "zelta7/program/subprogram.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class program;

struct inline_formula_compilation {
    // A formula_status value: 0 OK, 1 empty, 2 invalid.
    std::uint32_t status = 2;
    std::string message;
    // The names the expression used, in order; compiled blocks refer to name k as argument
    // k - 1.
    std::vector<std::string> argument_names;
    // The compiled blocks, the last holding the result; empty unless status is OK.
    subprogram blocks;
};

// Checks the expression in inline mode against prog and, when it is OK, compiles it.
inline_formula_compilation compile_inline_formula(const std::string& expression, program& prog);

// Lets tests put a compiler of their own in place of the formula language; returns the one
// replaced. An empty function restores the built-in one.
typedef std::function<inline_formula_compilation(const std::string&, program&)> inline_formula_compiler;
inline_formula_compiler replace_inline_formula_compiler(inline_formula_compiler compiler);
