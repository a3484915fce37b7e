#include "core/utils/web_mercator.h"

#include <QtTest>

class TestWebMercator : public QObject {
    Q_OBJECT
private slots:
    void tileNumbers_data();
    void tileNumbers();
    void worldPositionsRoundTrip();
    void longitudesWrapAndLatitudesClamp();
};

void TestWebMercator::tileNumbers_data() {
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QPoint>("tile");
    // At zoom 15, the world is 2^15 = 32768 tiles per side.
    QTest::newRow("Tashkent at 15") << 41.3 << 69.2 << 15 << QPoint(22682, 12249);
    QTest::newRow("null island at 1") << 0.0 << 0.0 << 1 << QPoint(1, 1);
    QTest::newRow("whole world at 0") << 41.3 << 69.2 << 0 << QPoint(0, 0);
    // At zoom 4 there are 16 rows. The poles are held to rows 0 and 15 instead of falling off the
    // grid.
    QTest::newRow("north pole held at the top row") << 90.0 << 0.0 << 4 << QPoint(8, 0);
    QTest::newRow("south pole held at the bottom row") << -90.0 << 0.0 << 4 << QPoint(8, 15);
    QTest::newRow("limit latitude") << 85.0511287798066 << 10.0 << 4 << QPoint(8, 0);
    QTest::newRow("-180 is the first column") << 10.0 << -180.0 << 4 << QPoint(0, 7);
    // Longitude +180 wraps to -180, so it lands in column 0.
    QTest::newRow("+180 wraps to the first column") << 10.0 << 180.0 << 4 << QPoint(0, 7);
    QTest::newRow("just west of +180 is the last column") << 10.0 << 179.999 << 4 << QPoint(15, 7);
}

void TestWebMercator::tileNumbers() {
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(int, zoom);
    QFETCH(QPoint, tile);
    QCOMPARE(WebMercator::tileAt(QGeoCoordinate(latitude, longitude), zoom), tile);
}

void TestWebMercator::worldPositionsRoundTrip() {
    const QList<QGeoCoordinate> points{QGeoCoordinate(41.2995, 69.2401), QGeoCoordinate(-33.86, 151.21),
                                       QGeoCoordinate(0, 0), QGeoCoordinate(64.1, -21.9)};
    for (const QGeoCoordinate &point : points) {
        const QGeoCoordinate back = WebMercator::fromWorld(WebMercator::toWorld(point));
        QVERIFY2(qAbs(back.latitude() - point.latitude()) < 1e-9, qPrintable(point.toString()));
        QVERIFY2(qAbs(back.longitude() - point.longitude()) < 1e-9, qPrintable(point.toString()));
    }
    // The centre of the map is null island; its corners are the limits.
    QCOMPARE(WebMercator::toWorld(QGeoCoordinate(0, 0)), QPointF(0.5, 0.5));
    QCOMPARE(WebMercator::fromWorld(QPointF(0, 0)).latitude(), WebMercator::kMaxLatitude);
    // A y of 1.5 is past the bottom and clamps to -kMaxLatitude. An x of 1.25 wraps to 0.25,
    // giving -180 + 0.25 × 360 = -90.
    QCOMPARE(WebMercator::fromWorld(QPointF(0.25, 1.5)).latitude(), -WebMercator::kMaxLatitude);
    QCOMPARE(WebMercator::fromWorld(QPointF(1.25, 0.5)).longitude(), -90.0);
    // worldSize is 256 pixels times 2^zoom.
    QCOMPARE(WebMercator::worldSize(15), 256.0 * 32768);
}

void TestWebMercator::longitudesWrapAndLatitudesClamp() {
    QCOMPARE(WebMercator::wrapLongitude(190), -170.0);
    QCOMPARE(WebMercator::wrapLongitude(-190), 170.0);
    // The wrapped range is [-180, 180), so both 180 and 540 come back as -180.
    QCOMPARE(WebMercator::wrapLongitude(180), -180.0);
    QCOMPARE(WebMercator::wrapLongitude(540), -180.0);
    QCOMPARE(WebMercator::wrapLongitude(69.2), 69.2);
    QCOMPARE(WebMercator::clampLatitude(89), WebMercator::kMaxLatitude);
    QCOMPARE(WebMercator::clampLatitude(-89), -WebMercator::kMaxLatitude);
    QCOMPARE(WebMercator::clampLatitude(41.3), 41.3);
    // Zoom 3 has 8 columns, so -1 wraps to 7 and 8 wraps to 0.
    QCOMPARE(WebMercator::wrapColumn(-1, 3), 7);
    QCOMPARE(WebMercator::wrapColumn(8, 3), 0);
}

QTEST_APPLESS_MAIN(TestWebMercator)
#include "tst_web_mercator.moc"
