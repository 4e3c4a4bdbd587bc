// Validating a scheme of 800 elements that all overlap one another (a type-1601 panel from
// version 80, where a scheme holds 800): every element check, and one warning for each of the
// 319600 pairs. Beside it a bare loop over the same 639200 ordered pairs that only compares
// their corners, the floor of any pairwise overlap search.
#include "common/validator.h"
#include "zelta7/channels/channel.h"
#include "zelta7/channels/channels.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/devices/modules.h"
#include "zelta7/panels/panel.h"
#include "zelta7/schemes/msch_screen.h"
#include "zelta7/zelta7.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <memory>

namespace {

constexpr int element_count = 800;

std::unique_ptr<zelta7> make_scheme_root()
{
    auto root = std::make_unique<zelta7>();
    root->modules.make_module(device_code::panel_1601, false).address = 41;
    panel& p = root->panels[0];
    version v {module_modif(device_code::panel_1601)};
    v.verpo = 2;
    v.modpo = 80;
    p.set_version(v);
    root->chans.find_channel(cnumber::parse("AI1.1"))->enabled = true;
    p.screens.mschs().push_back(msch_screen());
    msch_screen& s = p.screens.mschs().at(0);
    for (int i = 0; i < element_count; ++i) {
        // Staggered by a pixel: each one's centre lies inside every other.
        msch_element& e = s.add_element(msch_element_definition::bar);
        e.left = 100 + i % 100;
        e.top = 100 + i / 100;
        e.width = 300;
        e.height = 200;
    }
    return root;
}

void bm_validate_scheme(benchmark::State& state)
{
    const auto root = make_scheme_root();
    msch_screen& s = root->panels[0].screens.mschs().at(0);
    std::size_t messages = 0;
    for (auto _ : state) {
        validator v(root.get());
        s.validate(v);
        messages = v.size();
        benchmark::DoNotOptimize(messages);
    }
    state.counters["messages"] = static_cast<double>(messages);
}

void bm_bare_pair_loop(benchmark::State& state)
{
    const auto root = make_scheme_root();
    const msch_screen& s = root->panels[0].screens.mschs().at(0);
    std::size_t same = 0;
    for (auto _ : state) {
        same = 0;
        for (std::size_t a = 0; a < s.size(); ++a)
            for (std::size_t b = 0; b < s.size(); ++b)
                if (a != b && s.at(a).left == s.at(b).left && s.at(a).top == s.at(b).top)
                    ++same;
        benchmark::DoNotOptimize(same);
    }
    state.counters["pairs"] = static_cast<double>(s.size() * (s.size() - 1));
}

} // namespace

BENCHMARK(bm_validate_scheme)->Unit(benchmark::kMillisecond);
BENCHMARK(bm_bare_pair_loop)->Unit(benchmark::kMillisecond);
