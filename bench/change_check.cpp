// The question whether the most complete project holds unsaved changes, which every close,
// New and Open asks, beside a save of the same project to its file in the same window. After
// the runs it prints the ratio.
#include "gui/shell/main_window.h"

#include "gui_bench_home.h"
#include "median_reporter.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

QString project_path;

// One window with the project open for both benchmarks, as the user has it; main makes it
// after the application and destroys it before.
main_window* the_window = nullptr;

main_window& window()
{
    return *the_window;
}

void check_for_changes(benchmark::State& state)
{
    main_window& w = window();
    for (auto _ : state) {
        const bool modified = w.is_modified();
        if (modified) {
            state.SkipWithError("the project just opened counts as changed");
            break;
        }
        benchmark::DoNotOptimize(modified);
    }
}

void save_the_project(benchmark::State& state)
{
    main_window& w = window();
    for (auto _ : state) {
        if (!w.save_config(project_path)) {
            state.SkipWithError("the window did not save the project");
            break;
        }
    }
}

BENCHMARK(check_for_changes)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(save_the_project)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    // Settings, registry and runtime files go to a folder of this run, never the user's.
    gui_bench_app bench_app(argc, argv);
    if (!bench_app.valid())
        return 1;
    const QTemporaryDir& home = bench_app.home;

    project_path = write_full_project(home);

    QSettings(QStringLiteral("zcfg7"), QString()).clear();
    auto w = std::make_unique<main_window>();
    if (!w->open_file(project_path))
        return 1;
    the_window = w.get();

    median_reporter reporter;
    if (!run_benchmarks(argc, argv, reporter))
        return 1;
    print_ratio(reporter, "checking the full project for changes", "check_for_changes", "save_the_project", "a save");
    the_window = nullptr;
    w.reset();
    return 0;
}
