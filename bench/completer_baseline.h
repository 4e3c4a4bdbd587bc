// The baseline of the pages whose fields pick from long lists: a bare form of line edits, each
// given a completer over as many names as the page's picker in its place offers.
#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCompleter>
#include <QLineEdit>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>

#include <cstddef>
#include <vector>

inline void bare_completers(benchmark::State& state, const std::vector<int>& offered)
{
    QWidget window;
    auto* form = new QWidget(&window);
    auto* layout = new QVBoxLayout(form);
    std::vector<QLineEdit*> lines;
    for (std::size_t i = 0; i < offered.size(); ++i) {
        lines.push_back(new QLineEdit(form));
        layout->addWidget(lines.back());
    }
    (new QVBoxLayout(&window))->addWidget(form);
    window.show();
    for (auto _ : state) {
        // The names made anew each time, as the pickers make theirs.
        for (std::size_t k = 0; k < lines.size(); ++k) {
            QStringList names;
            for (int i = 0; i < offered[k]; ++i)
                names << QStringLiteral("DO%1.%2(name)").arg(i / 8 + 1).arg(i % 8 + 1);
            auto* completer = new QCompleter(names, lines[k]);
            completer->setFilterMode(Qt::MatchContains);
            lines[k]->setCompleter(completer);
        }
        QApplication::processEvents();
    }
    state.counters["completers"] = static_cast<double>(lines.size());
}
