#pragma once

// Figures as ratios to their floor: the plainest program of the same kind, measured in the same run.
// `measureAgainstFloor` runs the floor and the measured work alternately, once each per iteration (in
// turns first), so both see the same load of a shared machine; it reports the medians of both and the median
// of the per-iteration ratios as counters. `FloorRatioReporter` prints one line per such figure after the
// table (with --benchmark_repetitions=N, the median over the N runs).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace FloorRatio {

inline double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

template <class Floor, class Measured>
void measureAgainstFloor(benchmark::State &state, double goal, Floor &&floor, Measured &&measured) {
    using Clock = std::chrono::steady_clock;
    std::vector<double> floors, measures, ratios;
    bool floorFirst = true;
    auto timed = [](auto &&work) {
        const auto start = Clock::now();
        work();
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    };
    for (auto _ : state) {
        // Each goes first every other time, so neither always finds the caches warmed by the other.
        double f = 0;
        double m = 0;
        if (floorFirst) {
            f = timed(floor);
            m = timed(measured);
        } else {
            m = timed(measured);
            f = timed(floor);
        }
        floorFirst = !floorFirst;
        floors.push_back(f);
        measures.push_back(m);
        if (f > 0)
            ratios.push_back(m / f);
    }
    state.counters["floor_ms"] = median(floors);
    state.counters["measured_ms"] = median(measures);
    state.counters["ratio"] = median(ratios);
    state.counters["goal"] = goal;
}

} // namespace FloorRatio

class FloorRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.error_occurred || !run.counters.count("ratio"))
                continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Iteration || median) {
                Figure &figure = m_figures[run.run_name.str()];
                (median ? figure.median : figure.runs).push_back(run);
            }
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const auto &[name, figure] : m_figures) {
            const Run &run = figure.median.empty() ? figure.runs.back() : figure.median.back();
            const double ratio = run.counters.at("ratio");
            const double goal = run.counters.at("goal");
            const double measured = run.counters.at("measured_ms");
            // A figure with a time goal of its own (counter goal_ms) tells that one too.
            std::string timeGoal;
            if (run.counters.count("goal_ms")) {
                const double goalMs = run.counters.at("goal_ms");
                char text[64];
                std::snprintf(text, sizeof text, "; %.3f ms <= %.2f ms: %s", measured, goalMs,
                              measured <= goalMs ? "met" : "NOT met");
                timeGoal = text;
            }
            std::printf("%s: %.2f ms against a floor of %.2f ms = %.2fx (goal <= %.2fx: %s%s)%s\n",
                        name.c_str(), measured, double(run.counters.at("floor_ms")), ratio, goal,
                        ratio <= goal ? "met" : "NOT met", timeGoal.c_str(),
                        figure.median.empty() ? "" : "; medians over the repetitions");
        }
        std::fflush(stdout);
    }

private:
    struct Figure {
        std::vector<Run> runs;
        std::vector<Run> median;
    };
    std::map<std::string, Figure> m_figures;
};

// Runs the benchmarks named on the command line, each figure printed against its floor; the exit code
// of a benchmark program's main (the application object is the caller's).
inline int runWithFloorRatios(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    FloorRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
