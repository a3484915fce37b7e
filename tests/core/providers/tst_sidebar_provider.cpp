#include "core/providers/sidebar_provider.h"

#include <QSignalSpy>
#include <QTest>

class TestSidebarProvider : public QObject {
    Q_OBJECT
private slots:
    void startsOnStatisticsWithNothingSelected() {
        SidebarProvider s;
        QCOMPARE(s.currentPage(), MenuPage::statistika);
        QCOMPARE(s.openSection(), std::nullopt);
        QCOMPARE(s.regionId(), std::nullopt);
        QCOMPARE(s.profileId(), std::nullopt);
        QCOMPARE(s.activityId(), std::nullopt);
        QCOMPARE(s.regionName(), std::nullopt);
        QCOMPARE(s.activityName(), std::nullopt);
    }

    void everyOperationNotifiesOnceAfterItsChanges() {
        SidebarProvider s;
        QSignalSpy spy(&s, &ChangeNotifier::changed);
        // What a listener sees when it is told: the changes are all made already.
        QList<MenuPage> seenPages;
        connect(&s, &ChangeNotifier::changed, this, [&] { seenPages.append(s.currentPage()); });

        s.setPage(MenuPage::zaxira);
        QCOMPARE(spy.count(), 1);
        s.setPage(MenuPage::zaxira); // the same page still notifies
        QCOMPARE(spy.count(), 2);
        s.toggleSection("products");
        QCOMPARE(spy.count(), 3);
        s.goToShopDetail(7);
        QCOMPARE(spy.count(), 4);
        s.goToActivity(3, "Savdo", 12, QStringLiteral("Toshkent shahri"));
        QCOMPARE(spy.count(), 5);
        QCOMPARE(seenPages, (QList<MenuPage>{MenuPage::zaxira, MenuPage::zaxira, MenuPage::zaxira,
                                             MenuPage::tashkilotMalumoti, MenuPage::haridorlar}));
    }

    void toggleSection_data() {
        QTest::addColumn<QStringList>("toggles");
        QTest::addColumn<QString>("open"); // empty for none
        QTest::newRow("one open") << QStringList{"products"} << "products";
        QTest::newRow("twice closes") << QStringList{"products", "products"} << "";
        QTest::newRow("another replaces") << QStringList{"products", "settings"} << "settings";
        QTest::newRow("reopen after another")
            << QStringList{"products", "settings", "products"} << "products";
        QTest::newRow("close after switch") << QStringList{"help", "customers", "customers"} << "";
    }
    void toggleSection() {
        QFETCH(QStringList, toggles);
        QFETCH(QString, open);
        SidebarProvider s;
        s.setPage(MenuPage::hisobotlar);
        for (const QString &key : toggles)
            s.toggleSection(key);
        QCOMPARE(s.openSection(), open.isEmpty() ? std::nullopt : std::optional<QString>(open));
        QCOMPARE(s.currentPage(), MenuPage::hisobotlar); // sections never change the page
    }

    void goToShopDetailKeepsTheDirectorySelection() {
        SidebarProvider s;
        s.goToActivity(3, "Savdo", 12, QStringLiteral("Toshkent shahri"));
        s.goToShopDetail(42);
        QCOMPARE(s.currentPage(), MenuPage::tashkilotMalumoti);
        QCOMPARE(s.profileId(), std::optional<qint64>(42));
        QCOMPARE(s.activityId(), std::optional<qint64>(3));
        QCOMPARE(s.activityName(), std::optional<QString>("Savdo"));
        QCOMPARE(s.regionId(), std::optional<qint64>(12));
        QCOMPARE(s.regionName(), std::optional<QString>("Toshkent shahri"));
    }

    void goToActivityWithoutRegionClearsThePreviousRegion() {
        SidebarProvider s;
        s.goToShopDetail(42);
        s.goToActivity(3, "Savdo", 12, QStringLiteral("Toshkent shahri"));
        s.goToActivity(5, "Transport", std::nullopt, std::nullopt);
        QCOMPARE(s.currentPage(), MenuPage::haridorlar);
        QCOMPARE(s.activityId(), std::optional<qint64>(5));
        QCOMPARE(s.activityName(), std::optional<QString>("Transport"));
        QCOMPARE(s.regionId(), std::nullopt);
        QCOMPARE(s.regionName(), std::nullopt);
        QCOMPARE(s.profileId(), std::optional<qint64>(42)); // stays
    }
};

QTEST_GUILESS_MAIN(TestSidebarProvider)
#include "tst_sidebar_provider.moc"
