/*
 * Checks the moderator's product review page: status colours, the photo pager, the facts read from
 * the product endpoint, and the approve and reject decisions. init starts the fixture signed in as
 * a moderator for each test. review pushes a ModeratorProductDetailScreen for a product, waits
 * until it stops loading and lets the window settle, so the checks see the page after its own
 * fetch. Products come either from the demo pending list through ModeratorProvider or from a JSON
 * literal, and scripted replies stand in for the server where a case needs a reply the demo data
 * lacks.
 */
#include "fixtures/app_fixture.h"
#include "core/utils/app_colors.h"
#include "core/widgets/media/network_image_view.h"
#include "features/moderator/presentation/pages/moderator_product_detail_screen.h"
#include "features/moderator/presentation/pages/pending_products_screen.h"
#include "features/moderator/presentation/provider/moderator_navigation.h"
#include "features/moderator/presentation/provider/moderator_provider.h"
#include "features/moderator/presentation/widgets/moderator_ui.h"
#include "features/moderator/presentation/widgets/pending_page_frame.h"
#include "features/moderator/presentation/widgets/pending_product_card.h"
#include "features/moderator/presentation/widgets/photo_pager.h"
#include "features/moderator/presentation/widgets/ratio_grid.h"
#include "i18n/translations.h"
#include "fixtures/moderation_paths.h"

#include <QAccessible>
#include <QPushButton>

namespace {
Product productFrom(const char *json) {
    return Product::fromJson(Json::parse(json));
}
} // namespace

class TestModeratorProductDetailScreen : public QObject {
    Q_OBJECT
    AppFixture f;

    ModeratorProductDetailScreen *review(const Product &product) {
        auto *page = new ModeratorProductDetailScreen(product);
        f.nav->pushPage(page);
        // QTRY_VERIFY returns from the function it sits in when it fails, so it is wrapped in a
        // lambda that returns void, since review itself must return the page.
        [&] { QTRY_VERIFY(!page->isLoading()); }();
        f.settle();
        return page;
    }
    // Waits for the provider's fetch, then returns its list of pending products.
    QList<Product> pending() {
        ModeratorProvider &provider = Providers::of<ModeratorProvider>();
        QCoro::waitFor(provider.fetchPendingProducts());
        return provider.pendingProducts();
    }
    // Gives the first pending product with exactly count photos; when none matches it gives a
    // product with id -1, which the callers' id > 0 check turns into a failure.
    Product pendingWithPhotos(int count) {
        for (const Product &p : pending()) {
            if (p.images.size() == count)
                return p;
        }
        return productFrom(R"({"id": -1, "name": "none"})");
    }
    // Collects the fact values in the order findChildren returns them, which the comparisons below
    // take as the order of the rows.
    static QStringList valuesOf(QWidget *page) {
        QStringList values;
        for (QLabel *label : page->findChildren<QLabel *>("productReviewValue"))
            values << label->text();
        return values;
    }

private slots:
    void init() { f.startSignedIn(AppFixture::Role::moderator); }
    void cleanup() { f.stop(); }

    // The rows mix upper-case, lower-case and capitalised status texts; a status not among them
    // gives white.
    void statusColours_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("APPROVED") << "APPROVED" << AppColors::successGreen;
        QTest::newRow("rejected") << "rejected" << AppColors::errorRed;
        QTest::newRow("Pending") << "Pending" << AppColors::warningOrange;
        QTest::newRow("other") << "archived" << QColor(Qt::white);
    }
    void statusColours() {
        QFETCH(QString, status);
        QFETCH(QColor, colour);
        QCOMPARE(ModeratorProductDetailScreen::_getStatusColor(status), colour);
    }

    void threePhotosPage() {
        const Product product = pendingWithPhotos(3);
        QVERIFY(product.id > 0);
        ModeratorProductDetailScreen *page = review(product);
        PhotoPager *pager = page->pager();
        QVERIFY(pager);
        QCOMPARE(pager->count(), 3);
        QVERIFY(pager->tag()->isVisible());
        // The tag shows the current photo, counted from 1, over the total.
        QCOMPARE(pager->tag()->text(), QStringLiteral("1/3"));
        QTRY_COMPARE(pager->page(0)->state(), NetworkImageView::State::loaded);
        QVERIFY(grabTo(f.window.get(), "product_review_uz"));
        // The right arrow moves one photo forward, from 1/3 to 2/3.
        QTest::keyClick(pager, Qt::Key_Right);
        QCOMPARE(pager->tag()->text(), QStringLiteral("2/3"));
        // A drag to the left turns on, a wheel step back.
        QTest::mousePress(pager, Qt::LeftButton, {}, QPoint(400, 200));
        QTest::mouseMove(pager, QPoint(100, 200));
        QTest::mouseRelease(pager, Qt::LeftButton, {}, QPoint(100, 200));
        // A 300-pixel drag to the left, from x 400 to 100, moves from the second photo to the
        // third, index 2.
        QCOMPARE(pager->currentIndex(), 2);
        // A wheel step with a positive delta of 120, one notch, turns back to the second photo, so
        // the tag reads 2/3 again.
        QWheelEvent up(QPointF(200, 200), pager->mapToGlobal(QPointF(200, 200)), {}, QPoint(0, 120),
                       Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(pager, &up);
        QCOMPARE(pager->tag()->text(), QStringLiteral("2/3"));
    }

    void onePhotoHasNoTag() {
        const Product product = pendingWithPhotos(1);
        QVERIFY(product.id > 0);
        ModeratorProductDetailScreen *page = review(product);
        QVERIFY(page->pager());
        // With a single photo the position tag is hidden.
        QVERIFY(!page->pager()->tag()->isVisible());
    }

    void factsOfASparseProduct() {
        const QString path = "/api/products/901/";
        // The product endpoint is scripted with fields the opened product lacks, and the page
        // shows the fetched name over the name it was opened with.
        f.server->script(
            "GET", path,
            ScriptedReply::json(Json::parse(
                R"({"id": 901, "name": "Yangi nom", "price": 5000, "quantity": 3, "status": "pending",
                "status_text": "Kutilmoqda", "category": {"id": 1, "name": "Meva"}, "seller_phone": "+998901234567"})")));
        ModeratorProductDetailScreen *page = review(productFrom(R"({"id": 901, "name": "Eski nom"})"));
        QCOMPARE(page->title(), QStringLiteral("Yangi nom"));
        const QStringList values = valuesOf(page);
        // The values run: category, quantity with its unit, status text, seller phone, and a dash
        // for a fact the reply does not hold.
        QCOMPARE(values,
                 QStringList({"Meva", "3 " + t().moderator.pieces, "Kutilmoqda", "+998901234567", "-"}));
        QCOMPARE(page->findChild<QLabel *>("productReviewDescription")->text(), t().moderator.noDescription);
        // A screen reader reads a fact with its caption.
        auto spoken = [](QWidget *w) {
            return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name);
        };
        // The fourth value, the seller phone, is read aloud as its caption, a colon and the value.
        QCOMPARE(spoken(page->findChildren<QLabel *>("productReviewValue")[3]),
                 t().moderator.sellerPhone + ": +998901234567");
        QCOMPARE(spoken(page->findChild<QLabel *>("productReviewDescription")),
                 t().moderator.description + ": " + t().moderator.noDescription);
        // The reply has no images, so the no-photo label is shown instead of photos.
        QVERIFY(page->findChild<QLabel *>("productReviewNoPhoto"));
        // The status value is coloured with the pending orange.
        QVERIFY(page->findChildren<QLabel *>("productReviewValue")[2]->styleSheet().contains(
            cssColor(AppColors::warningOrange)));
    }

    void failedReadKeepsTheOpenedProduct() {
        // A 404 on the product read leaves the page on the data it was opened with.
        f.server->script("GET", "/api/products/902/", ScriptedReply::detail("Topilmadi.", 404));
        ModeratorProductDetailScreen *page = review(productFrom(R"({"id": 902, "name": "Royxatdagi"})"));
        QCOMPARE(page->title(), QStringLiteral("Royxatdagi"));
    }

    void rejectFromTheReviewPage() {
        // The current page is set first, so the app started again here opens the console on the
        // pending products list.
        ModeratorNavigation::currentPage().setValue(ModeratorMenuPage::pendingProducts);
        f.startSignedIn(AppFixture::Role::moderator);
        auto *list = f.window->findChild<PendingProductsScreen *>();
        QTRY_COMPARE(list->frame()->shows(), PendingPageFrame::Shows::list);
        const Product product = Providers::of<ModeratorProvider>().pendingProducts().first();
        ModeratorProductDetailScreen *page = review(product);
        // The QPointer turns null when the page is deleted, which shows that the page closed
        // itself after the decision.
        QPointer<ModeratorProductDetailScreen> alive(page);
        clickButton(page->rejectButton());
        // Approve is disabled as soon as reject is pressed.
        QVERIFY(!page->approveButton()->isEnabled());
        clickButton(page->approveButton()); // a second tap while the first decision
                                            // runs sends nothing
        QTRY_COMPARE(f.noticeKind(), QStringLiteral("success"));
        QCOMPARE(f.noticeText(), t().moderator.productRejected);
        QTRY_VERIFY(!alive);
        // Exactly one decision request reaches the server, and it carries the action reject.
        QCOMPARE(f.server->requestsTo(kProductDecisionPath).size(), 1);
        QCOMPARE(f.server->requestsTo(kProductDecisionPath)[0].field("action"), std::optional<QString>("reject"));
        QTRY_COMPARE(list->frame()->shows(), PendingPageFrame::Shows::list);
        // Once the list reloads, the rejected product is no longer among its cards.
        for (auto *card : list->findChildren<PendingProductCard *>())
            QVERIFY(card->productId() != product.id);
        // Set back so later tests open on the dashboard.
        ModeratorNavigation::currentPage().setValue(ModeratorMenuPage::dashboard);
    }

    void refusalWithoutMessage() {
        // An empty 400 reply must still give a non-empty error notice, checked here under the
        // Russian locale; the locale is set back to uz at the end.
        LocaleSettings::instance().setLocale(AppLocale::ru);
        const Product product = pending().first();
        ModeratorProductDetailScreen *page = review(product);
        f.server->script("POST", kProductDecisionPath, ScriptedReply::raw("{}", "application/json", 400));
        clickButton(page->approveButton());
        QTRY_COMPARE(f.noticeKind(), QStringLiteral("error"));
        QVERIFY(!f.noticeText().isEmpty());
        // After a failure the page stays open and approve is enabled again, so the decision can be
        // retried.
        QCOMPARE(f.page<ModeratorProductDetailScreen>(), page);
        QVERIFY(page->approveButton()->isEnabled());
        LocaleSettings::instance().setLocale(AppLocale::uz);
    }
};

QTEST_MAIN(TestModeratorProductDetailScreen)
#include "tst_moderator_product_detail_screen.moc"
