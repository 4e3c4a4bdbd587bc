// Loading a schema of 500 blocks into the subprogram page (its items, links, routes, "Current
// block" list and properties sheet), beside a bare scene that gets as many rectangles. After
// the runs it prints the ratio.
#include "gui/pages/program/program_block.h"
#include "gui/pages/program/subprogram_editor.h"
#include "zelta7/program/subprogram.h"
#include "zelta7/zelta7.h"

#include "gui_bench_home.h"
#include "median_reporter.h"

#include <benchmark/benchmark.h>

#include <QGraphicsRectItem>
#include <QGraphicsScene>

#include <string>

namespace {

constexpr int block_count = 500;
constexpr int columns = 25;

QPointF place(int i)
{
    return QPointF(200 + (i % columns) * 320, 200 + (i / columns) * 240);
}

void page_loads_a_schema(benchmark::State& state)
{
    zelta7 root;
    root.cpu.ver.modpo = 'S';
    root.prog.push_back(subprogram());
    subprogram& sub = root.prog.at(0);
    sub.set_caption("Big_schema");
    sub.view = subprogram_view(SUBPROGRAM_SCHEMA);
    subprogram_editor page(nullptr, false);
    page.bind(&sub);
    // The records as the page's own scene stores them: a chain of blocks, each reading the one
    // before.
    {
        std::vector<program_block*> blocks;
        for (int i = 0; i < block_count; ++i) {
            program_block* b = page.schema.add_block(i % 3 ? OP_ADD : OP_MUL);
            b->setPos(place(i));
            b->inputs.resize(2);
            b->inputs[0].text = i ? blocks.back()->name : std::string("AI1.1");
            b->inputs[1].text = "2.5";
            blocks.push_back(b);
        }
        page.schema.rebuild_arrows();
        page.schema.store(sub);
    }
    for (auto _ : state)
        page.load(sub);
    state.counters["blocks"] = static_cast<double>(page.schema.blocks().size());
}

void bare_scene_gets_as_many_rectangles(benchmark::State& state)
{
    QGraphicsScene scene(0, 0, 20000, 30000);
    scene.setItemIndexMethod(QGraphicsScene::NoIndex);
    for (auto _ : state) {
        scene.clear();
        for (int i = 0; i < block_count; ++i)
            scene.addRect(QRectF(place(i), QSizeF(80, 120)))->setBrush(Qt::white);
    }
    state.counters["blocks"] = static_cast<double>(scene.items().size());
}

BENCHMARK(page_loads_a_schema)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(bare_scene_gets_as_many_rectangles)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    // Settings, registry and runtime files go to a folder of this run, never the user's.
    gui_bench_app bench_app(argc, argv);
    if (!bench_app.valid())
        return 1;
    median_reporter reporter;
    if (!run_benchmarks(argc, argv, reporter))
        return 1;
    const std::string what = "loading a schema of " + std::to_string(block_count) + " blocks into the page";
    print_ratio(reporter, what.c_str(), "page_loads_a_schema", "bare_scene_gets_as_many_rectangles",
        "a bare scene of as many rectangles");
    return 0;
}
