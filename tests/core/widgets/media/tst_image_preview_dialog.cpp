#include "core/services/image_loader.h"
#include "core/widgets/media/image_preview_dialog.h"
#include "core/widgets/media/picture_upgrade.h"
#include "standin/standin_reply.h"
#include "standin/standin_server.h"

#include <QTest>
#include <qcoro/qcorotask.h>

class TestImagePreviewDialog : public QObject {
    Q_OBJECT
    std::unique_ptr<StandinServer> server;
    std::unique_ptr<QWidget> window;

private slots:
    void init() {
        server = std::make_unique<StandinServer>();
        QVERIFY(server->listen());
        QImage photo(3000, 2000, QImage::Format_RGB32);
        photo.fill(QColor(0x8e, 0x24, 0xaa));
        server->state().media.insert(QStringLiteral("/media/products/large.jpg"),
                                     StandinMedia{"image/jpeg", imageBytes(photo, "JPG")});
        window = std::make_unique<QWidget>();
        window->resize(1400, 900);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void cleanup() {
        window.reset();
        server.reset();
    }

    // The uploader's preview of a 3000 x 2000 photo, decoded to fit the window: zoomed in with the keys
    // to about 2.4 times, it is asked for once more at the zoomed size, which it then shows at least.
    void aZoomedPreviewIsAskedForAtItsZoom() {
        const QUrl url = server->baseUrl().resolved(QUrl(QStringLiteral("/media/products/large.jpg")));
        const PictureBox first = ImagePreviewDialog::firstBox(window.get());
        QCOMPARE(first.fit, PictureBox::Fit::inside);
        const QImage image = QCoro::waitFor(ImageLoader::instance().load(url, first));
        QVERIFY(image.width() <= first.size.width() && image.height() <= first.size.height());
        ImagePreviewDialog::open(window.get(), image, QStringLiteral("large.jpg"), url, first);
        PanZoomView *view = nullptr;
        QTRY_VERIFY((view = window->findChild<PanZoomView *>(QStringLiteral("previewView"))) &&
                    view->isVisible());
        QTest::qWait(PictureUpgrade::kRestMs * 2);
        QCOMPARE(view->upgrade()->need().asks(), 1); // the first copy's
        const int fittedWidth = view->picture().width();

        for (int step = 0; step < 4; ++step)
            QTest::keyClick(view, Qt::Key_Plus);
        QVERIFY(view->zoom() > 2.4);
        QTRY_VERIFY(view->picture().width() >= view->neededBox().size.width() - 1);
        QVERIFY(view->picture().width() > fittedWidth * 1.5);
        QTRY_VERIFY(!view->upgrade()->isAsking());
        QCOMPARE(view->upgrade()->need().asks(), 2);
        QTest::keyClick(view, Qt::Key_Minus); // out again: what is held does
        QTest::qWait(PictureUpgrade::kRestMs * 2);
        QCOMPARE(view->upgrade()->need().asks(), 2);
    }

    // The company photo dialog's view loads its photo itself, fitted into the window, and asks for the
    // zoomed size the same way.
    void aZoomedRemotePhotoIsAskedForAtItsZoom() {
        const QUrl url = server->baseUrl().resolved(QUrl(QStringLiteral("/media/products/large.jpg")));
        auto *photo = new RemotePhotoView(url, 5.0, QStringLiteral("-"), window.get());
        photo->setGeometry(20, 20, 1360, 860);
        photo->show();
        QTRY_COMPARE(photo->state(), RemotePhotoView::State::loaded);
        PanZoomView *view = photo->view();
        const QImage first = view->picture();
        QVERIFY(first.width() <= 1400 && first.height() <= 900);
        view->zoomBy(2.0);
        QTRY_VERIFY(view->picture().width() >= view->neededBox().size.width() - 1);
        QVERIFY(view->picture().width() > first.width() * 1.5);
        QTRY_VERIFY(!view->upgrade()->isAsking());
        QCOMPARE(view->upgrade()->need().asks(), 2);
    }
};

QTEST_MAIN(TestImagePreviewDialog)
#include "tst_image_preview_dialog.moc"
