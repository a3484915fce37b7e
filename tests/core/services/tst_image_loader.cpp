#include "core/services/api_service.h"
#include "core/services/image_loader.h"
#include "core/widgets/media/network_image_view.h"
#include "fixtures/prefs_fixture.h"
#include "standin/standin_server.h"
#include "checks/test_pictures.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <qcoro/qcorotask.h>
#include <sys/stat.h>

namespace {

QByteArray pngBytes(const QColor &color) {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(color);
    return pngBytes(image);
}

// A flat 8000 x 6000 JPEG, the size of a phone's photo in its full mode (about 0.7 MiB): decoded whole it
// would take 183 MiB, past the decoder's allocation limit. Made once per run.
const QByteArray &phonePhoto() {
    static const QByteArray bytes = [] {
        QImage image(8000, 6000, QImage::Format_RGB888);
        image.fill(QColor(40, 120, 200));
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG");
        return jpeg;
    }();
    return bytes;
}

// The JPEG with an Exif orientation of 6 after its start marker: the camera was held upright, the picture
// is shown turned 90 degrees clockwise.
QByteArray turnedByTheCamera(const QByteArray &jpeg) {
    // TIFF, little-endian: one IFD entry, Orientation (0x0112), SHORT, count 1, value 6; no next IFD.
    const QByteArray tiff = QByteArray::fromHex("49492a0008000000"
                                                "0100"
                                                "120103000100000006000000"
                                                "00000000");
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    const int length = int(payload.size()) + 2;
    QByteArray segment = QByteArray::fromHex("ffe1");
    segment.append(char(length >> 8)).append(char(length & 0xff)).append(payload);
    return jpeg.left(2) + segment + jpeg.mid(2);
}

} // namespace

class TestImageLoader : public QObject {
    Q_OBJECT
    std::unique_ptr<StandinServer> server;

    QUrl mediaUrl(const QString &path) const { return QUrl(server->baseUrl().toString() + path); }

private slots:
    void init() {
        server = std::make_unique<StandinServer>();
        QVERIFY(server->listen());
        server->state().media.insert(QStringLiteral("/media/red.png"), {"image/png", pngBytes(Qt::red)});
        ImageLoader::instance().clearCache();
    }
    void cleanup() { server.reset(); }

    void nothingOfTheSessionReachesTheMediaHost() {
        // A signed-in session: stored credentials and session cookies in the service client's jar.
        resetPrefs(keyValues({"session_id=sess-1", "csrf_token=csrf-1", "access_token=tok-1"}));
        ApiService::resetInstance(server->baseUrl());
        ApiService::instance().cookieJar()->setCookiesFromUrl(
            {QNetworkCookie("sessionid", "sess-1"), QNetworkCookie("csrftoken", "csrf-1")},
            server->baseUrl());

        const QImage image = QCoro::waitFor(ImageLoader::instance().load(mediaUrl("/media/red.png")));
        QCOMPARE(image.size(), QSize(40, 30));
        QCOMPARE(image.pixelColor(5, 5), QColor(Qt::red));

        const QList<StandinRequest> requests = server->requestsTo(QStringLiteral("/media/red.png"));
        QCOMPARE(requests.size(), 1);
        for (const QByteArray header : {"cookie", "authorization", "x-csrftoken"})
            QVERIFY2(!requests.first().hasHeader(header), header.constData());
    }

    void twoCallersShareOneRequestAndTheCacheServesTheNext() {
        server->script("GET", QStringLiteral("/media/slow.png"),
                       ScriptedReply::raw(pngBytes(Qt::blue), "image/png").delayed(150));
        const QUrl url = mediaUrl("/media/slow.png");
        QImage first, second;
        int done = 0;
        auto load = [&done](QUrl url, QImage &out) -> QCoro::Task<> {
            out = co_await ImageLoader::instance().load(url);
            ++done;
        };
        auto a = load(url, first);
        auto b = load(url, second);
        QTRY_COMPARE(done, 2);
        QVERIFY(!first.isNull());
        QCOMPARE(first, second);
        QCOMPARE(server->requestsTo(QStringLiteral("/media/slow.png")).size(), 1);

        // Decoded once, kept: the next caller needs no request at all.
        QVERIFY(!ImageLoader::instance().cached(url).isNull());
        QCOMPARE(QCoro::waitFor(ImageLoader::instance().load(url)), first);
        QCOMPARE(server->requestsTo(QStringLiteral("/media/slow.png")).size(), 1);
    }

    void failuresGiveNoPictureAndAreNotKept_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("requests");
        QTest::newRow("missing") << "/media/none.png" << 1;
        QTest::newRow("not a picture") << "/media/text.png" << 1;
        QTest::newRow("refused scheme") << "file:///etc/hostname" << 0;
        QTest::newRow("relative") << "relative/path.png" << 0;
    }
    void failuresGiveNoPictureAndAreNotKept() {
        QFETCH(QString, address);
        QFETCH(int, requests);
        server->state().media.insert(QStringLiteral("/media/text.png"), {"image/png", "not a png"});
        const QUrl url = address.startsWith('/') ? mediaUrl(address) : QUrl(address);
        QVERIFY(QCoro::waitFor(ImageLoader::instance().load(url)).isNull());
        QVERIFY(ImageLoader::instance().cached(url).isNull());
        QCOMPARE(server->requests().size(), requests);
    }

    void aPickedFileIsReadOnlyWhenItIsAPlainPictureWithinTheLimit_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("shown");
        QTest::newRow("a picture, scaled down to cover the box") << "picture" << true;
        QTest::newRow("a pipe nobody writes to") << "pipe" << false;
        QTest::newRow("a folder") << "folder" << false;
        QTest::newRow("larger than the limit") << "large" << false;
        QTest::newRow("no picture") << "text" << false;
    }
    void aPickedFileIsReadOnlyWhenItIsAPlainPictureWithinTheLimit() {
        QFETCH(QString, kind);
        QFETCH(bool, shown);
        QTemporaryDir dir;
        const QString path = dir.filePath(kind);
        ImageLoader loader;
        QImage picture(2400, 1200, QImage::Format_RGB32);
        picture.fill(Qt::red);
        if (kind == QLatin1String("pipe")) {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(path));
        } else if (kind == QLatin1String("text")) {
            QFile text(path);
            QVERIFY(text.open(QIODevice::WriteOnly) && text.write("not a picture") > 0);
        } else {
            QVERIFY(picture.save(path, "PNG"));
            if (kind == QLatin1String("large"))
                loader.setSizeLimit(QFileInfo(path).size() - 1);
        }
        QElapsedTimer timer;
        timer.start();
        const QImage image = QCoro::waitFor(loader.loadFile(path, QSize(560, 400)));
        QVERIFY(timer.elapsed() < 5000); // a pipe is never opened, so nothing waits for a writer
        QCOMPARE(!image.isNull(), shown);
        QCOMPARE(loader.cached(QUrl::fromLocalFile(path)).isNull(), !shown);
        if (shown) {
            QCOMPARE(image.size(), QSize(800, 400)); // covers 560 x 400, no larger
            QCOMPARE(image.pixelColor(10, 10), QColor(Qt::red));
            // The copy made for the box does not serve the whole picture (a preview's): it is read again,
            // and the whole one then serves every box.
            QCOMPARE(QCoro::waitFor(loader.loadFile(path)).size(), QSize(2400, 1200));
            QCOMPARE(QCoro::waitFor(loader.loadFile(path, QSize(560, 400))).size(), QSize(2400, 1200));
        }
        QCOMPARE(loader.requestCount(), 0);
    }

    // A phone's full-size photo is decoded at the size that covers its box (the sides swapped when the
    // camera turned it), so the uploader's thumbnail, the chat's bubble and the preview on the screen show
    // it; the whole picture, or one for a box near its size, comes out halved, as the decoder can allocate.
    void aPhonesFullSizePhotoShowsAtTheSizeOfItsBox_data() {
        QTest::addColumn<bool>("turned");
        QTest::addColumn<QSize>("cover");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("thumbnail") << false << QSize(100, 100) << QSize(133, 100);
        QTest::newRow("bubble, turned by the camera") << true << QSize(200, 100) << QSize(200, 267);
        QTest::newRow("preview on a 1920 x 1080 screen") << false << QSize(1920, 1080) << QSize(1920, 1440);
        QTest::newRow("preview on a 5K screen") << false << QSize(5120, 2880) << QSize(4000, 3000);
        QTest::newRow("whole picture") << false << QSize() << QSize(4000, 3000);
    }
    void aPhonesFullSizePhotoShowsAtTheSizeOfItsBox() {
        QFETCH(bool, turned);
        QFETCH(QSize, cover);
        QFETCH(QSize, expected);
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("IMG_0001.jpg")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(turned ? turnedByTheCamera(phonePhoto()) : phonePhoto()) > 0);
        file.close();
        ImageLoader loader;
        const QImage image = QCoro::waitFor(loader.loadFile(file.fileName(), cover));
        QVERIFY(!image.isNull());
        QCOMPARE(image.size(), expected);
        QVERIFY(image.pixelColor(image.width() / 2, image.height() / 2).blue() > 150);
    }

    void viewShowsLoadingThenThePictureOrTheFailedLook() {
        server->script("GET", QStringLiteral("/media/slow.png"),
                       ScriptedReply::raw(pngBytes(Qt::green), "image/png").delayed(100));
        NetworkImageView view;
        view.resize(120, 90);
        view.show();
        view.setUrl(mediaUrl("/media/slow.png"));
        QCOMPARE(view.state(), NetworkImageView::State::loading);
        QTRY_COMPARE(view.state(), NetworkImageView::State::loaded);
        QCOMPARE(view.grab().toImage().pixelColor(60, 45), QColor(Qt::green));
        grabTo(&view, QStringLiteral("network_image_view_loaded"));

        view.setUrl(mediaUrl("/media/none.png"));
        QTRY_COMPARE(view.state(), NetworkImageView::State::failed);
        grabTo(&view, QStringLiteral("network_image_view_failed"));
        view.setUrl(QUrl(QStringLiteral("javascript:alert(1)")));
        QCOMPARE(view.state(), NetworkImageView::State::failed);
    }

    void aPageLeftGivesBackThePicturesOnlyItHeld() {
        server->state().media.insert(QStringLiteral("/media/blue.png"), {"image/png", pngBytes(Qt::blue)});
        ImageLoader &loader = ImageLoader::instance();
        NetworkImageView kept; // shown outside the page, as the side bar's pictures are
        kept.setUrl(mediaUrl("/media/red.png"));
        auto *page = new QWidget;
        auto *onPage = new NetworkImageView(page);
        onPage->setUrl(mediaUrl("/media/blue.png"));
        auto *alsoOnPage = new NetworkImageView(page);
        alsoOnPage->setUrl(mediaUrl("/media/red.png"));
        QTRY_COMPARE(onPage->state(), NetworkImageView::State::loaded);
        QTRY_COMPARE(kept.state(), NetworkImageView::State::loaded);
        QTRY_COMPARE(alsoOnPage->state(), NetworkImageView::State::loaded);
        const qint64 both = loader.cachedBytes();

        loader.releaseUnheldPictures(); // while the page is there, it holds both
        QCOMPARE(loader.cachedBytes(), both);
        page->deleteLater();
        QTRY_VERIFY(loader.cached(mediaUrl("/media/blue.png")).isNull());
        QVERIFY(!loader.cached(mediaUrl("/media/red.png")).isNull());
        QVERIFY(loader.cachedBytes() < both);

        // The picture comes back when it is asked for again; only the memory copy had gone.
        const QImage again = QCoro::waitFor(loader.load(mediaUrl("/media/blue.png")));
        QCOMPARE(again.pixelColor(5, 5), QColor(Qt::blue));
    }
};

QTEST_MAIN(TestImageLoader)
#include "tst_image_loader.moc"
