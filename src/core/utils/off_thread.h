#pragma once

#include <QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>
#include <memory>
#include <type_traits>
#include <utility>

// Runs `work` on a worker of the shared pool; `co_await` the future for its result, which resumes the
// awaiting coroutine on its own thread. The worker owns what the function object captured. Meant for
// results that are cheap to copy (implicitly shared pictures and byte arrays). The pool starts its
// workers on first use.
template <typename F> auto runOffThread(F &&work) -> QFuture<std::invoke_result_t<std::decay_t<F> &>> {
    using Result = std::invoke_result_t<std::decay_t<F> &>;
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, work = std::forward<F>(work)]() mutable {
        promise->addResult(work());
        promise->finish();
    });
    return future;
}
