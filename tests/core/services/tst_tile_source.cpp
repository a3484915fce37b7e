#include "fixtures/app_fixture.h"
#include "core/services/tile_source.h"
#include "core/widgets/map/tile_map_view.h"
#include "standin/standin_reply.h"
#include "zarn_config.h"

#include <QCoroNetworkReply>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {
// Map centre used by both views in the first test, so the second run asks for exactly the tiles
// the first one stored.
const QGeoCoordinate kTashkent(41.3, 69.2);

// A small file of a large picture: a flat PNG of 5792 x 5792 (about 130 KiB), just inside the decoder's
// allocation limit when decoded whole. Made once per run.
const QByteArray &largeFlatPng() {
    // A function-local static builds the image on first call only, so the data rows of the
    // hostile-tile test share one encoding.
    static const QByteArray bytes = [] {
        // In Format_RGB32 this is four bytes a pixel, 5792 × 5792 × 4 = 134,189,056 bytes once
        // decoded; the flat fill is what keeps the encoded file small.
        QImage image(5792, 5792, QImage::Format_RGB32);
        image.fill(QColor(90, 160, 90));
        return pngBytes(image);
    }();
    return bytes;
}

QString tilesTemplate(const QUrl &base) {
    return base.toString() + QStringLiteral("/tiles?l=map&x={x}&y={y}&z={z}&scale=1&lang=uz_UZ");
}
} // namespace

class TestTileSource : public QObject {
    Q_OBJECT
private slots:
    void tilesCarryTheMapsNameAndNothingOfTheSession();
    void standinTilesAndRefusals();
    void aTooLargeTileIsRefusedAndNotStored();
    void hostileTilesAreRefusedAndTheWindowKeepsAnswering_data();
    void hostileTilesAreRefusedAndTheWindowKeepsAnswering();
};

// A signed-in session gives the app cookies and tokens that a tile request could leak, which is
// why the headers are checked after sign-in.
void TestTileSource::tilesCarryTheMapsNameAndNothingOfTheSession() {
    AppFixture fx;
    fx.startSignedIn(AppFixture::Role::seller, MenuPage::statistika);
    // Guards the premise: with no session there would be nothing to leak and the header checks
    // below would prove nothing.
    QVERIFY(!fx.store->values.value(QStringLiteral("session_id")).isEmpty());
    QTemporaryDir cache;
    QVERIFY(cache.isValid());
    {
        // The scope destroys the source and view before the request log is read, so no tile fetch
        // is still in flight when it is counted.
        NetworkTileSource source(cache.path());
        TileMapView view(tilesTemplate(fx.server->baseUrl()));
        view.setTileSource(&source);
        view.resize(400, 300);
        view.moveTo(kTashkent, 15);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Waits until every visible tile has arrived, up to 10 s, before the screenshot and the
        // request count.
        QTRY_COMPARE_WITH_TIMEOUT(view.missingTileCount(), 0, 10000);
        QVERIFY(grabTo(&view, QStringLiteral("tile_map_view_standin")));
    }
    const QList<StandinRequest> tiles = fx.server->requestsTo(QStringLiteral("/tiles"));
    // A 400 × 300 view over 256-pixel tiles spans at least two columns (400 > 256) and two rows
    // (300 > 256), so at least 2 × 2 = 4 tiles.
    QVERIFY(tiles.size() >= 4);
    QCOMPARE(NetworkTileSource::userAgent(), QByteArray("TileMapView (") + ZarnConfig::appId + ")");
    for (const StandinRequest &request : tiles) {
        QCOMPARE(request.header("user-agent"), NetworkTileSource::userAgent());
        // None of the session's credentials may travel to the tile host, only the fixed user
        // agent.
        QVERIFY(!request.hasHeader("cookie"));
        QVERIFY(!request.hasHeader("authorization"));
        QVERIFY(!request.hasHeader("x-csrftoken"));
        QCOMPARE(request.queryItem(QStringLiteral("z")), QStringLiteral("15"));
    }

    // The next run (a fresh source on the same cache folder) shows the same view from the disk cache.
    NetworkTileSource again(cache.path());
    TileMapView view(tilesTemplate(fx.server->baseUrl()));
    view.setTileSource(&again);
    view.resize(400, 300);
    view.moveTo(kTashkent, 15);
    view.show();
    QTRY_COMPARE_WITH_TIMEOUT(view.missingTileCount(), 0, 10000);
    // An unchanged count proves every tile came from the disk cache written by the first source.
    QCOMPARE(fx.server->requestsTo(QStringLiteral("/tiles")).size(), tiles.size());
}

void TestTileSource::standinTilesAndRefusals() {
    StandinServer server;
    QVERIFY(server.listen());
    QTemporaryDir cache;
    NetworkTileSource source(cache.path());
    // The query is completed per case below, so each address differs only in x, y and z.
    const QString base = server.baseUrl().toString() + QStringLiteral("/tiles?l=map&scale=1&");

    const QImage tile = QCoro::waitFor(source.load(QUrl(base + QStringLiteral("x=22682&y=12249&z=15"))));
    QCOMPARE(tile.size(), QSize(256, 256));
    // A successful load is also kept, so cached() finds it without another fetch.
    QVERIFY(!source.cached(QUrl(base + QStringLiteral("x=22682&y=12249&z=15"))).isNull());

    // Two callers of one address share one request, and both get the tile.
    auto both = [](NetworkTileSource &tiles, QUrl url) -> QCoro::Task<bool> {
        // Both loads are asked for before either is awaited, so they overlap; the count below
        // shows they were merged into one request.
        auto first = tiles.load(url);
        auto second = tiles.load(url);
        const QImage a = co_await std::move(first);
        const QImage b = co_await std::move(second);
        co_return !a.isNull() && !b.isNull();
    };
    const int before = source.requestCount();
    QVERIFY(QCoro::waitFor(both(source, QUrl(base + QStringLiteral("x=1&y=1&z=2")))));
    QCOMPARE(source.requestCount(), before + 1);

    // Bad numbers give 400 with a JSON error, and the source no tile.
    QNetworkAccessManager network;
    // Out-of-range or malformed tile numbers: at z=3 there are 2^3 = 8 tiles a side, so x=8 or y=8
    // is one past the last; also a negative x, a non-numeric z, z=21 and a missing y.
    const QStringList refused{QStringLiteral("x=-1&y=0&z=3"), QStringLiteral("x=8&y=0&z=3"),
                              QStringLiteral("x=0&y=8&z=3"),  QStringLiteral("x=0&y=0&z=abc"),
                              QStringLiteral("x=0&y=0&z=21"), QStringLiteral("x=0&z=3")};
    for (const QString &query : refused) {
        const QUrl url(base + query);
        QVERIFY2(QCoro::waitFor(source.load(url)).isNull(), qPrintable(query));
        // The address is a parameter, not a capture, so the coroutine frame holds its own copy
        // while suspended.
        auto get = [](QNetworkAccessManager &manager, QUrl address) -> QCoro::Task<QNetworkReply *> {
            co_return co_await manager.get(QNetworkRequest(address));
        };
        QNetworkReply *reply = QCoro::waitFor(get(network, url));
        reply->deleteLater();
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 400);
        const QByteArray body = reply->readAll();
        const Json error = Json::parse(body.constBegin(), body.constEnd(), nullptr, false);
        QVERIFY2(error.is_object() && error.contains("error"), body.constData());
    }
    // Only http and https addresses with a host are fetched.
    const int sent = source.requestCount();
    // Neither address is http or https with a host, so no request goes out and the counter stays
    // at its value before.
    QVERIFY(QCoro::waitFor(source.load(QUrl(QStringLiteral("file:///etc/passwd")))).isNull());
    QVERIFY(QCoro::waitFor(source.load(QUrl(QStringLiteral("/tiles?x=0")))).isNull());
    QCOMPARE(source.requestCount(), sent);
}

void TestTileSource::aTooLargeTileIsRefusedAndNotStored() {
    StandinServer server;
    QVERIFY(server.listen());
    QTemporaryDir cache;
    NetworkTileSource source(cache.path());
    // Only x is appended per round, so each round gets its own address.
    const QString base = server.baseUrl().toString() + QStringLiteral("/tiles?l=map&scale=1&z=3&y=1&x=");
    const QByteArray png("\x89PNG\r\n\x1a\n", 8);
    // Both framings are tried: one declares its 2 GiB length up front, the other streams chunks
    // with no length, so the limit must hold while reading too.
    for (const bool withLength : {true, false}) {
        server.script("GET", QStringLiteral("/tiles"),
                      ScriptedReply::streamed(png, 2LL * 1024 * 1024 * 1024, "image/png",
                                              withLength ? ScriptedReply::Framing::length
                                                         : ScriptedReply::Framing::chunked));
        // x is "1" with a length and "0" without, so the second round is neither a cache hit nor a
        // shared request with the first.
        QVERIFY(QCoro::waitFor(source.load(QUrl(base + QString::number(withLength)))).isNull());
    }
    qint64 stored = 0;
    // Hidden files and subfolders count too, so a partial download kept anywhere in the cache
    // would show.
    QDirIterator files(cache.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext())
        stored += QFileInfo(files.next()).size();
    // Whatever the cache holds after two refused downloads stays below the size limit of one tile.
    QVERIFY2(stored < NetworkTileSource::kSizeLimit, qPrintable(QString::number(stored)));
}

void TestTileSource::hostileTilesAreRefusedAndTheWindowKeepsAnswering_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("shown");
    // A 512 × 512 tile is within the 1024 × 1024 rule above, so it must still be shown.
    QImage tile(512, 512, QImage::Format_RGB32);
    tile.fill(Qt::gray);
    QTest::newRow("a dense screen's tile") << pngBytes(tile) << true;
    // Small on the wire but far past 1024 × 1024, so it must be refused from its stated size
    // rather than decoded.
    QTest::newRow("a small file of a 5792 x 5792 picture") << largeFlatPng() << false;
    // The content type says PNG but the body is SVG; only PNG and JPEG are decoded, so this is
    // refused too.
    QTest::newRow("an SVG served as a PNG")
        << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\">"
                      "<rect width=\"256\" height=\"256\" fill=\"red\"/></svg>")
        << false;
}

// Tiles are decoded off the interface thread, PNG and JPEG only, and a tile larger than 1024 x 1024 is
// refused before it is decoded: a timer of the interface thread keeps its beat meanwhile.
void TestTileSource::hostileTilesAreRefusedAndTheWindowKeepsAnswering() {
    QFETCH(QByteArray, body);
    QFETCH(bool, shown);
    StandinServer server;
    QVERIFY(server.listen());
    // Every /tiles request gets the row's body with an image/png content type.
    server.script("GET", QStringLiteral("/tiles"), ScriptedReply::raw(body, "image/png"));
    QTemporaryDir cache;
    NetworkTileSource source(cache.path());
    // Each tick restarts this clock and keeps the largest gap seen, so a blocked event loop shows
    // as one long gap.
    QElapsedTimer beat;
    beat.start();
    qint64 longestGap = 0;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] { longestGap = qMax(longestGap, beat.restart()); });
    ticker.start();
    // QCoro::waitFor spins an event loop, which lets the 10 ms ticker run while the load is
    // pending.
    const QImage image = QCoro::waitFor(
        source.load(QUrl(server.baseUrl().toString() + QStringLiteral("/tiles?l=map&x=1&y=1&z=2"))));
    ticker.stop();
    // The gap from the last tick to now is counted too, in case the block came right at the end.
    longestGap = qMax(longestGap, beat.elapsed());
    QCOMPARE(!image.isNull(), shown);
    // A gap under one second means the decode or refusal did not stall the interface thread.
    QVERIFY2(longestGap < 1000, qPrintable(QString::number(longestGap)));
}

QTEST_MAIN(TestTileSource)
#include "tst_tile_source.moc"
