#include "core/widgets/media/picture_need.h"

#include <QTest>

Q_DECLARE_METATYPE(PictureBox)

namespace {
PictureBox cover(int width, int height) {
    return PictureBox{QSize(width, height), PictureBox::Fit::cover};
}
PictureBox inside(int width, int height) {
    return PictureBox{QSize(width, height), PictureBox::Fit::inside};
}
} // namespace

class TestPictureNeed : public QObject {
    Q_OBJECT

private slots:
    void boxes() {
        // Points times the ratio times the zoom, rounded up.
        QCOMPARE(PictureNeed::boxFor(QSizeF(320, 240), 1, PictureBox::Fit::cover), cover(320, 240));
        QCOMPARE(PictureNeed::boxFor(QSizeF(320.5, 240), 2, PictureBox::Fit::cover), cover(641, 480));
        QCOMPARE(PictureNeed::boxFor(QSizeF(800, 500), 1.5, PictureBox::Fit::inside, 3), inside(3600, 2250));
        QVERIFY(!PictureNeed::boxFor(QSizeF(0, 240), 2, PictureBox::Fit::cover).size.isValid());
        // A zoom far in stays within what one decode may make, in the same shape.
        const PictureBox most = PictureNeed::boxFor(QSizeF(1500, 1000), 2, PictureBox::Fit::inside, 8);
        QVERIFY(qint64(most.size.width()) * most.size.height() <= PictureNeed::kLargestBoxPixels + 30000);
        QVERIFY(qAbs(double(most.size.width()) / most.size.height() - 1.5) < 0.01);
    }

    // After one ask for 400 x 300 (a 3000 x 2000 photo came back at `received`): whether `now` asks again.
    void asksAgainOnlyWhenGrownPastAQuarter_data() {
        QTest::addColumn<PictureBox>("first");
        QTest::addColumn<QSize>("received");
        QTest::addColumn<PictureBox>("now");
        QTest::addColumn<bool>("asks");
        QTest::newRow("the same box") << cover(400, 300) << QSize(450, 300) << cover(400, 300) << false;
        QTest::newRow("smaller") << cover(400, 300) << QSize(450, 300) << cover(200, 150) << false;
        QTest::newRow("a quarter wider") << cover(400, 300) << QSize(450, 300) << cover(500, 300) << false;
        QTest::newRow("past a quarter wider") << cover(400, 300) << QSize(450, 300) << cover(501, 300) << true;
        QTest::newRow("past a quarter taller") << cover(400, 300) << QSize(450, 300) << cover(400, 376) << true;
        QTest::newRow("twice the ratio") << cover(400, 300) << QSize(450, 300) << cover(800, 600) << true;
        QTest::newRow("failed, then grown a little")
            << cover(400, 300) << QSize() << cover(480, 360) << false;
        // The photo is stored smaller than the box: it is held whole, and more cannot be had.
        QTest::newRow("whole, cover") << cover(400, 300) << QSize(300, 200) << cover(1600, 1200) << false;
        QTest::newRow("whole, inside") << inside(400, 300) << QSize(300, 200) << inside(1600, 1200) << false;
        QTest::newRow("inside, reaching one edge")
            << inside(400, 300) << QSize(400, 267) << inside(800, 600) << true;
    }
    void asksAgainOnlyWhenGrownPastAQuarter() {
        QFETCH(PictureBox, first);
        QFETCH(QSize, received);
        QFETCH(PictureBox, now);
        QFETCH(bool, asks);
        PictureNeed need;
        QVERIFY(need.needs(first));
        need.asking(first);
        need.received(received.isValid() ? QImage(received, QImage::Format_RGB32) : QImage(), first);
        QCOMPARE(need.needs(now), asks);
    }

    // A view that grows step by step asks for each box once, and a box no larger than one it asked for
    // never again, whatever came of it.
    void growingStepByStepAsksOncePerStep() {
        PictureNeed need;
        int asks = 0;
        for (int width = 100; width <= 2000; width += 10) {
            const PictureBox box = cover(width, width);
            if (need.needs(box)) {
                need.asking(box);
                ++asks;
            }
        }
        QCOMPARE(need.asks(), asks);
        QVERIFY(asks <= 15); // 100 x 1.25^14 > 2000
        for (int width = 2000; width >= 100; width -= 10)
            QVERIFY(!need.needs(cover(width, width)));
    }
};

QTEST_GUILESS_MAIN(TestPictureNeed)
#include "tst_picture_need.moc"
