#include "core/services/navigation_service.h"
#include "core/services/prefs_service.h"
#include "core/widgets/emoji/emoji_panel.h"
#include "core/widgets/full_screen_media_viewer.h"
#include "core/widgets/notices/overlay_dialog.h"
#include "core/widgets/success_feedback_overlay.h"
#include "core/widgets/text/text_dialog.h"
#include "features/auth/presentation/pages/login/login_screen.h"
#include "features/auth/presentation/sign_out_flow.h"
#include "features/chat/presentation/pages/chat_screen.h"
#include "features/chat/presentation/widgets/chat_app_bar.h"
#include "features/chat/presentation/widgets/chat_dialogs.h"
#include "features/chat/presentation/widgets/chat_input.h"
#include "features/chat/presentation/widgets/chat_sidebar.h"
#include "fixtures/app_fixture.h"

#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

// The sign-out of both consoles ends the session on this machine at once, whatever the service does with
// its sign-out call, and the call's late answer does not touch a session signed in after it. However the
// session ends, nothing it showed stays over the sign-in page.
class TestSignOutFlow : public QObject {
    Q_OBJECT
    AppFixture f;

    // Signed in as start-up leaves it: the session-ended callback is the session state's.
    void startSignedIn(AppFixture::Role role) {
        f.startSignedIn(role);
        AuthProvider *auth = f.auth;
        NavigationService::onLogout = [auth] { auth->endSession(); };
    }
    // Clicks the console's sign-out row and the question's yes.
    void signOut(AppFixture::Role role) {
        const char *row = role == AppFixture::Role::seller ? "sidebarLogout" : "moderatorLogout";
        auto *button = f.window->findChild<QAbstractButton *>(QString::fromLatin1(row));
        QVERIFY(button);
        clickButton(button);
        QPushButton *confirm = nullptr;
        QTRY_VERIFY((confirm = f.window->findChild<QPushButton *>("signOutDialogConfirm")) &&
                    confirm->isVisible());
        QTest::qWait(100); // the question's fade-in
        clickButton(confirm);
    }
    // The seller's chat page with a conversation open, or null.
    ChatScreen *openChat() {
        f.startSignedIn(AppFixture::Role::seller, MenuPage::buyurtmalar);
        AuthProvider *auth = f.auth;
        NavigationService::onLogout = [auth] { auth->endSession(); };
        ChatScreen *page = f.menuPage<ChatScreen>();
        if (!page ||
            !QTest::qWaitFor([page] { return page->sidebar()->list()->model()->rowCount() > 0; }, 8000))
            return nullptr;
        QTest::mouseClick(page->sidebar()->list()->viewport(), Qt::LeftButton, {},
                          page->sidebar()->rowRect(QStringLiteral("12")).center());
        return QTest::qWaitFor([page] { return page->appBar() && page->appBar()->isVisible(); }, 5000)
                   ? page
                   : nullptr;
    }
    // Opens what the row names over the console's page; gives what shows it.
    QPointer<QWidget> openOverlay(const QString &overlay, QWidget *page,
                                  std::optional<QCoro::Task<bool>> &question) {
        QWidget *window = f.window.get();
        const auto named = [window](const char *name) {
            return QPointer<QWidget>(window->findChild<QWidget *>(QString::fromLatin1(name)));
        };
        if (overlay == QLatin1String("viewer")) {
            const QUrl photo(f.server->baseUrl().toString() + QStringLiteral("/media/chat/demo_photo.png"));
            return FullScreenMediaViewer::open(page, photo, QStringLiteral("image"));
        }
        if (overlay == QLatin1String("translation"))
            return ChatDialogs::openTranslationResult(page, QStringLiteral("English"),
                                                      QStringLiteral("Salom"), QStringLiteral("Hello"));
        if (overlay == QLatin1String("text dialog"))
            return TextDialog::open(
                page, QStringLiteral("wholeText"), QStringLiteral("Izoh"),
                {{QStringLiteral("Mijozning manzili"), QStringLiteral("wholeTextBody"), {}}},
                QStringLiteral("Yopish"));
        if (overlay == QLatin1String("language")) {
            clickButton(page->findChild<QAbstractButton *>(QStringLiteral("chatTranslateButton")));
            return named("chatLanguageDialog");
        }
        if (overlay == QLatin1String("confirmation")) {
            question.emplace(MessageHelper::showConfirmDialog(page, QStringLiteral("O'chirilsinmi?"),
                                                              QStringLiteral("Mahsulot o'chiriladi"),
                                                              QStringLiteral("Ha")));
            return named("confirmDialog");
        }
        if (overlay == QLatin1String("emoji panel")) {
            auto *chat = qobject_cast<ChatScreen *>(page);
            clickButton(chat->input()->findChild<QAbstractButton *>(QStringLiteral("chatEmojiButton")));
            return chat->input()->emojiPanel();
        }
        if (overlay == QLatin1String("message menu")) {
            QMenu *menu = ChatDialogs::buildMessageMenu(page, true, [](ChatDialogs::MenuAction) {});
            menu->popup(page->mapToGlobal(page->rect().center()));
            return menu;
        }
        if (overlay == QLatin1String("notice")) {
            MessageHelper::showError(page, QStringLiteral("Mijoz Aziza: buyurtma bekor qilindi"));
            return MessageHelper::currentNotice(page);
        }
        if (overlay == QLatin1String("success")) {
            SuccessFeedbackOverlay::show(page, QStringLiteral("Saqlandi"));
            return named("successFeedbackOverlay");
        }
        return nullptr;
    }
    static std::optional<QString> stored(QCoro::Task<std::optional<QString>> read) {
        return QCoro::waitFor(std::move(read));
    }

private slots:
    void cleanup() {
        f.stop();
        NavigationService::onLogout = nullptr;
    }

    void endsHereAtOnceWhileTheServiceTrickles_data() {
        QTest::addColumn<bool>("moderator");
        QTest::newRow("seller") << false;
        QTest::newRow("moderator") << true;
    }
    void endsHereAtOnceWhileTheServiceTrickles() {
        QFETCH(bool, moderator);
        const AppFixture::Role role = moderator ? AppFixture::Role::moderator : AppFixture::Role::seller;
        startSignedIn(role);
        const std::optional<QString> session = stored(PrefsService::getToken());
        const std::optional<QString> csrf = stored(PrefsService::getCsrfToken());
        const std::optional<QString> access = stored(PrefsService::getAccessToken());
        QVERIFY(session && csrf && access);
        // One byte of the answer every half second: some twenty seconds for the whole of it.
        f.server->script("POST", "/auth/logout/",
                         ScriptedReply::json(Json{{"detail", "Successfully logged out."}}).trickled(500));

        signOut(role);
        QTRY_COMPARE_WITH_TIMEOUT(f.path(), QStringLiteral("/login"), 3000);
        QVERIFY(!f.auth->isAuthenticated());
        QCOMPARE(stored(PrefsService::getToken()), std::nullopt);
        QCOMPARE(stored(PrefsService::getCsrfToken()), std::nullopt);
        QCOMPARE(stored(PrefsService::getAccessToken()), std::nullopt);
        QCoro::waitFor(PrefsService::flushForTests());
        for (const char *key :
             {PrefsService::kSessionId, PrefsService::kCsrfToken, PrefsService::kAccessToken})
            QVERIFY2(!f.store->values.contains(QString::fromLatin1(key)), key);
        QCOMPARE(stored(PrefsService::getUserId()), std::nullopt);

        // The call went out with the session that ended, and its answer is still coming.
        QTRY_COMPARE(f.server->requestsTo("/auth/logout/").size(), 1);
        const StandinRequest call = f.server->requestsTo("/auth/logout/").first();
        QCOMPARE(call.cookieValues("sessionid"), QList<QByteArray>{session->toUtf8()});
        QCOMPARE(call.header("x-csrftoken"), csrf->toUtf8());
        QCOMPARE(call.header("authorization"), "Bearer " + access->toUtf8());
        QCOMPARE(f.path(), QStringLiteral("/login"));
    }

    // A reply ends the session, or the user signs out, while the console shows a dialog, a view or a
    // notice above its page: all of it goes before the sign-in page shows. Afterwards every point of the
    // window is the sign-in page's and nothing of the overlay is left, also when a picture or text it was
    // loading arrives later; a question that was open is answered "no".
    void whateverEndsTheSessionClosesWhatItShowed_data() {
        QTest::addColumn<bool>("moderator");
        QTest::addColumn<QString>("overlay");
        QTest::addColumn<bool>("reply"); // a reply ends it; else the sign-out
        for (const char *overlay : {"viewer", "translation", "language", "confirmation", "emoji panel",
                                    "message menu", "notice", "success"})
            QTest::addRow("seller, a reply, %s", overlay) << false << QString::fromLatin1(overlay) << true;
        for (const char *overlay : {"viewer", "language"})
            QTest::addRow("seller, sign-out, %s", overlay) << false << QString::fromLatin1(overlay) << false;
        for (const char *overlay : {"viewer", "text dialog", "confirmation", "notice"})
            QTest::addRow("moderator, a reply, %s", overlay) << true << QString::fromLatin1(overlay) << true;
        QTest::newRow("moderator, sign-out, viewer") << true << "viewer" << false;
    }
    void whateverEndsTheSessionClosesWhatItShowed() {
        QFETCH(bool, moderator);
        QFETCH(QString, overlay);
        QFETCH(bool, reply);
        QWidget *page = nullptr;
        if (moderator) {
            startSignedIn(AppFixture::Role::moderator);
            page = f.nav->currentPage();
        } else {
            page = openChat();
        }
        QVERIFY(page);
        std::optional<QCoro::Task<bool>> question;
        const QPointer<QWidget> shown = openOverlay(overlay, page, question);
        QVERIFY(shown);
        QTRY_VERIFY(shown->isVisible());
        QTest::qWait(50);

        if (reply) {
            f.server->script("GET", "/chat/conversations/",
                             ScriptedReply::raw("<html><body>Not Found</body></html>", "text/html", 404));
            QCoro::waitFor(ApiService::instance().get(QStringLiteral("/chat/conversations/")));
        } else {
            SignOutFlow::signOut();
        }
        QTRY_COMPARE(f.path(), QStringLiteral("/login"));
        QVERIFY(!shown || !shown->isVisible()); // gone before anything else could happen
        QTest::qWait(700);                      // a photo or translation on its way has arrived meanwhile
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY2(!shown, qPrintable(overlay + QStringLiteral(" still alive")));

        auto *login = f.page<LoginScreen>();
        QVERIFY(login);
        QWidget *window = f.window.get();
        for (int y = 2; y < window->height(); y += 24) {
            for (int x = 2; x < window->width(); x += 24) {
                QWidget *under = window->childAt(x, y);
                QVERIFY2(under && (under == login || login->isAncestorOf(under)),
                         qPrintable(QStringLiteral("%1,%2: ").arg(x).arg(y) +
                                    (under ? under->metaObject()->className() + QStringLiteral(" ") +
                                                 under->objectName()
                                           : QStringLiteral("nothing"))));
            }
        }
        if (question)
            QVERIFY(!QCoro::waitFor(std::move(*question)));
        grabTo(window,
               "signed_out_" + QString(overlay).replace(u' ', u'_') + (moderator ? "_moderator" : ""));
    }

    // The old session's sign-out answers after the user has signed in again, with the framework's cookie
    // deletions and the page that reads as "session ended": the new session stands.
    void aLateAnswerLeavesTheNextSessionAlone() {
        startSignedIn(AppFixture::Role::seller);
        f.server->script(
            "POST", "/auth/logout/",
            ScriptedReply::raw("<html><body>Not Found</body></html>", "text/html", 404)
                .withCookie("sessionid=\"\"; expires=Thu, 01 Jan 1970 00:00:00 GMT; Max-Age=0; Path=/")
                .withCookie("csrftoken=\"\"; expires=Thu, 01 Jan 1970 00:00:00 GMT; Max-Age=0; Path=/")
                .delayed(3000));
        signOut(AppFixture::Role::seller);
        QTRY_COMPARE_WITH_TIMEOUT(f.path(), QStringLiteral("/login"), 1000);

        QVERIFY(QCoro::waitFor(f.auth->login(AppFixture::phoneOf(AppFixture::Role::seller), "demo1234")));
        f.auth->setAuthenticated(true);
        QTRY_COMPARE(f.path(), QStringLiteral("/dashboard"));
        const std::optional<QString> session = stored(PrefsService::getToken());
        const std::optional<QString> csrf = stored(PrefsService::getCsrfToken());
        QVERIFY(session && !session->isEmpty() && csrf && !csrf->isEmpty());
        QVERIFY(f.server->pendingReplyCount() > 0); // the old answer is still to come

        QTRY_COMPARE_WITH_TIMEOUT(f.server->pendingReplyCount(), 0, 10000);
        QTest::qWait(300); // the answer is read and handled
        QVERIFY(f.auth->isAuthenticated());
        QCOMPARE(f.path(), QStringLiteral("/dashboard"));
        QCOMPARE(stored(PrefsService::getToken()), session);
        QCOMPARE(stored(PrefsService::getCsrfToken()), csrf);
        QStringList jar;
        for (const QNetworkCookie &cookie : ApiService::instance().serviceCookies())
            jar << QString::fromUtf8(cookie.name() + '=' + cookie.value());
        QVERIFY2(jar.contains(QStringLiteral("sessionid=") + *session), qPrintable(jar.join(u' ')));
    }
};

QTEST_MAIN(TestSignOutFlow)
#include "tst_sign_out_flow.moc"
