// Re-filtering the project tree of the most complete configuration with the Active and
// Assigned filters on, as the main window does after every change of an object, beside an
// accept-all proxy over the same tree model. Each pass drops the proxy's mapping and walks the
// whole filtered tree, so every row is asked once. After the runs it prints the ratio.
#include "gui/models/project_model.h"
#include "gui/models/proxy_model.h"
#include "zelta7/zelta7.h"

#include "support/full_config.h"

#include "median_reporter.h"

#include <benchmark/benchmark.h>

#include <QSortFilterProxyModel>

#include <cstdio>
#include <memory>

namespace {

zelta7& full_root()
{
    static const std::unique_ptr<zelta7> root = test::make_full_config();
    return *root;
}

// Every row below parent, the way a view expanding the whole tree asks for them.
long walk(const QAbstractItemModel& model, const QModelIndex& parent)
{
    long rows = 0;
    const int n = model.rowCount(parent);
    for (int i = 0; i < n; ++i) {
        const QModelIndex child = model.index(i, 0, parent);
        rows += 1 + walk(model, child);
    }
    return rows;
}

// The source model is the same kind in both runs; each run keeps its own.
void refilter(benchmark::State& state, QSortFilterProxyModel& proxy)
{
    long rows = 0;
    for (auto _ : state) {
        proxy.invalidate();
        rows = walk(proxy, QModelIndex());
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = static_cast<double>(rows);
}

void project_tree_refilter(benchmark::State& state)
{
    const bool active = proxy_model::active;
    const bool assigned = proxy_model::assigned;
    proxy_model::active = true;
    proxy_model::assigned = true;
    const std::unique_ptr<proxy_model> proxy(make_project_tree_proxy(nullptr, &full_root()));
    refilter(state, *proxy);
    proxy_model::active = active;
    proxy_model::assigned = assigned;
}

void accept_all_refilter(benchmark::State& state)
{
    project_model source(nullptr, &full_root());
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&source);
    refilter(state, proxy);
}

BENCHMARK(accept_all_refilter)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(project_tree_refilter)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    median_reporter reporter;
    if (!run_benchmarks(argc, argv, reporter))
        return 1;
    print_ratio(reporter, "project tree re-filter with Active and Assigned", "project_tree_refilter", "accept_all_refilter",
        "the accept-all proxy");
    return 0;
}
