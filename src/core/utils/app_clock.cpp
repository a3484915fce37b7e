#include "core/utils/app_clock.h"

#include <QCoroTimer>
#include <QTimer>
#include <cmath>

int AppClock::ms(std::chrono::milliseconds duration) {
    return int(std::max<double>(1, std::round(double(duration.count()) * s_scale)));
}

QCoro::Task<> AppClock::pause(std::chrono::milliseconds duration) {
    co_await QCoro::sleepFor(std::chrono::milliseconds(ms(duration)));
}

void AppClock::start(QTimer &timer, std::chrono::milliseconds duration) {
    timer.start(ms(duration));
}
