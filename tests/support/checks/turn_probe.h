#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// The longest turn of the event loop while a check runs: a timer ticks every `intervalMs` and notes the
// largest gap between its ticks, and since its last tick.
struct TurnProbe {
    QTimer timer;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 most = 0;

    explicit TurnProbe(int intervalMs = 10) {
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(intervalMs);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const qint64 now = clock.elapsed();
            most = qMax(most, now - last);
            last = now;
        });
        clock.start();
        timer.start();
    }
    qint64 longest() const { return qMax(most, clock.elapsed() - last); }
    // Starts counting again from now.
    void restart() {
        most = 0;
        last = clock.elapsed();
    }
};
