// Routing every arrow of a large schema (a grid of blocks, each fed by its left and its upper
// neighbour), beside a plain breadth-first search over the same lattice for the same pin pairs
// with the same block bodies closed. After the runs it prints the ratio.
#include "gui/pages/program/program_arrow.h"
#include "gui/pages/program/program_block.h"
#include "gui/pages/program/program_scene.h"
#include "zelta7/program/subprogram.h"
#include "zelta7/zelta7.h"

#include "support/gui_test_page.h"

#include "gui_bench_home.h"
#include "median_reporter.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int columns = 12;
constexpr int rows = 12;

class routing_scene : public program_scene {
public:
    using program_scene::program_scene;

protected:
    void do_load(::subprogram&) override {}
    void do_save(::subprogram&, bool) override {}
};

// The schema: blocks 320 apart across and 280 down, each reading its left and upper
// neighbours, on a scene of a page bound to a subprogram.
struct schema {
    zelta7 root;
    test::page<> page;
    routing_scene scene {&page, true};

    schema()
    {
        root.prog.push_back(subprogram());
        page.bind(&root.prog.at(0));
        draw(scene);
    }
    static void draw(program_scene& scene);
};

void schema::draw(program_scene& scene)
{
    std::vector<program_block*> blocks;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            auto* b = new program_block(&scene, block_type(OP_ADD), "b" + std::to_string(r * columns + c));
            b->inputs.resize(2);
            b->inputs[0].text = c ? "b" + std::to_string(r * columns + c - 1) : "AI1.1";
            b->inputs[1].text = r ? "b" + std::to_string((r - 1) * columns + c) : "1";
            scene.addItem(b);
            b->setPos(400 + 320 * c, 400 + 280 * r);
        }
    scene.rebuild_arrows();
}

void route_schema(benchmark::State& state)
{
    schema drawn;
    routing_scene& scene = drawn.scene;
    std::size_t routed = 0;
    for (auto _ : state) {
        scene.on_route();
        routed = 0;
        for (const program_arrow* a : scene.arrows())
            routed += a->route_path.isEmpty() ? 0 : 1;
    }
    state.counters["arrows"] = static_cast<double>(scene.arrows().size());
    state.counters["routed"] = static_cast<double>(routed);
}

// The same pin pairs and closed bodies, each pair searched breadth first over the lattice.
void plain_breadth_first(benchmark::State& state)
{
    schema drawn;
    routing_scene& scene = drawn.scene;
    route_grid& grid = scene.grid;
    grid.reset();
    grid.mark_blocks(scene.blocks());
    const int width = static_cast<int>(grid.columns());
    const int n = grid.size();
    std::vector<std::pair<int, int>> pairs;
    for (const program_arrow* a : scene.arrows())
        pairs.emplace_back(grid.cell_of(a->mapFromItem(a->source, a->source->output_end(a->output))),
                           grid.cell_of(a->mapFromItem(a->target, a->target->input_end(a->input))));
    std::vector<int> seen(static_cast<std::size_t>(n), -1);
    std::size_t found = 0;
    int search = 0;
    for (auto _ : state) {
        found = 0;
        for (const auto& pair : pairs) {
            ++search;
            std::deque<int> queue {pair.first};
            seen[static_cast<std::size_t>(pair.first)] = search;
            while (!queue.empty()) {
                const int c = queue.front();
                queue.pop_front();
                if (c == pair.second) {
                    ++found;
                    break;
                }
                const int column = c % width;
                for (int next : {column + 1 < width ? c + 1 : -1, column > 0 ? c - 1 : -1, c + width, c - width}) {
                    if (next < 0 || next >= n || seen[static_cast<std::size_t>(next)] == search)
                        continue;
                    const route_cell& cell = grid.cells[static_cast<std::size_t>(next)];
                    if (!cell.h_pass && !cell.v_pass)
                        continue;
                    seen[static_cast<std::size_t>(next)] = search;
                    queue.push_back(next);
                }
            }
        }
    }
    state.counters["arrows"] = static_cast<double>(pairs.size());
    state.counters["found"] = static_cast<double>(found);
}

BENCHMARK(route_schema)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(plain_breadth_first)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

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
    const std::string what = "routing a schema of " + std::to_string(rows * columns) + " blocks";
    print_ratio(reporter, what.c_str(), "route_schema", "plain_breadth_first",
        "a plain breadth-first search over the same lattice");
    return 0;
}
