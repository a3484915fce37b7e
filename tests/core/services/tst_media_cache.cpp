#include "core/services/image_loader.h"
#include "core/services/media_cache.h"
#include "standin_media.h"
#include "standin_server.h"

#include <QCoroTask>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
QCoro::Task<> fetchInto(MediaCache &cache, QUrl url, QString *path) {
    *path = co_await cache.file(url);
}
QCoro::Task<> loadInto(ImageLoader &loader, QUrl url, QImage *image) {
    *image = co_await loader.load(url);
}
} // namespace

class TestMediaCache : public QObject {
    Q_OBJECT
    std::unique_ptr<StandinServer> server;
    std::unique_ptr<QTemporaryDir> folder;

    QUrl address(const QString &path) const { return QUrl(server->baseUrl().toString() + path); }
    StandinMediaState &media() { return server->state().area<StandinMediaState>(); }
    QStringList filesIn(const QString &path) const {
        return QDir(path).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

private slots:
    void init() {
        server = std::make_unique<StandinServer>();
        QVERIFY(server->listen());
        server->seedDemoData();
        folder = std::make_unique<QTemporaryDir>();
    }
    void cleanup() {
        server.reset();
        folder.reset();
    }

    void namesComeFromTheAddressHashAndKnownExtensions_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("extension");
        QTest::newRow("upper-case video") << "http://h/media/clip.MOV"
                                          << ".mov";
        QTest::newRow("picture") << "https://h/media/a/b.jpeg"
                                 << ".jpeg";
        QTest::newRow("unknown kind") << "http://h/media/scan.heic"
                                      << "";
        QTest::newRow("no dot") << "http://h/media/file"
                                << "";
        QTest::newRow("climbing name") << "http://h/media/..%2F..%2Fx.sh"
                                       << "";
        QTest::newRow("dot in a folder only") << "http://h/media/v1.2/file"
                                              << "";
        QTest::newRow("query not an extension") << "http://h/media/file?x=a.png"
                                                << "";
    }
    void namesComeFromTheAddressHashAndKnownExtensions() {
        QFETCH(QString, url);
        QFETCH(QString, extension);
        const QString name = MediaCache::fileNameFor(QUrl(url));
        QCOMPARE(name.size(), 64 + extension.size());
        QVERIFY(name.endsWith(extension));
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{64}(\\.[a-z0-9]+)?$")).match(name).hasMatch());
        QVERIFY(MediaCache::fileNameFor(QUrl(url + QStringLiteral("x"))) != name);
    }

    void oneDownloadServesTwoCallersAndTheNextRun() {
        const QUrl url = address(StandinMediaPaths::demoPhoto);
        {
            MediaCache cache(folder->path());
            QVERIFY(cache.isPersistent());
            QSignalSpy progress(&cache, &MediaCache::progress);
            QString first, second;
            auto a = fetchInto(cache, url, &first);
            auto b = fetchInto(cache, url, &second);
            QTRY_VERIFY(!first.isEmpty());
            QTRY_VERIFY(!second.isEmpty());
            QCOMPARE(first, second);
            QCOMPARE(cache.downloadCount(), 1);
            QCOMPARE(media().hitsOf(StandinMediaPaths::demoPhoto), 1);
            QVERIFY(!progress.isEmpty());
            QCOMPARE(progress.last().at(1).toLongLong(), progress.last().at(2).toLongLong());
            QFile file(first);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), server->state().media.value(StandinMediaPaths::demoPhoto).bytes);
        }
        MediaCache again(folder->path());
        const QString path = QCoro::waitFor(again.file(url));
        QVERIFY(!path.isEmpty());
        QCOMPARE(again.downloadCount(), 0);
        QCOMPARE(media().hitsOf(StandinMediaPaths::demoPhoto), 1);
    }

    void downloadsCarryNothingOfTheSession() {
        MediaCache cache(folder->path());
        QVERIFY(!QCoro::waitFor(cache.file(address(StandinMediaPaths::demoClip))).isEmpty());
        const QList<StandinRequest> requests = server->requestsTo(StandinMediaPaths::demoClip);
        QCOMPARE(requests.size(), 1);
        QVERIFY(!requests.first().hasHeader("cookie"));
        QVERIFY(!requests.first().hasHeader("authorization"));
        QVERIFY(!requests.first().hasHeader("x-csrftoken"));
    }

    void aStalledOrFailedDownloadLeavesNothing() {
        MediaCache cache(folder->path());
        cache.setTimeoutMs(300);
        media().stallAll = true;
        QCOMPARE(QCoro::waitFor(cache.file(address(StandinMediaPaths::demoPhoto))), QString());
        QCOMPARE(filesIn(folder->path()), QStringList{QStringLiteral("index.sqlite")});

        QCOMPARE(QCoro::waitFor(cache.file(address(QStringLiteral("/media/none.png")))), QString());
        media().stallAll = false;
        QCOMPARE(QCoro::waitFor(cache.file(address(QStringLiteral("/media/none.png")))), QString());
        QCOMPARE(filesIn(folder->path()), QStringList{QStringLiteral("index.sqlite")});

        // Nothing was kept, so the next call downloads again.
        QVERIFY(!QCoro::waitFor(cache.file(address(StandinMediaPaths::demoPhoto))).isEmpty());
        QCOMPARE(media().hitsOf(StandinMediaPaths::demoPhoto), 2);
    }

    void aHostileNameStaysInTheFolder() {
        MediaCache cache(folder->path());
        const QString path = QCoro::waitFor(cache.file(address(StandinMediaPaths::hostileName)));
        QVERIFY(!path.isEmpty());
        QCOMPARE(QFileInfo(path).absolutePath(), QDir(folder->path()).absolutePath());
        QCOMPARE(QFileInfo(path).fileName().size(), 64);
        QVERIFY(!QFileInfo::exists(QDir(folder->path()).filePath(QStringLiteral("../x.sh"))));
    }

    void refusedAddressesAreNotFetched_data() {
        QTest::addColumn<QString>("url");
        QTest::newRow("relative") << "/media/chat/demo_photo.png";
        QTest::newRow("file") << "file:///etc/passwd";
        QTest::newRow("other scheme") << "httpx://127.0.0.1/media/a.png";
        QTest::newRow("empty") << "";
    }
    void refusedAddressesAreNotFetched() {
        QFETCH(QString, url);
        MediaCache cache(folder->path());
        QCOMPARE(QCoro::waitFor(cache.file(QUrl(url))), QString());
        QCOMPARE(cache.downloadCount(), 0);
    }

    void anIndexThatCannotOpenCachesForTheRun() {
        QVERIFY(QDir(folder->path()).mkdir(QStringLiteral("index.sqlite"))); // a folder where the file goes
        MediaCache cache(folder->path());
        QVERIFY(!cache.isPersistent());
        const QUrl url = address(StandinMediaPaths::demoPhoto);
        QVERIFY(!QCoro::waitFor(cache.file(url)).isEmpty());
        QVERIFY(!QCoro::waitFor(cache.file(url)).isEmpty());
        QCOMPARE(cache.downloadCount(), 1);
    }

    void aFileRemovedBehindTheCacheIsFetchedAgain() {
        MediaCache cache(folder->path());
        const QUrl url = address(StandinMediaPaths::demoPhoto);
        const QString path = QCoro::waitFor(cache.file(url));
        QVERIFY(QFile::remove(path));
        QCOMPARE(cache.cachedFile(url), QString());
        QCOMPARE(QCoro::waitFor(cache.file(url)), path);
        QCOMPARE(cache.downloadCount(), 2);
    }

    void theImageLoaderReadsThroughTheCache() {
        MediaCache cache(folder->path());
        const QUrl url = address(StandinMediaPaths::demoPhoto);
        {
            ImageLoader loader;
            loader.setDiskCache(&cache);
            QImage first, second; // two views of one address share one request
            auto a = loadInto(loader, url, &first);
            auto b = loadInto(loader, url, &second);
            QTRY_VERIFY(!first.isNull() && !second.isNull());
            QCOMPARE(first.size(), QSize(640, 420));
            QCOMPARE(loader.requestCount(), 1);
        }
        ImageLoader fresh; // a new memory cache: the picture comes from disk
        fresh.setDiskCache(&cache);
        QVERIFY(!QCoro::waitFor(fresh.load(url)).isNull());
        QCOMPARE(fresh.requestCount(), 0);
        QCOMPARE(media().hitsOf(StandinMediaPaths::demoPhoto), 1);
    }
};

QTEST_MAIN(TestMediaCache)
#include "tst_media_cache.moc"
