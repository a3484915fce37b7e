#include "core/utils/app_clock.h"

#include <QAnimationDriver>
#include <QCoroTimer>
#include <QPointer>
#include <QTimer>
#include <cmath>

namespace {
// The animations' time while they are frozen: it moves only when the clock is told to advance. The
// animation system reads a running driver's time from its start, so the steps taken before a start do
// not count.
class FrozenAnimationDriver : public QAnimationDriver {
public:
    qint64 elapsed() const override { return isRunning() ? m_time - m_startedAt : 0; }
    void step(qint64 ms) {
        m_time += ms;
        if (isRunning())
            advance();
    }

protected:
    void start() override {
        m_startedAt = m_time;
        QAnimationDriver::start();
    }

private:
    qint64 m_time = 0;
    qint64 m_startedAt = 0;
};

QPointer<FrozenAnimationDriver> &frozenDriver() {
    static QPointer<FrozenAnimationDriver> driver;
    return driver;
}
} // namespace

int AppClock::ms(std::chrono::milliseconds duration) {
    return int(std::max<double>(1, std::round(double(duration.count()) * s_scale)));
}

QCoro::Task<> AppClock::pause(std::chrono::milliseconds duration) {
    co_await QCoro::sleepFor(std::chrono::milliseconds(ms(duration)));
}

void AppClock::start(QTimer &timer, std::chrono::milliseconds duration) {
    timer.start(ms(duration));
}

QDateTime AppClock::now() {
    return s_fixedNow.isValid() ? s_fixedNow : QDateTime::currentDateTime();
}

void AppClock::freezeAnimations() {
    if (frozenDriver())
        return;
    auto *driver = new FrozenAnimationDriver;
    driver->install();
    frozenDriver() = driver;
}

void AppClock::advanceAnimations(std::chrono::milliseconds step) {
    if (FrozenAnimationDriver *driver = frozenDriver())
        driver->step(step.count());
}

void AppClock::thawAnimations() {
    if (FrozenAnimationDriver *driver = frozenDriver()) {
        driver->uninstall();
        delete driver;
    }
}

bool AppClock::animationsFrozen() {
    return frozenDriver() != nullptr;
}
