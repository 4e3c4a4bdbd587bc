// A small stand-in for the output-formula compiler in the text tests: infix arithmetic,
// comparison and logic over names and numbers, compiled into one block per operator.
#pragma once

#include "zelta7/text/inline_formula_compiler.h"

namespace text_test {

inline_formula_compilation compile_stub_formula(const std::string& expression, program& prog);

// Puts the stand-in in place of the formula compiler while it lives.
struct formula_stub_scope {
    formula_stub_scope();
    ~formula_stub_scope();
    inline_formula_compiler previous;
};

} // namespace text_test
