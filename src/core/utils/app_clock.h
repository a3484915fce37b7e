#pragma once

#include <QtGlobal>
#include <chrono>
#include <qcoro/qcorotask.h>

class QObject;
class QTimer;

// The one clock of the interface's timers: pauses, notices, the splash's delays, typing marks. Every
// duration that a user waits for is read through it, so tests can run it faster (scale below 1) or
// slower (above 1) without waiting for the real times.
class AppClock {
public:
    static void setScale(double scale) { s_scale = scale > 0 ? scale : 1.0; }
    static double scale() { return s_scale; }

    // A duration on the clock, in whole milliseconds, at least 1.
    static int ms(std::chrono::milliseconds duration);
    static int ms(int milliseconds) { return ms(std::chrono::milliseconds(milliseconds)); }

    // Resumes after the duration on the clock; never blocks the event loop.
    static QCoro::Task<> pause(std::chrono::milliseconds duration);

    // Starts a timer (single-shot or not, as it is set) for a duration on the clock.
    static void start(QTimer &timer, std::chrono::milliseconds duration);

    // Runs `slot` once after the duration on the clock, unless `context` is gone by then.
    template <typename Functor>
    static void singleShot(std::chrono::milliseconds duration, const QObject *context, Functor &&slot);

private:
    static inline double s_scale = 1.0;
};

#include <QTimer>

template <typename Functor>
void AppClock::singleShot(std::chrono::milliseconds duration, const QObject *context, Functor &&slot) {
    QTimer::singleShot(ms(duration), context, std::forward<Functor>(slot));
}
