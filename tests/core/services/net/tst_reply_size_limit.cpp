#include "core/services/api_service.h"
#include "core/services/image_loader.h"
#include "core/services/libre_translate_client.h"
#include "core/services/media_cache.h"
#include "core/services/tile_source.h"
#include "i18n/locale_settings.h"
#include "i18n/translations.h"
#include "fixtures/prefs_fixture.h"
#include "standin/standin_media.h"
#include "standin/standin_server.h"
#include "checks/process_memory.h"
#include "checks/tls_test_server.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QSslCertificateExtension>
#include <QTemporaryDir>
#include <QTest>

namespace {
constexpr qint64 kMiB = 1024 * 1024;
// The cap of this test, far below the real ones so that a body past it is only a few megabytes.
constexpr qint64 kCap = 4 * kMiB;
// The bodies served: were they read to their end, the test would take seconds and the memory would show.
constexpr qint64 kBody = 256 * kMiB;
} // namespace

class TestReplySizeLimit : public QObject {
    Q_OBJECT
    std::unique_ptr<StandinServer> server;

    QUrl address(const QString &path) const { return QUrl(server->baseUrl().toString() + path); }

private slots:
    void initTestCase() { TlsTestServer::trustCertificate(); }
    void init() {
        resetPrefs();
        server = std::make_unique<StandinServer>();
        QVERIFY(server->listen());
    }
    void cleanup() { server.reset(); }

    // Each road a reply takes, served as fast as the client reads: it fails, having read no more than the
    // cap, and the memory stays near the cap, with the length announced or not.
    void aReplyPastItsCapFailsEarlyWithItsMemoryBounded_data() {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("framing");
        for (const char *road : {"json", "picture in memory", "picture file", "tile", "translation"}) {
            for (const char *framing : {"length", "chunked", "close"})
                QTest::newRow(QByteArray(road) + ", " + framing)
                    << QString::fromLatin1(road) << QString::fromLatin1(framing);
        }
    }
    void aReplyPastItsCapFailsEarlyWithItsMemoryBounded() {
        QFETCH(QString, road);
        QFETCH(QString, framing);
        const bool json = road == QStringLiteral("json");
        const QString path = StandinMediaPaths::streamPath(
            kBody, QStringLiteral("framing=") + framing + (json ? QStringLiteral("&type=json") : QString()));
        const bool measured = ProcessMemory::resetPeak();
        const qint64 before = ProcessMemory::statusBytes("VmRSS");

        if (json) {
            ApiService api(server->baseUrl());
            api.setReplyLimit(kCap);
            const ApiResult result = QCoro::waitFor(api.get(path));
            QVERIFY(!result.success);
            QCOMPARE(result.message, t().core.replyTooLarge(QStringLiteral("4 MiB")));
        } else if (road == QStringLiteral("picture in memory")) {
            ImageLoader loader;
            loader.setSizeLimit(kCap);
            QVERIFY(QCoro::waitFor(loader.fetch(address(path))).isEmpty());
        } else if (road == QStringLiteral("picture file")) {
            QTemporaryDir folder;
            MediaCache cache(folder.path());
            cache.setLimit(MediaCache::Kind::picture, kCap);
            QCOMPARE(QCoro::waitFor(cache.file(address(path))), QString());
            QCOMPARE(QDir(folder.path()).entryList(QDir::Files).size(), 1); // the index alone
        } else if (road == QStringLiteral("tile")) {
            QTemporaryDir folder;
            NetworkTileSource tiles(folder.path());
            tiles.setSizeLimit(kCap);
            QVERIFY(QCoro::waitFor(tiles.load(address(path))).isNull());
        } else {
            // Its own cap, below this test's: a translation is never near a megabyte.
            QVERIFY(LibreTranslateClient::kReplyLimit <= kCap);
            LibreTranslateClient client(address(path), QString());
            const MachineTranslation result = QCoro::waitFor(client.translate(QStringLiteral("salom"), "en"));
            QVERIFY(!result.ok);
            QCOMPARE(result.error, QStringLiteral("the reply is larger than 1 MiB"));
        }

        // What reached the client's side: the cap, the read buffer and what the sockets hold on the way.
        const qint64 sent = server->streamedBytesWritten();
        QVERIFY2(sent < kCap + 16 * kMiB, qPrintable(QString::number(sent)));
        if (!measured || before < 0)
            QSKIP("the resident memory's peak cannot be reset here");
        const qint64 growth = ProcessMemory::statusBytes("VmHWM") - before;
        QVERIFY2(growth < kCap + 48 * kMiB, qPrintable(QString::number(growth / kMiB) + " MiB"));
    }

    // Each road speaks HTTP/1.1 on the wire, also to a host that prefers HTTP/2: the read buffer holds the
    // sender back over HTTP/1.1 only. The server offers both by ALPN and records what was chosen.
    void everyRoadSpeaksHttp11OverTls_data() {
        QTest::addColumn<QString>("road");
        for (const char *road : {"json", "picture in memory", "picture file", "tile", "translation"})
            QTest::newRow(road) << QString::fromLatin1(road);
    }
    void everyRoadSpeaksHttp11OverTls() {
        QFETCH(QString, road);
        TlsTestServer tls;
        QVERIFY(tls.listen());
        const QUrl picture(tls.origin().toString() + QStringLiteral("/media/p.png"));
        bool answered = false;
        if (road == QStringLiteral("json")) {
            ApiService api(tls.origin());
            answered = QCoro::waitFor(api.get(QStringLiteral("/api/small/"))).success;
        } else if (road == QStringLiteral("picture in memory")) {
            ImageLoader loader;
            answered = !QCoro::waitFor(loader.fetch(picture)).isEmpty();
        } else if (road == QStringLiteral("picture file")) {
            QTemporaryDir folder;
            MediaCache cache(folder.path());
            answered = !QCoro::waitFor(cache.file(picture)).isEmpty();
        } else if (road == QStringLiteral("tile")) {
            QTemporaryDir folder;
            NetworkTileSource tiles(folder.path());
            answered = !QCoro::waitFor(tiles.load(picture)).isNull();
        } else {
            LibreTranslateClient client(QUrl(tls.origin().toString() + QStringLiteral("/translate")),
                                        QString());
            answered = QCoro::waitFor(client.translate(QStringLiteral("hello"), QStringLiteral("uz"))).ok;
        }
        // Asked for HTTP/1.1 alone, Qt offers nothing by ALPN; the server then speaks HTTP/1.1.
        QCOMPARE(tls.negotiated().size(), 1);
        QVERIFY2(!tls.negotiated().contains(QStringLiteral("h2")), qPrintable(tls.negotiated().join(u',')));
        QCOMPARE(tls.answered().size(), 1);
        QVERIFY(answered);
    }

    // The certificate the tests trust is a leaf: trusted by the process, it vouches for the test server
    // alone and could sign no other certificate.
    void theTrustedTestCertificateSignsNothing() {
        const QSslCertificate certificate = TlsTestServer::certificate();
        QVERIFY(!certificate.isNull());
        QStringList seen;
        for (const QSslCertificateExtension &extension : certificate.extensions()) {
            seen.append(extension.name());
            if (extension.name() == QLatin1String("basicConstraints"))
                QCOMPARE(extension.value().toMap().value(QStringLiteral("ca")).toBool(), false);
            if (extension.name() == QLatin1String("keyUsage"))
                QVERIFY2(!extension.value().toString().contains(QLatin1String("Certificate Sign")),
                         qPrintable(extension.value().toString()));
        }
        QVERIFY2(seen.contains(QStringLiteral("basicConstraints")) &&
                     seen.contains(QStringLiteral("keyUsage")),
                 qPrintable(seen.join(u',')));
    }

    // At the cap exactly a reply is whole; one byte more and it is refused.
    void theCapItselfIsAllowed() {
        ApiService api(server->baseUrl());
        const QByteArray body = R"({"items":[1,2,3]})";
        server->script("GET", QStringLiteral("/api/small/"), ScriptedReply::raw(body, "application/json"));
        api.setReplyLimit(body.size());
        QVERIFY(QCoro::waitFor(api.get(QStringLiteral("/api/small/"))).success);
        // Refused in the user's language, every language.
        for (const AppLocale language : AppLocaleUtils::locales()) {
            LocaleSettings::instance().setLocale(language);
            api.setReplyLimit(2 * 1024 * 1024);
            server->script("GET", QStringLiteral("/api/large/"),
                           ScriptedReply::raw(QByteArray(2 * 1024 * 1024 + 1, ' '), "application/json"));
            const ApiResult refused = QCoro::waitFor(api.get(QStringLiteral("/api/large/")));
            QVERIFY(!refused.success);
            QCOMPARE(refused.message, t().core.replyTooLarge(QStringLiteral("2 MiB")));
        }
        LocaleSettings::instance().setLocale(AppLocale::uz);
        QCOMPARE(t().core.replyTooLarge(QStringLiteral("2 MiB")),
                 QStringLiteral("Internet xatosi: javob 2 MiB dan katta"));
    }
};

QTEST_GUILESS_MAIN(TestReplySizeLimit)
#include "tst_reply_size_limit.moc"
