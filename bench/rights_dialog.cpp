// Switching through the six users of the panel users dialog over the most complete
// configuration, each switch storing one user and loading the next with its two channel
// pickers built anew, beside a bare completer built twice over as many channel names as a
// picker lists. After the runs it prints the ratio.
#include "gui/models/proxy_model.h"
#include "gui/models/unit_model.h"
#include "gui/pages/panels/rigs_dlg.h"
#include "zelta7/panels/panel.h"
#include "zelta7/zelta7.h"

#include "support/full_config.h"

#include "gui_bench_home.h"
#include "median_reporter.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCompleter>
#include <QListWidget>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

zelta7& full_root()
{
    static const std::unique_ptr<zelta7> root = test::make_full_config();
    return *root;
}

void leaf_texts(const QAbstractItemModel& model, const QModelIndex& parent, QStringList& out)
{
    for (int i = 0; i < model.rowCount(parent); ++i) {
        const QModelIndex child = model.index(i, 0, parent);
        if (model.rowCount(child) == 0)
            out << model.data(child).toString();
        else
            leaf_texts(model, child, out);
    }
}

// The names of the channels one picker lists: the discrete outputs its tree offers.
QStringList picker_names()
{
    proxy_model proxy(nullptr, proxy_model::plain_outputs);
    proxy.setSourceModel(new unit_model(nullptr, &full_root().chans, false));
    QStringList names;
    leaf_texts(proxy, QModelIndex(), names);
    return names;
}

void users_dialog_switch(benchmark::State& state)
{
    QSettings(QStringLiteral("zcfg7"), QString()).clear();
    rigs_dlg dialog(nullptr, &full_root().panels[0], &full_root().chans);
    auto* users = dialog.findChild<QListWidget*>(QStringLiteral("users"));
    int row = 0;
    for (auto _ : state) {
        row = (row + 1) % 6;
        users->setCurrentRow(row);
    }
}

void bare_completers(benchmark::State& state)
{
    const QStringList names = picker_names();
    for (auto _ : state)
        for (int picker = 0; picker < 2; ++picker) {
            QCompleter completer(names);
            completer.setCaseSensitivity(Qt::CaseInsensitive);
            completer.setCompletionMode(QCompleter::PopupCompletion);
            completer.setFilterMode(Qt::MatchContains);
            completer.setCompletionPrefix(QStringLiteral("DO1"));
            benchmark::DoNotOptimize(completer.completionCount());
        }
    state.counters["names"] = static_cast<double>(names.size());
}

BENCHMARK(users_dialog_switch)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(bare_completers)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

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
    print_ratio(reporter, "switching a panel user", "users_dialog_switch", "bare_completers", "two bare completers");
    return 0;
}
