// Device > "Hot blocks self check..." over the most complete configuration against its own
// block store: the check itself, and the window's whole command with its progress dialog
// (the validator dialog it opens at the end answered at once), each beside generating that
// configuration's blocks and packing its program image, the cheapest pass that visits the
// same objects. After the runs it prints the ratios.
#include "gui/framework/user_input.h"
#include "gui/shell/main_window.h"
#include "zelta7/history/block_store.h"
#include "zelta7/history/history_data.h"
#include "zelta7/image/program_impl.h"
#include "zelta7/program/program.h"
#include "zelta7/zelta7.h"

#include "gui_bench_home.h"
#include "median_reporter.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QSettings>

#include <memory>
#include <vector>

namespace {

QString project_path;

// The configuration as the window holds it after opening the project: subprograms kept as
// their texts until something needs their blocks, the block store the history of its own
// last write.
zelta7& full_root()
{
    static const std::unique_ptr<zelta7> root = test::make_full_config();
    return *root;
}

// The same with every subprogram's blocks built, as a write packs it.
zelta7& built_root()
{
    static const std::unique_ptr<zelta7> root = [] {
        auto r = std::make_unique<zelta7>(full_root());
        for (subprogram& s : r->prog)
            if (s.empty() && (!s.get_text().empty() || !s.poses.empty()))
                s.rebuild_blocks();
        return r;
    }();
    return *root;
}

void program_image_of_the_same(benchmark::State& state)
{
    zelta7& root = built_root();
    program_impl::bytes image;
    for (auto _ : state) {
        program::generate_blocks(root, root.prog.generated());
        packed_blocks().clear();
        image.clear();
        program_impl::pack(image, root.prog);
        benchmark::DoNotOptimize(image.data());
    }
    packed_blocks().clear();
    state.counters["blocks"] = static_cast<double>(root.prog.total_blocks());
}

// As the window's command runs it: against a copy of the store.
void hot_blocks_self_check(benchmark::State& state)
{
    zelta7& root = full_root();
    std::vector<channel*> changed;
    for (auto _ : state) {
        const history_data store = block_store::instance();
        hot_verify_config(changed, root, store);
        benchmark::DoNotOptimize(changed.data());
    }
    state.counters["hot"] = static_cast<double>(changed.size());
    state.counters["history_records"] = static_cast<double>(block_store::instance().records.size());
}

void hot_blocks_self_check_in_window(benchmark::State& state)
{
    QSettings(QStringLiteral("zcfg7"), QString()).clear();
    main_window window;
    window.show();
    QApplication::processEvents();
    if (!window.open_file(project_path)) {
        state.SkipWithError("the window did not open the project");
        return;
    }
    QApplication::processEvents();
    int dialogs = 0;
    install_dialog_runner([&dialogs](QDialog&) {
        ++dialogs;
        return 0;
    });
    for (auto _ : state) {
        window.on_hot_blocks_self();
        QApplication::processEvents();
    }
    install_dialog_runner(nullptr);
    if (dialogs != static_cast<int>(state.iterations()))
        state.SkipWithError("the check did not list hot blocks each time");
}

BENCHMARK(program_image_of_the_same)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(hot_blocks_self_check)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(hot_blocks_self_check_in_window)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    // Settings, registry and runtime files go to a folder of this run, never the user's.
    gui_bench_app bench_app(argc, argv);
    if (!bench_app.valid())
        return 1;
    project_path = write_full_project(bench_app.home);

    median_reporter reporter;
    if (!run_benchmarks(argc, argv, reporter))
        return 1;
    print_ratio(reporter, "hot blocks self check", "hot_blocks_self_check", "program_image_of_the_same",
        "generating and packing the program image");
    print_ratio(reporter, "hot blocks self check in the window", "hot_blocks_self_check_in_window",
        "program_image_of_the_same", "generating and packing the program image");
    return 0;
}
