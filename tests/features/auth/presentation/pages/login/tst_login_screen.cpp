/*
 * Checks the sign-in page through the application fixture, started on its default route before
 * each test and stopped after it. Tests type into the phone and password line edits, press the
 * button or Enter, then read back the server's recorded requests and bodies, the notice, the auth
 * state and the route. Scripted replies reach failure texts, delays and an oversized message, and
 * AppClock scaling shows that the guard leaves without waiting for the page's own pause.
 */
#include "fixtures/app_fixture.h"
#include "core/utils/app_clock.h"

#include "core/widgets/auth_submit_button.h"
#include "core/widgets/custom_linear_progress_indicator.h"
#include "core/widgets/custom_login_input.h"
#include "core/widgets/custom_register_input.h"
#include "core/widgets/login_app_bar.h"
#include "features/auth/presentation/pages/forgot_password/forgot_password_screen.h"
#include "features/auth/presentation/pages/login/login_screen.h"
#include "features/auth/presentation/pages/register/register_screen.h"
#include "i18n/translations.h"

#include <QPushButton>
#include <QSignalSpy>

class TestLoginScreen : public QObject {
    Q_OBJECT
    AppFixture f;

    LoginScreen *screen() const { return f.page<LoginScreen>(); }
    // Both dereference screen(), so they are usable only while the sign-in page is shown.
    QLineEdit *phone() const { return screen()->phoneInput()->lineEdit(); }
    QLineEdit *password() const { return screen()->passwordInput()->lineEdit(); }

private slots:
    // No path means the default route, which every test here expects to be the sign-in page.
    void init() { f.start(); }
    void cleanup() { f.stop(); }

    // Non-digits are dropped and exactly nine digits must remain: the +998 form has twelve, while
    // tel:901234567 has nine. The password only has to be non-empty, so three blanks enable the
    // button.
    void enableRules_data() {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("eight digits") << "90123456"
                                      << "secret" << false;
        QTest::newRow("nine digits") << "901234567"
                                     << "secret" << true;
        QTest::newRow("ten digits") << "9012345678"
                                    << "secret" << false;
        QTest::newRow("blanks and dashes") << "90 123-45-67"
                                           << "secret" << true;
        QTest::newRow("typed with the prefix") << "+998 90 123 45 67"
                                               << "secret" << false;
        QTest::newRow("letters around nine digits") << "tel:901234567"
                                                    << "secret" << true;
        QTest::newRow("empty password") << "901234567"
                                        << "" << false;
        QTest::newRow("password of blanks") << "901234567"
                                            << "   " << true;
    }
    void enableRules() {
        QFETCH(QString, phone);
        QFETCH(QString, password);
        QFETCH(bool, enabled);
        QVERIFY(screen());
        typeInto(this->phone(), phone);
        typeInto(this->password(), password);
        QCOMPARE(this->phone()->text(), phone); // the field takes whatever is typed
        QCOMPARE(screen()->loginButton()->isEnabled(), enabled);
        // Enter in the password field signs in only while the fields are valid.
        QTest::keyClick(this->password(), Qt::Key_Return);
        // When enabled, wait for the request; otherwise wait a fixed 50 ms so a wrongly sent
        // request would still be counted.
        if (enabled)
            QTRY_COMPARE(f.server->requestsTo("/auth/login/").size(), 1);
        else
            QTest::qWait(50);
        QCOMPARE(f.server->requestsTo("/auth/login/").size(), enabled ? 1 : 0);
        // A successful sign-in may already have removed the page, so null is accepted.
        QTRY_VERIFY(screen() == nullptr || !screen()->isBusy());
    }

    void fieldsAreLabelledAndMasked() {
        QCOMPARE(password()->echoMode(), QLineEdit::Password);
        QCOMPARE(screen()->passwordInput()->label()->buddy(), password());
        QCOMPARE(screen()->phoneInput()->label()->buddy(), phone());
        QCOMPARE(phone()->accessibleName(), t().auth.phoneNumber);
        QCOMPARE(phone()->placeholderText(), QStringLiteral("90 123 45 67"));
        QCOMPARE(password()->placeholderText(), t().auth.password);
    }

    void sendsNumberAndPasswordAsTyped() {
        typeInto(phone(), "90 123-45-67");
        typeInto(password(), " demo1234 ");
        clickButton(screen()->loginButton());
        QTRY_COMPARE(f.server->requestsTo("/auth/login/").size(), 1);
        const Json body = f.bodiesTo("/auth/login/").first();
        // 90 123-45-67 goes out as 998901234567: separators dropped and the country prefix added.
        QCOMPARE(fromStd(body["phone_number"].get<std::string>()), QStringLiteral("998901234567"));
        QCOMPARE(fromStd(body["password"].get<std::string>()), QStringLiteral(" demo1234 ")); // not trimmed
    }

    void successGoesOnWithoutThePause() {
        AppClock::setScale(50); // the page's own pause would take 50 s
        typeInto(phone(), "901234567");
        typeInto(password(), "demo1234");
        QPointer<LoginScreen> page = screen();
        clickButton(page->loginButton());
        // 0.5 is set by the press itself, before the server has answered.
        QCOMPARE(page->progress(), 0.5);
        QTRY_VERIFY(f.auth->isAuthenticated());
        QCOMPARE(f.path(), QStringLiteral("/")); // the guard moved on at once
        QTRY_VERIFY(!page);                      // and the sign-in page is gone
    }

    void failureShowsServerMessage() {
        typeInto(phone(), "901234567");
        typeInto(password(), "wrong");
        clickButton(screen()->loginButton());
        QTRY_COMPARE(f.noticeKind(), QStringLiteral("error"));
        // A list value from the server is shown as key: [message], unlike the plain detail text in
        // failureTexts.
        QCOMPARE(f.noticeText(), QStringLiteral("non_field_errors: [Telefon raqam yoki parol noto'g'ri.]"));
        QCOMPARE(screen()->progress(), 0.0);
        QVERIFY(!f.auth->isAuthenticated());
        // The fields keep what was typed, so the user can correct and retry.
        QCOMPARE(phone()->text(), QStringLiteral("901234567"));
        QCOMPARE(password()->text(), QStringLiteral("wrong"));
        // The button is usable again because both fields still satisfy the enable rules.
        QVERIFY(screen()->loginButton()->isEnabled());
    }

    // A 200 reply with the id given as text, or with no credentials at all, counts as a failure
    // with the fixed text; a 401 detail string appears as key: text without brackets.
    void failureTexts_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        QTest::newRow("user id as text")
            << 200 << QByteArray(R"({"id":"7","session_id":"s"})") << QStringLiteral("Kirishda xatolik");
        QTest::newRow("no credentials") << 200 << QByteArray("{}") << QStringLiteral("Kirishda xatolik");
        QTest::newRow("detail") << 401 << QByteArray(R"({"detail":"Hisob bloklangan"})")
                                << QStringLiteral("detail: Hisob bloklangan");
    }
    void failureTexts() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        f.server->script("POST", "/auth/login/", ScriptedReply::raw(body, "application/json", status));
        typeInto(phone(), "901234567");
        typeInto(password(), "demo1234");
        clickButton(screen()->loginButton());
        QTRY_COMPARE(f.noticeText(), text);
        QCOMPARE(f.noticeKind(), QStringLiteral("error"));
    }

    void secondPressSendsNothingMore() {
        // An empty object after 300 ms, so the presses below happen while the request is running;
        // that reply then ends in the failure notice.
        f.server->script("POST", "/auth/login/", ScriptedReply::json(Json::object()).delayed(300));
        typeInto(phone(), "901234567");
        typeInto(password(), "demo1234");
        clickButton(screen()->loginButton());
        QVERIFY(screen()->loginButton()->isEnabled()); // the look does not change while it runs
        clickButton(screen()->loginButton());
        QTest::keyClick(password(), Qt::Key_Return);
        QTRY_COMPARE(f.noticeKind(), QStringLiteral("error"));
        // The extra press and Enter sent nothing, and busy is cleared once the failure is shown.
        QCOMPARE(f.server->requestsTo("/auth/login/").size(), 1);
        QVERIFY(!screen()->isBusy());
    }

    void headerAndLinkNavigate() {
        QCOMPARE(screen()->header()->button()->text(), t().auth.signUp);
        clickButton(screen()->resetPasswordLink());
        QVERIFY(f.page<ForgotPasswordScreen>());
        QCOMPARE(f.nav->depth(), 2); // pushed on top of the sign-in page
        f.nav->pop();
        QTRY_VERIFY(screen());
        clickButton(screen()->header()->button());
        QVERIFY(f.page<RegisterScreen>());
        QCOMPARE(f.nav->depth(), 1); // a route change, not a push
        QCOMPARE(f.path(), QStringLiteral("/register"));
    }

    // Captures the filled page, then restarts the fixture on /login in Chinese and checks the
    // button's translated text.
    void pictures() {
        typeInto(phone(), "90 123 45 67");
        typeInto(password(), "secret");
        grabTo(f.window.get(), "login_uz");
        f.start("/login", {}, AppLocale::zh);
        grabTo(f.window.get(), "login_zh");
        QCOMPARE(screen()->loginButton()->text(), QStringLiteral("登录"));
    }

    // A sign-in refused with a message of megabytes: it is shown cut short (the notice itself is
    // checked with 20 MB in the notice tests; here the whole road, decoded off the window's thread).
    void hugeServerMessageShownElided() {
        Json body;
        // Two mebibytes of one letter as the message of a 400 reply.
        body["message"] = std::string(2 * 1024 * 1024, 'm');
        f.server->script("POST", "/auth/login/", ScriptedReply::json(body, 400));
        typeInto(phone(), "901234567");
        typeInto(password(), "demo1234");
        clickButton(screen()->loginButton());
        // The long timeout covers parsing the 2 MB body before the notice appears.
        QTRY_COMPARE_WITH_TIMEOUT(f.noticeKind(), QStringLiteral("error"), 20000);
        // However long the message, the notice text is cut to 1001 characters, still beginning
        // with the message: key as other field texts do.
        QCOMPARE(f.noticeText().size(), qsizetype(1001));
        QVERIFY(f.noticeText().startsWith(QStringLiteral("message: mmm")));
        QVERIFY(!f.auth->isAuthenticated());
    }
};

QTEST_MAIN(TestLoginScreen)
#include "tst_login_screen.moc"
