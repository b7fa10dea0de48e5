#pragma once
// Console reporter that also keeps each benchmark's time per iteration, so the program can print
// ratios of a measured path against its baseline from the same run.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

class TRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                fTimes[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintRatio(const std::string& measured, const std::string& baseline, double target) const
    {
        auto m = fTimes.find(measured);
        auto b = fTimes.find(baseline);
        if (m == fTimes.end() || b == fTimes.end() || b->second <= 0)
            return;
        const double ratio = m->second / b->second;
        std::printf("ratio %s / %s = %.2f (target <= %.2f): %s\n", measured.c_str(), baseline.c_str(), ratio, target,
                    ratio <= target ? "met" : "MISSED");
    }

    // Time per iteration in the benchmark's unit; 0 when it did not run.
    double Time(const std::string& name) const
    {
        auto it = fTimes.find(name);
        return it == fTimes.end() ? 0 : it->second;
    }

private:
    std::map<std::string, double> fTimes;
};
