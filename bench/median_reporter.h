// A console reporter that also keeps the median of each benchmark's repetitions, so that a
// benchmark can print its work beside its baseline as one ratio after the run.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

class median_reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.aggregate_name == "median") {
                median[run.run_name.function_name] = run.GetAdjustedRealTime();
                cpu_median[run.run_name.function_name] = run.GetAdjustedCPUTime();
            }
    }
    std::map<std::string, double> median;
    std::map<std::string, double> cpu_median;
};

// Runs the benchmarks the command line names, each repetition reported to reporter; false when
// the command line holds an argument the library does not know.
inline bool run_benchmarks(int& argc, char** argv, median_reporter& reporter)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return false;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return true;
}

// Prints the median of work beside that of its baseline base as one ratio, e.g.
// "loading the page: 1.80x a bare view (1.800 ms against 1.000 ms)".
inline void print_ratio(const median_reporter& reporter, const char* what, const char* work, const char* base,
    const char* baseline)
{
    const auto w = reporter.median.find(work);
    const auto b = reporter.median.find(base);
    if (w != reporter.median.end() && b != reporter.median.end() && w->second > 0 && b->second > 0)
        std::printf("%s: %.2fx %s (%.3f ms against %.3f ms)\n", what, w->second / b->second, baseline, w->second,
            b->second);
    else
        std::printf("%s: not measured\n", what);
}
