// Program text is parsed on every load, edit and device write. A structured text of about
// 8,000 statements (comments, formulas, conditional structures) and the same program as
// plain text, beside a pass that only splits the text into lines.
#include "zelta7/program/program.h"
#include "zelta7/program/program_parser.h"
#include "zelta7/text/inline_formula_compiler.h"
#include "zelta7/text/line_parsers.h"

#include <benchmark/benchmark.h>

#include <cctype>
#include <sstream>
#include <string>

namespace {

// The formula language is another subsystem's; a stand-in compiles "x op y" into one block
// so that the text parsers' own work is what is measured.
inline_formula_compilation one_block_formula(const std::string& expression, program&)
{
    inline_formula_compilation out;
    std::size_t op = expression.find_first_of("+-*<>");
    if (op == std::string::npos || op == 0) {
        out.status = 2;
        return out;
    }
    static const std::string ops = "+-*<>";
    const std::uint32_t codes[] = {OP_ADD, OP_SUB, OP_MUL, OP_LT, OP_GT};
    block& b = out.blocks.add_block(codes[ops.find(expression[op])]);
    for (const std::string& operand : {expression.substr(0, op), expression.substr(op + 1)}) {
        if (std::isdigit(static_cast<unsigned char>(operand[0]))) {
            b.add_value_arg(std::stof(operand));
        } else {
            b.add_ref_arg(cnumber::from_argument(static_cast<std::uint32_t>(out.argument_names.size())));
            out.argument_names.push_back(operand);
        }
    }
    out.status = 0;
    return out;
}

std::string structured_text()
{
    std::ostringstream text;
    // Each step expands into 12 statements.
    for (int i = 0; i < 670; ++i) {
        const std::string s = "s" + std::to_string(i);
        text << "// step " << i << "\n"
             << s << "_a = ADD(arg1; " << i << ")\n"
             << s << "_f = [arg2*" << s << "_a]\n"
             << "ifstart([" << s << "_f>10])\n"
             << "  " << s << "_b = NOT(" << s << "_a)\n"
             << "elseif([" << s << "_f<0])\n"
             << "  " << s << "_c = SUB(" << s << "_f; 1)\n"
             << "else\n"
             << "  " << s << "_d = MUL(" << s << "_a; 2) // doubled\n"
             << "endif\n\n";
    }
    return text.str();
}

struct fixture {
    program prog;
    std::string structured = structured_text();
    std::string plain;

    fixture()
    {
        replace_inline_formula_compiler(one_block_formula);
        subprogram s;
        s.set_caption("Main");
        prog.push_back(s);
        parse_structured_text(structured, plain);
    }
    subprogram& target()
    {
        subprogram& s = prog.at(0);
        s.clear_blocks();
        return s;
    }
};

fixture& shared()
{
    static fixture f;
    return f;
}

void structured_program_text(benchmark::State& state)
{
    fixture& f = shared();
    for (auto _ : state)
        program_parser::parse(f.structured, f.target(), true);
    state.counters["statements"] = static_cast<double>(f.prog.at(0).size());
}
BENCHMARK(structured_program_text)->Unit(benchmark::kMillisecond);

void plain_program_text(benchmark::State& state)
{
    fixture& f = shared();
    for (auto _ : state)
        program_parser::parse(f.plain, f.target(), false);
    state.counters["statements"] = static_cast<double>(f.prog.at(0).size());
}
BENCHMARK(plain_program_text)->Unit(benchmark::kMillisecond);

// The baseline: the same structured text only split into lines.
void split_into_lines(benchmark::State& state)
{
    const std::string& text = shared().structured;
    for (auto _ : state) {
        std::istringstream in(text);
        std::string line;
        std::size_t n = 0;
        while (std::getline(in, line))
            n += line.size();
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(split_into_lines)->Unit(benchmark::kMillisecond);

} // namespace
