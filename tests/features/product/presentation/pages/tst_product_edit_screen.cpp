/*
 * Opens the product edit page through the navigator with a product taken from the seller's own
 * list. It checks that the form is filled from that product and what a save sends: the category,
 * the removed photo ids in the order they were removed, the new files, and whether the video goes.
 * A QSignalSpy on closed, made once the page exists, records whether the page left with a saved
 * result (true) or without one (false). The fake file picker supplies new photos, and the
 * fixture's server records each request for inspection.
 */
#include "fixtures/app_fixture.h"
#include "core/services/image_loader.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_input.h"
#include "core/widgets/media_uploader.h"
#include "core/widgets/media/media_uploader_parts.h"
#include "core/widgets/media/network_image_view.h"
#include "fakes/fake_file_picker.h"
#include "features/product/data/product_service.h"
#include "features/product/presentation/pages/product_edit_screen.h"
#include "features/product/presentation/widgets/category_dropdown.h"
#include "i18n/translations.h"
#include "standin/standin_products.h"

#include <QComboBox>
#include <QCoroTask>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

class TestProductEditScreen : public QObject {
    Q_OBJECT
    AppFixture app;
    FakeFilePicker *picker = nullptr;
    QTemporaryDir dir;
    ProductEditScreen *page = nullptr;
    // Made in open, once the page exists, and reset in cleanup before the app stops, so it never
    // outlives the page it watches.
    std::unique_ptr<QSignalSpy> closed;

    // The seller's product of the demo at `index`, as the warehouse would hand it over.
    Product demoProduct(int index) {
        // Blocks on the service's asynchronous fetch with QCoro::waitFor. Each call fetches again,
        // so the two calls in routeNeedsAProduct are compared by id only.
        ProductService service;
        const QList<Product> products = QCoro::waitFor(service.getProducts());
        return products.at(index);
    }
    void open(const Product &product) {
        // The same route gives the edit page when its "product" parameter holds a Product.
        app.nav->push("/product/add", {{"product", QVariant::fromValue(product)}});
        QTRY_VERIFY(page = app.page<ProductEditScreen>());
        // The spy is made only after the wait, because it needs the page object.
        closed = std::make_unique<QSignalSpy>(page, &ProductEditScreen::closed);
        // Waits for the spinner to go and for all five categories, since the drop-down's current
        // entry depends on that list.
        QTRY_VERIFY(!page->isShowingSpinner());
        QTRY_COMPARE(page->categoryField()->comboBox()->count(), 5);
    }
    QString photo(const QString &name) {
        QImage image(90, 60, QImage::Format_RGB32);
        image.fill(QColor(200, 120, 40));
        const QString path = dir.filePath(name);
        image.save(path, "PNG");
        return path;
    }

private slots:
    void init() {
        picker = FakeFilePicker::install();
        app.startSignedIn(AppFixture::Role::seller);
    }
    void cleanup() {
        closed.reset();
        app.stop();
        page = nullptr;
    }

    void routeNeedsAProduct() {
        // A route parameter of the wrong type opens no edit page.
        app.nav->push("/product/add", {{"product", QVariant::fromValue(ProductCategory(1, "x"))}});
        QVERIFY(!app.page<ProductEditScreen>());
        open(demoProduct(6));
        QCOMPARE(page->product().id, demoProduct(6).id);
    }

    void filledFromTheProduct() {
        const Product product = demoProduct(6);
        open(product);
        QCOMPARE(page->nameInput()->text(), product.name);
        QCOMPARE(page->priceInput()->text(), product.price);
        QCOMPARE(page->quantityInput()->text(), QString::number(product.quantity));
        QCOMPARE(page->descriptionInput()->text(), product.description);
        QCOMPARE(page->phoneInput()->text(), product.sellerPhone);
        QCOMPARE(page->categoryField()->comboBox()->currentData().toLongLong(), product.categoryId);
        QCOMPARE(page->uploader()->findChildren<MediaRow *>("existingPhotoRow").size(),
                 product.images.size());
        QVERIFY(page->uploader()->findChild<MediaRow *>("videoRow"));
        // Server photos load through the image loader.
        for (MediaThumbnail *thumb : page->uploader()->findChildren<MediaThumbnail *>())
            QTRY_COMPARE(thumb->view()->state(), NetworkImageView::State::loaded);
        QVERIFY(grabTo(app.window.get(), "product_edit"));
    }

    void categoryZeroIsSentAsZero() {
        Product product = demoProduct(0);
        // An id of 0 matches no drop-down entry, so the combo shows no choice and its placeholder,
        // yet the save still sends "0".
        product.categoryId = 0;
        product.categoryName = "Mevalar";
        open(product);
        QCOMPARE(page->categoryField()->comboBox()->currentIndex(), -1);
        QCOMPARE(page->categoryField()->comboBox()->placeholderText(), t().product.chooseCategory);
        clickButton(page->saveButton()->button());
        QTRY_COMPARE(
            app.server->requestsTo("/api/products/" + QString::number(product.id) + "/update/").size(), 1);
        const StandinRequest request = app.server->lastRequest();
        QCOMPARE(request.field("category"), std::optional<QString>("0"));
        // The stand-in refuses category 0: the page stays with its values and no result.
        QTRY_COMPARE(app.noticeKind(), QStringLiteral("error"));
        QVERIFY(app.noticeText().startsWith("category: "));
        QTRY_VERIFY(!page->isShowingSpinner());
        QCOMPARE(app.page<ProductEditScreen>(), page);
        QCOMPARE(closed->size(), 0);

        // Going back closes with false exactly once; the short wait checks that no second emission
        // follows.
        clickButton(page->backButton());
        QCOMPARE(closed->size(), 1);
        QCOMPARE(closed->first().first().toBool(), false);
        QTRY_VERIFY(!app.page<ProductEditScreen>());
        QTest::qWait(10);
        QCOMPARE(closed->size(), 1);
    }

    void removedPhotosInOrderAndOneNewFile() {
        Product product = demoProduct(6);
        // Three photos with ids 4, 9 and 12, all on the first image's URL, so rows can be told
        // apart by their photoId property.
        product.images = {ProductImage(4, product.images.first().url),
                          ProductImage(9, product.images.first().url),
                          ProductImage(12, product.images.first().url)};
        open(product);
        auto rowOf = [&](qint64 id) -> MediaRow * {
            for (MediaRow *row : page->uploader()->findChildren<MediaRow *>("existingPhotoRow"))
                if (row->property("photoId").toLongLong() == id)
                    return row;
            return nullptr;
        };
        clickButton(rowOf(9)->endButton());
        QTRY_VERIFY(!rowOf(9));
        clickButton(rowOf(4)->endButton());
        QTRY_VERIFY(!rowOf(4));
        // The ids are kept in the order of removal, 9 then 4, not sorted.
        QCOMPARE(page->removedImageIds(), QList<qint64>({9, 4}));
        picker->openAnswers = {{photo("yangi.png")}};
        clickButton(page->uploader()->findChild<MediaDropZone *>("photoZone"));
        QTRY_COMPARE(page->uploader()->newPhotos().size(), 1);
        // The server video goes with its row's close icon.
        clickButton(page->uploader()->findChild<MediaRow *>("videoRow")->endButton());
        // Closing the server video's row clears serverVideoUrl, so the request carries no
        // video_file part.
        QVERIFY(!page->serverVideoUrl());

        clickButton(page->saveButton()->button());
        // A successful save closes the page with true.
        QTRY_COMPARE(closed->size(), 1);
        QCOMPARE(closed->first().first().toBool(), true);
        const StandinRequest request =
            app.server->requestsTo("/api/products/" + QString::number(product.id) + "/update/").first();
        // Each removed id is its own "delete_image_ids" part, in removal order.
        const QList<StandinPart> removed = request.partsNamed("delete_image_ids");
        QCOMPARE(removed.size(), 2);
        QCOMPARE(removed.at(0).text(), QStringLiteral("9"));
        QCOMPARE(removed.at(1).text(), QStringLiteral("4"));
        QCOMPARE(request.partsNamed("images").size(), 1);
        QCOMPARE(request.partsNamed("images").first().filename, QStringLiteral("yangi.png"));
        QVERIFY(request.partsNamed("video_file").isEmpty());
        QTRY_VERIFY(!app.page<ProductEditScreen>());
        QTRY_VERIFY(app.window->findChild<QWidget *>("successCard"));
        QVERIFY(grabTo(app.window.get(), "product_edit_saved"));
    }
};

QTEST_MAIN(TestProductEditScreen)
#include "tst_product_edit_screen.moc"
