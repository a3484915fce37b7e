#include "core/services/navigation_service.h"
#include "core/services/prefs_service.h"
#include "features/auth/presentation/sign_out_flow.h"
#include "fixtures/app_fixture.h"

#include <QPushButton>

// The sign-out of both consoles ends the session on this machine at once, whatever the service does with
// its sign-out call, and the call's late answer does not touch a session signed in after it.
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
