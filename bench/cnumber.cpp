// Parsing runs for every reference of every object loaded from a project file.
#include "zelta7/cnumber.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> reference_texts()
{
    std::vector<std::string> texts;
    // Every seventh group code and every third index in it, turned into their text form.
    for (std::uint32_t g = 0; g < 160; g += 7)
        for (std::uint32_t i = 0; i < cnumber::group_size(g); i += 3)
            texts.push_back(cnumber(g, i).to_text());
    // Fixed texts added to the generated ones, among them an empty one and one that is not a
    // reference.
    for (const char* t : {"REG12", "TBL200", "TSK3", "STG80", "DO4", "", "bad", "REG101"})
        texts.emplace_back(t);
    return texts;
}

void parse_references(benchmark::State& state)
{
    const std::vector<std::string> texts = reference_texts();
    for (auto _ : state)
        for (const std::string& t : texts)
            benchmark::DoNotOptimize(cnumber::parse(t));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * texts.size()));
}
BENCHMARK(parse_references);

void flat_round_trip(benchmark::State& state)
{
    for (auto _ : state)
        for (std::uint32_t a = 0; a < 2378; ++a)
            benchmark::DoNotOptimize(cnumber::from_flat_index(a).flat_index());
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * 2378));
}
BENCHMARK(flat_round_trip);

} // namespace
