/*
 * Exercises the registration page: consent gating the button, checks that stop a request on the
 * page, the request body and the timed hand-off to the code page, and refused, unreadable and
 * repeated submissions. Each test starts the fixture on /register and stops it afterwards. fill
 * types phone, password and confirmation and ticks consent unless told not to, while server
 * answers come from the fixture's accounts or from scripted replies.
 */
#include "fixtures/app_fixture.h"
#include "core/utils/app_clock.h"

#include "core/widgets/auth_submit_button.h"
#include "core/widgets/custom_login_input.h"
#include "core/widgets/custom_register_input.h"
#include "core/widgets/login_app_bar.h"
#include "features/auth/presentation/pages/login/login_screen.h"
#include "features/auth/presentation/pages/register/register_screen.h"
#include "features/auth/presentation/pages/register/sms_verification_screen.h"
#include "i18n/translations.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QPushButton>

class TestRegisterScreen : public QObject {
    Q_OBJECT
    AppFixture f;

    RegisterScreen *screen() const { return f.page<RegisterScreen>(); }
    // Clicking toggles the box, so a second fill in the same test would untick it.
    void fill(const QString &phone, const QString &password, const QString &confirmation,
              bool consent = true) {
        typeInto(screen()->phoneInput()->lineEdit(), phone);
        typeInto(screen()->passwordInput()->lineEdit(), password);
        typeInto(screen()->confirmationInput()->lineEdit(), confirmation);
        if (consent)
            clickButton(screen()->consentBox());
    }

private slots:
    void init() { f.start(QStringLiteral("/register")); }
    void cleanup() { f.stop(); }

    void consentEnablesTheButton() {
        QVERIFY(screen());
        QVERIFY(!screen()->registerButton()->isEnabled());
        fill("901234567", "secret1", "secret1", false);
        QVERIFY(!screen()->registerButton()->isEnabled()); // whatever the fields hold
        clickButton(screen()->consentBox());
        QVERIFY(screen()->registerButton()->isEnabled());
        screen()->consentBox()->setTristate(true);
        screen()->consentBox()->setCheckState(Qt::PartiallyChecked); // undetermined counts as unticked
        QVERIFY(!screen()->registerButton()->isEnabled());
        // Space moves a tristate box from partial to Checked, which enables the button again.
        QTest::keyClick(screen()->consentBox(), Qt::Key_Space);
        QCOMPARE(screen()->consentBox()->checkState(), Qt::Checked);
        QVERIFY(screen()->registerButton()->isEnabled());
    }

    void fieldsAreLabelled() {
        QCOMPARE(screen()->passwordInput()->lineEdit()->echoMode(), QLineEdit::Password);
        QCOMPARE(screen()->confirmationInput()->lineEdit()->echoMode(), QLineEdit::Password);
        QCOMPARE(screen()->confirmationInput()->label()->buddy(), screen()->confirmationInput()->lineEdit());
        // The accessible name is the two translated fragments joined with no separator.
        QCOMPARE(screen()->consentBox()->accessibleName(), t().auth.agreeToTerms + t().auth.publicOffer);
        QCOMPARE(screen()->passwordInput()->lineEdit()->placeholderText(), t().auth.passwordHintReq);
    }

    // Phones that are not nine digits, or an empty password, give a warning; a confirmation that
    // differs in any way, a trailing blank included, gives the mismatch error, so no trimming
    // happens.
    void inputFailuresSendNothing_data() {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        const auto &auth = t().auth;
        QTest::newRow("eight digits") << "90123456"
                                      << "secret1"
                                      << "secret1"
                                      << "warning" << auth.fillAllFields;
        QTest::newRow("ten digits") << "9012345678"
                                    << "secret1"
                                    << "secret1"
                                    << "warning" << auth.fillAllFields;
        QTest::newRow("empty password") << "901234567"
                                        << ""
                                        << ""
                                        << "warning" << auth.fillAllFields;
        QTest::newRow("trailing blank") << "901234567"
                                        << "secret1"
                                        << "secret1 "
                                        << "error" << auth.passwordsNotMatch;
        QTest::newRow("empty confirmation") << "901234567"
                                            << "secret1"
                                            << ""
                                            << "error" << auth.passwordsNotMatch;
    }
    void inputFailuresSendNothing() {
        QFETCH(QString, phone);
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(QString, kind);
        QFETCH(QString, text);
        fill(phone, password, confirmation);
        clickButton(screen()->registerButton());
        QCOMPARE(f.noticeKind(), kind);
        QCOMPARE(f.noticeText(), text);
        QCOMPARE(screen()->progress(), 0.0);
        // The wait lets a request sent by mistake reach the server before the empty check.
        QTest::qWait(30);
        QVERIFY(f.server->requestsTo("/auth/register/").isEmpty());
    }

    void sendsTheAccountAndOpensTheCodePageAfterThePause() {
        fill("90 123-45-68", "a", "a"); // one character: no length rule here, the service decides
        f.server->script("POST", "/auth/register/", ScriptedReply::json(Json::object(), 201));
        // Shortens the page's own pauses so the hand-off can be timed below.
        AppClock::setScale(0.3);
        QElapsedTimer clock;
        clock.start();
        clickButton(screen()->registerButton());
        // 0.6 on the press, 1.0 once the 201 reply arrives, and only then the code page after the
        // pause.
        QCOMPARE(screen()->progress(), 0.6);
        QTRY_COMPARE(screen()->progress(), 1.0);
        QVERIFY(!f.page<SmsVerificationScreen>()); // the code page waits for the pause
        const Json body = f.bodiesTo("/auth/register/").first();
        // The typed 90 123-45-68 goes out as 998901234568, with both passwords verbatim and role
        // seller; compared as text, so key order matters.
        QCOMPARE(fromStd(body.dump()),
                 QStringLiteral(
                     R"({"phone_number":"998901234568","password":"a","password2":"a","role":"seller"})"));
        QTRY_VERIFY(f.page<SmsVerificationScreen>());
        QVERIFY(clock.elapsed() >= 300); // the 1 s pause, at 0.3
        QCOMPARE(f.page<SmsVerificationScreen>()->phone(), QStringLiteral("998901234568"));
        QCOMPARE(f.nav->depth(), 2); // pushed on top of the registration page
        // Back on the registration page: the fields as they were, the progress at 0.
        f.nav->pop();
        QTRY_VERIFY(screen());
        // The field keeps the formatted text as typed, not the normalised number.
        QCOMPARE(screen()->phoneInput()->text(), QStringLiteral("90 123-45-68"));
        QCOMPARE(screen()->progress(), 0.0);
    }

    void refusedRegistrationShowsTheServerText() {
        fill("901234567", "demo1234", "demo1234"); // the demo seller's number, already registered
        clickButton(screen()->registerButton());
        QTRY_COMPARE(f.noticeKind(), QStringLiteral("error"));
        // The server's own accounts refuse this number, and its list value appears as key:
        // [message].
        QCOMPARE(f.noticeText(),
                 QStringLiteral("phone_number: [Bu telefon raqam bilan foydalanuvchi allaqachon mavjud.]"));
        QCOMPARE(screen()->progress(), 0.0);
        // Busy is cleared, so the form can be sent again.
        QVERIFY(!screen()->isBusy());
    }

    void unreadableReplyShowsTheRegistrationError() {
        f.server->script("POST", "/auth/register/", ScriptedReply::raw("<html>502</html>", "text/html", 502));
        fill("901234599", "secret1", "secret1");
        clickButton(screen()->registerButton());
        QTRY_COMPARE(f.noticeKind(), QStringLiteral("error"));
        // An HTML reply is shown as a fixed label followed by its status.
        QCOMPARE(f.noticeText(), QStringLiteral("Server xatosi (HTML): 502"));
        // Closing the notice makes sure the next check sees a newly shown one.
        f.closeNotice();
        f.server->script("POST", "/auth/register/", ScriptedReply::json(Json::array(), 400));
        clickButton(screen()->registerButton());
        QTRY_COMPARE(f.noticeKind(), QStringLiteral("error"));
        // A JSON array with no fields to read is shown as its dumped text after a fixed prefix.
        QCOMPARE(f.noticeText(), QStringLiteral("Xatolik: []"));
    }

    void secondPressRegistersOnce() {
        // A 200 ms delay keeps the request running while the second press happens.
        f.server->script("POST", "/auth/register/", ScriptedReply::json(Json::object(), 201).delayed(200));
        fill("901234599", "secret1", "secret1");
        clickButton(screen()->registerButton());
        clickButton(screen()->registerButton());
        QVERIFY(screen()->registerButton()->isEnabled()); // it looks the same while it runs
        QTRY_VERIFY(f.page<SmsVerificationScreen>());
        // Waiting after the code page appears gives a second push time to show up in the depth.
        QTest::qWait(150);
        QCOMPARE(f.nav->depth(), 2); // one code page, not two
        QCOMPARE(f.server->requestsTo("/auth/register/").size(), 1);
    }

    void headerGoesToSignIn() {
        // The header leads to sign-in as a route change to /login.
        QCOMPARE(screen()->header()->button()->text(), t().auth.loginButton);
        clickButton(screen()->header()->button());
        QVERIFY(f.page<LoginScreen>());
        QCOMPARE(f.path(), QStringLiteral("/login"));
    }

    // Captures the filled page, then restarts the fixture on /register in Russian.
    void pictures() {
        fill("90 123 45 67", "secret1", "secret1");
        grabTo(f.window.get(), "register_uz");
        f.start(QStringLiteral("/register"), {}, AppLocale::ru);
        grabTo(f.window.get(), "register_ru");
    }
};

QTEST_MAIN(TestRegisterScreen)
#include "tst_register_screen.moc"
