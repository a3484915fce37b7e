/*
 * Drives SplashScreen through the load steps registered in SplashSteps: after a start delay the
 * steps run one at a time, the page reports status text, progress and completion, and after an end
 * delay the navigator replaces it with /dashboard. Held steps wait on one Gate per slot, which the
 * test opens to let each finish, and append start and end entries to a shared log that shows their
 * order. AppClock's scale shortens the delays, and init and cleanup reset the registry, the gates
 * and the log around each test.
 */
#include "core/router/navigator.h"
#include "core/utils/app_clock.h"
#include "core/utils/co_wait_list.h"
#include "features/home/presentation/pages/splash_screen.h"
#include "features/home/presentation/pages/splash_steps.h"
#include "i18n/locale_settings.h"
#include "i18n/translations.h"
#include "checks/test_pictures.h"
#include "zarn_config.h"

#include <QCoroTask>
#include <QCoroTimer>
#include <QDir>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <stdexcept>

namespace {

// A latch a held step waits on; once opened it stays open, so a step reaching it later does not
// wait at all.
struct Gate {
    bool open = false;
    CoWaitList waiters;
    void release() {
        // The flag is set before waking, so each woken waiter sees it open when it rechecks its
        // loop condition.
        open = true;
        waiters.wakeAll();
    }
};

} // namespace

class TestSplashScreen : public QObject {
    Q_OBJECT
    std::unique_ptr<Navigator> nav;
    // A guarded pointer, so tests can see when the navigator deletes the page.
    QPointer<SplashScreen> splash;
    QStringList log;
    Gate gates[SplashSteps::kCount];

    QCoro::Task<> heldStep(int index) {
        log << "start " + QString::number(index);
        // Loops rather than waiting once, so a wake-up while the gate is still shut just waits
        // again.
        while (!gates[index].open)
            co_await gates[index].waiters.wait();
        log << "end " + QString::number(index);
    }

    void registerHeldSteps() {
        for (int i = 0; i < SplashSteps::kCount; ++i)
            SplashSteps::registerStep(i, "step" + QString::number(i), [this, i] { return heldStep(i); });
    }

    void open() {
        nav = std::make_unique<Navigator>(
            [this](const QString &path, const QVariantMap &) -> QWidget * {
                if (path == "/") {
                    auto *page = new SplashScreen;
                    splash = page;
                    return page;
                }
                auto *page = new QWidget;
                page->setObjectName(path);
                return page;
            },
            Navigator::Guard());
        nav->resize(1000, 800);
        nav->go("/");
        nav->show();
    }

private slots:
    void init() {
        AppClock::setScale(0.05);
        SplashSteps::clear();
        LocaleSettings::instance().setLocale(AppLocale::uz);
        log.clear();
        for (Gate &g : gates)
            g = {};
    }
    void cleanup() {
        // Opened before the navigator goes, so no step is left suspended on a gate that init will
        // reset.
        for (Gate &g : gates)
            g.release();
        nav.reset();
        QTest::qWait(20); // let released steps run to their end
        SplashSteps::clear();
    }

    void everyStepFailingStillReachesTheDashboard() {
        SplashSteps::registerStep(0, "regions", []() -> QCoro::Task<> {
            throw std::runtime_error("service unreachable");
            // The unreachable co_return is what makes the lambda a coroutine, so the throw happens
            // inside the task rather than when the lambda is called.
            co_return;
        });
        // Step 1 is registered by nobody.
        SplashSteps::registerStep(2, "profile", []() -> QCoro::Task<> {
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
            throw std::runtime_error("profile failed");
        });
        const auto &texts = t().splash;
        // Each failure, the missing step 1 included, is logged as a warning naming the step's
        // label in the current Uzbek texts.
        QTest::ignoreMessage(QtWarningMsg, qPrintable("Splash yuklash xatosi [" + texts.loadingRegions +
                                                      "]: service unreachable"));
        QTest::ignoreMessage(QtWarningMsg, qPrintable("Splash yuklash xatosi [" + texts.loadingCompanies +
                                                      "]: no load step is registered"));
        QTest::ignoreMessage(
            QtWarningMsg, qPrintable("Splash yuklash xatosi [" + texts.loadingProfile + "]: profile failed"));
        AppClock::setScale(0.5); // an end delay long enough to look at the finished page
        open();
        QCOMPARE(splash->versionText(), QStringLiteral("v") + ZarnConfig::appVersion);
        QVERIFY(splash->steps().isEmpty()); // nothing before the start delay
        QCOMPARE(splash->statusText(), QString());

        QTRY_VERIFY(splash->isComplete());
        QCOMPARE(nav->currentPath(), QStringLiteral("/")); // the end delay is still running
        QCOMPARE(splash->progress(), 1.0);
        QCOMPARE(splash->statusText(), texts.ready);
        for (const SplashScreen::LoadStep &step : splash->steps())
            QVERIFY(step.done);
        QTRY_COMPARE(nav->currentPath(), QStringLiteral("/dashboard"));
        QCOMPARE(nav->depth(), 1); // replaced, not kept below
        QTRY_VERIFY(!splash);
    }

    void stepsRunOneAfterAnother() {
        LocaleSettings::instance().setLocale(AppLocale::ru);
        const auto &texts = t().splash;
        registerHeldSteps();
        open();
        QTRY_COMPARE(log, QStringList{"start 0"});
        QCOMPARE(splash->steps().size(), 3);
        QCOMPARE(splash->steps()[0].label, texts.loadingRegions); // in the language of the moment
        QCOMPARE(splash->statusText(), texts.loadingRegions);
        QCOMPARE(splash->currentStep(), 0);
        QCOMPARE(splash->progress(), 0.0);
        QTest::qWait(30);
        QCOMPARE(log, QStringList{"start 0"}); // step 1 waits for step 0

        gates[0].release();
        QTRY_COMPARE(log, (QStringList{"start 0", "end 0", "start 1"}));
        QCOMPARE(splash->currentStep(), 1);
        QCOMPARE(splash->statusText(), texts.loadingCompanies);
        // Progress is finished steps over all steps: one of three done gives 1/3.
        QVERIFY(qFuzzyCompare(splash->progress(), 1.0 / 3));
        QVERIFY(splash->steps()[0].done);
        QVERIFY(!splash->steps()[1].done);
        QTest::qWait(100); // animations settle
        grabTo(splash, "splash_screen.png");

        gates[1].release();
        // Five entries: both earlier steps have ended and step 2 has started but is still held.
        QTRY_COMPARE(log.size(), 5);
        QVERIFY(qFuzzyCompare(splash->progress(), 2.0 / 3));
        QVERIFY(!splash->isComplete());
        gates[2].release();
        QTRY_VERIFY(splash->isComplete());
        QCOMPARE(log, (QStringList{"start 0", "end 0", "start 1", "end 1", "start 2", "end 2"}));
        QCOMPARE(splash->statusText(), texts.ready);
        QTRY_COMPARE(nav->currentPath(), QStringLiteral("/dashboard"));
    }

    void pageDestroyedMidStep() {
        registerHeldSteps();
        open();
        QTRY_COMPARE(log, QStringList{"start 0"});
        nav->go("/elsewhere");
        QTRY_VERIFY(!splash);
        // Step 1's gate is opened too, so a step 1 that started would also end and show in the
        // log.
        gates[0].release();
        gates[1].release();
        QTest::qWait(100);
        // The step that ran ends; nothing after it starts and nothing navigates.
        QCOMPARE(log, (QStringList{"start 0", "end 0"}));
        QCOMPARE(nav->currentPath(), QStringLiteral("/elsewhere"));
    }

    void pageDestroyedBeforeTheStartOrTheEnd() {
        registerHeldSteps();
        for (Gate &g : gates)
            g.release();
        // Gone before the start delay (its full 600 ms, so a busy machine cannot outrun it): no step runs.
        AppClock::setScale(1.0);
        open();
        nav->go("/elsewhere");
        QTest::qWait(100);
        QVERIFY(log.isEmpty());

        // Gone during the end delay: no move to the dashboard.
        nav->go("/");
        QElapsedTimer clock;
        clock.start();
        // Polls in 1 ms steps, bounded at 5 seconds, to catch the page just after it completes and
        // before its end delay runs out.
        while (splash && !splash->isComplete() && clock.elapsed() < 5000)
            QTest::qWait(1);
        QVERIFY(splash && splash->isComplete());
        nav->go("/elsewhere");
        // Gives any pending navigation time to run before the path is checked.
        QTest::qWait(500);
        QCOMPARE(nav->currentPath(), QStringLiteral("/elsewhere"));
    }
};

QTEST_MAIN(TestSplashScreen)
#include "tst_splash_screen.moc"
