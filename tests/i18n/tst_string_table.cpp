/*
 * Tests the generated string trees and the script that generates them. Each language has one
 * Translations object, reached by stringsFor or, for the current language, by t(); its members
 * hold texts and functions of one named parameter, and its operator[] turns a dotted key into a
 * TranslationLookup that is a text, a function or nothing. A fixture tree built from a table with
 * gaps shows texts falling back to Uzbek. The generator runs as a child process on good and faulty
 * tables, and cleanup resets the shared LocaleSettings after each test so a chosen language does
 * not leak.
 */
#include "i18n/locale_settings.h"
#include "i18n/translations.h"
#include "i18n_fixture/strings_gen.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Lets AppLocale values pass through QTest data columns and QFETCH in this file.
Q_DECLARE_METATYPE(AppLocale)

namespace {

// A minimal valid table: '#!sections' gives each section its exact key count (sec holds plain and
// greet, other holds note), '#!parameters' names the one parameter of sec.greet, and each row is a
// key followed by tab-separated texts in the column order uz, en, ru, zh, as the fault messages
// below confirm; every text of sec.greet holds ${name}.
const QString kGoodTable = QStringLiteral("#!sections sec=2 other=1\n"
                                          "#!parameters sec.greet=name\n"
                                          "#!lookup-only other\n"
                                          "sec.plain\tA\tB\tC\tD\n"
                                          "sec.greet\tA ${name}\tB ${name}\tC ${name}\tD ${name}\n"
                                          "other.note\tA\tB\tC\tD\n");

} // namespace

class TestStringTable : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { LocaleSettings::instance().resetForTests(); }

    void lookupHits_data();
    void lookupHits();
    void lookupMisses_data();
    void lookupMisses();
    void parametrisedTexts_data();
    void parametrisedTexts();
    void currentLanguage();
    void exactTexts_data();
    void exactTexts();
    void trailingBlanks();
    void fallbackToUzbek();
    void generatorAcceptsGoodTable();
    void generatorRefusesFaults_data();
    void generatorRefusesFaults();

private:
    static int runGenerator(const QString &table, const QString &outDir, QString *errors,
                            const QStringList &options = {});
};

void TestStringTable::lookupHits_data() {
    QTest::addColumn<AppLocale>("locale");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("uz menu") << AppLocale::uz << "menu.statistics"
                             << "Statistika";
    QTest::newRow("en menu") << AppLocale::en << "menu.statistics"
                             << "Statistics";
    // Single-brace placeholders such as {length} are kept in the text as they stand; the table
    // marks parameters with the ${...} form instead.
    QTest::newRow("en braces kept") << AppLocale::en << "validators.minLength"
                                    << "Minimum {length} characters";
    QTest::newRow("zh braces kept") << AppLocale::zh << "validators.passwordMinLength"
                                    << QString::fromUtf8("密码至少{minLength}个字符");
    QTest::newRow("ru lookup-only region")
        << AppLocale::ru << "regions.samarkand" << QString::fromUtf8("Самаркандская область");
    // The table key stock.delete is found as written even though its tree member is named delete_,
    // since delete is a C++ keyword; the miss rows show that delete_ is not a key.
    QTest::newRow("ru keyword key") << AppLocale::ru << "stock.delete" << QString::fromUtf8("Удалить");
    QTest::newRow("zh last key") << AppLocale::zh << "splash.ready" << QString::fromUtf8("准备好了！");
    QTest::newRow("uz first moderator key") << AppLocale::uz << "moderator.dashboard"
                                            << "Moderator Dashboard";
}

void TestStringTable::lookupHits() {
    QFETCH(AppLocale, locale);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    LocaleSettings::instance().setLocale(locale);
    // The same text must come back through lookupByKey on the current language and through
    // operator[] on that language's tree.
    const TranslationLookup hit = lookupByKey(key);
    QVERIFY(hit.isText());
    QCOMPARE(hit.text(), expected);
    QCOMPARE(stringsFor(locale)[key].text(), expected);
}

void TestStringTable::lookupMisses_data() {
    QTest::addColumn<QString>("key");
    // Keys match exactly: case, surrounding blanks, a bare section, a section with a dot, a key
    // without its section and the member spelling delete_ all miss.
    QTest::newRow("upper-case first letter") << "Menu.statistics";
    QTest::newRow("key in another case") << "menu.Statistics";
    QTest::newRow("trailing blank") << "menu.statistics ";
    QTest::newRow("leading blank") << " menu.statistics";
    QTest::newRow("section alone") << "menu";
    QTest::newRow("section and dot") << "menu.";
    QTest::newRow("key alone") << "statistics";
    QTest::newRow("empty") << "";
    QTest::newRow("keyword member name") << "stock.delete_";
    QTest::newRow("unknown key") << "menu.nothingHere";
}

void TestStringTable::lookupMisses() {
    QFETCH(QString, key);
    for (AppLocale locale : AppLocaleUtils::locales()) {
        LocaleSettings::instance().setLocale(locale);
        // Every locale is checked, with its name as the failure message; a miss tests false, is
        // nothing and yields an empty text rather than the key.
        QVERIFY2(lookupByKey(key).isNothing(), qPrintable(AppLocaleUtils::toString(locale)));
        QVERIFY(!stringsFor(locale)[key]);
        QCOMPARE(stringsFor(locale)[key].text(), QString());
    }
}

void TestStringTable::parametrisedTexts_data() {
    QTest::addColumn<AppLocale>("locale");
    QTest::addColumn<QString>("imageWithId");
    QTest::addColumn<QString>("translationTitle");
    QTest::addColumn<QString>("translationDialogTitle");
    QTest::newRow("uz") << AppLocale::uz << "Rasm ID: 42"
                        << "Tarjima: English"
                        << "Tarjima (English)";
    QTest::newRow("en") << AppLocale::en << "Photo ID: 42"
                        << "Translation: English"
                        << "Translation (English)";
    QTest::newRow("ru") << AppLocale::ru << QString::fromUtf8("ID изображения: 42")
                        << QString::fromUtf8("Перевод: English") << QString::fromUtf8("Перевод (English)");
    QTest::newRow("zh") << AppLocale::zh << QString::fromUtf8("图片 ID: 42")
                        << QString::fromUtf8("翻译：English") << QString::fromUtf8("翻译（English）");
}

void TestStringTable::parametrisedTexts() {
    QFETCH(AppLocale, locale);
    QFETCH(QString, imageWithId);
    QFETCH(QString, translationTitle);
    QFETCH(QString, translationDialogTitle);
    const Translations &tree = stringsFor(locale);
    QCOMPARE(tree.mediaUploader.imageWithId(QStringLiteral("42")), imageWithId);
    QCOMPARE(tree.chat.translationTitle(QStringLiteral("English")), translationTitle);
    QCOMPARE(tree.chat.translationDialogTitle(QStringLiteral("English")), translationDialogTitle);

    // Through the lookup by key each is a function of its named parameter.
    const TranslationLookup title = tree["chat.translationTitle"];
    // A parametrised key looks up as a function: its parameter name comes from the table, its
    // text() is empty, and calling it fills in the value, giving the same result as the tree
    // member.
    QVERIFY(title.isFunction());
    QCOMPARE(title.parameter(), QStringLiteral("lang"));
    QCOMPARE(title.text(), QString());
    QCOMPARE(title(QStringLiteral("English")), translationTitle);
    QCOMPARE(tree["chat.translationDialogTitle"](QStringLiteral("English")), translationDialogTitle);
    const TranslationLookup image = tree["mediaUploader.imageWithId"];
    QCOMPARE(image.parameter(), QStringLiteral("id"));
    QCOMPARE(image(QStringLiteral("42")), imageWithId);
    // The value is inserted as it stands, never read as a pattern.
    QVERIFY(tree.chat.translationTitle(QStringLiteral("%1 ${lang}")).endsWith(QStringLiteral("%1 ${lang}")));
}

void TestStringTable::currentLanguage() {
    QCOMPARE(&t(), &stringsFor(AppLocale::uz)); // before any language is set
    QCOMPARE(t().languageCode(), QStringLiteral("uz"));
    for (AppLocale locale : AppLocaleUtils::locales()) {
        LocaleSettings::instance().setLocale(locale);
        QCOMPARE(&t(), &stringsFor(locale)); // one tree per language, built once
        QCOMPARE(t().languageCode(), AppLocaleUtils::languageCode(locale));
    }
    // After switching to ru, both member access on t() and lookupByKey read the Russian tree.
    LocaleSettings::instance().setLocale(AppLocale::ru);
    QCOMPARE(t().menu.logout, QString::fromUtf8("Выйти"));
    QCOMPARE(lookupByKey(u"core.error").text(), QString::fromUtf8("Ошибка!"));
}

void TestStringTable::exactTexts_data() {
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("expected");
    // The trees are read while the data is built, so each row compares a stored text with its
    // exact expected characters, including spellings and punctuation kept as the table gives them.
    const Translations &uz = stringsFor(AppLocale::uz);
    const Translations &en = stringsFor(AppLocale::en);
    const Translations &ru = stringsFor(AppLocale::ru);
    const Translations &zh = stringsFor(AppLocale::zh);
    QTest::newRow("uz plain apostrophe") << uz.menu.addProduct << "Mahsulot qo'shish";
    QTest::newRow("uz odd spelling") << uz.menu.customerComments << "Xaridirning izohlari";
    QTest::newRow("uz upper case") << uz.locationPicker.pinLocation << "SHU JOYNI BELGILASH";
    QTest::newRow("en core.ok") << en.core.ok << "OK";
    QTest::newRow("ru core.ok in Cyrillic") << ru.core.ok << QString::fromUtf16(u"\u041E\u041A");
    QTest::newRow("ru numero sign") << ru.pdf.no << QString::fromUtf16(u"\u2116");
    QTest::newRow("ru yo") << ru.menu.reports << QString::fromUtf8("Отчёты");
    QTest::newRow("ru dates") << ru.profile.foundingYear << QString::fromUtf8("Год основания (ГГГГ-ММ-ДД)");
    QTest::newRow("ru keyword member") << ru.stock.delete_ << QString::fromUtf8("Удалить");
    QTest::newRow("zh full-width question mark")
        << zh.core.logoutConfirm << QString::fromUtf8("您确定要退出系统吗？");
    QTest::newRow("zh ideographic comma")
        << zh.auth.passwordHintReq << QString::fromUtf8("8至15位数字、字母和符号");
    QTest::newRow("zh full-width brackets")
        << zh.locationPicker.enableGps << QString::fromUtf8("请在设备上启用定位（GPS）。");
    QTest::newRow("zh full-width comma") << zh.profile.location << QString::fromUtf8("位置（纬度，经度）");
    QTest::newRow("zh emoji") << zh.chat.photo << QString::fromUtf8("\xF0\x9F\x93\xB7 照片");
    QTest::newRow("en emoji") << en.chat.video << QString::fromUtf8("\xF0\x9F\x8E\xAC Video");
    // Unlike the full-width colons in other Chinese texts, this one keeps an ASCII colon after ID.
    QTest::newRow("zh half-width colon kept")
        << zh.mediaUploader.imageWithId(QStringLiteral("1")) << QString::fromUtf8("图片 ID: 1");
    QTest::newRow("uz phone hint") << uz.product.phoneHint << "998901234567";
    QTest::newRow("zh phone hint") << zh.product.phoneHint << "998901234567";
    QTest::newRow("ru same as uz") << ru.orders.downloadExcel << "Excel";
    QTest::newRow("en orders") << en.orders.orderNumber << "Order #";
}

void TestStringTable::exactTexts() {
    QFETCH(QString, actual);
    QFETCH(QString, expected);
    QCOMPARE(actual, expected);
}

void TestStringTable::trailingBlanks() {
    const QStringList keys = {"core.pdfSaved",          "core.videoLoadError", "pdf.webSaveError",
                              "pdf.desktopSaveError",   "excel.fileSaved",     "excel.webSaveError",
                              "excel.desktopSaveError", "auth.agreeToTerms"};
    // In uz, en and ru each of these texts ends in exactly one blank (one but not two); the zh
    // text ends in no blank and, except for auth.agreeToTerms, in the full-width colon U+FF1A.
    for (const QString &key : keys) {
        for (AppLocale locale : {AppLocale::uz, AppLocale::en, AppLocale::ru}) {
            const QString text = stringsFor(locale)[key].text();
            QVERIFY2(text.endsWith(u' ') && !text.endsWith(QStringLiteral("  ")), qPrintable(key));
        }
        const QString zh = stringsFor(AppLocale::zh)[key].text();
        QVERIFY2(!zh.endsWith(u' '), qPrintable(key));
        QVERIFY2(zh.endsWith(u'\uFF1A') || key == QStringLiteral("auth.agreeToTerms"), qPrintable(key));
    }
    QCOMPARE(stringsFor(AppLocale::en).core.pdfSaved, QStringLiteral("PDF saved: "));
    QCOMPARE(stringsFor(AppLocale::ru).auth.agreeToTerms, QString::fromUtf8("Я согласен с условиями "));
    QCOMPARE(stringsFor(AppLocale::zh).auth.agreeToTerms, QString::fromUtf8("我同意"));
    QCOMPARE(stringsFor(AppLocale::uz).excel.desktopSaveError, QStringLiteral("Desktopda saqlash xatosi: "));
}

// The test table (tests/i18n/fixtures/fallback_strings.tsv) lacks texts in some languages.
void TestStringTable::fallbackToUzbek() {
    // stringTree takes the text column of the fixture table: 0 uz, 1 en, 2 ru, 3 zh.
    const fixture::Translations &uz = fixture::stringTree(0);
    const fixture::Translations &en = fixture::stringTree(1);
    const fixture::Translations &ru = fixture::stringTree(2);
    const fixture::Translations &zh = fixture::stringTree(3);

    // The language's own text where it has one.
    QCOMPARE(en["greet.hello"].text(), QStringLiteral("Hello"));
    QCOMPARE(en.greet.hello, QStringLiteral("Hello"));
    QCOMPARE(ru["greet.bye"].text(), QString::fromUtf8("Пока"));

    // A text the language lacks comes from Uzbek, in the lookup and in the tree.
    QCOMPARE(en["greet.bye"].text(), QStringLiteral("Xayr"));
    QCOMPARE(en.greet.bye, QStringLiteral("Xayr"));
    QCOMPARE(zh["extra.note"].text(), QStringLiteral("Eslatma"));
    // ru has its own extra.note while zh falls back, so the fallback works per language and per
    // key.
    QCOMPARE(ru["extra.note"].text(), QString::fromUtf8("Заметка"));
    const fixture::TranslationLookup welcome = ru["greet.welcome"];
    QVERIFY(welcome.isFunction());
    // Fallback also covers parametrised texts: ru has no greet.welcome of its own, so both the
    // lookup and the member call use the Uzbek pattern with the value inserted.
    QCOMPARE(welcome(QStringLiteral("Ali")), QStringLiteral("Xush kelibsiz, Ali!"));
    QCOMPARE(ru.greet.welcome(QStringLiteral("Ali")), QStringLiteral("Xush kelibsiz, Ali!"));
    QCOMPARE(zh.greet.welcome(QStringLiteral("Ali")), QString::fromUtf8("欢迎，Ali！"));

    // A miss stays a miss in every language.
    QVERIFY(en["greet.Hello"].isNothing());
    QVERIFY(uz["greet"].isNothing());

    // Escapes of the table and a trailing blank survive into the texts.
    const QString escaped = QStringLiteral("Tab\there\nline \\ end ");
    // The expected value holds a real tab, a newline and a single backslash, so the table's
    // escapes are decoded rather than copied.
    QCOMPARE(uz.greet.escaped, escaped);
    QCOMPARE(zh["greet.escaped"].text(), escaped);

    // Another column number gives the base tree.
    QCOMPARE(&fixture::stringTree(7), &uz);
    QCOMPARE(&fixture::stringTree(-1), &uz);
}

// Starts the interpreter named by ZARN_PYTHON on the generator script, with the options before the
// table path and output directory. If the process does not finish within 30 seconds, or cannot
// start, it returns -1 and leaves errors untouched; otherwise it stores all of standard error and
// returns the exit code, or -1 after a crash. A positive code therefore means a refusal, and 0
// means success.
int TestStringTable::runGenerator(const QString &table, const QString &outDir, QString *errors,
                                  const QStringList &options) {
    QProcess process;
    process.start(QStringLiteral(ZARN_PYTHON), QStringList{QStringLiteral(ZARN_GEN_STRINGS_SCRIPT)} +
                                                   options + QStringList{table, outDir});
    if (!process.waitForFinished(30000))
        return -1;
    if (errors)
        *errors = QString::fromUtf8(process.readAllStandardError());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

void TestStringTable::generatorAcceptsGoodTable() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString table = dir.filePath(QStringLiteral("good.tsv"));
    QFile file(table);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The table is written as UTF-8 and closed before the generator runs, so the child process
    // reads the complete file.
    file.write(kGoodTable.toUtf8());
    file.close();
    QString errors;
    // The generator must exit with 0, print nothing to standard error and create both files under
    // out, a directory this test never creates itself.
    QCOMPARE(runGenerator(table, dir.filePath(QStringLiteral("out")), &errors), 0);
    QVERIFY2(errors.isEmpty(), qPrintable(errors));
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("out/strings_gen.h"))));
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("out/strings_gen.cpp"))));
}

void TestStringTable::generatorRefusesFaults_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("message");
    const QString head = QStringLiteral("#!sections sec=2 other=1\n#!parameters sec.greet=name\n");
    const QString greet = QStringLiteral("sec.greet\tA ${name}\tB ${name}\tC ${name}\tD ${name}\n");
    const QString note = QStringLiteral("other.note\tA\tB\tC\tD\n");
    const QStringList none;

    // With the columns ordered uz, en, ru, zh, an empty third text is reported for ru and a row
    // with only three texts is reported for zh.
    QTest::newRow("empty cell") << head + "sec.plain\tA\tB\t\tD\n" + greet + note << none
                                << "line 3 (sec.plain): missing text in ru";
    QTest::newRow("missing column") << head + "sec.plain\tA\tB\tC\n" + greet + note << none
                                    << "line 3 (sec.plain): missing text in zh";
    // Even with --allow-missing-texts, an empty uz text is refused.
    QTest::newRow("base text missing even when allowed")
        << head + "sec.plain\t\tB\tC\tD\n" + greet + note << QStringList{"--allow-missing-texts"}
        << "line 3 (sec.plain): missing text in uz";
    // Here sec holds plain twice and no greet; the message gives both line numbers.
    QTest::newRow("duplicated key") << head + "sec.plain\tA\tB\tC\tD\n" + "sec.plain\tA\tB\tC\tD\n" + note
                                    << none << "line 4 (sec.plain): duplicated key, first given on line 3";
    // Key counts must equal the declared count exactly: 1 key (greet alone) and 3 keys (plain,
    // greet, more) both fail against sec=2.
    QTest::newRow("count too low") << head + greet + note << none << "section 'sec' has 1 keys, expected 2";
    QTest::newRow("count too high") << head + "sec.plain\tA\tB\tC\tD\n" + greet + "sec.more\tA\tB\tC\tD\n" +
                                           note
                                    << none << "section 'sec' has 3 keys, expected 2";
    // Placeholders are checked per text and language: a plain key may hold none, and a
    // parametrised key needs its declared placeholder in every text, so ${lang} where ${name} is
    // declared fails the same way as a missing one.
    QTest::newRow("placeholder on a plain key")
        << head + "sec.plain\tA\tB ${name}\tC\tD\n" + greet + note << none
        << "line 3 (sec.plain, en): parameter placeholder on a key that "
           "has none";
    QTest::newRow("placeholder missing")
        << head + "sec.plain\tA\tB\tC\tD\n" + "sec.greet\tA ${name}\tB\tC ${name}\tD ${name}\n" + note << none
        << "line 4 (sec.greet, en): the text must hold the placeholder";
    QTest::newRow("wrong placeholder")
        << head + "sec.plain\tA\tB\tC\tD\n" + "sec.greet\tA ${name}\tB ${lang}\tC ${name}\tD ${name}\n" + note
        << none << "line 4 (sec.greet, en): the text must hold the placeholder";
    QTest::newRow("extra column") << head + "sec.plain\tA\tB\tC\tD\tE\n" + greet + note << none
                                  << "line 3 (sec.plain): 6 columns, expected 5";
    QTest::newRow("unknown escape") << head + "sec.plain\tA\\x\tB\tC\tD\n" + greet + note << none
                                    << "line 3 (sec.plain, uz): unknown escape";
    QTest::newRow("carriage return") << head + "sec.plain\tA\tB\tC\tD\r\n" + greet + note << none
                                     << "line 3: ends with a carriage return";
    QTest::newRow("undeclared section")
        << head + "sec.plain\tA\tB\tC\tD\n" + greet + note + "stray.key\tA\tB\tC\tD\n"
        << none << "line 6 (stray.key): section 'stray' is not listed";
    // A key with an upper-case letter after the dot does not count as a full key.
    QTest::newRow("bad key") << head + "sec.Plain\tA\tB\tC\tD\n" + greet + note << none
                             << "line 3: 'sec.Plain' is not a full key";
    QTest::newRow("no sections line") << "sec.plain\tA\tB\tC\tD\n" << none << "has no #!sections line";
}

void TestStringTable::generatorRefusesFaults() {
    QFETCH(QString, table);
    QFETCH(QStringList, options);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("bad.tsv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(table.toUtf8());
    file.close();
    const QString out = dir.filePath(QStringLiteral("out"));
    QString errors;
    const int code = runGenerator(path, out, &errors, options);
    // A positive code demands a deliberate refusal, since 0 is acceptance and -1 is a timeout or
    // crash; standard error is shown when a check fails.
    QVERIFY2(code > 0, qPrintable(errors));
    QVERIFY2(errors.contains(message), qPrintable(errors));
    // A refused table must leave no output files behind.
    QVERIFY(!QFile::exists(out + QStringLiteral("/strings_gen.h")));
    QVERIFY(!QFile::exists(out + QStringLiteral("/strings_gen.cpp")));
}

QTEST_GUILESS_MAIN(TestStringTable)
#include "tst_string_table.moc"
