/*
 * Drives the seller's product add page through the full app fixture the way a user would:
 * keystrokes into the inputs, a down-arrow on the category drop-down, and a fake file picker that
 * answers the photo and video drop zones with files written into a temporary directory. Each test
 * starts signed in as a seller, with the add page shown and its five categories loaded. Helpers
 * fill the form and treat "the publish button has a press handler" as "enabled". Requests that
 * reach the fixture's server are read back to check what was sent, and screenshots are grabbed at
 * the states worth seeing.
 */
#include "fixtures/app_fixture.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_input.h"
#include "core/widgets/custom_refresh_button.h"
#include "core/widgets/media_uploader.h"
#include "core/widgets/media/media_uploader_parts.h"
#include "fakes/fake_file_picker.h"
#include "features/product/presentation/pages/product_add_screen.h"
#include "features/product/presentation/provider/product_provider.h"
#include "features/product/presentation/widgets/category_dropdown.h"
#include "i18n/translations.h"
#include "standin/standin_products.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

class TestProductAddScreen : public QObject {
    Q_OBJECT
    AppFixture app;
    // Installed afresh in each init; the drop zones take their files from the answers queued in
    // its openAnswers.
    FakeFilePicker *picker = nullptr;
    // Found by openedPage after the app starts; cleared in cleanup so no test reaches a page from
    // an earlier run.
    ProductAddScreen *page = nullptr;
    QTemporaryDir dir;

    // Writes a solid 120x80 PNG into the temporary directory and returns its path, so the picker
    // hands over a real, readable image; the file name given here is the filename the request
    // later carries.
    QString photo(const QString &name) {
        QImage image(120, 80, QImage::Format_RGB32);
        image.fill(QColor(0, 140, 150));
        const QString path = dir.filePath(name);
        image.save(path, "PNG");
        return path;
    }
    // Types into an AppInput as the user would.
    static void type(AppInput *input, const QString &text) {
        QWidget *field = input->field();
        typeInto(field, text);
    }
    // Select-all then Backspace empties the field through key events, so the page sees a user edit
    // rather than a programmatic reset.
    static void clear(AppInput *input) {
        QWidget *field = input->field();
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Backspace);
    }
    void chooseFirstCategory() {
        // The combo starts with no current item (index -1), so one Down key lands on index 0, the
        // first category, which the server later receives as id 1.
        QComboBox *combo = page->categoryField()->comboBox();
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Down); // a closed drop-down's arrow key chooses the next item
    }
    void pickPhotos(const QStringList &paths) {
        // The answer must be queued before the click, because the zone asks the picker when it is
        // pressed; the wait then holds until the uploader lists exactly as many new photos as were
        // handed over.
        picker->openAnswers.append(paths);
        clickButton(page->uploader()->findChild<MediaDropZone *>("photoZone"));
        QTRY_COMPARE(page->uploader()->newPhotos().size(), paths.size());
    }
    void fill(const QString &price, const QString &quantity, const QString &phone) {
        // The surrounding spaces are deliberate: the publish test checks that the name is sent as
        // typed, untrimmed.
        type(page->nameInput(), " Olma ");
        chooseFirstCategory();
        type(page->priceInput(), price);
        type(page->quantityInput(), quantity);
        type(page->descriptionInput(), "Shirin olma");
        type(page->phoneInput(), phone);
    }
    bool enabled() {
        // The short wait and the event pass let validation triggered by the last keystroke or pick
        // run before the button is read.
        QTest::qWait(1);
        QCoreApplication::processEvents();
        return page->publishButton()->hasOnPressed();
    }
    // The add page once the console has settled (the dashboard may build its content more than once).
    bool openedPage() {
        QTest::qWait(50);
        // Polls up to 100 times, 20 ms apart (about two seconds), for the one visible instance,
        // since copies built earlier may still exist but be hidden.
        for (int i = 0; i < 100; ++i) {
            for (ProductAddScreen *candidate : app.window->findChildren<ProductAddScreen *>()) {
                if (candidate->isVisible()) {
                    page = candidate;
                    return true;
                }
            }
            QTest::qWait(20);
        }
        return false;
    }
    QList<AppInput *> inputs() {
        // The five text inputs in a fixed order, used to check that all of them are empty and free
        // of errors at once.
        return {page->nameInput(), page->priceInput(), page->quantityInput(), page->descriptionInput(),
                page->phoneInput()};
    }

private slots:
    void init() {
        picker = FakeFilePicker::install();
        // The picker is installed before the app starts, and the app opens straight onto the add
        // page.
        app.startSignedIn(AppFixture::Role::seller, MenuPage::mahsulotQoshish);
        QVERIFY(openedPage());
        // Every test relies on the real form being shown, not the placeholder, with all five
        // categories in the drop-down.
        QTRY_VERIFY(!page->isShowingPlaceholder() && page->categoryField() &&
                    page->categoryField()->comboBox()->count() == 5);
    }
    void cleanup() {
        app.stop();
        page = nullptr;
    }

    // The page opens quiet: no errors on any field, the photo hint shown, no category chosen, and
    // the category refresh icon hidden.
    void opensQuietlyThenChecksEverything() {
        QVERIFY(!enabled());
        for (AppInput *input : inputs())
            QVERIFY2(!input->errorText(), qPrintable(input->objectName()));
        QVERIFY(page->photoHint()->isVisible());
        QCOMPARE(page->categoryField()->comboBox()->currentIndex(), -1);
        QCOMPARE(page->categoryField()->comboBox()->placeholderText(), t().product.chooseCategory);
        QVERIFY(!page->categoryField()->refreshButton()->isVisible());
        QVERIFY(grabTo(app.window.get(), "product_add_empty"));

        // A single keystroke in the name makes the page check every field. The still-empty ones
        // get their messages, while the name, now "S", gets none.
        type(page->nameInput(), "S");
        // Waited on with QTRY because the messages only appear once the keystroke's events have
        // been processed.
        QTRY_VERIFY(page->priceInput()->errorText());
        QCOMPARE(page->priceInput()->errorText(), std::optional<QString>(t().product.enterPrice));
        QCOMPARE(page->quantityInput()->errorText(), std::optional<QString>(t().product.enterQuantity));
        QCOMPARE(page->descriptionInput()->errorText(), std::optional<QString>(t().product.enterDescription));
        QCOMPARE(page->phoneInput()->errorText(), std::optional<QString>(t().product.enterValidPhone));
        QVERIFY(!page->nameInput()->errorText());
        QVERIFY(!enabled());
        QVERIFY(grabTo(app.window.get(), "product_add_messages"));
    }

    // The rows pin the rule: price and quantity must be above zero, a fractional quantity passes
    // on the page, and at least one photo is needed. For the phone, 12 digits pass even with "+",
    // spaces and dashes, while 11 digits ("99890123456") do not.
    void enablingRule_data() {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<bool>("withPhoto");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("complete") << "12000"
                                  << "10"
                                  << "998901234567" << true << true;
        QTest::newRow("price 0") << "0"
                                 << "10"
                                 << "998901234567" << true << false;
        QTest::newRow("quantity 0") << "12000"
                                    << "0"
                                    << "998901234567" << true << false;
        QTest::newRow("quantity 2.5") << "12000"
                                      << "2.5"
                                      << "998901234567" << true << true;
        QTest::newRow("phone with signs") << "12000"
                                          << "10"
                                          << "+998 90-123-45-67" << true << true;
        QTest::newRow("phone too short") << "12000"
                                         << "10"
                                         << "99890123456" << true << false;
        QTest::newRow("no photo") << "12000"
                                  << "10"
                                  << "998901234567" << false << false;
    }
    void enablingRule() {
        QFETCH(QString, price);
        QFETCH(QString, quantity);
        QFETCH(QString, phone);
        QFETCH(bool, withPhoto);
        // The photo is added after the text fields, so the enabled state is read with everything
        // in place.
        fill(price, quantity, phone);
        if (withPhoto)
            pickPhotos({photo("olma.png")});
        QTEST(enabled(), "enabled");
        // The photo hint is shown exactly when no photo has been picked.
        QCOMPARE(page->photoHint()->isVisible(), !withPhoto);
    }

    void publishesAsTypedAndEmptiesTheForm() {
        fill("12000", "10", "+998 90-123-45-67");
        pickPhotos({photo("ikki.png"), photo("bir.png")});
        // The video answer is queued before the file exists; the picker only hands over the path,
        // and the file is written before the zone is clicked.
        picker->openAnswers.append({dir.filePath("tanishtiruv.mp4")});
        QFile video(dir.filePath("tanishtiruv.mp4")); // something in it: an empty file is refused
        QVERIFY(video.open(QIODevice::WriteOnly) && video.write("mp4 clip") > 0);
        video.close();
        clickButton(page->uploader()->findChild<MediaDropZone *>("videoZone"));
        // A video row replaces the video zone once the picked file is accepted.
        QTRY_VERIFY(page->uploader()->findChild<MediaRow *>("videoRow"));
        QVERIFY(enabled());
        QVERIFY(grabTo(app.window.get(), "product_add_filled"));

        AppClock::setScale(1.0); // the success dialog stays its full 2 s
        clickButton(page->publishButton()->button());
        // The request is counted with QTRY because publishing goes over the network
        // asynchronously; exactly one request means a single click sends once.
        QTRY_COMPARE(app.server->requestsTo("/api/products/").size(), 1);
        const StandinRequest request = app.server->requestsTo("/api/products/").first();
        // The name keeps its spaces, the phone keeps its signs as typed, and the category is the
        // id of the first drop-down entry.
        QCOMPARE(request.field("name"), std::optional<QString>(" Olma "));
        QCOMPARE(request.field("seller_phone"), std::optional<QString>("+998 90-123-45-67"));
        QCOMPARE(request.field("category"), std::optional<QString>("1"));
        QCOMPARE(request.partsNamed("images").size(), 2);
        // Images keep their pick order: "ikki.png" was picked before "bir.png".
        QCOMPARE(request.partsNamed("images").first().filename, QStringLiteral("ikki.png"));
        QCOMPARE(request.partsNamed("video_file").first().filename, QStringLiteral("tanishtiruv.mp4"));

        QTRY_VERIFY(app.window->findChild<QWidget *>("successCard"));
        // Speeding the clock back up lets the success dialog pass quickly, so the reset form can
        // be checked.
        AppClock::setScale(0.1);
        // After a successful publish the page is rebuilt empty: no text, no errors, no photos, the
        // video zone back in place of its row, no category chosen, and publish disabled.
        QTRY_VERIFY(!page->isShowingPlaceholder() && page->nameInput());
        for (AppInput *input : inputs()) {
            QCOMPARE(input->text(), QString());
            QVERIFY2(!input->errorText(), qPrintable(input->objectName()));
        }
        QVERIFY(page->uploader()->newPhotos().isEmpty());
        QVERIFY(page->uploader()->findChild<MediaDropZone *>("videoZone"));
        QCOMPARE(page->categoryField()->comboBox()->currentIndex(), -1);
        QVERIFY(!enabled());
        StandinAccount *seller =
            app.server->state().accountByPhone(AppFixture::phoneOf(AppFixture::Role::seller));
        // The server's own store now counts the new product among the seller's products, so the
        // publish went through to storage.
        QCOMPARE(app.server->state().area<StandinProductsState>().ownedBy(seller->id).size(), 13);
    }

    void aRefusalShowsTheServiceTextAndKeepsEverything() {
        // The refusal is scripted for one reply only, so the second press further down reaches the
        // server's own checks.
        app.server->script(
            "POST", "/api/products/",
            ScriptedReply::fieldErrors(Json{{"name", Json::array({"Bunday nom bor."})}}).onlyOnce());
        fill("12000", "2.5", "998901234567");
        pickPhotos({photo("olma.png")});
        QVERIFY(enabled());
        clickButton(page->publishButton()->button());
        QTRY_COMPARE(app.noticeKind(), QStringLiteral("error"));
        // The notice shows the field's errors as "field: [messages]".
        QCOMPARE(app.noticeText(), QStringLiteral("name: [Bunday nom bor.]"));
        // After a refusal every value stays in place, including the untrimmed name, the fractional
        // quantity, the photo and the chosen category.
        QTRY_VERIFY(!page->isShowingPlaceholder() && page->nameInput());
        QCOMPARE(page->nameInput()->text(), QStringLiteral(" Olma "));
        QCOMPARE(page->quantityInput()->text(), QStringLiteral("2.5"));
        QCOMPARE(page->uploader()->newPhotos().size(), 1);
        QCOMPARE(page->categoryField()->comboBox()->currentIndex(), 0);
        // Disabled until the next change on the page, whatever it is.
        QVERIFY(!enabled());
        // Any edit counts, even one character in the description.
        type(page->descriptionInput(), ".");
        QTRY_VERIFY(enabled());

        // The stand-in's own refusal of a fractional quantity.
        app.closeNotice();
        clickButton(page->publishButton()->button());
        QTRY_COMPARE(app.noticeKind(), QStringLiteral("error"));
        QCOMPARE(app.noticeText(), QStringLiteral("quantity: [Butun son kiriting.]"));
    }

    // The drop-down's hint reads as a hint (white at 24 %), not as a chosen category (white); the style
    // sheet's text colour must not paint over it.
    void theCategoryHintIsFaint() {
        QCOMPARE(page->categoryField()->comboBox()->currentIndex(), -1);
        // The brightest pixel where the text stands (inside the border, left of the arrow).
        auto brightest = [this] {
            const QImage shot = page->categoryField()->comboBox()->grab().toImage();
            int best = 0;
            // Skips a 4-pixel border and the right 40 pixels where the arrow sits, and takes the
            // highest HSV value found. On a background darker than the hint, 24 % white is about
            // 0.24 x 255, roughly 61, which is below 128; a chosen name in full white comes near
            // 255, above 200.
            for (int y = 4; y < shot.height() - 4; ++y)
                for (int x = 4; x < shot.width() - 40; ++x)
                    best = qMax(best, QColor(shot.pixel(x, y)).value());
            return best;
        };
        const int hint = brightest();
        QVERIFY2(hint < 128, qPrintable(QStringLiteral("the hint's brightest pixel is ") + QString::number(hint)));
        chooseFirstCategory();
        QTRY_COMPARE(page->categoryField()->comboBox()->currentIndex(), 0);
        QVERIFY(brightest() > 200);
    }

    void withoutCategoriesTheRefreshIconShows() {
        // Restarts without opening the page, so the empty category reply can be scripted before
        // the page first asks for the list.
        app.stop();
        picker = FakeFilePicker::install();
        app.startSignedIn(AppFixture::Role::seller);
        app.server->script("GET", "/api/categories/", ScriptedReply::json(Json::array()));
        app.sidebar().setPage(MenuPage::mahsulotQoshish);
        QVERIFY(openedPage());
        // The page must actually have asked, so the empty placeholder comes from the scripted
        // empty reply and not from a request still in flight.
        QTRY_VERIFY(!app.server->requestsTo("/api/categories/").isEmpty());
        QTRY_VERIFY(!page->isShowingPlaceholder() && page->categoryField() &&
                    page->categoryField()->refreshButton()->isVisible());
        QCOMPARE(page->categoryField()->comboBox()->placeholderText(), t().product.noCategories);
        QVERIFY(grabTo(app.window.get(), "product_add_no_categories"));

        // With the scripts cleared, the refresh icon's request gets the server's real five
        // categories.
        app.server->clearScripts();
        clickButton(page->categoryField()->refreshButton());
        QTRY_VERIFY(!page->isShowingPlaceholder() && page->categoryField() &&
                    page->categoryField()->comboBox()->count() == 5);
        QVERIFY(!page->categoryField()->refreshButton()->isVisible());
        // The header's refresh does nothing once the list is there.
        const qsizetype asked = app.server->requestsTo("/api/categories/").size();
        clickButton(page->findChild<CustomRefreshButton *>("productAddRefresh")->button());
        QTest::qWait(30);
        QCOMPARE(app.server->requestsTo("/api/categories/").size(), asked);
    }
};

QTEST_MAIN(TestProductAddScreen)
#include "tst_product_add_screen.moc"
