#include "core/services/tile_source.h"
#include "core/widgets/tile_map_view.h"
#include "fake_tile_source.h"
#include "features/stats/presentation/widgets/map_section.h"
#include "i18n/locale_settings.h"
#include "standin_server.h"
#include "test_pictures.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

class TestMapSection : public QObject {
    Q_OBJECT
private slots:
    void companyMapShowsThePointWithAMarker() {
        LocaleSettings::instance().setLocale(AppLocale::uz);
        FakeTileSource *tiles = FakeTileSource::install();
        MapSection section(QStringLiteral("41.3"), QStringLiteral("69.2"));
        section.resize(600, 360);
        section.show();
        QVERIFY(QTest::qWaitForWindowExposed(&section));
        auto *map = qobject_cast<TileMapView *>(section.mapView());
        QVERIFY(map);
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
        TileSource::setInstance(nullptr);
    }

    void standinServesPathTilesOnly_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::newRow("tile") << "/15/22682/12249.png" << 200;
        QTest::newRow("not a number") << "/15/x/12249.png" << 404;
        QTest::newRow("no extension") << "/15/22682/12249" << 404;
        QTest::newRow("out of range") << "/2/9/1.png" << 400;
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
        QVERIFY(done.wait(5000));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), status);
        if (status == 200)
            QVERIFY(!QImage::fromData(reply->readAll()).isNull());
        reply->deleteLater();
    }
};

QTEST_MAIN(TestMapSection)
#include "tst_map_section.moc"
