/*
 * UI tests for SettingsProfileScreen, run through AppFixture. AppFixture starts the app signed in
 * as the demo seller against a test server and opens the profile menu page. Each test edits the
 * form as a user would: typing, choosing drop-down items, and using the map, date and file
 * pickers. It then clicks save and inspects the POSTs recorded for the profile path, checking
 * which multipart fields were sent and how their values were formatted. init installs a fake
 * geolocator and tile source and clears the translation cache. cleanup stops the fixture and
 * removes those instances so the next test starts clean.
 */
#include "fixtures/app_fixture.h"
#include "core/services/libre_translate_client.h"
#include "core/services/translation_service.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_input.h"
#include "core/widgets/custom_refresh_button.h"
#include "core/widgets/location_picker_screen.h"
#include "core/widgets/media_uploader.h"
#include "core/widgets/media/media_uploader_parts.h"
#include "core/widgets/looks/shimmer_block.h"
#include "core/widgets/map/tile_map_view.h"
#include "fakes/fake_file_picker.h"
#include "fakes/fake_geolocator.h"
#include "fakes/fake_tile_source.h"
#include "features/profile/presentation/pages/profile_form.h"
#include "features/profile/presentation/pages/settings_profile_screen.h"
#include "features/profile/presentation/provider/profile_provider.h"
#include "features/profile/presentation/widgets/profile_dropdown.h"
#include "i18n/translations.h"
#include "standin/standin_reference.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {
// The profile is both loaded (GET) and saved (POST) on this path.
const QString kProfilePath = QStringLiteral("/api/users/profile/");

// Chooses an item of a drop-down as the user does from its open list.
void choose(ProfileDropdown *dropdown, const QString &name) {
    // setCurrentIndex alone does not emit activated, which Qt emits only for user choices. The
    // helper emits it itself so code listening for user picks reacts.
    QComboBox *combo = dropdown->comboBox();
    const int index = combo->findText(name);
    // A name missing from the list fails with the name printed; the failure leaves only this
    // helper.
    QVERIFY2(index >= 0, qPrintable(name));
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// Part names in the order they were sent, minus the token, so comparisons cover only the form's
// own fields.
QStringList fieldNames(const StandinRequest &request) {
    QStringList names;
    for (const StandinPart &part : request.parts) {
        if (part.name != QLatin1String("csrfmiddlewaretoken")) // the session's, added by the client
            names.append(part.name);
    }
    return names;
}
} // namespace

class TestSettingsProfileScreen : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void opensWithTheDemoProfile();
    void locationTexts_data();
    void locationTexts();
    void optionalFieldsAndAnEmptyName();
    void anotherRegionClearsTheDistrictUntilChosen();
    void aDistrictOutsideItsRegionIsNotChosen();
    void aCategoryMissingFromTheListIsStillSent();
    void aRefusedSaveKeepsTheForm();
    void aPhoneInAnyFormIsSentTrimmed();
    void theLoadingOutlineShimmers();
    void pickAPlaceOnTheMap();
    void pickAFoundingDate();
    void photosAndVideoAreSentOnce();
    void englishPage();

private:
    SettingsProfileScreen *openPage(AppLocale locale = AppLocale::uz);
    // Loads and reloads GET the same path, so only POSTs count as saves.
    QList<StandinRequest> saves() const {
        QList<StandinRequest> posts;
        for (const StandinRequest &request : fx.server->requestsTo(kProfilePath)) {
            if (request.method == "POST")
                posts.append(request);
        }
        return posts;
    }
    // Changes made through this reference alter what the server returns on the page's next profile
    // load.
    StandinAccount &seller() const {
        return *fx.server->state().accountByPhone(AppFixture::phoneOf(AppFixture::Role::seller));
    }

    AppFixture fx;
    // Set by init, so a test can adjust the fake before opening the page.
    FakeGeolocator *m_geo = nullptr;
};

// The fakes replace the real geolocation and map tiles for the whole test. The cache is cleared so
// names translated in an earlier test are not served from memory.
void TestSettingsProfileScreen::init() {
    m_geo = FakeGeolocator::install();
    FakeTileSource::install();
    TranslationService::instance().clearCacheForTests();
}

// The shared instances are cleared only after the fixture has stopped, so no page still uses them.
void TestSettingsProfileScreen::cleanup() {
    fx.stop();
    TileSource::setInstance(nullptr);
    Geolocator::setInstance(nullptr);
}

SettingsProfileScreen *TestSettingsProfileScreen::openPage(AppLocale locale) {
    // Starts signed in as the seller directly on the profile page, in the given locale.
    fx.startSignedIn(AppFixture::Role::seller, MenuPage::profilMalumotlari, locale);
    // Names the dictionaries do not know go to the stand-in's translation endpoint.
    TranslationService::instance().setTranslator(std::make_shared<LibreTranslateClient>(
        QUrl(fx.server->baseUrl().toString() + "/translate"), QString()));
    auto *page = fx.menuPage<SettingsProfileScreen>();
    // The lambda exists because QVERIFY and QTRY_* return void. On failure the page is still
    // returned, but the test is already marked failed. The page is ready once the placeholder is
    // gone, the name has loaded and a district is selected; the district comes last because its
    // list loads for the chosen region.
    [&] {
        QVERIFY(page);
        QTRY_VERIFY(!page->isShowingPlaceholder());
        QTRY_COMPARE(page->legalNameField()->text(), QStringLiteral("Zarafshon Agro MChJ"));
        QTRY_VERIFY(page->selectedDistrictId().has_value());
    }();
    return page;
}

void TestSettingsProfileScreen::opensWithTheDemoProfile() {
    SettingsProfileScreen *page = openPage();
    QCOMPARE(page->categoryDropdown()->comboBox()->currentText(), QStringLiteral("Ishlab chiqaruvchi"));
    QCOMPARE(page->activityDropdown()->comboBox()->currentText(), QStringLiteral("Ishlab chiqarish"));
    QCOMPARE(page->regionDropdown()->comboBox()->currentText(), QStringLiteral("Toshkent shahri"));
    QCOMPARE(page->districtDropdown()->comboBox()->currentText(), QStringLiteral("Yunusobod tumani"));
    QCOMPARE(page->locationField()->text(), QStringLiteral("41.366528, 69.288917"));
    QCOMPARE(page->foundingDateField()->text(), QStringLiteral("2015-03-05"));
    QCOMPARE(page->innField()->text(), QStringLiteral("305123456"));
    QCOMPARE(page->existingImages().size(), 2);
    QCOMPARE(page->saveButton()->text(), t().profile.save);
    QCOMPARE(page->locationField()->suffixButton()->accessibleName(), t().locationPicker.title);
    // Saves a screenshot of the window under the given name.
    QVERIFY(grabTo(fx.window.get(), QStringLiteral("settings_profile_uz")));

    // Saved unchanged: every field as shown, the coordinates with 14 digits.
    clickButton(page->saveButton()->button());
    QTRY_COMPARE(saves().size(), 1);
    const StandinRequest sent = saves().first();
    QCOMPARE(fieldNames(sent),
             (QStringList{"organization_name", "organization_category", "activity_type", "region", "district",
                          "legal_address", "contact_phone", "director_name", "INN", "MFO", "founding_year",
                          "latitude", "longitude"}));
    // The field shows 6 decimals, but 14 are sent: 41.366528 becomes "41.36652800000000".
    QCOMPARE(sent.field("latitude"), QStringLiteral("41.36652800000000"));
    // The region goes as its id, 13, the id of the shown Toshkent shahri.
    QCOMPARE(sent.field("region"), QStringLiteral("13"));
    QTRY_VERIFY(!page->isSaving());
    // An empty notice kind means no notice followed the save.
    QTRY_COMPARE(fx.noticeKind(), QString());
}

void TestSettingsProfileScreen::locationTexts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("latitude"); // empty: not sent
    QTest::addColumn<QString>("longitude");
    QTest::addColumn<bool>("refused");
    // The text is split at the comma and each half trimmed: "41.3, 69.2" gives 41.3 and 69.2, each
    // printed with 14 decimals.
    QTest::newRow("comma and blank") << QStringLiteral("41.3, 69.2") << QStringLiteral("41.30000000000000")
                                     << QStringLiteral("69.20000000000000") << false;
    // Exponent forms parse: 4.13e1 = 41.3 and 6.92E+1 = 69.2.
    QTest::newRow("exponent") << QStringLiteral("4.13e1,6.92E+1") << QStringLiteral("41.30000000000000")
                              << QStringLiteral("69.20000000000000") << false;
    // Exactly one comma is needed. Text without one, or with two, sends no coordinates, yet the
    // save is not refused.
    QTest::newRow("a blank for the comma") << QStringLiteral("41.3 69.2") << QString() << QString() << false;
    QTest::newRow("two commas") << QStringLiteral("41.3,69.2,0") << QString() << QString() << false;
    QTest::newRow("empty") << QStringLiteral("   ") << QString() << QString() << false;
    // A half that is not a number, or one that parses to infinity or NaN, refuses the save.
    QTest::newRow("not a number") << QStringLiteral("41.3,abc") << QString() << QString() << true;
    QTest::newRow("overflows to infinity") << QStringLiteral("1e400, 69.2") << QString() << QString() << true;
    QTest::newRow("nan") << QStringLiteral("nan, 69.2") << QString() << QString() << true;
    QTest::newRow("inf") << QStringLiteral("41.3, inf") << QString() << QString() << true;
}

void TestSettingsProfileScreen::locationTexts() {
    QFETCH(QString, text);
    QFETCH(QString, latitude);
    QFETCH(QString, longitude);
    QFETCH(bool, refused);
    SettingsProfileScreen *page = openPage();
    replaceText(page->locationField()->lineEdit(), text);
    clickButton(page->saveButton()->button());
    // A refused text shows the location error notice, sends nothing, keeps the typed text and
    // leaves the save button usable.
    if (refused) {
        QTRY_COMPARE(fx.noticeKind(), QStringLiteral("error"));
        QCOMPARE(fx.noticeText(), t().profile.location);
        QVERIFY(!page->isSaving());
        QVERIFY(page->saveButton()->hasOnPressed());
        QVERIFY(saves().isEmpty());
        QCOMPARE(page->locationField()->text(), text);
        return;
    }
    QTRY_COMPARE(saves().size(), 1);
    const StandinRequest sent = saves().first();
    QCOMPARE(sent.field("latitude").value_or(QString()), latitude);
    QCOMPARE(sent.field("longitude").value_or(QString()), longitude);
    // A missing coordinate is left out entirely rather than sent as an empty part.
    QCOMPARE(sent.partsNamed("latitude").size(), latitude.isEmpty() ? 0 : 1);
    QTRY_VERIFY(!page->isSaving());
    QCOMPARE(fx.noticeKind(), QString());
}

void TestSettingsProfileScreen::optionalFieldsAndAnEmptyName() {
    SettingsProfileScreen *page = openPage();
    // An empty or blank INN, MFO or founding date drops that field from the request, unlike the
    // full list sent when nothing is changed.
    replaceText(page->innField()->lineEdit(), QString());
    replaceText(page->mfoField()->lineEdit(), QStringLiteral("   "));
    replaceText(page->foundingDateField()->lineEdit(), QString());
    // An empty organization name is still sent, as an empty value.
    replaceText(page->legalNameField()->lineEdit(), QString());
    // Blanks around the director's name are trimmed in the request, but the field keeps them.
    replaceText(page->directorField()->lineEdit(), QStringLiteral("  Aliyev Vali  "));
    clickButton(page->saveButton()->button());
    QTRY_COMPARE(saves().size(), 1);
    const StandinRequest sent = saves().first();
    QCOMPARE(fieldNames(sent),
             (QStringList{"organization_name", "organization_category", "activity_type", "region", "district",
                          "legal_address", "contact_phone", "director_name", "latitude", "longitude"}));
    QCOMPARE(sent.field("organization_name"), QString());
    QCOMPARE(sent.field("director_name"), QStringLiteral("Aliyev Vali"));
    // While it saves, the page shows its placeholder; afterwards the form keeps what it showed.
    QTRY_VERIFY(!page->isSaving());
    QVERIFY(!page->isShowingPlaceholder());
    QCOMPARE(page->legalNameField()->text(), QString());
    QCOMPARE(page->directorField()->text(), QStringLiteral("  Aliyev Vali  "));
}

void TestSettingsProfileScreen::anotherRegionClearsTheDistrictUntilChosen() {
    SettingsProfileScreen *page = openPage();
    // Holds back region 9's district reply for 300 ms so the loading state can be seen.
    fx.server->state().area<StandinReferenceState>().districtDelayMs.insert(9, 300);
    // Choosing the region selects id 9 and clears the district at once, before its list arrives.
    choose(page->regionDropdown(), QStringLiteral("Samarqand viloyati"));
    QCOMPARE(page->selectedRegionId(), 9);
    QVERIFY(!page->selectedDistrictId());
    QVERIFY(!page->districtDropdown()->isChoosable());
    QCOMPARE(page->districtDropdown()->comboBox()->placeholderText(), t().profile.districtLoading);
    QCOMPARE(page->districtDropdown()->comboBox()->currentIndex(), -1);
    // Saving before a district is chosen is refused.
    clickButton(page->saveButton()->button());
    // Without a district the save is refused with the fill-all-fields notice and nothing is
    // posted.
    QTRY_COMPARE(fx.noticeText(), t().profile.fillAllFields);
    QVERIFY(saves().isEmpty());
    QTRY_VERIFY(page->districtDropdown()->isChoosable());
    QCOMPARE(page->districtDropdown()->comboBox()->placeholderText(), t().profile.districtHint);
    // Region 9 has four districts in the seeded data.
    QCOMPARE(page->districtDropdown()->comboBox()->count(), 4);
    choose(page->districtDropdown(), QStringLiteral("Urgut tumani"));
    QVERIFY(grabTo(fx.window.get(), QStringLiteral("settings_profile_region_changed")));
    // Closes the earlier notice so that the later noticeKind check reflects only this save.
    fx.closeNotice();
    clickButton(page->saveButton()->button());
    QTRY_COMPARE(saves().size(), 1);
    QCOMPARE(saves().first().field("region"), QStringLiteral("9"));
    const Json *urgut = nullptr;
    // The district id is looked up by name in the server's data rather than written out.
    for (const Json &district : fx.server->state().districts) {
        if (district["name"] == "Urgut tumani")
            urgut = &district;
    }
    QVERIFY(urgut);
    QCOMPARE(saves().first().field("district"), QString::number((*urgut)["id"].get<int>()));
    QTRY_COMPARE(fx.noticeKind(), QString());
    QTRY_VERIFY(!page->isSaving());
    // The server stored the new region as the number 9.
    QCOMPARE(seller().profile["region"], 9);
}

void TestSettingsProfileScreen::aDistrictOutsideItsRegionIsNotChosen() {
    // Starting on another page lets the seller's profile be altered before the profile page first
    // loads it.
    fx.startSignedIn(AppFixture::Role::seller, MenuPage::statistika);
    seller().profile["district"] = 1; // Andijon's, while the region is Toshkent shahri
    fx.sidebar().setPage(MenuPage::profilMalumotlari);
    auto *page = fx.menuPage<SettingsProfileScreen>();
    QVERIFY(page);
    QTRY_COMPARE(page->legalNameField()->text(), QStringLiteral("Zarafshon Agro MChJ"));
    QTRY_VERIFY(page->districtDropdown()->isChoosable());
    // A district missing from its region's list is not selected; the drop-down shows its hint and
    // the save is refused.
    QVERIFY(!page->selectedDistrictId());
    QCOMPARE(page->districtDropdown()->comboBox()->placeholderText(), t().profile.districtHint);
    clickButton(page->saveButton()->button());
    QTRY_COMPARE(fx.noticeText(), t().profile.fillAllFields);
    QVERIFY(saves().isEmpty());
    QVERIFY(!page->isSaving());
}

void TestSettingsProfileScreen::aCategoryMissingFromTheListIsStillSent() {
    fx.startSignedIn(AppFixture::Role::seller, MenuPage::statistika);
    // Category 99 is in no list, and region and district are cleared.
    seller().profile["organization_category_id"] = 99;
    seller().profile["region"] = nullptr;
    seller().profile["district"] = nullptr;
    fx.sidebar().setPage(MenuPage::profilMalumotlari);
    auto *page = fx.menuPage<SettingsProfileScreen>();
    QTRY_COMPARE(page->legalNameField()->text(), QStringLiteral("Zarafshon Agro MChJ"));
    // Category: the hint, yet the id is kept. No region: both drop-downs show their hints.
    QCOMPARE(page->selectedCategoryId(), 99);
    QCOMPARE(page->categoryDropdown()->comboBox()->currentIndex(), -1);
    QCOMPARE(page->categoryDropdown()->comboBox()->placeholderText(), t().profile.orgTypeHint);
    QCOMPARE(page->regionDropdown()->comboBox()->currentIndex(), -1);
    QVERIFY(!page->districtDropdown()->isChoosable());
    // With no region, the district drop-down cannot be opened and asks for a region first.
    QCOMPARE(page->districtDropdown()->comboBox()->placeholderText(), t().profile.selectRegionFirst);
    choose(page->regionDropdown(), QStringLiteral("Buxoro viloyati"));
    QTRY_VERIFY(page->districtDropdown()->isChoosable());
    choose(page->districtDropdown(), QStringLiteral("Kogon tumani"));
    clickButton(page->saveButton()->button());
    QTRY_COMPARE(saves().size(), 1);
    // The kept category id 99 is sent even though the drop-down showed only its hint.
    QCOMPARE(saves().first().field("organization_category"), QStringLiteral("99"));
    // The stand-in knows no category 99: the save is refused with the fixed text.
    QTRY_COMPARE(fx.noticeText(), QStringLiteral("Saqlashda xatolik yuz berdi"));
}

void TestSettingsProfileScreen::aRefusedSaveKeepsTheForm() {
    SettingsProfileScreen *page = openPage(AppLocale::ru);
    // Every POST now fails with status 500 and a detail text.
    fx.server->script("POST", kProfilePath, ScriptedReply::detail(QStringLiteral("Server xatosi"), 500));
    replaceText(page->addressField()->lineEdit(), QStringLiteral("Yangi manzil"));
    clickButton(page->saveButton()->button());
    QTRY_COMPARE(fx.noticeKind(), QStringLiteral("error"));
    // The notice is the fixed Uzbek text, not the server's detail, even under the ru locale.
    QCOMPARE(fx.noticeText(), QStringLiteral("Saqlashda xatolik yuz berdi"));
    QTRY_VERIFY(!page->isSaving());
    // The button has its handler back, so the user can try again; the typed address stays.
    QVERIFY(page->saveButton()->hasOnPressed());
    QCOMPARE(page->addressField()->text(), QStringLiteral("Yangi manzil"));
}

void TestSettingsProfileScreen::aPhoneInAnyFormIsSentTrimmed() {
    // A phone is free text: a short one in another form is neither flagged nor refused.
    SettingsProfileScreen *page = openPage();
    replaceText(page->phoneField()->lineEdit(), QStringLiteral("  +998 (90) 123 "));
    clickButton(page->saveButton()->button());
    QTRY_COMPARE(saves().size(), 1);
    // Only the outer blanks are trimmed; inner spaces and brackets are kept.
    QCOMPARE(saves().first().field("contact_phone"), QStringLiteral("+998 (90) 123"));
    QVERIFY(!page->phoneField()->errorText());
    QTRY_VERIFY(!page->isSaving());
    QCOMPARE(fx.noticeKind(), QString());
}

void TestSettingsProfileScreen::theLoadingOutlineShimmers() {
    SettingsProfileScreen *page = openPage();
    // A reload whose regions never come keeps the outline on show.
    fx.server->script("GET", QStringLiteral("/api/users/regions/"),
                      ScriptedReply::json(Json::array()).delayed(ScriptedReply::kNeverReply).onlyOnce());
    // The refresh button is found by its object name.
    clickButton(page->findChild<CustomRefreshButton *>(QStringLiteral("settingsProfileRefresh"))->button());
    QTRY_VERIFY(page->isShowingPlaceholder());
    QWidget *outline = page->findChild<QWidget *>(QStringLiteral("profileShimmer"));
    QVERIFY(outline);
    // The header's two blocks, 4 + 1 and 6 + 1 in the panels, the media square and the button bar.
    QCOMPARE(outline->findChildren<ShimmerBlock *>().size(), 16);
    auto *media = outline->findChild<ShimmerBlock *>(QStringLiteral("profileShimmerMedia"));
    QVERIFY(media);
    // The media block has real size only after layout, so the wait comes before the square check.
    QTRY_VERIFY(media->width() > 100);
    QCOMPARE(media->height(), media->width());
    // A changing phase shows the shimmer animation is running, not just drawn once.
    const qreal before = media->phase();
    QTRY_VERIFY(media->phase() != before);
    QVERIFY(grabTo(fx.window.get(), QStringLiteral("settings_profile_loading")));
}

void TestSettingsProfileScreen::pickAPlaceOnTheMap() {
    m_geo->serviceEnabled = false;
    SettingsProfileScreen *page = openPage();
    const int depth = fx.nav->depth();
    // The suffix button pushes the picker onto the navigation stack, one level deeper.
    clickButton(page->locationField()->suffixButton());
    auto *picker = qobject_cast<LocationPickerScreen *>(fx.nav->currentPage());
    QVERIFY(picker);
    QCOMPARE(fx.nav->depth(), depth + 1);
    // Back: nothing changes.
    clickButton(picker->backButton());
    QCOMPARE(fx.nav->depth(), depth);
    QCOMPARE(page->locationField()->text(), QStringLiteral("41.366528, 69.288917"));

    clickButton(page->locationField()->suffixButton());
    picker = qobject_cast<LocationPickerScreen *>(fx.nav->currentPage());
    QVERIFY(picker);
    // The map must finish loading before it is dragged.
    QTRY_VERIFY(!picker->isLoading());
    TileMapView *map = picker->mapView();
    const QPoint from = map->rect().center();
    // Dragging by (50, −30) moves the map; its centre after release is the picked point.
    QTest::mousePress(map, Qt::LeftButton, {}, from);
    QTest::mouseMove(map, from + QPoint(50, -30));
    QTest::mouseRelease(map, Qt::LeftButton, {}, from + QPoint(50, -30));
    const QGeoCoordinate centre = map->center();
    clickButton(picker->confirmButton());
    QCOMPARE(fx.nav->depth(), depth);
    // The field shows the picked centre formatted by ProfileForm::locationText.
    const QString expected = ProfileForm::locationText(centre.latitude(), centre.longitude());
    QCOMPARE(page->locationField()->text(), expected);
    QVERIFY(expected.startsWith(QLatin1String("41.29")));

    clickButton(page->saveButton()->button());
    QTRY_COMPARE(saves().size(), 1);
    // Saved coordinates are the picked centre printed with 14 decimals.
    QCOMPARE(saves().first().field("latitude"), QString::number(centre.latitude(), 'f', 14));
    QCOMPARE(saves().first().field("longitude"), QString::number(centre.longitude(), 'f', 14));
}

void TestSettingsProfileScreen::pickAFoundingDate() {
    SettingsProfileScreen *page = openPage();
    clickButton(page->foundingDateField()->suffixButton());
    QCalendarWidget *calendar = nullptr;
    // The calendar is a popup found on the window by its object name.
    QTRY_VERIFY((calendar = fx.window->findChild<QCalendarWidget *>(QStringLiteral("profileDateCalendar"))));
    // It opens on today rather than the field's date, limited to 1900-01-01 through today.
    QCOMPARE(calendar->selectedDate(), QDate::currentDate());
    QCOMPARE(calendar->minimumDate(), QDate(1900, 1, 1));
    QCOMPARE(calendar->maximumDate(), QDate::currentDate());
    QVERIFY(grabTo(fx.window.get(), QStringLiteral("settings_profile_date")));
    // A click sets the field to the ISO date and closes the popup.
    emit calendar->clicked(QDate(2021, 3, 5));
    QCOMPARE(page->foundingDateField()->text(), QStringLiteral("2021-03-05"));
    QTRY_VERIFY(!fx.window->findChild<QCalendarWidget *>(QStringLiteral("profileDateCalendar")));

    // Escape closes it without a change.
    clickButton(page->foundingDateField()->suffixButton());
    QTRY_VERIFY((calendar = fx.window->findChild<QCalendarWidget *>(QStringLiteral("profileDateCalendar"))));
    QTest::keyClick(calendar, Qt::Key_Escape);
    QTRY_VERIFY(!fx.window->findChild<QCalendarWidget *>(QStringLiteral("profileDateCalendar")));
    QCOMPARE(page->foundingDateField()->text(), QStringLiteral("2021-03-05"));
}

void TestSettingsProfileScreen::photosAndVideoAreSentOnce() {
    SettingsProfileScreen *page = openPage();
    // Installed after the page opens. Each open takes the next answer: first the photo, then the
    // video.
    FakeFilePicker *picker = FakeFilePicker::install();
    QTemporaryDir dir;
    // A real PNG is written so the photo can be loaded; the video file is just bytes.
    QImage photo(64, 48, QImage::Format_RGB32);
    photo.fill(Qt::darkCyan);
    QVERIFY(photo.save(dir.filePath(QStringLiteral("ombor.png"))));
    QFile video(dir.filePath(QStringLiteral("tanishuv.mp4")));
    QVERIFY(video.open(QIODevice::WriteOnly));
    video.write("not really a video");
    video.close();
    MediaUploader *uploader = page->mediaUploader();
    QVERIFY(uploader);
    QCOMPARE(page->existingImages().size(), 2);
    // The ids of the two server photos, which the removals below must send back.
    const qint64 first = page->existingImages().at(0).value("id").toLongLong();
    const qint64 second = page->existingImages().at(1).value("id").toLongLong();

    // Both server photos removed, one photo and a video picked.
    clickButton(uploader->findChildren<MediaRow *>(QStringLiteral("existingPhotoRow")).first()->endButton());
    // Waits for the first row to disappear so the second click hits the remaining photo.
    QTRY_COMPARE(uploader->findChildren<MediaRow *>(QStringLiteral("existingPhotoRow")).size(), 1);
    clickButton(uploader->findChildren<MediaRow *>(QStringLiteral("existingPhotoRow")).first()->endButton());
    // Deleted ids are kept in the order they were removed.
    QTRY_COMPARE(page->deletedImageIds(), (QList<qint64>{first, second}));
    picker->openAnswers = {{dir.filePath(QStringLiteral("ombor.png"))},
                           {dir.filePath(QStringLiteral("tanishuv.mp4"))}};
    clickButton(uploader->findChild<MediaDropZone *>(QStringLiteral("photoZone")));
    QTRY_COMPARE(page->newImages().size(), 1);
    clickButton(uploader->findChild<MediaDropZone *>(QStringLiteral("videoZone")));
    QTRY_VERIFY(page->newVideo());
    // A newly picked video replaces the existing video's URL.
    QVERIFY(!page->existingVideoUrl());
    QVERIFY(grabTo(fx.window.get(), QStringLiteral("settings_profile_media")));

    clickButton(page->saveButton()->button());
    QTRY_COMPARE(saves().size(), 1);
    const StandinRequest sent = saves().first();
    QList<qint64> removed;
    // Each deleted id is sent as a part of its own.
    for (const StandinPart &part : sent.partsNamed(QStringLiteral("delete_image_ids")))
        removed.append(part.text().toLongLong());
    QCOMPARE(removed, (QList<qint64>{first, second}));
    QCOMPARE(sent.partsNamed(QStringLiteral("images")).size(), 1);
    QCOMPARE(sent.partsNamed(QStringLiteral("images")).first().filename, QStringLiteral("ombor.png"));
    QCOMPARE(sent.partsNamed(QStringLiteral("video")).size(), 1);
    QTRY_VERIFY(!page->isSaving());

    // What was sent is the server's now: the page shows the server's photo and video from the reloaded
    // profile, and a second save sends nothing twice.
    QVERIFY(page->newImages().isEmpty());
    QVERIFY(!page->newVideo());
    QVERIFY(page->deletedImageIds().isEmpty());
    // After the reload, the one photo left is the newly uploaded one.
    QCOMPARE(page->existingImages().size(), 1);
    QVERIFY(page->existingImages().first().value("url").toString().endsWith(QLatin1String("ombor.png")));
    QVERIFY(page->existingVideoUrl());
    QTRY_COMPARE(fx.noticeKind(), QString());
    // A second save with nothing new sends no media parts.
    clickButton(page->saveButton()->button());
    QTRY_COMPARE(saves().size(), 2);
    QVERIFY(saves().last().partsNamed(QStringLiteral("images")).isEmpty());
    QVERIFY(saves().last().partsNamed(QStringLiteral("video")).isEmpty());
    QVERIFY(saves().last().partsNamed(QStringLiteral("delete_image_ids")).isEmpty());
    QTRY_VERIFY(!page->isSaving());
    // The server now holds 2 − 2 + 1 = 1 image.
    QCOMPARE(seller().profile["images"].size(), 1u);
}

void TestSettingsProfileScreen::englishPage() {
    SettingsProfileScreen *page = openPage(AppLocale::en);
    QCOMPARE(page->saveButton()->text(), QStringLiteral("Save"));
    // Region names are translated, through the dictionaries or the translate endpoint set in
    // openPage, so the wait covers a late reply.
    QTRY_VERIFY(!page->regionDropdown()->comboBox()->currentText().isEmpty());
    QVERIFY(page->regionDropdown()->comboBox()->currentText() != QStringLiteral("Toshkent shahri"));
    QVERIFY(grabTo(fx.window.get(), QStringLiteral("settings_profile_en")));
}

QTEST_MAIN(TestSettingsProfileScreen)
#include "tst_settings_profile_screen.moc"
