#include "core/widgets/app_input.h"
#include "checks/test_pictures.h"

#include "core/utils/app_theme.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

namespace {

QIcon dotIcon() {
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(5, 5, 10, 10));
    return QIcon(pm);
}
} // namespace

class TestAppInput : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { AppTheme::apply(*qApp); }

    void validatesFromTheFirstUserEdit();
    void textFromCodeIsNotCheckedUntilValidate();
    void multiLineFieldIsFourLinesTall();
    void multiLineValidatesOnUserTyping();
    void labelNamesTheFieldAndKeyboardHints();
    void suffixButton();
    void looks();
};

void TestAppInput::validatesFromTheFirstUserEdit() {
    AppInput input(QStringLiteral("Price"), QStringLiteral("0.00"), 1,
                   Validators::price(QStringLiteral("Bad price")), AppInputKeyboard::number);
    input.show();
    QVERIFY(QTest::qWaitForWindowExposed(&input));
    QVERIFY(!input.errorText());
    QVERIFY(input.errorLabel()->isHidden());
    QTest::keyClicks(input.lineEdit(), QStringLiteral("1,5"));
    QCOMPARE(input.errorText(), std::optional<QString>(QStringLiteral("Bad price")));
    QVERIFY(input.errorLabel()->isVisible());
    QCOMPARE(input.errorLabel()->text(), QStringLiteral("Bad price"));
    QCOMPARE(input.errorLabel()->property("role").toString(), QStringLiteral("fieldError"));
    QCOMPARE(input.field()->property("error").toBool(), true);
    // It follows every edit: fixed, the error goes.
    QTest::keyClick(input.lineEdit(), Qt::Key_Backspace);
    QTest::keyClick(input.lineEdit(), Qt::Key_Backspace);
    QTest::keyClicks(input.lineEdit(), QStringLiteral(".5"));
    QCOMPARE(input.text(), QStringLiteral("1.5"));
    QVERIFY(!input.errorText());
    QVERIFY(input.errorLabel()->isHidden());
    QCOMPARE(input.field()->property("error").toBool(), false);
    QVERIFY(input.validate());
}

void TestAppInput::textFromCodeIsNotCheckedUntilValidate() {
    AppInput input(QStringLiteral("Name"), {}, 1, Validators::required(QStringLiteral("Required")));
    input.setText(QStringLiteral("   "));
    QVERIFY(!input.errorText());
    input.setText(QString());
    QVERIFY(!input.errorText());
    // The form's check shows it.
    QVERIFY(!input.validate());
    QCOMPARE(input.errorText(), std::optional<QString>(QStringLiteral("Required")));
    QVERIFY(!input.errorLabel()->isHidden());
    input.setText(QStringLiteral("Zarn"));
    QVERIFY(input.validate());
    QVERIFY(input.errorLabel()->isHidden());
    // No validator: always valid.
    AppInput free(QStringLiteral("Note"));
    QVERIFY(free.validate());
}

void TestAppInput::multiLineFieldIsFourLinesTall() {
    AppInput input(QStringLiteral("Description"), QStringLiteral("About the product"), 4);
    input.resize(400, 300);
    input.show();
    QVERIFY(QTest::qWaitForWindowExposed(&input));
    QVERIFY(input.textEdit());
    QVERIFY(!input.lineEdit());
    const int line = QFontMetrics(input.textEdit()->font()).lineSpacing();
    const int room = input.textEdit()->viewport()->height();
    QVERIFY2(room >= 4 * line && room < 4 * line + 16,
             qPrintable(QStringLiteral("viewport %1, line %2").arg(room).arg(line)));
    // Four lines typed fit without scrolling; a fifth scrolls.
    QTest::keyClicks(input.textEdit(), QStringLiteral("one"));
    for (const char *more : {"two", "three", "four"}) {
        QTest::keyClick(input.textEdit(), Qt::Key_Return);
        QTest::keyClicks(input.textEdit(), QString::fromLatin1(more));
    }
    QCOMPARE(input.textEdit()->verticalScrollBar()->maximum(), 0);
    QTest::keyClick(input.textEdit(), Qt::Key_Return);
    QTest::keyClicks(input.textEdit(), QStringLiteral("five"));
    QVERIFY(input.textEdit()->verticalScrollBar()->maximum() > 0);
    QCOMPARE(input.text(), QStringLiteral("one\ntwo\nthree\nfour\nfive"));
}

void TestAppInput::multiLineValidatesOnUserTyping() {
    AppInput input(QStringLiteral("Description"), {}, 4, Validators::required(QStringLiteral("Required")));
    input.show();
    QVERIFY(QTest::qWaitForWindowExposed(&input));
    input.setText(QStringLiteral("from code"));
    input.setText(QString());
    QVERIFY(!input.errorText());
    QTest::keyClicks(input.textEdit(), QStringLiteral(" "));
    QCOMPARE(input.errorText(), std::optional<QString>(QStringLiteral("Required")));
    QCOMPARE(input.field()->property("error").toBool(), true);
    QTest::keyClicks(input.textEdit(), QStringLiteral("x"));
    QVERIFY(!input.errorText());
}

void TestAppInput::labelNamesTheFieldAndKeyboardHints() {
    AppInput phone(QStringLiteral("Phone <b>"), {}, 1, {}, AppInputKeyboard::phone);
    QCOMPARE(phone.labelWidget()->buddy(), phone.field());
    QCOMPARE(phone.labelWidget()->textFormat(), Qt::PlainText);
    QCOMPARE(phone.field()->inputMethodHints(), Qt::ImhDialableCharactersOnly);
    QAccessibleInterface *access = QAccessible::queryAccessibleInterface(phone.field());
    QVERIFY(access);
    QCOMPARE(access->text(QAccessible::Name), QStringLiteral("Phone <b>"));
    AppInput number(QStringLiteral("Count"), {}, 1, {}, AppInputKeyboard::number);
    QCOMPARE(number.field()->inputMethodHints(), Qt::ImhFormattedNumbersOnly);
    AppInput text(QStringLiteral("Name"));
    QCOMPARE(text.field()->inputMethodHints(), Qt::ImhNone);
    QCOMPARE(text.lineEdit()->placeholderText(), QString());
}

void TestAppInput::suffixButton() {
    AppInput input(QStringLiteral("Password"), QStringLiteral("Password"));
    int presses = 0;
    QToolButton *suffix =
        input.setSuffixButton(dotIcon(), QStringLiteral("Show password"), [&presses] { ++presses; });
    input.resize(360, 120);
    input.show();
    QVERIFY(QTest::qWaitForWindowExposed(&input));
    QCOMPARE(suffix->accessibleName(), QStringLiteral("Show password"));
    QCOMPARE(suffix->toolTip(), QStringLiteral("Show password"));
    QVERIFY(input.field()->isAncestorOf(suffix));
    // At the end of the field.
    QVERIFY(suffix->mapTo(&input, QPoint()).x() > input.field()->width() / 2);
    QTest::mouseClick(suffix, Qt::LeftButton);
    QCOMPARE(presses, 1);
}

void TestAppInput::looks() {
    QWidget host;
    host.setObjectName(QStringLiteral("host"));
    host.setStyleSheet(QStringLiteral("#host { background: #2D3E44; }"));
    auto *column = new QVBoxLayout(&host);
    column->setContentsMargins(24, 24, 24, 0);
    column->setSpacing(0);
    auto *name = new AppInput(QStringLiteral("Mahsulot nomi"), QStringLiteral("Nomini kiriting"));
    auto *price = new AppInput(QStringLiteral("Narxi"), QStringLiteral("0"), 1,
                               Validators::price(QStringLiteral("Narx noto'g'ri")), AppInputKeyboard::number);
    auto *secret = new AppInput(QStringLiteral("Parol"), QStringLiteral("Parol"));
    secret->setSuffixButton(dotIcon(), QStringLiteral("Show"), [] {});
    auto *about = new AppInput(QStringLiteral("Tavsif"), QStringLiteral("Mahsulot haqida"), 4);
    for (AppInput *input : {name, price, secret, about})
        column->addWidget(input);
    column->addStretch();
    host.resize(460, 560);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QTest::keyClicks(price->lineEdit(), QStringLiteral("abc"));
    about->setText(QStringLiteral("Bir\nIkki"));
    grabTo(&host, QStringLiteral("app_inputs"));
}

QTEST_MAIN(TestAppInput)
#include "tst_app_input.moc"
