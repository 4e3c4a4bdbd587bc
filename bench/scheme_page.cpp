// Loading a scheme at the element cap into the scheme page (its element list, the first undo
// snapshot and the first paint), beside a bare combo box filled with as many rows and a bare
// widget painting as many rectangles. After the runs it prints the ratio.
#include "gui/pages/schemes/msch_canvas.h"
#include "gui/pages/schemes/msch_screen_editor.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/devices/modules.h"
#include "zelta7/panels/panel.h"
#include "zelta7/schemes/msch_screen.h"
#include "zelta7/zelta7.h"

#include "filled_rectangles.h"
#include "gui_bench_home.h"
#include "median_reporter.h"

#include <benchmark/benchmark.h>

#include <QComboBox>
#include <QImage>
#include <QWidget>

#include <memory>

namespace {

constexpr std::size_t cap = 800;

// A type-1601 panel of version 80 on the bus, its first scheme at the element cap.
zelta7& capped_root()
{
    static const std::unique_ptr<zelta7> root = [] {
        auto r = std::make_unique<zelta7>();
        panel& p = r->panels[0];
        version v { module_modif(device_code::panel_1601) };
        v.modpo = 80;
        p.set_version(v);
        r->modules.make_module(device_code::panel_1601, false).address = 41;
        p.screens.mschs().resize(1);
        msch_screen& s = p.screens.mschs().at(0);
        for (std::size_t i = 0; i < cap; ++i) {
            msch_element& e = s.add_element(1 + static_cast<std::uint32_t>(i % 7));
            e.left = static_cast<std::int32_t>((i * 37) % 950);
            e.top = static_cast<std::int32_t>((i * 53) % 650);
            e.width = 40;
            e.height = 30;
            e.transparent = false;
        }
        return r;
    }();
    return *root;
}

void scheme_page_load(benchmark::State& state)
{
    msch_screen& s = capped_root().panels[0].screens.mschs().at(0);
    msch_screen_editor page;
    page.resize(1400, 900);
    QImage target(1024, 718, QImage::Format_RGB32);
    for (auto _ : state) {
        page.bind(&s);
        page.load(s);
        page.canvas()->render(&target);
    }
    // The history would otherwise fill with the benchmark's snapshots.
    s.history = msch_screen_history();
}

void bare_combo_and_widget(benchmark::State& state)
{
    QComboBox combo;
    filled_rectangles widget(cap);
    widget.resize(1024, 718);
    QImage target(1024, 718, QImage::Format_RGB32);
    for (auto _ : state) {
        combo.clear();
        for (std::size_t i = 0; i < cap; ++i)
            combo.addItem(QStringLiteral("Value [%1]: AI1.1").arg(i + 1), static_cast<unsigned>(i + 1));
        widget.render(&target);
    }
}

BENCHMARK(scheme_page_load)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(bare_combo_and_widget)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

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
    print_ratio(reporter, "loading a scheme at the element cap", "scheme_page_load", "bare_combo_and_widget",
        "a bare combo box and widget");
    return 0;
}
