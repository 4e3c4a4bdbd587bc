// "To chans" rewrites every subprogram text of the program, name by name, through the rule
// series that keeps a name whole and its context unchanged. The most complete configuration's
// program, with an identifier for each analog input its texts use, beside a plain
// case-insensitive QString::replace of the same names over the same texts.
#include "zelta7/program/program.h"
#include "zelta7/text/ref_replacement.h"
#include "zelta7/zelta7.h"

#include "support/full_config.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <memory>
#include <string>
#include <vector>

namespace {

// The configuration's program with its texts written by identifier, as To ID leaves them.
struct identified_program {
    std::unique_ptr<zelta7> root = test::make_full_config();
    std::vector<QString> texts;

    identified_program()
    {
        program& p = root->prog;
        for (int i = 1; i <= 8; ++i)
            p.set_prog_id(cnumber::parse("AI1." + std::to_string(i)), "inflow_" + std::to_string(i));
        for (const subprogram& s : p)
            texts.push_back(identifier_text(p, QString::fromStdString(s.get_text())));
    }
};

const identified_program& shared()
{
    static const identified_program prepared;
    return prepared;
}

void to_chans(benchmark::State& state)
{
    const identified_program& in = shared();
    for (auto _ : state)
        for (const QString& text : in.texts)
            benchmark::DoNotOptimize(standard_names_text(in.root->prog, text));
}
BENCHMARK(to_chans)->Unit(benchmark::kMillisecond);

void plain_replace(benchmark::State& state)
{
    const identified_program& in = shared();
    for (auto _ : state)
        for (const QString& text : in.texts) {
            QString now = text;
            for (const prog_id& record : in.root->prog.ids)
                now.replace(QString::fromStdString(record.id), QString::fromStdString(record.ref.to_text()),
                    Qt::CaseInsensitive);
            benchmark::DoNotOptimize(now);
        }
}
BENCHMARK(plain_replace)->Unit(benchmark::kMillisecond);

} // namespace
