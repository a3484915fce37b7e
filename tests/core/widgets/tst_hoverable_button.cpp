/*
 * Drives a HoverableButton that wraps a label, using synthetic enter, leave and mouse events. It
 * checks the hover zoom, the tap callback, and that the zoomed child is painted past the button's
 * own geometry. Zoom is read through currentZoom() while the button's child QVariantAnimation
 * runs. Each test waits on that animation or polls, so no check depends on a fixed sleep.
 */
#include "core/widgets/hoverable_button.h"

#include <QApplication>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QVariantAnimation>
#include <QtTest>

class TestHoverableButton : public QObject {
    Q_OBJECT
private slots:
    void zoomsWhileHoveredWithOvershoot();
    void clickRunsOnTap();
    void paintsScaledOverItsNeighbours();
};

// Expects the default 200 ms duration and 1.05 scale. The hover animation must overshoot its
// target: the sampled peak must fall strictly between 1.05 and 1.07 before the zoom settles within
// 0.001 of 1.05.
void TestHoverableButton::zoomsWhileHoveredWithOvershoot() {
    HoverableButton button(new QLabel(QStringLiteral("Card")));
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    QCOMPARE(button.duration(), 200);
    QCOMPARE(button.scale(), 1.05);
    QCOMPARE(button.cursor().shape(), Qt::PointingHandCursor);
    // Start from rest, wherever the platform's pointer happens to be.
    QEvent away(QEvent::Leave);
    QApplication::sendEvent(&button, &away);
    QVERIFY(!button.isHovered());
    // Polled, so the check holds whether the return to 1.0 is immediate or spread over several
    // frames.
    QTRY_COMPARE(button.currentZoom(), 1.0);
    // Every frame of the animation is looked at, and the test waits for its end, not for a time.
    auto *animation = button.findChild<QVariantAnimation *>();
    QVERIFY(animation);
    qreal peak = 1.0;
    // Samples currentZoom() on every valueChanged, so peak keeps the largest zoom any frame
    // reached, including an overshoot that the final value no longer shows.
    connect(animation, &QVariantAnimation::valueChanged, &button,
            [&] { peak = std::max(peak, button.currentZoom()); });
    QSignalSpy finished(animation, &QAbstractAnimation::finished);
    // The global position is mapped from the button, so the local, window and global points of the
    // event all describe the same spot.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), button.mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(&button, &enter);
    QVERIFY(button.isHovered());
    // Fails only if that animation has not emitted finished within 5 s.
    QVERIFY(finished.wait(5000));
    QVERIFY2(peak > 1.05 && peak < 1.07, qPrintable(QString::number(peak)));
    QVERIFY(qAbs(button.currentZoom() - 1.05) < 0.001);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    QVERIFY(!button.isHovered());
    QTRY_VERIFY(qAbs(button.currentZoom() - 1.0) < 0.001);
}

void TestHoverableButton::clickRunsOnTap() {
    int taps = 0;
    // The callback captures taps by reference; taps is declared before the button, so it is
    // destroyed after it and outlives every call.
    HoverableButton button(new QLabel(QStringLiteral("Card")), [&taps] { ++taps; });
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    // The label takes no clicks, so a click on it reaches the wrapper.
    QTest::mouseClick(button.child(), Qt::LeftButton);
    QCOMPARE(taps, 1);
    // Pressed inside, released outside: no tap.
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(2, 2));
    // The release at (-20, -20) lies outside the button, so this press and release pair must not
    // count as a tap.
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(-20, -20));
    QCOMPARE(taps, 1);
    // A button built without a callback must take a click without running anything; nothing is
    // asserted afterwards, so reaching the end of the test is the check.
    HoverableButton none(new QLabel(QStringLiteral("Inert")));
    none.show();
    QTest::mouseClick(&none, Qt::LeftButton);
}

// The host is black and has 20 px margins around a white 100 px box. The pixel one step up and
// left of the button's top-left corner is therefore host background at rest.
void TestHoverableButton::paintsScaledOverItsNeighbours() {
    QWidget host;
    host.setStyleSheet(QStringLiteral("background: black;"));
    auto *row = new QHBoxLayout(&host);
    row->setContentsMargins(20, 20, 20, 20);
    auto *box = new QWidget;
    box->setStyleSheet(QStringLiteral("background: white;"));
    box->setFixedSize(100, 100);
    auto *button = new HoverableButton(box);
    row->addWidget(button);
    host.resize(140, 140);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    const QPoint justOutside = button->geometry().topLeft() - QPoint(1, 1);
    QVERIFY(host.grab().toImage().pixelColor(justOutside).red() < 50);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), button->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(button, &enter);
    // Waits until the zoom has settled at 1.05 before grabbing, so the pixel is read at the final
    // scale rather than mid-animation.
    QTRY_VERIFY(qAbs(button->currentZoom() - 1.05) < 0.001);
    // Zoomed by 5 %, the white square reaches past its own geometry.
    QTRY_VERIFY(host.grab().toImage().pixelColor(justOutside).red() > 200);
}

QTEST_MAIN(TestHoverableButton)
#include "tst_hoverable_button.moc"
