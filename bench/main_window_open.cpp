// Opening the most complete project (every channel, a long program) in the main window: the
// file read, the models rebuilt and the first page shown, beside a bare main window whose tree
// view gets a standard item model of as many rows in the same shape. After the runs it prints
// the ratio.
#include "gui/models/proxy_model.h"
#include "gui/shell/main_window.h"

#include "gui_bench_home.h"
#include "median_reporter.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QSettings>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

QString project_path;

// The project tree's rows as the window shows them after opening: {depth, text}, parents first.
struct tree_row {
    int depth;
    QString text;
};
std::vector<tree_row> tree_shape;

void take_shape(const QAbstractItemModel& model, const QModelIndex& parent, int depth)
{
    for (int i = 0; i < model.rowCount(parent); ++i) {
        const QModelIndex child = model.index(i, 0, parent);
        tree_shape.push_back({ depth, model.data(child).toString() });
        take_shape(model, child, depth + 1);
    }
}

void open_in_main_window(benchmark::State& state)
{
    QSettings(QStringLiteral("zcfg7"), QString()).clear();
    main_window window;
    window.show();
    QApplication::processEvents();
    for (auto _ : state) {
        const bool opened = window.open_file(project_path);
        QApplication::processEvents();
        if (!opened) {
            state.SkipWithError("the window did not open the project");
            break;
        }
    }
    if (tree_shape.empty() && window.project_proxy())
        take_shape(*window.project_proxy(), QModelIndex(), 0);
    state.counters["rows"] = static_cast<double>(tree_shape.size());
}

void bare_tree_of_as_many_rows(benchmark::State& state)
{
    QMainWindow window;
    auto* view = new QTreeView(&window);
    window.setCentralWidget(view);
    window.show();
    QApplication::processEvents();
    std::unique_ptr<QStandardItemModel> model;
    for (auto _ : state) {
        auto next = std::make_unique<QStandardItemModel>();
        std::vector<QStandardItem*> parents { next->invisibleRootItem() };
        for (const tree_row& row : tree_shape) {
            parents.resize(static_cast<std::size_t>(row.depth) + 1);
            auto* item = new QStandardItem(row.text);
            parents.back()->appendRow(item);
            parents.push_back(item);
        }
        view->setModel(next.get());
        model = std::move(next);
        QApplication::processEvents();
    }
    state.counters["rows"] = static_cast<double>(tree_shape.size());
}

// The window runs first: it measures the rows the bare tree then gets.
BENCHMARK(open_in_main_window)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(bare_tree_of_as_many_rows)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    // Settings, registry and runtime files go to a folder of this run, never the user's.
    gui_bench_app bench_app(argc, argv);
    if (!bench_app.valid())
        return 1;
    const QTemporaryDir& home = bench_app.home;

    project_path = write_full_project(home);

    median_reporter reporter;
    if (!run_benchmarks(argc, argv, reporter))
        return 1;
    const std::string bare = "a bare tree of " + std::to_string(tree_shape.size()) + " rows";
    print_ratio(reporter, "opening the full project", "open_in_main_window", "bare_tree_of_as_many_rows", bare.c_str());
    return 0;
}
