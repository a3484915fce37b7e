#include "fixtures/app_fixture.h"
#include "core/services/image_loader.h"
#include "core/services/libre_translate_client.h"
#include "core/services/translation_service.h"
#include "core/widgets/media/image_preview_dialog.h"
#include "core/widgets/media/network_image_view.h"
#include "fakes/fake_url_opener.h"
#include "features/stats/presentation/pages/company_detail_texts.h"
#include "features/stats/presentation/pages/shop_details_screen.h"
#include "features/stats/presentation/provider/companies_provider.h"
#include "features/stats/presentation/widgets/map_section.h"
#include "features/stats/presentation/widgets/media_card.h"
#include "standin/standin_companies.h"
#include "zarn_config.h"

#include "i18n/translations.h"

#include <QAccessible>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>

class TestShopDetailsScreen : public QObject {
    Q_OBJECT
    AppFixture app;
    // Recreated in init for every slot; the tests read its opened list to see which URLs a click
    // handed on, and in what order.
    FakeUrlOpener *opener = nullptr;

    // The page shown now (a page that was just replaced may linger, hidden, until it is deleted).
    ShopDetailsScreen *screen() const {
        // Scans every details page under the window and returns the first visible one, or null
        // while none is shown, which is why the waits test screen() before using it.
        for (ShopDetailsScreen *page : app.window->findChildren<ShopDetailsScreen *>()) {
            if (page->isVisible())
                return page;
        }
        return nullptr;
    }
    CompaniesProvider &companies() const { return Providers::of<CompaniesProvider>(); }

    int profileIdOf(const QString &name) const {
        for (const StandinCompany &c : app.server->state().area<StandinCompaniesState>().companies) {
            if (c.listEntry["name"] == name.toStdString())
                return c.profileId;
        }
        return 0;
    }
    // The console on one company's page (by name, or an id), its record loaded.
    void openCompany(const QString &name, AppLocale locale = AppLocale::uz, qint64 id = 0) {
        // Starts signed in as a seller on the statistics page and waits for the company list, so
        // the details route is opened on loaded data.
        app.startSignedIn(AppFixture::Role::seller, MenuPage::statistika, locale);
        QTRY_VERIFY(!companies().isLoading());
        app.sidebar().goToShopDetail(name.isEmpty() ? id : profileIdOf(name));
        // Waits until the page leaves its loading state, so the caller sees either the record or
        // the not-found view.
        QTRY_VERIFY(screen() && screen()->state() != "loading");
    }
    // Another company: through the companies page, as a user gets there.
    void openAnother(const QString &name) {
        // Goes through the companies page first; the wait below also compares the shown name, so
        // the previous company's page, if still visible, is not read by mistake.
        app.sidebar().setPage(MenuPage::haridorlar);
        app.sidebar().goToShopDetail(profileIdOf(name));
        QTRY_VERIFY(screen() && screen()->state() == "record" &&
                    screen()->findChild<QLabel *>("shopName")->text() == name);
    }
    QStringList fieldTexts() const {
        QStringList texts;
        // Only visible value labels count, each paired with the caption label under the same
        // parent, giving entries such as "Faoliyat turi=Ishlab chiqarish" that the tests match
        // whole.
        for (QLabel *value : screen()->findChildren<QLabel *>("detailFieldValue")) {
            if (value->isVisible())
                texts.append(value->parentWidget()->findChild<QLabel *>("detailFieldLabel")->text() + "=" +
                             value->text());
        }
        return texts;
    }

private slots:
    // Runs before every slot, so each test starts with an empty opened list.
    void init() { opener = FakeUrlOpener::install(); }
    void cleanup() {
        app.stop();
        // Cleared after the app has stopped so the fake opener does not outlive its slot.
        UrlOpener::setInstance(nullptr);
    }

    // Empty, all-blank and a bare dash are hidden, while a dash with blanks around it is kept, so
    // the dash is only hidden when the text is exactly "-".
    void fieldRule_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("shows");
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blanks") << "   " << false;
        QTest::newRow("dash") << "-" << false;
        QTest::newRow("dash with blanks") << " - " << true;
        QTest::newRow("text") << "Toshkent" << true;
    }
    void fieldRule() {
        QFETCH(QString, value);
        QFETCH(bool, shows);
        // A hidden field comes back as null; the unique_ptr deletes a built field when the row
        // ends.
        std::unique_ptr<QWidget> field(ShopDetailsScreen::_buildField("Telefon", value));
        QCOMPARE(field != nullptr, shows);
        // A missing value (nullopt) gives no field in any row.
        QVERIFY(!ShopDetailsScreen::_buildField("Telefon", std::nullopt));
    }

    void locationTexts() {
        // Coordinates keep at least one decimal: 41.0 reads "41.0" and 0.0 reads "0.0", while
        // -69.288917 keeps all six digits.
        QCOMPARE(CompanyDetailTexts::coordinate(41.0), QStringLiteral("41.0"));
        QCOMPARE(CompanyDetailTexts::coordinate(0.0), QStringLiteral("0.0"));
        QCOMPARE(CompanyDetailTexts::coordinate(41.3), QStringLiteral("41.3"));
        QCOMPARE(CompanyDetailTexts::coordinate(-69.288917), QStringLiteral("-69.288917"));
        // A missing longitude is shown as 0.0, so a latitude of 41.0 alone reads "41.0, 0.0".
        QCOMPARE(CompanyDetailTexts::location(CompanyLocation(41.0, std::nullopt)),
                 QStringLiteral("41.0, 0.0"));
        MapSection map("41.3", "69.2");
        // The search URL is the configured map host plus the query "lat,lon" taken from the texts
        // as given.
        QCOMPARE(map.searchUrl().toString(),
                 QString::fromUtf8(ZarnConfig::mapSearchUrl) + "/maps/search/?api=1&query=41.3,69.2");
        // Texts that do not parse as numbers fall back to the section's default coordinates.
        MapSection unreadable("abc", "");
        QCOMPARE(unreadable.latitude(), MapSection::kDefaultLatitude);
        QCOMPARE(unreadable.longitude(), MapSection::kDefaultLongitude);
    }

    void fullRecord() {
        openCompany("Zarafshon Agro MChJ");
        QCOMPARE(screen()->state(), QStringLiteral("record"));
        // Waits because the fields can fill in after the state has already turned to record.
        QTRY_VERIFY(!fieldTexts().isEmpty());
        QCOMPARE(screen()->findChild<QLabel *>("shopName")->text(), QStringLiteral("Zarafshon Agro MChJ"));
        const QStringList fields = fieldTexts();
        QVERIFY2(fields.contains("Viloyat=Toshkent shahri, Yunusobod tumani"),
                 qPrintable(fields.join(" | ")));
        QVERIFY(fields.contains("Direktor nomi=Karimov Aziz Rustamovich"));
        QVERIFY(fields.contains("Faoliyat turi=Ishlab chiqarish"));
        QVERIFY(fields.contains("Joylashuvi=41.366528, 69.288917"));
        // A screen reader reads every field as its caption and its value.
        for (QLabel *value : screen()->findChildren<QLabel *>("detailFieldValue")) {
            const QString caption = value->parentWidget()->findChild<QLabel *>("detailFieldLabel")->text();
            QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(value);
            QVERIFY(reader);
            QCOMPARE(reader->text(QAccessible::Name), caption + ": " + value->text());
        }

        auto *media = screen()->findChild<MediaCard *>();
        QVERIFY(media);
        QCOMPARE(media->thumbnails().size(), 3);
        for (NetworkImageView *thumb : media->thumbnails()) {
            QVERIFY(
                thumb->url().toString().startsWith(app.server->baseUrl().toString() + "/media/companies/"));
            QTRY_COMPARE(thumb->state(), NetworkImageView::State::loaded);
        }
        auto *map = screen()->findChild<MapSection *>();
        QVERIFY(map);
        QCOMPARE(map->latitude(), 41.366528);
        QVERIFY(grabTo(app.window.get(), "details_uz"));

        // The video and the web map search go to the desktop's handler.
        QTest::mouseClick(screen()->findChild<QPushButton *>("watchVideo"), Qt::LeftButton);
        // The first opening is the record's video, resolved against the server's base URL.
        QCOMPARE(opener->opened.size(), 1);
        QCOMPARE(opener->opened[0].toString(),
                 app.server->baseUrl().toString() + "/media/companies/tanishuv.mp4");
        // The map button opens the web search with the record's own coordinates.
        QTest::mouseClick(map->openButton(), Qt::LeftButton);
        QCOMPARE(opener->opened.size(), 2);
        QCOMPARE(opener->opened[1].toString(), QString::fromUtf8(ZarnConfig::mapSearchUrl) +
                                                   "/maps/search/?api=1&query=41.366528,69.288917");

        // A thumbnail shows its photo large; the close button closes it.
        QTest::mouseClick(media->thumbnails()[0], Qt::LeftButton);
        QDialog *dialog = nullptr;
        // The dialog is looked up by name under the window on every try, since it may not exist
        // yet when the wait starts.
        QTRY_VERIFY((dialog = app.window->findChild<QDialog *>("photoDialog")) && dialog->isVisible());
        QVERIFY(grabTo(app.window.get(), "details_uz_photo"));
        QTest::mouseClick(dialog->findChild<QPushButton *>("photoDialogClose"), Qt::LeftButton);
        // Closing deletes the dialog, so it is no longer found as a child of the window.
        QTRY_VERIFY(!app.window->findChild<QDialog *>("photoDialog"));

        // Back from a record: the companies page.
        QTest::mouseClick(screen()->findChild<QPushButton *>("shopBack"), Qt::LeftButton);
        QCOMPARE(app.sidebar().currentPage(), MenuPage::haridorlar);
    }

    // The large photo is loaded by its dialog: shown once it arrives even when the dialog opened while the
    // thumbnail was still loading, and a clear failure when it cannot be had.
    void thePhotoDialogLoadsItsPhoto_data() {
        QTest::addColumn<bool>("served");
        QTest::newRow("slow") << true;
        QTest::newRow("failing") << false;
    }
    void thePhotoDialogLoadsItsPhoto() {
        QFETCH(bool, served);
        app.startSignedIn(AppFixture::Role::seller, MenuPage::statistika);
        QTRY_VERIFY(!companies().isLoading());
        // The slow path gets a scripted reply below; the missing path gets none, and the test
        // expects its request to fail.
        const QString path =
            served ? "/media/companies/slow_photo.png" : "/media/companies/missing_photo.png";
        // Replaces that company's image list with one image at the chosen path before navigating,
        // so the page asks for exactly that path.
        for (StandinCompany &company : app.server->state().area<StandinCompaniesState>().companies) {
            if (company.listEntry["name"] == "Zarafshon Agro MChJ")
                company.detail["images"] = Json::array({Json{{"id", 9001}, {"url", path.toStdString()}}});
        }
        if (served) {
            QImage photo(640, 420, QImage::Format_RGB32);
            photo.fill(QColor(40, 140, 90));
            ScriptedReply slow = ScriptedReply::raw(pngBytes(photo), "image/png");
            // The 1200 ms delay keeps the photo loading while the dialog opens and its first
            // screenshot is taken.
            slow.delayMs = 1200;
            app.server->script("GET", path, slow);
        }
        app.sidebar().goToShopDetail(profileIdOf("Zarafshon Agro MChJ"));
        QTRY_VERIFY(screen() && screen()->state() == "record");
        auto *media = screen()->findChild<MediaCard *>();
        QVERIFY(media && media->thumbnails().size() == 1);
        NetworkImageView *thumb = media->thumbnails().first();
        // In the failing row the thumbnail must already have failed, so the dialog starts its own
        // request for a photo already known to be missing.
        if (!served)
            QTRY_COMPARE(thumb->state(), NetworkImageView::State::failed);

        QTest::mouseClick(thumb, Qt::LeftButton);
        QDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = app.window->findChild<QDialog *>("photoDialog")) && dialog->isVisible());
        // The card sits 20 px in from every window edge: a 1000x700 window gives QRect(20, 20,
        // 960, 660).
        QCOMPARE(dialog->findChild<QWidget *>("photoDialogCard")->geometry(),
                 QRect(QPoint(20, 20), app.window->size() - QSize(40, 40)));
        // The window shrinks while the dialog is open: the card follows it, its close button with it.
        app.window->resize(app.window->size() - QSize(300, 200));
        QTRY_COMPARE(dialog->findChild<QWidget *>("photoDialogCard")->geometry(),
                     QRect(QPoint(20, 20), app.window->size() - QSize(40, 40)));
        auto *close = dialog->findChild<QPushButton *>("photoDialogClose");
        // The close button's right edge sits 10 px inside the card; QRect::topRight is the last
        // pixel, hence the -1, so a window 1000 wide gives (969, 30).
        QCOMPARE(close->mapTo(app.window.get(), close->rect().topRight()),
                 QPoint(app.window->width() - 20 - 10 - 1, 20 + 10));
        auto *photo = dialog->findChild<RemotePhotoView *>();
        QVERIFY(photo);
        // Right after opening, both rows are still loading: the slow reply is pending, or the
        // failing request is not yet answered.
        QCOMPARE(photo->state(), RemotePhotoView::State::loading);
        QVERIFY(dialog->findChild<QWidget *>("remotePhotoLoading")->isVisible());
        QVERIFY(grabTo(app.window.get(), QStringLiteral("details_photo_loading_") + QTest::currentDataTag()));
        if (served) {
            // The 5000 ms timeout leaves room beyond the 1200 ms scripted delay.
            QTRY_COMPARE_WITH_TIMEOUT(photo->state(), RemotePhotoView::State::loaded, 5000);
            QVERIFY(photo->view() && photo->view()->isVisible());
            QCOMPARE(photo->view()->maxZoom(), 5.0);
            QTRY_COMPARE(thumb->state(), NetworkImageView::State::loaded); // one request served both
            // The thumbnail and the dialog were served by a single request to the path.
            QCOMPARE(app.server->requestsTo(path).size(), 1);
            QVERIFY(grabTo(app.window.get(), QStringLiteral("details_photo_loaded")));
        } else {
            QTRY_COMPARE(photo->state(), RemotePhotoView::State::failed);
            QVERIFY(!photo->view());
            auto *error = dialog->findChild<QLabel *>("remotePhotoError");
            QVERIFY(error && error->isVisible());
            QCOMPARE(error->text(), t().shopDetails.photoLoadError);
            QVERIFY(grabTo(app.window.get(), QStringLiteral("details_photo_failed")));
        }
        QTest::mouseClick(dialog->findChild<QPushButton *>("photoDialogClose"), Qt::LeftButton);
        QTRY_VERIFY(!app.window->findChild<QDialog *>("photoDialog"));
    }

    void partsMissing() {
        // A dash director is hidden, no photos and no video: no media card.
        openCompany("Yakkasaroy Qurilish");
        // This company's director is a dash, so no director field shows; with no photos and no
        // video there is no media card, yet the map is still built.
        QVERIFY(!fieldTexts().join('|').contains("Direktor"));
        QVERIFY(!screen()->findChild<MediaCard *>());
        QVERIFY(screen()->findChild<MapSection *>());

        // A latitude only: the location text with 0.0, no map.
        openAnother("Olmaliq Transport Servis");
        // Retried because openAnother only waited for the company name, not for the fields.
        QTRY_VERIFY2(fieldTexts().contains("Joylashuvi=40.8447, 0.0"), qPrintable(fieldTexts().join(" | ")));
        QVERIFY(!screen()->findChild<MapSection *>());

        // No location: no location field, no map.
        openAnother("Ulug'bek Ta'lim Markazi");
        QTRY_VERIFY(fieldTexts().contains("Tashkilot nomi=Ulug'bek Ta'lim Markazi"));
        QVERIFY(!fieldTexts().join('|').contains("Joylashuvi"));
        QVERIFY(!screen()->findChild<MapSection *>());
    }

    void videoOnlyAndUnsafeAddress() {
        app.startSignedIn(AppFixture::Role::seller, MenuPage::statistika);
        QTRY_VERIFY(!companies().isLoading());
        // Scripts company 42 before navigating: empty region and district, and a video address
        // with the file scheme.
        app.server->script("GET", "/api/users/companies/42/",
                           ScriptedReply::json(Json::parse(
                               "{\"profile_id\": 42, \"organization_name\": \"F\", \"region\": \"\", "
                               "\"district\": \"\", \"video_url\": \"file:///etc/passwd\"}")));
        app.sidebar().goToShopDetail(42);
        QTRY_VERIFY(screen() && screen()->state() == "record");
        // The region field still shows with both parts empty, joined by ", ".
        QTRY_VERIFY(fieldTexts().contains("Viloyat=, "));
        auto *media = screen()->findChild<MediaCard *>();
        QVERIFY(media);
        // A video alone still builds the media card, with no thumbnails.
        QVERIFY(media->thumbnails().isEmpty());
        QTest::mouseClick(screen()->findChild<QPushButton *>("watchVideo"), Qt::LeftButton);
        // The file: address is not handed to the opener.
        QVERIFY(opener->opened.isEmpty());
    }

    void notFound() {
        openCompany(QString(), AppLocale::uz, 99999);
        QCOMPARE(screen()->state(), QStringLiteral("notFound"));
        QCOMPARE(screen()->findChild<QLabel *>("shopNotFoundText")->text(), t().shopDetails.notFound);
        QVERIFY(grabTo(app.window.get(), "details_uz_not_found"));
        QTest::mouseClick(screen()->findChild<QPushButton *>("shopNotFoundBack"), Qt::LeftButton);
        // Back from the not-found view returns to the statistics page.
        QCOMPARE(app.sidebar().currentPage(), MenuPage::statistika);
    }

    void english() {
        // Points the machine translator at a local address for this slot; the activity name
        // asserted below is the English one, and a default-constructed client is set again at the
        // end.
        TranslationService::instance().setTranslator(
            std::make_shared<LibreTranslateClient>(QUrl("http://127.0.0.1:9/"), QString()));
        openCompany("Buxoro Mehmonxonasi", AppLocale::en);
        QTRY_VERIFY(screen() && screen()->state() == "record");
        QTRY_VERIFY(fieldTexts().contains("Activity Type=Tourism and Hospitality"));
        QVERIFY(grabTo(app.window.get(), "details_en"));
        TranslationService::instance().setTranslator(std::make_shared<LibreTranslateClient>());
    }
};

QTEST_MAIN(TestShopDetailsScreen)
#include "tst_shop_details_screen.moc"
