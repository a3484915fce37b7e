#include "fixtures/app_fixture.h"
#include "core/providers/sidebar_provider.h"
#include "core/services/libre_translate_client.h"
#include "core/services/translation_service.h"
#include "features/stats/presentation/pages/region_flags.h"
#include "features/stats/presentation/pages/stats_screen.h"
#include "features/stats/presentation/provider/companies_provider.h"
#include "features/stats/presentation/widgets/activity_item.h"
#include "features/stats/presentation/widgets/directory_assets.h"
#include "features/stats/presentation/widgets/flag_view.h"
#include "features/stats/presentation/widgets/region_button.h"

#include <QPushButton>
#include <QTest>

namespace {
// Names outside the dictionaries get a predictable translation.
class TagTranslator : public IMachineTranslator {
public:
    // Succeeds without any network, returning "[code] text": "Hunarmandchilik" to "en" gives "[en]
    // Hunarmandchilik".
    QCoro::Task<MachineTranslation> translate(QString text, QString targetCode) override {
        co_return MachineTranslation{
            true, QStringLiteral("[") + targetCode + QStringLiteral("] ") + text, {}};
    }
};

QStringList g_log;
QtMessageHandler g_previous = nullptr;
// Records each message, then passes it on to the handler installed before, so output still reaches
// it.
void captureLog(QtMsgType type, const QMessageLogContext &context, const QString &msg) {
    g_log.append(msg);
    if (g_previous)
        g_previous(type, context, msg);
}
} // namespace

class TestStatsScreen : public QObject {
    Q_OBJECT
    AppFixture app;

    // The page shown now (a page that was just replaced may linger, hidden, until it is deleted).
    StatsScreen *screen() const {
        for (StatsScreen *page : app.window->findChildren<StatsScreen *>()) {
            if (page->isVisible())
                return page;
        }
        return nullptr;
    }
    CompaniesProvider &companies() const { return Providers::of<CompaniesProvider>(); }

    // Opens the console on the statistics page and waits until its first load is over.
    void openLoaded(AppLocale locale = AppLocale::uz) {
        // Waits for the regions, for the load to end and for the region buttons, in that order.
        app.startSignedIn(AppFixture::Role::seller, MenuPage::statistika, locale);
        QVERIFY(screen());
        QTRY_VERIFY(!companies().regions().isEmpty());
        QTRY_VERIFY(!companies().isLoading());
        QTRY_VERIFY(!screen()->findChildren<RegionButton *>().isEmpty());
        // A second not-loading wait after the pause covers a load started by the fixture's first
        // route meanwhile.
        QTest::qWait(100); // the splash of the fixture's first route may still be loading
        QTRY_VERIFY(!companies().isLoading());
    }

    RegionButton *regionButton(const QString &label) const {
        // Matches on both text and visibility, so a lingering hidden button with the same label is
        // skipped.
        for (RegionButton *b : screen()->findChildren<RegionButton *>()) {
            if (b->text() == label && b->isVisible())
                return b;
        }
        return nullptr;
    }
    ActivityItem *activityRow(const QString &name) const {
        for (ActivityItem *row : screen()->findChildren<ActivityItem *>()) {
            if (row->item().name == name && row->isVisible())
                return row;
        }
        return nullptr;
    }
    // Counts requests to the company-list path with any query.
    int companyRequests() const { return int(app.server->requestsTo("/api/users/companies/").size()); }

private slots:
    void initTestCase() {
        // Set once for the whole case; the translator is put back to a default client in
        // cleanupTestCase.
        g_previous = qInstallMessageHandler(captureLog);
        TranslationService::instance().setTranslator(std::make_shared<TagTranslator>());
    }
    void init() { g_log.clear(); }
    void cleanup() { app.stop(); }
    void cleanupTestCase() {
        TranslationService::instance().setTranslator(std::make_shared<LibreTranslateClient>());
    }

    void flagTable_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        // The expected file is the name lowercased, with its "viloyati", "shahri" or
        // "Respublikasi" suffix and apostrophes dropped: "Farg‘ona viloyati" gives fargona.
        QTest::newRow("viloyati") << "Andijon viloyati"
                                  << "andijon";
        QTest::newRow("shahri") << "Toshkent shahri"
                                << "toshkent";
        QTest::newRow("U+2018 and viloyati") << QString::fromUtf8("Farg\u2018ona viloyati") << "fargona";
        QTest::newRow("republic, U+2018")
            << QString::fromUtf8("Qoraqalpog\u2018iston Respublikasi") << "qoraqalpogiston";
        QTest::newRow("U+02BC, capitals, blanks")
            << QString::fromUtf8("  QASHQADARYO   Viloyati ") << "qashqadaryo";
        // An unknown name falls back to the all-regions picture.
        QTest::newRow("no match") << "Atlantida"
                                  << "barchasi";
    }
    void flagTable() {
        QFETCH(QString, name);
        QFETCH(QString, file);
        // Cleared again for each row so the log check only sees this lookup.
        g_log.clear();
        const QString asset = RegionFlags::assetFor(name);
        QCOMPARE(asset, "assets/images/flag_uzb/" + file + ".png");
        QVERIFY(!DirectoryAssets::picture(asset).isNull());
        if (file == "barchasi")
            QVERIFY(g_log.contains("Region image not found for: Atlantida (clean: atlantida)"));
    }
    void everyFlagIsThere() {
        // Each of the 13 entries must map back to its own asset, and each picture must exist; no
        // region at all gives the all-regions asset.
        QCOMPARE(RegionFlags::table().size(), 13);
        for (const auto &[name, asset] : RegionFlags::table()) {
            QCOMPARE(RegionFlags::assetFor(name), asset);
            QVERIFY2(!DirectoryAssets::picture(asset).isNull(), qPrintable(asset));
        }
        QCOMPARE(RegionFlags::assetFor(std::nullopt), QString::fromLatin1(RegionFlags::allRegions));
    }

    void columnSizes() {
        // The expected lists put ceil(n/3) items per column with the rest in the last: 7 gives
        // 3,3,1, 5 gives 2,2,1, and 4 gives 2,2 with no empty third column.
        QCOMPARE(StatsScreen::columnSizes(0), QList<int>());
        QCOMPARE(StatsScreen::columnSizes(1), QList<int>({1}));
        QCOMPARE(StatsScreen::columnSizes(4), QList<int>({2, 2}));
        QCOMPARE(StatsScreen::columnSizes(5), QList<int>({2, 2, 1}));
        QCOMPARE(StatsScreen::columnSizes(7), QList<int>({3, 3, 1}));
        QCOMPARE(StatsScreen::columnSizes(9), QList<int>({3, 3, 3}));
    }

    // The reference lists may be in before any company list (a page that loaded them went before its
    // companies came): the page then loads the companies itself.
    void opensWithTheReferenceListsAlreadyLoaded() {
        // Starts on another page and loads the reference lists straight through the provider, then
        // counts company requests before switching pages.
        app.startSignedIn(AppFixture::Role::seller, MenuPage::mahsulotQoshish);
        QCoro::waitFor(companies().loadInitialData());
        QVERIFY(!companies().regions().isEmpty());
        const qsizetype asked = app.server->requestsTo("/api/users/companies/").size();
        Providers::of<SidebarProvider>().setPage(MenuPage::statistika);
        QTRY_VERIFY(screen());
        QTRY_COMPARE_WITH_TIMEOUT(screen()->activityColumns().size(), 3, 15000);
        // The statistics page asked for the companies itself.
        QVERIFY(app.server->requestsTo("/api/users/companies/").size() > asked);
    }

    void opensLoadsAndChoosesRegions() {
        openLoaded();
        QVERIFY(!app.server->requestsTo("/api/users/regions/").isEmpty());
        // Fifteen region buttons, with "Barchasi" chosen and its flag drawn over a backdrop.
        QCOMPARE(screen()->findChildren<RegionButton *>().size(), 15);
        QVERIFY(regionButton("Barchasi")->isSelected());
        QCOMPARE(screen()->flagView()->assetPath(), QString::fromLatin1(RegionFlags::allRegions));
        QVERIFY(screen()->flagView()->hasBackdrop());
        // The demo's activities fill three columns; the one no type carries has no id.
        QTRY_COMPARE_WITH_TIMEOUT(screen()->activityColumns().size(), 3, 15000);
        const QList<QWidget *> columns = screen()->activityColumns();
        QVERIFY(activityRow("Ishlab chiqarish"));
        QCOMPARE(activityRow("Ishlab chiqarish")->countText(), QStringLiteral("6 ta"));
        QVERIFY(grabTo(app.window.get(), "stats_uz"));

        // Requests are cleared so the count below sees only what the Buxoro click sent.
        app.server->clearRequests();
        QTest::mouseClick(regionButton("Buxoro viloyati"), Qt::LeftButton);
        QTRY_COMPARE(app.server->requestsTo("/api/users/companies/").size(), 1);
        // Choosing Buxoro asks for the companies with that region's id, 2.
        QCOMPARE(app.server->lastRequest().query, QStringLiteral("region_id=2"));
        QTRY_VERIFY(!companies().isLoading());
        // Looked up again after the load, since the buttons may have been rebuilt.
        QTRY_VERIFY(regionButton("Buxoro viloyati"));
        QVERIFY(regionButton("Buxoro viloyati")->isSelected());
        QVERIFY(!regionButton("Barchasi")->isSelected());
        QCOMPARE(screen()->flagView()->assetPath(), QStringLiteral("assets/images/flag_uzb/buxoro.png"));
        QVERIFY(!screen()->flagView()->hasBackdrop());
        QVERIFY(activityRow("Hunarmandchilik"));
        QTRY_VERIFY(!screen()->flagView()->isAnimating());
        QVERIFY(grabTo(app.window.get(), "stats_uz_buxoro"));

        // A row of a chosen region passes the region on.
        QTest::mouseClick(activityRow("Hunarmandchilik"), Qt::LeftButton);
        QCOMPARE(app.sidebar().currentPage(), MenuPage::haridorlar);
        QCOMPARE(app.sidebar().activityId(), std::optional<qint64>(15));
        QCOMPARE(app.sidebar().regionId(), std::optional<qint64>(2));
        QCOMPARE(app.sidebar().regionName(), std::optional<QString>("Buxoro viloyati"));
    }

    void allButtonAndRows() {
        openLoaded();
        QTest::mouseClick(regionButton("Samarqand viloyati"), Qt::LeftButton);
        QTRY_VERIFY(!companies().isLoading());
        app.server->clearRequests();
        QTRY_VERIFY(regionButton("Barchasi"));
        QTest::mouseClick(regionButton("Barchasi"), Qt::LeftButton);
        // Choosing all regions sends a request with no query.
        QTRY_COMPARE(companyRequests(), 1);
        QVERIFY(app.server->lastRequest().query.isEmpty());
        QTRY_VERIFY(!companies().isLoading());
        QVERIFY(screen()->allSelected());
        QVERIFY(screen()->flagView()->hasBackdrop());

        // An activity no type carries shows its count and ignores taps.
        QTRY_VERIFY(activityRow("Baliqchilik"));
        ActivityItem *untyped = activityRow("Baliqchilik");
        // Id -1 marks an activity no type carries; tapping it stays on the statistics page.
        QCOMPARE(untyped->item().id, -1);
        QTest::mouseClick(untyped, Qt::LeftButton);
        QCOMPARE(app.sidebar().currentPage(), MenuPage::statistika);

        // With all regions, a row passes no region.
        app.sidebar().goToActivity(1, "x", 4, QStringLiteral("old"));
        app.sidebar().setPage(MenuPage::statistika);
        QTRY_VERIFY(screen() && activityRow("Savdo"));
        QTest::mouseClick(activityRow("Savdo"), Qt::LeftButton);
        QCOMPARE(app.sidebar().currentPage(), MenuPage::haridorlar);
        QCOMPARE(app.sidebar().activityName(), std::optional<QString>("Savdo"));
        QVERIFY(!app.sidebar().regionId() && !app.sidebar().regionName());
    }

    void newProductButton_data() {
        QTest::addColumn<QString>("openBefore");
        QTest::newRow("none open") << "";
        QTest::newRow("products open") << "products";
        QTest::newRow("settings open") << "settings";
    }
    void newProductButton() {
        QFETCH(QString, openBefore);
        openLoaded();
        // Whichever sidebar section was open before, the button ends on the new-product page with
        // products open.
        if (!openBefore.isEmpty())
            app.sidebar().toggleSection(openBefore);
        QTest::mouseClick(screen()->findChild<QPushButton *>("statsNewProduct"), Qt::LeftButton);
        QCOMPARE(app.sidebar().currentPage(), MenuPage::mahsulotQoshish);
        QCOMPARE(app.sidebar().openSection(), std::optional<QString>("products"));
    }

    void reopeningLoadsOnlyWhenNarrowed() {
        openLoaded();
        app.server->clearRequests();
        app.sidebar().setPage(MenuPage::hisobotlar);
        app.sidebar().setPage(MenuPage::statistika);
        // A short pause gives any request a chance to start before asserting there was none.
        QTest::qWait(50);
        QTRY_VERIFY(screen());
        QCOMPARE(app.server->requests().size(), 0);

        // The companies page narrows the shared list; back on the statistics page all are loaded again.
        app.sidebar().goToActivity(1, "Ishlab chiqarish", 13, QStringLiteral("Toshkent shahri"));
        QTRY_COMPARE(companyRequests(), 1);
        QTRY_VERIFY(!companies().isLoading());
        app.sidebar().setPage(MenuPage::statistika);
        QTRY_COMPARE(companyRequests(), 2);
        QVERIFY(app.server->lastRequest().query.isEmpty());
        QCOMPARE(app.server->requestsTo("/api/users/regions/").size(), 0);
        QTRY_VERIFY(!companies().isLoading());
        QVERIFY(companies().listQuery().isAll());
    }

    void refreshKeepsTheChoice() {
        openLoaded();
        QTest::mouseClick(regionButton("Navoiy viloyati"), Qt::LeftButton);
        QTRY_VERIFY(!companies().isLoading());
        app.server->clearRequests();
        // Refresh reloads regions and companies and keeps the chosen region, sending region_id=7.
        QAbstractButton *refresh = screen()->findChild<QAbstractButton *>("refreshButtonFace");
        QVERIFY(refresh);
        QTest::mouseClick(refresh, Qt::LeftButton);
        QTRY_COMPARE(companyRequests(), 1);
        QCOMPARE(app.server->requestsTo("/api/users/regions/").size(), 1);
        QCOMPARE(app.server->lastRequest().query, QStringLiteral("region_id=7"));
        QTRY_VERIFY(!companies().isLoading());
        QTRY_VERIFY(regionButton("Navoiy viloyati"));
        QVERIFY(regionButton("Navoiy viloyati")->isSelected());
    }

    void englishNamesAndFlags() {
        openLoaded(AppLocale::en);
        QVERIFY(regionButton("All"));
        // The English label maps to the same flag file, while the flag's key is the label shown.
        RegionButton *bukhara = regionButton("Bukhara Region");
        QVERIFY(bukhara);
        QTest::mouseClick(bukhara, Qt::LeftButton);
        QTRY_VERIFY(!companies().isLoading());
        QCOMPARE(screen()->flagView()->assetPath(), QStringLiteral("assets/images/flag_uzb/buxoro.png"));
        QCOMPARE(screen()->flagView()->key(), QStringLiteral("Bukhara Region"));
        QTRY_VERIFY(!screen()->flagView()->isAnimating());
        // The new rows show once the event loop has run after the load.
        QTRY_VERIFY(activityRow("[en] Hunarmandchilik"));
        QVERIFY(activityRow("Tourism and Hospitality"));
        QCOMPARE(activityRow("Tourism and Hospitality")->countText(), QStringLiteral("1 pcs."));
        QVERIFY(grabTo(app.window.get(), "stats_en_buxoro"));
    }
};

QTEST_MAIN(TestStatsScreen)
#include "tst_stats_screen.moc"
