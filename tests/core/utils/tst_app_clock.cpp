/*
 * Exercises AppClock, a process-wide scale applied to durations, timers and coroutine pauses,
 * together with switches that freeze animation time and pin the current moment. The scale is
 * global state, so cleanup sets it back to 1.0 after every test and one test's speed never leaks
 * into the next.
 */
#include "core/utils/app_clock.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QVariantAnimation>
#include <qcoro/qcorotask.h>

using namespace std::chrono_literals;

class TestAppClock : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { AppClock::setScale(1.0); }

    // Each row gives a scale, a duration in ms and the expected result: 1005 at 0.1 is 100.5 and
    // must come out as 101, 400 at 0.0001 is 0.04 and is raised to the 1 ms floor, and a scale of
    // zero or below leaves durations unchanged.
    void scaledDurations_data() {
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("duration");
        QTest::addColumn<int>("expected");
        QTest::newRow("real time") << 1.0 << 3000 << 3000;
        QTest::newRow("a tenth") << 0.1 << 3000 << 300;
        QTest::newRow("rounded") << 0.1 << 1005 << 101;
        QTest::newRow("never below 1 ms") << 0.0001 << 400 << 1;
        QTest::newRow("slower") << 50.0 << 500 << 25000;
        QTest::newRow("zero scale means real time") << 0.0 << 600 << 600;
        QTest::newRow("negative scale means real time") << -2.0 << 600 << 600;
    }
    void scaledDurations() {
        QFETCH(double, scale);
        QFETCH(int, duration);
        QFETCH(int, expected);
        AppClock::setScale(scale);
        QCOMPARE(AppClock::ms(duration), expected);
    }

    // At scale 0.1 the 2000 ms pause should last about 200 ms; the bounds of 150 and 1500 ms allow
    // for a slow machine while still proving the pause was shortened.
    void pauseResumesAfterTheScaledTimeWithoutBlocking() {
        AppClock::setScale(0.1);
        bool resumed = false;
        // The flag is passed as a parameter rather than captured, because the temporary lambda and
        // any capture in it are gone once the coroutine first suspends.
        auto task = [](bool &flag) -> QCoro::Task<> {
            co_await AppClock::pause(2000ms);
            flag = true;
        }(resumed);
        // The event loop goes on meanwhile: a timer due earlier fires first.
        bool earlier = false;
        QTimer::singleShot(20, [&] { earlier = true; });
        QElapsedTimer clock;
        clock.start();
        QTRY_VERIFY_WITH_TIMEOUT(resumed, 2000);
        QVERIFY(earlier);
        QVERIFY(clock.elapsed() >= 150);
        QVERIFY(clock.elapsed() < 1500);
    }

    void timersStartOnTheClock() {
        // 5000 ms at 0.01 becomes the 50 ms interval checked below, and the 3000 ms single shot
        // fires after about 30 ms.
        AppClock::setScale(0.01);
        QTimer timer;
        timer.setSingleShot(true);
        AppClock::start(timer, 5000ms);
        QCOMPARE(timer.interval(), 50);
        int fired = 0;
        AppClock::singleShot(3000ms, this, [&] { ++fired; });
        QTRY_COMPARE(fired, 1);
    }

    void frozenAnimationsMoveOnlyWhenAdvanced() {
        // While frozen, animations move only through advanceAnimations: an hour's step ends the
        // single-run animation at its end value, while the endless one keeps running yet stays put
        // until time is thawed.
        AppClock::freezeAnimations();
        QVariantAnimation once, turning;
        for (QVariantAnimation *animation : {&once, &turning}) {
            animation->setStartValue(0.0);
            animation->setEndValue(1.0);
            animation->setDuration(400);
        }
        turning.setLoopCount(-1);
        once.start();
        turning.start();
        QTest::qWait(150); // real time passes, the animations stay where they are
        QCOMPARE(once.currentTime(), 0);
        QCOMPARE(once.state(), QAbstractAnimation::Running);

        AppClock::advanceAnimations(1h);
        QCOMPARE(once.state(), QAbstractAnimation::Stopped);
        QCOMPARE(once.currentValue().toDouble(), 1.0);
        const int turned = turning.currentTime();
        QTest::qWait(150);
        QCOMPARE(turning.currentTime(), turned);

        AppClock::thawAnimations(); // the real time again
        QVERIFY(!AppClock::animationsFrozen());
        QTRY_VERIFY(turning.currentTime() != turned);
    }

    void aFixedMomentDatesTheTexts() {
        const QDateTime moment(QDate(2026, 3, 18), QTime(14, 30), Qt::UTC);
        AppClock::setFixedNow(moment);
        QCOMPARE(AppClock::now(), moment);
        QCOMPARE(AppClock::today(), moment.toLocalTime().date());
        // An empty QDateTime ends the fixed moment, after which now follows the system clock again
        // to within 5 seconds.
        AppClock::setFixedNow({});
        QVERIFY(qAbs(AppClock::now().secsTo(QDateTime::currentDateTime())) < 5);
    }
};

QTEST_GUILESS_MAIN(TestAppClock)
#include "tst_app_clock.moc"
