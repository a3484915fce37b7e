#include "checks/fifo_guard.h"
#include "checks/hostile_pictures.h"
#include "checks/test_pictures.h"
#include "core/services/api_service.h"
#include "core/services/image_loader.h"
#include "core/services/media_cache.h"
#include "core/widgets/media/network_image_view.h"
#include "core/widgets/lists/windowed_grid.h"
#include "fixtures/prefs_fixture.h"
#include "standin/standin_server.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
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
QByteArray jpegBytes(QSize size, const QColor &color) {
    QImage image(size, QImage::Format_RGB888);
    image.fill(color);
    return imageBytes(image, "JPEG");
}

const QByteArray &phonePhoto() {
    static const QByteArray bytes = jpegBytes(QSize(8000, 6000), QColor(40, 120, 200));
    return bytes;
}

// An SVG picture that shows the file at `path` of this machine, as a renderer that follows its link would.
QByteArray svgNaming(const QString &path) {
    return QByteArrayLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" "
                             "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"64\" height=\"64\">"
                             "<image x=\"0\" y=\"0\" width=\"64\" height=\"64\" xlink:href=\"") +
           QFile::encodeName(path) + QByteArrayLiteral("\"/></svg>");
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

    // The picture of `bytes` decoded for `box` on one road: served by the media host, read back from the
    // disk cache once downloaded, or picked by the user.
    QImage loadBy(const QString &road, const QByteArray &bytes, PictureBox box) {
        QTemporaryDir dir;
        ImageLoader loader;
        if (road == QLatin1String("picked")) {
            QFile file(dir.filePath(QStringLiteral("IMG_0001.png")));
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                return QImage();
            file.close();
            return QCoro::waitFor(loader.loadFile(file.fileName(), box));
        }
        server->state().media.insert(QStringLiteral("/media/photo.png"), {"image/png", bytes});
        MediaCache cache(dir.filePath(QStringLiteral("media")));
        if (road == QLatin1String("cached")) {
            loader.setDiskCache(&cache);
            // Stored by an earlier look; this one reads the file.
            QCoro::waitFor(cache.file(mediaUrl("/media/photo.png")));
        }
        return QCoro::waitFor(loader.load(mediaUrl("/media/photo.png"), box));
    }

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

        const QImage image = QCoro::waitFor(ImageLoader::instance().load(mediaUrl("/media/red.png"), {}));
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
            out = co_await ImageLoader::instance().load(url, {});
            ++done;
        };
        auto a = load(url, first);
        auto b = load(url, second);
        QTRY_COMPARE(done, 2);
        QVERIFY(!first.isNull());
        QCOMPARE(first, second);
        QCOMPARE(server->requestsTo(QStringLiteral("/media/slow.png")).size(), 1);

        // Decoded once, kept: the next caller needs no request at all.
        QVERIFY(!ImageLoader::instance().cached(url, {}).isNull());
        QCOMPARE(QCoro::waitFor(ImageLoader::instance().load(url, {})), first);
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
        QVERIFY(QCoro::waitFor(ImageLoader::instance().load(url, {})).isNull());
        QVERIFY(ImageLoader::instance().cached(url, {}).isNull());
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
        const PictureBox bubble{QSize(560, 400)};
        const QImage image = QCoro::waitFor(loader.loadFile(path, bubble));
        QVERIFY(timer.elapsed() < 5000); // a pipe is never opened, so nothing waits for a writer
        QCOMPARE(!image.isNull(), shown);
        QCOMPARE(loader.cached(QUrl::fromLocalFile(path), bubble).isNull(), !shown);
        if (shown) {
            QCOMPARE(image.size(), QSize(560, 400)); // covers the box, cut to it
            QCOMPARE(image.pixelColor(10, 10), QColor(Qt::red));
            // A copy for another box (a preview's, the whole picture) is kept beside it: neither evicts
            // the other.
            QCOMPARE(QCoro::waitFor(loader.loadFile(path, {})).size(), QSize(2400, 1200));
            QCOMPARE(loader.cached(QUrl::fromLocalFile(path), bubble).size(), QSize(560, 400));
            QCOMPARE(loader.largestCached(QUrl::fromLocalFile(path)).size(), QSize(2400, 1200));
        }
        QCOMPARE(loader.requestCount(), 0);
    }

    // A phone's full-size photo is decoded to cover its box and cut to it (the picture turned as the
    // camera noted), whichever road it comes by, so the uploader's thumbnail, the chat's bubble, the
    // viewer and the preview show it; the whole picture, or one for a box near its size, comes out halved,
    // as the decoder can allocate.
    void aPhonesFullSizePhotoShowsAtTheSizeOfItsBox_data() {
        QTest::addColumn<QString>("road");
        QTest::addColumn<bool>("turned");
        QTest::addColumn<QSize>("cover");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("picked, thumbnail") << "picked" << false << QSize(100, 100) << QSize(100, 100);
        QTest::newRow("picked, bubble, turned by the camera")
            << "picked" << true << QSize(200, 100) << QSize(200, 100);
        QTest::newRow("picked, preview on a 1920 x 1080 screen")
            << "picked" << false << QSize(1920, 1080) << QSize(1920, 1080);
        QTest::newRow("picked, preview on a 5K screen")
            << "picked" << false << QSize(5120, 2880) << QSize(4000, 2248);
        QTest::newRow("picked, whole picture") << "picked" << false << QSize() << QSize(4000, 3000);
        QTest::newRow("served, bubble") << "served" << false << QSize(560, 400) << QSize(560, 400);
        QTest::newRow("served, viewer on a 1920 x 1080 screen")
            << "served" << false << QSize(1920, 1080) << QSize(1920, 1080);
        QTest::newRow("cached, bubble, turned by the camera")
            << "cached" << true << QSize(560, 400) << QSize(560, 400);
        QTest::newRow("cached, product card") << "cached" << false << QSize(640, 480) << QSize(640, 480);
    }
    void aPhonesFullSizePhotoShowsAtTheSizeOfItsBox() {
        QFETCH(QString, road);
        QFETCH(bool, turned);
        QFETCH(QSize, cover);
        QFETCH(QSize, expected);
        const QImage image =
            loadBy(road, turned ? turnedByTheCamera(phonePhoto()) : phonePhoto(), PictureBox{cover});
        QVERIFY(!image.isNull());
        QCOMPARE(image.size(), expected);
        QVERIFY(image.pixelColor(image.width() / 2, image.height() / 2).blue() > 150);
    }

    // Only the raster formats the console uses are read, by their signature: an SVG that names a file of
    // this machine shows nothing, whatever its address or declared type says, and the file is never
    // opened (a pipe named would hold the decoding worker for good).
    void anSvgNeverOpensAFileOfThisMachine_data() {
        QTest::addColumn<QString>("road");
        QTest::addColumn<bool>("pipe");
        for (const char *road : {"served", "cached", "picked"}) {
            QTest::addRow("%s, naming a picture file", road) << road << false;
            QTest::addRow("%s, naming a pipe", road) << road << true;
        }
    }
    void anSvgNeverOpensAFileOfThisMachine() {
        QFETCH(QString, road);
        QFETCH(bool, pipe);
        FifoGuard guard(std::chrono::seconds(3));
        QVERIFY(guard.isValid());
        QTemporaryDir dir;
        const QString secret = dir.filePath(QStringLiteral("secret.png"));
        QImage red(64, 64, QImage::Format_RGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(secret, "PNG"));
        QElapsedTimer timer;
        timer.start();
        const QImage image =
            loadBy(road, svgNaming(pipe ? guard.path() : secret), PictureBox{QSize(560, 400)});
        QVERIFY2(image.isNull(), "an SVG was drawn");
        QVERIFY(!guard.readerWaited());
        QVERIFY(timer.elapsed() < 2500);
    }

    // Two customer photos of 4000 x 3000 in view: each decoded for its bubble, both kept, so the bubbles'
    // next paints find them without asking again.
    void twoPhotosInTwoBubblesAreBothShownAndAskedForOnce() {
        server->state().media.insert(QStringLiteral("/media/a.jpg"),
                                     {"image/jpeg", jpegBytes(QSize(4000, 3000), QColor(200, 40, 40))});
        server->state().media.insert(QStringLiteral("/media/b.jpg"),
                                     {"image/jpeg", jpegBytes(QSize(4000, 3000), QColor(40, 200, 40))});
        QTemporaryDir dir;
        MediaCache cache(dir.path());
        ImageLoader loader; // as the run's: a disk cache beneath, the memory cache's own budget
        loader.setDiskCache(&cache);
        const PictureBox bubble{QSize(560, 400)};
        const QList<QUrl> urls{mediaUrl("/media/a.jpg"), mediaUrl("/media/b.jpg")};
        for (int paint = 0; paint < 3; ++paint) {
            for (const QUrl &url : urls) {
                if (loader.cached(url, bubble).isNull()) // what the bubble does at every paint
                    QVERIFY(!QCoro::waitFor(loader.load(url, bubble)).isNull());
            }
        }
        for (const QUrl &url : urls)
            QCOMPARE(loader.cached(url, bubble).size(), QSize(560, 400));
        QCOMPARE(loader.requestCount(), 2);
        QCOMPARE(server->requestsTo(QStringLiteral("/media/a.jpg")).size(), 1);
        QCOMPARE(server->requestsTo(QStringLiteral("/media/b.jpg")).size(), 1);
        QVERIFY(loader.cachedBytes() < 4 * 1024 * 1024);
    }

    // A long screenshot in a bubble comes out at the bubble's box, so the memory cache keeps it and the
    // bubble's next paints find it without asking again.
    void aLongScreenshotComesOutAtItsBoxAndIsKept() {
        server->state().media.insert(QStringLiteral("/media/long.png"),
                                     {"image/png", HostilePictures::longScreenshot()});
        QTemporaryDir dir;
        MediaCache cache(dir.path());
        ImageLoader loader;
        loader.setDiskCache(&cache);
        const PictureBox bubble{QSize(560, 400)};
        const QUrl url = mediaUrl("/media/long.png");
        for (int paint = 0; paint < 3; ++paint) {
            if (loader.cached(url, bubble).isNull())
                QCOMPARE(QCoro::waitFor(loader.load(url, bubble)).size(), QSize(560, 400));
        }
        QCOMPARE(loader.cached(url, bubble).size(), QSize(560, 400));
        QCOMPARE(loader.requestCount(), 1);
        QCOMPARE(server->requestsTo(QStringLiteral("/media/long.png")).size(), 1);
    }

    void viewShowsLoadingThenThePictureOrTheFailedLook() {
        server->script("GET", QStringLiteral("/media/slow.png"),
                       ScriptedReply::raw(pngBytes(Qt::green), "image/png").delayed(100));
        NetworkImageView view;
        view.resize(120, 90);
        view.show();
        view.setUrl(mediaUrl("/media/slow.png"), view.size());
        QCOMPARE(view.state(), NetworkImageView::State::loading);
        QTRY_COMPARE(view.state(), NetworkImageView::State::loaded);
        QCOMPARE(view.grab().toImage().pixelColor(60, 45), QColor(Qt::green));
        grabTo(&view, QStringLiteral("network_image_view_loaded"));

        view.setUrl(mediaUrl("/media/none.png"), view.size());
        QTRY_COMPARE(view.state(), NetworkImageView::State::failed);
        grabTo(&view, QStringLiteral("network_image_view_failed"));
        view.setUrl(QUrl(QStringLiteral("javascript:alert(1)")), view.size());
        QCOMPARE(view.state(), NetworkImageView::State::failed);
    }

    void aPageLeftGivesBackThePicturesOnlyItHeld() {
        server->state().media.insert(QStringLiteral("/media/blue.png"), {"image/png", pngBytes(Qt::blue)});
        ImageLoader &loader = ImageLoader::instance();
        NetworkImageView kept; // shown outside the page, as the side bar's pictures are
        kept.setUrl(mediaUrl("/media/red.png"), QSize(40, 30));
        auto *page = new QWidget;
        auto *onPage = new NetworkImageView(page);
        onPage->setUrl(mediaUrl("/media/blue.png"), QSize(40, 30));
        auto *alsoOnPage = new NetworkImageView(page);
        alsoOnPage->setUrl(mediaUrl("/media/red.png"), QSize(40, 30));
        QTRY_COMPARE(onPage->state(), NetworkImageView::State::loaded);
        QTRY_COMPARE(kept.state(), NetworkImageView::State::loaded);
        QTRY_COMPARE(alsoOnPage->state(), NetworkImageView::State::loaded);
        const qint64 both = loader.cachedBytes();

        loader.releaseUnheldPictures(); // while the page is there, it holds both
        QCOMPARE(loader.cachedBytes(), both);
        const PictureBox box = onPage->pictureBox();
        page->deleteLater();
        QTRY_VERIFY(loader.cached(mediaUrl("/media/blue.png"), box).isNull());
        QVERIFY(!loader.cached(mediaUrl("/media/red.png"), kept.pictureBox()).isNull());
        QVERIFY(loader.cachedBytes() < both);

        // The picture comes back when it is asked for again; only the memory copy had gone.
        const QImage again = QCoro::waitFor(loader.load(mediaUrl("/media/blue.png"), {}));
        QCOMPARE(again.pixelColor(5, 5), QColor(Qt::blue));
    }

    // The cards at the top of a long list ask for pictures that never come; scrolled past, they let their
    // turns and their connections go, so the pictures of the cards now in view arrive. A page that closes
    // lets its running request go the same way; nothing of an aborted request is kept.
    void scrollingPastCardsWhosePicturesHangFreesTheirTurns() {
        constexpr int kHanging = 12;
        for (int i = 0; i < kHanging; ++i)
            server->script(
                "GET", QStringLiteral("/media/hang/") + QString::number(i) + QStringLiteral(".png"),
                ScriptedReply::raw(pngBytes(Qt::red), "image/png").delayed(ScriptedReply::kNeverReply));
        server->script(
            "GET", QStringLiteral("/media/hang/page.png"),
            ScriptedReply::raw(pngBytes(Qt::red), "image/png").delayed(ScriptedReply::kNeverReply));
        for (int i = kHanging; i < 60; ++i)
            server->state().media.insert(QStringLiteral("/media/good/") + QString::number(i) +
                                             QStringLiteral(".png"),
                                         {"image/png", pngBytes(Qt::green)});
        ImageLoader &loader = ImageLoader::instance();
        const int abortedBefore = loader.abortCount();

        QScrollArea area;
        area.setWidgetResizable(true);
        area.resize(330, 240);
        auto *grid = new WindowedGrid(WindowedGrid::Shape{3, 0, 0, 1.0, 0});
        area.setWidget(grid);
        grid->setSource(60, [this](int index, QWidget *parent) -> QWidget * {
            auto *card = new QWidget(parent);
            auto *picture = new NetworkImageView(card);
            picture->setObjectName(QStringLiteral("card") + QString::number(index));
            picture->setGeometry(0, 0, 80, 80);
            const QString path =
                index < kHanging ? QStringLiteral("/media/hang/") : QStringLiteral("/media/good/");
            picture->setUrl(mediaUrl(path + QString::number(index) + QStringLiteral(".png")), QSize(80, 80));
            return card;
        });
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        auto hangingAsked = [this] {
            int asked = 0;
            for (int i = 0; i < kHanging; ++i)
                asked += int(server
                                 ->requestsTo(QStringLiteral("/media/hang/") + QString::number(i) +
                                              QStringLiteral(".png"))
                                 .size());
            return asked;
        };
        QTRY_VERIFY_WITH_TIMEOUT(hangingAsked() >= 6, 10000);

        area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum());
        const QList<int> shown = grid->shownIndexes();
        QVERIFY(!shown.isEmpty() && shown.first() >= kHanging);
        auto *last = grid->cell(shown.last())->findChild<NetworkImageView *>();
        QVERIFY(last);
        QTRY_COMPARE_WITH_TIMEOUT(last->state(), NetworkImageView::State::loaded, 10000);
        QCOMPARE(last->image().pixelColor(5, 5), QColor(Qt::green));
        QTRY_VERIFY(loader.abortCount() > abortedBefore);
        for (int i = 0; i < kHanging; ++i) {
            const QUrl hung =
                mediaUrl(QStringLiteral("/media/hang/") + QString::number(i) + QStringLiteral(".png"));
            QVERIFY(MediaCache::instance().cachedFile(hung).isEmpty());
        }

        auto *page = new QWidget;
        auto *onPage = new NetworkImageView(page);
        onPage->setUrl(mediaUrl(QStringLiteral("/media/hang/page.png")), QSize(80, 80));
        QTRY_COMPARE(server->requestsTo(QStringLiteral("/media/hang/page.png")).size(), 1);
        const int abortedOnPage = loader.abortCount();
        delete page;
        QTRY_COMPARE(loader.abortCount(), abortedOnPage + 1);
    }
};

QTEST_MAIN(TestImageLoader)
#include "tst_image_loader.moc"
