/*
 * Checks the sign-in screen's building blocks one at a time: image assets, the login app bar, the
 * password and phone inputs, the linear progress indicator and the PIN code field. Each test
 * creates its widget and passes it to show, which parents it to a fresh host window, sizes and
 * shows that window, and waits until it is exposed. Replacing host deletes the previous host
 * together with its child, and cleanup resets it after each test, so no widget outlives its test.
 */
#include "core/widgets/custom_linear_progress_indicator.h"
#include "core/widgets/custom_login_input.h"
#include "core/widgets/custom_register_input.h"
#include "core/widgets/assets/image_assets.h"
#include "core/widgets/language_dropdown.h"
#include "core/widgets/login_app_bar.h"
#include "core/widgets/pin_code_field.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

class TestSignInControls : public QObject {
    Q_OBJECT
    std::unique_ptr<QWidget> host;

    // Returns the same pointer typed as W so tests keep the concrete API; the host now owns the
    // widget, and the next show or cleanup deletes it.
    template <typename W> W *show(W *widget) {
        host = std::make_unique<QWidget>();
        widget->setParent(host.get());
        host->resize(600, 200);
        host->show();
        if (!QTest::qWaitForWindowExposed(host.get()))
            qWarning("window not exposed");
        return widget;
    }

private slots:
    void cleanup() { host.reset(); }

    // One row per resource; imagesAreThere runs once for each row.
    void imagesAreThere_data() {
        QTest::addColumn<QString>("resource");
        QTest::newRow("background") << ImageAssets::background;
        QTest::newRow("brand logo") << ImageAssets::brandLogo;
        QTest::newRow("app logo") << ImageAssets::appLogo;
        QTest::newRow("flag") << ImageAssets::flagUzb;
    }
    void imagesAreThere() {
        QFETCH(QString, resource);
        const QPixmap picture = ImageAssets::load(resource);
        QVERIFY(!picture.isNull());
        QVERIFY(picture.width() >= 108);
    }

    void appBar() {
        int presses = 0;
        // The callback counts presses, so one click must run it exactly once.
        auto *bar = show(new LoginAppBar([&] { ++presses; }, QStringLiteral("Kirish")));
        bar->resize(600, LoginAppBar::kHeight);
        QCOMPARE(bar->height(), 60);
        QCOMPARE(bar->button()->text(), QStringLiteral("Kirish"));
        QVERIFY(bar->button()->minimumWidth() >= 223);
        QVERIFY(bar->button()->minimumHeight() >= 40);
        QCOMPARE(bar->logo()->size(), QSize(108, 38));
        QVERIFY(!bar->logo()->pixmap().isNull());
        QVERIFY(bar->languageDropdown());
        QTest::mouseClick(bar->button(), Qt::LeftButton);
        QCOMPARE(presses, 1);
    }

    void loginInput() {
        QStringList submitted;
        auto *input = show(new CustomLoginInput(QStringLiteral("Parol"), QStringLiteral("Parol kiriting"),
                                                [&](const QString &text) { submitted << text; }));
        // The field masks input as a password, ties label and edit together for focus and
        // accessibility, and shows the label as plain text.
        QCOMPARE(input->lineEdit()->echoMode(), QLineEdit::Password);
        QCOMPARE(input->label()->text(), QStringLiteral("Parol"));
        QCOMPARE(input->label()->buddy(), input->lineEdit());
        QCOMPARE(input->lineEdit()->accessibleName(), QStringLiteral("Parol"));
        QCOMPARE(input->label()->textFormat(), Qt::PlainText);
        input->lineEdit()->setFocus();
        // Spaces are kept: Return passes the text exactly as typed to the callback.
        QTest::keyClicks(input->lineEdit(), " a b ");
        QTest::keyClick(input->lineEdit(), Qt::Key_Return);
        QCOMPARE(submitted, QStringList{" a b "});

        // Without an action Enter does nothing.
        auto *plain = show(new CustomLoginInput(QStringLiteral("Parol"), QString()));
        plain->lineEdit()->setFocus();
        QTest::keyClicks(plain->lineEdit(), "x");
        QTest::keyClick(plain->lineEdit(), Qt::Key_Return);
        // Return with no action leaves the typed text in place.
        QCOMPARE(plain->text(), QStringLiteral("x"));
    }

    void registerInputTakesAnything() {
        auto *input =
            show(new CustomRegisterInput(QStringLiteral("Telefon raqam"), QStringLiteral("90 123 45 67")));
        input->lineEdit()->setFocus();
        // No input filter applies: letters, a space and a dash are all accepted.
        QTest::keyClicks(input->lineEdit(), "+998 ab-12");
        QCOMPARE(input->text(), QStringLiteral("+998 ab-12")); // the prefix in front is not part of the text
        QCOMPARE(input->label()->buddy(), input->lineEdit());
        auto *prefix = input->findChild<QLabel *>(QStringLiteral("phoneFieldPrefix"));
        QVERIFY(prefix);
        QCOMPARE(prefix->text(), QStringLiteral("+998"));
        auto *flag = input->findChild<QLabel *>(QStringLiteral("phoneFieldFlag"));
        QVERIFY(flag && !flag->pixmap().isNull());
        QCOMPARE(flag->size(), QSize(20, 20));
    }

    void progressStartsEmpty() {
        auto *bar = show(new CustomLinearProgressIndicator(0));
        QCOMPARE(bar->width(), 450);
        // The widget's height minus trackTop must come to 26, written as 6 + 20.
        QCOMPARE(bar->height() - CustomLinearProgressIndicator::trackTop(), 6 + 20);
        // A start value of 0 gives an empty bar with no animation running.
        QCOMPARE(bar->displayedProgress(), 0.0);
        QVERIFY(!bar->isAnimating());
    }

    void progressGrowsContinuously() {
        auto *bar = show(new CustomLinearProgressIndicator(0));
        // After 300 ms the fill is partway, above 0 and below 0.5, so it moves over time instead
        // of jumping.
        bar->setProgress(0.5);
        QTest::qWait(300);
        const double midway = bar->displayedProgress();
        QVERIFY2(midway > 0 && midway < 0.5, qPrintable(QString::number(midway)));
        // Straight to 1: the fill goes on from where it is, it does not jump.
        bar->setProgress(1);
        // A new target while animating starts from the value shown, within 0.05 of midway.
        QVERIFY(qAbs(bar->displayedProgress() - midway) < 0.05);
        double last = bar->displayedProgress();
        // Six samples 60 ms apart must never decrease.
        for (int i = 0; i < 6; ++i) {
            QTest::qWait(60);
            QVERIFY(bar->displayedProgress() >= last);
            last = bar->displayedProgress();
        }
        QTRY_COMPARE(bar->displayedProgress(), 1.0);
        QVERIFY(!bar->isAnimating());
        // Going back to 0 animates downward and reaches it as well.
        bar->setProgress(0);
        QTRY_COMPARE(bar->displayedProgress(), 0.0);
    }

    void codeFieldTypingAndBackspace() {
        auto *field = show(new PinCodeField);
        QSignalSpy changes(field, &PinCodeField::codeChanged);
        field->setFocus();
        // Focus starts on the first cell.
        QCOMPARE(field->focusedCell(), 0);
        QTest::keyClicks(field, "12");
        QCOMPARE(field->code(), QStringLiteral("12"));
        QCOMPARE(field->focusedCell(), 2); // typing moves on to the next cell
        // Moving focus back to the first cell does not make typing overwrite: 3 and 4 still fill
        // the empty cells 2 and 3, giving 1234.
        QTest::keyClick(field, Qt::Key_Left);
        QTest::keyClick(field, Qt::Key_Home);
        QTest::keyClicks(field, "3 45"); // a blank is not a character of the code; the fifth does not fit
        QCOMPARE(field->code(), QStringLiteral("1234"));
        QVERIFY(field->isComplete());
        // A full code leaves no cell focused, reported as -1.
        QCOMPARE(field->focusedCell(), -1);
        // Backspace on a full code removes the last digit and focuses its cell, index 3.
        QTest::keyClick(field, Qt::Key_Backspace);
        QCOMPARE(field->code(), QStringLiteral("123"));
        QCOMPARE(field->focusedCell(), 3);
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClick(field, Qt::Key_Backspace); // nothing left to delete
        QCOMPARE(field->code(), QString());
        QCOMPARE(changes.size(), 8); // 1, 12, 123, 1234, then four deletions
        QCOMPARE(changes.last().first().toString(), QString());
        // The code is shown in the clear, not masked.
        QCOMPARE(field->echoMode(), QLineEdit::Normal);
    }

    void codeFieldPaste() {
        auto *field = show(new PinCodeField);
        field->setFocus();
        // Blanks and the line break are dropped, so this text pastes as 9876.
        QApplication::clipboard()->setText(QStringLiteral(" 98 76\n"));
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(field->code(), QStringLiteral("9876"));
        field->clear();
        QTest::keyClicks(field, "1");
        QApplication::clipboard()->setText(QStringLiteral("234567"));
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(field->code(), QStringLiteral("1234")); // from the first empty cell, the rest cut off
        // The cursor ends after the fourth cell.
        QCOMPARE(field->cursorPosition(), 4);
    }
};

// Generates a main that creates the QApplication and runs every private slot of this class.
QTEST_MAIN(TestSignInControls)
#include "tst_sign_in_controls.moc"
