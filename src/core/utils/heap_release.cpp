#include "core/utils/heap_release.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>
#include <atomic>

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
#include <malloc.h>
#define ZARN_HEAP_TRIM 1
#endif

#ifdef ZARN_HEAP_TRIM
namespace {
std::atomic<bool> g_pending{false};
} // namespace
#endif

void HeapRelease::soon() {
#ifdef ZARN_HEAP_TRIM
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || g_pending.exchange(true))
        return;
    // Queued to the application's thread first: what the caller's work frees goes before the trim runs.
    QMetaObject::invokeMethod(
        app,
        [] {
            QThreadPool::globalInstance()->start([] {
                g_pending = false;
                malloc_trim(0);
            });
        },
        Qt::QueuedConnection);
#endif
}
