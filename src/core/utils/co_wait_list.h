#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <coroutine>
#include <vector>

// Coroutines waiting for something to happen; wakeAll() resumes each of them once, on the next turn of
// the event loop. Unlike awaiting a signal, a wake-up that happens twice before the waiters run never
// resumes a coroutine twice.
class CoWaitList {
public:
    auto wait() {
        struct Awaiter {
            CoWaitList *list;
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<> handle) { list->m_waiters.push_back(handle); }
            void await_resume() const noexcept {}
        };
        return Awaiter{this};
    }

    bool isEmpty() const { return m_waiters.empty(); }

    void wakeAll() {
        std::vector<std::coroutine_handle<>> waiters;
        waiters.swap(m_waiters);
        for (auto handle : waiters)
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
    }

private:
    std::vector<std::coroutine_handle<>> m_waiters;
};
