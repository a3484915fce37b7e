/*
 * Tests MediaCache, the disk cache that stores downloaded media under names hashed from their
 * addresses with a SQLite index beside them, and ImageLoader reading through it. Each test gets a
 * freshly listening StandinServer seeded with demo media and an empty temporary folder, and
 * cleanup drops both after putting AppClock back to its real pace. Fetches are awaited with
 * QCoro::waitFor, or started as coroutines and polled with QTRY when two callers must overlap.
 * Results are checked against the folder's listing, the cache's download count and stored bytes,
 * the server's hit and request records, and the raw bytes of the index file.
 */
#include "core/services/image_loader.h"
#include "core/services/media_cache.h"
#include "core/utils/app_clock.h"
#include "standin/standin_media.h"
#include "standin/standin_server.h"

#include <QCoroTask>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Writes the path through a pointer so the caller can start two of these and hold both Tasks; the
// string pointed to must outlive the Task.
QCoro::Task<> fetchInto(MediaCache &cache, QUrl url, QString *path) {
    *path = co_await cache.file(url);
}
// Like fetchInto, but through the loader with an empty box; the QImage pointed to must outlive the
// Task.
QCoro::Task<> loadInto(ImageLoader &loader, QUrl url, QImage *image) {
    *image = co_await loader.load(url, {});
}
} // namespace

class TestMediaCache : public QObject {
    Q_OBJECT
    std::unique_ptr<StandinServer> server;
    // Replaced in init and dropped in cleanup, so every test opens its cache on an empty folder.
    std::unique_ptr<QTemporaryDir> folder;

    QUrl address(const QString &path) const { return QUrl(server->baseUrl().toString() + path); }
    // The server state's media area, read for per-path hit counts and switched by stallAll.
    StandinMediaState &media() { return server->state().area<StandinMediaState>(); }
    // Hidden files are listed too, so a leftover temporary of a download would show up in the
    // comparisons; subfolders and the dot entries are not.
    QStringList filesIn(const QString &path) const {
        return QDir(path).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

private slots:
    void init() {
        server = std::make_unique<StandinServer>();
        QVERIFY(server->listen());
        // Provides the StandinMediaPaths bodies, such as demoPhoto and hostileName, that the tests
        // fetch.
        server->seedDemoData();
        folder = std::make_unique<QTemporaryDir>();
    }
    void cleanup() {
        // Tests that shrink the clock to 0.001 would otherwise run the next test's minute in 60
        // ms.
        AppClock::setScale(1.0);
        server.reset();
        folder.reset();
    }
    // A video of `body` at `path`, fetched through the cache; its file.
    QString stored(MediaCache &cache, const QString &path, const QByteArray &body) {
        // Asked as Kind::video, so the video cap applies rather than the picture cap.
        server->state().media.insert(path, {"video/mp4", body});
        return QCoro::waitFor(cache.file(address(path), MediaCache::Kind::video));
    }
    // An index as an earlier version wrote it, made by `statements`.
    void writeOldIndex(const QStringList &statements) {
        {
            // The inner scope destroys this handle before removeDatabase runs, as Qt requires; the
            // name "old" keeps it apart from any connection the cache opens.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("old"));
            db.setDatabaseName(QDir(folder->path()).filePath(QStringLiteral("index.sqlite")));
            QVERIFY(db.open());
            for (const QString &statement : statements)
                QVERIFY2(QSqlQuery(db).exec(statement), qPrintable(statement));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("old"));
    }

    // Expected extension per address: kept only when known and lower-cased, never taken from a
    // folder name or a query.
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
        // 64 hex characters of hash plus the extension: "clip.MOV" gives 64 + 4 = 68 characters
        // ending in ".mov".
        QCOMPARE(name.size(), 64 + extension.size());
        QVERIFY(name.endsWith(extension));
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{64}(\\.[a-z0-9]+)?$")).match(name).hasMatch());
        // One more character changes the name, so the whole address feeds the hash.
        QVERIFY(MediaCache::fileNameFor(QUrl(url + QStringLiteral("x"))) != name);
    }

    // Two overlapping callers share one download, and a second cache opened on the same folder
    // finds the file through the index without asking the server.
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
            // In the last progress signal, arguments 1 and 2 are equal, which is how the test sees
            // the download reach its end.
            QCOMPARE(progress.last().at(1).toLongLong(), progress.last().at(2).toLongLong());
            QFile file(first);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), server->state().media.value(StandinMediaPaths::demoPhoto).bytes);
        }
        // Opened after the first cache is destroyed at the end of the scope, so only the index on
        // disk can answer.
        MediaCache again(folder->path());
        const QString path = QCoro::waitFor(again.file(url));
        QVERIFY(!path.isEmpty());
        QCOMPARE(again.downloadCount(), 0);
        QCOMPARE(media().hitsOf(StandinMediaPaths::demoPhoto), 1);
    }

    // The media host must see no cookie, authorization or CSRF header on a download.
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
        // 300 ms lets the stalled reply time out quickly; a failure returns an empty path.
        cache.setTimeoutMs(300);
        media().stallAll = true;
        // Only the index is left: a timed-out download keeps no partial file.
        QCOMPARE(QCoro::waitFor(cache.file(address(StandinMediaPaths::demoPhoto))), QString());
        QCOMPARE(filesIn(folder->path()), QStringList{QStringLiteral("index.sqlite")});

        // A missing address fails the same way, whether stalled or not.
        QCOMPARE(QCoro::waitFor(cache.file(address(QStringLiteral("/media/none.png")))), QString());
        media().stallAll = false;
        QCOMPARE(QCoro::waitFor(cache.file(address(QStringLiteral("/media/none.png")))), QString());
        QCOMPARE(filesIn(folder->path()), QStringList{QStringLiteral("index.sqlite")});

        // Nothing was kept, so the next call downloads again.
        QVERIFY(!QCoro::waitFor(cache.file(address(StandinMediaPaths::demoPhoto))).isEmpty());
        // The second hit shows the failed attempt was not cached.
        QCOMPARE(media().hitsOf(StandinMediaPaths::demoPhoto), 2);
    }

    // Only a body whose length is known whole is kept: not one cut off, whatever its coding, not one that
    // only the connection's close ends, and not a packed body sent although none was asked for.
    void onlyAWholeBodyIsKept_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("gzip body closed mid-stream") << "gzip cut";
        QTest::newRow("closed before its length") << "cut";
        QTest::newRow("ended only by the close") << "close";
        QTest::newRow("packed although asked as it is") << "gzip";
    }
    void onlyAWholeBodyIsKept() {
        QFETCH(QString, how);
        const QByteArray photo = server->state().media.value(StandinMediaPaths::demoPhoto).bytes;
        // For the gzip rows the photo is compressed and labelled with Content-Encoding, although
        // the cache asks for identity.
        const QByteArray body = how.startsWith(QLatin1String("gzip")) ? gzipBytes(photo) : photo;
        ScriptedReply reply = ScriptedReply::raw(body, "image/png");
        if (how.startsWith(QLatin1String("gzip")))
            reply.withHeader("Content-Encoding", "gzip");
        // The "cut" rows close the connection halfway through the body.
        if (how.endsWith(QLatin1String("cut")))
            reply.cutOffAfter(body.size() / 2);
        QString path = QStringLiteral("/media/chat/sent.png");
        // The close row uses a stream path that has no scripted reply; its body ends only when the
        // connection closes.
        if (how == QLatin1String("close"))
            path = QStringLiteral("/stream/") + QString::number(photo.size()) +
                   QStringLiteral("/?framing=close");
        else
            server->script("GET", path, reply);
        MediaCache cache(folder->path());
        cache.setTimeoutMs(2000);
        QCOMPARE(QCoro::waitFor(cache.file(address(path))), QString());
        QCOMPARE(filesIn(folder->path()), QStringList{QStringLiteral("index.sqlite")});
        QCOMPARE(cache.storedBytes(), 0);
        // Exactly one request: a refused body is not retried.
        QCOMPARE(server->requestsTo(QUrl(address(path)).path()).size(), 1);
        // The cache asks for the body as it is, so a packed reply is one it did not ask for.
        QCOMPARE(server->lastRequest().header("accept-encoding"), QByteArray("identity"));
    }

    // The hostile name from seedDemoData is fetched, but the stored file sits directly in the
    // folder with a bare 64-character name, and nothing appears at ../x.sh.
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
    // Relative, file, unknown-scheme and empty addresses give an empty path and start no download.
    void refusedAddressesAreNotFetched() {
        QFETCH(QString, url);
        MediaCache cache(folder->path());
        QCOMPARE(QCoro::waitFor(cache.file(QUrl(url))), QString());
        QCOMPARE(cache.downloadCount(), 0);
    }

    // Without a lasting index the files live in a folder of the run's own: nothing is left in the lasting
    // folder that no run would count or remove, and the next run finds nothing of this one.
    void anIndexThatCannotOpenCachesForTheRun() {
        // A folder at the index's path keeps the database from opening, so the cache falls back to
        // a folder of its own.
        QVERIFY(QDir(folder->path()).mkdir(QStringLiteral("index.sqlite"))); // a folder where the file goes
        const QUrl url = address(StandinMediaPaths::demoPhoto);
        QString first;
        {
            MediaCache cache(folder->path());
            QVERIFY(!cache.isPersistent());
            QVERIFY(cache.folder() != folder->path());
            first = QCoro::waitFor(cache.file(url));
            QVERIFY(!first.isEmpty());
            QCOMPARE(QCoro::waitFor(cache.file(url)), first);
            QCOMPARE(cache.downloadCount(), 1);
            // The lasting folder stays empty while that cache works, and the second call is served
            // from the run folder.
            QCOMPARE(filesIn(folder->path()), QStringList());
        }
        // The run folder's file is gone once that cache is destroyed.
        QVERIFY(!QFileInfo::exists(first));
        MediaCache again(folder->path());
        QCOMPARE(again.cachedFile(url), QString());
        QVERIFY(!QCoro::waitFor(again.file(url)).isEmpty());
        // The new cache downloads again, and still writes nothing into the lasting folder.
        QCOMPARE(again.downloadCount(), 1);
        QCOMPARE(filesIn(folder->path()), QStringList());
    }

    // Files of ours that the index does not know (a run whose index failed, a write of the index that
    // failed) go when it opens; entries whose file is gone go too.
    void filesTheIndexDoesNotKnowGo() {
        const QByteArray body(10 * 1024, 'x');
        QString kept, unknown;
        {
            MediaCache cache(folder->path());
            kept = stored(cache, QStringLiteral("/media/kept.mp4"), body);
            QVERIFY(!kept.isEmpty());
        }
        // Written behind the cache's back under the name the cache would use, so it looks like one
        // of its files but has no index entry.
        unknown =
            QDir(folder->path()).filePath(MediaCache::fileNameFor(address(QStringLiteral("/media/u.mp4"))));
        QFile out(unknown);
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(body) == body.size());
        out.close();
        MediaCache cache(folder->path());
        QVERIFY(cache.isPersistent());
        QVERIFY(QFileInfo::exists(kept));
        // Opening the cache deletes the unknown file, and storedBytes counts only the indexed one.
        QVERIFY(!QFileInfo::exists(unknown));
        QCOMPARE(cache.storedBytes(), body.size());
    }

    void aFileRemovedBehindTheCacheIsFetchedAgain() {
        MediaCache cache(folder->path());
        const QUrl url = address(StandinMediaPaths::demoPhoto);
        const QString path = QCoro::waitFor(cache.file(url));
        // Deleted outside the cache: cachedFile notices the missing file, and file() downloads
        // again to the same path, giving a second download.
        QVERIFY(QFile::remove(path));
        QCOMPARE(cache.cachedFile(url), QString());
        QCOMPARE(QCoro::waitFor(cache.file(url)), path);
        QCOMPARE(cache.downloadCount(), 2);
    }

    // A 2 GiB body: refused once the announced length or the bytes received pass the picture cap, with
    // no file left behind.
    void aTooLargeReplyIsRefusedAndLeavesNothing_data() {
        QTest::addColumn<bool>("withLength");
        QTest::addColumn<bool>("throughTheCache");
        QTest::newRow("announced length") << true << true;
        QTest::newRow("no length") << false << true;
        QTest::newRow("no length, loader alone") << false << false;
    }
    void aTooLargeReplyIsRefusedAndLeavesNothing() {
        QFETCH(bool, withLength);
        QFETCH(bool, throughTheCache);
        // "?length=no" makes the huge picture arrive without an announced length, so only the
        // running byte count can stop it.
        const QUrl url = address(StandinMediaPaths::hugePicture + (withLength ? "" : "?length=no"));
        MediaCache cache(folder->path());
        ImageLoader loader;
        // The cache refuses it first; the loader then reads through that cache and still gets
        // nothing.
        if (throughTheCache) {
            QCOMPARE(QCoro::waitFor(cache.file(url)), QString());
            loader.setDiskCache(&cache);
        }
        QVERIFY(QCoro::waitFor(loader.load(url, {})).isNull());
        // fetch, the raw-bytes call, is refused as well.
        QVERIFY(QCoro::waitFor(loader.fetch(url)).isEmpty());
        QCOMPARE(filesIn(folder->path()), QStringList{QStringLiteral("index.sqlite")});
        QCOMPARE(cache.storedBytes(), 0);
    }

    void aCachedFileLargerThanTheCapIsNotRead() {
        const QUrl url = address(StandinMediaPaths::demoPhoto);
        MediaCache cache(folder->path());
        QVERIFY(!QCoro::waitFor(cache.file(url)).isEmpty());
        ImageLoader loader;
        loader.setDiskCache(&cache);
        // The cached photo is larger than 1024 bytes, so the loader refuses to read it; putting
        // back kPictureLimit shows the limit alone caused the refusal.
        loader.setSizeLimit(1024); // the photo is larger
        QVERIFY(QCoro::waitFor(loader.load(url, {})).isNull());
        loader.setSizeLimit(MediaCache::kPictureLimit);
        QVERIFY(!QCoro::waitFor(loader.load(url, {})).isNull());
    }

    void theOldestEntriesGoWhenTheFolderPassesItsBudget() {
        // With 60 ms standing for the minute, the 100 ms waits below let each handed-out file's
        // minute pass.
        AppClock::setScale(0.001); // a file handed out stays for 60 ms
        MediaCache cache(folder->path());
        const QByteArray body(40 * 1024, 'x');
        const QStringList paths{QStringLiteral("/media/a.mp4"), QStringLiteral("/media/b.mp4"),
                                QStringLiteral("/media/c.mp4")};
        for (const QString &path : paths)
            server->state().media.insert(path, {"video/mp4", body});
        // Budget 2 × 40960 + 100 = 82020: two bodies (81920) fit, three (122880) do not, so
        // storing c evicts a, the oldest.
        cache.setBudget(2 * body.size() + 100);
        QStringList files;
        for (const QString &path : paths) {
            files.append(QCoro::waitFor(cache.file(address(path), MediaCache::Kind::video)));
            QVERIFY(!files.last().isEmpty());
            QTest::qWait(100);
        }
        QVERIFY(!QFileInfo::exists(files[0]));
        QCOMPARE(cache.cachedFile(address(paths[0])), QString());
        QVERIFY(QFileInfo::exists(files[1]) && QFileInfo::exists(files[2]));
        QCOMPARE(cache.storedBytes(), 2 * body.size());
        // A video past its own cap is refused like a picture past its.
        cache.setLimit(MediaCache::Kind::video, body.size() - 1);
        QCOMPARE(QCoro::waitFor(cache.file(address(paths[0]), MediaCache::Kind::video)), QString());
        QCOMPARE(filesIn(folder->path()).size(), 3); // the two kept files and the index
    }

    // A file read from the cache counts as just stored, and one handed out in the last minute stays even
    // when it is the oldest (a player may have just opened it); once the minute is over the budget holds.
    void aFileHandedOutLatelyStays() {
        AppClock::setScale(0.001); // the minute: 60 ms
        MediaCache cache(folder->path());
        const QByteArray body(40 * 1024, 'x');
        cache.setBudget(2 * body.size() + 100);
        const QString a = stored(cache, QStringLiteral("/media/a.mp4"), body);
        QTest::qWait(100);
        const QString b = stored(cache, QStringLiteral("/media/b.mp4"), body);
        QTest::qWait(100);
        // Reading a renews it, so b is now the oldest and its minute is over; storing c evicts b.
        QCOMPARE(cache.cachedFile(address(QStringLiteral("/media/a.mp4"))), a); // a read: a is the newest
        QTest::qWait(100);
        const QString c = stored(cache, QStringLiteral("/media/c.mp4"), body);
        QVERIFY(QFileInfo::exists(a) && QFileInfo::exists(c));
        QVERIFY(!QFileInfo::exists(b));

        // On the clock at its real pace, with room for one file: a and c were just read, d just stored, and
        // all three stay.
        AppClock::setScale(1.0);
        // Budget 40960 + 100 fits one body. a and c are read and d is stored within the real
        // minute, so all three are spared and 3 × 40960 = 122880 bytes stay.
        cache.setBudget(body.size() + 100);
        QCOMPARE(cache.cachedFile(address(QStringLiteral("/media/a.mp4"))), a);
        QCOMPARE(cache.cachedFile(address(QStringLiteral("/media/c.mp4"))), c);
        const QString d = stored(cache, QStringLiteral("/media/d.mp4"), body);
        QVERIFY(QFileInfo::exists(a) && QFileInfo::exists(c) && QFileInfo::exists(d));
        QCOMPARE(cache.storedBytes(), 3 * body.size());

        // The minute over, the budget holds again.
        AppClock::setScale(0.001);
        // Back to 60 ms, the 100 ms wait ends every minute, so storing e evicts a, c and d down to
        // e's 40960 bytes.
        QTest::qWait(100);
        const QString e = stored(cache, QStringLiteral("/media/e.mp4"), body);
        QVERIFY(!QFileInfo::exists(a) && !QFileInfo::exists(c) && !QFileInfo::exists(d));
        QVERIFY(QFileInfo::exists(e));
        QCOMPARE(cache.storedBytes(), body.size());
    }

    // Files handed out within the minute are spared only up to one video's cap over the budget, the latest
    // first: a run of fast downloads never holds more than that over it.
    void theFilesSparedForTheirMinuteAreBounded() {
        // At the real pace every file is still inside its minute. Budget 82020 plus video cap
        // 122880 allows 204900 bytes: five bodies (204800) fit and six (245760) do not.
        MediaCache cache(folder->path());
        const QByteArray body(40 * 1024, 'x');
        cache.setBudget(2 * body.size() + 100);
        cache.setLimit(MediaCache::Kind::video, 3 * body.size());
        QStringList files;
        for (int i = 0; i < 12; ++i) {
            files.append(stored(
                cache, QStringLiteral("/media/v") + QString::number(i) + QStringLiteral(".mp4"), body));
            QVERIFY(!files.last().isEmpty());
            // Checked after every store, so the bound holds throughout the run and not only at its
            // end.
            QVERIFY2(cache.storedBytes() <= cache.budget() + cache.limit(MediaCache::Kind::video),
                     qPrintable(QString::number(cache.storedBytes())));
        }
        // The latest stay: the file just stored and the last ones handed out before it.
        for (int i = 7; i < 12; ++i)
            QVERIFY2(QFileInfo::exists(files[i]), qPrintable(QString::number(i)));
        QVERIFY(!QFileInfo::exists(files[0]));
    }

    void theIndexHoldsNoAddressText() {
        // The token and path must not reach the index; only the address's hash appears in it.
        const QUrl url = address(StandinMediaPaths::demoPhoto + QStringLiteral("?token=secret-4711"));
        {
            MediaCache cache(folder->path());
            QVERIFY(!QCoro::waitFor(cache.file(url)).isEmpty());
            QVERIFY(!cache.cachedFile(url).isEmpty());
        }
        QFile index(QDir(folder->path()).filePath(QStringLiteral("index.sqlite")));
        QVERIFY(index.open(QIODevice::ReadOnly));
        // Reads the SQLite file as raw bytes, so text stored in any table or page would be found.
        const QByteArray stored = index.readAll();
        QVERIFY(!stored.contains("secret-4711"));
        QVERIFY(!stored.contains("demo_photo"));
        QVERIFY(stored.contains(MediaCache::hashOf(url).toLatin1()));
    }

    // What an earlier version left: an index keyed by addresses, and a download cut by the end of its run.
    void anEarlierIndexMovesToHashesAndLeftoversGo() {
        const QUrl url = address(StandinMediaPaths::demoPhoto + QStringLiteral("?token=old-secret"));
        const QDir dir(folder->path());
        const QString name = MediaCache::fileNameFor(url);
        const QByteArray bytes = server->state().media.value(StandinMediaPaths::demoPhoto).bytes;
        // Three files: the one the old index names, and two with random-looking suffixes, as
        // downloads cut off mid-run would leave.
        for (const QString &file :
             {name, name + QStringLiteral(".Ab12Cd"), MediaCache::hashOf(url) + QStringLiteral(".xY7k2q")}) {
            QFile out(dir.filePath(file));
            QVERIFY(out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size());
        }
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("old"));
            db.setDatabaseName(dir.filePath(QStringLiteral("index.sqlite")));
            QVERIFY(db.open());
            QSqlQuery query(db);
            // The old schema was keyed by the full address text.
            QVERIFY(query.exec(QStringLiteral("CREATE TABLE cached_objects (url TEXT PRIMARY KEY NOT NULL, "
                                              "file_name TEXT NOT NULL, byte_size INTEGER NOT NULL, "
                                              "stored_at INTEGER NOT NULL)")));
            query.prepare(QStringLiteral("INSERT INTO cached_objects VALUES (?, ?, ?, 1)"));
            query.addBindValue(url.toString(QUrl::FullyEncoded));
            query.addBindValue(name);
            query.addBindValue(bytes.size());
            QVERIFY(query.exec());
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("old"));
        {
            MediaCache cache(folder->path());
            QVERIFY(cache.isPersistent());
            const QStringList left = filesIn(folder->path());
            // After opening, only the index and the named file remain: the entry moved to its hash
            // and the leftovers went.
            QCOMPARE(QSet<QString>(left.begin(), left.end()),
                     (QSet<QString>{QStringLiteral("index.sqlite"), name}));
            // Found through the moved entry at its old name, with no download and its size
            // counted.
            QCOMPARE(QCoro::waitFor(cache.file(url)), dir.filePath(name));
            QCOMPARE(cache.downloadCount(), 0);
            QCOMPARE(cache.storedBytes(), bytes.size());
        }
        QFile index(dir.filePath(QStringLiteral("index.sqlite")));
        QVERIFY(index.open(QIODevice::ReadOnly));
        // The old address text, token included, no longer appears anywhere in the index.
        QVERIFY(!index.readAll().contains("old-secret"));
    }

    // An earlier index whose entries cannot move: the old table (address texts and all) goes, the index
    // is lasting, and the files it named go as unknown.
    void aFailedMigrationLeavesNoOldTable() {
        const QUrl url = address(StandinMediaPaths::demoPhoto + QStringLiteral("?token=old-secret"));
        const QString name = MediaCache::fileNameFor(url);
        QFile out(QDir(folder->path()).filePath(name));
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write("old bytes") == 9);
        out.close();
        // Of a shape this version cannot read.
        writeOldIndex({QStringLiteral("CREATE TABLE cached_objects (address TEXT, name TEXT)"),
                       QStringLiteral("INSERT INTO cached_objects VALUES ('") +
                           url.toString(QUrl::FullyEncoded) + QStringLiteral("', '") + name +
                           QStringLiteral("')")});
        {
            MediaCache cache(folder->path());
            QVERIFY(cache.isPersistent());
            // The named file goes as unknown, since its entry could not move.
            QCOMPARE(filesIn(folder->path()), QStringList{QStringLiteral("index.sqlite")});
            QVERIFY(!QCoro::waitFor(cache.file(url)).isEmpty()); // fetched again, into the new index
            QCOMPARE(cache.downloadCount(), 1);
        }
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
            db.setDatabaseName(QDir(folder->path()).filePath(QStringLiteral("index.sqlite")));
            QVERIFY(db.open());
            // Only the current table is left; the old one with its addresses has been dropped.
            QCOMPARE(db.tables(), QStringList{QStringLiteral("media_files")});
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("check"));
        QFile index(QDir(folder->path()).filePath(QStringLiteral("index.sqlite")));
        QVERIFY(index.open(QIODevice::ReadOnly));
        QVERIFY(!index.readAll().contains("old-secret"));
    }

    // An index file that is no database is replaced by a new one.
    void anUnreadableIndexStartsAfresh() {
        // 4096 bytes of 'z', which SQLite cannot open as a database.
        QFile garbage(QDir(folder->path()).filePath(QStringLiteral("index.sqlite")));
        QVERIFY(garbage.open(QIODevice::WriteOnly) && garbage.write(QByteArray(4096, 'z')) == 4096);
        garbage.close();
        MediaCache cache(folder->path());
        QVERIFY(cache.isPersistent());
        QVERIFY(!QCoro::waitFor(cache.file(address(StandinMediaPaths::demoPhoto))).isEmpty());
        // Replaced by a new lasting index, which counts just the photo stored after opening.
        QCOMPARE(cache.storedBytes(), server->state().media.value(StandinMediaPaths::demoPhoto).bytes.size());
    }

    void theImageLoaderReadsThroughTheCache() {
        MediaCache cache(folder->path());
        const QUrl url = address(StandinMediaPaths::demoPhoto);
        {
            ImageLoader loader;
            loader.setDiskCache(&cache);
            // Two overlapping loads through one loader cost one request; the demo photo decodes at
            // 640 × 420.
            QImage first, second; // two views of one address share one request
            auto a = loadInto(loader, url, &first);
            auto b = loadInto(loader, url, &second);
            QTRY_VERIFY(!first.isNull() && !second.isNull());
            QCOMPARE(first.size(), QSize(640, 420));
            QCOMPARE(loader.requestCount(), 1);
        }
        // A new loader starts with an empty memory cache, so the picture must come from the disk
        // file: no request, and still one server hit.
        ImageLoader fresh; // a new memory cache: the picture comes from disk
        fresh.setDiskCache(&cache);
        QVERIFY(!QCoro::waitFor(fresh.load(url, {})).isNull());
        QCOMPARE(fresh.requestCount(), 0);
        QCOMPARE(media().hitsOf(StandinMediaPaths::demoPhoto), 1);
    }
};

// QTEST_MAIN supplies main(); the moc include builds the meta-object for a Q_OBJECT class declared
// in a .cpp file.
QTEST_MAIN(TestMediaCache)
#include "tst_media_cache.moc"
