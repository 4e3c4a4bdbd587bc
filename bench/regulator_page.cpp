// Loading the regulator page over the most complete configuration: the page fills its form
// and builds its ten reference pickers (a proxy over the channels or the whole configuration
// and a completion list each), the panel settings and the task sources. Beside it a bare
// form gets, for each picker, a completer over as many channel names as that picker's tree
// offers objects. After the runs it prints the ratio.
#include "gui/framework/tree_box.h"
#include "gui/pages/process/regulator_editor.h"
#include "zelta7/zelta7.h"

#include "support/full_config.h"

#include "completer_baseline.h"
#include "gui_bench_home.h"
#include "median_reporter.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCompleter>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>
#include <cstdio>
#include <memory>

namespace {

zelta7& full_root()
{
    static const std::unique_ptr<zelta7> root = test::make_full_config();
    return *root;
}

// The objects each picker's tree offers, counted after the page's runs.
std::vector<int> offered;

int rows_below(const QAbstractItemModel& model, const QModelIndex& parent)
{
    int rows = 0;
    for (int i = 0; i < model.rowCount(parent); ++i)
        rows += 1 + rows_below(model, model.index(i, 0, parent));
    return rows;
}

void regulator_page_load(benchmark::State& state)
{
    // A plain window: the page's models find no main window to tell.
    QWidget window;
    auto* page = new regulator_editor(&window);
    (new QVBoxLayout(&window))->addWidget(page);
    window.show();
    // The cascade master: its partner's outer loop is filled too.
    regulator& r = full_root().regs.at(0);
    page->bind(&r);
    for (auto _ : state) {
        page->load(r);
        QApplication::processEvents();
    }
    offered.clear();
    int total = 0;
    for (TreeBox* box : page->findChildren<TreeBox*>())
        if (const QAbstractItemModel* m = box->tree()->model()) {
            offered.push_back(rows_below(*m, QModelIndex()));
            total += offered.back();
        }
    state.counters["pickers"] = static_cast<double>(offered.size());
    state.counters["offered"] = total;
}

void bare_completers_of_as_many_names(benchmark::State& state)
{
    bare_completers(state, offered);
}

// The page runs before its baseline: it counts the pickers and names the baseline then gets.
BENCHMARK(regulator_page_load)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(bare_completers_of_as_many_names)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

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
    print_ratio(reporter, "loading the regulator page", "regulator_page_load", "bare_completers_of_as_many_names",
        "a bare form of as many completers");
    return 0;
}
