#pragma once

#include <QDebug>
#include <QString>
#include <exception>
#include <qcoro/qcorotask.h>
#include <utility>

namespace detail_detached {
template <typename T> QCoro::Task<> guard(QCoro::Task<T> task, QString what) {
    try {
        co_await std::move(task);
    } catch (const std::exception &e) {
        qWarning().noquote() << "⚠️" << what << "failed:" << e.what();
    } catch (...) {
        qWarning().noquote() << "⚠️" << what << "failed";
    }
}
} // namespace detail_detached

// Starts a task that nobody waits for. It runs to its end on its own; a failure becomes a short
// diagnostic line instead of vanishing.
template <typename T> void startDetached(QCoro::Task<T> &&task, const QString &what) {
    auto guarded = detail_detached::guard(std::move(task), what);
    Q_UNUSED(guarded); // dropping the handle lets the coroutine finish by itself
}
