/*
 * Drives the two-step password recovery flow through the application fixture: a phone page that
 * asks the server to send a code, then a reset page that submits that code with a new password.
 * The helpers build the stack as the app does, with the sign-in page underneath and each recovery
 * page pushed on top, so back and header actions have somewhere to go. There is no init slot, so
 * each test starts the fixture through its own helper, and cleanup stops it after every slot.
 */
#include "fixtures/app_fixture.h"

#include "core/widgets/auth_submit_button.h"
#include "core/widgets/custom_login_input.h"
#include "core/widgets/custom_register_input.h"
#include "core/widgets/login_app_bar.h"
#include "core/widgets/pin_code_field.h"
#include "features/auth/presentation/pages/forgot_password/forgot_password_screen.h"
#include "features/auth/presentation/pages/forgot_password/reset_password_screen.h"
#include "features/auth/presentation/pages/login/login_screen.h"
#include "i18n/translations.h"

#include <QPushButton>

class TestPasswordRecovery : public QObject {
    Q_OBJECT
    AppFixture f;

    // Null while the fixture finds no page of that type, which the tests use to check that a page
    // has not opened yet.
    ForgotPasswordScreen *first() const { return f.page<ForgotPasswordScreen>(); }
    ResetPasswordScreen *second() const { return f.page<ResetPasswordScreen>(); }

    // Sign-in page, then the recovery page pushed on it, as the sign-in page's link does.
    void openFirst() {
        f.start(QStringLiteral("/login"));
        // A push rather than a route change, so the recovery page sits at depth 2 and its back
        // button returns to sign-in.
        f.nav->push(QStringLiteral("/forgot-password"));
        f.settle();
        QVERIFY(first());
    }
    // The default is what the phone page sends on for 90 123 45 67: blanks dropped and 998
    // prefixed, giving 998901234567.
    void openSecond(const QString &phone = QStringLiteral("998901234567")) {
        f.start(QStringLiteral("/login"));
        f.nav->push(QStringLiteral("/forgot-password"));
        // Built directly with the phone, skipping the send request, so the stack is sign-in,
        // recovery, reset at depth 3.
        f.nav->pushPage(new ResetPasswordScreen(phone));
        f.settle();
        QVERIFY(second());
    }
    void fillSecond(const QString &code, const QString &password, const QString &confirmation) {
        typeInto(second()->codeField(), code);
        typeInto(second()->newPasswordInput()->lineEdit(), password);
        typeInto(second()->confirmationInput()->lineEdit(), confirmation);
    }
    // With the server account's code at 1234, verify accepts 1234 and refuses 4321; an account for
    // the phone must already exist, since the returned pointer is used unchecked.
    void startRecovery(const QString &phone) {
        f.server->state().accountByPhone(phone)->recoveryCode = QStringLiteral("1234");
    }

private slots:
    void cleanup() { f.stop(); }

    // The rows show the digit count decides: nine digits enable sending with or without dashes,
    // while eight or ten leave it disabled.
    void sendEnableRule_data() {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("eight") << "90123456" << false;
        QTest::newRow("nine") << "901234567" << true;
        QTest::newRow("nine with dashes") << "90-123-45-67" << true;
        QTest::newRow("ten") << "9012345678" << false;
    }
    void sendEnableRule() {
        QFETCH(QString, phone);
        QFETCH(bool, enabled);
        openFirst();
        QVERIFY(!first()->sendButton()->isEnabled());
        typeInto(first()->phoneInput()->lineEdit(), phone);
        QCOMPARE(first()->sendButton()->isEnabled(), enabled);
    }

    // Progress goes to 0.6 on the press and 1.0 on the reply, and the reset page is pushed only
    // after a pause.
    void sentCodeOpensTheSecondPage() {
        openFirst();
        typeInto(first()->phoneInput()->lineEdit(), "90 123 45 67");
        // A QPointer turns null if the page is deleted, so the end of the test can prove it
        // survives under the reset page.
        QPointer<ForgotPasswordScreen> page = first();
        clickButton(page->sendButton());
        QVERIFY(page->isSending());
        QVERIFY(page->sendButton()->isLoading());
        QVERIFY(!page->sendButton()->isEnabled()); // no reaction while it runs
        clickButton(page->sendButton());
        QCOMPARE(page->progress(), 0.6);
        QTRY_COMPARE(page->progress(), 1.0);
        QVERIFY(!second()); // the 500 ms pause first
        QTRY_VERIFY(second());
        QCOMPARE(second()->phone(), QStringLiteral("998901234567"));
        QCOMPARE(second()->phoneLabel()->text(), QStringLiteral("998901234567"));
        QCOMPARE(f.nav->depth(), 3); // sign-in, first and second page
        // One request despite the second press, which landed on a disabled button.
        QCOMPARE(f.server->requestsTo("/auth/forgot-password/send/").size(), 1);
        // Compared as dumped text, so key order and formatting must match as well as the values.
        QCOMPARE(fromStd(f.bodiesTo("/auth/forgot-password/send/").first().dump()),
                 QStringLiteral(R"({"phone_number":"998901234567"})"));
        // The first page stays under the second, with its bar full and its button back.
        QVERIFY(page);
        QCOMPARE(page->progress(), 1.0);
        QVERIFY(!page->isSending());
        f.settle();
        clickButton(second()->backButton());
        // Comparing with page.data() checks that back shows the same object, not a rebuilt page;
        // QTRY allows the pop to finish later.
        QTRY_COMPARE(f.page<ForgotPasswordScreen>(), page.data());
    }

    // Status 0 means no scripted reply: the server answers on its own and 901234500 draws its
    // field error, shown as key: [message]. The second row replies 200 with a list as the message,
    // which falls back to the page's fixed send error.
    void sendFailures_data() {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        QTest::newRow("unknown number") << QByteArray() << QByteArray() << 0
                                        << "phone_number: [Bu telefon raqam bilan foydalanuvchi topilmadi.]";
        QTest::newRow("message not a text")
            << QByteArray("application/json") << QByteArray(R"({"message":["a"]})") << 200
            << "Kod yuborishda xatolik";
    }
    void sendFailures() {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, text);
        openFirst();
        if (status)
            f.server->script("POST", "/auth/forgot-password/send/",
                             ScriptedReply::raw(body, contentType, status));
        LocaleSettings::instance().setLocale(AppLocale::en); // the fixed texts stay Uzbek
        typeInto(first()->phoneInput()->lineEdit(), "901234500");
        clickButton(first()->sendButton());
        QTRY_COMPARE(f.noticeKind(), QStringLiteral("error"));
        QCOMPARE(f.noticeText(), text);
        // After a failure the number stays, the button is usable again, the bar is back at 0 and
        // no reset page is pushed.
        QCOMPARE(first()->phoneInput()->text(), QStringLiteral("901234500"));
        QVERIFY(first()->sendButton()->isEnabled());
        QCOMPARE(first()->progress(), 0.0);
        QVERIFY(!second());
    }

    // Back pops to the existing sign-in page, whereas the header button replaces the whole stack
    // with a new one at depth 1.
    void firstPageHeaderAndBack() {
        openFirst();
        QCOMPARE(first()->header()->button()->text(), t().auth.loginButton);
        clickButton(first()->backButton());
        QTRY_VERIFY(f.page<LoginScreen>());
        f.nav->push(QStringLiteral("/forgot-password"));
        f.settle();
        // Index 0 is the bottom of the stack, the sign-in page lying under the recovery page.
        QPointer<LoginScreen> under = qobject_cast<LoginScreen *>(f.nav->widget(0));
        clickButton(first()->header()->button());
        QVERIFY(f.page<LoginScreen>());
        QCOMPARE(f.nav->depth(), 1);
        QTRY_VERIFY(!under); // a new sign-in page, not the old one
    }

    // Enabling needs four code characters and a non-empty confirmation equal to the password,
    // compared case-sensitively; length is not checked here, so five characters enable the button
    // and are refused only on submit.
    void updateEnableRule_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("all filled, equal") << "1234"
                                           << "secret"
                                           << "secret" << true;
        QTest::newRow("three code characters") << "123"
                                               << "secret"
                                               << "secret" << false;
        QTest::newRow("different") << "1234"
                                   << "secret"
                                   << "secreT" << false;
        QTest::newRow("empty confirmation") << "1234"
                                            << "secret"
                                            << "" << false;
        QTest::newRow("short but equal") << "1234"
                                         << "abcde"
                                         << "abcde" << true;
    }
    void updateEnableRule() {
        QFETCH(QString, code);
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(bool, enabled);
        openSecond();
        fillSecond(code, password, confirmation);
        QCOMPARE(second()->updateButton()->isEnabled(), enabled);
        // Enter must not submit a disabled form either; an empty notice kind means no notice
        // appeared at all.
        if (!enabled) {
            QTest::keyClick(second()->confirmationInput()->lineEdit(), Qt::Key_Return);
            QCOMPARE(f.noticeKind(), QString());
        }
    }

    void shortPasswordIsRefusedHere() {
        openSecond();
        fillSecond("1234", "abcde", "abcde");
        clickButton(second()->updateButton());
        QCOMPARE(f.noticeKind(), QStringLiteral("warning"));
        QCOMPARE(f.noticeText(), t().auth.passwordMinLength);
        QVERIFY(!second()->isSubmitting());
        // The wait gives a request sent by mistake time to reach the server before the empty
        // check.
        QTest::qWait(30);
        QVERIFY(f.server->requestsTo("/auth/forgot-password/verify/").isEmpty());
    }

    void changedPasswordLeavesOnlyASignInPage() {
        openSecond();
        startRecovery("998901234567");
        fillSecond("1234", "newpass1", "newpass1");
        QTest::keyClick(second()->confirmationInput()->lineEdit(), Qt::Key_Return); // Enter starts it too
        QVERIFY(second()->isSubmitting());
        QVERIFY(second()->updateButton()->isLoading());
        QCOMPARE(second()->progress(), 0.6);
        QTRY_VERIFY(f.page<LoginScreen>());
        QCOMPARE(f.noticeKind(), QStringLiteral("success"));
        QCOMPARE(f.noticeText(), t().auth.passwordChanged);
        QCOMPARE(f.nav->depth(), 1); // nothing to go back to
        // Compared as dumped text, so the four keys must come in exactly this order.
        QCOMPARE(fromStd(f.bodiesTo("/auth/forgot-password/verify/").first().dump()),
                 QStringLiteral(R"({"phone_number":"998901234567","code":"1234","new_password":"newpass1",)"
                                R"("confirm_password":"newpass1"})"));
        QCOMPARE(f.server->state().accountByPhone("998901234567")->password, QStringLiteral("newpass1"));
        QVERIFY(!f.auth->isAuthenticated()); // the user signs in afterwards
    }

    // The wrong-code row needs no script: the server holds 1234 from startRecovery and refuses
    // 4321 with its field error. The scripted row sends a numeric detail, which the page cannot
    // read and replaces with its fixed change error.
    void refusedChange_data() {
        QTest::addColumn<bool>("scripted");
        QTest::addColumn<QString>("text");
        QTest::newRow("wrong code") << false << "code: [Tasdiqlash kodi noto'g'ri.]";
        QTest::newRow("unreadable") << true << "Parolni o'zgartirishda xatolik";
    }
    void refusedChange() {
        QFETCH(bool, scripted);
        QFETCH(QString, text);
        openSecond();
        startRecovery("998901234567");
        if (scripted)
            f.server->script("POST", "/auth/forgot-password/verify/",
                             ScriptedReply::raw(R"({"detail": 5})", "application/json"));
        fillSecond("4321", "newpass1", "newpass1");
        clickButton(second()->updateButton());
        QTRY_COMPARE(f.noticeKind(), QStringLiteral("error"));
        QCOMPARE(f.noticeText(), text);
        // After a refusal the bar is at 0, the button is usable and the cells keep 4321 so the
        // user can correct them.
        QCOMPARE(second()->progress(), 0.0);
        QVERIFY(second()->updateButton()->isEnabled());
        QCOMPARE(second()->codeField()->code(), QStringLiteral("4321"));
    }

    // Opening the reset route directly leaves the phone empty; the page still submits, sending an
    // empty phone_number, which the server refuses.
    void resetRouteWithoutDataSendsEmptyPhone() {
        f.start(QStringLiteral("/forgot-password/reset"));
        QVERIFY(second());
        QCOMPARE(second()->phone(), QString());
        fillSecond("1234", "newpass1", "newpass1");
        clickButton(second()->updateButton());
        QTRY_COMPARE(f.server->requestsTo("/auth/forgot-password/verify/").size(), 1);
        QCOMPARE(
            fromStd(f.bodiesTo("/auth/forgot-password/verify/").first()["phone_number"].get<std::string>()),
            QString());
        QTRY_COMPARE(f.noticeKind(), QStringLiteral("error"));
    }

    // Saves window images under the given names: the phone page with a formatted number, then the
    // reset page, which openSecond builds by starting the fixture again, with a two-digit code at
    // two window sizes.
    void pictures() {
        openFirst();
        typeInto(first()->phoneInput()->lineEdit(), "90 123 45 67");
        grabTo(f.window.get(), "forgot_uz");
        openSecond();
        fillSecond("12", "secret1", "secret1");
        grabTo(f.window.get(), "reset_uz");
        f.window->resize(1000, 600);
        grabTo(f.window.get(), "reset_low_uz");
    }
};

QTEST_MAIN(TestPasswordRecovery)
#include "tst_password_recovery.moc"
