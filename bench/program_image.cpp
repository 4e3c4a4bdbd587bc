// Generating the configuration's blocks and packing a program at the block limit into the
// processor's image, beside copying the finished image's bytes, the floor of any write.
#include "zelta7/image/program_impl.h"
#include "zelta7/process/valve.h"
#include "zelta7/program/program.h"
#include "zelta7/zelta7.h"

#include "generating_config.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Every channel of every group enabled with the logic that generates blocks for it: limits
// of the inputs and outputs, formulas of the discrete and analog outputs; regulators and
// valves besides. User blocks fill the program up to the 801's block limit.
std::unique_ptr<zelta7> make_config()
{
    auto root = bench::make_generating_config();
    for (std::uint32_t n = 0; n < 4; ++n) {
        valve v;
        for (const valve::field_row& f : valve::fields())
            v.*f.member = cnumber(f.required == valve::kind::dinp ? n : f.required == valve::kind::dout ? 80 + n : 120 + n, 1);
        root->valves.push_back(v);
    }
    program::generate_blocks(*root, root->prog.generated());
    const std::size_t generated = root->prog.generated().size();
    root->prog.push_back(subprogram());
    subprogram& s = root->prog.at(0);
    for (std::size_t i = generated; i < 8190; ++i) {
        block& b = s.add_block(OP_ADD);
        b.add_ref_arg(cnumber(40, static_cast<std::uint32_t>(i % 8)));
        b.add_ref_arg(cnumber(cnumber::block_code, static_cast<std::uint32_t>(i % 50)));
        b.add_value_arg(1.5f);
    }
    return root;
}

zelta7& config()
{
    static const std::unique_ptr<zelta7> root = make_config();
    return *root;
}

void generate_blocks(benchmark::State& state)
{
    zelta7& root = config();
    subprogram g(true);
    for (auto _ : state) {
        program::generate_blocks(root, g);
        benchmark::DoNotOptimize(g.size());
    }
    state.counters["blocks"] = static_cast<double>(g.size());
    state.counters["program_blocks"] = static_cast<double>(root.prog.total_blocks());
}
BENCHMARK(generate_blocks)->Unit(benchmark::kMillisecond);

void pack_image(benchmark::State& state)
{
    zelta7& root = config();
    program_impl::bytes image;
    for (auto _ : state) {
        packed_blocks().clear();
        image.clear();
        image.reserve(360000);
        program_impl::pack(image, root.prog);
        benchmark::DoNotOptimize(image.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.size()));
}
BENCHMARK(pack_image)->Unit(benchmark::kMillisecond);

// The floor: the finished image's bytes copied once.
void copy_image(benchmark::State& state)
{
    program_impl::bytes image;
    program_impl::pack(image, config().prog);
    packed_blocks().clear();
    std::vector<std::uint8_t> copy(image.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), image.data(), image.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.size()));
}
BENCHMARK(copy_image)->Unit(benchmark::kMillisecond);

} // namespace
