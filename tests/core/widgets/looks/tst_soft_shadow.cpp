#include "core/widgets/looks/soft_shadow.h"

#include <QPainter>
#include <QtTest>

// A shadow lands where its shape is, at its logical size, whatever the device's pixel ratio and whatever
// resolution the shadow is kept at.
class TestSoftShadow : public QObject {
    Q_OBJECT
private slots:
    void paintedExtentMatchesTheShape_data() {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<bool>("small");
        QTest::newRow("ratio 1") << qreal(1) << false;
        QTest::newRow("ratio 1, kept small") << qreal(1) << true;
        QTest::newRow("ratio 2") << qreal(2) << false;
        QTest::newRow("ratio 2, kept small") << qreal(2) << true;
    }

    void paintedExtentMatchesTheShape() {
        QFETCH(qreal, ratio);
        QFETCH(bool, small);
        const QSize area(160, 120);
        const QRectF shape(30, 20, 100, 70);
        const QPointF at(12, 8);
        QPainterPath path;
        path.addRect(shape);
        const QImage shadow = small ? SoftShadow::renderSmall(area, path, Qt::black, 10, ratio)
                                    : SoftShadow::render(area, path, Qt::black, 10, ratio);

        QImage device(QSize(200, 160) * ratio, QImage::Format_ARGB32_Premultiplied);
        device.setDevicePixelRatio(ratio);
        device.fill(Qt::transparent);
        {
            QPainter painter(&device);
            SoftShadow::draw(painter, at, shadow);
        }

        // The extent, in logical pixels, of what is at least half as dark as the shadow's core: the
        // blur spreads the edge evenly, so it stays where the shape's edge is.
        int peak = 0;
        for (int y = 0; y < device.height(); ++y)
            for (int x = 0; x < device.width(); ++x)
                peak = qMax(peak, qAlpha(device.pixel(x, y)));
        QVERIFY2(peak > 200, qPrintable(QString::number(peak)));
        QRect dark;
        for (int y = 0; y < device.height(); ++y)
            for (int x = 0; x < device.width(); ++x)
                if (qAlpha(device.pixel(x, y)) * 2 >= peak)
                    dark |= QRect(x, y, 1, 1);
        const QRectF extent(dark.x() / ratio, dark.y() / ratio, dark.width() / ratio, dark.height() / ratio);
        const QRectF expected = shape.translated(at);
        const auto near = [](qreal a, qreal b) { return qAbs(a - b) <= 2.5; };
        QVERIFY2(near(extent.left(), expected.left()) && near(extent.top(), expected.top()) &&
                     near(extent.right(), expected.right()) && near(extent.bottom(), expected.bottom()),
                 qPrintable(QStringLiteral("painted %1,%2 %3x%4, shape %5,%6 %7x%8")
                                .arg(extent.x())
                                .arg(extent.y())
                                .arg(extent.width())
                                .arg(extent.height())
                                .arg(expected.x())
                                .arg(expected.y())
                                .arg(expected.width())
                                .arg(expected.height())));
    }
};

QTEST_MAIN(TestSoftShadow)
#include "tst_soft_shadow.moc"
