#pragma once

// A console reporter that, after the usual table, prints each measured figure as a ratio to its floor:
// the plainest program of the same kind, measured in the same run. With --benchmark_repetitions=N the
// ratio is that of the medians of the N runs (the machine may be shared and noisy).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

class FloorRatioReporter : public benchmark::ConsoleReporter {
public:
    struct Pair {
        std::string measured; // the benchmark's name as reported, arguments included
        std::string floor;
        double goal; // the ratio the figure should stay within
    };

    explicit FloorRatioReporter(std::vector<Pair> pairs)
        : m_pairs(std::move(pairs)) {}

    void ReportRuns(const std::vector<Run> &runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0)
                continue;
            m_seconds[run.run_name.str()].push_back(run.real_accumulated_time / double(run.iterations));
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const Pair &pair : m_pairs) {
            const double measured = median(pair.measured);
            const double floor = median(pair.floor);
            if (measured <= 0 || floor <= 0)
                continue;
            const double ratio = measured / floor;
            std::printf("%s / %s: %.3f ms / %.3f ms = %.2fx (goal <= %.2fx, %s; median of %zu)\n",
                        pair.measured.c_str(), pair.floor.c_str(), measured * 1e3, floor * 1e3, ratio,
                        pair.goal, ratio <= pair.goal ? "met" : "NOT met", m_seconds[pair.measured].size());
        }
        std::fflush(stdout);
    }

private:
    double median(const std::string &name) {
        auto found = m_seconds.find(name);
        if (found == m_seconds.end() || found->second.empty())
            return 0;
        std::vector<double> values = found->second;
        std::sort(values.begin(), values.end());
        const std::size_t n = values.size();
        return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    }

    std::vector<Pair> m_pairs;
    std::map<std::string, std::vector<double>> m_seconds;
};
