/*
 * Exercises CategoryShopsScreen inside the full app window from AppFixture, signed in as a seller
 * against a local server. It covers the media URL rule, the header for each activity and region,
 * cards, logos and grid spacing, the empty state, markup names in tooltips, and 3,000 companies
 * shown through a windowed grid. Helpers return only the visible page and its visible cards,
 * because a replaced page may linger hidden. openActivity loads the activity types first, as the
 * statistics page does, then navigates and waits for exactly one companies request. cleanup clears
 * prepareRecords and stops the app, so each test starts from a fresh fixture.
 */
#include "fixtures/app_fixture.h"
#include "core/services/image_loader.h"
#include "core/widgets/media/network_image_view.h"
#include "core/widgets/lists/windowed_grid.h"
#include "features/stats/presentation/pages/category_shops_screen.h"
#include "features/stats/presentation/pages/company_media_url.h"
#include "features/stats/presentation/provider/companies_provider.h"
#include "features/stats/presentation/widgets/company_card.h"
#include "standin/standin_bulk.h"
#include "standin/standin_companies.h"
#include "standin/standin_media.h"

#include <QHelpEvent>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>

class TestCategoryShopsScreen : public QObject {
    Q_OBJECT
    AppFixture app;

    // The page shown now (a page that was just replaced may linger, hidden, until it is deleted).
    CategoryShopsScreen *screen() const {
        // findChildren may also return a page that is hidden and waiting for deletion, so the
        // first visible page is the one returned.
        for (CategoryShopsScreen *page : app.window->findChildren<CategoryShopsScreen *>()) {
            if (page->isVisible())
                return page;
        }
        return nullptr;
    }
    // The CompaniesProvider registered in Providers, whose query and loading state the tests
    // check.
    CompaniesProvider &companies() const { return Providers::of<CompaniesProvider>(); }
    QList<CompanyCard *> cards() const {
        QList<CompanyCard *> shown;
        // Hidden cards are skipped.
        for (CompanyCard *card : screen()->findChildren<CompanyCard *>()) {
            if (card->isVisible())
                shown.append(card);
        }
        return shown;
    }
    CompanyCard *card(const QString &name) const {
        // The first visible card whose company name matches exactly, or nullptr if none does.
        for (CompanyCard *c : cards()) {
            if (c->company().name == name)
                return c;
        }
        return nullptr;
    }

    // The console on the companies of an activity (types loaded first, as the statistics page does).
    void openActivity(qint64 activityId, const QString &name, std::optional<qint64> regionId,
                      std::optional<QString> regionName) {
        app.startSignedIn(AppFixture::Role::seller, MenuPage::statistika);
        QTRY_VERIFY(!companies().activityTypes().isEmpty());
        QTRY_VERIFY(!companies().isLoading());
        QTest::qWait(100); // the splash of the fixture's first route may still be loading
        // Checked again after the pause, because a load started during the wait would otherwise
        // still be running when the page is opened.
        QTRY_VERIFY(!companies().isLoading());
        // After clearing, the count below covers only the request made by the navigation.
        app.server->clearRequests();
        app.sidebar().goToActivity(activityId, name, regionId, regionName);
        QTRY_VERIFY(screen());
        // Exactly one request, so the page must not fetch the list twice.
        QTRY_COMPARE(app.server->requestsTo("/api/users/companies/").size(), 1);
        QTRY_VERIFY(!companies().isLoading());
        // The provider's query carries the region and the activity that goToActivity was given.
        QCOMPARE(companies().listQuery(), (CompaniesProvider::ListQuery{regionId, activityId}));
    }

    // The grid is found by its object name "shopsGrid".
    WindowedGrid *grid() const { return screen()->findChild<WindowedGrid *>("shopsGrid"); }
    QSet<QString> logosInSight() const {
        QSet<QString> paths;
        // Every shown cell is cast to CompanyCard, so every shown cell must be one; the collected
        // paths are those of their logo URLs.
        for (int index : grid()->shownIndexes())
            paths.insert(qobject_cast<CompanyCard *>(grid()->cell(index))->logo()->url().path());
        return paths;
    }
    // nullptr whenever the focus is not on a card, as qobject_cast gives.
    CompanyCard *focusedCard() const { return qobject_cast<CompanyCard *>(QApplication::focusWidget()); }

private slots:
    void cleanup() {
        // Cleared before stopping, so the fixture shared by later slots does not seed the bulk
        // records again.
        app.prepareRecords = nullptr;
        app.stop();
    }

    void mediaRule_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("http stays") << "http://x"
                                    << "http://x";
        QTest::newRow("https stays") << "https://cdn/a.png"
                                     << "https://cdn/a.png";
        QTest::newRow("rooted") << "/m/a.png"
                                << "https://s.uz/m/a.png";
        QTest::newRow("bare") << "m/a.png"
                              << "https://s.uz/m/a.png";
        QTest::newRow("capitals are a path") << "HTTP://x"
                                             << "https://s.uz/HTTP://x";
    }
    void mediaRule() {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(companyMediaUrl(path, "https://s.uz"), expected);
        QCOMPARE(companyMediaUrl(path, "https://s.uz/"), expected);
    }

    // The title is always the activity name. The region line shows only for a named region other
    // than "Barchasi", which is hidden like no region at all.
    void header_data() {
        QTest::addColumn<QString>("activity");
        QTest::addColumn<QString>("region");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("under");
        QTest::newRow("no region") << "Savdo"
                                   << ""
                                   << "Savdo"
                                   << "";
        QTest::newRow("Barchasi hidden") << "Savdo"
                                         << "Barchasi"
                                         << "Savdo"
                                         << "";
        QTest::newRow("a region") << "Savdo"
                                  << "Buxoro viloyati"
                                  << "Savdo"
                                  << "Buxoro viloyati";
    }
    void header() {
        QFETCH(QString, activity);
        QFETCH(QString, region);
        QFETCH(QString, title);
        QFETCH(QString, under);
        // Region id 2 is passed whenever a region name is, so the query carries it.
        openActivity(2, activity, region.isEmpty() ? std::nullopt : std::optional<qint64>(2),
                     region.isEmpty() ? std::nullopt : std::optional<QString>(region));
        QCOMPARE(screen()->titleLabel()->text(), title);
        // The region label must be hidden exactly when the expected text is empty.
        QCOMPARE(screen()->regionLabel()->isVisible(), !under.isEmpty());
        QCOMPARE(screen()->regionLabel()->text(), under);
    }

    // With no activity chosen, the page lists every seeded company under the generic title, and
    // the query is the all query.
    void titleWithoutActivity() {
        app.startSignedIn(AppFixture::Role::seller, MenuPage::haridorlar);
        QTRY_VERIFY(screen());
        QCOMPARE(screen()->titleLabel()->text(), QStringLiteral("Korxonalar"));
        // All companies, no activity to narrow by.
        QTRY_COMPARE(cards().size(), app.server->state().area<StandinCompaniesState>().companies.size());
        QVERIFY(companies().listQuery().isAll());
    }

    // Activity 1 without a region sends the request with no query string and shows six cards.
    void cardsOfAnActivity() {
        openActivity(1, "Ishlab chiqarish", std::nullopt, std::nullopt);
        QVERIFY(app.server->requestsTo("/api/users/companies/").first().query.isEmpty());
        QTRY_COMPARE(cards().size(), 6);
        // Logos: a picture, a path that leads nowhere (shop icon), none (shop icon).
        CompanyCard *withLogo = card("Zarafshon Agro MChJ");
        QVERIFY(withLogo);
        // Logo URLs point at the server's /media/ path.
        QVERIFY(withLogo->logo()->url().toString().startsWith(app.server->baseUrl().toString() + "/media/"));
        // Once loaded, the picture sits in ImageLoader's cache under the logo's URL and box size.
        QTRY_VERIFY(!ImageLoader::instance()
                         .cached(withLogo->logo()->url(), withLogo->logo()->pictureBox())
                         .isNull());
        CompanyCard *noLogo = card("Qarshi Gaz Ta'minot");
        QVERIFY(noLogo && !noLogo->logo()->isVisible());
        // The subtitle joins category and district with a bullet between spaces.
        QCOMPARE(noLogo->subtitle(), QString::fromUtf8("Ishlab chiqaruvchi \u2022 Qarshi shahri"));
        // The grid: two columns 20 apart, each card five times as wide as high.
        const QRect a = cards()[0]->geometry();
        const QRect b = cards()[1]->geometry();
        // QRect::right is left + width - 1, so left - right - 1 is the pixel gap between adjacent
        // cards.
        QCOMPARE(b.left() - a.right() - 1, 20);
        // Up to 5 px of slack for rounding in the 5:1 ratio.
        QVERIFY2(qAbs(a.width() - 5 * a.height()) <= 5,
                 qPrintable(QString::number(a.width()) + "x" + QString::number(a.height())));
        // Saves a screenshot of the window for inspection.
        QVERIFY(grabTo(app.window.get(), "shops_uz"));

        // Clicking a card opens the organization page for that company's profileId.
        QTest::mouseClick(withLogo, Qt::LeftButton);
        QCOMPARE(app.sidebar().currentPage(), MenuPage::tashkilotMalumoti);
        QCOMPARE(app.sidebar().profileId(), std::optional<qint64>(withLogo->company().profileId));
    }

    // Activity 5 in region 13 shows one card; its logo fails to load and is then hidden.
    void brokenLogoAndRegion() {
        openActivity(5, "Qurilish", 13, QStringLiteral("Toshkent shahri"));
        QCOMPARE(app.server->requestsTo("/api/users/companies/").first().query,
                 QStringLiteral("region_id=13"));
        QTRY_COMPARE(cards().size(), 1);
        CompanyCard *broken = cards().first();
        QTRY_COMPARE(broken->logo()->state(), NetworkImageView::State::failed);
        QVERIFY(!broken->logo()->isVisible());
    }

    // Activity 11 has no companies, so the empty widget shows, and the back button returns to
    // statistics with the activity still selected.
    void emptyStateAndBack() {
        openActivity(11, "Moliya va bank", std::nullopt, std::nullopt);
        QVERIFY(cards().isEmpty());
        QTRY_VERIFY(screen()->findChild<QWidget *>("shopsEmpty"));
        QVERIFY(grabTo(app.window.get(), "shops_uz_empty"));
        QTest::mouseClick(screen()->findChild<QPushButton *>("shopsBack"), Qt::LeftButton);
        QCOMPARE(app.sidebar().currentPage(), MenuPage::statistika);
        QCOMPARE(app.sidebar().activityId(), std::optional<qint64>(11)); // the selection stays
    }

    // A company whose name looks like markup: hovered, its card's tip shows the name as typed (as rich
    // text the image tag would make Qt read that file).
    void hoveredMarkupNameShowsAsTyped() {
        // The name holds an img tag and an ampersand, so reading it as markup would change the
        // text shown.
        const QString name = QStringLiteral("Acme<img src=\"x.png\"> & Co");
        app.startSignedIn(AppFixture::Role::seller, MenuPage::statistika);
        QTRY_VERIFY(!companies().activityTypes().isEmpty());
        QTRY_VERIFY(!companies().isLoading());
        bool renamed = false;
        // The company is renamed in the server's list entries before navigation, so the page loads
        // the new name.
        for (StandinCompany &company : app.server->state().area<StandinCompaniesState>().companies) {
            if (company.listEntry.value("name", std::string()) == "Zarafshon Agro MChJ") {
                company.listEntry["name"] = name.toStdString();
                renamed = true;
            }
        }
        QVERIFY(renamed);
        app.sidebar().goToActivity(1, QStringLiteral("Ishlab chiqarish"), std::nullopt, std::nullopt);
        QTRY_VERIFY(screen() && card(name));
        CompanyCard *hovered = card(name);
        QTRY_VERIFY(hovered->isVisible() && hovered->width() > 0);
        // A ToolTip help event sent straight to the card, at a point inside it, brings up its tip
        // without moving the mouse.
        QHelpEvent hover(QEvent::ToolTip, QPoint(20, 20), hovered->mapToGlobal(QPoint(20, 20)));
        QApplication::sendEvent(hovered, &hover);
        QLabel *tip = nullptr;
        // The tip is found by its internal class name QTipLabel among the top-level widgets.
        QTRY_VERIFY([&] {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (top->inherits("QTipLabel") && top->isVisible())
                    tip = qobject_cast<QLabel *>(top);
            }
            return tip != nullptr;
        }());
        QTextDocument shown;
        // The tip's text is rendered the way Qt decides, as HTML if it might be rich text and as
        // plain text otherwise; either way the result must equal the name.
        if (Qt::mightBeRichText(tip->text()))
            shown.setHtml(tip->text());
        else
            shown.setPlainText(tip->text());
        QCOMPARE(shown.toPlainText(), name);
        QVERIFY(grabTo(tip, "shops_markup_name_tip"));
        // Hides the tip so it does not linger into the next test.
        QToolTip::hideText();
    }

    // 3,000 companies of one activity, each with a logo of its own: the first cards show, only those near
    // the view are made and only those in sight ask for their logos; the keyboard walks the cards in
    // order, scrolling with it; the 2,000th card, scrolled to, opens its company.
    void busyActivity() {
        // Adds 3,000 bulk companies of activity 1 before the app starts; with the six seeded ones
        // this makes 3006 cells.
        app.prepareRecords = [](StandinState &state) { seedBulkCompanies(state, 3000, 1); };
        openActivity(1, "Ishlab chiqarish", std::nullopt, std::nullopt);
        QTRY_VERIFY(grid() && grid()->count() == 3006);
        QTRY_VERIFY(grid()->cell(0) && grid()->cell(0)->isVisible());
        app.settle();
        // Fewer than 100 card widgets exist, because cells are made only near the view.
        QVERIFY(screen()->findChildren<CompanyCard *>().size() < 100);
        // Logos in sight are collected at each view position and later compared with what the
        // server served.
        QSet<QString> seen = logosInSight();

        // Tab goes to the next card, Down to the one below, and the view follows the focus.
        auto *first = qobject_cast<CompanyCard *>(grid()->cell(0));
        first->setFocus(Qt::TabFocusReason);
        QTest::keyClick(first, Qt::Key_Tab);
        QCOMPARE(grid()->indexOf(focusedCard()), 1);
        for (int i = 0; i < 30; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        // Two columns per row, so 30 Downs from index 1 land on 1 + 30 × 2 = 61.
        QCOMPARE(grid()->indexOf(focusedCard()), 61);
        // The view has scrolled so that the focused cell is shown.
        QVERIFY(grid()->shownIndexes().contains(61));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        // Backtab steps back by one, from 61 to 60.
        QCOMPARE(grid()->indexOf(focusedCard()), 60);
        app.settle();
        seen += logosInSight();

        const int index = 1999;
        // showCell scrolls to index 1999 and returns its cell.
        auto *card = qobject_cast<CompanyCard *>(grid()->showCell(index));
        QVERIFY(card);
        app.settle();
        seen += logosInSight();
        // Bulk names are numbered after the six seeded companies, so index 1999 gives number 1999
        // - 6 + 1 = 1994.
        QCOMPARE(card->company().name,
                 QStringLiteral("Navbatdagi korxona ") + QString::number(index - 6 + 1));
        QTRY_COMPARE(card->logo()->state(), NetworkImageView::State::loaded);
        QCOMPARE(card->logo()->url().path(), bulkCompanyLogoPath(index - 6 + 1));
        QVERIFY(grabTo(app.window.get(), "shops_busy_uz"));

        QSet<QString> asked;
        // Server media hits keyed by path; only the bulk logo paths are kept.
        const auto &hits = app.server->state().area<StandinMediaState>().hits;
        for (auto it = hits.begin(); it != hits.end(); ++it) {
            if (it.key().startsWith(QStringLiteral("/media/bulk/")))
                asked.insert(it.key());
        }
        QVERIFY(asked.contains(bulkCompanyLogoPath(index - 6 + 1)));
        // Every bulk logo the server served must have been in sight at one of the sampled
        // positions; any that were not are printed.
        QVERIFY2(seen.contains(asked), qPrintable(QStringList((asked - seen).values()).join(u' ') +
                                                  QStringLiteral(" were not in sight")));

        QTest::mouseClick(card, Qt::LeftButton);
        QCOMPARE(app.sidebar().currentPage(), MenuPage::tashkilotMalumoti);
        QCOMPARE(app.sidebar().profileId(), std::optional<qint64>(card->company().profileId));
    }

    // A default Company with only a name has a subtitle that is just the bullet between spaces,
    // and a hidden logo in the empty state.
    void emptyCategoryAndDistrict() {
        Company bare;
        bare.name = QStringLiteral("Bo'sh");
        CompanyCard card(bare);
        QCOMPARE(card.subtitle(), QString::fromUtf8(" \u2022 "));
        QVERIFY(!card.logo()->isVisible());
        QCOMPARE(card.logo()->state(), NetworkImageView::State::empty);
    }
};

// Widget tests need QTEST_MAIN's full QApplication.
QTEST_MAIN(TestCategoryShopsScreen)
#include "tst_category_shops_screen.moc"
