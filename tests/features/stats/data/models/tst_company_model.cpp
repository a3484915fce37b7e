/*
 * Checks how Company, CompanyDetail and CompanyLocation are read from JSON: which keys fill which
 * fields and what absent keys leave behind. It also covers how coordinates given as numbers or as
 * text are accepted or rejected, and which wrongly typed values make fromJson throw ParseError.
 * Each test parses a literal and inspects the result, with no network and no shared state.
 */
#include "features/stats/data/models/company_model.h"

#include <QTest>
#include <cmath>

namespace {
// Shorthand for Json::parse on a string literal.
Json parse(const char *text) {
    return Json::parse(text);
}

// Renders an optional coordinate in QString::number's form, or "none" when absent, so 1e2 compares
// as "100" and -0.5e1 as "-5".
QString coordinate(const std::optional<double> &value) {
    return value ? QString::number(*value) : QStringLiteral("none");
}
} // namespace

class TestCompanyModel : public QObject {
    Q_OBJECT

private slots:
    // With only profile_id present, integers default to 0, strings to empty, and the optional
    // activity and image stay absent.
    void listEntryWithOnlyItsId() {
        const Company c = Company::fromJson(parse("{\"profile_id\": 7}"));
        QCOMPARE(c.profileId, 7);
        QCOMPARE(c.userId, 0);
        QCOMPARE(c.rating, 0);
        QVERIFY(c.name.isEmpty() && c.category.isEmpty() && c.region.isEmpty() && c.district.isEmpty());
        QVERIFY(c.phone.isEmpty() && c.joinedDate.isEmpty());
        QVERIFY(!c.activity);
        QVERIFY(!c.image);
    }

    // Every list key is set, plus an unknown "extra" array that fromJson ignores without throwing.
    void fullListEntry() {
        const Company c = Company::fromJson(
            parse("{\"profile_id\": 3, \"user_id\": 9, \"name\": \"A\", \"category\": \"Importyor\", "
                  "\"activity\": \"Savdo\", \"region\": \"Buxoro viloyati\", \"district\": \"Kogon tumani\", "
                  "\"phone\": \"+998\", \"image\": \"/m/a.png\", \"rating\": 4, \"joined_date\": "
                  "\"2024-01-02\", \"extra\": [1, 2]}"));
        QCOMPARE(c.userId, 9);
        QCOMPARE(c.activity, std::optional<QString>("Savdo"));
        QCOMPARE(c.image, std::optional<QString>("/m/a.png"));
        QCOMPARE(c.rating, 4);
        QCOMPARE(c.joinedDate, QStringLiteral("2024-01-02"));
    }

    // null and an empty string differ: null leaves activity absent, while "" gives a present but
    // empty string.
    void activityNullAndEmpty() {
        QVERIFY(!Company::fromJson(parse("{\"activity\": null}")).activity);
        QCOMPARE(Company::fromJson(parse("{\"activity\": \"\"}")).activity, std::optional<QString>(""));
    }

    // A detail with only an id and a name leaves every nested part and optional text absent and
    // images empty.
    void detailWithoutParts() {
        const CompanyDetail d =
            CompanyDetail::fromJson(parse("{\"profile_id\": 5, \"organization_name\": \"X\"}"));
        QCOMPARE(d.profileId, 5);
        QCOMPARE(d.organizationName, QStringLiteral("X"));
        QVERIFY(!d.category && !d.activityType && !d.location);
        QVERIFY(d.images.isEmpty());
        QVERIFY(!d.description && !d.address && !d.director && !d.foundingYear && !d.videoUrl &&
                !d.joinedDate);
    }

    // lat as a number and long as text both read as doubles, and a textual founding_year is kept.
    // Image entries may lack an id or a url; the entry holding only a null id still counts, with
    // an empty url.
    void detailWithParts() {
        const CompanyDetail d = CompanyDetail::fromJson(
            parse("{\"category\": {\"id\": 2, \"name\": \"Importyor\"}, \"activity_type\": {\"id\": 3, "
                  "\"name\": \"Savdo\"}, \"location\": {\"lat\": 41.3, \"long\": \"69.2\"}, "
                  "\"founding_year\": \"2015\", \"images\": [{\"id\": 1, \"url\": \"/m/1.png\"}, {\"url\": "
                  "\"m/2.png\"}, {\"id\": null}], \"video_url\": \"http://v\"}"));
        QCOMPARE(d.category->id, 2);
        QCOMPARE(d.activityType->name, QStringLiteral("Savdo"));
        QCOMPARE(*d.location->latitude, 41.3);
        QCOMPARE(*d.location->longitude, 69.2);
        QCOMPARE(d.foundingYear, std::optional<QString>("2015"));
        QCOMPARE(d.images.size(), 3);
        QCOMPARE(d.images[1].url, QStringLiteral("m/2.png"));
        QVERIFY(d.images[2].url.isEmpty());
    }

    // Text is accepted as a coordinate only when it parses to a finite number with nothing around
    // it; booleans, null, NaN, infinity and overflow all give none.
    void coordinates_data() {
        QTest::addColumn<QByteArray>("location");
        QTest::addColumn<QString>("latitude");
        QTest::addColumn<QString>("longitude");
        QTest::newRow("number and text") << QByteArray("{\"lat\": 41.3, \"long\": \"69.2\"}") << "41.3"
                                         << "69.2";
        QTest::newRow("blanks around") << QByteArray("{\"lat\": \" 41.3 \"}") << "41.3"
                                       << "none";
        QTest::newRow("letters") << QByteArray("{\"lat\": \"abc\", \"long\": 1e2}") << "none"
                                 << "100";
        QTest::newRow("true") << QByteArray("{\"lat\": true}") << "none"
                              << "none";
        QTest::newRow("nan and inf") << QByteArray("{\"lat\": \"nan\", \"long\": \"inf\"}") << "none"
                                     << "none";
        // 1e400 overflows a double; both signs are rejected rather than read as infinity.
        QTest::newRow("out of range") << QByteArray("{\"lat\": \"1e400\", \"long\": \"-1e400\"}") << "none"
                                      << "none";
        QTest::newRow("neither key") << QByteArray("{}") << "none"
                                     << "none";
        QTest::newRow("null") << QByteArray("{\"lat\": null, \"long\": \"-0.5e1\"}") << "none"
                              << "-5";
    }
    void coordinates() {
        QFETCH(QByteArray, location);
        QFETCH(QString, latitude);
        QFETCH(QString, longitude);
        const CompanyLocation l = CompanyLocation::fromJson(Json::parse(location.toStdString()));
        QCOMPARE(coordinate(l.latitude), latitude);
        QCOMPARE(coordinate(l.longitude), longitude);
        // Any latitude that is read must be finite, which catches an infinity read as a number.
        if (l.latitude)
            QVERIFY(std::isfinite(*l.latitude));
    }

    // The flag picks the reader: false sends the body to Company, true to CompanyDetail. Each body
    // has one value of the wrong JSON type, or is not an object at all.
    void readsThatFail_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("detail");
        QTest::newRow("profile_id as text") << QByteArray("{\"profile_id\": \"3\"}") << false;
        QTest::newRow("name as number") << QByteArray("{\"name\": 5}") << false;
        QTest::newRow("activity as object") << QByteArray("{\"activity\": {\"id\": 1}}") << false;
        // A decimal in the integer rating field throws instead of being truncated.
        QTest::newRow("rating as decimal") << QByteArray("{\"rating\": 4.5}") << false;
        // founding_year is read only as text, so a JSON number fails.
        QTest::newRow("founding year 2015") << QByteArray("{\"founding_year\": 2015}") << true;
        QTest::newRow("image id as text")
            << QByteArray("{\"images\": [{\"id\": \"3\", \"url\": \"/a\"}]}") << true;
        QTest::newRow("image not an object") << QByteArray("{\"images\": [\"/a.png\"]}") << true;
        QTest::newRow("images an object") << QByteArray("{\"images\": {\"url\": \"/a\"}}") << true;
        QTest::newRow("category as text") << QByteArray("{\"category\": \"Importyor\"}") << true;
        QTest::newRow("part id as text") << QByteArray("{\"activity_type\": {\"id\": \"1\"}}") << true;
        QTest::newRow("location a list") << QByteArray("{\"location\": [41, 69]}") << true;
        QTest::newRow("not an object") << QByteArray("[1]") << true;
    }
    void readsThatFail() {
        QFETCH(QByteArray, json);
        QFETCH(bool, detail);
        const Json value = Json::parse(json.toStdString());
        if (detail)
            QVERIFY_THROWS_EXCEPTION(ParseError, CompanyDetail::fromJson(value));
        else
            QVERIFY_THROWS_EXCEPTION(ParseError, Company::fromJson(value));
    }
};

// Parsing models needs only a core application, with no GUI.
QTEST_GUILESS_MAIN(TestCompanyModel)
#include "tst_company_model.moc"
