// Loading 2000 lines of program text into the code editor, highlighted and painted with its
// margins, beside a bare QPlainTextEdit given the same text and painted the same way. After
// the runs it prints the ratio.
#include "gui/pages/program/program_highlighter.h"
#include "gui/pages/program/sub_code_editor.h"
#include "gui/pages/program/subprogram_editor.h"
#include "zelta7/program/block_type.h"
#include "zelta7/program/subprogram.h"
#include "zelta7/zelta7.h"

#include "gui_bench_home.h"
#include "median_reporter.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFont>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <cstdio>
#include <string>

namespace {

// Sets both the generated text's length and the label printed with the ratio.
constexpr int line_count = 2000;

// Gives the code editor a subprogram page to belong to, with every unit operation overridden to do
// nothing, so only the editor's own work is timed.
class bench_page : public subprogram_editor {
public:
    using subprogram_editor::subprogram_editor;
    void load(unit&) override {}
    void store(unit&) override {}
    bool can_copy() override { return false; }
    unit* copy() override { return nullptr; }
    bool can_paste(const unit&) override { return false; }
    void paste(const unit&) override {}
};

// Statements of every algorithm with references of each kind, public names and comments.
QString program_text()
{
    static const char* const operands[] = {"DI1.2", "~AI3.4", "REG5", "TBL2", "arg1", "x12", "1.5", "sub7"};
    QString text;
    const auto rows = block_type_definition::valid_values();
    for (int i = 0; i < line_count; ++i) {
        // Block types are taken in turn, starting again after the last one.
        const block_info& row = rows[static_cast<std::size_t>(i) % rows.size()];
        QString line = QStringLiteral("%1x%2 = %3(").arg(i % 7 == 0 ? QStringLiteral("public ") : QString()).arg(i)
                           .arg(QString::fromStdString(row.key));
        // Three operands per call, taken in turn from the eight, so each line starts one operand
        // later.
        for (int a = 0; a < 3; ++a)
            line += QString::fromLatin1(operands[(i + a) % 8]) + (a < 2 ? QStringLiteral("; ") : QStringLiteral(")"));
        // Every fifth line ends with a comment.
        if (i % 5 == 0)
            line += QStringLiteral(" // note on x%1").arg(i);
        text += line + QLatin1Char('\n');
    }
    return text;
}

// Both editors get the same font and size, so each paints a like number of lines.
void show(QPlainTextEdit& editor)
{
    editor.setFont(QFont(QStringLiteral("Courier"), 12));
    editor.resize(1000, 800);
    editor.show();
}

void code_editor_load(benchmark::State& state)
{
    zelta7 root;
    root.prog.push_back(subprogram());
    bench_page page(nullptr, false);
    page.bind(&root.prog.at(0));
    sub_code_editor editor(nullptr, &page, false);
    // Created on the editor's document, so each setPlainText is highlighted too.
    new program_highlighter(editor.document());
    show(editor);
    const QString text = program_text();
    for (auto _ : state) {
        editor.setPlainText(text);
        editor.load_points(0);
        editor.load_wraps();
        // grab renders the widget into a pixmap, which forces the paint, margins included.
        benchmark::DoNotOptimize(editor.grab());
    }
}

void bare_editor_load(benchmark::State& state)
{
    QPlainTextEdit editor;
    show(editor);
    const QString text = program_text();
    for (auto _ : state) {
        editor.setPlainText(text);
        benchmark::DoNotOptimize(editor.grab());
    }
}

// Three repetitions, with only their aggregates reported; the median reporter keeps the medians
// for the ratio.
BENCHMARK(code_editor_load)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(bare_editor_load)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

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
    // The label reads "loading 2000 lines".
    const std::string what = "loading " + std::to_string(line_count) + " lines";
    print_ratio(reporter, what.c_str(), "code_editor_load", "bare_editor_load", "a bare text editor");
    return 0;
}
