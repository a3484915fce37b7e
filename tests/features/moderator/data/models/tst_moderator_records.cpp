/*
 * Checks how the moderator's two record types are read from parsed JSON: PendingProfile::fromJson
 * for one row of the pending list, and ModeratorProfileDetail::fromJson for one profile with its
 * photos. Each test parses a literal with Json::parse, hands the value to fromJson and compares
 * the fields, which come back as std::optional text when present and empty when absent or null.
 * The data-driven tests feed one JSON text per row and expect ParseError for a value of the wrong
 * kind, so a wrong kind is refused rather than dropped, while null and missing keys are accepted.
 */
#include "features/moderator/data/models/moderator_profile_detail.h"
#include "features/moderator/data/models/pending_profile.h"

#include <QTest>

class TestModeratorRecords : public QObject {
    Q_OBJECT

private slots:
    void pendingProfileReadsEveryField() {
        // Every key is present with a text value, except profile_id, which is an integer; status
        // is given but not compared here.
        const PendingProfile p = PendingProfile::fromJson(Json::parse(R"({
            "profile_id": 12, "username": "998901110011", "organization_name": "Non Savdo",
            "organization_category": "Savdo", "phone": "+998901110011", "inn": "307654321",
            "region": "Samarqand viloyati", "updated_at": "2026-12-14T09:30:00Z", "status": "pending"})"));
        QCOMPARE(p.profileId, 12);
        QCOMPARE(p.username, std::optional<QString>(QStringLiteral("998901110011")));
        QCOMPARE(p.organizationName, std::optional<QString>(QStringLiteral("Non Savdo")));
        QCOMPARE(p.organizationCategory, std::optional<QString>(QStringLiteral("Savdo")));
        QCOMPARE(p.phone, std::optional<QString>(QStringLiteral("+998901110011")));
        QCOMPARE(p.inn, std::optional<QString>(QStringLiteral("307654321")));
        QCOMPARE(p.region, std::optional<QString>(QStringLiteral("Samarqand viloyati")));
        QCOMPARE(p.updatedAt, std::optional<QString>(QStringLiteral("2026-12-14T09:30:00Z")));
    }

    void pendingProfileWithoutIdOrTexts() {
        // A null phone and absent keys both end up as empty optionals, and a missing profile_id
        // reads as 0 rather than an error.
        const PendingProfile p = PendingProfile::fromJson(Json::parse(R"({"phone": null})"));
        QCOMPARE(p.profileId, 0);
        QVERIFY(!p.phone && !p.organizationName && !p.username && !p.updatedAt);
        // An explicit null id also falls back to 0, the same as a missing one.
        QCOMPARE(PendingProfile::fromJson(Json::parse(R"({"profile_id": null})")).profileId, 0);
    }

    // Each row is JSON that parses but has a shape fromJson must refuse; the status row shows that
    // a key is type-checked even when its value is not kept.
    void pendingProfileRefusesWrongKinds_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("numeric phone") << QByteArray(R"({"profile_id": 1, "phone": 998901110011})");
        QTest::newRow("numeric status, not kept") << QByteArray(R"({"profile_id": 1, "status": 3})");
        QTest::newRow("id as text") << QByteArray(R"({"profile_id": "1"})");
        // 1.5 is a JSON number but not an integer, so the id check refuses fractions as well as
        // text.
        QTest::newRow("id with a fraction") << QByteArray(R"({"profile_id": 1.5})");
        QTest::newRow("list as region") << QByteArray(R"({"region": ["a"]})");
        // A top-level array instead of an object is refused as a whole.
        QTest::newRow("not an object") << QByteArray(R"([1])");
    }
    void pendingProfileRefusesWrongKinds() {
        QFETCH(QByteArray, json);
        // ParseError is the same type the service tests catch when a reply holds a bad element.
        QVERIFY_THROWS_EXCEPTION(ParseError, PendingProfile::fromJson(Json::parse(json)));
    }

    void profileDetailReadsObjectsAndPhotos() {
        // category and activity_type arrive as nested objects, location as an object, district and
        // video_url as null, and images as a list of {id, url} objects whose escaped slashes the
        // parser turns back into plain ones.
        const ModeratorProfileDetail d = ModeratorProfileDetail::fromJson(Json::parse(R"({
            "profile_id": 5, "user_id": 9, "organization_name": "Meva", "category": {"id": 2, "name": "Savdo"},
            "activity_type": {"id": 3}, "region": "Fargona", "district": null, "address": "Mustaqillik 5",
            "phone": "+998", "director": "Malika", "founding_year": "2019-06-01", "description": "x",
            "location": {"latitude": 1}, "video_url": null, "joined_date": "2026",
            "images": [{"id": 1, "url": "http:\/\/h\/a.png"}, {"id": 2, "url": "http:\/\/h\/b.png"}]})"));
        QCOMPARE(d.organizationName, std::optional<QString>(QStringLiteral("Meva")));
        // nameOf takes the optional nested object and gives its name key as text.
        QCOMPARE(ModeratorProfileDetail::nameOf(d.category), std::optional<QString>(QStringLiteral("Savdo")));
        // activity_type holds only an id, so the object is kept even though nameOf finds no name
        // in it.
        QVERIFY(d.activityType);
        QCOMPARE(ModeratorProfileDetail::nameOf(d.activityType), std::nullopt); // object without a name
        // A null district becomes an empty optional rather than a ParseError.
        QVERIFY(!d.district);
        QCOMPARE(d.images.size(), 2);
        QCOMPARE(d.images[1].url, QStringLiteral("http://h/b.png"));
    }

    // Missing and null images both give an empty list, and nameOf of an empty optional is empty
    // too.
    void profileDetailWithoutImages() {
        QVERIFY(
            ModeratorProfileDetail::fromJson(Json::parse(R"({"organization_name": "A"})")).images.isEmpty());
        QVERIFY(ModeratorProfileDetail::fromJson(Json::parse(R"({"images": null})")).images.isEmpty());
        QCOMPARE(ModeratorProfileDetail::nameOf(std::nullopt), std::nullopt);
        // A name that is no text is shown in its text form.
        const auto d = ModeratorProfileDetail::fromJson(Json::parse(R"({"category": {"name": 7}})"));
        // The number 7 comes back as the text "7", unlike a top-level text field such as
        // description, where a number is refused.
        QCOMPARE(ModeratorProfileDetail::nameOf(d.category), std::optional<QString>(QStringLiteral("7")));
    }

    // Nested fields are typed: category and location must be objects, user_id an integer,
    // description text, and images a list whose elements are objects with a url.
    void profileDetailRefusesWrongKinds_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("category as text") << QByteArray(R"({"category": "Savdo"})");
        QTest::newRow("location as text") << QByteArray(R"({"location": "41,69"})");
        QTest::newRow("user id as text") << QByteArray(R"({"user_id": "9"})");
        QTest::newRow("description as number") << QByteArray(R"({"description": 1})");
        QTest::newRow("images an object") << QByteArray(R"({"images": {"id": 1}})");
        // An image object needs a url; an id alone is refused.
        QTest::newRow("image without url") << QByteArray(R"({"images": [{"id": 1}]})");
        QTest::newRow("image a text") << QByteArray(R"({"images": ["a.png"]})");
    }
    void profileDetailRefusesWrongKinds() {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(ParseError, ModeratorProfileDetail::fromJson(Json::parse(json)));
    }
};

QTEST_GUILESS_MAIN(TestModeratorRecords)
#include "tst_moderator_records.moc"
