/*
 * Checks the moderator's pending profiles page. open() selects that page before signing in and
 * waits for the list. Cards are PendingProfileCard children, and their captions, values and
 * buttons are found by object name. Decision tests script the decision endpoint, then compare
 * notices, the cards left and the fields of the request sent. The busy test seeds 3000 profiles
 * and checks the WindowedGrid's windowing, its spacing and its scroll position after a decision.
 */
#include "fixtures/app_fixture.h"
#include "core/widgets/custom_refresh_button.h"
#include "features/moderator/presentation/pages/moderator_profile_detail_screen.h"
#include "features/moderator/presentation/pages/pending_profiles_screen.h"
#include "features/moderator/presentation/provider/moderator_navigation.h"
#include "features/moderator/presentation/provider/moderator_provider.h"
#include "features/moderator/presentation/widgets/pending_page_frame.h"
#include "features/moderator/presentation/widgets/pending_profile_card.h"
#include "i18n/translations.h"
#include "core/widgets/lists/windowed_grid.h"
#include "features/moderator/presentation/widgets/review_app_bar.h"
#include "fixtures/moderation_paths.h"
#include "standin/standin_bulk.h"

#include <QPushButton>
#include <QToolButton>

class TestPendingProfilesScreen : public QObject {
    Q_OBJECT
    AppFixture f;

    PendingProfilesScreen *screen() const { return f.window->findChild<PendingProfilesScreen *>(); }
    // Returns an empty list until the page exists. The tests treat findChildren order as queue
    // order.
    QList<PendingProfileCard *> cards() const {
        return screen() ? screen()->findChildren<PendingProfileCard *>() : QList<PendingProfileCard *>();
    }
    // Opens the console's pending profiles page and waits for its list.
    void open(AppLocale locale = AppLocale::uz) {
        ModeratorNavigation::currentPage().setValue(ModeratorMenuPage::pendingProfiles);
        f.startSignedIn(AppFixture::Role::moderator, MenuPage::statistika, locale);
        QVERIFY(screen());
        QTRY_COMPARE(screen()->frame()->shows(), PendingPageFrame::Shows::list);
        f.settle();
    }
    // Each card has four value labels, read in findChildren order.
    static QStringList valuesOf(PendingProfileCard *card) {
        QStringList values;
        for (QLabel *label : card->findChildren<QLabel *>("profileCardValue"))
            values << label->text();
        return values;
    }

    WindowedGrid *list() const { return screen()->findChild<WindowedGrid *>("pendingProfilesList"); }

private slots:
    void cleanup() {
        f.prepareRecords = nullptr;
        f.stop();
        ModeratorNavigation::currentPage().setValue(ModeratorMenuPage::dashboard);
    }

    // The demo queue has three profiles, and the third has no name.
    void showsTheQueue() {
        open();
        const QList<PendingProfileCard *> list = cards();
        QCOMPARE(list.size(), 3);
        const auto &texts = t().moderator;
        QCOMPARE(list[0]->findChild<QLabel *>("profileCardName")->text(),
                 QStringLiteral("Samarqand Non Savdo MChJ"));
        QCOMPARE(list[0]->findChild<QLabel *>("profileCardPhone")->text(),
                 texts.phone + QStringLiteral(": +998901110011"));
        // The profile without a name: its title and a dash for every value it lacks.
        QCOMPARE(list[2]->findChild<QLabel *>("profileCardName")->text(), texts.unnamedOrg);
        QCOMPARE(list[2]->findChild<QLabel *>("profileCardPhone")->text(),
                 texts.phone + QStringLiteral(": -"));
        QCOMPARE(list[2]->findChild<QLabel *>("profileCardCategory")->text(),
                 texts.category + QStringLiteral(": -"));
        const QStringList values = valuesOf(list[2]);
        QCOMPARE(values.size(), 4);
        // The first value is left out, since it repeats the account's phone.
        QCOMPARE(values.mid(1), QStringList({"-", "-", "-"})); // the user name is the account's phone
        QVERIFY(grabTo(f.window.get(), "pending_profiles_uz"));
    }

    // The captions' column is 100 wide, or wider where a language's caption needs it ("Руководитель:").
    void captionsAreWholeInEveryLanguage_data() {
        QTest::addColumn<AppLocale>("locale");
        QTest::newRow("uz") << AppLocale::uz;
        QTest::newRow("en") << AppLocale::en;
        QTest::newRow("ru") << AppLocale::ru;
        QTest::newRow("zh") << AppLocale::zh;
    }
    // Each locale opens its own session. All four captions must be at least 100 wide, hold their
    // whole text and share one width.
    void captionsAreWholeInEveryLanguage() {
        QFETCH(AppLocale, locale);
        open(locale);
        const QList<QLabel *> captions = cards().first()->findChildren<QLabel *>("profileCardCaption");
        QCOMPARE(captions.size(), 4);
        for (QLabel *caption : captions) {
            QVERIFY2(caption->width() >= 100, qPrintable(caption->text()));
            QVERIFY2(caption->fontMetrics().horizontalAdvance(caption->text()) <= caption->width(),
                     qPrintable(caption->text() + QStringLiteral(" is cut at ") + QString::number(caption->width())));
            QCOMPARE(caption->width(), captions.first()->width());
        }
    }

    // Rejecting from a card removes it locally. The decision request names the profile and the
    // "reject" action.
    void acceptedRejectionLeavesTheList() {
        open();
        const qint64 id = cards()[1]->profileId();
        clickButton(cards()[1]->rejectButton());
        QTRY_COMPARE(f.noticeKind(), QStringLiteral("success"));
        QCOMPARE(f.noticeText(), t().moderator.profileRejected);
        QTRY_COMPARE(cards().size(), 2);
        for (PendingProfileCard *card : cards())
            QVERIFY(card->profileId() != id);
        QCOMPARE(f.server->requestsTo(kPendingProfilesPath).size(), 1); // no new request for the list
        const StandinRequest decision = f.server->requestsTo(kProfileDecisionPath).value(0);
        QCOMPARE(decision.field("profile_id"), std::optional<QString>(QString::number(id)));
        QCOMPARE(decision.field("action"), std::optional<QString>("reject"));
    }

    // A 400 on an approval shows the server's detail and keeps all three cards.
    void refusedApprovalKeepsTheCard() {
        open();
        f.server->script("POST", kProfileDecisionPath,
                         ScriptedReply::detail(QStringLiteral("Profil allaqachon ko'rib chiqilgan."), 400));
        clickButton(cards()[0]->approveButton());
        QTRY_COMPARE(f.noticeKind(), QStringLiteral("error"));
        QCOMPARE(f.noticeText(), QStringLiteral("detail: Profil allaqachon ko'rib chiqilgan."));
        QTRY_COMPARE(screen()->frame()->shows(), PendingPageFrame::Shows::list);
        QCOMPARE(cards().size(), 3);
    }

    // A scripted one-item list has no id, so the card reports 0.
    void profileWithoutIdSendsNothing() {
        ModeratorNavigation::currentPage().setValue(ModeratorMenuPage::pendingProfiles);
        f.startSignedIn(AppFixture::Role::moderator);
        f.server->script(
            "GET", kPendingProfilesPath,
            ScriptedReply::json(Json::parse(R"([{"organization_name": "Id yoq", "phone": "+998"}])")));
        clickButton(screen()->frame()->refreshButton()->button());
        QTRY_COMPARE(cards().size(), 1);
        PendingProfileCard *card = cards()[0];
        QCOMPARE(card->profileId(), 0);
        QVERIFY(!card->approveButton()->isEnabled());
        QVERIFY(!card->rejectButton()->isEnabled());
        // Clicking a disabled button does nothing, and the 50 ms wait gives any request time to
        // arrive before the server is checked.
        clickButton(card->approveButton());
        QTest::qWait(50);
        QVERIFY(f.server->requestsTo(kProfileDecisionPath).isEmpty());
    }

    // The detail reply is held back by 400 ms. The click lands near the card's lower left, and the
    // review page opens for that card's id. While it loads, the list shows the spinner.
    void listSpinsWhileAReviewPageReads() {
        open();
        const qint64 id = cards()[0]->profileId();
        const QString detailPath = QStringLiteral("/api/users/companies/") + QString::number(id) + u'/';
        Json detail = Json::parse(R"({"organization_name": "Kechikkan"})");
        f.server->script("GET", detailPath, ScriptedReply::json(detail).delayed(400));
        QTest::mouseClick(cards()[0], Qt::LeftButton, {}, QPoint(30, cards()[0]->height() - 10));
        QTRY_VERIFY(f.page<ModeratorProfileDetailScreen>());
        QCOMPARE(f.page<ModeratorProfileDetailScreen>()->profileId(), id);
        QCOMPARE(screen()->frame()->shows(), PendingPageFrame::Shows::spinner);
        QTRY_VERIFY(!f.page<ModeratorProfileDetailScreen>()->isLoading());
        QCOMPARE(screen()->frame()->shows(), PendingPageFrame::Shows::list);
    }

    // 3,000 profiles: the first cards show and only those near the view are made; the 2,000th, scrolled
    // to, opens its review page, and its approval takes it out of the list, which stays where it was.
    void busyQueue() {
        // Seeds no products and 3000 profiles. The demo profiles sit in front of them, so the
        // count is at least 3000.
        f.prepareRecords = [](StandinState &state) { seedBulkModeration(state, 0, 3000); };
        open();
        const int count = list()->count();
        QVERIFY(count >= 3000);
        QVERIFY(list()->cell(0) && list()->cell(0)->isVisible());
        QVERIFY(cards().size() < 40);
        // The cards in sight follow each other without a gap or an overlap, 15 apart.
        const QList<int> shown = list()->shownIndexes();
        QVERIFY(shown.size() >= 2);
        // Consecutive shown cards are exactly 15 pixels apart: the next top minus the previous
        // card's y plus height.
        for (int i = 1; i < shown.size(); ++i) {
            QWidget *above = list()->cell(shown[i - 1]);
            QCOMPARE(list()->cell(shown[i])->y() - (above->y() + above->height()), 15);
        }

        const int index = 1999;
        auto *card = qobject_cast<PendingProfileCard *>(list()->showCell(index));
        QVERIFY(card);
        f.settle();
        QVERIFY(list()->shownIndexes().contains(index));
        QVERIFY(grabTo(f.window.get(), "pending_profiles_busy_uz"));
        // The card's rectangle, moved by the list's position, must fit inside the list's parent,
        // so the card is fully in view.
        const QRect inView = card->geometry().translated(list()->pos());
        QVERIFY(inView.top() >= 0 && inView.bottom() <= list()->parentWidget()->height());
        const qint64 id = card->profileId();
        // Bulk names count from 1 after the demo entries. With three demo profiles, count is 3003
        // and index 1999 is bulk profile 1997.
        QCOMPARE(card->findChild<QLabel *>("profileCardName")->text(),
                 QStringLiteral("Navbatdagi korxona ") + QString::number(index - (count - 3000) + 1));
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(30, card->height() - 10));
        QTRY_VERIFY(f.page<ModeratorProfileDetailScreen>());
        QCOMPARE(f.page<ModeratorProfileDetailScreen>()->profileId(), id);
        QTRY_VERIFY(!f.page<ModeratorProfileDetailScreen>()->isLoading());
        clickButton(f.page<ModeratorProfileDetailScreen>()->findChild<ReviewAppBar *>()->backButton());
        QTRY_VERIFY(!f.page<ModeratorProfileDetailScreen>());
        QTRY_COMPARE(screen()->frame()->shows(), PendingPageFrame::Shows::list);

        card = qobject_cast<PendingProfileCard *>(list()->cell(index));
        QVERIFY(card && card->profileId() == id);
        clickButton(card->approveButton());
        QTRY_COMPARE(f.noticeKind(), QStringLiteral("success"));
        QCOMPARE(f.noticeText(), t().moderator.profileApproved);
        QTRY_COMPARE(screen()->frame()->shows(), PendingPageFrame::Shows::list);
        // After approval there is one fewer cell, the next profile takes the index and the view
        // stays there, with no new list request.
        QCOMPARE(list()->count(), count - 1);
        f.settle();
        auto *next = qobject_cast<PendingProfileCard *>(list()->cell(index));
        QVERIFY(next && next->profileId() != id);
        QVERIFY(list()->shownIndexes().contains(index));
        QCOMPARE(f.server->requestsTo(kPendingProfilesPath).size(), 1);
    }

    // An empty array from the refresh shows the empty state with its text in Chinese.
    void emptyQueue() {
        ModeratorNavigation::currentPage().setValue(ModeratorMenuPage::pendingProfiles);
        f.startSignedIn(AppFixture::Role::moderator, MenuPage::statistika, AppLocale::zh);
        f.server->script("GET", kPendingProfilesPath, ScriptedReply::json(Json::array()));
        clickButton(screen()->frame()->refreshButton()->button());
        QTRY_COMPARE(screen()->frame()->shows(), PendingPageFrame::Shows::empty);
        QCOMPARE(screen()->findChild<QLabel *>("pendingPageEmpty")->text(), t().moderator.noPendingProfiles);
        QVERIFY(grabTo(f.window.get(), "pending_profiles_empty_zh"));
    }
};

QTEST_MAIN(TestPendingProfilesScreen)
#include "tst_pending_profiles_screen.moc"
