// A console reporter that also keeps the median of each benchmark's repetitions, so that a
// benchmark can print its work beside its baseline as one ratio after the run.
#pragma once

#include <benchmark/benchmark.h>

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
