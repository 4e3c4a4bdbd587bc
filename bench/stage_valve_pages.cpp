// Loading the stage and valve pages over the most complete configuration: the stage page fills
// its header, builds its start, stop and parameter pickers (a proxy and a completion list
// each), its parameter list, the first parameter's points and the panel settings; the valve
// page builds fifteen pickers. Beside them a bare form gets, for each picker, a completer over
// as many channel names as that picker's tree offers objects. After the runs it prints the
// ratios.
#include "gui/framework/tree_box.h"
#include "gui/pages/process/stage_editor.h"
#include "gui/pages/process/valve_editor.h"
#include "zelta7/zelta7.h"

#include "support/full_config.h"

#include "completer_baseline.h"
#include "gui_bench_home.h"
#include "median_reporter.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTreeView>
#include <QVBoxLayout>

#include <memory>
#include <vector>

namespace {

zelta7& full_root()
{
    static const std::unique_ptr<zelta7> root = test::make_full_config();
    return *root;
}

// The objects each picker's tree offers, per page, counted after the page's runs.
std::vector<int> stage_offered;
std::vector<int> valve_offered;

int rows_below(const QAbstractItemModel& model, const QModelIndex& parent)
{
    int rows = 0;
    for (int i = 0; i < model.rowCount(parent); ++i)
        rows += 1 + rows_below(model, model.index(i, 0, parent));
    return rows;
}

template <class Page>
void page_load(benchmark::State& state, unit& object, std::vector<int>& offered)
{
    // A plain window: the page's models find no main window to tell.
    QWidget window;
    auto* page = new Page(&window);
    (new QVBoxLayout(&window))->addWidget(page);
    window.show();
    page->bind(&object);
    for (auto _ : state) {
        page->load(object);
        QApplication::processEvents();
    }
    offered.clear();
    int total = 0;
    for (TreeBox* box : page->template findChildren<TreeBox*>())
        if (const QAbstractItemModel* m = box->tree()->model()) {
            offered.push_back(rows_below(*m, QModelIndex()));
            total += offered.back();
        }
    state.counters["pickers"] = static_cast<double>(offered.size());
    state.counters["offered"] = total;
}

void stage_page_load(benchmark::State& state)
{
    page_load<stage_editor>(state, full_root().stages.at(0), stage_offered);
}

void stage_page_baseline(benchmark::State& state)
{
    bare_completers(state, stage_offered);
}

void valve_page_load(benchmark::State& state)
{
    page_load<valve_editor>(state, full_root().valves.at(0), valve_offered);
}

void valve_page_baseline(benchmark::State& state)
{
    bare_completers(state, valve_offered);
}

// Each page runs before its baseline: it counts the pickers and names the baseline then gets.
BENCHMARK(stage_page_load)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(stage_page_baseline)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(valve_page_load)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(valve_page_baseline)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    // Settings, registry and runtime files go to a folder of this run, never the user's.
    gui_bench_app bench_app(argc, argv);
    if (!bench_app.valid())
        return 1;
    full_root();
    median_reporter reporter;
    if (!run_benchmarks(argc, argv, reporter))
        return 1;
    print_ratio(reporter, "loading the stage page", "stage_page_load", "stage_page_baseline", "a bare form of as many completers");
    print_ratio(reporter, "loading the valve page", "valve_page_load", "valve_page_baseline", "a bare form of as many completers");
    return 0;
}
