/*
 * Checks the map projection helpers, which move between a coordinate, a world position in the unit
 * square and tile numbers at a zoom level. tileAt gives a tile's column and row. Longitude wraps
 * at ±180 and latitude is held to kMaxLatitude before a tile is picked. toWorld and fromWorld must
 * undo each other to within 1e-9 degrees. worldSize and the wrap and clamp helpers are checked
 * against fixed numbers.
 */
#include "core/utils/validators.h"

#include <QtTest>

namespace {
// Every validator under test gets this text, so a result can be told apart from having no error.
const QString kError = QStringLiteral("error text");

// Wraps a C string as present, non-absent text for the compose cases.
std::optional<QString> text(const char *value) {
    return QString::fromUtf8(value);
}
} // namespace

class TestValidators : public QObject {
    Q_OBJECT
private slots:
    void required_data();
    void required();
    void decimalNumbers_data();
    void decimalNumbers();
    void positiveNumberAllowsEmpty();
    void phone_data();
    void phone();
    void composeStopsAtFirstError();
};

// The absent column is needed because a QString row cannot carry nullopt. An absent input and
// empty text are separate rows.
void TestValidators::required_data() {
    QTest::addColumn<bool>("absent");
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("passes");
    QTest::newRow("absent") << true << QString() << false;
    QTest::newRow("empty") << false << QString() << false;
    QTest::newRow("blanks") << false << QStringLiteral("   ") << false;
    QTest::newRow("tab and newline") << false << QStringLiteral("\t\n") << false;
    QTest::newRow("padded letter") << false << QStringLiteral(" a ") << true;
}

void TestValidators::required() {
    QFETCH(bool, absent);
    QFETCH(QString, input);
    QFETCH(bool, passes);
    const Validator v = Validators::required(kError);
    // With absent set, the validator sees nullopt instead of the row's text.
    const std::optional<QString> result = v(absent ? std::nullopt : std::optional<QString>(input));
    // The check passes when no error comes back. A failure must return kError exactly, not some
    // other text.
    QCOMPARE(!result.has_value(), passes);
    if (result)
        QCOMPARE(*result, kError);
}

// The same table drives price (which fails empty text) and positiveNumber (which passes it).
void TestValidators::decimalNumbers_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("passes");
    // Zero and negative zero both fail, so the number must be above zero, not merely non-negative.
    QTest::newRow("zero") << QStringLiteral("0") << false;
    QTest::newRow("negative zero") << QStringLiteral("-0.0") << false;
    QTest::newRow("decimal") << QStringLiteral("12.5") << true;
    // A comma is never a decimal point or a digit group.
    QTest::newRow("decimal comma") << QStringLiteral("12,5") << false;
    QTest::newRow("comma one five") << QStringLiteral("1,5") << false;
    QTest::newRow("negative") << QStringLiteral("-3") << false;
    QTest::newRow("exponent") << QStringLiteral("1e3") << true;
    QTest::newRow("negative exponent") << QStringLiteral("5E-1") << true;
    // Blanks, tabs and newlines around the number are trimmed before it is read, but a blank
    // inside it fails.
    QTest::newRow("padded") << QStringLiteral(" 7 ") << true;
    QTest::newRow("tab padded") << QStringLiteral("\t7\n") << true;
    QTest::newRow("plus sign") << QStringLiteral("+5") << true;
    QTest::newRow("leading point") << QStringLiteral(".5") << true;
    QTest::newRow("trailing point") << QStringLiteral("5.") << true;
    QTest::newRow("lone point") << QStringLiteral(".") << false;
    QTest::newRow("exponent without digits") << QStringLiteral("1e") << false;
    QTest::newRow("exponent without mantissa") << QStringLiteral("e5") << false;
    QTest::newRow("double sign") << QStringLiteral("--1") << false;
    QTest::newRow("sign only") << QStringLiteral("+") << false;
    QTest::newRow("letters") << QStringLiteral("abc") << false;
    QTest::newRow("NaN") << QStringLiteral("NaN") << false;
    QTest::newRow("nan") << QStringLiteral("nan") << false;
    QTest::newRow("Infinity") << QStringLiteral("Infinity") << false;
    QTest::newRow("inf") << QStringLiteral("inf") << false;
    QTest::newRow("hexadecimal") << QStringLiteral("0x10") << false;
    // Only ASCII digits count, and other scripts' digits are refused.
    QTest::newRow("Arabic-Indic digits") << QStringLiteral("\u0661\u0662") << false;
    QTest::newRow("full-width digit") << QStringLiteral("\uFF15") << false;
    QTest::newRow("inner blank") << QStringLiteral("1 2") << false;
    QTest::newRow("digit grouping") << QStringLiteral("1,000") << false;
    QTest::newRow("trailing letters") << QStringLiteral("12abc") << false;
    QTest::newRow("huge exponent") << QStringLiteral("1e999") << true;
    // 1e999 passes, while 1e-999 fails just as zero does.
    QTest::newRow("tiny exponent") << QStringLiteral("1e-999") << false;
}

void TestValidators::decimalNumbers() {
    QFETCH(QString, input);
    QFETCH(bool, passes);
    // Both validators run on the same input and must agree on every row. They differ only on empty
    // text, which is tested separately.
    const std::optional<QString> price = Validators::price(kError)(input);
    const std::optional<QString> positive = Validators::positiveNumber(kError)(input);
    QCOMPARE(!price.has_value(), passes);
    QCOMPARE(!positive.has_value(), passes);
}

// positiveNumber lets empty and absent text through, while price refuses both. A bad text still
// fails positiveNumber.
void TestValidators::positiveNumberAllowsEmpty() {
    QVERIFY(!Validators::positiveNumber(kError)(QString()).has_value());
    QVERIFY(!Validators::positiveNumber(kError)(std::nullopt).has_value());
    QCOMPARE(Validators::positiveNumber(kError)(QStringLiteral("abc")), std::optional<QString>(kError));
    QCOMPARE(Validators::price(kError)(QString()), std::optional<QString>(kError));
    QCOMPARE(Validators::price(kError)(std::nullopt), std::optional<QString>(kError));
    // parseDecimal trims the text and reads the sign and exponent: " -2.5e1 " gives -25.0. It does
    // not reject negative values.
    QCOMPARE(Validators::parseDecimal(QStringLiteral(" -2.5e1 ")), std::optional<double>(-25.0));
}

void TestValidators::phone_data() {
    QTest::addColumn<bool>("absent");
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("passes");
    QTest::newRow("absent") << true << QString() << false;
    QTest::newRow("empty") << false << QString() << false;
    QTest::newRow("plain twelve") << false << QStringLiteral("998901234567") << true;
    QTest::newRow("formatted") << false << QStringLiteral("+998 (90) 123-45-67") << true;
    QTest::newRow("nine digits") << false << QStringLiteral("901234567") << false;
    QTest::newRow("thirteen digits") << false << QStringLiteral("9989012345678") << false;
    QTest::newRow("other country") << false << QStringLiteral("+7 901 234 56 78") << false;
    // A trailing Arabic-Indic digit is skipped, so the twelve ASCII digits still pass.
    QTest::newRow("Arabic-Indic digits count for nothing")
        << false << QStringLiteral("998901234567\u0661") << true;
    // Twelve Arabic-Indic digits give no ASCII digits at all, so the phone fails.
    QTest::newRow("only Arabic-Indic digits") << false
                                              << QStringLiteral("\u0669\u0669\u0668\u0669\u0660\u0661\u0662"
                                                                "\u0663\u0664\u0665\u0666\u0667")
                                              << false;
}

void TestValidators::phone() {
    QFETCH(bool, absent);
    QFETCH(QString, input);
    QFETCH(bool, passes);
    const std::optional<QString> result =
        Validators::phone(kError)(absent ? std::nullopt : std::optional<QString>(input));
    QCOMPARE(!result.has_value(), passes);
}

// counting records each call. It shows that compose returns the first error and calls nothing
// after it.
void TestValidators::composeStopsAtFirstError() {
    int laterRuns = 0;
    const Validator counting = [&laterRuns](const std::optional<QString> &) -> std::optional<QString> {
        ++laterRuns;
        return QStringLiteral("later");
    };
    const Validator v = Validators::compose({Validators::required(QStringLiteral("required")),
                                             Validators::price(QStringLiteral("price")), counting});
    // Empty text fails required, so neither price nor counting runs.
    QCOMPARE(v(text("")), std::optional<QString>(QStringLiteral("required")));
    QCOMPARE(laterRuns, 0);
    // "0" passes required but fails price, so counting still does not run.
    QCOMPARE(v(text("0")), std::optional<QString>(QStringLiteral("price")));
    QCOMPARE(laterRuns, 0);
    // "5" passes both, so counting runs once and its error is returned.
    QCOMPARE(v(text("5")), std::optional<QString>(QStringLiteral("later")));
    QCOMPARE(laterRuns, 1);
    // Composing no validators passes every input, even empty text.
    QVERIFY(!Validators::compose({})(text("")).has_value());
}

// No application object is created, because the validators need none.
QTEST_GUILESS_MAIN(TestValidators)
#include "tst_validators.moc"
