// Loading the channel pages over the most complete configuration. The channel tree page builds
// its model over every kind, group and channel, and a view walks it whole; beside it a bare
// tree view gets a standard item model of as many rows in the same shape. The discrete output
// page fills its form and builds its two output pickers (a tree and a completion list over
// every channel each) and scans the program for a block driving the output; beside it a bare
// form gets two trees of as many rows and two completers of as many names. After the runs it
// prints the ratios.
#include "gui/pages/channels/channels_editor.h"
#include "gui/pages/channels/do_editor.h"
#include "zelta7/channels/channels.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/zelta7.h"

#include "support/full_config.h"

#include "gui_bench_home.h"
#include "median_reporter.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCompleter>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

zelta7& full_root()
{
    static const std::unique_ptr<zelta7> root = test::make_full_config();
    return *root;
}

struct tree_row {
    int depth;
    QString text;
};
std::vector<tree_row> tree_shape;
int completions = 0;

// Every row below parent, as a view expanding the whole tree asks for them.
long walk(const QAbstractItemModel& model, const QModelIndex& parent, int depth, bool keep)
{
    long rows = 0;
    for (int i = 0; i < model.rowCount(parent); ++i) {
        const QModelIndex child = model.index(i, 0, parent);
        const QString text = model.data(child).toString();
        if (keep)
            tree_shape.push_back({depth, text});
        rows += 1 + walk(model, child, depth + 1, keep);
    }
    return rows;
}

QStandardItemModel* shaped_model()
{
    auto* model = new QStandardItemModel;
    std::vector<QStandardItem*> parents {model->invisibleRootItem()};
    for (const tree_row& row : tree_shape) {
        parents.resize(static_cast<std::size_t>(row.depth) + 1);
        auto* item = new QStandardItem(row.text);
        parents.back()->appendRow(item);
        parents.push_back(item);
    }
    return model;
}

void channels_page_load(benchmark::State& state)
{
    // A plain window: the page's models find no main window to tell.
    QWidget window;
    auto* page = new channels_editor(&window);
    (new QVBoxLayout(&window))->addWidget(page);
    window.show();
    channels& chans = full_root().chans;
    page->bind(&chans);
    long rows = 0;
    for (auto _ : state) {
        page->load(chans);
        rows = walk(*page->model(), QModelIndex(), 0, tree_shape.empty());
        QApplication::processEvents();
    }
    state.counters["rows"] = static_cast<double>(rows);
}

void bare_tree_of_as_many_rows(benchmark::State& state)
{
    QWidget window;
    auto* view = new QTreeView(&window);
    (new QVBoxLayout(&window))->addWidget(view);
    window.show();
    std::unique_ptr<QStandardItemModel> model;
    long rows = 0;
    for (auto _ : state) {
        std::unique_ptr<QStandardItemModel> next(shaped_model());
        view->setModel(next.get());
        model = std::move(next);
        rows = walk(*model, QModelIndex(), 0, false);
        QApplication::processEvents();
    }
    state.counters["rows"] = static_cast<double>(rows);
}

void do_page_load(benchmark::State& state)
{
    QWidget window;
    auto* page = new do_editor(&window);
    (new QVBoxLayout(&window))->addWidget(page);
    window.show();
    discrete_output& out = full_root().chans.discrete_outputs().item(0).item(0);
    page->bind(&out);
    for (auto _ : state) {
        page->load(out);
        QApplication::processEvents();
    }
    // The names the pickers complete, for the bare form.
    for (QCompleter* c : page->findChildren<QCompleter*>())
        completions = std::max(completions, c->model()->rowCount());
    state.counters["completions"] = completions;
}

void bare_form_of_two_pickers(benchmark::State& state)
{
    QWidget window;
    auto* form = new QWidget(&window);
    auto* layout = new QVBoxLayout(form);
    QTreeView* views[2];
    QLineEdit* lines[2];
    for (int i = 0; i < 2; ++i) {
        views[i] = new QTreeView(form);
        lines[i] = new QLineEdit(form);
        layout->addWidget(views[i]);
        layout->addWidget(lines[i]);
    }
    (new QVBoxLayout(&window))->addWidget(form);
    window.show();
    QStringList names;
    for (int i = 0; i < completions; ++i)
        names << QStringLiteral("DO%1.%2(name)").arg(i / 10 + 1).arg(i % 10 + 1);
    std::unique_ptr<QStandardItemModel> models[2];
    for (auto _ : state) {
        for (int i = 0; i < 2; ++i) {
            std::unique_ptr<QStandardItemModel> next(shaped_model());
            views[i]->setModel(next.get());
            models[i] = std::move(next);
            // The line edit deletes the completer it had, its child.
            lines[i]->setCompleter(new QCompleter(names, lines[i]));
        }
        QApplication::processEvents();
    }
    state.counters["rows"] = static_cast<double>(2 * tree_shape.size());
}

// Each page runs before its baseline: it measures the rows and names the baseline then gets.
BENCHMARK(channels_page_load)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(bare_tree_of_as_many_rows)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(do_page_load)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(bare_form_of_two_pickers)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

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
    print_ratio(reporter, "loading the channels page", "channels_page_load", "bare_tree_of_as_many_rows", "the bare Qt view");
    print_ratio(reporter, "loading the discrete output page", "do_page_load", "bare_form_of_two_pickers", "the bare Qt view");
    return 0;
}
