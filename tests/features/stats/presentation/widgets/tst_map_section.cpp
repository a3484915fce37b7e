/*
 * Tests MapSection's company map and the tile paths served by StandinServer. Each map test
 * installs a FakeTileSource that records requested tile URLs, shows a MapSection built from
 * latitude and longitude strings, and clears the tile source again at the end. The map centres on
 * the point with a marker, turns with a rotate gesture, zooms in whole levels as pinches add up,
 * and keeps moving after a quick drag. The data-driven test checks which paths the server answers
 * with a tile image and which status codes it returns otherwise.
 */
#include "core/services/tile_source.h"
#include "core/widgets/map/tile_map_view.h"
#include "fakes/fake_tile_source.h"
#include "features/stats/presentation/widgets/map_section.h"
#include "i18n/locale_settings.h"
#include "standin/standin_server.h"
#include "checks/test_pictures.h"

#include <QApplication>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointingDevice>
#include <QSignalSpy>
#include <QTest>

class TestMapSection : public QObject {
    Q_OBJECT
private slots:
    void companyMapShowsThePointWithAMarker() {
        LocaleSettings::instance().setLocale(AppLocale::uz);
        FakeTileSource *tiles = FakeTileSource::install();
        // The coordinates come in as strings and must read as 41.3 and 69.2, as the marker checks
        // show.
        MapSection section(QStringLiteral("41.3"), QStringLiteral("69.2"));
        section.resize(600, 360);
        section.show();
        QVERIFY(QTest::qWaitForWindowExposed(&section));
        auto *map = qobject_cast<TileMapView *>(section.mapView());
        QVERIFY(map);
        // Tiles are addressed by zoom, column and row in the path, in the usual XYZ tile scheme.
        QVERIFY(map->urlTemplate().endsWith(QLatin1String("/{z}/{x}/{y}.png")));
        QCOMPARE(map->zoom(), MapSection::kInitialZoom);
        QVERIFY(map->marker());
        QCOMPARE(map->marker()->latitude(), 41.3);
        QCOMPARE(map->marker()->longitude(), 69.2);
        // The tile under the point at zoom 15 is asked for by its path.
        QTRY_VERIFY(!tiles->requested.isEmpty());
        bool pointTile = false;
        for (const QUrl &url : std::as_const(tiles->requested))
            pointTile = pointTile || url.path().endsWith(QLatin1String("/15/22682/12249.png"));
        QVERIFY(pointTile);
        grabTo(&section, QStringLiteral("company_map_section"));
        // Cleared so the next test starts without this fake as the shared tile source.
        TileSource::setInstance(nullptr);
    }

    // The company map takes every gesture: the twist turns it, a pinch zooms it, a quick drag flings it.
    void companyMapGestures() {
        FakeTileSource::install();
        MapSection section(QStringLiteral("41.3"), QStringLiteral("69.2"));
        section.resize(600, 360);
        section.show();
        QVERIFY(QTest::qWaitForWindowExposed(&section));
        auto *map = qobject_cast<TileMapView *>(section.mapView());
        QVERIFY(map && map->isRotationEnabled());
        const QPointF middle(map->width() / 2.0, map->height() / 2.0);
        // Sends a native gesture of the given type and value at the map's centre, as a touchpad
        // would.
        auto gesture = [&](Qt::NativeGestureType type, qreal value) {
            QNativeGestureEvent event(type, QPointingDevice::primaryPointingDevice(), 2, middle, middle,
                                      map->mapToGlobal(middle), value, QPointF());
            QApplication::sendEvent(map, &event);
        };
        gesture(Qt::RotateNativeGesture, 90);
        QCOMPARE(map->bearing(), 90.0);
        // Turned a quarter clockwise: what lay east of the centre now lies below it, and back.
        const QGeoCoordinate east(41.3, 69.21);
        const QPointF shown = map->pixelOf(east);
        QVERIFY(shown.y() > middle.y() + 50 && qAbs(shown.x() - middle.x()) < 2);
        // coordinateAt must invert pixelOf on a turned map, to within 1e-6 degrees.
        const QGeoCoordinate back = map->coordinateAt(shown);
        QVERIFY(qAbs(back.latitude() - east.latitude()) < 1e-6 &&
                qAbs(back.longitude() - east.longitude()) < 1e-6);
        const QPointF pin = map->pixelOf(*map->marker()); // the marker stays on its point
        QVERIFY(qAbs(pin.x() - middle.x()) < 1.5 && qAbs(pin.y() - middle.y()) < 1.5);
        grabTo(&section, QStringLiteral("company_map_turned"));

        gesture(Qt::ZoomNativeGesture, 0.5);
        QCOMPARE(map->zoom(), MapSection::kInitialZoom); // half a doubling is not a level yet
        // The two halves add up to one whole doubling, which raises the zoom by exactly one level.
        gesture(Qt::ZoomNativeGesture, 0.5);
        QCOMPARE(map->zoom(), MapSection::kInitialZoom + 1);

        const QGeoCoordinate before = map->center();
        QPoint at = middle.toPoint();
        QTest::mousePress(map, Qt::LeftButton, {}, at);
        // Five 30-pixel moves 10 apart make a fast 150-pixel drag, quick enough to leave a
        // velocity at release.
        for (int i = 0; i < 5; ++i) {
            QTest::qWait(10);
            at += QPoint(30, 0);
            QMouseEvent move(QEvent::MouseMove, at, map->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
            QApplication::sendEvent(map, &move);
        }
        QTest::mouseRelease(map, Qt::LeftButton, {}, at);
        QVERIFY(map->isFlinging());
        const QGeoCoordinate released = map->center();
        QTRY_VERIFY(!map->isFlinging());
        // The centre keeps moving after the release.
        QVERIFY(map->center().distanceTo(released) > 0);
        // The fling carries on in the drag's direction: the map ends farther from where it started
        // than where it was released.
        QVERIFY(map->center().distanceTo(before) > released.distanceTo(before));

        // A map that does not allow the twist stays north up.
        TileMapView plain(QStringLiteral("https://tiles.example/{z}/{x}/{y}.png"));
        // Sent straight to a map that was never shown and has no rotation enabled.
        QNativeGestureEvent twist(Qt::RotateNativeGesture, QPointingDevice::primaryPointingDevice(), 2,
                                  middle, middle, middle, 45, QPointF());
        QApplication::sendEvent(&plain, &twist);
        QCOMPARE(plain.bearing(), 0.0);
        TileSource::setInstance(nullptr);
    }

    void standinServesPathTilesOnly_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::newRow("tile") << "/15/22682/12249.png" << 200;
        QTest::newRow("not a number") << "/15/x/12249.png" << 404;
        QTest::newRow("no extension") << "/15/22682/12249" << 404;
        // At zoom 2 there are only 2^2 = 4 columns (0 to 3), so column 9 is a well-formed path
        // with a bad coordinate and gets 400, not 404.
        QTest::newRow("out of range") << "/2/9/1.png" << 400;
        // The tile route must not take over unknown API paths.
        QTest::newRow("unknown api path stays unknown") << "/api/nowhere/at/" << 404;
    }
    void standinServesPathTilesOnly() {
        QFETCH(QString, path);
        QFETCH(int, status);
        StandinServer server;
        QVERIFY(server.listen());
        QNetworkAccessManager nam;
        QNetworkReply *reply = nam.get(QNetworkRequest(QUrl(server.baseUrl().toString() + path)));
        QSignalSpy done(reply, &QNetworkReply::finished);
        // Waits at most 5000 ms for the reply.
        QVERIFY(done.wait(5000));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), status);
        if (status == 200)
            QVERIFY(!QImage::fromData(reply->readAll()).isNull());
        reply->deleteLater();
    }
};

QTEST_MAIN(TestMapSection)
#include "tst_map_section.moc"
