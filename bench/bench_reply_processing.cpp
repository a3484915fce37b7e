// Reply processing on the result-map path.
//
// Figures to read (the ratios are printed after the table; --benchmark_repetitions=5 gives medians):
// - BM_ProcessingAgainstParse: processing the 1 MB list (BM_JsonListBody) against parsing the same body
//   alone with the same JSON library (BM_ParseAlone), the two run alternately (goal: within 1.1x).
//   BM_DecodeAlone is the order-keeping decode by itself, so the rest is the result map's share.
// - BM_WorkerRoadAgainstParse: the wall time from the raw reply to the result map back on the calling
//   thread, the decode on a worker (BM_AsyncListBody), against the parse alone (goal: within 1.1x).
// - BM_UiThreadBusy1MB: the user-interface thread's own CPU time for a 1 MB reply, which is decoded on
//   a worker (goal: under 2 ms). The decoded value is released outside the measured time: that is the
//   caller's work.
// - BM_ManyKeys: one object with 200,000 keys (goal: 50 ms at most).
// - BM_PauseDuringRelease: the longest pause of the interface thread's event loop, allocating all the
//   while, as the memory of a large reply is given back (printed after the table; goal: 5 ms at most).
#include "core/services/net/reply_processing.h"
#include "core/utils/heap_release.h"
#include "floor_ratio.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>
#include <memory>
#include <optional>
#include <random>
#include <vector>

namespace {
// Longer than any release after a reply could take.
constexpr int kReleaseWindowMs = 4000;

QByteArray largeList(qsizetype bytes = 1024 * 1024) {
    QByteArray body = "[";
    for (int i = 0; body.size() < bytes; ++i) {
        if (i)
            body += ',';
        body += R"({"id":)" + QByteArray::number(i) +
                R"(,"name":"Mahsulot nomi","price":"125000.00","quantity":12,"status":"approved",)"
                R"("images":[{"id":1,"image":"/media/products/a.jpg"}],"created_at":"2026-01-02T10:00:00Z"})";
    }
    return body + "]";
}

QByteArray errorObject() {
    QByteArray body = "{";
    for (int i = 0; body.size() < 10 * 1024; ++i) {
        if (i)
            body += ',';
        body += "\"field_" + QByteArray::number(i) + R"(":["Bu maydon to'ldirilishi shart."])";
    }
    return body + "}";
}

QByteArray manyKeys(int count) {
    QByteArray body = "{";
    for (int i = 0; i < count; ++i) {
        if (i)
            body += ',';
        body += "\"key_" + QByteArray::number(i) + "\":" + QByteArray::number(i);
    }
    return body + "}";
}

double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

void BM_ParseAlone(benchmark::State &state) {
    const QByteArray body = largeList();
    for (auto _ : state) {
        Json parsed = Json::parse(body.constBegin(), body.constEnd());
        benchmark::DoNotOptimize(parsed);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * body.size());
}

void BM_JsonListBody(benchmark::State &state) {
    const QByteArray body = largeList();
    for (auto _ : state) {
        ProcessedReply r = processReply(200, ReplyBody::fromRaw("application/json", body));
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * body.size());
}

void BM_DecodeAlone(benchmark::State &state) {
    const QByteArray body = largeList();
    for (auto _ : state) {
        Json decoded;
        if (!JsonDecode::decode(body.constBegin(), body.constEnd(), decoded))
            state.SkipWithError("the list did not decode");
        benchmark::DoNotOptimize(decoded);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * body.size());
}

// Awaits the result map of the raw reply; the event loop runs until it is back on this thread.
ProcessedReply processedOnWorker(const QByteArray &body) {
    std::optional<ProcessedReply> result;
    QEventLoop loop;
    auto run = [&]() -> QCoro::Task<> {
        result = co_await processRawReplyAsync(200, "application/json", body);
        loop.quit();
    };
    auto task = run();
    if (!result)
        loop.exec();
    return std::move(*result);
}

void BM_AsyncListBody(benchmark::State &state) {
    const QByteArray body = largeList();
    for (auto _ : state) {
        ProcessedReply r = processedOnWorker(body);
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * body.size());
}

void BM_ProcessingAgainstParse(benchmark::State &state) {
    const QByteArray body = largeList();
    FloorRatio::measureAgainstFloor(
        state, 1.1, [&] { benchmark::DoNotOptimize(Json::parse(body.constBegin(), body.constEnd())); },
        [&] { benchmark::DoNotOptimize(processReply(200, ReplyBody::fromRaw("application/json", body))); });
}

void BM_WorkerRoadAgainstParse(benchmark::State &state) {
    const QByteArray body = largeList();
    FloorRatio::measureAgainstFloor(
        state, 1.1, [&] { benchmark::DoNotOptimize(Json::parse(body.constBegin(), body.constEnd())); },
        [&] { benchmark::DoNotOptimize(processedOnWorker(body)); });
}

void BM_UiThreadBusy1MB(benchmark::State &state) {
    const QByteArray body = largeList();
    for (auto _ : state) {
        const double before = threadCpuSeconds();
        ProcessedReply result = processedOnWorker(body);
        const double busy = threadCpuSeconds() - before;
        state.SetIterationTime(busy);
        benchmark::DoNotOptimize(result);
        // The result is freed at the end of the iteration: the caller's work, outside the measured time.
    }
}

// The longest time between two ticks of a 1 ms timer beyond its interval, over `ms`, while every tick
// allocates and frees small blocks on this thread, as painting and models do.
double longestTickGap(int ms, std::mt19937 &rng) {
    using Clock = std::chrono::steady_clock;
    std::vector<std::unique_ptr<char[]>> ring(4096);
    std::size_t next = 0;
    double longest = 0;
    QEventLoop loop;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    auto last = Clock::now();
    const auto end = last + std::chrono::milliseconds(ms);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        const auto now = Clock::now();
        longest = std::max(longest, std::chrono::duration<double, std::milli>(now - last).count() - 1.0);
        for (int i = 0; i < 64; ++i) {
            auto block = std::make_unique<char[]>(16 + rng() % 8192);
            block[0] = char(i);
            ring[next++ % ring.size()] = std::move(block);
        }
        last = Clock::now();
        if (last >= end)
            loop.quit();
    });
    tick.start();
    loop.exec();
    return longest;
}

// The interface thread's event loop while the memory of a large reply is given back. The heap is first
// fragmented as a long run leaves it (small and middle-sized blocks kept among freed ones, some 60 MB
// free between them); the same ticking loop, with nothing to release, gives the floor: the pauses of
// the machine itself. Then a 32 MiB list takes the worker road, is turned into records on this thread and
// let go, as a page does, and the loop ticks again for longer than any release after it could take.
void BM_PauseDuringRelease(benchmark::State &state) {
    std::mt19937 rng(7);
    std::vector<std::unique_ptr<char[]>> kept;
    for (int i = 0; i < 400000; ++i) {
        auto block = std::make_unique<char[]>(i % 20 == 1 ? 1024 + rng() % 11000 : 32 + rng() % 480);
        block[0] = 1;
        if (i % 2 == 0)
            kept.push_back(std::move(block));
    }
    const QByteArray body = largeList(32 * 1024 * 1024);
    double longest = 0;
    double floor = 0;
    for (auto _ : state) {
        floor = longestTickGap(2000, rng);
        QList<QString> names;
        {
            ProcessedReply reply = processedOnWorker(body);
            for (const Json &item : reply.result.data)
                names.append(QString::fromStdString(item.value("name", std::string())) +
                             QString::number(names.size()));
        }
        longest = longestTickGap(kReleaseWindowMs, rng);
        benchmark::DoNotOptimize(names);
    }
    state.counters["pause_ms"] = longest;
    state.counters["floor_pause_ms"] = floor;
}

void BM_ManyKeys(benchmark::State &state) {
    const QByteArray body = manyKeys(int(state.range(0)));
    for (auto _ : state) {
        ProcessedReply r = processReply(200, ReplyBody::fromRaw("application/json", body));
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * body.size());
}

void BM_ErrorObject(benchmark::State &state) {
    const QByteArray body = errorObject();
    for (auto _ : state) {
        ProcessedReply r = processReply(400, ReplyBody::fromRaw("application/json", body));
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * body.size());
}
// The ratios, then the pause figure as one line.
class PauseReporter : public FloorRatioReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override {
        FloorRatioReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (!run.error_occurred && run.counters.count("pause_ms")) {
                m_pause = std::max(m_pause.value_or(0.0), double(run.counters.at("pause_ms")));
                m_floor = double(run.counters.at("floor_pause_ms"));
            }
        }
    }
    void Finalize() override {
        FloorRatioReporter::Finalize();
        if (m_pause) {
            std::printf("longest interface-thread pause during memory release: %.0f ms\n", *m_pause);
            std::printf("(goal <= 5 ms; the same loop with nothing to release: %.0f ms)\n", m_floor);
        }
        std::fflush(stdout);
    }

private:
    std::optional<double> m_pause;
    double m_floor = 0;
};
} // namespace

BENCHMARK(BM_ParseAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonListBody)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AsyncListBody)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProcessingAgainstParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorkerRoadAgainstParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UiThreadBusy1MB)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PauseDuringRelease)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManyKeys)->Arg(40000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ErrorObject)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv) {
    HeapRelease::configure();         // as the console starts
    QCoreApplication app(argc, argv); // the user-interface thread's event loop
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    PauseReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
