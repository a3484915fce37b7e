/*
 * Tests the SMS code page reached after registration: the code field enabling the verify button,
 * the phone check made before any request, refused and unreadable replies, repeated presses, and a
 * confirmed code that signs in. open starts on /register and pushes /verify with the phone as
 * route data, so back returns to registration; pendingAccount gives the server an account waiting
 * for code 1234. The fixture is stopped after each slot.
 */
#include "fixtures/app_fixture.h"
#include "core/utils/app_clock.h"

#include "core/services/prefs_service.h"
#include "core/widgets/auth_submit_button.h"
#include "core/widgets/login_app_bar.h"
#include "core/widgets/pin_code_field.h"
#include "features/auth/presentation/pages/login/login_screen.h"
#include "features/auth/presentation/pages/register/register_screen.h"
#include "features/auth/presentation/pages/register/sms_verification_screen.h"
#include "i18n/translations.h"

#include <QCoroTask>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

class TestSmsVerificationScreen : public QObject {
    Q_OBJECT
    AppFixture f;

    SmsVerificationScreen *screen() const { return f.page<SmsVerificationScreen>(); }
    void open(const QString &phone) {
        f.start(QStringLiteral("/register"));
        // The phone travels as the route's phone parameter exactly as given; normalising happens
        // later, as confirmedCodeSignsIn shows with a spaced number.
        f.nav->push(QStringLiteral("/verify"), {{QStringLiteral("phone"), phone}});
        f.settle();
        QVERIFY(screen());
    }
    // An account waiting for its code, as a registration leaves it.
    void pendingAccount(const QString &phone) {
        StandinAccount &account =
            f.server->state().addAccount(phone, QStringLiteral("secret1"), QStringLiteral("seller"), false);
        // Code 1234 is the one verify accepts for this account, so 9999 is refused.
        account.registrationCode = QStringLiteral("1234");
    }
    // Typing adds to the cells already filled, so 123 followed by 4 makes a full code.
    void enterCode(const QString &code) { typeInto(screen()->codeField(), code); }

private slots:
    void cleanup() { f.stop(); }

    // The button enables exactly at four characters, completing the code does not submit, and
    // Backspace removes the last cell and disables it again.
    void completeCodeEnablesTheButton() {
        open("998901112233");
        AuthSubmitButton *button = screen()->verifyButton();
        QVERIFY(!button->isEnabled());
        enterCode("123");
        QVERIFY(!button->isEnabled());
        enterCode("4");
        QVERIFY(button->isEnabled());
        QTest::qWait(30);
        QVERIFY(f.server->requestsTo("/auth/verify/").isEmpty()); // completing does not submit
        QTest::keyClick(screen()->codeField(), Qt::Key_Backspace);
        QVERIFY(!button->isEnabled());
        QCOMPARE(screen()->codeField()->code(), QStringLiteral("123"));
    }

    // Accepted: twelve digits starting with 998, or nine digits alone. Thirteen digits, an empty
    // phone, or twelve digits with another start are refused on the page.
    void phoneChecks_data() {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("998 and nine digits") << "998901112233" << true;
        QTest::newRow("nine digits") << "901112233" << true;
        QTest::newRow("998 and ten digits") << "9989011122334" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("twelve, another beginning") << "997901112233" << false;
    }
    void phoneChecks() {
        QFETCH(QString, phone);
        QFETCH(bool, accepted);
        open(phone);
        // A scripted refusal, so accepted phones end in a detail notice rather than a sign-in.
        f.server->script("POST", "/auth/verify/", ScriptedReply::detail("Kod eskirgan", 400));
        enterCode("1234");
        clickButton(screen()->verifyButton());
        if (accepted) {
            QTRY_COMPARE(f.server->requestsTo("/auth/verify/").size(), 1);
            QTRY_COMPARE(f.noticeText(), QStringLiteral("detail: Kod eskirgan"));
        } else {
            // Refused phones show the notice at once, with no request, busy state or progress.
            QCOMPARE(f.noticeKind(), QStringLiteral("error"));
            QCOMPARE(f.noticeText(),
                     QStringLiteral("Telefon raqam topilmadi yoki noto'g'ri. Qayta ro'yxatdan o'ting."));
            QVERIFY(!screen()->isVerifying());
            QCOMPARE(screen()->progress(), 0.0);
            QTest::qWait(30);
            QVERIFY(f.server->requestsTo("/auth/verify/").isEmpty());
        }
    }

    void routeWithoutDataGivesEmptyPhone() {
        f.start(QStringLiteral("/verify"));
        QVERIFY(screen());
        QCOMPARE(screen()->phone(), QString());
    }

    void refusedCodeKeepsTheCells() {
        open("998901112233");
        pendingAccount("998901112233");
        enterCode("9999");
        clickButton(screen()->verifyButton());
        // Unlike on registration and sign-in, this button is disabled and shows loading while the
        // request runs, with progress at 0.6.
        QVERIFY(screen()->isVerifying());
        QVERIFY(!screen()->verifyButton()->isEnabled());
        QVERIFY(screen()->verifyButton()->isLoading());
        QCOMPARE(screen()->progress(), 0.6);
        QTRY_COMPARE(f.noticeText(), QStringLiteral("code: [Tasdiqlash kodi noto'g'ri.]"));
        // After the refusal the cells keep 9999, the button is usable again and progress is back
        // at 0.
        QCOMPARE(screen()->codeField()->code(), QStringLiteral("9999"));
        QVERIFY(screen()->verifyButton()->isEnabled());
        QVERIFY(!screen()->verifyButton()->isLoading());
        QCOMPARE(screen()->progress(), 0.0);
        QVERIFY(!f.auth->isAuthenticated());
    }

    void unreadableReplyShowsTheCodeError() {
        open("998901112233");
        // An access value that is a number is unreadable, so the fixed code error is shown.
        f.server->script("POST", "/auth/verify/", ScriptedReply::raw(R"({"access": 5})", "application/json"));
        enterCode("1234");
        clickButton(screen()->verifyButton());
        QTRY_COMPARE(f.noticeText(), t().core.errorCode);
    }

    void twoQuickPressesCheckOnce() {
        open("998901112233");
        pendingAccount("998901112233");
        f.server->script("POST", "/auth/verify/", ScriptedReply::detail("Kod eskirgan", 400).delayed(150));
        enterCode("1234");
        clickButton(screen()->verifyButton());
        clickButton(screen()->verifyButton());
        // Calling submit directly makes a third attempt; only one request may go out while the
        // delayed reply is pending.
        screen()->submit();
        QTRY_COMPARE(f.noticeKind(), QStringLiteral("error"));
        QCOMPARE(f.server->requestsTo("/auth/verify/").size(), 1);
    }

    void confirmedCodeSignsIn() {
        // The phone is given with blanks, and the body below carries it as 998901112233.
        open("998 90 111 22 33");
        pendingAccount("998901112233");
        AppClock::setScale(50); // the guard must not wait for the page's pause
        enterCode("1234");
        clickButton(screen()->verifyButton());
        QTRY_VERIFY(f.auth->isAuthenticated());
        QCOMPARE(f.path(), QStringLiteral("/"));
        const Json body = f.bodiesTo("/auth/verify/").first();
        QCOMPARE(fromStd(body.dump()), QStringLiteral(R"({"phone_number":"998901112233","code":"1234"})"));
        // After sign-in a non-empty token is stored in preferences; waitFor runs the coroutine to
        // completion.
        QVERIFY(!QCoro::waitFor(PrefsService::getToken()).value_or(QString()).isEmpty());
    }

    void backArrowAndHeader() {
        open("998901112233");
        QToolButton *back = screen()->backButton();
        QCOMPARE(back->accessibleName(), t().auth.goBack);
        QCOMPARE(back->toolTip(), t().auth.goBack);
        // The back arrow pops to the registration page; the header then goes to sign-in as a route
        // change, leaving depth 1.
        clickButton(back);
        QTRY_VERIFY(f.page<RegisterScreen>());
        f.nav->push(QStringLiteral("/verify"), {{QStringLiteral("phone"), QStringLiteral("998901112233")}});
        f.settle();
        clickButton(screen()->header()->button());
        QVERIFY(f.page<LoginScreen>());
        QCOMPARE(f.nav->depth(), 1);
    }

    void codeFieldIsNamedByItsHint() {
        open("998901112233");
        // The hint label is found by its object name and must be the code field's buddy.
        auto *hint = screen()->findChild<QLabel *>(QStringLiteral("verifyCodeHint"));
        QVERIFY(hint);
        QCOMPARE(hint->buddy(), screen()->codeField());
        QCOMPARE(screen()->codeField()->accessibleName(), t().auth.smsCodeHint);
        // Normal echo keeps the typed digits visible.
        QCOMPARE(screen()->codeField()->echoMode(), QLineEdit::Normal);
    }

    void pictures() {
        open("998901112233");
        enterCode("12");
        grabTo(f.window.get(), "verify_uz");
        enterCode("34");
        // A 1.5 s delay with a 900 ms wait captures the page mid-request; waiting for the notice
        // lets the request finish before cleanup.
        f.server->script("POST", "/auth/verify/", ScriptedReply::detail("Kod eskirgan", 400).delayed(1500));
        clickButton(screen()->verifyButton());
        QTest::qWait(900);
        grabTo(f.window.get(), "verify_busy_uz");
        QTRY_COMPARE(f.noticeKind(), QStringLiteral("error"));
    }
};

QTEST_MAIN(TestSmsVerificationScreen)
#include "tst_sms_verification_screen.moc"
