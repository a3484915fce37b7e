// Reply processing on the result-map path: a large JSON list body and a large error object.
#include "core/services/reply_processing.h"

#include <benchmark/benchmark.h>

namespace {
QByteArray largeList() {
    QByteArray body = "[";
    for (int i = 0; body.size() < 1024 * 1024; ++i) {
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

void BM_JsonListBody(benchmark::State &state) {
    const QByteArray body = largeList();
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
} // namespace

BENCHMARK(BM_JsonListBody)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ErrorObject)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
