// The formula dialog checks the formula on every keystroke, and every validation and
// comparison compiles it; each parse builds a grammar of its own. Building the grammar alone
// runs beside the two, so that its share of a parse is visible.
#include "zelta7/formulas/aout_formula.h"
#include "zelta7/formulas/aout_formula_grammar.h"
#include "zelta7/program/program.h"
#include "zelta7/program/subprogram.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Twenty operators: arithmetic, nested calls, a variable-count call and fixed functions.
const std::string formula_text =
    "(AI1.1 * 2,5 + AI1.2 / (AI1.3 - 1)) * -AI1.4 + MAX(AI2.1; AI2.2; AI2.3 * 3) "
    "- SIN(ABS(AI3.1 - AI3.2)) + DELAY(AI4.1 + 1; 1,5; 1) + PWR(AI5.1; 2) "
    "+ IF(DI1.1; AI6.1; AI6.2) / ASK_LIM(AI7.1; 12)";

program sample_program()
{
    program prog;
    prog.set_prog_id(cnumber::parse("AI1.1"), "Temp");
    prog.set_prog_id(cnumber::parse("REG3"), "Level");
    return prog;
}

void build_grammar(benchmark::State& state)
{
    const program prog = sample_program();
    for (auto _ : state) {
        aout_formula_grammar grammar(&prog, false, false);
        benchmark::DoNotOptimize(&grammar);
    }
}
BENCHMARK(build_grammar);

void status_check(benchmark::State& state)
{
    const program prog = sample_program();
    const aout_formula formula(formula_text);
    for (auto _ : state)
        benchmark::DoNotOptimize(formula.status(&prog));
}
BENCHMARK(status_check);

void compile(benchmark::State& state)
{
    const program prog = sample_program();
    const aout_formula formula(formula_text);
    for (auto _ : state) {
        subprogram blocks(true);
        benchmark::DoNotOptimize(formula.to_subprogram(blocks, &prog).size());
    }
}
BENCHMARK(compile);

} // namespace
