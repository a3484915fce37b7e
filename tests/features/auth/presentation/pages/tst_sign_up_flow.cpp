// The account pages end to end, as the application runs them: start-up, the router and the stand-in.
#include "app_startup.h"
#include "core/router/navigator.h"
#include "core/services/api_service.h"
#include "core/services/prefs_service.h"
#include "core/utils/app_clock.h"
#include "core/widgets/auth_page_frame.h"
#include "core/widgets/auth_submit_button.h"
#include "core/widgets/custom_login_input.h"
#include "core/widgets/custom_register_input.h"
#include "core/widgets/login_app_bar.h"
#include "core/widgets/pin_code_field.h"
#include "features/auth/presentation/pages/forgot_password/forgot_password_screen.h"
#include "features/auth/presentation/pages/forgot_password/reset_password_screen.h"
#include "features/auth/presentation/pages/login/login_screen.h"
#include "features/auth/presentation/pages/register/register_screen.h"
#include "features/auth/presentation/pages/register/sms_verification_screen.h"
#include "features/auth/presentation/provider/auth_provider.h"
#include "i18n/locale_settings.h"
#include "main_window.h"
#include "my_app.h"
#include "fixtures/prefs_fixture.h"
#include "standin/standin_server.h"

#include <QCheckBox>
#include <QCoroTask>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class TestSignUpFlow : public QObject {
    Q_OBJECT
    std::unique_ptr<StandinServer> server;
    // Holds the started application, with its window, root navigator and session state. cleanup
    // drops it before the server, so the pages go first.
    std::unique_ptr<AppContext> context;

    Navigator *nav() const { return context->root->navigator(); }
    template <typename Page> Page *page() const { return qobject_cast<Page *>(nav()->currentPage()); }
    // Three event-loop passes let a page opened by a navigation lay itself out before its widgets
    // are found and clicked.
    static void settle() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    static void type(QWidget *field, const QString &text) {
        field->setFocus();
        QTest::keyClicks(field, text);
    }
    static void click(QWidget *button) {
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }

private slots:
    void init() {
        server = std::make_unique<StandinServer>();
        QVERIFY(server->listen());
        server->seedDemoData();
        ApiService::resetInstance(server->baseUrl());
        resetPrefs({}, {{"app_locale", "uz"}});
        LocaleSettings::instance().resetForTests();
        // The tenth-length pauses keep the QTRY waits below short.
        AppClock::setScale(0.1);
        context = std::make_unique<AppContext>();
        QCoro::waitFor(AppStartup::run(*context));
        QTRY_VERIFY(context->window->isVisible());
        settle();
        QVERIFY(page<LoginScreen>());
    }
    void cleanup() {
        context.reset();
        // The wait lets events left by the closed pages run while the server is still listening,
        // so they end within this test.
        QTest::qWait(20);
        server.reset();
    }

    // Registration road. The header button of the sign-in page opens the form, a nine-digit local
    // phone with spaces is typed, and consent is ticked. The code page must then hold the phone in
    // the twelve-digit form: 93 555 66 77 becomes 998935556677.
    void registerConfirmAndSignIn() {
        click(page<LoginScreen>()->header()->button());
        settle();
        RegisterScreen *form = page<RegisterScreen>();
        QVERIFY(form);
        type(form->phoneInput()->lineEdit(), "93 555 66 77");
        type(form->passwordInput()->lineEdit(), "parol123");
        type(form->confirmationInput()->lineEdit(), "parol123");
        click(form->consentBox());
        click(form->registerButton());

        QTRY_VERIFY(page<SmsVerificationScreen>());
        settle();
        SmsVerificationScreen *codePage = page<SmsVerificationScreen>();
        QCOMPARE(codePage->phone(), QStringLiteral("998935556677"));
        const StandinAccount *account = server->state().accountByPhone("998935556677");
        QVERIFY(account && !account->verified);
        type(codePage->codeField(), account->registrationCode);
        click(codePage->verifyButton());

        // A correct code signs the user in. The router lands on the root path, the account is
        // marked verified, a token is stored and the stored role is seller.
        QTRY_VERIFY(context->auth->isAuthenticated());
        QCOMPARE(nav()->currentPath(), QStringLiteral("/"));
        QVERIFY(server->state().accountByPhone("998935556677")->verified);
        QVERIFY(!QCoro::waitFor(PrefsService::getToken()).value_or(QString()).isEmpty());
        QCOMPARE(QCoro::waitFor(PrefsService::getRole()), std::optional<QString>("seller"));
    }

    void recoverThePasswordAndSignInWithIt() {
        click(page<LoginScreen>()->resetPasswordLink());
        settle();
        ForgotPasswordScreen *first = page<ForgotPasswordScreen>();
        QVERIFY(first);
        type(first->phoneInput()->lineEdit(), "90 123 45 67");
        click(first->sendButton());
        QTRY_VERIFY(page<ResetPasswordScreen>());
        settle();
        ResetPasswordScreen *second = page<ResetPasswordScreen>();
        type(second->codeField(), server->state().accountByPhone("998901234567")->recoveryCode);
        type(second->newPasswordInput()->lineEdit(), "yangi123");
        type(second->confirmationInput()->lineEdit(), "yangi123");
        click(second->updateButton());
        // A depth of 1 means both recovery pages were popped, leaving only the sign-in page.
        QTRY_COMPARE(nav()->depth(), 1);
        QVERIFY(page<LoginScreen>());
        settle();

        LoginScreen *login = page<LoginScreen>();
        type(login->phoneInput()->lineEdit(), "901234567");
        type(login->passwordInput()->lineEdit(), "yangi123");
        // Return in the password field submits the form without a click on the button.
        QTest::keyClick(login->passwordInput()->lineEdit(), Qt::Key_Return);
        QTRY_VERIFY(context->auth->isAuthenticated());
        QCOMPARE(nav()->currentPath(), QStringLiteral("/"));
    }
};

QTEST_MAIN(TestSignUpFlow)
#include "tst_sign_up_flow.moc"
