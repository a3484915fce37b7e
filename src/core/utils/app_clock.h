#pragma once

#include <QDateTime>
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

    // The moment the interface's texts are dated from ("today", message times): the real time unless a
    // moment is fixed (an invalid one gives the real time back).
    static QDateTime now();
    static QDate today() { return now().toLocalTime().date(); }
    static void setFixedNow(const QDateTime &moment) { s_fixedNow = moment; }

    // Holds every animation of the interface (its QAbstractAnimation objects) still: from here on they
    // move only by advanceAnimations(), each step the same whatever the real time, so a picture of a page
    // comes out the same on every run. thawAnimations() gives them the real time back.
    static void freezeAnimations();
    static void advanceAnimations(std::chrono::milliseconds step);
    static void thawAnimations();
    static bool animationsFrozen();

private:
    static inline double s_scale = 1.0;
    static inline QDateTime s_fixedNow;
};

#include <QTimer>

template <typename Functor>
void AppClock::singleShot(std::chrono::milliseconds duration, const QObject *context, Functor &&slot) {
    QTimer::singleShot(ms(duration), context, std::forward<Functor>(slot));
}
