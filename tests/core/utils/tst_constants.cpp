/*
 * Checks the language table kAllLanguages and its helpers: the table's size and unique codes, name
 * lookup by code, and filterLanguages, which takes a free-text query and returns the matching
 * entries in table order.
 */
#include "core/utils/constants.h"

#include <QSet>
#include <QTest>

class TestConstants : public QObject {
    Q_OBJECT

    static QStringList names(const QList<LanguageEntry> &entries) {
        QStringList out;
        for (const LanguageEntry &entry : entries)
            out.append(QString::fromLatin1(entry.name));
        return out;
    }

private slots:
    void table() {
        // 104 entries must give 104 distinct codes; the set would collapse any duplicate code and
        // make the second count smaller.
        QCOMPARE(kAllLanguages.size(), size_t(104));
        QSet<QString> codes;
        for (const LanguageEntry &entry : kAllLanguages)
            codes.insert(QString::fromLatin1(entry.code));
        QCOMPARE(codes.size(), 104);
        // The two-letter codes iw and jw must still resolve to names.
        QCOMPARE(languageName(QStringLiteral("iw")), QStringLiteral("Hebrew"));
        QCOMPARE(languageName(QStringLiteral("jw")), QStringLiteral("Javanese"));
        QCOMPARE(languageName(QString::fromLatin1(kDefaultTargetLanguage.code)),
                 QString::fromLatin1(kDefaultTargetLanguage.name));
        QCOMPARE(QString::fromLatin1(kAllLanguages.front().code), QStringLiteral("af"));
        QCOMPARE(QString::fromLatin1(kAllLanguages.back().name), QStringLiteral("Zulu"));
    }

    // Matching ignores case and surrounding blanks and looks at names as well as codes: "RU" finds
    // Belarusian and Yoruba through their names besides Russian, and "zh" finds both Chinese
    // entries though neither name contains it.
    void filters_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        const QStringList chinese{QStringLiteral("Chinese (Simplified)"),
                                  QStringLiteral("Chinese (Traditional)")};
        QTest::newRow("by name") << "chin" << chinese;
        QTest::newRow("by code") << "zh" << chinese;
        QTest::newRow("uz") << "uz" << QStringList{QStringLiteral("Uzbek")};
        QTest::newRow("case ignored")
            << "RU"
            << QStringList{QStringLiteral("Belarusian"), QStringLiteral("Russian"), QStringLiteral("Yoruba")};
        QTest::newRow("blanks around") << "  kurmanji " << QStringList{QStringLiteral("Kurdish (Kurmanji)")};
        QTest::newRow("nothing") << "klingon" << QStringList{};
    }
    void filters() {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        QCOMPARE(names(filterLanguages(query)), expected);
    }

    // An empty query filters nothing out and returns the whole table.
    void emptyQueryListsAll() { QCOMPARE(filterLanguages(QString()).size(), 104); }
};

QTEST_GUILESS_MAIN(TestConstants)
#include "tst_constants.moc"
