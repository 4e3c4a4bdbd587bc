#include "formula_stub.h"
#include "zelta7/program/program.h"
#include "zelta7/program/program_parser.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every prefix of a text and every text with one character taken out or doubled ends in
// blocks or in one of the program's exceptions, never in anything else.
TEST(damaged_text, ends_in_blocks_or_a_program_error)
{
    text_test::formula_stub_scope stub;
    program prog;
    subprogram main;
    main.set_caption("Main");
    prog.push_back(main);
    subprogram& s = prog.at(0);

    const std::string texts[] = {
        "c = ifstart(~[arg1 > 1])\n  // inner\n  ifstart([arg2 > 0])\n    v = NOT(arg2)\n  endif\n"
        "elseif([arg1 < 0])\n  w = [arg2 * 2]\nelse\n  z = SUB(arg2; 1)\nendif\nt = GOTO(z)\n",
        "public x = [arg1 + arg2 * 3]\ny = ADD([arg1+1]; ~[x*2]; -1e+5; 2,5)\nNOT(y) // end",
    };
    auto parse = [&](const std::string& text, bool structured) {
        s.clear_blocks();
        try {
            program_parser::parse(text, s, structured);
        } catch (const exception&) {
        }
        prog.names.clear();
    };
    for (const std::string& text : texts)
        for (std::size_t i = 0; i <= text.size(); ++i)
            for (bool structured : {true, false}) {
                parse(text.substr(0, i), structured);
                if (i < text.size()) {
                    parse(text.substr(0, i) + text.substr(i + 1), structured);
                    parse(text.substr(0, i + 1) + text.substr(i), structured);
                }
            }
}

} // namespace
