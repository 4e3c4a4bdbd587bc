// Searching the most complete configuration for "1" (thousands of hits) from the window's
// Find field: the first search, into an empty results table, and the same search again with
// its results on show, as pressing Return twice does. Beside them a bare tree view filled
// with a model of as many rows of the same texts and its first column sized to them. After
// the runs it prints the ratios.
#include "gui/shell/main_window.h"
#include "gui/shell/search_editor.h"

#include "gui_bench_home.h"
#include "median_reporter.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QSettings>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QTreeView>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

QString project_path;
const QString query = QStringLiteral("1");
// A text no object holds: searching for it empties the results table.
const QString nothing = QStringLiteral("no object holds this text");

// The results as the window showed them: {object, text found}.
std::vector<std::pair<QString, QString>> shown;

QLineEdit* find_field(main_window& window)
{
    for (QLineEdit* field : window.findChildren<QLineEdit*>())
        if (field->placeholderText() == QObject::tr("Find"))
            return field;
    return nullptr;
}

void search(QLineEdit& field, const QString& text)
{
    field.setText(text);
    emit field.returnPressed();
    QApplication::processEvents();
}

// Runs body over the window with the full project open, then keeps what the table showed.
template <class Body>
void in_window(benchmark::State& state, Body body)
{
    QSettings(QStringLiteral("zcfg7"), QString()).clear();
    main_window window;
    window.show();
    QApplication::processEvents();
    QLineEdit* field = find_field(window);
    auto* results = window.findChild<search_editor*>();
    if (!window.open_file(project_path) || field == nullptr || results == nullptr) {
        state.SkipWithError("no project or no Find field");
        return;
    }
    QApplication::processEvents();
    body(*field);
    const QTableWidget& table = *results->table();
    shown.clear();
    for (int row = 0; row < table.rowCount(); ++row)
        shown.emplace_back(table.item(row, 0)->text(), table.item(row, 1)->text());
    state.counters["hits"] = static_cast<double>(shown.size());
}

void first_search(benchmark::State& state)
{
    in_window(state, [&state](QLineEdit& field) {
        for (auto _ : state) {
            state.PauseTiming();
            search(field, nothing);
            state.ResumeTiming();
            search(field, query);
        }
    });
}

void repeated_search(benchmark::State& state)
{
    in_window(state, [&state](QLineEdit& field) {
        search(field, query);
        for (auto _ : state)
            search(field, query);
    });
}

void bare_tree_of_as_many_rows(benchmark::State& state)
{
    QMainWindow window;
    auto* view = new QTreeView(&window);
    view->setHeaderHidden(true);
    window.setCentralWidget(view);
    window.show();
    QApplication::processEvents();
    std::unique_ptr<QStandardItemModel> model;
    for (auto _ : state) {
        auto next = std::make_unique<QStandardItemModel>(static_cast<int>(shown.size()), 2);
        int row = 0;
        for (const auto& hit : shown) {
            next->setItem(row, 0, new QStandardItem(hit.first));
            next->setItem(row, 1, new QStandardItem(hit.second));
            ++row;
        }
        view->setModel(next.get());
        view->resizeColumnToContents(0);
        model = std::move(next);
        QApplication::processEvents();
    }
    state.counters["rows"] = static_cast<double>(shown.size());
}

// The window runs first: the bare tree gets the rows it showed.
BENCHMARK(first_search)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(repeated_search)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(bare_tree_of_as_many_rows)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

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
    const std::string bare = "a bare tree of " + std::to_string(shown.size()) + " rows";
    print_ratio(reporter, "first search", "first_search", "bare_tree_of_as_many_rows", bare.c_str());
    print_ratio(reporter, "repeated search", "repeated_search", "bare_tree_of_as_many_rows", bare.c_str());
    return 0;
}
