#include "core/widgets/custom_refresh_button.h"
#include "checks/test_pictures.h"

#include "core/utils/app_theme.h"
#include "i18n/locale_settings.h"
#include "i18n/translations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QPointer>
#include <QTimer>
#include <QtTest>
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>
#include <stdexcept>

using namespace std::chrono_literals;

namespace {

// An action that runs until the test lets it go (or fails it).
class Gate : public QObject {
    Q_OBJECT
public:
    int started = 0;
    int finished = 0;
    QCoro::Task<> run(bool fail = false) {
        ++started;
        co_await qCoro(this, &Gate::opened);
        ++finished;
        if (fail)
            throw std::runtime_error("server down");
    }
    void open() { emit opened(); }
signals:
    void opened();
};
} // namespace

class TestCustomRefreshButton : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void spinsWhileRunningAndComesBackUpright();
    void secondClickRunsAgainAndFirstEndStops();
    void failureStopsAndIsLogged();
    void destroyedMidActionIsSafe();
    void namedForScreenReaders();
    void looks();
};

void TestCustomRefreshButton::initTestCase() {
    AppTheme::apply(*qApp);
    LocaleSettings::instance().setLocale(AppLocale::en);
}

void TestCustomRefreshButton::spinsWhileRunningAndComesBackUpright() {
    Gate gate;
    CustomRefreshButton button([&gate] { return gate.run(); });
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    QCOMPARE(button.size(), QSize(44, 44));
    QVERIFY(!button.isSpinning());
    QTest::mouseClick(button.button(), Qt::LeftButton);
    QCOMPARE(gate.started, 1);
    QVERIFY(button.isSpinning());
    // One turn a second: after a quarter of a second it has turned visibly.
    QTRY_VERIFY(button.iconAngle() > 30);
    gate.open();
    QTRY_COMPARE(gate.finished, 1);
    QTRY_VERIFY(!button.isSpinning());
    QCOMPARE(button.iconAngle(), 0.0);
}

void TestCustomRefreshButton::secondClickRunsAgainAndFirstEndStops() {
    Gate first, second;
    int clicks = 0;
    CustomRefreshButton button([&] { return ++clicks == 1 ? first.run() : second.run(); });
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    QTest::mouseClick(button.button(), Qt::LeftButton);
    QTest::mouseClick(button.button(), Qt::LeftButton);
    QCOMPARE(first.started, 1);
    QCOMPARE(second.started, 1);
    QVERIFY(button.isSpinning());
    first.open();
    QTRY_VERIFY(!button.isSpinning());
    QCOMPARE(button.iconAngle(), 0.0);
    QCOMPARE(second.finished, 0);
    second.open();
    QTRY_COMPARE(second.finished, 1);
    QVERIFY(!button.isSpinning());
}

void TestCustomRefreshButton::failureStopsAndIsLogged() {
    Gate gate;
    CustomRefreshButton button([&gate] { return gate.run(true); });
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    QTest::mouseClick(button.button(), Qt::LeftButton);
    QVERIFY(button.isSpinning());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Refresh.*failed.*server down")));
    gate.open();
    QTRY_VERIFY(!button.isSpinning());
    QCOMPARE(button.iconAngle(), 0.0);
}

void TestCustomRefreshButton::destroyedMidActionIsSafe() {
    Gate gate;
    bool ranToEnd = false;
    auto *button = new CustomRefreshButton([&]() -> QCoro::Task<> {
        co_await gate.run();
        ranToEnd = true;
    });
    button->show();
    QVERIFY(QTest::qWaitForWindowExposed(button));
    QTest::mouseClick(button->button(), Qt::LeftButton);
    QVERIFY(button->isSpinning());
    delete button; // the page goes while the action runs
    gate.open();
    QTRY_VERIFY(ranToEnd);
    QTest::qWait(20);
}

void TestCustomRefreshButton::namedForScreenReaders() {
    CustomRefreshButton button([]() -> QCoro::Task<> { co_return; });
    QCOMPARE(button.button()->accessibleName(), t().stock.refresh);
    QCOMPARE(button.button()->toolTip(), t().stock.refresh);
    QVERIFY(button.button()->focusPolicy() & Qt::TabFocus);
}

void TestCustomRefreshButton::looks() {
    QWidget host;
    host.setObjectName(QStringLiteral("host"));
    host.setStyleSheet(QStringLiteral("#host { background: #2D3E44; }"));
    auto *row = new QHBoxLayout(&host);
    row->setContentsMargins(20, 20, 20, 20);
    row->setSpacing(24);
    Gate gate;
    auto *still = new CustomRefreshButton([]() -> QCoro::Task<> { co_return; });
    auto *turning = new CustomRefreshButton([&gate] { return gate.run(); });
    row->addWidget(still);
    row->addWidget(turning);
    row->addStretch();
    host.resize(180, 84);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QTest::mouseClick(turning->button(), Qt::LeftButton);
    QTRY_VERIFY(turning->iconAngle() > 60 && turning->iconAngle() < 300);
    grabTo(&host, QStringLiteral("custom_refresh_buttons"));
    gate.open();
}

QTEST_MAIN(TestCustomRefreshButton)
#include "tst_custom_refresh_button.moc"
