#include "core/services/media_cache.h"
#include "core/utils/app_clock.h"
#include "core/widgets/full_screen_media_viewer.h"
#include "core/widgets/media/media_image_view.h"
#include "core/widgets/media/picture_upgrade.h"
#include "fakes/fake_video_player.h"
#include "i18n/translations.h"
#include "standin/standin_media.h"
#include "standin/standin_reply.h"
#include "standin/standin_server.h"
#include "checks/test_pictures.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QTest>

class TestFullScreenMediaViewer : public QObject {
    Q_OBJECT
    std::unique_ptr<StandinServer> server;
    std::unique_ptr<QWidget> window;

    QUrl address(const QString &path) const { return QUrl(server->baseUrl().toString() + path); }
    int hits(const QString &path) { return server->state().area<StandinMediaState>().hitsOf(path); }

private slots:
    void initTestCase() {
        AppClock::setScale(0.1);
        VideoPlayer::setFactory(FakeVideoPlayer::factory());
    }
    void init() {
        FakeVideoPlayer::reset();
        server = std::make_unique<StandinServer>();
        QVERIFY(server->listen());
        server->seedDemoData();
        window = std::make_unique<QWidget>();
        window->resize(900, 640);
        window->setStyleSheet(QStringLiteral("background: #0D1B1F;"));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void cleanup() {
        window.reset();
        server.reset();
    }

    // A 3000 x 2000 photo: decoded first to fit the window whole, then, zoomed in, again at the size it
    // is shown, once for a zoom that rests, up to the whole photo; zoomed out, nothing more is asked.
    void aZoomedPictureIsAskedForAtItsZoom() {
        QImage photo(3000, 2000, QImage::Format_RGB32);
        photo.fill(QColor(0x15, 0x65, 0xc0));
        server->state().media.insert(QStringLiteral("/media/chat/large.jpg"),
                                     StandinMedia{"image/jpeg", imageBytes(photo, "JPG")});
        auto *viewer = FullScreenMediaViewer::open(window.get(), address("/media/chat/large.jpg"), "image");
        auto *view = viewer->findChild<MediaImageView *>();
        QTRY_VERIFY(view->isVisible() && view->hasImage());
        QVERIFY(view->picture().width() <= window->width() * view->devicePixelRatioF());
        QVERIFY(view->upgrade());
        QTest::qWait(PictureUpgrade::kRestMs * 2);
        QCOMPARE(view->upgrade()->need().asks(), 1); // the first copy's

        view->setZoom(1.6);
        view->setZoom(2.0); // within the rest: one ask for both
        QTRY_VERIFY(view->picture().width() >= view->neededBox().size.width() - 1);
        QTRY_VERIFY(!view->upgrade()->isAsking());
        QCOMPARE(view->upgrade()->need().asks(), 2);
        view->setZoom(MediaImageView::kMaxZoom);
        QTRY_COMPARE(view->picture().size(), QSize(3000, 2000)); // the whole photo: no more to have
        QTest::qWait(PictureUpgrade::kRestMs * 2);
        QCOMPARE(view->upgrade()->need().asks(), 3);
        view->setZoom(1.0);
        QTest::qWait(PictureUpgrade::kRestMs * 2);
        QCOMPARE(view->upgrade()->need().asks(), 3);
        QCOMPARE(view->picture().size(), QSize(3000, 2000));
    }

    void aPictureFitsAndZoomsWithinItsLimits() {
        auto *viewer =
            FullScreenMediaViewer::open(window.get(), address(StandinMediaPaths::demoPhoto), "image");
        auto *view = viewer->findChild<MediaImageView *>();
        QTRY_VERIFY(view->isVisible() && view->hasImage());
        QTest::qWait(60);
        grabTo(window.get(), QStringLiteral("media_viewer_picture"));
        view->setZoom(10);
        QCOMPARE(viewer->zoom(), MediaImageView::kMaxZoom);
        view->setZoom(0.1);
        QCOMPARE(viewer->zoom(), MediaImageView::kMinZoom);
        QTest::keyClick(viewer, Qt::Key_Escape);
        QTRY_VERIFY(!window->findChild<FullScreenMediaViewer *>());
    }

    void aPictureGrowsFromItsPlaceAndGoesBack() {
        const QUrl url = address(StandinMediaPaths::demoPhoto);
        QRect place(window->mapToGlobal(QPoint(60, 380)), QSize(280, 200)); // the bubble's medium
        QPixmap look(280, 200);
        look.fill(Qt::darkCyan);
        FullScreenMediaViewer::Origin origin;
        origin.place = [&place] { return place; };
        origin.look = look;
        QPointer<FullScreenMediaViewer> viewer =
            FullScreenMediaViewer::open(window.get(), url, "image", origin);

        // It starts at the bubble, its view hidden while it moves.
        QCOMPARE(viewer->originRect(), QRect(60, 380, 280, 200));
        QCOMPARE(viewer->mediaRect(), viewer->originRect());
        auto *view = viewer->findChild<MediaImageView *>();
        QVERIFY(!view->isVisible());
        // It ends at its full-screen place: the picture fitted inside the view, without cropping.
        QTRY_VERIFY(!viewer->isMoving() && view->isVisible() && view->hasImage());
        const QSize picture = QImage(MediaCache::instance().cachedFile(url)).size();
        QVERIFY(!picture.isEmpty());
        QRect fitted(QPoint(), picture.scaled(view->size(), Qt::KeepAspectRatio));
        fitted.moveCenter(QRect(view->mapTo(viewer, QPoint(0, 0)), view->size()).center());
        QCOMPARE(viewer->fullScreenRect(), fitted);
        QCOMPARE(viewer->mediaRect(), fitted);

        // Closing: back to where the bubble is now, as the backdrop fades; then it is gone.
        place.translate(0, -100);
        viewer->closeViewer();
        QVERIFY(viewer && viewer->isClosing() && viewer->isMoving());
        QCOMPARE(viewer->originRect(), QRect(60, 280, 280, 200));
        QVERIFY(!view->isVisible());
        QTRY_VERIFY(!viewer);
    }

    void unloadableMediaShowTheBrokenPicture_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("kind");
        QTest::newRow("a document") << "/media/none.pdf"
                                    << "document";
        QTest::newRow("a pending upload's path") << "file:///tmp/pending.png"
                                                 << "image";
    }
    void unloadableMediaShowTheBrokenPicture() {
        QFETCH(QString, address);
        QFETCH(QString, kind);
        const QUrl url = address.startsWith('/') ? this->address(address) : QUrl(address);
        auto *viewer = FullScreenMediaViewer::open(window.get(), url, kind);
        QTRY_VERIFY(viewer->findChild<QLabel *>(QStringLiteral("viewerBrokenImage"))->isVisible());
    }

    void aVideoLoopsFromTheCachedFileWithoutASecondDownload() {
        const QUrl url = address(StandinMediaPaths::demoClip);
        auto *viewer = FullScreenMediaViewer::open(window.get(), url, "video");
        QTRY_VERIFY(FakeVideoPlayer::last() && FakeVideoPlayer::last()->playing);
        QPointer<FakeVideoPlayer> player = FakeVideoPlayer::last();
        QVERIFY(player->looping);
        QCOMPARE(player->openedPath, MediaCache::instance().cachedFile(url));
        QVERIFY(!viewer->isLoading());
        QVERIFY(viewer->findChild<QWidget *>(QStringLiteral("viewerSeek"))->isVisible());
        grabTo(window.get(), QStringLiteral("media_viewer_video"));
        viewer->closeViewer();
        QTRY_VERIFY(!player); // released with the viewer

        auto *again = FullScreenMediaViewer::open(window.get(), url, "video");
        QTRY_VERIFY(FakeVideoPlayer::last() && FakeVideoPlayer::last()->playing);
        QCOMPARE(hits(StandinMediaPaths::demoClip), 1);
        again->closeViewer();
    }

    void closingWhileLoadingLeavesNothingPlaying() {
        // Closed mid-download: no player is made when the file arrives.
        const QUrl url = address(QStringLiteral("/media/chat/slow.avi"));
        server->script("GET", QStringLiteral("/media/chat/slow.avi"),
                       ScriptedReply::raw("clip", "video/x-msvideo").delayed(150));
        auto *viewer = FullScreenMediaViewer::open(window.get(), url, "video");
        QVERIFY(viewer->isLoading());
        viewer->closeViewer();
        QTRY_VERIFY(!MediaCache::instance().cachedFile(url).isEmpty());
        QTest::qWait(30);
        QVERIFY(FakeVideoPlayer::made().isEmpty());

        // Closed while the player starts: it goes, never having played.
        FakeVideoPlayer::hold = true;
        auto *starting =
            FullScreenMediaViewer::open(window.get(), address(StandinMediaPaths::demoClip), "video");
        QTRY_VERIFY(FakeVideoPlayer::last());
        QPointer<FakeVideoPlayer> player = FakeVideoPlayer::last();
        starting->closeViewer();
        QVERIFY(!player);
        QTest::qWait(30);
        QCOMPARE(FakeVideoPlayer::made().size(), 1);
    }

    void aFailureOffersARetry() {
        FakeVideoPlayer::failWith = QStringLiteral("no decoder");
        auto *viewer =
            FullScreenMediaViewer::open(window.get(), address(StandinMediaPaths::demoClip), "video");
        QTRY_VERIFY(viewer->findChild<QWidget *>(QStringLiteral("viewerVideoError"))->isVisible());
        QCOMPARE(viewer->errorText(), t().core.videoLoadError + QStringLiteral("no decoder"));
        QCOMPARE(viewer->findChild<QLabel *>(QStringLiteral("viewerErrorText"))->text(), viewer->errorText());
        QVERIFY(!viewer->player());
        grabTo(window.get(), QStringLiteral("media_viewer_error"));

        FakeVideoPlayer::failWith.clear();
        QTest::mouseClick(viewer->findChild<QPushButton *>(QStringLiteral("viewerRetry")), Qt::LeftButton);
        QTRY_VERIFY(viewer->player() && FakeVideoPlayer::last()->playing);
        QVERIFY(viewer->errorText().isEmpty());
    }

    void aLocalPathFailsWithARetry() {
        auto *viewer =
            FullScreenMediaViewer::open(window.get(), QUrl::fromLocalFile("/tmp/clip.mp4"), "video");
        QTRY_VERIFY(!viewer->errorText().isEmpty());
        QVERIFY(viewer->errorText().startsWith(t().core.videoLoadError));
        QVERIFY(viewer->findChild<QPushButton *>(QStringLiteral("viewerRetry"))->isVisible());
        QVERIFY(FakeVideoPlayer::made().isEmpty());
    }
};

QTEST_MAIN(TestFullScreenMediaViewer)
#include "tst_full_screen_media_viewer.moc"
