// The moderator's photos are decoded at the size they are drawn, in device pixels, on a large screen and
// on a dense one (this program runs a second time with QT_SCALE_FACTOR=2, tests/CMakeLists.txt): a
// 3000 x 2000 photo on the pending products page and on the profile review page, in a 2560 x 1440
// window, and a card that grows asks for its larger box once.

#include "fixtures/app_fixture.h"
#include "core/widgets/media/network_image_view.h"
#include "features/moderator/presentation/pages/moderator_profile_detail_screen.h"
#include "features/moderator/presentation/pages/pending_products_screen.h"
#include "features/moderator/presentation/provider/moderator_navigation.h"
#include "features/moderator/presentation/provider/moderator_provider.h"
#include "features/moderator/presentation/widgets/pending_page_frame.h"
#include "standin/standin_reply.h"

#include <QPainter>

namespace {
// A large photo, as a customer's camera makes it, with some detail to show.
QByteArray largePhoto() {
    static const QByteArray bytes = [] {
        QImage image(3000, 2000, QImage::Format_RGB32);
        image.fill(QColor(0x2e, 0x7d, 0x32));
        QPainter p(&image);
        for (int x = 0; x < 3000; x += 100)
            p.fillRect(x, 0, 50, 2000, QColor(0xf9, 0xa8, 0x25));
        p.end();
        return imageBytes(image, "JPG");
    }();
    return bytes;
}

// How much larger the view draws its picture than it was decoded (device pixels): at most 1 when sharp.
double drawnOverDecoded(const NetworkImageView *view) {
    const QImage image = view->image();
    if (image.isNull())
        return 0;
    const double ratio = view->devicePixelRatioF();
    return std::max(view->width() * ratio / image.width(), view->height() * ratio / image.height());
}

// Whether the view shows its picture and asks for nothing more.
bool settled(const NetworkImageView *view) {
    return view->state() == NetworkImageView::State::loaded && !view->isRequested();
}
} // namespace

class TestModeratorPhotoSharpness : public QObject {
    Q_OBJECT
    AppFixture f;

    // The photos of the page in sight: the pending products' cards, or the profile review's grid.
    QList<NetworkImageView *> photos(const QString &page) const {
        QList<NetworkImageView *> shown;
        const QString name = page == QLatin1String("pending products") ? QStringLiteral("productCardPhoto")
                                                                      : QStringLiteral("profileReviewPhoto");
        for (NetworkImageView *view : f.window->findChildren<NetworkImageView *>(name)) {
            if (view->isVisible() && !view->visibleRegion().isEmpty())
                shown << view;
        }
        return shown;
    }
    void open(const QString &page) {
        f.prepareRecords = [](StandinState &state) {
            for (auto it = state.media.begin(); it != state.media.end(); ++it) {
                if (it.key().startsWith(QStringLiteral("/media/products/")) ||
                    it.key().startsWith(QStringLiteral("/media/profiles/")))
                    it.value() = StandinMedia{"image/jpeg", largePhoto()};
            }
        };
        if (page == QLatin1String("pending products")) {
            ModeratorNavigation::currentPage().setValue(ModeratorMenuPage::pendingProducts);
            f.startSignedIn(AppFixture::Role::moderator);
            auto *screen = f.window->findChild<PendingProductsScreen *>();
            QVERIFY(screen);
            QTRY_COMPARE(screen->frame()->shows(), PendingPageFrame::Shows::list);
        } else {
            f.startSignedIn(AppFixture::Role::moderator);
            ModeratorProvider &provider = Providers::of<ModeratorProvider>();
            QCoro::waitFor(provider.fetchPendingProfiles());
            auto *review = new ModeratorProfileDetailScreen(provider.pendingProfiles().first().profileId);
            f.nav->pushPage(review);
            QTRY_VERIFY(!review->isLoading());
        }
        f.settle();
    }
    void resizeAndSettle(const QSize &size, const QString &page) {
        f.window->resize(size);
        f.settle();
        QTRY_VERIFY(!photos(page).isEmpty());
        for (NetworkImageView *view : photos(page))
            QTRY_VERIFY_WITH_TIMEOUT(settled(view), 20000);
    }

private slots:
    void cleanup() {
        f.prepareRecords = nullptr;
        f.stop();
        ModeratorNavigation::currentPage().setValue(ModeratorMenuPage::dashboard);
    }

    void photosAreDecodedAtTheirDrawnSize_data() {
        QTest::addColumn<QString>("page");
        QTest::newRow("pending products") << QStringLiteral("pending products");
        QTest::newRow("profile review") << QStringLiteral("profile review");
    }
    // Opened in a smaller window, then grown to 2560 x 1440: each photo in sight asks once more, for
    // its larger box, and is then decoded at least at the size it is drawn; nothing asks after that.
    void photosAreDecodedAtTheirDrawnSize() {
        QFETCH(QString, page);
        open(page);
        resizeAndSettle(QSize(1280, 800), page);
        QHash<NetworkImageView *, int> asked;
        for (NetworkImageView *view : photos(page))
            asked.insert(view, view->need().asks());

        resizeAndSettle(QSize(2560, 1440), page);
        const QList<NetworkImageView *> shown = photos(page);
        for (NetworkImageView *view : shown) {
            if (asked.contains(view))
                QTRY_COMPARE(view->need().asks(), asked.value(view) + 1);
            QTRY_VERIFY_WITH_TIMEOUT(settled(view), 20000);
            QVERIFY2(drawnOverDecoded(view) <= 1.01,
                     qPrintable(page + QStringLiteral(": drawn ") + QString::number(drawnOverDecoded(view)) +
                                QStringLiteral("x its decoded size")));
        }
        qInfo().noquote() << page << "at ratio" << shown.first()->devicePixelRatioF() << ": drawn"
                          << drawnOverDecoded(shown.first()) << "x its decoded size";
        QTest::qWait(400); // no ask follows
        for (NetworkImageView *view : shown) {
            if (asked.contains(view))
                QCOMPARE(view->need().asks(), asked.value(view) + 1);
        }
        if (page == QLatin1String("pending products"))
            QVERIFY(grabTo(f.window.get(), QStringLiteral("pending_products_2560_ratio_") +
                                               QString::number(shown.first()->devicePixelRatioF())));

        // Smaller again: what is held is shown, nothing is asked.
        f.window->resize(1280, 800);
        f.settle();
        QTest::qWait(200);
        for (NetworkImageView *view : photos(page))
            QVERIFY(!view->isRequested());
    }
};

QTEST_MAIN(TestModeratorPhotoSharpness)
#include "tst_moderator_photo_sharpness.moc"
