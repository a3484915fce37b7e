/*
 * Exercises MediaUploader with a fake file picker and URL opener, a local StandinServer behind
 * ApiService, and an Owner that feeds the lists back through setMedia after each change. Tests
 * cover the photo limit, removing picked and server entries, and opening server videos. They also
 * cover the rule that turns server paths into addresses, thumbnails and the preview dialog, the
 * refusal of pipes and empty files, and how the drop zones react to the pointer. Notices are read
 * through MessageHelper::currentNotice on the window. AppClock is scaled to 0.1 for the whole
 * case, so timed behaviour runs ten times faster.
 */
#include "core/services/api_service.h"
#include "core/services/image_loader.h"
#include "core/utils/app_clock.h"
#include "core/utils/message_helper.h"
#include "core/widgets/media/image_preview_dialog.h"
#include "core/widgets/media_uploader.h"
#include "core/widgets/media/media_uploader_parts.h"
#include "core/widgets/media/network_image_view.h"
#include "fakes/fake_file_picker.h"
#include "fakes/fake_url_opener.h"
#include "checks/fifo_guard.h"
#include "i18n/translations.h"
#include "standin/standin_server.h"
#include "checks/test_input.h"
#include "checks/test_pictures.h"

#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Returns an empty string when no notice is shown.
QString noticeKind(QWidget *window) {
    QWidget *notice = MessageHelper::currentNotice(window);
    return notice ? notice->property("noticeKind").toString() : QString();
}
// Reads the text of the messageNoticeText label; returns an empty string when there is no notice
// or no such label.
QString noticeText(QWidget *window) {
    QWidget *notice = MessageHelper::currentNotice(window);
    auto *label = notice ? notice->findChild<QLabel *>(QStringLiteral("messageNoticeText")) : nullptr;
    return label ? label->text() : QString();
}
} // namespace

// An owner as the pages are: it keeps the lists and hands them back after every change.
struct Owner {
    MediaUploader *uploader = nullptr;
    QList<PickedFile> photos;
    std::optional<PickedFile> video;
    QList<QVariantMap> existing;
    std::optional<QString> existingVideo;
    // Counts callback calls, so a count of 0 proves that a refused pick never reached the owner.
    int photoChanges = 0;
    int videoChanges = 0;
    QList<QVariantMap> removed;

    // Each callback captures this, so the Owner must keep its address while the uploader lives.
    // init assigns a fresh Owner into the same member, which keeps that address.
    void attach(MediaUploader *u, bool removable = true) {
        uploader = u;
        u->setOnPhotosChanged([this](const QList<PickedFile> &list) {
            ++photoChanges;
            photos = list;
            show();
        });
        u->setOnVideoChanged([this](const std::optional<PickedFile> &file) {
            ++videoChanges;
            video = file;
            // A new or removed video clears existingVideo, so the server video stops showing once
            // the owner redraws.
            existingVideo.reset();
            show();
        });
        // Without removable no removal callback is set; serverPhotoRows uses this to check that
        // the delete icon then does nothing.
        if (removable) {
            u->setOnExistingPhotoRemoved([this](const QVariantMap &entry) {
                removed.append(entry);
                // Removes by id, so every entry sharing that id goes.
                existing.removeIf([&](const QVariantMap &e) { return e.value("id") == entry.value("id"); });
                show();
            });
        }
        show();
    }
    // Pushes all four lists back to the uploader; every callback ends here, mirroring how a page
    // redraws after a change.
    void show() { uploader->setMedia(photos, video, existing, existingVideo); }
};

class TestMediaUploader : public QObject {
    Q_OBJECT
    std::unique_ptr<QWidget> window;
    MediaUploader *uploader = nullptr;
    FakeFilePicker *picker = nullptr;
    FakeUrlOpener *opener = nullptr;
    Owner owner;
    QTemporaryDir dir;
    std::unique_ptr<StandinServer> server;

    // Writes a 64 by 48 PNG of one colour into the temporary dir and returns its path; reusing a
    // name overwrites the earlier file.
    QString photoFile(const QString &name, QColor colour = Qt::darkCyan) {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = dir.filePath(name);
        image.save(path, "PNG");
        return path;
    }
    // Ids start at 100 and paths at /media/p0.png, so serverPhotos(2) gives ids 100 and 101 with
    // p0 and p1.
    QList<QVariantMap> serverPhotos(int count) {
        QList<QVariantMap> list;
        for (int i = 0; i < count; ++i)
            list.append({{"id", 100 + i}, {"url", "/media/p" + QString::number(i) + ".png"}});
        return list;
    }

private slots:
    void initTestCase() {
        AppClock::setScale(0.1);
        server = std::make_unique<StandinServer>();
        QVERIFY(server->listen());
        // Points ApiService at the local server; video opening and thumbnails resolve server paths
        // against its base URL.
        ApiService::resetInstance(server->baseUrl());
    }
    void init() {
        picker = FakeFilePicker::install();
        opener = FakeUrlOpener::install();
        window = std::make_unique<QWidget>();
        window->setStyleSheet("background: #1b2a30;");
        auto *layout = new QVBoxLayout(window.get());
        uploader = new MediaUploader(window.get());
        layout->addWidget(uploader);
        layout->addStretch(1);
        // Each test starts with a fresh Owner, and init builds a new uploader for it.
        owner = Owner();
        window->resize(520, 720);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void cleanup() {
        window.reset();
        // The uploader was owned by the window, so only the pointer needs clearing.
        uploader = nullptr;
    }

    // Columns are the server photos, the photos already picked, and the photos picked now. The
    // rows put the total limit at 20: 15+5+1 is 21 and refused, 14+5+1 is 20 and allowed, and 18+3
    // is 21 and refused.
    void photoLimit_data() {
        QTest::addColumn<int>("existing");
        QTest::addColumn<int>("picked");
        QTest::addColumn<int>("now");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("15+5+1") << 15 << 5 << 1 << false;
        QTest::newRow("14+5+1") << 14 << 5 << 1 << true;
        QTest::newRow("20 at once") << 0 << 0 << 20 << true;
        QTest::newRow("21 at once") << 0 << 0 << 21 << false;
        QTest::newRow("18 server, 2 more") << 18 << 0 << 2 << true;
        QTest::newRow("18 server, 3 more") << 18 << 0 << 3 << false;
    }
    void photoLimit() {
        QFETCH(int, existing);
        QFETCH(int, picked);
        QFETCH(int, now);
        // QTEST compares the result with the current row's "allowed" column.
        QTEST(MediaUploader::photoLimitAllows(existing, picked, now), "allowed");
    }

    void pickingRespectsTheLimit() {
        owner.existing = serverPhotos(15);
        for (int i = 0; i < 5; ++i)
            owner.photos.append(PickedFile::fromPath(photoFile("p" + QString::number(i) + ".png")));
        owner.attach(uploader);
        // Two answers are queued: the zone click uses the first, which is refused, and the later
        // direct _pickFiles call uses the second.
        picker->openAnswers = {{photoFile("extra.png")}, {photoFile("extra.png")}};
        clickButton(uploader->findChild<MediaDropZone *>("photoZone"));
        // 15 server photos plus 5 picked plus 1 new makes 21, over the limit, so a warning is
        // shown and nothing changes.
        QTRY_COMPARE(noticeKind(window.get()), QStringLiteral("warning"));
        QCOMPARE(noticeText(window.get()), t().mediaUploader.maxImagesLimit);
        QCOMPARE(owner.photoChanges, 0);
        // Photo picking asks for several files with the image filter.
        QCOMPARE(picker->calls.first().multiple, true);
        QCOMPARE(picker->calls.first().nameFilter, FilePicker::imageFilter());

        // One server photo removed: the same pick now fits, at the end of the picked list.
        auto rows = uploader->findChildren<MediaRow *>("existingPhotoRow");
        QCOMPARE(rows.size(), 15);
        // Removes the first server row, id 100, leaving 14 + 5 + 1 = 20, which fits.
        clickButton(rows.first()->endButton());
        QCOMPARE(owner.removed.size(), 1);
        QCOMPARE(owner.removed.first().value("id").toInt(), 100);
        QCOMPARE(owner.removed.first().value("url").toString(), QStringLiteral("/media/p0.png"));
        // Awaited directly, so the pick has finished before the checks below run.
        QCoro::waitFor(uploader->_pickFiles());
        QCOMPARE(owner.photoChanges, 1);
        QCOMPARE(owner.photos.size(), 6);
        QCOMPARE(owner.photos.last().name, QStringLiteral("extra.png"));
    }

    void twentyAtOnceButNotTwentyOne() {
        owner.attach(uploader);
        QStringList twenty, twentyOne;
        for (int i = 0; i < 21; ++i) {
            const QString path = photoFile("m" + QString::number(i) + ".png");
            if (i < 20)
                twenty << path;
            twentyOne << path;
        }
        // Three answers in order: 21 files that are refused, an empty answer standing for a
        // cancel, then 20 files that are accepted.
        picker->openAnswers = {twentyOne, {}, twenty};
        QCoro::waitFor(uploader->_pickFiles());
        QCOMPARE(owner.photoChanges, 0);
        QCoro::waitFor(uploader->_pickFiles()); // cancelled
        QCOMPARE(owner.photoChanges, 0);
        QCoro::waitFor(uploader->_pickFiles());
        QCOMPARE(owner.photos.size(), 20);
        // The list grows to 250 at most and scrolls.
        QTRY_COMPARE(uploader->findChild<QWidget *>("photoList")->height(), 250);
    }

    void removingPickedPhotosAndTheVideo() {
        const PickedFile a = PickedFile::fromPath(photoFile("a.png"));
        const PickedFile b = PickedFile::fromPath(photoFile("b.png"));
        // The same file appears twice, which the removal below relies on.
        owner.photos = {a, b, a};
        owner.attach(uploader);
        auto rows = uploader->findChildren<MediaRow *>("newPhotoRow");
        QCOMPARE(rows.size(), 3);
        clickButton(rows.at(2)->endButton()); // the second "a": its first occurrence goes
        QCOMPARE(owner.photos.size(), 2);
        QCOMPARE(owner.photos.at(0).name, QStringLiteral("b.png"));
        QCOMPARE(owner.photos.at(1).name, QStringLiteral("a.png"));

        QFile clip(dir.filePath("clip.mp4"));
        // Writes some content, since an empty file would be refused.
        QVERIFY(clip.open(QIODevice::WriteOnly) && clip.write("a clip") > 0);
        clip.close();
        picker->openAnswers = {{clip.fileName()}};
        clickButton(uploader->findChild<MediaDropZone *>("videoZone"));
        QTRY_COMPARE(owner.videoChanges, 1);
        // Video picking asks for a single file with the video filter.
        QCOMPARE(picker->calls.last().multiple, false);
        QCOMPARE(picker->calls.last().nameFilter, FilePicker::videoFilter());
        auto *row = uploader->findChild<MediaRow *>("videoRow");
        QVERIFY(row);
        QCOMPARE(row->titleLabel()->fullText(), QStringLiteral("clip.mp4"));
        // A picked video row has no subtitle label at all.
        QVERIFY(!row->subtitleLabel());
        clickButton(row->endButton());
        QCOMPARE(owner.videoChanges, 2);
        QVERIFY(!owner.video);
        // Once the video is removed, the drop zone comes back in its place.
        QTRY_VERIFY(uploader->findChild<MediaDropZone *>("videoZone"));
    }

    void videoRowTaps() {
        owner.existingVideo = QStringLiteral("/media/products/videos/tv.mp4");
        owner.attach(uploader);
        auto *row = uploader->findChild<MediaRow *>("videoRow");
        QCOMPARE(row->titleLabel()->fullText(), t().mediaUploader.serverVideoHint);
        QCOMPARE(row->subtitleLabel()->text(), t().mediaUploader.changeDeleteHint);
        clickButton(row);
        // The relative path is joined to the server's base URL before it is handed to the opener.
        QCOMPARE(opener->opened,
                 QList<QUrl>({QUrl(server->baseUrl().toString() + "/media/products/videos/tv.mp4")}));

        // A newly picked video cannot be played before it is saved.
        owner.video = PickedFile::fromPath(dir.filePath("new.mp4"));
        owner.show();
        row = uploader->findChild<MediaRow *>("videoRow");
        QCOMPARE(row->titleLabel()->fullText(), QStringLiteral("new.mp4"));
        clickButton(row);
        QCOMPARE(noticeKind(window.get()), QStringLiteral("info"));
        QCOMPARE(noticeText(window.get()), t().mediaUploader.serverVideoUnsaved);
        // The unsaved video opened nothing, so the opener still holds only the earlier address.
        QCOMPARE(opener->opened.size(), 1);

        // Only http and https on the service's own host are opened.
        owner.video.reset();
        for (const QString &address :
             {QStringLiteral("httpx://evil.test/v.mp4"), QStringLiteral("@evil.net/v")}) {
            // Hides any earlier notice, so the checks below read the one raised by this click.
            if (QWidget *notice = MessageHelper::currentNotice(window.get()))
                notice->hide();
            owner.existingVideo = address;
            owner.show();
            clickButton(uploader->findChild<MediaRow *>("videoRow"));
            QCOMPARE(noticeKind(window.get()), QStringLiteral("error"));
            QCOMPARE(noticeText(window.get()), t().mediaUploader.videoOpenError);
        }
        // Neither refused address was opened.
        QCOMPARE(opener->opened.size(), 1);
    }

    void addressRule_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("expected"); // empty: refused
        const QString base = QStringLiteral("http://127.0.0.1:8765");
        QTest::newRow("slash") << "/media/x.png" << base + "/media/x.png";
        QTest::newRow("letter glues onto the port") << "x.jpg"
                                                    << "";
        QTest::newRow("at sign would reach another host") << "@evil.net/x"
                                                          << "";
        QTest::newRow("http kept, plain") << "http://cdn.test/a.png"
                                          << "http://cdn.test/a.png";
        QTest::newRow("https kept") << "https://cdn.test/a.png"
                                    << "https://cdn.test/a.png";
        QTest::newRow("httpx refused") << "httpx://cdn.test/a.png"
                                       << "";
        QTest::newRow("http without host") << "http:/a.png"
                                           << "";
    }
    void addressRule() {
        QFETCH(QString, address);
        QFETCH(QString, expected);
        // An empty expected value means the rule must answer nullopt.
        const std::optional<QUrl> url = MediaUploader::serverAddress(address, "http://127.0.0.1:8765");
        QCOMPARE(url ? url->toString() : QString(), expected);
        // On a base without a port, a letter glues onto the host name: refused as well.
        QVERIFY(!MediaUploader::serverAddress("x.jpg", "https://shop.test"));
        QCOMPARE(MediaUploader::serverAddress("/m/a.png", "https://shop.test")->toString(),
                 QStringLiteral("https://shop.test/m/a.png"));
    }

    void serverPhotoRows() {
        QImage image(80, 60, QImage::Format_RGB32);
        image.fill(Qt::darkYellow);
        // Only ok.png is served; every other media path is unknown to the server.
        server->state().media.insert("/media/ok.png", StandinMedia{"image/png", pngBytes(image)});
        // The three server entries are one served path, one path the server lacks, and one bare
        // name the address rule refuses; the latter two must show error thumbnails.
        owner.existing = {{{"id", 9}, {"url", "/media/ok.png"}},
                          {{"id", 4}, {"url", "/media/missing.png"}},
                          {{"id", 5}, {"url", "x.png"}}};
        owner.photos = {
            PickedFile::fromPath(photoFile("a-rather-long-file-name-for-one-row-of-the-list.png"))};
        // Attached without removal, so the delete icon checked below has no handler.
        owner.attach(uploader, false);
        auto rows = uploader->findChildren<MediaRow *>("existingPhotoRow");
        QCOMPARE(rows.size(), 3);
        // The title is the uploadedImage text followed by " (ID: 9)".
        QCOMPARE(rows.first()->titleLabel()->fullText(), t().mediaUploader.uploadedImage + " (ID: 9)");
        auto thumb = [&](int i) { return rows.at(i)->findChild<MediaThumbnail *>(); };
        QTRY_COMPARE(thumb(0)->view()->state(), NetworkImageView::State::loaded);
        // The missing file shows its error only after the request fails, hence the poll.
        QTRY_VERIFY(thumb(1)->hasError());
        QVERIFY(thumb(2)->hasError());
        QVERIFY(!thumb(0)->hasError());
        // Without a removal action the delete icon does nothing.
        clickButton(rows.first()->endButton());
        QCOMPARE(uploader->findChildren<MediaRow *>("existingPhotoRow").size(), 3);
        QVERIFY(grabTo(window.get(), "media_uploader"));

        // A tap opens the preview with the photo's id as title; a tap outside closes it.
        clickButton(rows.first());
        QDialog *preview = nullptr;
        QTRY_VERIFY((preview = window->findChild<QDialog *>("imagePreview")) && preview->isVisible());
        QCOMPARE(preview->findChild<ElidedLabel *>("imagePreviewTitle")->fullText(),
                 t().mediaUploader.imageWithId("9"));
        auto *close = preview->findChild<QToolButton *>("imagePreviewClose");
        QVERIFY(close->isVisible());
        // The close button must lie wholly inside the preview card.
        QVERIFY(
            preview->findChild<QWidget *>("imagePreviewCard")
                ->rect()
                .contains(QRect(close->mapTo(preview->findChild<QWidget *>("imagePreviewCard"), QPoint(0, 0)),
                                close->size())));
        auto *view = preview->findChild<PanZoomView *>("previewView");
        QVERIFY(view);
        // The preview may take at most 80% of the window height, 576 px for the 720 px window.
        QVERIFY(view->height() <= qRound(window->height() * 0.8));
        QVERIFY(grabTo(window.get(), "media_uploader_preview"));
        // zoomBy(2) must give exactly 2.0, so the view starts at zoom 1.
        view->zoomBy(2);
        QCOMPARE(view->zoom(), 2.0);
        QVERIFY(grabTo(window.get(), "media_uploader_preview_zoomed"));
        clickButton(preview->findChild<QToolButton *>("imagePreviewClose"));
        QTRY_VERIFY(!window->findChild<QDialog *>("imagePreview"));
    }

    // A pipe nobody writes to where a photo or the video is picked: refused with a notice at once, while
    // the plain file picked with it is taken. One in the list already (put in a picked file's place after
    // the pick) shows the error look and a broken preview; the window answers throughout.
    void aPipeIsRefusedAndNeverFreezesTheWindow() {
        // Provides a pipe and a link to it. readerWaited reports, as the message below states,
        // whether the window waited on the pipe until the guard released it.
        FifoGuard pipe;
        QVERIFY(pipe.isValid());
        owner.attach(uploader);
        const QString photo = photoFile("ok.png");
        // The photo pick returns a real photo plus the pipe; the video pick returns a link to the
        // pipe, so a link is refused too.
        picker->openAnswers = {{photo, pipe.path()}, {pipe.linkPath()}};
        clickButton(uploader->findChild<MediaDropZone *>("photoZone"));
        QTRY_COMPARE_WITH_TIMEOUT(noticeText(window.get()), t().core.notPlainFile, 3000);
        QCOMPARE(noticeKind(window.get()), QStringLiteral("warning"));
        QCOMPARE(owner.photos.size(), 1);
        QCOMPARE(owner.photos.first().path, photo);

        // Hidden so the check below waits for the notice raised by the video pick.
        MessageHelper::currentNotice(window.get())->hide();
        clickButton(uploader->findChild<QWidget *>("videoZone"));
        QTRY_VERIFY_WITH_TIMEOUT(MessageHelper::currentNotice(window.get()) &&
                                     MessageHelper::currentNotice(window.get())->isVisible(),
                                 3000);
        QCOMPARE(noticeText(window.get()), t().core.notPlainFile);
        QCOMPARE(owner.videoChanges, 0);

        // Put into the list directly with a .png name, so the picker's refusal is not involved.
        owner.photos.append(PickedFile{pipe.path(), QStringLiteral("pipe.png")});
        owner.show();
        const auto rows = uploader->findChildren<MediaRow *>("newPhotoRow");
        QCOMPARE(rows.size(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(rows.first()->findChild<MediaThumbnail *>()->view()->state(),
                                  NetworkImageView::State::loaded, 3000);
        // The pipe's thumbnail must end in the error look within 3 s rather than wait for data.
        QTRY_VERIFY_WITH_TIMEOUT(rows.last()->findChild<MediaThumbnail *>()->hasError(), 3000);
        QVERIFY(grabTo(window.get(), "media_uploader_picked_pipe"));
        clickButton(rows.last());
        QDialog *preview = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (preview = window->findChild<QDialog *>("imagePreview")) && preview->isVisible(), 3000);
        clickButton(preview->findChild<QToolButton *>("imagePreviewClose"));
        QTRY_VERIFY(!window->findChild<QDialog *>("imagePreview"));
        QVERIFY2(!pipe.readerWaited(), "the window waited on the pipe until the guard let it go");
    }

    // An empty file where photos or the video are picked: refused with a notice at once, while the
    // photo picked with it is taken; nothing of it reaches the owner's lists.
    void anEmptyFileIsRefusedWithANotice() {
        owner.attach(uploader);
        const QString photo = photoFile("ok.png");
        const QString empty = dir.filePath("empty.jpg");
        QFile file(empty);
        // Opened for writing and closed at once, leaving a zero-byte file.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // The first answer is the empty file plus a real photo; the second, for the video, is the
        // empty file alone.
        picker->openAnswers = {{empty, photo}, {empty}};
        clickButton(uploader->findChild<MediaDropZone *>("photoZone"));
        QTRY_COMPARE_WITH_TIMEOUT(noticeText(window.get()), t().core.emptyFile, 3000);
        QCOMPARE(noticeKind(window.get()), QStringLiteral("warning"));
        QCOMPARE(owner.photos.size(), 1);
        QCOMPARE(owner.photos.first().path, photo);

        MessageHelper::currentNotice(window.get())->hide();
        clickButton(uploader->findChild<QWidget *>("videoZone"));
        QTRY_VERIFY_WITH_TIMEOUT(MessageHelper::currentNotice(window.get()) &&
                                     MessageHelper::currentNotice(window.get())->isVisible(),
                                 3000);
        QCOMPARE(noticeText(window.get()), t().core.emptyFile);
        QCOMPARE(owner.videoChanges, 0);
        QVERIFY(grabTo(window.get(), "media_uploader_empty_file_refused"));
    }

    void zonesFollowThePointer() {
        owner.attach(uploader);
        auto *zone = uploader->findChild<MediaDropZone *>("photoZone");
        // The resting outline colour, before any hover.
        QCOMPARE(zone->outlineColor(), QColor(0x00, 0xAD, 0xB5));
        // Sent straight to the zone, so the colour changes without real pointer movement.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(zone, &enter);
        QCOMPARE(zone->outlineColor(), MediaDropZone::kHoverColor);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(zone, &leave);
        QVERIFY(!zone->isHovered());
        // The photo zone is 150 px tall and the video zone 80 px.
        QCOMPARE(zone->height(), 150);
        QCOMPARE(uploader->findChild<MediaDropZone *>("videoZone")->height(), 80);
        QVERIFY(!zone->accessibleName().isEmpty());
    }
};

QTEST_MAIN(TestMediaUploader)
#include "tst_media_uploader.moc"
