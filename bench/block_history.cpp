// The hot update of block identifiers on a program of about 8,000 blocks with every channel,
// limit, formula and regulator of a full configuration, beside the cold update of the same
// program, which only makes the identifiers unique.
#include "zelta7/history/block_id_manager.h"
#include "zelta7/program/block_type.h"
#include "zelta7/program/program.h"
#include "zelta7/zelta7.h"

#include "generating_config.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

std::unique_ptr<zelta7> make_config()
{
    auto root = bench::make_generating_config();
    root->set_cold_restart(false);
    program::generate_blocks(*root, root->prog.generated());
    const std::size_t generated = root->prog.generated().size();
    // User blocks up to about 8,000 in all, in subprograms of 500.
    for (std::size_t i = generated; i < 8000; ++i) {
        if ((i - generated) % 500 == 0) {
            root->prog.push_back(subprogram());
            root->prog.link_child(root->prog.size() - 1);
        }
        subprogram& s = root->prog.at(root->prog.size() - 1);
        block& b = s.add_block(OP_ADD);
        b.add_ref_arg(cnumber(40, static_cast<std::uint32_t>(i % 8)));
        if (s.size() > 1)
            b.add_ref_arg(cnumber(cnumber::block_code, static_cast<std::uint32_t>((s.size() - 2) % 50)));
        b.add_value_arg(static_cast<float>(i % 97));
    }
    return root;
}

// The configuration as written once: identifiers given, the history fed.
struct written {
    std::unique_ptr<zelta7> root = make_config();
    history_data history;

    written()
    {
        block_id_manager& m = program_write_store();
        m.history = history_data();
        m.cold_update(root->prog);
        m.feed(root->prog);
        history = m.history;
    }
};

written& config()
{
    static written w;
    return w;
}

void hot_update(benchmark::State& state)
{
    written& w = config();
    block_id_manager& m = program_write_store();
    for (auto _ : state) {
        m.history = w.history;
        m.resets.clear();
        m.update_changed(w.root->prog);
        benchmark::DoNotOptimize(m.resets.size());
    }
    state.counters["blocks"] = static_cast<double>(w.root->prog.total_blocks());
    state.counters["resets"] = static_cast<double>(m.resets.size());
}
BENCHMARK(hot_update)->Unit(benchmark::kMillisecond);

// The baseline: the cold update of the same program from the same history.
void cold_update(benchmark::State& state)
{
    written& w = config();
    block_id_manager& m = program_write_store();
    for (auto _ : state) {
        m.history = w.history;
        m.cold_update(w.root->prog);
        benchmark::DoNotOptimize(m.history.used_ids.count());
    }
    state.counters["blocks"] = static_cast<double>(w.root->prog.total_blocks());
}
BENCHMARK(cold_update)->Unit(benchmark::kMillisecond);

} // namespace
