// Redrawing a scheme at the element cap of the newest large panels, every kind along its
// painters' main paths with the pictures of banner, button and image states, into an offscreen
// image, beside a bare widget of the same size painting as many filled rectangles. After the
// runs it prints the ratio.
#include "gui/pages/schemes/msch_canvas.h"
#include "gui/pages/schemes/msch_screen_editor.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/devices/modules.h"
#include "zelta7/panels/panel.h"
#include "zelta7/schemes/msch_screen.h"
#include "zelta7/zelta7.h"

#include "support/full_config_schemes.h"

#include "filled_rectangles.h"
#include "gui_bench_home.h"
#include "median_reporter.h"

#include <benchmark/benchmark.h>

#include <QImage>

#include <memory>
#include <vector>

namespace {

constexpr std::size_t cap = 800;
constexpr int width = 1024;
constexpr int height = 718;

// A type-1601 panel of version 80 on the bus with its picture library, and one scheme of cap
// elements: the scheme of every kind again and again, each round moved a little.
zelta7& capped_root()
{
    static const std::unique_ptr<zelta7> root = [] {
        auto r = std::make_unique<zelta7>();
        panel& p = r->panels[0];
        version v { module_modif(device_code::panel_1601) };
        v.verpo = 2;
        v.modpo = 80;
        p.set_version(v);
        r->modules.make_module(device_code::panel_1601, false).address = 41;
        r->regs.resize(2);
        r->stages.resize(1);
        test::fill_schemes(p);
        msch_screens& schemes = p.screens.mschs();
        msch_screen every;
        test::fill_every_kind(every, p);
        const std::vector<msch_element> kinds(every.begin(), every.end());
        schemes.resize(1);
        msch_screen& s = schemes.at(0);
        s.resize(0);
        for (std::size_t i = 0; s.size() < cap; ++i) {
            msch_element e = kinds[i % kinds.size()];
            const int round = static_cast<int>(i / kinds.size());
            e.left += 3 * round;
            e.top += 2 * round;
            s.push_back(e);
        }
        return r;
    }();
    return *root;
}

msch_screen& capped_scheme()
{
    return capped_root().panels[0].screens.mschs().at(0);
}

void scheme_paint(benchmark::State& state)
{
    msch_screen& s = capped_scheme();
    msch_screen_editor page;
    page.resize(1400, 900);
    page.bind(&s);
    page.load(s);
    QImage target(width, height, QImage::Format_RGB32);
    for (auto _ : state)
        page.canvas()->render(&target);
    state.counters["elements"] = static_cast<double>(s.size());
}

void bare_rectangles(benchmark::State& state)
{
    filled_rectangles widget(cap);
    widget.resize(width, height);
    QImage target(width, height, QImage::Format_RGB32);
    for (auto _ : state)
        widget.render(&target);
}

BENCHMARK(scheme_paint)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(bare_rectangles)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    gui_bench_app bench_app(argc, argv);
    if (!bench_app.valid())
        return 1;
    capped_root();
    median_reporter reporter;
    if (!run_benchmarks(argc, argv, reporter))
        return 1;
    print_ratio(reporter, "redrawing a scheme of every kind at the element cap", "scheme_paint", "bare_rectangles",
        "a bare widget filling as many rectangles");
    return 0;
}
