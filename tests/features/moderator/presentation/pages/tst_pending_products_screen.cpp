#include "fixtures/app_fixture.h"
#include "core/widgets/custom_refresh_button.h"
#include "core/widgets/media/network_image_view.h"
#include "features/moderator/presentation/pages/moderator_product_detail_screen.h"
#include "features/moderator/presentation/pages/pending_products_screen.h"
#include "features/moderator/presentation/provider/moderator_navigation.h"
#include "features/moderator/presentation/provider/moderator_provider.h"
#include "features/moderator/presentation/widgets/pending_page_frame.h"
#include "features/moderator/presentation/widgets/pending_product_card.h"
#include "features/moderator/presentation/widgets/ratio_grid.h"
#include "i18n/translations.h"
#include "features/moderator/presentation/widgets/review_app_bar.h"
#include "fixtures/moderation_paths.h"
#include "standin/standin_bulk.h"
#include "standin/standin_media.h"

#include <QToolButton>

namespace {
// Builds count products with ids 100+i, the name "Mahsulot i", a price of 1000*i and a phone
// ending in i % 10. products(2) gives ids 101 and 102 at prices 1000 and 2000. None has a photo,
// so these cards show the no-photo label.
Json products(int count) {
    Json list = Json::array();
    for (int i = 1; i <= count; ++i) {
        Json p = Json::object();
        p["id"] = 100 + i;
        p["name"] = "Mahsulot " + std::to_string(i);
        p["price"] = 1000 * i;
        p["seller_phone"] = "+99890000000" + std::to_string(i % 10);
        list.push_back(p);
    }
    return list;
}
constexpr int kBusy = 3000; // products of a busy queue, after the demo queue's
} // namespace

class TestPendingProductsScreen : public QObject {
    Q_OBJECT
    AppFixture f;

    // Null until the page exists. cards() checks for that and returns an empty list.
    PendingProductsScreen *screen() const { return f.window->findChild<PendingProductsScreen *>(); }
    QList<PendingProductCard *> cards() const {
        auto *grid = screen() ? screen()->findChild<RatioGrid *>("pendingProductsGrid") : nullptr;
        QList<PendingProductCard *> list;
        // Takes every cell by index. The tests use this only on short queues, where every cell has
        // been made.
        for (int i = 0; grid && i < grid->count(); ++i)
            list << qobject_cast<PendingProductCard *>(grid->cell(i));
        return list;
    }
    // The menu page has to be chosen before startSignedIn, since the session opens on whatever
    // page is selected. settle() lets the grid lay out its cards.
    void open(AppLocale locale = AppLocale::uz) {
        ModeratorNavigation::currentPage().setValue(ModeratorMenuPage::pendingProducts);
        f.startSignedIn(AppFixture::Role::moderator, MenuPage::statistika, locale);
        QVERIFY(screen());
        QTRY_COMPARE(screen()->frame()->shows(), PendingPageFrame::Shows::list);
        f.settle();
    }

    RatioGrid *grid() const { return screen()->findChild<RatioGrid *>("pendingProductsGrid"); }
    // The photo addresses of the cards in sight now.
    QSet<QString> photosInSight() const {
        QSet<QString> paths;
        for (int index : grid()->shownIndexes()) {
            auto *card = grid()->cell(index);
            if (auto *photo = card ? card->findChild<NetworkImageView *>("productCardPhoto") : nullptr)
                paths.insert(photo->url().path());
        }
        return paths;
    }
    // The product photos the service was asked for.
    QSet<QString> photosAskedFor() const {
        // Keeps only the media hits under the bulk and product photo prefixes, so other media
        // requests don't count as photos asked for.
        QSet<QString> paths;
        const auto &hits = f.server->state().area<StandinMediaState>().hits;
        for (auto it = hits.begin(); it != hits.end(); ++it) {
            if (it.key().startsWith(QStringLiteral("/media/bulk/")) ||
                it.key().startsWith(QStringLiteral("/media/products/")))
                paths.insert(it.key());
        }
        return paths;
    }
    void openBusy(AppLocale locale = AppLocale::uz) {
        f.prepareRecords = [](StandinState &state) { seedBulkModeration(state, kBusy, 0); };
        open(locale);
        QCOMPARE(grid()->count(), 7 + kBusy);
    }

private slots:
    // prepareRecords is cleared so a seed doesn't carry into the next test's start, and the shared
    // navigation value goes back to the dashboard.
    void cleanup() {
        f.prepareRecords = nullptr;
        f.stop();
        ModeratorNavigation::currentPage().setValue(ModeratorMenuPage::dashboard);
    }

    // The demo queue has 7 products, and exactly one of them has no photo.
    void demoQueue() {
        open();
        const QList<PendingProductCard *> list = cards();
        QCOMPARE(list.size(), 7);
        int withoutPhoto = 0;
        for (PendingProductCard *card : list) {
            if (card->findChild<QLabel *>("productCardNoPhoto"))
                ++withoutPhoto;
            else
                QVERIFY(card->findChild<NetworkImageView *>("productCardPhoto"));
        }
        QCOMPARE(withoutPhoto, 1);
        QCOMPARE(list[0]->approveButton()->toolTip(), t().moderator.approve);
        // Every photo must finish loading before the screenshot.
        for (PendingProductCard *card : list) {
            if (auto *photo = card->findChild<NetworkImageView *>("productCardPhoto"))
                QTRY_COMPARE(photo->state(), NetworkImageView::State::loaded);
        }
        QVERIFY(grabTo(f.window.get(), "pending_products_uz"));
    }

    void sevenProductsFillThreeRows() {
        ModeratorNavigation::currentPage().setValue(ModeratorMenuPage::pendingProducts);
        f.startSignedIn(AppFixture::Role::moderator);
        // The first load serves the demo queue. Then the list endpoint is scripted with the paged
        // shape, a count plus results, and a refresh fetches it.
        QTRY_COMPARE(screen()->frame()->shows(), PendingPageFrame::Shows::list); // the demo queue first
        f.server->script("GET", kPendingProductsPath, ScriptedReply::json(Json{{"count", 7}, {"results", products(7)}}));
        clickButton(screen()->frame()->refreshButton()->button());
        // Waits for the first card's name so the check knows the scripted list has replaced the
        // demo cards.
        QTRY_VERIFY(cards().size() == 7 && cards()[0]->accessibleName() == QStringLiteral("Mahsulot 1"));
        f.settle();
        const QList<PendingProductCard *> list = cards();
        QList<int> rowTops;
        for (PendingProductCard *card : list) {
            // Counts distinct card tops. Seven cards in rows of three make rows of 3, 3 and 1.
            if (!rowTops.contains(card->y()))
                rowTops << card->y();
        }
        QCOMPARE(rowTops.size(), 3);
        QCOMPARE(list[2]->y(), list[0]->y());
        QVERIFY(list[3]->y() > list[2]->y());
        QCOMPARE(list[6]->x(), list[0]->x());
        // x + width is the first pixel past a card, so the difference is the gap itself: 15 pixels
        // across and 15 down.
        QCOMPARE(list[1]->x() - (list[0]->x() + list[0]->width()), 15);
        QCOMPARE(list[3]->y() - (list[0]->y() + list[0]->height()), 15);
        // Cards are three quarters as wide as they are high.
        QVERIFY(qAbs(double(list[0]->width()) / list[0]->height() - 0.75) < 0.01);
        QVERIFY(list[0]->findChild<QLabel *>("productCardNoPhoto"));
        QCOMPARE(list[0]->findChild<QLabel *>("productCardPrice")->text(), QStringLiteral("1000 UZS"));
    }

    // A bare JSON array with no paging wrapper is read as the list too.
    void plainListShape() {
        ModeratorNavigation::currentPage().setValue(ModeratorMenuPage::pendingProducts);
        f.startSignedIn(AppFixture::Role::moderator);
        QTRY_COMPARE(screen()->frame()->shows(), PendingPageFrame::Shows::list);
        f.server->script("GET", kPendingProductsPath, ScriptedReply::json(products(2)));
        clickButton(screen()->frame()->refreshButton()->button());
        QTRY_COMPARE(cards().size(), 2);
    }

    // Approving from a card removes it from the grid without fetching the list again. The decision
    // request carries the card's product id.
    void approvalRemovesTheCard() {
        open();
        const qint64 id = cards()[0]->productId();
        clickButton(cards()[0]->approveButton());
        QTRY_COMPARE(f.noticeKind(), QStringLiteral("success"));
        QCOMPARE(f.noticeText(), t().moderator.productApproved);
        QTRY_COMPARE(cards().size(), 6);
        for (PendingProductCard *card : cards())
            QVERIFY(card->productId() != id);
        QCOMPARE(f.server->requestsTo(kPendingProductsPath).size(), 1);
        QCOMPARE(f.server->requestsTo(kProductDecisionPath)[0].field("product_id"),
                 std::optional<QString>(QString::number(id)));
    }

    // A 400 on the rejection shows an error notice. The frame returns to the list with all 7
    // cards.
    void refusalKeepsTheCard() {
        open();
        f.server->script("POST", kProductDecisionPath, ScriptedReply::detail(QStringLiteral("Mahsulot topilmadi."), 400));
        clickButton(cards()[1]->rejectButton());
        QTRY_COMPARE(f.noticeKind(), QStringLiteral("error"));
        QCOMPARE(f.noticeText(), QStringLiteral("detail: Mahsulot topilmadi."));
        QTRY_COMPARE(screen()->frame()->shows(), PendingPageFrame::Shows::list);
        QCOMPARE(cards().size(), 7);
    }

    // The product's detail reply is held back by 400 ms. While the review page loads, the list
    // frame shows its spinner, and it shows the list again once the page has loaded.
    void listSpinsWhileAReviewPageReads() {
        open();
        const qint64 id = cards()[0]->productId();
        const QString path = QStringLiteral("/api/products/") + QString::number(id) + u'/';
        f.server->script("GET", path,
                         ScriptedReply::json(Json{{"id", id}, {"name", "Kechikkan"}}).delayed(400));
        QTest::mouseClick(cards()[0], Qt::LeftButton, {}, QPoint(20, 20));
        QTRY_VERIFY(f.page<ModeratorProductDetailScreen>());
        QCOMPARE(screen()->frame()->shows(), PendingPageFrame::Shows::spinner);
        QTRY_VERIFY(!f.page<ModeratorProductDetailScreen>()->isLoading());
        QCOMPARE(f.page<ModeratorProductDetailScreen>()->title(), QStringLiteral("Kechikkan"));
        QCOMPARE(screen()->frame()->shows(), PendingPageFrame::Shows::list);
    }

    // 3,000 products, each with a photo of its own: the first cards show, only the cards near the view
    // are made and only those in sight ask for their photos; the 2,000th card, scrolled to, opens its
    // review page and its approval takes it out of the grid, which stays where it was.
    void busyQueue() {
        openBusy(AppLocale::ru);
        QVERIFY(grid()->cell(0) && grid()->cell(0)->isVisible());
        // Cell 100 was never made, so the grid returns null for it.
        QVERIFY(!grid()->cell(100));
        QVERIFY(screen()->findChildren<PendingProductCard *>().size() < 40);
        QSet<QString> seen = photosInSight();
        QVERIFY(!seen.isEmpty());

        const int index = 1999;
        // showCell scrolls to the index and returns its card.
        auto *card = qobject_cast<PendingProductCard *>(grid()->showCell(index));
        QVERIFY(card);
        f.settle();
        seen += photosInSight();
        QVERIFY(grid()->shownIndexes().contains(index));
        auto *photo = card->findChild<NetworkImageView *>("productCardPhoto");
        QTRY_COMPARE(photo->state(), NetworkImageView::State::loaded);
        // The 7 demo products come first and bulk products are numbered from 1, so index 1999 is
        // bulk product 1993.
        QCOMPARE(photo->url().path(), bulkProductPhotoPath(index - 7 + 1));
        QVERIFY(grabTo(f.window.get(), "pending_products_busy_ru"));

        const qint64 id = card->productId();
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(20, 20));
        QTRY_VERIFY(f.page<ModeratorProductDetailScreen>());
        QCOMPARE(f.page<ModeratorProductDetailScreen>()->product().id, id);
        QTRY_VERIFY(!f.page<ModeratorProductDetailScreen>()->isLoading());
        // After leaving the review page, the same card is still at the same index.
        clickButton(f.page<ModeratorProductDetailScreen>()->findChild<ReviewAppBar *>()->backButton());
        QTRY_VERIFY(!f.page<ModeratorProductDetailScreen>());
        QTRY_COMPARE(screen()->frame()->shows(), PendingPageFrame::Shows::list);

        card = qobject_cast<PendingProductCard *>(grid()->cell(index));
        QVERIFY(card && card->productId() == id);
        clickButton(card->approveButton());
        QTRY_COMPARE(f.noticeKind(), QStringLiteral("success"));
        QTRY_COMPARE(screen()->frame()->shows(), PendingPageFrame::Shows::list);
        // One fewer cell, and the list was not fetched again.
        QCOMPARE(grid()->count(), 7 + kBusy - 1);
        f.settle();
        // The next product has moved into the freed index, and the view still shows that index.
        auto *next = qobject_cast<PendingProductCard *>(grid()->cell(index));
        QVERIFY(next && next->productId() != id);
        QVERIFY(grid()->shownIndexes().contains(index)); // the view stayed at the decided card
        QCOMPARE(f.server->requestsTo(kPendingProductsPath).size(), 1);
        seen += photosInSight();

        const QSet<QString> asked = photosAskedFor();
        QVERIFY(asked.contains(bulkProductPhotoPath(index - 7 + 1)));
        // Each photo path asked for was in sight at one of the checkpoints, gathered into seen.
        QVERIFY2(seen.contains(asked),
                 qPrintable(QStringList((asked - seen).values()).join(u' ') + QStringLiteral(" were not in sight")));
    }

    // Scrolling on while the photos in sight are still coming: the cards that were passed drop their
    // requests before they go out, so no more photos are asked for than run at a time.
    void passedCardsDropTheirRequests() {
        f.prepareRecords = [](StandinState &state) {
            seedBulkModeration(state, kBusy, 0);
            state.area<StandinMediaState>().stallAll = true; // no photo ever arrives
        };
        open();
        QSet<QString> seen = photosInSight();
        for (int index : {300, 900, 1500, 1999}) {
            QVERIFY(grid()->showCell(index));
            f.settle();
            seen += photosInSight();
        }
        const QList<int> shown = grid()->shownIndexes();
        QVERIFY(!shown.isEmpty());
        // Every card in sight ends with its photo in view, requested and still loading.
        for (int index : shown) {
            auto *photo = grid()->cell(index)->findChild<NetworkImageView *>("productCardPhoto");
            QVERIFY(photo->isInView() && photo->isRequested());
            QCOMPARE(photo->state(), NetworkImageView::State::loading);
        }
        // Leaves time for any stray request to reach the server before the hit map is read.
        QTest::qWait(100);
        const QSet<QString> asked = photosAskedFor();
        QVERIFY2(seen.contains(asked), "a photo out of sight was asked for");
        // The cards passed let their turns go (their stalled requests aborted): the cards now in sight get
        // theirs.
        QTRY_VERIFY(photosAskedFor().intersects(photosInSight()));
    }

    // A 403 on a refresh leaves the frame on its empty state, with the Chinese empty text.
    void emptyInChinese() {
        ModeratorNavigation::currentPage().setValue(ModeratorMenuPage::pendingProducts);
        f.startSignedIn(AppFixture::Role::moderator, MenuPage::statistika, AppLocale::zh);
        f.server->script("GET", kPendingProductsPath, ScriptedReply::detail(QStringLiteral("No"), 403));
        clickButton(screen()->frame()->refreshButton()->button());
        QTRY_COMPARE(screen()->frame()->shows(), PendingPageFrame::Shows::empty);
        QCOMPARE(screen()->findChild<QLabel *>("pendingPageEmpty")->text(), QStringLiteral("暂无待审核产品"));
    }
};

QTEST_MAIN(TestPendingProductsScreen)
#include "tst_pending_products_screen.moc"
