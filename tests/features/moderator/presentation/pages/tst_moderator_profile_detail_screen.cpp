/*
 * Checks the moderator's profile review page against the fixture's scripted server. Each test
 * signs in as a moderator, reads the demo pending-profile queue through ModeratorProvider, pushes
 * a ModeratorProfileDetailScreen for one id and waits until it stops loading. The checks find
 * labels and widgets by object name: the header, the six caption and value rows, the avatar and
 * photo grid, the placeholders for missing data, and the approve and reject buttons. Decision
 * tests script the decision endpoint's reply and then check the fixture's notice, the navigator's
 * depth and the requests the server received. Two tests save screenshots with grabTo.
 */
#include "fixtures/app_fixture.h"
#include "core/widgets/media/network_image_view.h"
#include "features/moderator/presentation/pages/moderator_profile_detail_screen.h"
#include "features/moderator/presentation/provider/moderator_navigation.h"
#include "features/moderator/presentation/provider/moderator_provider.h"
#include "features/moderator/presentation/widgets/ratio_grid.h"
#include "features/moderator/presentation/widgets/review_app_bar.h"
#include "i18n/translations.h"
#include "fixtures/moderation_paths.h"

#include <QAccessible>
#include <QPushButton>
#include <QToolButton>

class TestModeratorProfileDetailScreen : public QObject {
    Q_OBJECT
    AppFixture f;

    // The demo's pending profiles, in list order.
    QList<PendingProfile> pending() {
        // Blocks on the provider's fetch coroutine with QCoro::waitFor, so the list is filled
        // before a test indexes it. The tests index up to entry 2, so they need at least three
        // pending profiles.
        ModeratorProvider &provider = Providers::of<ModeratorProvider>();
        QCoro::waitFor(provider.fetchPendingProfiles());
        return provider.pendingProfiles();
    }
    // Pushes the page onto the fixture's navigator and returns it only once loading has ended.
    // QTRY_VERIFY returns from its function on failure, which a pointer-returning method can't do,
    // so it runs inside an immediately called void lambda. settle() then lets layout finish before
    // any geometry is read.
    ModeratorProfileDetailScreen *review(qint64 id) {
        auto *page = new ModeratorProfileDetailScreen(id);
        f.nav->pushPage(page);
        [&] { QTRY_VERIFY(!page->isLoading()); }();
        f.settle();
        return page;
    }
    // Collects the value labels in findChildren order. The tests treat that order as row order, so
    // the first label is the manager row.
    static QStringList valuesOf(QWidget *page) {
        QStringList values;
        for (QLabel *label : page->findChildren<QLabel *>("profileReviewValue"))
            values << label->text();
        return values;
    }

private slots:
    // Each test gets a fresh signed-in moderator session, and cleanup() stops it again.
    void init() { f.startSignedIn(AppFixture::Role::moderator); }
    void cleanup() { f.stop(); }

    // The first queue entry has every field filled and four photos.
    void fullProfile() {
        const QList<PendingProfile> queue = pending();
        ModeratorProfileDetailScreen *page = review(queue[0].profileId);
        QCOMPARE(page->findChild<ReviewAppBar *>()->title(), t().moderator.profileDetails);
        QCOMPARE(page->findChild<QLabel *>("profileReviewName")->text(),
                 QStringLiteral("Samarqand Non Savdo MChJ"));
        QCOMPARE(page->findChild<QLabel *>("profileReviewPlace")->text(),
                 QStringLiteral("Samarqand viloyati, Urgut tumani"));
        const QStringList values = valuesOf(page);
        // Six rows; only the first and the last values are checked here.
        QCOMPARE(values.size(), 6);
        QCOMPARE(values[0], QStringLiteral("Rahimov Bekzod"));
        QCOMPARE(values[5], QStringLiteral("2019-06-01"));
        // A screen reader reads a row's caption with its value.
        QLabel *manager = page->findChildren<QLabel *>("profileReviewValue").first();
        // The value label's accessible name joins the caption, a colon and a space, and then the
        // value.
        QCOMPARE(QAccessible::queryAccessibleInterface(manager)->text(QAccessible::Name),
                 t().moderator.manager + ": Rahimov Bekzod");
        // The avatar shows the first photo; the grid all four, as one row of three and one cell.
        auto *avatar = qobject_cast<NetworkImageView *>(page->findChild<QWidget *>("profileReviewAvatar"));
        QVERIFY(avatar);
        auto *grid = page->findChild<RatioGrid *>("profileReviewPhotos");
        QVERIFY(grid);
        QCOMPARE(grid->count(), 4);
        // The avatar and the first grid cell load from the same address.
        QCOMPARE(avatar->url(), qobject_cast<NetworkImageView *>(grid->cell(0))->url());
        // With four cells, cells 0 and 2 share a top and cell 3 starts a new row at the left edge,
        // so the grid has three columns.
        QCOMPARE(grid->cell(0)->geometry().top(), grid->cell(2)->geometry().top());
        QVERIFY(grid->cell(3)->geometry().top() > grid->cell(2)->geometry().bottom());
        QCOMPARE(grid->cell(3)->geometry().left(), grid->cell(0)->geometry().left());
        QCOMPARE(grid->cell(0)->width(), grid->cell(0)->height());
        // QRect::right() is inclusive, so left minus right minus one counts the empty pixels
        // between two cells. A right edge at 99 and a next left at 110 gives a gap of 10.
        QCOMPARE(grid->cell(1)->geometry().left() - grid->cell(0)->geometry().right() - 1, 10);
        // Waits for the last photo to load so the screenshot shows pictures and not placeholders.
        QTRY_COMPARE(qobject_cast<NetworkImageView *>(grid->cell(3))->state(),
                     NetworkImageView::State::loaded);
        QVERIFY(grabTo(f.window.get(), "profile_review_uz"));
    }

    // The third queue entry has no name, no place, no row values and no photos.
    void namelessProfile() {
        const QList<PendingProfile> queue = pending();
        ModeratorProfileDetailScreen *page = review(queue[2].profileId);
        QCOMPARE(page->findChild<QLabel *>("profileReviewName")->text(), t().moderator.unnamed);
        // The region and the district each fall back to a dash and are joined by ", ".
        QCOMPARE(page->findChild<QLabel *>("profileReviewPlace")->text(), QStringLiteral("-, -"));
        QCOMPARE(valuesOf(page), QStringList(6, QStringLiteral("-")));
        QVERIFY(page->findChild<QLabel *>("profileReviewNoImages"));
        // Once the no-images label is shown, there is no NetworkImageView under the avatar's name.
        QVERIFY(!qobject_cast<NetworkImageView *>(page->findChild<QWidget *>("profileReviewAvatar")));
    }

    // Three replies that carry no usable profile: a JSON null with status 200, a 404 with a detail
    // message, and a 200 whose "images" is a number.
    void replyWithoutProfile_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::newRow("data null") << QByteArray("null") << 200;
        QTest::newRow("not found") << QByteArray(R"({"detail":"Topilmadi."})") << 404;
        QTest::newRow("unreadable") << QByteArray(R"({"images": 3})") << 200;
    }
    // Whichever reply arrives, the page holds no profile, shows the no-data text and offers no
    // approve button.
    void replyWithoutProfile() {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        f.server->script("GET", "/api/users/companies/77/",
                         ScriptedReply::raw(body, "application/json", status));
        ModeratorProfileDetailScreen *page = review(77);
        QVERIFY(!page->profile());
        QCOMPARE(page->findChild<QLabel *>("profileReviewNoData")->text(), t().moderator.noData);
        QVERIFY(!page->approveButton());
    }

    // The navigation value is set before a second startSignedIn, so that session opens with the
    // pending-profiles page selected.
    void approveClosesThePage() {
        ModeratorNavigation::currentPage().setValue(ModeratorMenuPage::pendingProfiles);
        f.startSignedIn(AppFixture::Role::moderator);
        const QList<PendingProfile> queue = pending();
        ModeratorProfileDetailScreen *page = review(queue[1].profileId);
        // QPointer turns null once the page is deleted, so the QTRY below waits for the page to be
        // destroyed, not just hidden.
        QPointer<ModeratorProfileDetailScreen> alive(page);
        // A double click sends one decision: the buttons wait for the answer.
        clickButton(page->approveButton());
        QVERIFY(!page->approveButton()->isEnabled() && !page->rejectButton()->isEnabled());
        // The second click lands on a disabled button, and the request count checked below stays
        // at one.
        clickButton(page->approveButton());
        QTRY_COMPARE(f.noticeKind(), QStringLiteral("success"));
        QCOMPARE(f.noticeText(), t().moderator.approved);
        QTRY_VERIFY(!alive);
        // Only the root page is left on the navigator.
        QCOMPARE(f.nav->depth(), 1);
        QCOMPARE(f.server->requestsTo(kProfileDecisionPath).size(), 1);
        QCOMPARE(f.server->requestsTo(kProfileDecisionPath)[0].field("action"), std::optional<QString>("approve"));
        // The provider's own list has dropped the approved profile.
        for (const PendingProfile &p : Providers::of<ModeratorProvider>().pendingProfiles())
            QVERIFY(p.profileId != queue[1].profileId);
        // currentPage() is reached through the class, not the fixture, so it is set back to the
        // dashboard for the tests that follow.
        ModeratorNavigation::currentPage().setValue(ModeratorMenuPage::dashboard);
    }

    // A 403 on the rejection leaves the page open. The notice shows the server's detail behind a
    // "detail: " prefix, and the reject button works again.
    void refusedRejectionStaysOpen() {
        const QList<PendingProfile> queue = pending();
        ModeratorProfileDetailScreen *page = review(queue[0].profileId);
        f.server->script("POST", kProfileDecisionPath, ScriptedReply::detail(QStringLiteral("Ruxsat yo'q."), 403));
        clickButton(page->rejectButton());
        QTRY_COMPARE(f.noticeKind(), QStringLiteral("error"));
        QCOMPARE(f.noticeText(), QStringLiteral("detail: Ruxsat yo'q."));
        QCOMPARE(f.page<ModeratorProfileDetailScreen>(), page);
        QVERIFY(page->rejectButton()->isEnabled());
    }

    // A profile reply with no id still fills the page, but both decision buttons stay disabled.
    void profileWithoutIdCannotBeDecided() {
        f.server->script("GET", "/api/users/companies/0/",
                         ScriptedReply::json(Json::parse(R"({"organization_name": "Id yoq"})")));
        ModeratorProfileDetailScreen *page = review(0);
        QVERIFY(page->profile());
        QVERIFY(!page->approveButton()->isEnabled());
        QVERIFY(!page->rejectButton()->isEnabled());
    }

    // The review bar's back arrow destroys the page and returns the route to /dashboard.
    void backArrowCloses() {
        ModeratorProfileDetailScreen *page = review(pending()[0].profileId);
        QPointer<ModeratorProfileDetailScreen> alive(page);
        clickButton(page->findChild<ReviewAppBar *>()->backButton());
        QTRY_VERIFY(!alive);
        QCOMPARE(f.path(), QStringLiteral("/dashboard"));
    }

    // In every language the captions stand in one column wide enough for the longest of them and a gap,
    // so none touches its value and the values stay aligned.
    void captionsKeepTheirGap_data() {
        QTest::addColumn<AppLocale>("locale");
        QTest::newRow("uz") << AppLocale::uz;
        QTest::newRow("en") << AppLocale::en;
        QTest::newRow("ru") << AppLocale::ru;
        QTest::newRow("zh") << AppLocale::zh;
    }
    // Runs once per locale from the data table above, each time in a new session in that language.
    void captionsKeepTheirGap() {
        QFETCH(AppLocale, locale);
        f.startSignedIn(AppFixture::Role::moderator, MenuPage::statistika, locale);
        ModeratorProfileDetailScreen *page = review(pending()[0].profileId);
        // A row's caption is the label that names its value.
        QList<QLabel *> captions;
        // Row captions are the labels with a buddy set. The value labels inside the same rows have
        // none.
        for (QWidget *row : page->findChildren<QWidget *>("profileReviewRow")) {
            for (QLabel *label : row->findChildren<QLabel *>()) {
                if (label->buddy())
                    captions.append(label);
            }
        }
        QCOMPARE(captions.size(), 6);
        for (QLabel *caption : captions) {
            QCOMPARE(caption->width(), captions.first()->width());
            // Each caption's text plus 8 pixels must fit its column. Text 92 pixels wide needs a
            // column of at least 100.
            const int text = caption->fontMetrics().horizontalAdvance(caption->text());
            QVERIFY2(text + 8 <= caption->width(),
                     qPrintable(caption->text() + QStringLiteral(" needs ") + QString::number(text) +
                                QStringLiteral(" pixels in a column of ") + QString::number(caption->width())));
        }
    }

    // Opens the second queue entry in Chinese and waits for its first photo before the screenshot.
    void inChinese() {
        f.startSignedIn(AppFixture::Role::moderator, MenuPage::statistika, AppLocale::zh);
        ModeratorProfileDetailScreen *page = review(pending()[1].profileId);
        QCOMPARE(page->findChild<ReviewAppBar *>()->title(), QStringLiteral("资料详情"));
        auto *grid = page->findChild<RatioGrid *>("profileReviewPhotos");
        QTRY_COMPARE(qobject_cast<NetworkImageView *>(grid->cell(0))->state(),
                     NetworkImageView::State::loaded);
        QVERIFY(grabTo(f.window.get(), "profile_review_zh"));
    }
};

QTEST_MAIN(TestModeratorProfileDetailScreen)
#include "tst_moderator_profile_detail_screen.moc"
