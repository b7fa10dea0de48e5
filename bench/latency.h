/*
 * Keeps latency samples as microseconds and prints their 50th and 99th percentiles, sorting all
 * samples on each percentile query.
 */
#pragma once
// Latency samples with percentiles.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

class TLatency {
public:
    void Add(std::chrono::steady_clock::duration d) { fMicros.push_back(std::chrono::duration<double, std::micro>(d).count()); }
    double Percentile(double p)
    {
        std::sort(fMicros.begin(), fMicros.end());
        // The index is p percent of the count, truncated and clamped to the last sample: 10
        // samples at p=99 give 9.9, so index 9; no samples give 0.
        return fMicros.empty() ? 0 : fMicros[std::min(fMicros.size() - 1, size_t(p / 100.0 * double(fMicros.size())))];
    }
    void Print(const char* name)
    {
        std::printf("%-28s n=%zu p50=%8.1f us p99=%8.1f us\n", name, fMicros.size(), Percentile(50), Percentile(99));
    }

private:
    std::vector<double> fMicros;
};
