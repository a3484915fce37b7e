/*
 * Checks that MainContent shows one page for the current SidebarProvider value. It keeps that page
 * while the value stays the same and builds a fresh one when the value changes. init registers
 * providers lazily, and the content reads SidebarProvider through Providers::of, so the providers
 * must be created before the content and destroyed after it. A data-driven test also checks, for
 * every menu page, whether it sits in a scroll area and that it keeps a 20 px margin.
 */
#include "core/providers/providers.h"
#include "core/providers/sidebar_provider.h"
#include "core/widgets/main_content.h"
#include "features/auth/presentation/pages/settings_password/settings_password_screen.h"
#include "features/chat/presentation/provider/chat_provider.h"
#include "features/finance/presentation/pages/finance_screen.h"
#include "i18n/locale_settings.h"

#include <QLabel>
#include <QScrollArea>
#include <QTest>

class TestMainContent : public QObject {
    Q_OBJECT
    std::unique_ptr<Providers> providers;
    std::unique_ptr<MainContent> content;

    // Resolves through the registry created in init, so it is only valid between init and cleanup.
    SidebarProvider &sidebar() { return Providers::of<SidebarProvider>(); }

private slots:
    void init() {
        LocaleSettings::instance().setLocale(AppLocale::uz);
        providers = std::make_unique<Providers>();
        providers->registerLazy<SidebarProvider>();
        providers->registerLazy<ChatProvider>(); // the chat page reads it
        content = std::make_unique<MainContent>();
        content->resize(900, 700);
        content->show();
    }
    void cleanup() {
        content.reset();
        providers.reset();
    }

    void opensOnStatistics() {
        QCOMPARE(content->shownValue(), std::optional<MenuPage>(MenuPage::statistika));
        QVERIFY(content->page());
    }

    void samePageKeptOtherDiscarded() {
        sidebar().setPage(MenuPage::zaxira);
        QPointer<QWidget> stock = content->page();
        QVERIFY(stock);
        stock->setProperty("state", 7); // what the page keeps while it is shown

        // The same value again, a section toggle, a directory selection: the page and its state stay.
        sidebar().setPage(MenuPage::zaxira);
        // Repeating the same value and toggling a sidebar section must both leave the shown page
        // object and its state untouched.
        sidebar().toggleSection("products");
        QCOMPARE(content->page(), stock.data());
        QCOMPARE(stock->property("state").toInt(), 7);

        sidebar().setPage(MenuPage::yangiBuyurtmaBilanIshlash);
        QVERIFY(content->page() != stock.data());
        QVERIFY(!stock->isVisible());
        QTRY_VERIFY(!stock); // discarded once the change is over

        sidebar().setPage(MenuPage::zaxira);
        QVERIFY(content->page());
        QVERIFY(!content->page()->property("state").isValid()); // started afresh
    }

    void directoryMovesKeepTheirPage() {
        // The second goToActivity must keep the same page object, while goToShopDetail switches to
        // the tashkilotMalumoti page and the old page is deleted afterwards.
        sidebar().goToActivity(3, "Savdo", std::nullopt, std::nullopt);
        QPointer<QWidget> companies = content->page();
        sidebar().goToActivity(4, "Transport", 12, QStringLiteral("Toshkent shahri"));
        QCOMPARE(content->page(), companies.data());
        sidebar().goToShopDetail(9);
        QCOMPARE(content->page()->property("menuPage").toString(), QStringLiteral("tashkilotMalumoti"));
        QTRY_VERIFY(!companies);
    }

    // Five pages are fixed in size; every other value is expected to sit inside a scroll area.
    void frames_data() {
        QTest::addColumn<MenuPage>("value");
        QTest::addColumn<bool>("fixed");
        for (MenuPage page : allMenuPages()) {
            const bool fixed = page == MenuPage::haridorlar || page == MenuPage::zaxira ||
                               page == MenuPage::mahsulotlarRoyxati ||
                               page == MenuPage::yangiBuyurtmaBilanIshlash || page == MenuPage::buyurtmalar;
            QTest::newRow(qPrintable(menuPageName(page))) << page << fixed;
        }
    }
    void frames() {
        QFETCH(MenuPage, value);
        QFETCH(bool, fixed);
        sidebar().setPage(value);
        QWidget *page = content->page();
        QVERIFY(page);
        QScrollArea *scroll = nullptr;
        // Walks up from the page until it reaches the content, keeping the outermost QScrollArea
        // found on the way.
        for (QWidget *w = page->parentWidget(); w && w != content.get(); w = w->parentWidget()) {
            if (auto *area = qobject_cast<QScrollArea *>(w))
                scroll = area;
        }
        QCOMPARE(scroll == nullptr, fixed);
        // Lets pending layout run before any geometry is read.
        QCoreApplication::processEvents();
        // A margin of 20 on every side.
        const QPoint topLeft = page->mapTo(content.get(), QPoint(0, 0));
        QCOMPARE(topLeft, QPoint(20, 20));
        if (fixed) {
            // A fixed page fills the content less 20 on each side, so at 900 by 700 it is 860 by
            // 660.
            QCOMPARE(page->height(), content->height() - 40);
            QCOMPARE(page->width(), content->width() - 40);
        } else {
            // A scrolled page spans the viewport width less 40; polled, since the viewport width
            // can still change after the first layout pass.
            QTRY_COMPARE(page->width(), scroll->viewport()->width() - 40);
        }
    }

    void placeholdersAndOwnPages() {
        // These two values show a placeholder label with the page name followed by " sahifasi", at
        // 30 pt and as plain text.
        for (MenuPage value : {MenuPage::tolovKartalari, MenuPage::yordamchi}) {
            sidebar().setPage(value);
            auto *label = qobject_cast<QLabel *>(content->page());
            QVERIFY(label);
            // Polishing applies the style sheet so the font size read below is the styled one.
            label->ensurePolished();
            QCOMPARE(label->text(), menuPageName(value) + " sahifasi");
            QCOMPARE(label->font().pointSize(), 30);
            QCOMPARE(label->textFormat(), Qt::PlainText);
        }
        sidebar().setPage(MenuPage::hisobotlar);
        auto *finance = qobject_cast<FinanceScreen *>(content->page());
        QVERIFY(finance);
        QCoreApplication::processEvents();
        // The finance page gets a fixed height of 400 and a width above 400.
        QCOMPARE(finance->height(), 400);
        QVERIFY(finance->width() > 400);
        sidebar().setPage(MenuPage::parolniAlmashtirish);
        QVERIFY(qobject_cast<SettingsPasswordScreen *>(content->page()));
    }
};

QTEST_MAIN(TestMainContent)
#include "tst_main_content.moc"
