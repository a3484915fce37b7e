/*
 * Checks that the password-change settings page only displays and does nothing: it shows a
 * prefilled email field and two masked password fields. Typing into the fields and clicking its
 * save and cancel buttons neither adds nor removes any widget and keeps the typed text. A second
 * case checks that the title, the save label and the placeholder come from the locale set before
 * the page is built.
 */
#include "features/auth/presentation/pages/settings_password/settings_password_screen.h"
#include "i18n/locale_settings.h"
#include "i18n/translations.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class TestSettingsPasswordScreen : public QObject {
    Q_OBJECT
private slots:
    void typingAndPressingChangesNothing() {
        LocaleSettings::instance().setLocale(AppLocale::uz);
        SettingsPasswordScreen page;
        page.show();
        const QList<QLineEdit *> fields = page.findChildren<QLineEdit *>();
        // The order findChildren returns is relied on below: index 0 is the email field, and 1 and
        // 2 are the masked fields, 1 being the one named for the new password.
        QCOMPARE(fields.size(), 3);
        QCOMPARE(fields[0]->text(), QStringLiteral("user@example.com"));
        QCOMPARE(fields[0]->echoMode(), QLineEdit::Normal);
        for (int i : {1, 2}) {
            QCOMPARE(fields[i]->placeholderText(), QStringLiteral("******"));
            QCOMPARE(fields[i]->echoMode(), QLineEdit::Password);
        }
        QCOMPARE(fields[1]->accessibleName(), t().profile.enterNewPassword);

        QTest::keyClicks(fields[1], "secret1");
        QTest::keyClicks(fields[2], "secret2");
        // A snapshot of the whole widget tree; comparing it after the clicks shows that no dialog,
        // notice or other child widget appeared or went away.
        const QList<QWidget *> before = page.findChildren<QWidget *>();
        for (const char *name : {"settingsPasswordSave", "settingsPasswordCancel"}) {
            auto *button = page.findChild<QPushButton *>(name);
            QVERIFY(button);
            QTest::mouseClick(button, Qt::LeftButton);
        }
        // Gives any queued reaction to the clicks a moment to run before the tree is compared.
        QTest::qWait(20);
        QCOMPARE(page.findChildren<QWidget *>(), before);
        QCOMPARE(fields[1]->text(), QStringLiteral("secret1"));
        QCOMPARE(fields[2]->text(), QStringLiteral("secret2"));
    }

    void builtInTheCurrentLanguage() {
        LocaleSettings::instance().setLocale(AppLocale::ru);
        SettingsPasswordScreen page;
        QCOMPARE(page.findChild<QLabel *>("settingsPasswordTitle")->text(), t().profile.changePassword);
        QCOMPARE(page.findChild<QPushButton *>("settingsPasswordSave")->text(), t().profile.save);
        QCOMPARE(page.findChildren<QLineEdit *>()[2]->placeholderText(), QStringLiteral("******"));
        // Puts back uz, the locale the other case sets for itself, so the run does not leave
        // Russian behind.
        LocaleSettings::instance().setLocale(AppLocale::uz);
    }
};

QTEST_MAIN(TestSettingsPasswordScreen)
#include "tst_settings_password_screen.moc"
